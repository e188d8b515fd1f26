#!/usr/bin/env bash
# Runs the built program against the sample backend on a throw-away profile:
#   dev-backend-session.sh <build folder> [program arguments...]
# The profile (HOME, XDG folders) lives in a temporary folder removed at the end; secure storage gets a
# private D-Bus session with its own unlocked keyring. The preference file is seeded so the backend
# client, the realtime stream and both public feeds talk to the sample backend (plain http is
# accepted on loopback) and the first start goes straight to the home shell. The desktop scanner's
# Windows tools are fakes that print recorded outputs, and the program starts from a stand-in drive
# holding some of the programs they name (tools/desktop-fake-tools). On Linux the network connections
# are this machine's own (from /proc).
set -euo pipefail
build=${1:?usage: dev-backend-session.sh <build folder> [program arguments...]}
shift
build=$(cd "$build" && pwd) # the program starts from the stand-in drive below
backend_bin="$build/tools/kavandor-devbackend"
program="$build/bin/kavandor"
port=${KAV_DEV_BACKEND_PORT:-8787}
case "$port" in
  '' | *[!0-9]*) echo "dev-backend: KAV_DEV_BACKEND_PORT must be a number" >&2; exit 2 ;;
esac

profile=$(mktemp -d)
chmod 700 "$profile"
backend_pid=""
cleanup() {
  if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null || true; wait "$backend_pid" 2>/dev/null || true; fi
  rm -rf "$profile"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$backend_bin" --port "$port" >"$profile/devbackend.log" 2>&1 &
backend_pid=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's/^Kavandor dev backend listening on \(http:\/\/127\.0\.0\.1:[0-9]*\)$/\1/p' "$profile/devbackend.log")
  [ -n "$url" ] && break
  kill -0 "$backend_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "dev-backend: the sample backend did not start:" >&2
  cat "$profile/devbackend.log" >&2
  exit 1
fi
echo "dev-backend: sample backend at $url (log: requests below), profile in $profile" >&2
tail -n +2 -f "$profile/devbackend.log" --pid="$backend_pid" | sed -u 's/^/[devbackend] /' >&2 &

mkdir -p "$profile/home" "$profile/config" "$profile/data" "$profile/cache" "$profile/state" "$profile/runtime"
chmod 700 "$profile/runtime"
export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
  XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" XDG_RUNTIME_DIR="$profile/runtime"

# The preference file in the store's format (typed values, version 1), owner-only.
prefs_dir="$XDG_DATA_HOME/kavandor"
mkdir -p "$prefs_dir"
(
  umask 077
  cat >"$prefs_dir/preferences.json" <<JSON
{
  "version": 1,
  "values": {
    "api_custom": {"type": "bool", "value": true},
    "api_url": {"type": "string", "value": "$url"},
    "threat_intel_feed_urlhaus_url": {"type": "string", "value": "$url/feeds/urlhaus/v1/urls/recent/"},
    "threat_intel_feed_openphish_url": {"type": "string", "value": "$url/feeds/openphish/feed.txt"},
    "onboarding_complete": {"type": "bool", "value": true},
    "permissions_primed": {"type": "bool", "value": true}
  }
}
JSON
)

# The desktop scanner's Windows tools, as fakes printing recorded outputs, first on PATH, and a
# stand-in drive with the programs of some recorded persistence entries.
"$(dirname "$0")/../tools/desktop-fake-tools/make.sh" "$profile/fake-tools" >/dev/null
export PATH="$profile/fake-tools:$PATH"
# The user's application-data folders point at the recorded sample user, so the Browser tab finds
# its extension profiles: on Linux through the Chromium profile folder in the configuration folder.
sample_user="$(cd "$(dirname "$0")/../tests/data/desktop/drive/C/Users/alice" && pwd)"
export APPDATA="$sample_user/AppData/Roaming" LOCALAPPDATA="$sample_user/AppData/Local"
ln -s "$sample_user/AppData/Local/Google/Chrome/User Data" "$XDG_CONFIG_HOME/google-chrome"

for step in scripts/run.d/*.sh; do
  [ -e "$step" ] || continue
  bash "$step" "$program"
done

# Off Windows the program opens "C:\…" as the relative path "C:/…": from the stand-in drive's folder
# the scanner and the Code Signing tab find its programs there.
cd "$profile/fake-tools/drive"
launch=("$program" "$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "dev-backend: no display found; starting under Xvfb" >&2
  launch=(xvfb-run -a -s "-screen 0 1600x900x24" "${launch[@]}")
fi
if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
  # The keyring's password only guards this throw-away profile.
  dbus-run-session -- bash -c '
    printf "throwaway-dev-profile" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    "$@"' dev-backend-session "${launch[@]}"
else
  echo "dev-backend: no dbus-run-session or gnome-keyring-daemon; secure storage may be unavailable" >&2
  "${launch[@]}"
fi
