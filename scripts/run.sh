#!/usr/bin/env bash
# Builds Kavandor and starts it. Arguments are passed to the program.
#   --dev-backend   also starts the sample backend on loopback and runs the program against it on a
#                   throw-away profile (scripts/dev-backend-session.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
dev_backend=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--dev-backend" ]; then dev_backend=1; else args+=("$arg"); fi
done
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAV_BUILD_TESTS=OFF -DKAV_BUILD_BENCHMARKS=OFF
cmake --build build -j "$(nproc)"
if [ "$dev_backend" = 1 ]; then
  exec ./scripts/dev-backend-session.sh "$PWD/build" ${args[@]+"${args[@]}"}
fi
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
