#!/usr/bin/env bash
# Starts the program as it ships (the module linked statically, from <build>/bin) offscreen on a
# throw-away profile and waits until its first screen is painted; fails if it exits or stays blank
# for 60 s. The test build links the app libraries shared, so this is the run of the shipped link.
#   scripts/smoke_shipped.sh <build folder>
set -euo pipefail
build=${1:?build folder}
binary="$build/bin/kavandor"
[[ -x $binary && -f $build/bin/data/app.so ]] || { echo "smoke: no program in $build/bin" >&2; exit 1; }
work=$(mktemp -d)
child=""
cleanup() {
    if [[ -n $child ]]; then kill "$child" 2>/dev/null || true; wait "$child" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
home="$work/home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen KAV_REPORT_FIRST_FRAME=1 "$binary" >"$work/out" 2>"$work/err" &
child=$!
for _ in $(seq 1 600); do
    if grep -q '^first-screen-epoch-ms ' "$work/out"; then
        echo "smoke: the shipped program painted its first screen"
        exit 0
    fi
    if ! kill -0 "$child" 2>/dev/null; then
        wait "$child" && status=0 || status=$?
        child=""
        echo "smoke: the program exited ($status) before its first screen; its standard error:" >&2
        tail -n 30 "$work/err" >&2
        exit 1
    fi
    sleep 0.1
done
echo "smoke: no first screen within 60 s; its standard error:" >&2
tail -n 30 "$work/err" >&2
exit 1
