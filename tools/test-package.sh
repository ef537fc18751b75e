#!/bin/sh
# Builds the release preset, checks what `cmake --install` lays out, makes
# the Debian package with CPack, checks that a second build elsewhere makes
# it again byte for byte (tools/build-elsewhere.sh: another folder, on a
# tmpfs, umask 002, the source files' modes as a tarball gives them, other
# file times, time zone and locale), has lintian check it, installs it,
# checks the hardening of the installed program, converts samples/files.lst
# with it, finds its manual page, removes the package and checks that
# nothing is left. Needs root, or sudo, for dpkg; leaves no feldo package
# installed.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/release

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

fail() {
  echo "test-package: $*" >&2
  exit 1
}

scratch=$(mktemp -d /tmp/feldo-package-XXXXXX)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then $sudo dpkg -r feldo >/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

cmake --preset release
cmake --build --preset release
ctest --preset release

# The version the build carries (cmake/version.cmake), which the manual
# page, the package and its changelog must all give.
version=$("$build/feldo" --version | sed -n 's/^feldo //p')
[ -n "$version" ] || fail "feldo --version gives no version: $("$build/feldo" --version)"

# cmake --install: the program in bin/, the manual page in share/man/man1/,
# its header carrying the version.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/feldo" ] || fail "cmake --install put no bin/feldo"
page="$scratch/prefix/share/man/man1/feldo.1"
[ -f "$page" ] || fail "cmake --install put no share/man/man1/feldo.1"
grep -q "^\.TH FELDO 1 .* \"feldo $version\"" "$page" ||
  fail "the manual page's header does not carry version $version"
# The copyright file and the changelog in share/doc/feldo/, made from
# LICENSE and CHANGELOG.md.
doc="$scratch/prefix/share/doc/feldo"
[ "$(head -n 1 "$doc/copyright" 2>/dev/null)" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "cmake --install put no machine-readable share/doc/feldo/copyright"
holders=$(sed -n 's/^Copyright (c) //p' LICENSE)
grep -q "^Copyright: $holders\$" "$doc/copyright" ||
  fail "the copyright file does not name '$holders' of LICENSE"
[ "$(sed -n '1s/^feldo (\([^)]*\)) .*/\1/p' "$doc/changelog" 2>/dev/null)" = "$version" ] ||
  fail "cmake --install put no share/doc/feldo/changelog starting with version $version"

# lintian cannot see in the program that its calls are fortified (see
# packaging/lintian-overrides), so every compilation of it must ask for it.
compilations=$(ninja -C "$build" -t commands feldo | grep -- ' -c ')
[ -n "$compilations" ] || fail "ninja lists no compilation of feldo"
if echo "$compilations" | grep -v -q -- '-D_FORTIFY_SOURCE=2'; then
  fail "feldo is compiled without -D_FORTIFY_SOURCE=2: $(echo "$compilations" | grep -v -- '-D_FORTIFY_SOURCE=2')"
fi

# The package.
rm -f "$build"/feldo_*.deb
(cd "$build" && cpack -G DEB)
set -- "$build"/feldo_"$version"_*.deb
[ -f "$1" ] || fail "cpack made no feldo_${version}_*.deb"
deb=$1
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = feldo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# The C++ run-time is linked in: the C library is all the program needs.
field Depends | grep -q "\\blibc6\\b" || fail "Depends lacks libc6: $(field Depends)"
if field Depends | grep -q "libstdc++\\|libgcc"; then
  fail "Depends names the C++ run-time, which is linked in: $(field Depends)"
fi
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/feldo ./usr/share/man/man1/feldo.1.gz ./usr/share/doc/feldo/copyright \
  ./usr/share/doc/feldo/changelog.gz ./usr/share/lintian/overrides/feldo; do
  echo "$contents" | grep -q " $file\$" || fail "the package lacks $file"
done

# Every file of the package dated as the newest version of CHANGELOG.md
# (SOURCE_DATE_EPOCH), unless the environment says otherwise.
newest=$(sed -n 's/^## [0-9][^ ]* - \([0-9-]*\)$/\1/p' CHANGELOG.md | head -n 1)
epoch=${SOURCE_DATE_EPOCH:-$(date -u -d "$newest" +%s)}
stamp=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
undated=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC0 tar -tvf - --full-time | grep -v " $stamp " || true)
[ -z "$undated" ] || fail "files in the package not dated $stamp: $undated"

# The same package from a second build elsewhere, byte for byte.
sh tools/build-elsewhere.sh "$scratch/elsewhere" release -DFELDO_TESTS=OFF -DFELDO_BENCH=OFF
other=$scratch/elsewhere/out/$(basename "$deb")
[ -f "$other" ] || fail "the second build made no $(basename "$deb")"
if ! cmp "$deb" "$other"; then
  if command -v diffoscope >/dev/null; then diffoscope "$deb" "$other" >&2 || true; fi
  fail "a second build made another package: $other"
fi
echo "test-package: a second build elsewhere made the same $(basename "$deb")"

# Debian's checker: no error or warning; and none of the hardening tags,
# which it gives as information only, nor an override that no longer
# applies. Other information stays, shown here.
lintian=0
report=$(lintian --display-info --pedantic "$deb" 2>&1) || lintian=$?
echo "lintian on $deb:"
echo "$report"
findings=$(echo "$report" | grep -v '^running with root privileges' |
  grep -E '^[EW]: |hardening-|unused-override|mismatched-override' || true)
[ -z "$findings" ] || fail "lintian: $findings"
[ "$lintian" -eq 0 ] || fail "lintian ended with status $lintian"

$sudo dpkg -i "$deb"
installed=yes
[ "$(command -v feldo)" = /usr/bin/feldo ] || fail "feldo is not /usr/bin/feldo after dpkg -i"

# The installed program as hardened as Debian builds its packages: position
# independent, with a stack protector, read-only relocations bound at start.
# Fortification is seen by the compile commands above and the release
# build's Hardening tests; control-flow protection is not among Debian 12's
# build flags.
hardening-check --nofortify --nocfprotection /usr/bin/feldo ||
  fail "the installed feldo lacks some hardening"
# The changelog compressed as Debian's tools do, with no name or time stamp,
# so that the same sources make the same package.
changelog=/usr/share/doc/feldo/changelog.gz
zcat "$changelog" | cmp -s - "$build/doc/changelog" ||
  fail "$changelog is not the build's doc/changelog"
[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' ')" = 0000000000 ] ||
  fail "$changelog keeps a name or a time stamp: $(od -An -tx1 -N10 "$changelog")"

# The installed program on the sample, with standard output redirected: it
# must end with status 0 and write the catalog that the build's own program
# writes.
cp samples/files.lst "$scratch/files.lst"
status=0
(cd "$scratch" && feldo files.lst files.cat </dev/null >screen.txt 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the installed feldo ended with status $status: $(cat "$scratch/screen.txt")"
[ -s "$scratch/files.cat" ] || fail "the installed feldo wrote an empty catalog"
grep -q "^   Done!" "$scratch/screen.txt" || fail "no completion line: $(cat "$scratch/screen.txt")"
(cd "$scratch" && "$root/$build/feldo" files.lst expected.cat </dev/null >/dev/null 2>&1)
cmp "$scratch/expected.cat" "$scratch/files.cat" ||
  fail "the installed feldo's catalog differs from the build's"

[ "$(feldo --version)" = "feldo $version" ] || fail "the installed feldo says '$(feldo --version)'"
[ "$(man -w feldo)" = /usr/share/man/man1/feldo.1.gz ] ||
  fail "man -w feldo gives '$(man -w feldo 2>&1)'"
MANWIDTH=80 MANPAGER=cat man feldo 2>/dev/null | grep -q "EXIT STATUS" ||
  fail "man feldo does not show the page"

$sudo dpkg -r feldo
installed=no
[ ! -e /usr/bin/feldo ] || fail "/usr/bin/feldo is still there after dpkg -r"
[ ! -e /usr/share/man/man1/feldo.1.gz ] || fail "the manual page is still there after dpkg -r"
[ ! -e /usr/share/doc/feldo ] || fail "/usr/share/doc/feldo is still there after dpkg -r"
if dpkg-query -W -f='${Status}' feldo 2>/dev/null | grep -q "ok installed"; then
  fail "dpkg still lists feldo as installed"
fi
echo "test-package: $deb passes lintian, installs hardened, converts the sample, shows its manual page and removes cleanly"
