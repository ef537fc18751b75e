#!/bin/sh
# Builds the tree a second time as another builder would, for the checks
# that two builds give the same bytes: a copy of the sources in another
# folder, with the modes a tarball from `git archive` gives (group-writable)
# and other file times, configured with PRESET (and any further cache
# settings given), built and packaged with cpack under umask 002, in
# another time zone and locale. Prints nothing but the build's failures.
#   sh tools/build-elsewhere.sh DIR PRESET [-DVARIABLE=VALUE ...]
# leaves the copy in DIR/feldo and its build in DIR/feldo/build/PRESET.
set -eu
cd "$(dirname "$0")/.."
dir=$1
preset=$2
shift 2

mkdir -p "$dir/feldo"
tar -cf - --exclude=./build --exclude=./.git . | tar -xf - -C "$dir/feldo"
chmod -R g+w "$dir/feldo"
find "$dir/feldo" -exec touch -h -d '2001-02-03 04:05:06' {} +

cd "$dir/feldo"
umask 002
TZ=GMT-14
LANG=C.UTF-8
LC_ALL=C.UTF-8
export TZ LANG LC_ALL
log="$dir/build.log"
{
  cmake --preset "$preset" "$@" &&
    cmake --build --preset "$preset" &&
    (cd "build/$preset" && cpack)
} >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
