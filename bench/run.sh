#!/usr/bin/env bash
# Benchmark of feldo against cat and an awk program on generated file lists.
# Run by hand; see bench/README.md. Nothing here is a test.
#
#   bench/run.sh [-d DIR] [-f FELDO] [-g GEN] [-r RUNS] [-s SEED] [-l LFSIZE] [SIZE...]
#
#   SIZE     sizes of the generated file lists (default: 10M 100M 1G; K, M, G are
#            powers of 1024)
#   -d DIR   where the input and output files go (default: $TMPDIR, else /tmp); all of
#            them are made in one fresh directory there and deleted at the end
#   -f FELDO the program (default: build/release/feldo beside this script's directory)
#   -g GEN   the generator (default: build/release/bench/gen_filelist if it exists, else
#            compiled from gen_filelist.cc with ${CXX:-g++} into the work directory)
#   -r RUNS  timed runs per command (default: 5, and 3 for sizes of 1G and more)
#   -s SEED  seed of the generated input (default: 1)
#   -l SIZE  size of the LF-only file list of the memory check (default: 1G)
#
# The table goes to standard output; hyperfine's progress and notes go to stderr.

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

dir=${TMPDIR:-/tmp}
feldo=$root/build/release/feldo
gen=
runs=
seed=1
lfsize=1G
while getopts "d:f:g:r:s:l:h" opt; do
  case $opt in
    d) dir=$OPTARG ;;
    f) feldo=$OPTARG ;;
    g) gen=$OPTARG ;;
    r) runs=$OPTARG ;;
    s) seed=$OPTARG ;;
    l) lfsize=$OPTARG ;;
    h) sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10M 100M 1G)

die() { echo "run.sh: $*" >&2; exit 2; }
note() { echo "== $*" >&2; }

# --- tools -------------------------------------------------------------------------
[ -x "$feldo" ] || die "no program at $feldo; build it first:
  (cd $root && cmake --preset release && cmake --build --preset release)
or name it with -f"
feldo=$(cd "$(dirname "$feldo")" && pwd)/$(basename "$feldo")
for t in hyperfine tmux cmp; do
  command -v "$t" >/dev/null || die "$t is missing (Debian package: $t, cmp is in diffutils)"
done
[ -x /usr/bin/time ] || die "/usr/bin/time is missing (Debian package: time)"
awks=()
for a in gawk mawk; do command -v "$a" >/dev/null && awks+=("$a"); done
[ ${#awks[@]} -gt 0 ] || die "neither gawk nor mawk is installed"
awkprog=$here/catalog.awk

# Size argument to bytes (K, M, G: powers of 1024).
bytes_of() {
  local s=${1%[bB]} n m=1
  s=${s%i}
  case $s in
    *[kK]) m=1024; n=${s%?} ;;
    *[mM]) m=$((1024 * 1024)); n=${s%?} ;;
    *[gG]) m=$((1024 * 1024 * 1024)); n=${s%?} ;;
    *) n=$s ;;
  esac
  [[ $n =~ ^[0-9]+$ ]] || die "bad size: $1"
  echo $((n * m))
}

# Single-quote a word for sh -c (hyperfine runs its commands through a shell).
q() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# --- work directory ----------------------------------------------------------------
[ -d "$dir" ] || die "no directory $dir"
work=$(mktemp -d "$dir/feldo-bench.XXXXXX")
sock=feldo-bench-$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

need=0
for s in "${sizes[@]}"; do
  b=$(bytes_of "$s")
  [ $((b * 27 / 10)) -gt $need ] && need=$((b * 27 / 10))   # input + 2 catalogs
done
lfbytes=$(bytes_of "$lfsize")
[ "$lfbytes" -gt $need ] && need=$lfbytes
avail=$(($(df -Pk "$work" | awk 'NR == 2 { print $4 }') * 1024))
[ "$avail" -gt "$need" ] || die "$work has $((avail >> 20)) MiB free, needs about $((need >> 20)) MiB"

if [ -z "$gen" ]; then
  if [ -x "$root/build/release/bench/gen_filelist" ]; then
    gen=$root/build/release/bench/gen_filelist
  else
    gen=$work/gen_filelist
    ${CXX:-g++} -std=c++17 -O2 -o "$gen" "$here/gen_filelist.cc" || die "cannot build the generator"
  fi
fi

# --- results -----------------------------------------------------------------------
rows=$work/rows.tsv   # size, command, median s, MiB/s, ratio, max RSS KiB, note
: > "$rows"
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >> "$rows"; }
problems=()

mibs() { awk -v b="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%.1f", b / 1048576 / t; else print "-" }'; }
human() { awk -v b="$1" 'BEGIN { if (b < 10240) printf "%d B", b; else if (b < 10485760) printf "%.1f KiB", b / 1024; else printf "%.1f MiB", b / 1048576 }'; }
ratio() { awk -v t="$1" -v c="$2" 'BEGIN { if (c > 0) printf "%.2f", t / c; else print "-" }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rss_of() { tail -n 1 "$1"; }   # /usr/bin/time -o puts "Command exited..." lines first

# One run of a shell command under /usr/bin/time: sets last_rss (KiB) and last_rc.
measure_once() {
  set +e
  /usr/bin/time -f %M -o "$work/rss" sh -c "$1"
  last_rc=$?
  set -e
  last_rss=$(rss_of "$work/rss")
}

# Median wall time of a shell command over $nruns runs with hyperfine.
hf_median() {
  hyperfine -i --style basic --runs "$nruns" --export-json "$work/hf.json" "$1" >&2
  grep -o '"median": *[0-9.eE+-]*' "$work/hf.json" | head -n 1 | sed 's/.*: *//'
}

# One run of feldo on a pseudo-terminal of a detached 80x25 tmux session. Sets
# last_time, last_rc and last_rss. With a log file as $3, tmux copies every byte the
# terminal receives into it; after the program has ended the wrapper prints an end
# mark, and once the mark is in the log, all of the program's bytes are there too.
endmark='<<feldo-bench-end>>'
cat > "$work/tty-run.sh" <<'EOF'
#!/bin/sh
# $1 program, $2 file list, $3 catalog, $4 result file, $5 go file, $6 quit file or empty
while [ ! -e "$5" ]; do sleep 0.01; done
s=$(date +%s.%N)
/usr/bin/time -f %M -o "$4.rss" "$1" "$2" "$3"
rc=$?
e=$(date +%s.%N)
echo "$s $e $rc" > "$4.tmp" && mv "$4.tmp" "$4"
if [ -n "$6" ]; then
  printf '%s' '<<feldo-bench-end>>'
  while [ ! -e "$6" ]; do sleep 0.01; done
fi
EOF
tty_once() {
  local in=$1 out=$2 log=${3:-} quit=
  rm -f "$work/tty.res" "$work/tty.res.rss" "$work/tty.go" "$work/tty.quit"
  [ -n "$log" ] && quit=$work/tty.quit
  tmux -L "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "sh $(q "$work/tty-run.sh") $(q "$feldo") $(q "$in") $(q "$out") $(q "$work/tty.res") $(q "$work/tty.go") $(q "$quit")"
  [ -n "$log" ] && tmux -L "$sock" pipe-pane -t bench "cat > $(q "$log")"
  touch "$work/tty.go"
  while [ ! -e "$work/tty.res" ]; do sleep 0.05; done
  if [ -n "$log" ]; then
    while [ "$(tail -c ${#endmark} "$log" 2>/dev/null)" != "$endmark" ]; do sleep 0.05; done
    touch "$quit"
  fi
  while tmux -L "$sock" has-session -t bench 2>/dev/null; do sleep 0.05; done
  read -r t0 t1 last_rc < "$work/tty.res"
  last_rss=$(rss_of "$work/tty.res.rss")
  last_time=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
}

# One run of feldo with standard output to /dev/null, timed as tty_once times its
# runs (the wall time around the program, from a shell); sets last_time.
null_once() {
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f %M -o "$work/null.rss" "$feldo" "$1" "$2" > /dev/null || true
  t1=$(date +%s.%N)
  last_time=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
}

# --- the sizes ---------------------------------------------------------------------
for s in "${sizes[@]}"; do
  b=$(bytes_of "$s")
  if [ -n "$runs" ]; then nruns=$runs; elif [ "$b" -ge $((1 << 30)) ]; then nruns=3; else nruns=5; fi
  in=$work/in-$s.lst
  ref=$work/out-$s.feldo
  note "size $s: generating $b bytes (seed $seed)"
  "$gen" "$b" "$seed" > "$in"
  lines=$(wc -l < "$in")
  cat "$in" > /dev/null   # warm the page cache

  # cat, the floor.
  measure_once "cat $(q "$in") > $(q "$work/out-$s.cat")"
  cat_rss=$last_rss
  cat_t=$(hf_median "cat $(q "$in") > $(q "$work/out-$s.cat")")
  rm -f "$work/out-$s.cat"

  # feldo, standard output to /dev/null. Its catalog is the reference.
  measure_once "$(q "$feldo") $(q "$in") $(q "$ref") > /dev/null"
  f_rss=$last_rss f_rc=$last_rc
  f_t=$(hf_median "$(q "$feldo") $(q "$in") $(q "$work/out-$s.tmp") > /dev/null")
  rm -f "$work/out-$s.tmp"
  n="exit $f_rc, catalog $(wc -c < "$ref") bytes"
  [ "$f_rc" = 0 ] || problems+=("$s: feldo >/dev/null exited with $f_rc")
  row "$s" "feldo IN OUT >/dev/null" "$f_t" "$(mibs "$b" "$f_t")" "$(ratio "$f_t" "$cat_t")" "$f_rss" "$n"

  # feldo on a terminal: one run that logs what the terminal receives, then the timed runs.
  note "size $s: feldo on an 80x25 tmux pane, $nruns runs"
  tty_once "$in" "$work/out-$s.tty" "$work/tty.log"
  ttybytes=$(($(wc -c < "$work/tty.log") - ${#endmark}))
  tty_rc=$last_rc
  if cmp -s "$ref" "$work/out-$s.tty"; then same="same catalog"; else
    same="CATALOG DIFFERS from >/dev/null run"; problems+=("$s: tty catalog differs from the >/dev/null catalog")
  fi
  rm -f "$work/out-$s.tty" "$work/tty.log"
  # Each timed run on the terminal is paired with a run to /dev/null timed
  # the same way right before it, so that the two are compared under the
  # same conditions (the machine's speed drifts between runs).
  : > "$work/tty.times"
  : > "$work/pair.ratios"
  t_rss=0
  for ((i = 1; i <= nruns; i++)); do
    null_once "$in" "$work/out-$s.null"
    null_time=$last_time
    tty_once "$in" "$work/out-$s.tty"
    echo "$last_time" >> "$work/tty.times"
    awk -v t="$last_time" -v n="$null_time" 'BEGIN { if (n > 0) printf "%.6f\n", t / n }' >> "$work/pair.ratios"
    [ "$last_rss" -gt "$t_rss" ] && t_rss=$last_rss
    [ "$last_rc" = 0 ] || tty_rc=$last_rc
    note "  run $i: $last_time s (to /dev/null just before: $null_time s)"
  done
  rm -f "$work/out-$s.tty" "$work/out-$s.null"
  t_t=$(median < "$work/tty.times")
  pair=$(median < "$work/pair.ratios")
  n="exit $tty_rc, $same; terminal got $(human "$ttybytes") = $(awk -v x="$ttybytes" -v l="$lines" 'BEGIN { printf "%.1f", l ? 1000 * x / l : 0 }') B per 1000 lines, $(human "$(awk -v x="$ttybytes" -v t="$t_t" 'BEGIN { printf "%d", (t > 0) ? x / t : 0 }')")/s; $(awk -v r="$pair" 'BEGIN { printf "%.3f", r }') x the paired run to /dev/null"
  [ "$tty_rc" = 0 ] || problems+=("$s: feldo on the terminal exited with $tty_rc")
  row "$s" "feldo IN OUT (tty 80x25)" "$t_t" "$(mibs "$b" "$t_t")" "$(ratio "$t_t" "$cat_t")" "$t_rss" "$n"

  row "$s" "cat IN > OUT" "$cat_t" "$(mibs "$b" "$cat_t")" "1.00" "$cat_rss" "$lines lines"

  # The awk program(s).
  for a in "${awks[@]}"; do
    cmd="LC_ALL=C $a -f $(q "$awkprog") $(q "$in") > $(q "$work/out-$s.awk")"
    measure_once "$cmd"
    a_rss=$last_rss
    if cmp -s "$ref" "$work/out-$s.awk"; then same="catalog = feldo's"; else
      same="CATALOG DIFFERS from feldo's: $(cmp "$ref" "$work/out-$s.awk" 2>&1 | head -n 1)"
      problems+=("$s: $a catalog differs from feldo's")
    fi
    a_t=$(hf_median "$cmd")
    row "$s" "$a -f catalog.awk" "$a_t" "$(mibs "$b" "$a_t")" "$(ratio "$a_t" "$cat_t")" "$a_rss" "$same"
    rm -f "$work/out-$s.awk"
  done
  rm -f "$in" "$ref"
done

# --- memory checks -----------------------------------------------------------------
note "memory check: one line of 30,000 bytes"
long=$work/long.lst
{ printf 'LONGDESC.ZIP     30000  07-04-95  '; head -c $((30000 - 34)) /dev/zero | tr '\0' 'x'; printf '\r\n'; } > "$long"
t0=$(date +%s.%N)
measure_once "$(q "$feldo") $(q "$long") $(q "$work/long.feldo") > /dev/null"
t1=$(date +%s.%N)
LC_ALL=C "${awks[0]}" -f "$awkprog" "$long" > "$work/long.awk"
if cmp -s "$work/long.feldo" "$work/long.awk"; then same="catalog = awk's"; else
  same="CATALOG DIFFERS from awk's"; problems+=("30,000-byte line: catalog differs from awk's")
fi
[ "$last_rc" = 0 ] || problems+=("30,000-byte line: feldo exited with $last_rc")
lt=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
row "30000 B" "feldo, one line of 30,000 bytes" "$lt" "-" "-" "$last_rss" "exit $last_rc, $same"
rm -f "$long" "$work/long.feldo" "$work/long.awk"

note "memory check: a $lfsize file list joined by LF only"
lf=$work/lf.lst
set +o pipefail
"$gen" $((lfbytes + lfbytes / 16 + 4096)) "$seed" 2>/dev/null | tr -d '\r' | head -c "$lfbytes" > "$lf"
set -o pipefail
cat "$lf" > /dev/null
t0=$(date +%s.%N)
measure_once "$(q "$feldo") $(q "$lf") $(q "$work/lf.out") > $(q "$work/lf.screen")"
t1=$(date +%s.%N)
lt=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
if grep -q 'Syntax:' "$work/lf.screen"; then usage="usage screen shown"; else
  usage="NO USAGE SCREEN"; problems+=("LF-only: no usage screen on standard output")
fi
[ "$last_rc" = 0 ] || [ "$last_rc" = 1 ] || problems+=("LF-only: exit status $last_rc")
cat_size=$( [ -e "$work/lf.out" ] && wc -c < "$work/lf.out" || echo none)
row "$lfsize LF" "feldo, $lfsize joined by LF only" "$lt" "-" "-" "$last_rss" \
  "exit $last_rc, $usage, catalog $cat_size bytes"
rm -f "$lf" "$work/lf.out" "$work/lf.screen"

# --- the table ---------------------------------------------------------------------
echo
echo "feldo benchmark: $(nproc 2>/dev/null || echo '?') cores, $(uname -sm), runs per command: ${runs:-5 (3 from 1G)}, seed $seed"
echo "median: of the timed runs; MiB/s: input bytes / 2^20 / median; ratio: median / median of cat"
echo
awk -F '\t' '
  BEGIN { printf "%-8s  %-31s  %10s  %8s  %6s  %9s  %s\n", "size", "command", "median s", "MiB/s", "x cat", "max RSS", "notes"
          printf "%-8s  %-31s  %10s  %8s  %6s  %9s  %s\n", "----", "-------", "--------", "-----", "-----", "-------", "-----" }
  { t = ($3 == "-") ? "-" : sprintf("%.4f", $3)
    printf "%-8s  %-31s  %10s  %8s  %6s  %6.1f MiB  %s\n", $1, $2, t, $4, $5, $6 / 1024, $7 }' "$rows"
if [ ${#problems[@]} -gt 0 ]; then
  echo
  echo "Problems:"
  for p in "${problems[@]}"; do echo "  - $p"; done
fi
