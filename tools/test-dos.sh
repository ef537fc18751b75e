#!/bin/sh
# Cross-builds the dos preset and runs the DOS suite in DOSBox, headless
# (no display, no sound), in one session: tools/dos/run_tests.py makes the
# batch file of every case, runs DOSBox once (ended after 60 s at the
# latest) and checks on the host what each case left: exit statuses,
# files, reports and the screen copied from screen memory by SCRDUMP.EXE.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh dos

cmake --preset dos
cmake --build --preset dos
python3 tools/dos/run_tests.py build/dos </dev/null
