#!/usr/bin/env bash
# Checks the formatting, then builds Kavandor, its tests and benchmarks from a clean build folder and
# runs every test; then builds the fuzz targets (clang) and runs each for a short fixed number of runs,
# and runs the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check_format.sh
build=${KAV_TEST_BUILD_DIR:-build-test}
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_BUILD_TESTS=ON -DKAV_BUILD_BENCHMARKS=ON \
  -DKAV_SHARED_APP_LIBS=ON
cmake --build "$build" -j "$(nproc)"
(cd "$build" && ctest -j "$(nproc)" --output-on-failure)

rm -rf "$build-fuzz"
KAV_FUZZ_BUILD_DIR="$build-fuzz" ./scripts/fuzz.sh --runs 2000
KAV_SANITIZE_BUILD_DIR="$build-asan" ./scripts/sanitize.sh
