#!/usr/bin/env bash
# Fetches the icon set the application's icons are drawn from: the Solar set in the Iconify JSON
# format (CC BY 4.0), a pinned version from the npm registry, checked against its known digest.
# Only the data files are unpacked, into third_party/icons/solar (not under version control); the
# build turns them into assets/icons/*.svg. Safe to run again: does nothing when the pinned version
# is already there. Without the data the application still builds and draws stand-in glyphs.
set -euo pipefail
cd "$(dirname "$0")/../.."

package="@iconify-json/solar"
version="1.2.15"
integrity="sha512-cChSPHQAqrqb59VaY082SjfT6QmUuRV7MjmHaaeJnaPY5feF/Qmr21W817bHAxXSMWfG9tuq43mxyIDhnodF1g=="
dest="third_party/icons/solar"

if [ -f "$dest/icons.json" ] && [ "$(cat "$dest/VERSION" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  echo "setup: npm not found; icons will be drawn as stand-ins" >&2
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "setup: fetching $package@$version"
if ! (cd "$work" && npm pack --silent --ignore-scripts "$package@$version" >/dev/null); then
  echo "setup: could not fetch $package@$version; icons will be drawn as stand-ins" >&2
  exit 0
fi
tarball="$(find "$work" -maxdepth 1 -name '*.tgz' -print -quit)"
actual="sha512-$(node -e 'process.stdout.write(require("crypto").createHash("sha512")
  .update(require("fs").readFileSync(process.argv[1])).digest("base64"))' "$tarball")"
if [ "$actual" != "$integrity" ]; then
  echo "setup: $package@$version does not match its pinned digest; not using it" >&2
  exit 1
fi

# Only the named data files, never anything else the archive might hold.
mkdir -p "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked" --no-same-owner --no-same-permissions \
  package/icons.json package/info.json package/package.json
rm -rf "$dest.new"
mkdir -p "$dest.new"
cp "$work/unpacked/package/icons.json" "$work/unpacked/package/info.json" \
   "$work/unpacked/package/package.json" "$dest.new/"
echo "$version" > "$dest.new/VERSION"
rm -rf "$dest"
mv "$dest.new" "$dest"
echo "setup: icon set $package@$version in $dest"
