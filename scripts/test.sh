#!/usr/bin/env bash
# Checks the formatting; builds Kavandor as it ships, with its benchmarks, and starts it once; builds
# the tests from a clean build folder and runs every test; then builds the fuzz targets (clang) and
# runs each for a short fixed number of runs, and runs the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check_format.sh
build=${KAV_TEST_BUILD_DIR:-build-test}
# The program as it ships (the app libraries linked into the module) with the benchmarks, which
# measure that link; then one start of it.
rm -rf "$build-ship"
cmake -S . -B "$build-ship" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_BENCHMARKS=ON
cmake --build "$build-ship" -j "$(nproc)"
./scripts/smoke_shipped.sh "$build-ship"

# The tests link one shared copy of the app libraries (KAV_SHARED_APP_LIBS) instead of one each.
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_BUILD_TESTS=ON -DKAV_BUILD_BENCHMARKS=OFF \
  -DKAV_SHARED_APP_LIBS=ON
cmake --build "$build" -j "$(nproc)"
(cd "$build" && ctest -j "$(nproc)" --output-on-failure)

rm -rf "$build-fuzz"
KAV_FUZZ_BUILD_DIR="$build-fuzz" ./scripts/fuzz.sh --runs 2000
KAV_SANITIZE_BUILD_DIR="$build-asan" ./scripts/sanitize.sh
