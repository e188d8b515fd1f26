# Runs a copy of the program from a folder of its own.
#   PLACE=none    no data folder anywhere
#   PLACE=cwd     the module lies in <working dir>/data, the program's folder has none: it must not load
#   PLACE=beside  the module lies in <program dir>/data: it loads and closes the window once shown
# Checks the exit code and whether the module's marker file was written.
foreach(_var BINARY MODULE WORK PLACE EXPECT_EXIT EXPECT_MARKER)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "${_var} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
set(_bin "${WORK}/bin")
set(_cwd "${WORK}/cwd")
file(MAKE_DIRECTORY "${_bin}" "${_cwd}")
file(COPY "${BINARY}" DESTINATION "${_bin}")
get_filename_component(_name "${BINARY}" NAME)
if(PLACE STREQUAL "cwd")
  file(COPY "${MODULE}" DESTINATION "${_cwd}/data")
elseif(PLACE STREQUAL "beside")
  file(COPY "${MODULE}" DESTINATION "${_bin}/data")
endif()

set(_marker "${WORK}/marker.txt")
set(ENV{KAV_HOST_TEST_MARKER} "${_marker}")
set(ENV{KAV_HOST_TEST_CLOSE_WHEN_SHOWN} "1")
# A profile of its own: the program runs once per profile, and the smoke runs may run side by side.
set(ENV{XDG_DATA_HOME} "${WORK}/data-home")
string(TIMESTAMP _start "%s")
execute_process(COMMAND "${_bin}/${_name}" --smoke "two words"
                WORKING_DIRECTORY "${_cwd}"
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err TIMEOUT 30)
string(TIMESTAMP _end "%s")
math(EXPR _seconds "${_end} - ${_start}")
message(STATUS "exit ${_rc} after ${_seconds} s\nstdout: ${_out}\nstderr: ${_err}")

if(NOT "${_rc}" STREQUAL "${EXPECT_EXIT}")
  message(FATAL_ERROR "expected exit code ${EXPECT_EXIT}, got ${_rc}")
endif()
if(EXPECT_MARKER)
  if(NOT EXISTS "${_marker}")
    message(FATAL_ERROR "the module did not run (no marker)")
  endif()
  file(STRINGS "${_marker}" _lines)
  if(NOT "${_lines}" STREQUAL "started;--smoke;two words")
    message(FATAL_ERROR "unexpected marker content: ${_lines}")
  endif()
elseif(EXISTS "${_marker}")
  message(FATAL_ERROR "a module that must not load ran (marker written)")
endif()
