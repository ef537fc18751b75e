#!/usr/bin/env python3
"""The DOS suite (tools/test-dos.sh runs it): every case of the table below
in one headless DOSBox session, through one generated batch file, then each
checked here on the host: the exit status (read back through a chain of IF
ERRORLEVEL lines), the reports and files the programs wrote, and the screen
and cursor as SCRDUMP.EXE copied them from screen memory, after a run or
during it.

usage: run_tests.py BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

# The colour text screen as SCRDUMP.EXE writes it: 80x25 cells of character
# and attribute, then the cursor's row, column and shape (a little-endian
# word: start line high, end line low).
COLUMNS, ROWS = 80, 25


class Screen:
    def __init__(self, data):
        if len(data) != 4004:
            raise ValueError(f"a screen copy of {len(data)} bytes")
        self.data = data
        self.cursor = (data[4000], data[4001])
        self.shape = data[4002] | data[4003] << 8

    def text(self, row, column, count):
        at = (row * COLUMNS + column) * 2
        return bytes(self.data[at:at + 2 * count:2]).decode("cp437")

    def attributes(self, row, column, count):
        at = (row * COLUMNS + column) * 2 + 1
        return set(self.data[at:at + 2 * count:2])


def report(path):
    """A program's name=value lines; 'fail' may come more than once."""
    values = {"fail": []}
    with open(path, "rb") as lines:
        for line in lines.read().decode("cp437").split("\r\n"):
            if "=" in line:
                name, value = line.split("=", 1)
                if name == "fail":
                    values["fail"].append(value)
                else:
                    values[name] = value
    return values


# What a checker gets: the case's folder on the host (drive C:), and the
# floppy image's files (drive A:) through mtools.
class Outcome:
    def __init__(self, folder, floppy):
        self.folder = folder
        self.floppy = floppy

    def file(self, name):
        with open(os.path.join(self.folder, name), "rb") as data:
            return data.read()

    def report(self, name):
        return report(os.path.join(self.folder, name))

    def screen(self, name):
        return Screen(self.file(name))

    def floppy_file(self, name):
        return subprocess.run(["mtype", "-i", self.floppy, "::" + name], capture_output=True,
                              check=True).stdout


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def clean(values):
    expect(values["fail"] == [], f"failed checks: {values['fail']}")
    expect(values.get("end") == "ok", "the report does not end")


def smoke_bytes():
    return bytes((i * 7) & 0xFF for i in range(600))


def far_bytes():
    data = bytearray(b"x" * 32767)
    data[5] = ord("Q")
    data[32760:32767] = b"abcdefg"
    return bytes(data)


def check_all(outcome, tail, report_name):
    values = outcome.report(report_name)
    clean(values)
    expect(values["tail"] == f"[{tail}]", f"command tail {values['tail']!r}")
    expected = {"video": "3 80", "file_info": "0002", "stdout_info": "80D3", "nul_info": "8084",
                "missing": "2", "no_path": "3", "true_name": "C:\\DATA.OUT", "drive": "2",
                "directory": "", "dos": "5.0"}
    for name, value in expected.items():
        expect(values.get(name) == value, f"{name}={values.get(name)!r}, not {value!r}")
    expect(outcome.file("DATA.OUT") == smoke_bytes(), "DATA.OUT's bytes")
    expect(outcome.file("FAR.OUT") == far_bytes(), "FAR.OUT's bytes")
    return values


def check_screen_done(screen, tail):
    """The screen the 'all' mode leaves, its static destructor's mark
    included."""
    expect(screen.text(0, 0, 11) == "smoke done " and screen.attributes(0, 0, 11) == {0x2F},
           f"banner {screen.text(0, 0, 11)!r} {screen.attributes(0, 0, 11)}")
    expect(screen.text(0, 20, len(tail)) == tail and screen.attributes(0, 20, len(tail)) == {0x4E},
           f"tail on the screen {screen.text(0, 20, len(tail))!r}")
    # Rows 1-24 were written with "row N", then scrolled up by two.
    for row in range(1, 23):
        label = f"row {row + 2}"
        expect(screen.text(row, 0, len(label)) == label, f"row {row}: {screen.text(row, 0, 10)!r}")
        expect(screen.attributes(row, 0, len(label)) == {0x07 + (row + 2) % 8},
               f"row {row}'s attribute {screen.attributes(row, 0, len(label))}")
    expect(screen.text(23, 0, 80) == " " * 80 and screen.attributes(23, 0, 80) == {0x1E},
           "row 23 cleared by the scroll")
    expect(screen.text(24, 0, 79) == " " * 79 and screen.attributes(24, 0, 79) == {0x1E},
           "row 24 cleared by the scroll")
    expect(screen.text(24, 79, 1) == "$" and screen.attributes(24, 79, 1) == {0x2F},
           "the static destructor's mark")
    expect(screen.cursor == (12, 34), f"cursor at {screen.cursor}")
    expect(screen.shape == 0x0607, f"cursor shape {screen.shape:04X}")


def check_screen_running(screen):
    expect(screen.text(0, 0, 11) == "feldo smoke" and screen.attributes(0, 0, 11) == {0x1F},
           f"banner mid-run {screen.text(0, 0, 11)!r}")
    expect(screen.cursor == (12, 34), f"cursor mid-run at {screen.cursor}")


TAIL = " 42 all R1.TXT  two   blanks"

# The cases, in the session's order: a name, the batch lines before the
# program, the program, the status it must end with (read right after it),
# the lines after it, and a check of what the case left. The vectors the
# hooks take must be found as they were by every run that has no SCRDUMP
# resident beneath it.
CASES = [
    ("command tail, screen, files, far memory, run time, hooks",
     ["SCRDUMP /R 6"], "SMOKE" + TAIL, 42, ["SCRDUMP AFTER1.BIN", "SCRDUMP /W MID1.BIN"],
     lambda o: (check_all(o, TAIL, "R1.TXT"), check_screen_done(o.screen("AFTER1.BIN"), TAIL),
                check_screen_running(o.screen("MID1.BIN")))),
    ("a second run after the first", [], "SMOKE 0 all R2.TXT", 0, [],
     lambda o: check_all(o, " 0 all R2.TXT", "R2.TXT")),
    ("exit status 255; far memory to the last block", [], "SMOKE 255 nomem R3.TXT", 255, [],
     lambda o: (clean(r := o.report("R3.TXT")),
                expect(int(r["far_blocks"]) >= 10, f"{r['far_blocks']} far blocks of 32 KB"),
                expect(r["far_error"] == "8", f"far_error={r['far_error']}"))),
    ("out of memory with the hooks in place", [], "SMOKE 0 fatal R4.TXT", 14,
     ["SCRDUMP AFTER4.BIN"],
     lambda o: expect(any("feldo: out of memory" in o.screen("AFTER4.BIN").text(row, 0, COLUMNS)
                          for row in range(ROWS)), "no \"feldo: out of memory\" on the screen")),
    ("Ctrl-C during a run", ["SCRDUMP /R 1 9"], "SMOKE 3 break R5.TXT", 3, [],
     lambda o: expect(o.report("R5.TXT")["break"] in ("key", "dos"),
                      f"break={o.report('R5.TXT')['break']}")),
    # SCRDUMP finds its resident part only if INT 1Ch leads to it again.
    ("the timer hook removed after Ctrl-C", [], "SCRDUMP /W MID5.BIN", 0, [], None),
    ("Ctrl-Break during a run", ["SCRDUMP /R 1 9 B"], "SMOKE 4 break R6.TXT", 4, [],
     lambda o: expect(o.report("R6.TXT")["break"] in ("key", "dos"),
                      f"break={o.report('R6.TXT')['break']}")),
    ("the timer hook removed after Ctrl-Break", [], "SCRDUMP /W MID6.BIN", 0, [], None),
    ("a full disk", [], "SMOKE 0 fill R7.TXT A:\\FULL.OUT", 0, [],
     lambda o: (clean(r := o.report("R7.TXT")),
                expect(r["fill_error"] == "0", f"fill_error={r['fill_error']}"),
                # 2,847 clusters of 512 bytes, all of them.
                expect(r["filled"] == "1457664", f"filled={r['filled']}"),
                expect(o.floppy_file("FULL.OUT") == b"F" * 1457664, "FULL.OUT on the floppy"))),
    ("a last run after all the others", [], "SMOKE 0 all R9.TXT", 0, [],
     lambda o: check_all(o, " 0 all R9.TXT", "R9.TXT")),
]
PLAIN_RUNS = ["R2.TXT", "R3.TXT", "R4.TXT", "R7.TXT", "R9.TXT"]

DOSBOX_CONF = """\
[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=dynamic
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
"""


def exit_status_batch():
    """STATUS.BAT FILE writes the exit status of the program run last."""
    lines = ["@echo off"]
    lines += [f"if errorlevel {n} goto s{n}" for n in range(255, 0, -1)]
    lines += ["echo 0>%1", "goto end"]
    for n in range(255, 0, -1):
        lines += [f":s{n}", f"echo {n}>%1", "goto end"]
    lines += [":end"]
    return "\r\n".join(lines) + "\r\n"


def main():
    build = sys.argv[1]
    work = tempfile.mkdtemp(prefix="feldo-dos-")
    try:
        drive = os.path.join(work, "c")
        os.mkdir(drive)
        for program in ("SMOKE.EXE", "SCRDUMP.EXE"):
            shutil.copy(os.path.join(build, program), drive)
        floppy = os.path.join(work, "floppy.img")
        subprocess.run(["mkfs.fat", "-C", floppy, "1440"], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(drive, "STATUS.BAT"), "w", newline="") as batch:
            batch.write(exit_status_batch())
        lines = ["@echo off"]
        for number, (_, before, program, _, after, _) in enumerate(CASES):
            lines += before + [program, f"call STATUS.BAT S{number:02}.TXT"] + after
        with open(os.path.join(drive, "CASES.BAT"), "w", newline="") as batch:
            batch.write("\r\n".join(lines) + "\r\n")
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as out:
            out.write(DOSBOX_CONF)
        # DOSBox writes its own configuration into $HOME: the work folder.
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                           HOME=work)
        started = time.monotonic()
        with open(os.path.join(work, "dosbox.log"), "w") as log:
            session = subprocess.run(
                ["timeout", "-k", "5", "60", "dosbox", "-conf", conf,
                 "-c", f"mount c {drive}", "-c", f"imgmount a {floppy} -t floppy",
                 "-c", "c:", "-c", "call CASES.BAT", "-c", "exit"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=environment)
        seconds = time.monotonic() - started
        if session.returncode != 0:
            with open(os.path.join(work, "dosbox.log")) as log:
                sys.stderr.write(log.read())
            # The first case without its status is where the machine stopped.
            done = [n for n in range(len(CASES)) if os.path.exists(os.path.join(drive, f"S{n:02}.TXT"))]
            stuck = next((name for n, (name, *_) in enumerate(CASES) if n not in done), "none")
            what = "ran out of time" if session.returncode == 124 else f"ended with status {session.returncode}"
            print(f"test-dos: DOSBox {what}; {len(done)} of {len(CASES)} cases finished, "
                  f"the first unfinished: {stuck}", file=sys.stderr)
            print(f"0 passed, {len(CASES)} failed")
            return 1

        outcome = Outcome(drive, floppy)
        passed = failed = 0
        for number, (name, _, _, status, _, check) in enumerate(CASES):
            try:
                found = outcome.file(f"S{number:02}.TXT").decode().strip()
                expect(found == str(status), f"exit status {found}, not {status}")
                if check:
                    check(outcome)
                passed += 1
                print(f"ok: {name}")
            except (AssertionError, OSError, KeyError, ValueError) as error:
                failed += 1
                print(f"FAILED: {name}: {error}")
        try:
            vectors = {run: outcome.report(run).get("vectors") for run in PLAIN_RUNS}
            expect(len(set(vectors.values())) == 1, f"vectors as found: {vectors}")
            passed += 1
            print("ok: the interrupt vectors as every run found them")
        except (AssertionError, OSError) as error:
            failed += 1
            print(f"FAILED: the interrupt vectors: {error}")
        print(f"test-dos: one DOSBox session of {seconds:.1f} s")
        print(f"{passed} passed, {failed} failed")
        return 0 if failed == 0 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
