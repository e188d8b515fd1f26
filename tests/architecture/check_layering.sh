#!/usr/bin/env bash
# Logic (models, services, providers, core, platform clients, intelligence, detection, permissions)
# never includes QtWidgets, so it can be tested without a screen. Screens and widgets may.
set -u
root=${1:?source root}
cd "$root/app" || exit 1
logic_dirs=(core platform models services providers intelligence detection permissions utils)
bad=0
for d in "${logic_dirs[@]}"; do
  [ -d "$d" ] || continue
  if hits=$(grep -rnE '#\s*include\s*[<"](QtWidgets/|QWidget|QApplication|QLabel|QPushButton|QDialog|QMainWindow|QLayout|QBoxLayout|QVBoxLayout|QHBoxLayout|QGridLayout|QStyle|QScrollArea|QLineEdit|QMessageBox|QStackedWidget|QAbstractButton|QToolButton|QFrame)' "$d"); then
    echo "QtWidgets included from logic folder app/$d:"
    echo "$hits"
    bad=1
  fi
done
exit $bad
