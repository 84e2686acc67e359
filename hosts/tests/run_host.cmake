# Runs a host's test program (HOST, a command that writes results.txt), the
# README's example for that host (EXAMPLE, a command), then the check of the
# results against the C host API (CHECK, a command).
foreach(step IN ITEMS HOST EXAMPLE CHECK)
  if(NOT ${step})
    continue()
  endif()
  execute_process(COMMAND ${${step}} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}): ${${step}}")
  endif()
endforeach()
