#!/bin/sh
# Runs each fuzzer for a short fixed time from its seed corpus and exits
# non-zero when any of them finds something.
#
#   fuzz/run-short.sh BUILD_DIR
#
# BUILD_DIR is a build with the fuzzers in it (the top-level build with
# FELDO_FUZZ on, or a build of fuzz/ on its own). FUZZ_SECONDS sets the time
# per fuzzer (20 by default). The seeds are the files in fuzz/corpus/ and the
# real file lists of the tests; what the fuzzers add to them goes to a
# scratch directory that is removed afterwards. A finding is kept in
# BUILD_DIR/fuzz-findings/ and can be replayed by running the fuzzer with
# the file as its argument.

set -u

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../test/fixtures/real
seconds=${FUZZ_SECONDS:-20}
findings=$build/fuzz-findings
mkdir -p "$findings"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/feldo-fuzz.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT INT TERM HUP

# The fuzzer's binary, wherever the build put it.
binary() {
  for candidate in "$build/fuzz/$1" "$build/$1"; do
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# Seeds made of the real file lists, behind the set-up bytes a fuzzer reads
# first (given as printf escapes).
add_real_lists() {
  dir=$1
  shift
  for list in "$fixtures"/*.lst; do
    n=0
    for header in "$@"; do
      n=$((n + 1))
      { printf "$header"; cat "$list"; } >"$dir/real-$n-$(basename "$list")"
    done
  done
}

failed=0
for fuzzer in fuzz_line_reading fuzz_conversion fuzz_command_line fuzz_full_name; do
  name=${fuzzer#fuzz_}
  if ! exe=$(binary "$fuzzer"); then
    echo "run-short: $fuzzer is not built in $build" >&2
    failed=1
    continue
  fi
  corpus=$scratch/$name
  seeds=$scratch/$name-seeds
  mkdir -p "$corpus" "$seeds"
  cp "$here/corpus/$name"/* "$seeds"/
  max_len=4096
  case $name in
    line_reading)
      add_real_lists "$seeds" '\000\017\000' '\366\004\000'
      max_len=16384
      ;;
    conversion)
      add_real_lists "$seeds" '\000\000\000\000\000' '\040\006\000\000\000' '\004\053\000\000\000'
      max_len=16384
      ;;
  esac
  echo "run-short: $fuzzer for ${seconds}s"
  "$exe" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" "$corpus" "$seeds" >"$scratch/$name.log" 2>&1
  status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)' "$scratch/$name.log"
  if [ $status -ne 0 ]; then
    echo "run-short: $fuzzer found something (exit status $status):" >&2
    tail -n 60 "$scratch/$name.log" >&2
    failed=1
  fi
done

if [ $failed -ne 0 ]; then
  echo "run-short: FAILED; findings in $findings" >&2
  exit 1
fi
echo "run-short: every fuzzer ran ${seconds}s without a finding"
