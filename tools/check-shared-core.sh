#!/bin/sh
# Checks that the code every platform shares stays fit for every platform,
# MS-DOS's 16-bit real mode among them: every shared source (app/, convert/
# and io/, less the host-only helper threads in convert/parallel/ and the
# platforms' own folders under io/platform/) compiles as freestanding 16-bit
# code without exceptions or run-time type information, and includes none
# of the C++ library's headers that need a hosted system (threads, streams,
# files, locales); and a build that leaves the helper threads out converts
# the sample as the normal build does.
set -eu
cd "$(dirname "$0")/.."

cxx=${CXX_16:-clang++}
failed=0

sources=$(find app convert io -name '*.cc' ! -name '*_test.cc' | grep -v -e '^convert/parallel/' \
  -e '^io/platform/[^/]*/' | sort)
headers=$(find app convert io -name '*.h' | grep -v -e '^convert/parallel/' \
  -e '^io/platform/[^/]*/' | sort)

echo "shared core: $(echo "$sources" | wc -l) sources as freestanding 16-bit code"
for source in $sources; do
  if ! out=$("$cxx" -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -std=c++17 \
    -Wall -Wextra -Werror -DFELDO_VERSION='"0"' -I. -c "$source" -o /dev/null 2>&1); then
    echo "$out" >&2
    failed=1
  fi
done

hosted='thread|mutex|shared_mutex|condition_variable|future|iostream|istream|ostream|sstream|fstream|filesystem|locale|regex|system_error|stdexcept|exception|typeinfo|functional|chrono|random|cstdio'
if found=$(grep -n -E "^#include <($hosted)>" $sources $headers); then
  echo "shared core: hosted headers included:" >&2
  echo "$found" >&2
  failed=1
fi

echo "shared core: a build without the helper threads"
cmake -S . -B build/no-threads -G Ninja -DFELDO_THREADS=OFF -DFELDO_TESTS=OFF -DFELDO_BENCH=OFF \
  -DFELDO_WERROR=ON >build/no-threads.log 2>&1 && cmake --build build/no-threads >>build/no-threads.log 2>&1 ||
  { cat build/no-threads.log >&2; exit 1; }
cmake -S . -B build/with-threads -G Ninja -DFELDO_TESTS=OFF -DFELDO_BENCH=OFF \
  >build/with-threads.log 2>&1 && cmake --build build/with-threads >>build/with-threads.log 2>&1 ||
  { cat build/with-threads.log >&2; exit 1; }
build/no-threads/feldo samples/files.lst build/no-threads/files.cat >/dev/null </dev/null
build/with-threads/feldo samples/files.lst build/with-threads/files.cat >/dev/null </dev/null
if ! cmp -s build/no-threads/files.cat build/with-threads/files.cat; then
  echo "shared core: the build without threads converts the sample otherwise" >&2
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  echo "shared core: FAILED" >&2
  exit 1
fi
echo "shared core: clean"
