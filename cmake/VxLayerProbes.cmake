# Proof that the layers hold: a file of a layer that includes a header of a layer above it does
# not compile, and one that includes a header of its own layer or of a layer below does. Each probe
# is a one-line source compiled with the include folders of the layer's own files; the test
# layers_include_probes builds the probes one by one (they are no part of the normal build).
set(VX_PROBE_DIR ${CMAKE_BINARY_DIR}/layers/probes)
set(VX_PROBE_LIST ${VX_PROBE_DIR}/probes.txt)
file(WRITE ${VX_PROBE_LIST}.new "")

# vx_layer_probe(<layer> <header> REFUSED|ALLOWED)
function(vx_layer_probe layer header expect)
  string(MAKE_C_IDENTIFIER "${layer}_${header}" id)
  set(src ${VX_PROBE_DIR}/${id}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\n")
  add_library(vxprobe_${id} OBJECT EXCLUDE_FROM_ALL ${src})
  target_include_directories(vxprobe_${id} PRIVATE $<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>)
  target_compile_definitions(vxprobe_${id} PRIVATE $<TARGET_PROPERTY:${layer},COMPILE_DEFINITIONS>)
  file(APPEND ${VX_PROBE_LIST}.new "vxprobe_${id} ${header} ${expect}\n")
endfunction()

# Upward: each layer against the first layer above it that it must not see.
vx_layer_probe(vxcommon platform/VxPlatform.h REFUSED)
vx_layer_probe(vxplatform core/uVxProgress.h REFUSED)
vx_layer_probe(vxvalidator engine/uVxCommInterface.h REFUSED)
vx_layer_probe(vxversions files/uVxFileMaster.h REFUSED)
vx_layer_probe(vxfiles engine/uVxMemoryJournal.h REFUSED)
vx_layer_probe(vxtransfer engine/uVxCommInterface.h REFUSED)
vx_layer_probe(vxengine startup/uGlobals.h REFUSED)
vx_layer_probe(vxstartup cli/VxConsole.h REFUSED)
# The host library sees common/ and platform/, nothing of the update program.
vx_layer_probe(hostkit validator/uVxValidatorMaster.h REFUSED)
vx_layer_probe(hostkit core/uVxProgress.h REFUSED)
# Downward and sideways within a layer: these compile.
vx_layer_probe(vxvalidator core/uVxProgress.h ALLOWED)
vx_layer_probe(vxfiles core/uVxUndoJournal.h ALLOWED)
vx_layer_probe(vxengine transfer/uVxHTTPMaster.h ALLOWED)
vx_layer_probe(vxstartup engine/uVxProcessMaster.h ALLOWED)
vx_layer_probe(hostkit common/VxVersions.h ALLOWED)
vx_layer_probe(hostkit platform/VxPlatform.h ALLOWED)

configure_file(${VX_PROBE_LIST}.new ${VX_PROBE_LIST} COPYONLY)
add_test(NAME layers_include_probes
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPROBES=${VX_PROBE_LIST}
                 -P ${PROJECT_SOURCE_DIR}/cmake/VxLayerProbe.cmake)
set_tests_properties(layers_include_probes PROPERTIES LABELS unit TIMEOUT 600)
