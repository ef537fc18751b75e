#!/bin/sh
# Cross-builds the windows preset (mingw-w64) and runs its tests under wine
# through ctest: the unit tests and the end-to-end runs of feldo.exe with
# standard output redirected. Wine gets a prefix of its own in the build
# tree (made on the first run, kept for the next), and its server is started
# before the tests and stopped after them: ctest would otherwise wait for
# wine's background processes, which hold on to its output.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh windows

cmake --preset windows
cmake --build --preset windows

WINEPREFIX="$(pwd)/build/windows/wine"
WINEDEBUG=-all
WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
wineserver -p30 </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# Makes the prefix when there is none, and starts wine's services, with
# nothing of ctest's for them to hold.
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows
