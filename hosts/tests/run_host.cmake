# Runs a host's test program (HOST, a command that writes results.txt), the
# README's example for that host (EXAMPLE), then the check of the results
# against the C host API (CHECK). The arguments of each command are separated
# by "|", which reaches this script unchanged where ";" would not.
foreach(step IN ITEMS HOST EXAMPLE CHECK)
  if(NOT ${step})
    continue()
  endif()
  string(REPLACE "|" ";" command "${${step}}")
  execute_process(COMMAND ${command} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}): ${command}")
  endif()
endforeach()
