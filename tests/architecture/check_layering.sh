#!/usr/bin/env bash
# Layering rules of the application module that the linker cannot see (the logic library links no
# Qt Widgets, but a header-only use would still slip through):
#   1. logic never includes a Qt Widgets header: <QtWidgets>, <QtWidgets/...>, or any class or file
#      header of the installed QtWidgets include folder (<QComboBox>, <qlabel.h>, ...);
#   2. logic includes no presentation header (presentation/, screens/, widgets/, root/, main.h);
#   3. logic points downwards: core includes no other module folder, platform only core, models no
#      services, providers, intelligence, detection or permissions, services no providers, detection
#      no services or providers (services run the detection modules, never the other way round).
# Logic is core, platform, models, services, providers, intelligence, detection, permissions, utils.
# Then the house rules of screens, feature widgets and the kit (check_screen_rules.py beside this
# script), with the files still excused for some of them in the pending list.
#
# Usage: check_layering.sh <module source folder> <QtWidgets include folder> [pending list]
# (the pending list defaults to screen_rules_pending.txt beside this script)
# Prints every offence as "<file>:<line>: <rule>: <what>" and exits 1 when there is one.
set -u
app=${1:?module source folder}
qtwidgets=${2:?QtWidgets include folder}
here=$(cd "${0%/*}" && pwd)
pending=${3:-$here/screen_rules_pending.txt}
case $pending in /*) ;; *) pending=$PWD/$pending ;; esac
cd "$app" || exit 2
[ -d "$qtwidgets" ] || { echo "no QtWidgets include folder at $qtwidgets" >&2; exit 2; }

# The headers of the QtWidgets folder, less the few that only forward to another module's header of
# the same name (qaction.h, qshortcut.h, ... moved to Qt Gui).
declare -A widget_header
for path in "$qtwidgets"/*; do
  [ -f "$path" ] && widget_header[${path##*/}]=1
done
for path in "${qtwidgets%/*}"/*/*; do
  case $path in "$qtwidgets"/*) continue ;; esac
  [ -f "$path" ] && unset "widget_header[${path##*/}]"
done

logic=(core platform models services providers intelligence detection permissions utils)
declare -A forbidden=(
  [core]="platform models services providers intelligence detection permissions utils"
  [platform]="models services providers intelligence detection permissions utils"
  [models]="services providers intelligence detection permissions"
  [services]="providers"
  [detection]="services providers"
)
ui_folders=" presentation screens widgets root "

bad=0
report() {
  echo "$1: $2: $3"
  bad=1
}

for layer in "${logic[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r hit; do
    [[ $hit =~ ^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+) ]] || continue
    where=app/${BASH_REMATCH[1]}
    target=${BASH_REMATCH[2]}
    name=${target#QtWidgets/}
    if [ "$target" = QtWidgets ] || [ "$name" != "$target" ] || [ -n "${widget_header[$name]:-}" ]; then
      report "$where" "logic includes Qt Widgets" "$target"
      continue
    fi
    top=${target%%/*}
    if [ "$target" = main.h ] || { [ "$top" != "$target" ] && [[ $ui_folders == *" $top "* ]]; }; then
      report "$where" "logic includes a presentation header" "$target"
      continue
    fi
    if [ "$top" != "$target" ] && [[ " ${forbidden[$layer]:-} " == *" $top "* ]]; then
      report "$where" "$layer must not include $top" "$target"
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$layer")
done
python3 "$here/check_screen_rules.py" . "$pending" || bad=1
if [ $bad -ne 0 ]; then
  echo "layering check failed (rules: tests/architecture/check_layering.sh)"
fi
exit $bad
