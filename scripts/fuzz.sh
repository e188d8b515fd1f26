#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each one, starting from its seed corpus in fuzz/corpus/<name>/.
#
#   scripts/fuzz.sh                 every target for 300 seconds
#   scripts/fuzz.sh 60 codec        the named targets for 60 seconds each
#   scripts/fuzz.sh --runs 2000     every target for a fixed number of runs (what scripts/test.sh does)
#
# A fixed run count also fixes libFuzzer's seed (KAV_FUZZ_SEED, default 1), so the test command gives the same
# answer on every machine; the timed runs draw a fresh seed each time to keep exploring.
#
# New inputs found go to build-fuzz/fuzz-corpus/<target>/ (the seed folders are only read); a crash or a
# broken property leaves its input in build-fuzz/fuzz-artifacts/. KAV_JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=300)
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="${2:?--runs needs a count}" -seed="${KAV_FUZZ_SEED:-1}")
  shift 2
elif [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  limit=(-max_total_time="$1")
  shift
fi
only=("$@")

build=${KAV_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${KAV_JOBS:-$(nproc)}
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DKAV_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/fuzz-artifacts"
status=0
while read -r target seeds; do
  name=${target#fuzz_}
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " $name " ]]; then
    continue
  fi
  found="$build/fuzz-corpus/$target"
  mkdir -p "$found"
  echo "== $target (${limit[*]})"
  start=$(date +%s%N)
  if ! "$build/fuzz-bin/$target" "${limit[@]}" -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$target-" "$found" "$seeds" 2>"$build/fuzz-bin/$target.log"; then
    status=1
    tail -n 40 "$build/fuzz-bin/$target.log"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-bin/$target.log" | grep -o '[0-9]*$' || echo "?")
  ms=$((($(date +%s%N) - start) / 1000000))
  printf '%s: %s executions in %d.%03d s\n' "$target" "$runs" $((ms / 1000)) $((ms % 1000))
done <"$build/fuzz-bin/fuzzers.txt"
exit $status
