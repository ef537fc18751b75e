#!/bin/sh
# Checks that the code every platform shares stays fit for every platform,
# MS-DOS's 16-bit real mode among them: every shared source (app/, convert/
# and io/, less the platforms' own folders under io/platform/) compiles as
# freestanding 16-bit code without exceptions or run-time type information,
# and includes none of the C++ library's headers that need a hosted system
# (threads, streams, files, locales).
set -eu
cd "$(dirname "$0")/.."

cxx=${CXX_16:-clang++}
failed=0

sources=$(find app convert io -name '*.cc' ! -name '*_test.cc' | grep -v -e '^io/platform/[^/]*/' | sort)
headers=$(find app convert io -name '*.h' | grep -v -e '^io/platform/[^/]*/' | sort)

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

if [ "$failed" -ne 0 ]; then
  echo "shared core: FAILED" >&2
  exit 1
fi
echo "shared core: clean"
