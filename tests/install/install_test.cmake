# Installs the build into a fresh prefix and uses it from another directory as
# a user would: the installed tool checks a refrigerant library with no
# LD_LIBRARY_PATH, a C host builds with pkg-config and with find_package, and
# an engine builds against the installed engine header. The directory the
# programs run in holds planted copies of the libraries they need, which no
# RUNPATH may find.
#
#   cmake -DBUILD_DIR= -DTEST_DIR= -DSOURCE_DIR= -DBINDIR= -DLIBDIR= -DFLUID=
#         -DALIAS= -DALIASED= -DVERSION= -DC_COMPILER= -DCXX_COMPILER= -DGENERATOR=
#         -P install_test.cmake
cmake_minimum_required(VERSION 3.25)

set(prefix ${TEST_DIR}/prefix)
set(elsewhere ${TEST_DIR}/elsewhere)
file(REMOVE_RECURSE ${TEST_DIR})
file(MAKE_DIRECTORY ${elsewhere})
foreach(planted libstdc++.so.6 libc.so.6 librefdll.so.0 libm.so.6 libgcc_s.so.1)
  file(WRITE ${elsewhere}/${planted} "planted, not a library")
endforeach()

# Runs a command in `elsewhere` (or in the directory given after IN) without
# LD_LIBRARY_PATH (or with the one given after ENV) and fails the test unless it
# succeeds; its output goes in `output`. Compilers run in TEST_DIR: the linker
# reads the planted files as linker scripts.
function(run_elsewhere output)
  cmake_parse_arguments(PARSE_ARGV 1 run "" "ENV;IN" "COMMAND")
  if(NOT run_IN)
    set(run_IN ${elsewhere})
  endif()
  if(run_ENV)
    set(environment ${CMAKE_COMMAND} -E env ${run_ENV})
  else()
    set(environment ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH)
  endif()
  execute_process(COMMAND ${environment} ${run_COMMAND}
    WORKING_DIRECTORY ${run_IN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN run_COMMAND " " command)
    message(FATAL_ERROR "${command}\nended with ${status}:\n${out}${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

function(expect_match text pattern what)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: expected to match \"${pattern}\", got:\n${text}")
  endif()
endfunction()

# A RUNPATH of only $ORIGIN-relative entries, none of them empty.
function(expect_runpath file expected)
  file(READ_ELF ${file} RUNPATH runpath RPATH rpath)
  if(rpath)
    message(FATAL_ERROR "${file} has an RPATH (${rpath}), where a RUNPATH is expected")
  endif()
  if(NOT runpath STREQUAL expected)
    message(FATAL_ERROR "${file}: RUNPATH \"${runpath}\", expected \"${expected}\"")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ended with ${status}")
endif()

file(RELATIVE_PATH bin_to_lib ${prefix}/${BINDIR} ${prefix}/${LIBDIR})
expect_runpath(${prefix}/${BINDIR}/refdll "$ORIGIN/${bin_to_lib}")
expect_runpath(${prefix}/${LIBDIR}/librefdll.so "$ORIGIN/refdll")

# The installed tool, from a directory of planted libraries.
run_elsewhere(version COMMAND ${prefix}/${BINDIR}/refdll --version)
expect_match("${version}" "^refdll ${VERSION}\n$" "refdll --version")
run_elsewhere(check COMMAND ${prefix}/${BINDIR}/refdll check ${FLUID})
expect_match("${check}" "\n264 exports: [0-9]+ scalar values, [0-9]+ NaN or infinite, 0 exceptions"
             "refdll check ${FLUID}")
# Another name of an installed library, and the one it names, give the same.
run_elsewhere(by_alias COMMAND ${prefix}/${BINDIR}/refdll call ${ALIAS} Tc)
run_elsewhere(by_name COMMAND ${prefix}/${BINDIR}/refdll call ${ALIASED} Tc)
expect_match("${by_alias}" "^Tc = [0-9]" "refdll call ${ALIAS} Tc")
if(NOT by_alias STREQUAL by_name)
  message(FATAL_ERROR "${ALIAS} gives ${by_alias}, ${ALIASED} gives ${by_name}")
endif()

# A C host through pkg-config. Only the library's folder is on the library
# path: the refrigerant library is found through refdll's own RUNPATH.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs refdll
  RESULT_VARIABLE status OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find refdll")
endif()
expect_match("${flags}" "-I[^ ]*/include( |$)" "pkg-config --cflags")
separate_arguments(flags UNIX_COMMAND "${flags}")
run_elsewhere(built IN ${TEST_DIR} COMMAND ${C_COMPILER} ${SOURCE_DIR}/installed_host.c ${flags}
              -o ${elsewhere}/pkgconfig_host)
run_elsewhere(host ENV LD_LIBRARY_PATH=${prefix}/${LIBDIR}
              COMMAND ${elsewhere}/pkgconfig_host ${FLUID})
expect_match("${host}" "^T_px = [0-9]" "the pkg-config host")

# An engine built against <refdll/refrigerant.h>, loaded by the installed tool
# by a name with its folder.
run_elsewhere(built IN ${TEST_DIR} COMMAND ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Werror -shared -fPIC
              -fvisibility=hidden ${SOURCE_DIR}/installed_engine.cpp ${flags}
              -o ${elsewhere}/fortytwo.dll)
run_elsewhere(call COMMAND ${prefix}/${BINDIR}/refdll call ./fortytwo T_px 1 2)
expect_match("${call}" "^T_px = 42\n$" "the installed tool calling an engine built against the installed header")

# A C host through the CMake package.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${TEST_DIR}/consumer -G ${GENERATOR}
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${TEST_DIR}/consumer
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the find_package host does not build:\n${out}${err}")
endif()
run_elsewhere(host COMMAND ${TEST_DIR}/consumer/installed_host ${FLUID})
expect_match("${host}" "^T_px = [0-9]" "the find_package host")
