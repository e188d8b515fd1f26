#!/usr/bin/env bash
# Registers the program as the handler of kavandor: links for this user, so that opening such a link
# starts it (or hands the link to the running instance). Called with the program's absolute path.
set -euo pipefail
program=${1:?usage: 10-url-handler.sh /absolute/path/to/kavandor}
case "$program" in
  /*) ;;
  *) echo "url-handler: program path must be absolute: $program" >&2; exit 1 ;;
esac

apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
desktop="$apps/kavandor-url-handler.desktop"

# Exec takes the path in double quotes; characters that would need two layers of desktop-entry
# escaping are refused rather than written in a form some launchers read differently.
case "$program" in
  *[\\\"\`\$]* | *$'\n'*) echo "url-handler: unsupported characters in program path, link handler not registered: $program" >&2; exit 0 ;;
esac
quoted=$program
tmp=$(mktemp "$apps/.kavandor-url-handler.XXXXXX")
trap 'rm -f "$tmp"' EXIT
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kavandor
Comment=Open Kavandor sign-in links
Exec="$quoted" %u
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/kavandor;
ENTRY
chmod 644 "$tmp"
mv -f "$tmp" "$desktop"
trap - EXIT

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default kavandor-url-handler.desktop x-scheme-handler/kavandor >/dev/null 2>&1 || true
fi
