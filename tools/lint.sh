#!/bin/sh
# Checks that the C++ sources keep the project's style: clang-format's
# layout (.clang-format) on every tracked .cc and .h file, and clang-tidy's
# naming check alone (.clang-tidy) on every translation unit and the
# project's headers they include. The compilation databases come from
# builds that are configured, not built: build/lint (clang++, with the tests
# and the fuzzers), build/lint-dos for the DOS-only sources and, where the
# mingw-w64 cross compiler is installed, build/lint-windows for the
# Windows-only sources. Prints every finding and
# exits non-zero when there is one.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
failed=0
mkdir -p build

echo "lint: clang-format"
git ls-files -z '*.cc' '*.h' | xargs -0 clang-format --dry-run --Werror || failed=1

echo "lint: clang-tidy (names)"
# Runs clang-tidy on the files named on standard input, several at once,
# with the compilation database of build $1 and the further options given;
# appends what it says, less its counts, to build/lint-tidy.txt.
tidy() {
  database=$1
  shift
  status=0
  # Every run writes into a file of its own: clang-tidy writes its messages
  # a few bytes at a time, so runs sharing one file interleave them.
  rm -rf build/lint-tidy-raw
  mkdir build/lint-tidy-raw
  xargs -r -P "$jobs" -n 1 sh -c 'out=$(mktemp build/lint-tidy-raw/XXXXXX) && exec clang-tidy "$@" >"$out" 2>&1' \
    clang-tidy -p "$database" --quiet "$@" || status=$?
  cat build/lint-tidy-raw/* </dev/null |
    grep -v -e '^[0-9]* warnings\{0,1\} generated\.$' -e '^[0-9]* warnings\{0,1\} treated as errors$' \
      -e '^[0-9]* warnings\{0,1\} and [0-9]* errors\{0,1\} generated\.$' >>build/lint-tidy.txt || true
  # A file that could not be checked counts as a finding even when silent.
  if [ "$status" -ne 0 ] && [ ! -s build/lint-tidy.txt ]; then
    echo "lint: clang-tidy failed (exit status $status)" >>build/lint-tidy.txt
  fi
}
# The translation units of a database that lie in this checkout, one a line.
units() {
  sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$1/compile_commands.json" | grep "^$(pwd)/" |
    grep -v "^$(pwd)/build/" | sort -u
}

# The DOS-only sources, checked with the DOS build's own commands below.
dos_only='/io/platform/dos/\|/tools/dos/\|/bench/dos/'
cmake -S . -B build/lint -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFELDO_TESTS=ON -DFELDO_FUZZ=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >build/lint.log 2>&1 ||
  { cat build/lint.log >&2; exit 1; }
# Sources no build here compiles (the hardening probe, left out of fuzzer
# builds) get the commands of their neighbours.
{
  units build/lint
  git ls-files '*.cc' | grep -v -e '^io/platform/win32/' -e '^test/win32/' | sed "s|^|$(pwd)/|"
} | sort -u | grep -v -e '/io/platform/win32/' -e '/test/win32/' | grep -v -e "$dos_only" \
  >build/lint-units.txt
: >build/lint-tidy.txt
tidy build/lint <build/lint-units.txt
windows_cxx=x86_64-w64-mingw32-g++-posix
if command -v "$windows_cxx" >/dev/null 2>&1; then
  cmake --preset windows -B build/lint-windows -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    >build/lint-windows.log 2>&1 || { cat build/lint-windows.log >&2; exit 1; }
  # clang does not find Debian's mingw-w64 C++ headers by itself.
  includes=$(echo | "$windows_cxx" -xc++ -E -v - 2>&1 |
    sed -n '/^#include <...> search starts here:$/,/^End of search list\.$/p' | grep '/include/c++')
  set --
  for dir in $includes; do set -- "$@" "--extra-arg=-isystem$dir"; done
  units build/lint-windows | grep -e '/io/platform/win32/' -e '/test/win32/' |
    tidy build/lint-windows "$@"
else
  echo "lint: $windows_cxx is not installed; the Windows-only sources are not checked" >&2
fi
# The DOS build's sources (clang -m16), with its compilation database.
if echo '#include <string>' | clang++ -m16 -xc++ -fsyntax-only - 2>/dev/null; then
  cmake --preset dos -B build/lint-dos -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >build/lint-dos.log 2>&1 ||
    { cat build/lint-dos.log >&2; exit 1; }
  units build/lint-dos | grep -e "$dos_only" | grep "\.cc$" | tidy build/lint-dos
else
  echo "lint: the i686 C++ headers are not installed; the DOS-only sources are not checked" >&2
fi
if [ -s build/lint-tidy.txt ]; then
  sed "s|^$(pwd)/||" build/lint-tidy.txt
  failed=1
fi

if [ "$failed" -ne 0 ]; then
  echo "lint: FAILED" >&2
  exit 1
fi
echo "lint: clean"
