#!/bin/sh
# Builds the tree a second time as another builder would, for the checks
# that two builds give the same bytes: a copy of the sources in another
# folder, with the modes a tarball from `git archive` gives (group-writable)
# and other file times, configured with PRESET (and any further cache
# settings given), built and packaged with cpack (where the build has
# packages) under umask 002, in
# another time zone and locale. Run as root, the copy is on a tmpfs of its
# own, whose folders list their files in another order than a disk's.
# Prints nothing but the build's failures.
#   sh tools/build-elsewhere.sh DIR PRESET [-DVARIABLE=VALUE ...]
# leaves the files at the top of the build's tree (the programs and the
# packages) in DIR/out.
set -eu
cd "$(dirname "$0")/.."
dir=$1
preset=$2
shift 2

src=$dir/second-build-of-feldo
mkdir -p "$src" "$dir/out"
mounted=no
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=2g feldo-elsewhere "$src" 2>/dev/null; then
  mounted=yes
fi
# A process of the build that has only just ended can keep the tmpfs busy a
# moment longer; it is then detached at once and freed when the last file
# on it closes.
trap 'if [ "$mounted" = yes ]; then umount "$src" 2>/dev/null || umount -l "$src"; fi' EXIT
trap 'exit 1' HUP INT TERM

tar -cf - --exclude=./build --exclude=./.git . | tar -xf - -C "$src"
chmod -R g+w "$src"
find "$src" -exec touch -h -d '2001-02-03 04:05:06' {} +

log=$dir/build.log
(
  cd "$src"
  umask 002
  TZ=GMT-14
  LANG=C.UTF-8
  LC_ALL=C.UTF-8
  export TZ LANG LC_ALL
  cmake --preset "$preset" "$@" &&
    cmake --build --preset "$preset" &&
    (cd "build/$preset" && { [ ! -f CPackConfig.cmake ] || cpack; })
) >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
find "$src/build/$preset" -maxdepth 1 -type f -exec cp {} "$dir/out/" \;
