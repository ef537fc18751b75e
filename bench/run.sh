#!/usr/bin/env bash
# Benchmark of feldo against cat, cp and an awk program on generated file lists.
# Run by hand; see bench/README.md. Nothing here is a test.
#
#   bench/run.sh [-d DIR]... [-f FELDO] [-g GEN] [-p CPUS] [-r RUNS] [-s SEED] [-l LFSIZE] [SIZE...]
#
#   SIZE     sizes of the generated file lists (default: 1K 10K 100K 1M 10M 100M 1G;
#            K, M, G are powers of 1024)
#   -d DIR   where the input and output files go (default: $TMPDIR, else /tmp); all of
#            them are made in one fresh directory there and deleted at the end. Given
#            more than once (an ordinary disk and a tmpfs, say), every size is measured
#            on each, one after the other
#   -f FELDO the program (default: build/release/feldo beside this script's directory)
#   -g GEN   the generator (default: build/release/bench/gen_filelist if it exists, else
#            compiled from gen_filelist.cc with ${CXX:-g++} into the work directory)
#   -p CPUS  the processors the commands may use, a list of counts and "all"
#            (default: "1 2 all"); a count n runs them on processors 0 to n-1
#            (taskset), each set in turn
#   -r RUNS  timed runs per command (default: 60 below 10M, 5 below 1G, 3 from 1G)
#   -s SEED  seed of the generated input (default: 1)
#   -l SIZE  size of the LF-only file list of the memory check (default: 1G)
#
# The table goes to standard output; hyperfine's progress and notes go to stderr.

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

dirs=()
feldo=$root/build/release/feldo
gen=
runs=
seed=1
lfsize=1G
cpusets="1 2 all"
while getopts "d:f:g:p:r:s:l:h" opt; do
  case $opt in
    d) dirs+=("$OPTARG") ;;
    f) feldo=$OPTARG ;;
    g) gen=$OPTARG ;;
    p) cpusets=$OPTARG ;;
    r) runs=$OPTARG ;;
    s) seed=$OPTARG ;;
    l) lfsize=$OPTARG ;;
    h) sed -n '2,23s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1K 10K 100K 1M 10M 100M 1G)
[ ${#dirs[@]} -gt 0 ] || dirs=("${TMPDIR:-/tmp}")

die() { echo "run.sh: $*" >&2; exit 2; }
note() { echo "== $*" >&2; }

# --- tools -------------------------------------------------------------------------
[ -x "$feldo" ] || die "no program at $feldo; build it first:
  (cd $root && cmake --preset release && cmake --build --preset release)
or name it with -f"
feldo=$(cd "$(dirname "$feldo")" && pwd)/$(basename "$feldo")
for t in hyperfine tmux cmp taskset; do
  command -v "$t" >/dev/null || die "$t is missing (Debian package: $t, cmp is in diffutils, taskset in util-linux)"
done
ncpu=$(nproc)
for c in $cpusets; do
  [ "$c" = all ] && continue
  [[ $c =~ ^[1-9][0-9]*$ ]] || die "bad processor count: $c"
  [ "$c" -le "$ncpu" ] || die "$c processors asked for, $ncpu to be had"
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

# --- scratch directory -------------------------------------------------------------
# The scripts, the runs' notes and the table go here; the data files go to a
# directory of their own on each disk measured.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/feldo-bench-scratch.XXXXXX")
work=
sock=feldo-bench-$$
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -n "$work" ] && rm -rf "$work"
  rm -rf "$scratch"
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
for d in "${dirs[@]}"; do
  [ -d "$d" ] || die "no directory $d"
  avail=$(($(df -Pk "$d" | awk 'NR == 2 { print $4 }') * 1024))
  [ "$avail" -gt "$need" ] || die "$d has $((avail >> 20)) MiB free, needs about $((need >> 20)) MiB"
done

if [ -z "$gen" ]; then
  if [ -x "$root/build/release/bench/gen_filelist" ]; then
    gen=$root/build/release/bench/gen_filelist
  else
    gen=$scratch/gen_filelist
    ${CXX:-g++} -std=c++17 -O2 -o "$gen" "$here/gen_filelist.cc" || die "cannot build the generator"
  fi
fi

# --- results -----------------------------------------------------------------------
rows=$scratch/rows.tsv   # size, disk, catalog, cpus, command, median s, MiB/s, x cp, x cat, x write, max RSS KiB, note
: > "$rows"
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >> "$rows"; }
problems=()

mibs() { awk -v b="$1" -v t="$2" 'BEGIN { if (t > 0) printf "%.1f", b / 1048576 / t; else print "-" }'; }
human() { awk -v b="$1" 'BEGIN { if (b < 10240) printf "%d B", b; else if (b < 10485760) printf "%.1f KiB", b / 1024; else printf "%.1f MiB", b / 1048576 }'; }
ratio() { awk -v t="$1" -v c="$2" 'BEGIN { if (c > 0) printf "%.2f", t / c; else print "-" }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rss_of() { tail -n 1 "$1"; }   # /usr/bin/time -o puts "Command exited..." lines first

# One run of a shell command under /usr/bin/time: sets last_rss (KiB) and last_rc.
measure_once() {
  set +e
  /usr/bin/time -f %M -o "$scratch/rss" sh -c "$1"
  last_rc=$?
  set -e
  last_rss=$(rss_of "$scratch/rss")
}

# Median wall time of a shell command over $nruns runs with hyperfine; with a
# second argument, that command runs before each of them, untimed.
# With $pin set (taskset -c ...), hyperfine and so every run keep to those
# processors.
pin=()
hf_median() {
  local prepare=()
  [ -n "${2:-}" ] && prepare=(--prepare "$2")
  "${pin[@]}" hyperfine -i --style basic --warmup "$nwarm" --runs "$nruns" "${prepare[@]}" \
    --export-json "$scratch/hf.json" "$1" >&2
  grep -o '"median": *[0-9.eE+-]*' "$scratch/hf.json" | head -n 1 | sed 's/.*: *//'
}

# One run of feldo on a pseudo-terminal of a detached 80x25 tmux session. Sets
# last_time, last_rc and last_rss. With a log file as $3, tmux copies every byte the
# terminal receives into it; after the program has ended the wrapper prints an end
# mark, and once the mark is in the log, all of the program's bytes are there too.
endmark='<<feldo-bench-end>>'
cat > "$scratch/tty-run.sh" <<'EOF'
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
  rm -f "$scratch/tty.res" "$scratch/tty.res.rss" "$scratch/tty.go" "$scratch/tty.quit"
  [ -n "$log" ] && quit=$scratch/tty.quit
  tmux -L "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "sh $(q "$scratch/tty-run.sh") $(q "$feldo") $(q "$in") $(q "$out") $(q "$scratch/tty.res") $(q "$scratch/tty.go") $(q "$quit")"
  [ -n "$log" ] && tmux -L "$sock" pipe-pane -t bench "cat > $(q "$log")"
  touch "$scratch/tty.go"
  while [ ! -e "$scratch/tty.res" ]; do sleep 0.05; done
  if [ -n "$log" ]; then
    while [ "$(tail -c ${#endmark} "$log" 2>/dev/null)" != "$endmark" ]; do sleep 0.05; done
    touch "$quit"
  fi
  while tmux -L "$sock" has-session -t bench 2>/dev/null; do sleep 0.05; done
  read -r t0 t1 last_rc < "$scratch/tty.res"
  last_rss=$(rss_of "$scratch/tty.res.rss")
  last_time=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
}

# The timed runs on the terminal: $3 pairs of runs in one tmux pane, one run with
# standard output to /dev/null and one on the pane, alternately in either order, each
# timed from inside the pane as tty_once times its run. So both runs of a pair start
# from the same shell, under the same terminal server, a moment apart: they differ
# only in where standard output goes. The pane's wrapper writes a line per run,
# "pair mode start end status rss", to $scratch/pairs.res.
cat > "$scratch/pane-pairs.sh" <<'EOF'
#!/bin/sh
# $1 program, $2 file list, $3 catalog, $4 result file, $5 pairs, $6 go file,
# $7 "fresh" to remove the catalog before each run, untimed
while [ ! -e "$6" ]; do sleep 0.01; done
: > "$4.part"
i=1
while [ "$i" -le "$5" ]; do
  if [ $((i % 2)) = 1 ]; then order="null tty"; else order="tty null"; fi
  for mode in $order; do
    [ "$7" = fresh ] && rm -f "$3"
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
  local in=$1 out=$2 pairs=$3 catalog=$4
  rm -f "$scratch/pairs.res" "$scratch/pairs.go"
  tmux -L "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "sh $(q "$scratch/pane-pairs.sh") $(q "$feldo") $(q "$in") $(q "$out") $(q "$scratch/pairs.res") $pairs $(q "$scratch/pairs.go") $catalog"
  touch "$scratch/pairs.go"
  while [ ! -e "$scratch/pairs.res" ]; do
    # The session ends right after the wrapper puts the results in place.
    if ! tmux -L "$sock" has-session -t bench 2>/dev/null; then
      [ -e "$scratch/pairs.res" ] || die "the pane's session ended before its runs did"
    fi
    sleep 0.1
  done
  while tmux -L "$sock" has-session -t bench 2>/dev/null; do sleep 0.05; done
}

# --- the sizes ---------------------------------------------------------------------
# Every command that writes an output runs twice: with a fresh output (removed
# before each run, untimed) and over an existing one (the run before's), which
# must be cut first. "x write" is the median over that of writing the catalog
# alone, `cat CATALOG > OUT`, with the output in the same state: the least that
# any converter must do, as every one of them writes this catalog. "x cp" is the
# median over that of `cp IN OUT`, the floor of a small list, where starting a
# process is most of the time. feldo runs on each processor set of -p; the other
# commands, which use one processor, on all of them and beside feldo on fewer.
pin_to() {
  if [ "$1" = all ]; then pin=(); else pin=(taskset -c "0-$(($1 - 1))"); fi
}
measure_disk() {
  local disk=$1 fstype
  fstype=$(df -PT "$disk" | awk 'NR == 2 { print $2 }')
  work=$(mktemp -d "$disk/feldo-bench.XXXXXX")
  for s in "${sizes[@]}"; do
    b=$(bytes_of "$s")
    small=$([ "$b" -lt $((10 << 20)) ] && echo 1 || echo 0)
    if [ -n "$runs" ]; then nruns=$runs; elif [ "$b" -ge $((1 << 30)) ]; then nruns=3;
    elif [ "$small" = 1 ]; then nruns=60; else nruns=5; fi
    nwarm=$([ "$b" -ge $((100 << 20)) ] && echo 1 || echo 3)
    in=$work/in-$s.lst
    ref=$work/out-$s.feldo
    out=$work/out-$s.out
    note "size $s on $fstype: generating $b bytes (seed $seed)"
    "$gen" "$b" "$seed" > "$in"
    lines=$(wc -l < "$in")
    cat "$in" > /dev/null   # warm the page cache

    # The reference catalog, and feldo's peak memory.
    measure_once "$(q "$feldo") $(q "$in") $(q "$ref") > /dev/null"
    f_rss=$last_rss f_rc=$last_rc
    [ "$f_rc" = 0 ] || problems+=("$s: feldo >/dev/null exited with $f_rc")
    cat "$ref" > /dev/null

    for catalog in fresh existing; do
      prepare=
      [ "$catalog" = fresh ] && prepare="rm -f $(q "$out")"
      for cpus in $cpusets; do
        pin_to "$cpus"
        # cp and cat, the floors of a copy; the catalog's write alone.
        cat "$in" > "$out"   # an existing output for the first run of "existing"
        measure_once "cp $(q "$in") $(q "$out")"
        cp_rss=$last_rss
        cp_t=$(hf_median "cp $(q "$in") $(q "$out")" "$prepare")
        measure_once "cat $(q "$in") > $(q "$out")"
        cat_rss=$last_rss
        cat_t=$(hf_median "cat $(q "$in") > $(q "$out")" "$prepare")
        measure_once "cat $(q "$ref") > $(q "$out")"
        w_rss=$last_rss
        w_t=$(hf_median "cat $(q "$ref") > $(q "$out")" "$prepare")
        ratios() { echo "$(mibs "$b" "$1")" "$(ratio "$1" "$cp_t")" "$(ratio "$1" "$cat_t")" "$(ratio "$1" "$w_t")"; }
        [ "$cpus" = all ] && all_floors=("$cp_t" "$cat_t" "$w_t")
        row "$s" "$fstype" "$catalog" "$cpus" "cp IN OUT" "$cp_t" $(ratios "$cp_t") "$cp_rss" "$lines lines"
        row "$s" "$fstype" "$catalog" "$cpus" "cat IN > OUT" "$cat_t" $(ratios "$cat_t") "$cat_rss" ""
        row "$s" "$fstype" "$catalog" "$cpus" "cat CATALOG > OUT" "$w_t" $(ratios "$w_t") "$w_rss" \
          "writes the catalog only"

        # feldo, standard output to /dev/null.
        measure_once "${pin[*]} $(q "$feldo") $(q "$in") $(q "$out") > /dev/null"
        p_rss=$last_rss
        f_t=$(hf_median "$(q "$feldo") $(q "$in") $(q "$out") > /dev/null" "$prepare")
        if cmp -s "$ref" "$out"; then same="same catalog"; else
          same="CATALOG DIFFERS"; problems+=("$s $fstype $catalog $cpus: feldo's catalog differs from its first")
        fi
        row "$s" "$fstype" "$catalog" "$cpus" "feldo IN OUT >/dev/null" "$f_t" $(ratios "$f_t") \
          "$p_rss" "exit $f_rc, $same, catalog $(wc -c < "$ref") bytes"

        # The awk program(s): over an existing output, and over a fresh one
        # too for a small list; on fewer processors for a small list only,
        # as a large one takes awk long.
        if { [ "$catalog" = existing ] || [ "$small" = 1 ]; } && { [ "$cpus" = all ] || [ "$small" = 1 ]; }; then
          for a in "${awks[@]}"; do
            cmd="LC_ALL=C $a -f $(q "$awkprog") $(q "$in") > $(q "$out")"
            measure_once "$cmd"
            a_rss=$last_rss
            if cmp -s "$ref" "$out"; then same="catalog = feldo's"; else
              same="CATALOG DIFFERS from feldo's: $(cmp "$ref" "$out" 2>&1 | head -n 1)"
              problems+=("$s: $a catalog differs from feldo's")
            fi
            a_t=$(hf_median "$cmd" "$prepare")
            row "$s" "$fstype" "$catalog" "$cpus" "$a -f catalog.awk" "$a_t" $(ratios "$a_t") "$a_rss" \
              "$same; $(ratio "$a_t" "$f_t") x feldo"
          done
        fi
      done
      pin_to all

      # feldo on a terminal, on all processors: one run that logs what the
      # terminal receives (once), then the timed pairs.
      [[ " $cpusets " == *" all "* ]] || continue
      cp_t=${all_floors[0]} cat_t=${all_floors[1]} w_t=${all_floors[2]}
      if [ "$catalog" = fresh ]; then
        note "size $s on $fstype: feldo on an 80x25 tmux pane, one run with its bytes logged"
        rm -f "$out"
        tty_once "$in" "$out" "$scratch/tty.log"
        ttybytes=$(($(wc -c < "$scratch/tty.log") - ${#endmark}))
        tty_rc=$last_rc
        if ! cmp -s "$ref" "$out"; then problems+=("$s: tty catalog differs from the >/dev/null catalog"); fi
        rm -f "$scratch/tty.log"
      fi
      note "size $s on $fstype, $catalog catalog: $nruns pairs of runs in one pane, to /dev/null and on the pane"
      pane_pairs "$in" "$out" "$nruns" "$catalog"
      if ! cmp -s "$ref" "$out"; then
        problems+=("$s $fstype $catalog: the last catalog of the pane's runs differs from the >/dev/null catalog")
      fi
      awk '$2 == "tty" { print $4 - $3 }' "$scratch/pairs.res" > "$scratch/tty.times"
      awk '{ t[$1 " " $2] = $4 - $3 }
           END { for (k in t) { split(k, w, " "); if (w[2] == "tty" && t[w[1] " null"] > 0) printf "%.6f\n", t[k] / t[w[1] " null"] } }' \
        "$scratch/pairs.res" > "$scratch/pair.ratios"
      t_rss=$(awk '$2 == "tty" && $6 > m { m = $6 } END { print m + 0 }' "$scratch/pairs.res")
      bad=$(awk '$5 != 0 { print $5; exit }' "$scratch/pairs.res")
      [ -z "$bad" ] || tty_rc=$bad
      while read -r i mode t0 t1 rc rss; do
        note "  pair $i, $mode: $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') s"
      done < "$scratch/pairs.res"
      t_t=$(median < "$scratch/tty.times")
      pair=$(median < "$scratch/pair.ratios")
      n="exit $tty_rc; terminal got $(human "$ttybytes") = $(awk -v x="$ttybytes" -v l="$lines" 'BEGIN { printf "%.1f", l ? 1000 * x / l : 0 }') B per 1000 lines; $(awk -v r="$pair" 'BEGIN { printf "%.3f", r }') x the paired run to /dev/null in the same pane"
      [ "$tty_rc" = 0 ] || problems+=("$s: feldo on the terminal exited with $tty_rc")
      row "$s" "$fstype" "$catalog" "all" "feldo IN OUT (tty 80x25)" "$t_t" $(ratios "$t_t") "$t_rss" "$n"

    done
    rm -f "$in" "$ref" "$out"
  done
}

for d in "${dirs[@]}"; do
  measure_disk "$d"
  [ "$d" = "${dirs[-1]}" ] || { rm -rf "$work"; work=; }
done

# --- memory checks -----------------------------------------------------------------
# On the last disk measured, whose directory is still there.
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
row "30000 B" "-" "fresh" "all" "feldo, one 30,000-byte line" "$lt" "-" "-" "-" "-" "$last_rss" "exit $last_rc, $same"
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
[ "$last_rc" = 5 ] || problems+=("LF-only: exit status $last_rc, not 5 (a line too long)")
# A run that fails leaves no catalog where there was none.
if [ -e "$work/lf.out" ]; then
  catalog_note="catalog $(wc -c < "$work/lf.out") bytes"
  problems+=("LF-only: the failed run left a catalog")
else
  catalog_note="no catalog"
fi
row "$lfsize LF" "-" "fresh" "all" "feldo, joined by LF only" "$lt" "-" "-" "-" "-" "$last_rss" \
  "exit $last_rc, $usage, $catalog_note"
rm -f "$lf" "$work/lf.out" "$work/lf.screen"

# --- the table ---------------------------------------------------------------------
echo
echo "feldo benchmark: $ncpu processors, $(uname -sm), runs per command: ${runs:-60 below 10M, 5 below 1G, 3 from 1G}, seed $seed"
echo "median: of the timed runs; MiB/s: input bytes / 2^20 / median; cpus: the processors feldo may use;"
echo "x cp, x cat, x write: median / median of cp IN OUT, cat IN > OUT and cat CATALOG > OUT, with the output"
echo "in the same state (fresh or existing)"
echo
awk -F '\t' '
  BEGIN { printf "%-7s  %-6s  %-8s  %-4s  %-25s  %9s  %8s  %6s  %6s  %7s  %9s  %s\n", "size", "disk", "catalog", "cpus", "command", "median s", "MiB/s", "x cp", "x cat", "x write", "max RSS", "notes"
          printf "%-7s  %-6s  %-8s  %-4s  %-25s  %9s  %8s  %6s  %6s  %7s  %9s  %s\n", "----", "----", "-------", "----", "-------", "--------", "-----", "----", "-----", "-------", "-------", "-----" }
  { t = ($6 == "-") ? "-" : sprintf("%.4f", $6)
    printf "%-7s  %-6s  %-8s  %-4s  %-25s  %9s  %8s  %6s  %6s  %7s  %6.1f MiB  %s\n", $1, $2, $3, $4, $5, t, $7, $8, $9, $10, $11 / 1024, $12 }' "$rows"
if [ ${#problems[@]} -gt 0 ]; then
  echo
  echo "Problems:"
  for p in "${problems[@]}"; do echo "  - $p"; done
fi
