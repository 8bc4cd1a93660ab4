# tests/tools/compare_icons.cmake -- runs the icon tool into a scratch folder and compares every file with the committed one
# Usage: cmake -DTOOL=make_icon -DSURFACE=data/textura.bmp -DCOMMITTED=packaging/icons -DSCRATCH=folder -P compare_icons.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${TOOL} ${SURFACE} ${SCRATCH} RESULT_VARIABLE toolResult)
if(NOT toolResult EQUAL 0)
  message(FATAL_ERROR "make_icon failed: ${toolResult}")
endif()

# Both ways: every file the tool writes is committed, and every committed file is written.
file(GLOB made RELATIVE ${SCRATCH} ${SCRATCH}/*)
file(GLOB committed RELATIVE ${COMMITTED} ${COMMITTED}/*)
list(SORT made)
list(SORT committed)
if(NOT made STREQUAL committed)
  message(FATAL_ERROR "the tool writes [${made}] but packaging/icons holds [${committed}]")
endif()
list(LENGTH made count)
if(count EQUAL 0)
  message(FATAL_ERROR "the tool wrote nothing")
endif()
foreach(name IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${COMMITTED}/${name}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name} differs from what the tool makes now: run `cmake --build build --target icons`")
  endif()
endforeach()
message(STATUS "${count} icon files match the tool's output")
