#!/bin/sh
# Cross-builds the dos preset, checks that FELDO.EXE's instructions before
# it knows the processor is a 386 are 8086 code
# (tools/dos/check_start_code.py), and runs the DOS suite in DOSBox, headless
# (no display, no sound), in one session: tools/dos/run_tests.py makes the
# batch file of every case, runs DOSBox once (ended after 60 s at the
# latest) and checks on the host what each case left: exit statuses,
# catalogs against the Linux build's (built here too), the floppy images,
# and the screen copied from screen memory by SCRDUMP.EXE. Then
# tools/dos/run_dosbox_x.py runs it in a second emulator, DOSBox-X (from the
# npm package that tools/install-deps.sh puts in build/emulators), on the
# machines DOSBox lacks: a 286, an 8086, DOS 2.10, a monochrome and a
# Hercules card; and the conversions, statuses and banner on a 386.
# Both suites run again on a build without link-time optimization, which
# inlines the run time's functions into their callers and so hides a call
# that does not pass its arguments the way the function takes them. Last,
# a second build elsewhere (tools/build-elsewhere.sh) must make the same
# FELDO.EXE, byte for byte.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh dos

# The Linux build whose catalogs and exit statuses FELDO.EXE must give.
cmake -S . -B build/dos-host -G Ninja -DFELDO_TESTS=OFF -DFELDO_BENCH=ON >build/dos-host.log 2>&1 &&
  cmake --build build/dos-host --target feldo >>build/dos-host.log 2>&1 ||
  { cat build/dos-host.log >&2; exit 1; }
cmake --preset dos
cmake --build --preset dos
python3 tools/dos/check_start_code.py build/dos/FELDO.elf
python3 tools/dos/run_tests.py build/dos build/dos-host/feldo </dev/null
echo "test-dos: in DOSBox-X"
python3 tools/dos/run_dosbox_x.py build/dos build/dos-host/feldo \
  build/emulators/node_modules/emulators/dist </dev/null

cmake --preset dos -B build/dos-nolto -DFELDO_DOS_LTO=OFF >/dev/null
cmake --build build/dos-nolto >/dev/null
echo "test-dos: without link-time optimization"
python3 tools/dos/check_start_code.py build/dos-nolto/FELDO.elf
python3 tools/dos/run_tests.py build/dos-nolto build/dos-host/feldo </dev/null
python3 tools/dos/run_dosbox_x.py build/dos-nolto build/dos-host/feldo \
  build/emulators/node_modules/emulators/dist </dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/feldo-dos.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
sh tools/build-elsewhere.sh "$scratch/elsewhere" dos
if ! cmp build/dos/FELDO.EXE "$scratch/elsewhere/out/FELDO.EXE"; then
  echo "test-dos: a second build elsewhere made another FELDO.EXE" >&2
  exit 1
fi
echo "test-dos: FELDO.EXE the same from a second build elsewhere"
