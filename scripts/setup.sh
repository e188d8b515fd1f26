#!/usr/bin/env bash
# Installs everything Kavandor needs to build, run and test on Debian 12. Safe to run again: it only
# installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libgl-dev libxkbcommon-dev
  qt6-base-dev qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev qt6-positioning-dev
  qt6-multimedia-dev qt6-charts-dev qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libzxing-dev libfido2-dev libfontconfig-dev xvfb xauth imagemagick qrencode gnome-keyring dbus-daemon
  libqt6svg6 qt6-qpa-plugins xdg-utils clang-14 libclang-rt-14-dev
  # fake NetworkManager and systemd-resolved for the Linux network plug-in's tests
  python3-dbusmock
  # Qt Multimedia's GStreamer back end: cameras (v4l2) and picture conversion for the QR scanner
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Further set-up steps (fonts, icons, URL handler) live in scripts/setup.d and run in name order.
if [ -d scripts/setup.d ]; then
  for step in scripts/setup.d/*.sh; do
    [ -e "$step" ] || continue
    bash "$step"
  done
fi
