# bench/smoke_test.cmake -- runs the benchmark briefly and checks that it printed every figure
execute_process(
  COMMAND ${BENCH} --alternations 1 --seconds 1 --warmup 0.2 --reading 0.2 --xvfb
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
    "1 +velkarin +start to question ${number} ms, answer to first frame ${number} ms, peak RSS ${number} MiB"
    "1 +gtk-box +start to question ${number} ms"
    "1 +ratios +question / gtk-box ${number}"
    "start to question, ms +${number} +${number}"
    "answer to first frame, ms +${number}"
    "question on screen / gtk-box, median of the rounds' ratios: ${number}"
    "peak resident memory, MiB: velkarin with its question ${number}, bare loop ${number}"
    "GL renderer: [^\n]+")
  if(NOT output MATCHES "${figure}")
    message(FATAL_ERROR "the benchmark printed no line like '${figure}'")
  endif()
endforeach()
