#!/usr/bin/env bash
# Runs a test inside a throw-away D-Bus session with an unlocked gnome-keyring, so secure storage
# works without a desktop session. Everything lives in a temporary folder removed afterwards.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/runtime" "$tmp/config" "$tmp/home"
chmod 700 "$tmp/runtime"
export XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config"
exec dbus-run-session -- bash -c '
  printf "throwaway-test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  exec "$@"' keyring-test "$@"
