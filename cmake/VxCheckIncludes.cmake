# cmake -DFOLDERS=<folder;...> -DSTAMP=<file> -P VxCheckIncludes.cmake
# Fails when a file of a layer's folder includes through "..", which would get around the
# include folders of the layers; writes STAMP when none does.
set(bad)
foreach(folder IN LISTS FOLDERS)
  file(GLOB files ${folder}/*.h ${folder}/*.cpp)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
    foreach(line IN LISTS lines)
      list(APPEND bad "${f}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Include a layer's file as \"folder/File.h\", never through \"..\":\n  ${text}")
endif()
file(TOUCH ${STAMP})
