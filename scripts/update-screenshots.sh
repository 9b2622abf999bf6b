#!/bin/bash
# Pictures of the desktop program for the README: runs the GUI tests that
# picture the windows of a run (on Qt's offscreen platform, no display
# needed) and copies the progress window half-way through a mailbox and the
# Done box with its details open, and the account prompt of an installation
# whose names go beyond ASCII, into docs/.
#
#   bash scripts/update-screenshots.sh [BUILD_DIR]   (default build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/screenshots}
cd "$root"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DVI36_GUI=ON -DVI36_TESTS=ON >/dev/null
fi
ninja -C "$build" test_gui_run test_gui_conversion
for test in run conversion; do
  QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME= "$build/tests/gui/test_gui_$test" >/dev/null
done
cp "$build/screenshots/progress-during-run.png" docs/progress-window.png
cp "$build/screenshots/done-box-with-details.png" docs/done-box.png
cp "$build/screenshots/account-prompt-international.png" docs/account-prompt-international.png
echo "docs/progress-window.png docs/done-box.png docs/account-prompt-international.png updated"
