cmake_minimum_required(VERSION 3.25)
# Runs COMMAND (a list) and requires exit status STATUS and exactly OUTPUT.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
string(REPLACE "\r\n" "\n" output "${output}")
if(NOT result STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${result}, not ${STATUS}; output:\n${output}")
endif()
if(NOT output STREQUAL "${OUTPUT}\n")
  message(FATAL_ERROR "output:\n${output}\nnot:\n${OUTPUT}")
endif()
