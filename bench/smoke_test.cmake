# bench/smoke_test.cmake -- runs the benchmark briefly and checks that it printed every figure
execute_process(
  COMMAND ${BENCH} --alternations 1 --seconds 1 --warmup 0.2 --xvfb
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "velkarin_bench ended with ${result}")
endif()
set(number "[0-9]+\\.[0-9]+")
foreach(figure
    "1 +velkarin +${number} +${number} +${number}"
    "1 +bare +${number} +${number} +${number}"
    "frames per second +${number} +${number} +${number}"
    "start to first frame, ms +${number} +${number} +${number}"
    "peak resident memory, MiB +${number} +${number} +${number}"
    "1 +question +start to question ${number} ms, answer to window ${number} ms"
    "start to start question shown, ms +${number}"
    "answer to render window shown, ms +${number}"
    "GL renderer: [^\n]+")
  if(NOT output MATCHES "${figure}")
    message(FATAL_ERROR "the benchmark printed no line like '${figure}'")
  endif()
endforeach()
