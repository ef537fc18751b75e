#!/bin/sh
# Runs one batch file of this folder as a Windows user runs it: the batch
# file (CR LF line ends) and feldo.exe at the root of a drive of their own, a
# letter of the wine prefix mapped to a scratch folder, run by wine's cmd on
# wine's console (a pseudo-terminal, as script(1) gives one), then checks
# what it left against NAME.expect beside it.
#
# Usage: run-case.sh FELDO.EXE NAME.bat, with WINEPREFIX set, and WINE the
# wine command unless it is wine on the PATH.
#
# The scratch folder holds, besides the two: files.lst (the sample), copies
# of it named файлы.lst and 文件.lst, folders архив, Łódź and 文件夹 with a
# files.lst each, toolong.txt (the sample five times, then a line too long),
# server\share\files.lst, the local look-alike of \\server\share, and
# long\D\D\D\files.lst, where D is 100 letters d, a full name longer than
# 259 characters.
#
# NAME.expect has one line a fact, "kind: value"; '#' begins a comment:
#   disk: K         a tmpfs of K KiB is mounted at disk\ (the case is
#                   skipped, status 77, where none can be mounted)
#   results: LINE   the lines the batch wrote to results.txt, all of them,
#                   in any order (so that directory order does not matter)
#   made: PATH      the files the run made, all of them ('/' between parts)
#   same: A B       files A and B hold the same bytes
#   console: TEXT   the console showed TEXT (its escape sequences and line
#                   ends taken out: wine breaks lines where it likes)
#   absent: TEXT    the console never showed TEXT
# Every run must end within a minute: one that waits is a failure.
set -eu
exe=$1
bat=$2
here=$(cd "$(dirname "$0")" && pwd)
sample=$here/../../../samples/files.lst
expect=${bat%.bat}.expect
: "${WINEPREFIX:?WINEPREFIX must name the wine prefix}"

fail() {
  echo "$(basename "$bat"): $*" >&2
  exit 1
}
cr=$(printf '\r')
# cmd reads a batch file with bare LF line ends otherwise (labels and goto
# among them).
[ "$(grep -c "$cr\$" "$bat")" = "$(wc -l <"$bat")" ] || fail "not every line ends with CR LF"
facts() { sed -n "s/^$1: //p" "$expect"; }

# The drive's folder, and beside it what the run leaves for the checks.
work=$(mktemp -d)
scratch=$work/drive
mkdir "$scratch"
letter=
cleanup() {
  [ -z "$letter" ] || rm -f "$WINEPREFIX/dosdevices/$letter:"
  if [ -d "$scratch/disk" ]; then umount "$scratch/disk" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT PIPE TERM

cp "$exe" "$scratch/feldo.exe"
cp "$bat" "$scratch/test.bat"
cp "$sample" "$scratch/files.lst"
cp "$sample" "$scratch/файлы.lst"
cp "$sample" "$scratch/文件.lst"
for folder in архив Łódź 文件夹 server/share; do
  mkdir -p "$scratch/$folder"
  cp "$sample" "$scratch/$folder/files.lst"
done
d=$(printf '%0100d' 0 | tr 0 d)
mkdir -p "$scratch/long/$d/$d/$d"
cp "$sample" "$scratch/long/$d/$d/$d/files.lst"
{
  for _ in 1 2 3 4 5; do cat "$sample"; done
  head -c 40000 /dev/zero | tr '\0' 'L'
  printf '\r\n'
} >"$scratch/toolong.txt"
kib=$(facts disk)
if [ -n "$kib" ]; then
  mkdir "$scratch/disk"
  mount -t tmpfs -o "size=${kib}k" tmpfs "$scratch/disk" 2>/dev/null ||
    { echo "$(basename "$bat"): skipped, no tmpfs can be mounted here" >&2; rmdir "$scratch/disk"; exit 77; }
fi
(cd "$scratch" && find . -type f | LC_ALL=C sort) >"$work/before"

# A drive letter of its own: the first free one, taken by making its link
# (which fails when another run has it). Links to folders that are gone
# are left from runs that were killed.
for link in "$WINEPREFIX"/dosdevices/[q-y]:; do
  if [ -L "$link" ] && [ ! -e "$link" ]; then rm -f "$link"; fi
done
for l in q r s t u v w x y; do
  if ln -sn "$scratch" "$WINEPREFIX/dosdevices/$l:" 2>/dev/null; then
    letter=$l
    break
  fi
done
[ -n "$letter" ] || fail "no drive letter is free"

status=0
LC_ALL=C.UTF-8 timeout 60 script -q -e -c "${WINE:-wine} cmd /c '$letter:\\test.bat'" "$work/typescript" \
  </dev/null >/dev/null 2>&1 || status=$?
esc=$(printf '\033')
# The console as text: line ends, then escape sequences, taken out.
typescript=$(tr -d '\r\n' <"$work/typescript" | sed "s/$esc\[[?0-9;]*[A-Za-z]//g")
[ "$status" -ne 124 ] || fail "still running after a minute (waiting for a key?): $typescript"

# What the run gave, in the form of NAME.expect.
actual=$work/actual
{
  [ ! -f "$scratch/results.txt" ] || tr -d '\r' <"$scratch/results.txt" | sed 's/ *$//; s/^/results: /'
  (cd "$scratch" && find . -type f | LC_ALL=C sort) | LC_ALL=C comm -13 "$work/before" - |
    grep -v -e '^\./results\.txt$' | sed 's|^\./|made: |'
} | LC_ALL=C sort >"$actual"
grep -e '^results: ' -e '^made: ' "$expect" | LC_ALL=C sort | diff -u - "$actual" >&2 ||
  fail "gave other results or files (- expected, + actual); the console showed: $typescript"
facts same | while read -r a b; do
  if ! cmp -s "$scratch/$a" "$scratch/$b"; then fail "$a and $b differ"; fi
done
facts console | while IFS= read -r text; do
  if ! printf "%s\n" "$typescript" | grep -qF -- "$text"; then
    fail "the console did not show '$text': $typescript"
  fi
done
facts absent | while IFS= read -r text; do
  if printf "%s\n" "$typescript" | grep -qF -- "$text"; then fail "the console showed '$text': $typescript"; fi
done
exit 0
