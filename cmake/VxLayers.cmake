# The layers of the code, one library per folder. A library sees its own folder and the folders
# of the libraries it links, nothing above: its include folder is a folder of the build tree that
# holds only a link to its own source folder, so that "folder/File.h" of a layer it does not link
# does not compile. Layers are declared bottom to top and may link only layers declared before
# them, so they cannot form a cycle.
set(VX_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# vx_layer(<name> <folder> [SHARED] [EXCLUDE <file>...] [LINKS <library>...]
#          [PRIVATE_LINKS <library>...])
#   <folder>  the layer's folder, relative to the project (setup/engine); its files are included as
#             "<last part of folder>/File.h" and its .cpp files (main.cpp and EXCLUDE left out)
#             are the library. A folder without .cpp files gives a header-only library.
#   LINKS     layers below (and outside libraries) that the layer's headers need; users of the
#             layer see them too. PRIVATE_LINKS: needed by its .cpp files alone.
function(vx_layer name folder)
  cmake_parse_arguments(PARSE_ARGV 2 L "SHARED" "" "EXCLUDE;LINKS;PRIVATE_LINKS")
  foreach(lib IN LISTS L_LINKS L_PRIVATE_LINKS)
    if(lib MATCHES "^vx" AND NOT TARGET ${lib})
      message(FATAL_ERROR "${name} links ${lib}, which is no layer below it: a layer may link "
                          "only the layers declared before it.")
    endif()
  endforeach()

  get_filename_component(base ${folder} NAME)
  set(stage ${VX_LAYER_ROOT}/${name})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${stage}/${base} SYMBOLIC)

  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(x IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${folder}/${x})
  endforeach()

  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${stage})
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  else()
    set(kind STATIC)
    if(L_SHARED)
      set(kind SHARED)
    endif()
    add_library(${name} ${kind} ${srcs})
    target_include_directories(${name} PUBLIC ${stage})
    target_link_libraries(${name} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VX_LAYER_FOLDERS ${PROJECT_SOURCE_DIR}/${folder})
endfunction()

# A file of a layer that includes through ".." would reach any folder: every build refuses it.
function(vx_check_layer_includes)
  get_property(folders GLOBAL PROPERTY VX_LAYER_FOLDERS)
  set(files)
  foreach(folder IN LISTS folders)
    file(GLOB f CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
    list(APPEND files ${f})
  endforeach()
  set(stamp ${VX_LAYER_ROOT}/includes.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFOLDERS=${folders}" -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/VxCheckIncludes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/VxCheckIncludes.cmake
    COMMENT "Checking that no layer includes through \"..\"" VERBATIM)
  add_custom_target(vx_layer_includes ALL DEPENDS ${stamp})
endfunction()
