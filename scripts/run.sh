#!/usr/bin/env bash
# Builds Kavandor and starts it. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"
if [ -d scripts/run.d ]; then
  for step in scripts/run.d/*.sh; do
    [ -e "$step" ] || continue
    bash "$step" "$PWD/build/bin/kavandor"
  done
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; starting under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1600x900x24" ./build/bin/kavandor "$@"
fi
exec ./build/bin/kavandor "$@"
