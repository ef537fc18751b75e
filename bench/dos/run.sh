#!/bin/sh
# The DOS benchmark by hand: builds the dos preset and the list generator
# (gen_filelist, in a host build without the tests), and runs
# bench/dos/run.py in headless DOSBox (see there). An optional argument
# names the folder the lists are put in (the host's file system under the
# DOS drive counts: a tmpfs or a disk).
set -eu
cd "$(dirname "$0")/../.."
sh tools/install-deps.sh dos
cmake --preset dos >/dev/null
cmake --build --preset dos >/dev/null
cmake -S . -B build/dos-host -G Ninja -DFELDO_TESTS=OFF -DFELDO_BENCH=ON >/dev/null
cmake --build build/dos-host --target gen_filelist >/dev/null
python3 bench/dos/run.py build/dos build/dos-host/bench/gen_filelist "$@"
