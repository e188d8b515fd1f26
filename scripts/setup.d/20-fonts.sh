#!/usr/bin/env bash
# Fetches the brand's open fonts (Archivo, IBM Plex Sans, IBM Plex Mono; SIL Open Font License 1.1)
# from pinned npm packages into .cache/fonts/ (git-ignored). The build copies them into the asset
# folder. Safe to run again: packages already unpacked at the pinned version are skipped. Without
# network the application still runs on the system fonts.
set -euo pipefail
cd "$(dirname "$0")/../.."

dest=".cache/fonts"
# package@version  sha512 integrity (as published by the registry)  file prefix
packages=(
  "@expo-google-fonts/archivo@0.4.2 sha512-FLhI4/ZVIFSHHxx15Z7Rr4QX/4ZrJozEebBEFSdHSRRwULGCuSIpbb3dz56Hslux6LZEnJ1mVpZ6CyVpUzLwIg== Archivo"
  "@expo-google-fonts/ibm-plex-sans@0.4.1 sha512-allsuhZbvKoKDTB/U8creFVYYzhI97Nw9MgyyNjFzqISNc/sURpA7ZY37Rr+IRI567OV9BWQ/ioUCjAQrVGRbw== IBMPlexSans"
  "@expo-google-fonts/ibm-plex-mono@0.4.1 sha512-/yYz1mPZq8Nd4tSiH0SBDPEdJUqiOGBwVgSrQvLuw7SPh6C7ezBzmi6eFyHY4QaQwjHDmOLSBKsxzq8ZDFXVAg== IBMPlexMono"
)
# The styles use weights 400 to 800, upright only.
weights=(400Regular 500Medium 600SemiBold 700Bold 800ExtraBold)

if ! command -v npm >/dev/null 2>&1; then
  echo "fonts: npm not found; the application will use the system fonts" >&2
  exit 0
fi

mkdir -p "$dest"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for entry in "${packages[@]}"; do
  read -r pinned integrity prefix <<<"$entry"
  stamp="$dest/.${prefix}.version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$pinned" ]; then
    continue
  fi
  echo "fonts: fetching $pinned"
  if ! (cd "$work" && npm pack --silent "$pinned" >/dev/null 2>&1); then
    echo "fonts: could not download $pinned; the application will fall back to the system fonts" >&2
    continue
  fi
  tarball="$(ls "$work"/*.tgz)"
  actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
  if [ "$actual" != "$integrity" ]; then
    echo "fonts: integrity mismatch for $pinned (got $actual)" >&2
    exit 1
  fi
  mkdir -p "$work/unpacked"
  tar -xzf "$tarball" -C "$work/unpacked"
  for w in "${weights[@]}"; do
    file="$work/unpacked/package/$w/${prefix}_$w.ttf"
    [ -f "$file" ] && cp "$file" "$dest/"
  done
  cp "$work/unpacked/package/LICENSE_FONT" "$dest/${prefix}-OFL.txt"
  echo "$pinned" >"$stamp"
  rm -rf "$work/unpacked" "$tarball"
done
echo "fonts: $(ls "$dest"/*.ttf 2>/dev/null | wc -l) font files in $dest"
