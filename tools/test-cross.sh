#!/bin/sh
# Builds one of the Linux cross-build presets (linux-arm64, linux-armhf,
# linux-s390x, linux-i686) with warnings as errors and runs its tests, under
# qemu-user where the machine is another: the unit tests, and the
# end-to-end tests where the preset has them. Then the program converts the
# real file lists of test/fixtures/real into the same catalogs as the build
# machine's own program (build/ci/feldo, which tools/test.sh builds first).
# For arm64 and armhf it also makes the Debian package, checks that it is
# for that architecture, has lintian check it, and has a second build
# elsewhere make it again byte for byte.
#   sh tools/test-cross.sh PRESET
# The end-to-end tests start the program the kernel is to run through
# qemu-user; binfmt_misc is made to do that for the target's programs
# (which needs root or sudo, as Debian's binfmt-support does at boot).
set -eu
cd "$(dirname "$0")/.."
preset=${1:?usage: sh tools/test-cross.sh PRESET}
build=build/$preset
case $preset in
  linux-arm64) qemu=aarch64 package=arm64 ;;
  linux-armhf) qemu=arm package=armhf ;;
  linux-s390x) qemu=s390x package= ;;
  linux-i686) qemu= package= ;;
  *) echo "test-cross: no such cross-build preset: $preset" >&2; exit 2 ;;
esac

fail() {
  echo "test-cross: $preset: $*" >&2
  exit 1
}

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
binfmt=/proc/sys/fs/binfmt_misc
if [ -n "$qemu" ] && ! grep -qx enabled "$binfmt/qemu-$qemu" 2>/dev/null; then
  [ -e "$binfmt/register" ] || $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
  $sudo update-binfmts --enable "qemu-$qemu"
fi

cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"

# The catalogs of the real lists, byte for byte those of the build
# machine's program. A target without a multiarch C library here (s390x)
# takes the cross compiler's.
native=build/ci/feldo
[ -x "$native" ] || fail "no $native to hold the catalogs against (cmake --preset ci first)"
triplet=$(sed -n 's/^FELDO_TARGET:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ -n "$qemu" ] && [ ! -e "/usr/lib/$(echo "$triplet" | sed 's/^i686-/i386-/')/libc.so.6" ]; then
  QEMU_LD_PREFIX=/usr/$triplet
  export QEMU_LD_PREFIX
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
lists=0
for list in test/fixtures/real/*.lst; do
  name=$(basename "$list" .lst)
  "$native" "$list" "$scratch/$name.expected" </dev/null >/dev/null 2>&1 ||
    fail "$native could not convert $list"
  "$build/feldo" "$list" "$scratch/$name.cat" </dev/null >/dev/null 2>&1 ||
    fail "$build/feldo could not convert $list"
  cmp "$scratch/$name.expected" "$scratch/$name.cat" ||
    fail "the catalog of $list differs from the build machine's"
  lists=$((lists + 1))
done
echo "test-cross: $preset: the catalogs of the $lists real lists are the build machine's"

[ -n "$package" ] || exit 0
rm -f "$build"/feldo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
set -- "$build"/feldo_*_"$package".deb
[ -f "$1" ] || fail "cpack made no feldo_*_$package.deb"
deb=$1
[ "$(dpkg-deb -f "$deb" Architecture)" = "$package" ] ||
  fail "$deb is for '$(dpkg-deb -f "$deb" Architecture)'"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/bin/feldo >"$scratch/feldo"
file "$scratch/feldo" | grep -q "$(case $package in arm64) echo 'ARM aarch64' ;; *) echo 'ARM, EABI5' ;; esac)" ||
  fail "the package's program is not for $package: $(file "$scratch/feldo")"
report=$(lintian --display-info --pedantic "$deb" 2>&1) || fail "lintian: $report"
findings=$(echo "$report" | grep -v '^running with root privileges' |
  grep -E '^[EW]: |hardening-|unused-override|mismatched-override' || true)
[ -z "$findings" ] || fail "lintian: $findings"
sh tools/build-elsewhere.sh "$scratch/elsewhere" "$preset" -DFELDO_TESTS=OFF
cmp "$deb" "$scratch/elsewhere/out/$(basename "$deb")" ||
  fail "a second build elsewhere made another $(basename "$deb")"
echo "test-cross: $preset: $(basename "$deb") passes lintian, and a second build elsewhere made it again"
