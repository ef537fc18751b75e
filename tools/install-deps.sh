#!/bin/sh
# Installs what a fresh Debian machine lacks to build feldo (no argument), or
# what the Windows build and its tests need (the argument "windows": the
# mingw-w64 cross compiler, wine, GoogleTest's sources, and groff, zip and
# unzip for the release archive), what the DOS build and its tests in two
# emulators need (the argument "dos"), what the Linux cross-builds and their
# tests need (the argument "cross"), or also what
# tools/test.sh needs (the argument "test"): the packaging tools and
# checkers, the manual-page checkers, the Windows, DOS and cross builds' packages, clang
# and libFuzzer for the fuzzers, and clang-format and clang-tidy for
# tools/lint.sh. Asks apt only when a
# package is missing, and npm only when build/emulators lacks the pinned
# version, so it costs nothing the second time.
set -eu
cd "$(dirname "$0")/.."

packages="g++ cmake ninja-build pkg-config libgtest-dev libvterm-dev util-linux"
windows="g++-mingw-w64-x86-64 wine64 wine googletest"
# The Windows archive: its manual page as text (groff), written by zip,
# checked with unzip.
windows="$windows groff-base zip unzip"
# The DOS build (clang -m16, ld.lld, the i686 C++ library's headers,
# binutils) and its tests in DOSBox, with FAT floppy images for a full disk,
# against the catalogs of the Linux build (g++).
dos="clang lld binutils libstdc++-12-dev-i386-cross libc6-dev-i386-cross dosbox dosfstools mtools python3 g++"
# The DOS suite's second emulator: DOSBox-X built to WebAssembly, from the
# npm package "emulators" (GPL-2.0) at this version, run by Node.js; the
# package goes into build/emulators, not into the sources.
dos="$dos nodejs"
emulators_version=8.4.2
emulators_folder=build/emulators
# The DOS archive: its manual as text (groff), written by zip, checked with
# unzip.
dos="$dos groff-base zip unzip"
# The Linux cross-builds (tools/test-cross.sh): Debian's cross compilers,
# GoogleTest's sources, qemu-user with binfmt-support to run the targets'
# programs, and from Debian's multiarch packages of arm64, armhf and i386
# the C++ run-time and libvterm for the tests (s390x runs its unit tests
# on the cross compiler's run-times); dpkg-dev, file and lintian for the
# arm64 and armhf packages.
cross="g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu g++-i686-linux-gnu"
cross="$cross googletest qemu-user-static binfmt-support dpkg-dev file lintian"
for arch in arm64 armhf i386; do
  cross="$cross libstdc++6:$arch libvterm-dev:$arch"
done
if [ "${1:-}" = windows ]; then
  packages="cmake ninja-build $windows"
elif [ "${1:-}" = dos ]; then
  packages="cmake ninja-build $dos"
elif [ "${1:-}" = cross ]; then
  packages="cmake ninja-build pkg-config util-linux g++ libvterm-dev $cross"
elif [ "${1:-}" = test ]; then
  # dpkg-shlibdeps (dpkg-dev) and file for `cpack -G DEB`, lintian and
  # hardening-check (devscripts) to check the package; groff and mandoc
  # check the manual page, man-db finds the installed one.
  # clang and its run-time libraries build and run the fuzzers; clang-format
  # and clang-tidy check the sources' layout and names.
  packages="$packages dpkg-dev file lintian devscripts groff-base mandoc man-db clang"
  packages="$packages clang-format clang-tidy"
  # The DOS build's packages also serve clang's 16-bit check of the shared
  # code (tools/check-shared-core.sh).
  packages="$packages libclang-rt-14-dev $windows"
  packages="$packages $dos $cross"
elif [ $# -gt 0 ]; then
  echo "usage: sh tools/install-deps.sh [test | windows | dos | cross]" >&2
  exit 2
fi

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $package"
done
# npm is a package of its own in Debian; a Node.js from elsewhere brings it.
case " $packages " in
  *" nodejs "*) command -v npm >/dev/null 2>&1 || missing="$missing npm" ;;
esac

if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  # A package of another architecture (libvterm-dev:arm64) needs that
  # architecture among dpkg's before apt reads its lists.
  for package in $missing; do
    case $package in
      *:*)
        arch=${package#*:}
        dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
        ;;
    esac
  done
  echo "Installing:$missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

case " $packages " in
  *" nodejs "*)
    installed=$(node -p "require('./$emulators_folder/node_modules/emulators/package.json').version" \
      2>/dev/null || true)
    if [ "$installed" != "$emulators_version" ]; then
      echo "Installing: emulators@$emulators_version (npm) into $emulators_folder"
      mkdir -p "$emulators_folder"
      npm install --prefix "$emulators_folder" --no-save --no-package-lock --no-audit --no-fund \
        --loglevel=error "emulators@$emulators_version"
    fi
    ;;
esac
