#!/usr/bin/env bash
# Checks the formatting, then builds Kavandor, its tests and benchmarks from a clean build folder and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/check_format.sh
build=${KAV_TEST_BUILD_DIR:-build-test}
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_BUILD_TESTS=ON -DKAV_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest -j "$(nproc)" --output-on-failure
