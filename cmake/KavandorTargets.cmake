# Shared helpers for every target of the project.

# Strict warnings on our own code; Qt and other imported headers come in as system headers
# (CMake marks imported targets' include directories SYSTEM by default).
function(kav_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  if((KAV_SANITIZE OR KAV_BUILD_FUZZERS) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC reports false "may be used uninitialized" warnings in sanitized code.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The GCC build is the warnings gate; clang (the fuzz build) warns about other things.
    target_compile_options(${target} PRIVATE -Wno-error)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# kav_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#              [KEYRING] [RESOURCE_LOCK <name>] [TIMEOUT <seconds>])
# One QtTest executable registered with ctest. Tests run offscreen; KEYRING tests run inside a
# throw-away D-Bus session with an unlocked gnome-keyring (tests/support/run-with-keyring.sh).
function(kav_add_test name)
  cmake_parse_arguments(T "KEYRING" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  kav_target_defaults(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests-bin")
  target_link_libraries(${name} PRIVATE Qt6::Test kav_test_support ${T_LIBS})
  if(T_KEYRING)
    add_test(NAME ${name}
             COMMAND "${PROJECT_SOURCE_DIR}/tests/support/run-with-keyring.sh" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAV_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};KAV_BIN_DIR=${KAV_BIN_DIR}")
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
endfunction()
