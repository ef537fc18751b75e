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

# The timed runs on the terminal: $3 pairs of runs in one tmux pane, one run with
# standard output to /dev/null and one on the pane, alternately in either order, each
# timed from inside the pane as tty_once times its run. So both runs of a pair start
# from the same shell, under the same terminal server, a moment apart: they differ
# only in where standard output goes. The pane's wrapper writes a line per run,
# "pair mode start end status rss", to $work/pairs.res.
cat > "$work/pane-pairs.sh" <<'EOF'
#!/bin/sh
# $1 program, $2 file list, $3 catalog, $4 result file, $5 pairs, $6 go file
while [ ! -e "$6" ]; do sleep 0.01; done
: > "$4.part"
i=1
while [ "$i" -le "$5" ]; do
  if [ $((i % 2)) = 1 ]; then order="null tty"; else order="tty null"; fi
  for mode in $order; do
    s=$(date +%s.%N)
    if [ "$mode" = null ]; then
      /usr/bin/time -f %M -o "$4.rss" "$1" "$2" "$3" > /dev/null
    else
      /usr/bin/time -f %M -o "$4.rss" "$1" "$2" "$3"
    fi
    rc=$?
    e=$(date +%s.%N)
    echo "$i $mode $s $e $rc $(tail -n 1 "$4.rss")" >> "$4.part"
  done
  i=$((i + 1))
done
mv "$4.part" "$4"
EOF
pane_pairs() {
  local in=$1 out=$2 pairs=$3
  rm -f "$work/pairs.res" "$work/pairs.go"
  tmux -L "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "sh $(q "$work/pane-pairs.sh") $(q "$feldo") $(q "$in") $(q "$out") $(q "$work/pairs.res") $pairs $(q "$work/pairs.go")"
  touch "$work/pairs.go"
  while [ ! -e "$work/pairs.res" ]; do
    tmux -L "$sock" has-session -t bench 2>/dev/null || die "the pane's session ended before its runs did"
    sleep 0.1
  done
  while tmux -L "$sock" has-session -t bench 2>/dev/null; do sleep 0.05; done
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

  # Writing the catalog's bytes alone, from the page cache: the least that any
  # converter of this input must do, as all of them write this catalog.
  measure_once "cat $(q "$ref") > $(q "$work/out-$s.cat")"
  w_rss=$last_rss
  w_t=$(hf_median "cat $(q "$ref") > $(q "$work/out-$s.cat")")
  rm -f "$work/out-$s.cat"

  # feldo on a terminal: one run that logs what the terminal receives, then the timed pairs.
  note "size $s: feldo on an 80x25 tmux pane, one run with its bytes logged"
  tty_once "$in" "$work/out-$s.tty" "$work/tty.log"
  ttybytes=$(($(wc -c < "$work/tty.log") - ${#endmark}))
  tty_rc=$last_rc
  if cmp -s "$ref" "$work/out-$s.tty"; then same="same catalog"; else
    same="CATALOG DIFFERS from >/dev/null run"; problems+=("$s: tty catalog differs from the >/dev/null catalog")
  fi
  rm -f "$work/out-$s.tty" "$work/tty.log"
  note "size $s: $nruns pairs of runs in one pane, to /dev/null and on the pane"
  pane_pairs "$in" "$work/out-$s.tty" "$nruns"
  if ! cmp -s "$ref" "$work/out-$s.tty"; then
    problems+=("$s: the last catalog of the pane's runs differs from the >/dev/null catalog")
  fi
  rm -f "$work/out-$s.tty"
  awk '$2 == "tty" { print $4 - $3 }' "$work/pairs.res" > "$work/tty.times"
  awk '{ t[$1 " " $2] = $4 - $3 }
       END { for (k in t) { split(k, w, " "); if (w[2] == "tty" && t[w[1] " null"] > 0) printf "%.6f\n", t[k] / t[w[1] " null"] } }' \
    "$work/pairs.res" > "$work/pair.ratios"
  t_rss=$(awk '$2 == "tty" && $6 > m { m = $6 } END { print m + 0 }' "$work/pairs.res")
  bad=$(awk '$5 != 0 { print $5; exit }' "$work/pairs.res")
  [ -z "$bad" ] || tty_rc=$bad
  while read -r i mode t0 t1 rc rss; do
    note "  pair $i, $mode: $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') s"
  done < "$work/pairs.res"
  t_t=$(median < "$work/tty.times")
  pair=$(median < "$work/pair.ratios")
  n="exit $tty_rc, $same; terminal got $(human "$ttybytes") = $(awk -v x="$ttybytes" -v l="$lines" 'BEGIN { printf "%.1f", l ? 1000 * x / l : 0 }') B per 1000 lines, $(human "$(awk -v x="$ttybytes" -v t="$t_t" 'BEGIN { printf "%d", (t > 0) ? x / t : 0 }')")/s; $(awk -v r="$pair" 'BEGIN { printf "%.3f", r }') x the paired run to /dev/null in the same pane"
  [ "$tty_rc" = 0 ] || problems+=("$s: feldo on the terminal exited with $tty_rc")
  row "$s" "feldo IN OUT (tty 80x25)" "$t_t" "$(mibs "$b" "$t_t")" "$(ratio "$t_t" "$cat_t")" "$t_rss" "$n"

  row "$s" "cat IN > OUT" "$cat_t" "$(mibs "$b" "$cat_t")" "1.00" "$cat_rss" "$lines lines"
  row "$s" "cat CATALOG > OUT" "$w_t" "$(mibs "$b" "$w_t")" "$(ratio "$w_t" "$cat_t")" "$w_rss" \
    "writes the catalog only; feldo >/dev/null takes $(ratio "$f_t" "$w_t") x this"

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
    row "$s" "$a -f catalog.awk" "$a_t" "$(mibs "$b" "$a_t")" "$(ratio "$a_t" "$cat_t")" "$a_rss" \
      "$same; $(ratio "$a_t" "$f_t") x feldo >/dev/null, $(ratio "$a_t" "$w_t") x writing the catalog"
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
