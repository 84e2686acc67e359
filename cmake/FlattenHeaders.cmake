# Writes the public headers into OUTPUT_DIR as they are installed, in one
# folder: each include of another public header ("../records/records.h")
# becomes an include by file name alone ("records.h").
#   cmake -DSOURCE_DIR=<dir> -DOUTPUT_DIR=<dir> -DHEADERS=<a;b;...> -P FlattenHeaders.cmake
cmake_minimum_required(VERSION 3.25)
set(names "")
foreach(header IN LISTS HEADERS)
  get_filename_component(name ${header} NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "Two public headers are named ${name}: they cannot share one folder")
  endif()
  list(APPEND names ${name})
  file(READ ${SOURCE_DIR}/${header} text)
  string(REGEX REPLACE "#include \"\\.\\./[A-Za-z_]+/" "#include \"" text "${text}")
  if(text MATCHES "#include \"\\.\\./")
    message(FATAL_ERROR "${header} includes a file outside the public headers")
  endif()
  file(WRITE ${OUTPUT_DIR}/${name} "${text}")
endforeach()
