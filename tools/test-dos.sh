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
# the release archive is checked (its members, their times, the texts'
# code page, line ends and widths), and a second build elsewhere
# (tools/build-elsewhere.sh) must make the same FELDO.EXE and archive, byte
# for byte.
set -eu
cd "$(dirname "$0")/.."
. tools/archive-checks.sh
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

# The release archive: eight-plus-three names at its top, in the order of
# their names, dated as the newest version of CHANGELOG.md; the build's
# FELDO.EXE; texts in code page 437 (the manual in ASCII) with CR LF line
# ends and at most 80 columns; FILE_ID.DIZ 10 lines of 45 characters at
# most. The suite above ran the archive's FELDO.EXE in DOSBox.
version=$(build/dos-host/feldo --version | cut -d' ' -f2)
zip=build/dos/feldo-$version-dos.zip
check_archive "$zip" "$scratch/archive" FELDO.DOC FELDO.EXE FILE_ID.DIZ LICENSE.TXT WHATSNEW.TXT
cmp build/dos/FELDO.EXE "$scratch/archive/FELDO.EXE" ||
  { echo "test-dos: $zip holds another FELDO.EXE than the build's" >&2; exit 1; }
for text in FELDO.DOC FILE_ID.DIZ LICENSE.TXT WHATSNEW.TXT; do
  file=$scratch/archive/$text
  check_crlf "$file"
  iconv -f CP437 -t UTF-8 "$file" | tr -d '\r' | awk -v text="$text" '
    length > 80 { print "test-dos: " text ":" NR ": " length " columns" > "/dev/stderr"; wide = 1 }
    END { exit wide }' || exit 1
done
tr -d '\r' <"$scratch/archive/FILE_ID.DIZ" | awk 'length > 45 || NR > 10 { exit 1 }' ||
  { echo "test-dos: $zip: FILE_ID.DIZ does not fit 10 lines of 45 characters" >&2; exit 1; }
python3 tools/check-manual-text.py "$scratch/archive/FELDO.DOC" dos build/dos/man/feldo.1
echo "test-dos: $zip: FELDO.EXE $version and its documents, dated $archive_date"

sh tools/build-elsewhere.sh "$scratch/elsewhere" dos
for file in FELDO.EXE "feldo-$version-dos.zip"; do
  cmp "build/dos/$file" "$scratch/elsewhere/out/$file" ||
    { echo "test-dos: a second build elsewhere made another $file" >&2; exit 1; }
done
echo "test-dos: FELDO.EXE and the release archive the same from a second build elsewhere"
