# Packs the assets into one zip archive, as the package carries them (run with cmake -P):
#   -DCP_ASSETS=<source assets/> -DCP_CLIPS=<folder of the built-in clips> -DCP_STAGE=<staging folder>
#   -DCP_ARCHIVE=<archive to write>
# The staging folder is the same tree unpacked (usable as `--assets` too). Build files of assets/
# (CMakeLists.txt, README.md) stay out. Entries are sorted and dated 2000-01-01, so the same assets
# give the same archive.
foreach(var CP_ASSETS CP_CLIPS CP_STAGE CP_ARCHIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "PackAssets.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${CP_STAGE})
file(GLOB_RECURSE files RELATIVE ${CP_ASSETS} ${CP_ASSETS}/*)
list(FILTER files EXCLUDE REGEX "(^|/)(CMakeLists\\.txt|README\\.md)$")
foreach(f IN LISTS files)
  get_filename_component(dir ${f} DIRECTORY)
  file(COPY ${CP_ASSETS}/${f} DESTINATION ${CP_STAGE}/${dir})
endforeach()
file(GLOB clips ${CP_CLIPS}/*.mp4)
if(NOT clips)
  message(FATAL_ERROR "no built-in clips in ${CP_CLIPS}")
endif()
file(COPY ${clips} DESTINATION ${CP_STAGE}/selfClip)

file(GLOB_RECURSE entries RELATIVE ${CP_STAGE} ${CP_STAGE}/*)
list(SORT entries)
file(REMOVE ${CP_ARCHIVE})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${CP_ARCHIVE} --format=zip --mtime=2000-01-01 -- ${entries}
  WORKING_DIRECTORY ${CP_STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packing ${CP_ARCHIVE} failed")
endif()
file(SIZE ${CP_ARCHIVE} packed)
set(unpacked 0)
foreach(e IN LISTS entries)
  file(SIZE ${CP_STAGE}/${e} s)
  math(EXPR unpacked "${unpacked} + ${s}")
endforeach()
list(LENGTH entries count)
message(STATUS "packed assets: ${packed} bytes in ${count} files (${unpacked} bytes unpacked)")
file(WRITE ${CP_ARCHIVE}.size "${packed}\n")
