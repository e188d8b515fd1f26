#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer (GCC) into a
# clean build-asan/ folder and runs the whole test suite there. Any sanitizer report fails the test
# that produced it. KAV_JOBS sets the parallelism (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAV_SANITIZE_BUILD_DIR:-build-asan}
jobs=${KAV_JOBS:-$(nproc)}
rm -rf "$build"
# Line tables only (-g1): enough for the reports' stack traces, and the ~90 test programs, each linking
# the whole application library, stay a few GB smaller than with full debug information.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DKAV_SANITIZE=ON -DKAV_SHARED_APP_LIBS=ON -DKAV_BUILD_TESTS=ON -DKAV_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"
# Leaks of the system libraries at exit (fontconfig, the graphics stack) are suppressed by name in
# scripts/lsan.supp; the project's own code is never suppressed.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest -j "$jobs" --output-on-failure
