#!/usr/bin/env bash
# Fails, naming the files, when a git-tracked .cpp or .h file is not formatted by the root
# .clang-format (fix them with clang-format -i).
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }
unformatted=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 clang-format --dry-run --Werror 2>&1 |
  sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "Not clang-format clean (run clang-format -i on them):"
  sed 's/^/  /' <<<"$unformatted"
  exit 1
fi
