#!/bin/sh
# The DOS floor benchmark by hand: builds the dos preset and runs
# bench/dos/run.py in headless DOSBox (see there). An optional argument
# names the folder the lists are put in (the host's file system under the
# DOS drive counts: a tmpfs or a disk).
set -eu
cd "$(dirname "$0")/../.."
sh tools/install-deps.sh dos
cmake --preset dos >/dev/null
cmake --build --preset dos >/dev/null
python3 bench/dos/run.py build/dos "$@"
