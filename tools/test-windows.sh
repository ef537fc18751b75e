#!/bin/sh
# Cross-builds the windows preset (mingw-w64), checks the DLLs and the
# hardening of feldo.exe, and runs its tests under wine through ctest: the
# unit tests and the end-to-end runs of feldo.exe with standard output
# redirected. Then makes the release archive with cpack and checks it and
# feldo.exe's version, and that a second build elsewhere
# (tools/build-elsewhere.sh) makes both again byte for byte; last, runs
# feldo.exe once on a console (wine's, on a pseudo-terminal). Wine gets a
# prefix of its own in the build tree (made on the first run, kept for the
# next), and its server is started before the tests and stopped after them:
# ctest would otherwise wait for wine's background processes, which hold on
# to its output.
set -eu
cd "$(dirname "$0")/.."
. tools/archive-checks.sh
sh tools/install-deps.sh windows

cmake --preset windows
cmake --build --preset windows

# The program needs only DLLs that every Windows has, and is hardened: the
# stack protector's run-time linked in, fortified calls asked for in every
# compilation (none is left for a run-time check, as on Linux; see
# packaging/lintian-overrides), and an image that loads at a random address,
# anywhere in 64 bits, with data that cannot be run.
exe=build/windows/feldo.exe
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ' | sed 's/ $//')
[ "$dlls" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll" ] ||
  { echo "feldo.exe imports other DLLs than ADVAPI32, KERNEL32 and msvcrt: $dlls" >&2; exit 1; }
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  echo "$headers" | grep -q "^[[:space:]]*$flag\$" ||
    { echo "feldo.exe lacks $flag" >&2; exit 1; }
done
x86_64-w64-mingw32-nm "$exe" | grep -q ' T __stack_chk_fail$' ||
  { echo "feldo.exe has no stack protector" >&2; exit 1; }
compilations=$(ninja -C build/windows -t commands feldo | grep -- ' -c ')
if [ -z "$compilations" ] || echo "$compilations" | grep -v -q -- '-D_FORTIFY_SOURCE=2'; then
  echo "feldo.exe is compiled without -D_FORTIFY_SOURCE=2" >&2
  exit 1
fi
echo "feldo.exe: imports $dlls; stack protector, fortified calls, DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT"

WINEPREFIX="$(pwd)/build/windows/wine"
WINEDEBUG=-all
WINEDLLOVERRIDES=winemenubuilder.exe=d
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
# (A server that is running already, for this prefix, is used as it is.)
wineserver -p30 </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# Makes the prefix when there is none, and starts wine's services, with
# nothing of ctest's for them to hold.
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --preset windows

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; wineserver -k 2>/dev/null || true' EXIT

# One version: what feldo.exe prints, its version resource (the numbers and
# the strings Windows shows in the file's properties, a pre-release flagged
# as one) and the archive's name. An application manifest. No time stamp in
# the PE header.
version=$(wine "$exe" --version </dev/null | tr -d '\r' | sed -n 's/^feldo //p')
[ -n "$version" ] || { echo "feldo.exe --version gives no version" >&2; exit 1; }
# check_exe FILE: the version resource and the header's time stamp of FILE.
check_exe() {
  resource=$(x86_64-w64-mingw32-windres -i "$1" -O rc)
  numbers=$(echo "${version%%~*}.0" | sed 's/\./, /g')
  case $version in *~*) flags=0x2 ;; *) flags=0x0 ;; esac
  for line in " FILEVERSION $numbers" " PRODUCTVERSION $numbers" " FILEFLAGS $flags" \
    "      VALUE \"FileVersion\", \"$version\"" "      VALUE \"ProductVersion\", \"$version\"" \
    "      VALUE \"ProductName\", \"feldo\"" \
    "      VALUE \"LegalCopyright\", \"$(grep -m 1 '^Copyright ' LICENSE)\""; do
    echo "$resource" | grep -Fxq "$line" ||
      { echo "$1: the version resource lacks '$line':" >&2; echo "$resource" >&2; exit 1; }
  done
  # The application manifest: run as the user, long paths where enabled.
  for entry in 'requestedExecutionLevel level=""asInvoker""' \
    '<longPathAware xmlns=""http://schemas.microsoft.com/SMI/2016/WindowsSettings"">true</longPathAware>'; do
    echo "$resource" | grep -Fq "$entry" ||
      { echo "$1: the application manifest lacks '$entry'" >&2; exit 1; }
  done
  stamp=$(TZ=UTC0 x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Time\/Date[[:space:]]*//p')
  [ "$stamp" = "Thu Jan  1 00:00:00 1970" ] ||
    { echo "$1 has a time stamp in its PE header: $stamp" >&2; exit 1; }
}
check_exe "$exe"

# The release archive: one folder of feldo.exe, stripped, and the documents
# as text with CR LF line ends, in the order of their names, every member
# dated as the newest version of CHANGELOG.md.
(cd build/windows && cpack >/dev/null)
# (a "~" of the version as "-", which Explorer does not take for a short name's)
name=feldo-$(echo "$version" | tr '~' -)-win64
zip=build/windows/$name.zip
check_archive "$zip" "$scratch/archive" "$name/CHANGELOG.md" "$name/LICENSE.txt" \
  "$name/MANUAL.txt" "$name/README.md" "$name/feldo.exe"
for text in CHANGELOG.md LICENSE.txt MANUAL.txt README.md; do
  check_crlf "$scratch/archive/$name/$text"
done
grep -q '^EXIT STATUS' "$scratch/archive/$name/MANUAL.txt" ||
  { echo "$zip: MANUAL.txt is not the manual" >&2; exit 1; }
python3 tools/check-manual-text.py "$scratch/archive/$name/MANUAL.txt" windows \
  build/windows/man/feldo.1
x86_64-w64-mingw32-objdump -h "$scratch/archive/$name/feldo.exe" | grep -q '\.debug_' &&
  { echo "$zip: feldo.exe is not stripped" >&2; exit 1; }
check_exe "$scratch/archive/$name/feldo.exe"
echo "$zip: feldo.exe $version, stripped, and its documents, dated $(TZ=UTC0 date -d "@$epoch")"

# The same feldo.exe and archive from a second build elsewhere.
sh tools/build-elsewhere.sh "$scratch/elsewhere" windows -DFELDO_TESTS=OFF
for file in feldo.exe "$name.zip"; do
  cmp "build/windows/$file" "$scratch/elsewhere/out/$file" ||
    { echo "a second build made another $file" >&2; exit 1; }
done
echo "a second build elsewhere made the same feldo.exe and $name.zip"

# On a console of 25 rows the program keeps the last row out of the scroll
# region, and gives the console back at the end: the whole screen scrolling
# again, the cursor on the row below the completion line's empty one (row 8
# from a start on row 1), default colours, the cursor shown. Wine passes
# escape sequences on to the terminal but adds cursor moves of its own, so
# only these are looked for, not the screen they make.
cp samples/files.lst "$scratch/"
feldo="$(pwd)/build/windows/feldo.exe"
(cd "$scratch" && script -q -e -c "stty rows 25 cols 80; wine '$feldo' files.lst files.cat" \
  typescript </dev/null >/dev/null) || { echo "feldo.exe on a console failed" >&2; exit 1; }
esc=$(printf '\033')
# Wine's console counts the bytes it passes on, escape sequences included,
# and breaks the line (CR CR LF) where it takes a row to be full, even inside
# a sequence: line ends are taken out before the sequences are looked for.
flatten() { tr -d '\r\n' <"$1" >"$1.flat"; }
flatten "$scratch/typescript"
grep -q "${esc}\[?25l${esc}\[1;24r" "$scratch/typescript.flat" &&
  grep -q "${esc}\[r${esc}\[8;1H${esc}\[0m${esc}\[?25h" "$scratch/typescript.flat" &&
  [ -s "$scratch/files.cat" ] ||
  { echo "feldo.exe did not take the console and give it back:" >&2; cat -A "$scratch/typescript" >&2; exit 1; }
echo "feldo.exe on a console: taken and given back"

# With NO_COLOR set, the same run sends no colour at all (no SGR sequence
# with a foreground or background colour); wine passes the program's own
# SGR sequences on as they are.
(cd "$scratch" && NO_COLOR=1 script -q -e -c "stty rows 25 cols 80; wine '$feldo' files.lst files.cat" \
  typescript-no-color </dev/null >/dev/null) ||
  { echo "feldo.exe on a console with NO_COLOR failed" >&2; exit 1; }
flatten "$scratch/typescript-no-color"
colour="${esc}\[([0-9;]*;)?(3[0-9]|4[0-9]|9[0-7]|10[0-7])(;[0-9;]*)?m"
grep -q "Done!" "$scratch/typescript-no-color.flat" &&
  ! grep -Eq "$colour" "$scratch/typescript-no-color.flat" ||
  { echo "feldo.exe sent colours with NO_COLOR set:" >&2; cat -A "$scratch/typescript-no-color" >&2; exit 1; }
grep -Eq "$colour" "$scratch/typescript.flat" ||
  { echo "feldo.exe sent no colours without NO_COLOR" >&2; exit 1; }
echo "feldo.exe on a console with NO_COLOR: no colours"
