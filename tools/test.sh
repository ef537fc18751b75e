#!/bin/sh
# Installs what is missing and runs every test: the sources' lint; the code
# every platform shares compiled as 16-bit freestanding code; the normal
# build with warnings as errors and its tests; the Debian package of the
# release build, installed, tried and removed; the Linux cross-builds
# (tools/test-cross.sh) under qemu-user; the same tests on the debug
# build with the address and undefined-behaviour sanitizers; the fuzzers for
# a short while; the Windows
# build with its tests under wine; and the DOS build with its tests in
# DOSBox and in DOSBox-X.
# The end-to-end tests mount a small tmpfs, which needs root; without it
# they are skipped.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh test

# The sources' layout and names (clang-format, clang-tidy's naming check).
sh tools/lint.sh

# The code every platform shares: freestanding 16-bit code.
sh tools/check-shared-core.sh

cmake --preset ci
cmake --build --preset ci
ctest --preset ci

sh tools/test-package.sh

# The Linux cross-builds: arm64 and armhf with their tests under qemu-user
# and their packages, s390x (big-endian) with its unit tests, and i686 run
# on this machine itself; each holds the real lists' catalogs against the
# ci build's.
for preset in linux-arm64 linux-armhf linux-s390x linux-i686; do
  sh tools/test-cross.sh "$preset"
done

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

cmake --preset fuzz
cmake --build --preset fuzz
bash fuzz/run-short.sh build/fuzz

sh tools/test-windows.sh

sh tools/test-dos.sh
