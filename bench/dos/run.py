#!/usr/bin/env python3
"""The DOS benchmark (bench/dos/run.sh runs it), in headless DOSBox on a
folder of the host:

1. FELDO.EXE converting a list of 1 MB and one of 10 MB (made by
   gen_filelist), beside the floor: IOFLOOR.EXE reading the same list and
   writing as many bytes in FELDO.EXE's block size (60 KB). Times are the
   host's clock: a session that runs the program N + 1 times less one that
   runs it once (the session's start and end), divided by N; the median of
   three such rounds. DOSBox gives every DOS read or write emulated time, 4
   of its cycles a byte up to what is left of the emulated millisecond, so
   a 60 KB transfer takes about a millisecond at any pace below 250,000
   cycles a millisecond: that is the floor. This at three paces of DOSBox's
   processor (its cycles setting):
   - cycles=max, the suite's machine: DOSBox starts a session at 3,000
     cycles a millisecond and raises that as the program's own instructions
     keep it busy (the floor's transfers do not), up to what the host runs;
   - fixed 1000000, flat out: more than any host runs, so the processor
     never waits for the clock, and a transfer costs a quarter of a
     millisecond;
   - paced, fixed 50000 for the 1 MB list and fixed 3000 (DOSBox's own
     pace for a real-mode program) for a one-line list: far fewer than a
     host runs, so DOSBox runs that many and waits out the rest, and
     FELDO.EXE's time less the floor's, times the pace, is what its own
     instructions took: its 16-bit work in DOSBox's cycles, the list's and
     the run's fixed work. This one does not depend on the host.
2. The floor by buffer size: IOFLOOR.EXE with buffers of 512 bytes to 60 KB,
   to a file and to NUL, timed by DOSBox's clock (TICKS in IOFLOOR's report),
   each case a second or more; and the cost of a session that runs nothing.
3. FARACC.EXE: the ways of looking at a buffer beyond the data group.

usage: run.py BUILD_DIR GEN_FILELIST [WORK_DIR]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "dos"))
import dosbox  # noqa: E402

TICKS_PER_SECOND = 1193182 / 65536
BUFFERS = [512, 4096, 16384, 32768, 61440]
FAR_ROUNDS = 600
LISTS = [("L1M.LST", 1 << 20), ("L10M.LST", 10 << 20)]
# FELDO.EXE's transfers of a disk file (kFileBlockBytes in
# io/platform/dos/dos_file_system.h).
FELDO_BLOCK = 61440


def rounds(size, buffer):
    return 1 if size > 1 << 20 else min(40, buffer // 512)


def make_list(path, size):
    """Lines of a file list's look, CR LF ended, cut to the size."""
    line = b"FELDO   ZIP    123456  01-02-94  A file of the list, described on one line\r\n"
    with open(path, "wb") as out:
        out.write((line * (size // len(line) + 1))[:size])


# The paces (cycles settings) besides the suite's "max": flat out, and the
# paced ones' instructions an emulated millisecond, a list's and a one-line
# list's (whose work is too little for a faster pace to tell it from the
# noise of a session's time).
FLAT_OUT = "fixed 1000000"
LIST_PACE = 50000
ONE_LINE_PACE = 3000


def session_seconds(work, drive, batch, cycles="max"):
    """Host seconds of a DOSBox session on `drive` as C: that calls `batch`."""
    started = time.monotonic()
    dosbox.run(work, [f"mount c {drive}"], batch, 280, cycles=cycles).check_returncode()
    return time.monotonic() - started


def per_run(work, drive, command, runs, cycles="max"):
    """Host seconds per run of the command, as the docstring says."""
    def session(count):
        with open(os.path.join(drive, "TIMED.BAT"), "w", newline="") as batch:
            batch.write("\r\n".join(["@echo off"] + [command] * count) + "\r\n")
        return session_seconds(work, drive, "TIMED.BAT", cycles)
    rounds = []
    for _ in range(3):
        once = session(1)
        rounds.append((session(runs + 1) - once) / runs)
    return statistics.median(rounds)


def feldo_and_floor(work, drive, name, runs, cycles):
    feldo = per_run(work, drive, f"FELDO {name} OUT.CAT", runs, cycles)
    floor = per_run(work, drive, f"IOFLOOR {name} OUT.BIN {FELDO_BLOCK} 1 R.TXT", runs, cycles)
    return feldo, floor


def against_floor(work, drive, cycles, heading):
    print(f"FELDO.EXE against the floor (IOFLOOR.EXE, same list, same block size), {heading}:")
    print(f"{'list':>6} {'FELDO.EXE':>10} {'floor':>8} {'ratio':>6}")
    for name, size, runs in (("G1M.LST", "1M", 10), ("G10M.LST", "10M", 4)):
        feldo, floor = feldo_and_floor(work, drive, name, runs, cycles)
        print(f"{size:>6} {feldo:8.3f} s {floor:6.3f} s {feldo / floor:5.2f}x")


def emulated_work(work, drive):
    print("FELDO.EXE's 16-bit work, paced (cycles=fixed N):")
    print(f"{'list':>9} {'N':>6} {'FELDO.EXE':>10} {'floor':>8} {'work':>16}")
    for name, label, runs, pace in (("ONE.LST", "one line", 20, ONE_LINE_PACE),
                                    ("G1M.LST", "1M", 4, LIST_PACE)):
        feldo, floor = feldo_and_floor(work, drive, name, runs, f"fixed {pace}")
        cycles = (feldo - floor) * pace * 1000
        print(f"{label:>9} {pace:6} {feldo:8.3f} s {floor:6.3f} s {cycles / 1e3:8.0f} k cycles")


def make_lists(drive, gen):
    """The lists of the comparisons: gen_filelist's 1 MB and 10 MB, and a
    one-line list."""
    for name, size in (("G1M.LST", "1M"), ("G10M.LST", "10M")):
        with open(os.path.join(drive, name), "wb") as out:
            subprocess.run([gen, size, "1"], stdout=out, check=True)
    with open(os.path.join(drive, "ONE.LST"), "wb") as out:
        out.write(b"FELDO.ZIP".ljust(34) + b"The one entry of the list\r\n")


def main():
    build, gen = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="feldo-dos-bench-", dir=sys.argv[3] if len(sys.argv) > 3 else None)
    try:
        drive = os.path.join(work, "c")
        os.mkdir(drive)
        for program in ("FELDO.EXE", "IOFLOOR.EXE", "FARACC.EXE"):
            shutil.copy(os.path.join(build, program), drive)
        make_lists(drive, gen)
        against_floor(work, drive, "max", "cycles=max")
        against_floor(work, drive, FLAT_OUT, f"flat out (cycles={FLAT_OUT})")
        emulated_work(work, drive)
        for name in ("G1M.LST", "G10M.LST", "ONE.LST"):
            os.remove(os.path.join(drive, name))
        starts = [session_seconds(work, drive, None) for _ in range(3)]
        print(f"DOSBox session that runs nothing: {statistics.median(starts):.2f} s (median of 3)")

        cases = []
        lines = ["@echo off"]
        for name, size in LISTS:
            make_list(os.path.join(drive, name), size)
            for buffer in BUFFERS:
                for out in ("OUT.CAT", "NUL"):
                    report = f"R{len(cases):02}.TXT"
                    cases.append((size, buffer, out, report))
                    lines.append(f"IOFLOOR {name} {out} {buffer} {rounds(size, buffer)} {report}")
        lines.append(f"FARACC {FAR_ROUNDS} FAR.TXT")
        with open(os.path.join(drive, "BENCH.BAT"), "w", newline="") as batch:
            batch.write("\r\n".join(lines) + "\r\n")
        seconds = session_seconds(work, drive, "BENCH.BAT")

        print(f"{'list':>6} {'buffer':>7} {'read and write':>16} {'read alone':>12}")
        results = {}
        for size, buffer, out, report in cases:
            with open(os.path.join(drive, report)) as text:
                fields = dict(field.split("=") for field in text.read().split())
            if int(fields["bytes"]) != size:
                raise SystemExit(f"{report}: {fields['bytes']} bytes moved, not {size}")
            per_round = int(fields["ticks"]) / TICKS_PER_SECOND / rounds(size, buffer)
            results[(size, buffer, out)] = per_round
        for _, size in LISTS:
            for buffer in BUFFERS:
                both = results[(size, buffer, "OUT.CAT")]
                read = results[(size, buffer, "NUL")]
                mb = size / (1 << 20)
                print(f"{mb:4.0f} MB {buffer:7} {both:7.3f} s {mb / both:5.1f} MB/s "
                      f"{read:7.3f} s {mb / read:4.1f} MB/s")
        with open(os.path.join(drive, "FAR.TXT")) as text:
            fields = dict(field.split("=") for field in text.read().split())
        megabytes = FAR_ROUNDS * 32000 / 1e6
        print(f"Looking at {megabytes:.1f} MB for line ends, 32,000 bytes at a time:")
        for key, what in (("near", "byte by byte in the data group"),
                          ("gs", "byte by byte beyond it, through GS"),
                          ("window", "copied into the data group 4,000 bytes at a time"),
                          ("scan", "REPNE SCASB beyond it")):
            taken = int(fields[key]) / TICKS_PER_SECOND
            print(f"  {what:50} {taken:5.2f} s")
        print(f"(the session with every case: {seconds:.1f} s)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
