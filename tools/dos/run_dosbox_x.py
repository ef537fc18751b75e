#!/usr/bin/env python3
"""The DOS suite's second emulator (tools/test-dos.sh runs it): FELDO.EXE in
DOSBox-X, built to WebAssembly and run headless by Node from the npm package
"emulators", on machines DOSBox 0.74 cannot be: a 286, an 8086, DOS 2.10, a
monochrome card and a Hercules card; and on a 386 with a colour card, under
DOSBox-X's stricter segment limits, the conversions of run_tests.py, the
statuses of a missing list, an empty list and a missing folder, and the
banner.

Each machine is one session (tools/dos/dosbox_x_session.js, one Node process
each, the sessions side by side): its cases run through one batch file as in
run_tests.py, the exit statuses read back through IF ERRORLEVEL chains, and
what the session left on C: is checked here: catalogs against the Linux
build's, the screen as SCRDUMP.EXE copied it from screen memory, and what DOS
wrote on standard output. SCRDUMP.EXE needs a 386: on the 286 and the 8086
the refusal is read from standard output, which is the console there.

usage: run_dosbox_x.py BUILD_DIR HOST_FELDO EMULATORS_DIST
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

import run_tests
from run_tests import Case, expect

SESSION_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dosbox_x_session.js")
# Far more than any session takes; a machine that hangs ends there.
SESSION_LIMIT = 60

NEEDS_386 = "This program needs a 386 or later."
NEEDS_DOS3 = "This program needs MS-DOS 3.0 or later."
# On a monochrome card: the normal and the bright attribute.
NORMAL, BRIGHT = 0x07, 0x0F

SAMPLE_LIST = "FILES.LST"
# The files a session has besides the ones given to every session: its
# batch file and what DOS wrote on standard output.
SESSION_FILES = {"CASES.BAT", "STDOUT.LOG"}


class Session:
    """One machine: DOSBox-X's settings for it, by section, and its cases."""

    def __init__(self, name, settings, cases):
        self.name = name
        self.settings = settings
        self.cases = cases

    def config(self):
        sections = {"cpu": ["cycles=max"]}
        for section, lines in self.settings.items():
            sections.setdefault(section, []).extend(lines)
        text = "".join(f"[{section}]\n" + "".join(f"{line}\n" for line in lines)
                       for section, lines in sections.items())
        return text + "[autoexec]\nmount c .\nc:\ncall CASES.BAT\necho FELDO-SESSION-END\n"

    def batch(self):
        lines = ["@echo off"]
        for number, case in enumerate(self.cases):
            lines += case.before + [case.program, f"call STATUS.BAT S{number:02}.TXT"]
            lines += case.after
        return "\r\n".join(lines) + "\r\n"


# --- The checks ---

def stdout_lines(o):
    return o.file("STDOUT.LOG").decode("cp437").replace("\r\n", "\n").split("\n")


def refused(line, given):
    """The refusal's line on standard output (the console), once; of the
    files `given`, none changed or removed, and no file made."""
    def check(o):
        count = stdout_lines(o).count(line)
        expect(count == 1, f"{line!r} shown {count} times")
        left = {name: o.file(name) for name in files_in(o.folders["c"])
                if name not in SESSION_FILES and not is_status_file(name)}
        expect(set(left) == set(given), f"files made or removed: "
               f"{sorted(set(left) ^ set(given))}")
        changed = sorted(name for name in given if left[name] != given[name])
        expect(not changed, f"files changed: {changed}")
    return check


def colour_banner(screen_name):
    """The banner in its colours, then the completion line."""
    def check(o):
        screen = o.screen(screen_name)
        run_tests.expect_banner(screen, screen_name)
        run_tests.expect_text(screen, run_tests.PROGRESS_ROW, run_tests.DONE,
                              run_tests.LIGHT_GREEN, screen_name)
    return check


def monochrome_banner(screen_name):
    """The banner's and the completion line's text; every cell of the screen
    normal or bright (none underlined, as foreground 1 is there), the
    banner's rows and the completion line bright."""
    def check(o):
        screen = o.screen(screen_name)
        rows = screen.rows()
        expect(rows[1] == run_tests.TITLE and rows[2] == run_tests.PURPOSE and len(rows[3]) == 42,
               f"the banner reads {rows[:5]}")
        expect(rows[run_tests.PROGRESS_ROW] == run_tests.DONE.rstrip(),
               f"the completion line reads {rows[run_tests.PROGRESS_ROW]!r}")
        shown = set()
        for row in range(screen.height):
            shown |= screen.attributes(row)
        expect(shown <= {NORMAL, BRIGHT}, f"attributes {sorted(map(hex, shown))} on the screen")
        for row in (1, 2, 3, run_tests.PROGRESS_ROW):
            text = rows[row]
            cells = {screen.attributes(row, i, 1).pop() for i, c in enumerate(text) if c != " "}
            expect(cells == {BRIGHT}, f"row {row} in {sorted(map(hex, cells))}, not bright")
    return check


def files_in(folder):
    """The names of the files under `folder`, as DOS writes them."""
    names = []
    for top, _, files in os.walk(folder):
        relative = os.path.relpath(top, folder)
        for name in files:
            path = name if relative == "." else os.path.join(relative, name)
            names.append(path.replace(os.sep, "\\"))
    return names


def is_status_file(name):
    return len(name) == 7 and name.startswith("S") and name.endswith(".TXT")


# --- The sessions ---

def host_status(host, arguments, work):
    """The Linux build's exit status for these arguments, run in `work`."""
    return subprocess.run([host] + arguments, cwd=work, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def sessions(expected, given):
    conversions = [Case(name, f"FELDO C{n:02}.LST C{n:02}.CAT", None,
                        run_tests.converts(name, f"C{n:02}.LST", f"C{n:02}.CAT"))
                   for n, (name, _) in enumerate(run_tests.CONVERSIONS)]
    colour = conversions + [
        Case("the sample list, the banner and the completion line read from the screen",
             f"FELDO {SAMPLE_LIST} SAMPLE.CAT", None,
             run_tests.all_of(run_tests.converts("", SAMPLE_LIST, "SAMPLE.CAT"),
                              colour_banner("BANNER.BIN")),
             before=["SCRDUMP /T 25"], after=["SCRDUMP BANNER.BIN"]),
        Case("a missing list", "FELDO NOSUCH.LST NOSUCH.CAT", expected["missing list"],
             run_tests.absent("NOSUCH.CAT")),
        Case("an empty list", "FELDO EMPTY.LST EMPTY.CAT", None,
             run_tests.converts("", "EMPTY.LST", "EMPTY.CAT")),
        Case("a missing folder", f"FELDO {SAMPLE_LIST} NODIR\\X.CAT", expected["missing folder"],
             run_tests.absent("NODIR")),
        # DOSBox-X's table of open files, as DOSBox 0.74's, tells a file
        # standard output was redirected to.
        Case("the catalog as standard output: 55", f"FELDO {SAMPLE_LIST} SAMEOUT.TXT > SAMEOUT.TXT",
             55),
    ]
    table = [Session("a 386 or later, a colour card", {}, colour)]
    for machine in ("mda", "hercules"):
        table.append(Session(f"machine={machine}", {"dosbox": [f"machine={machine}"]}, [
            Case(f"machine={machine}: the sample list converted, the banner neither underlined "
                 "nor in colour", f"FELDO {SAMPLE_LIST} MONO.CAT", None,
                 run_tests.all_of(run_tests.converts("", SAMPLE_LIST, "MONO.CAT"),
                                  monochrome_banner("MONO.BIN")),
                 before=["SCRDUMP /T 25"], after=["SCRDUMP MONO.BIN"])]))
    for cpu in ("286", "8086"):
        table.append(Session(f"cputype={cpu}", {"cpu": [f"cputype={cpu}", "core=normal"]}, [
            Case(f"cputype={cpu}: refused with 1, \"{NEEDS_386}\"",
                 f"FELDO {SAMPLE_LIST} REFUSED.CAT", 1, refused(NEEDS_386, given))]))
    table.append(Session("DOS 2.10", {"dos": ["ver=2.10"]}, [
        Case(f"DOS 2.10: refused with 1, \"{NEEDS_DOS3}\"", f"FELDO {SAMPLE_LIST} REFUSED.CAT",
             1, refused(NEEDS_DOS3, given))]))
    return table


def given_files(build):
    """The files every session's C: starts with, but its batch file."""
    files = {}
    for program in ("FELDO.EXE", "SCRDUMP.EXE"):
        with open(os.path.join(build, program), "rb") as data:
            files[program] = data.read()
    files.update({f"C{n:02}.LST": data for n, (_, data) in enumerate(run_tests.CONVERSIONS)})
    files[SAMPLE_LIST] = run_tests.SAMPLE
    files["EMPTY.LST"] = b""
    files["STATUS.BAT"] = run_tests.exit_status_batch().encode()
    return files


def run_session(session, files, dist, work):
    """Runs a session in its own folders under `work`; gives the output
    folder, Node's status and the seconds it took."""
    folder = os.path.join(work, f"session{id(session)}")
    given = os.path.join(folder, "in")
    os.makedirs(given)
    for name, data in dict(files, **{"CASES.BAT": session.batch().encode()}).items():
        with open(os.path.join(given, name), "wb") as out:
            out.write(data)
    config = os.path.join(folder, "dosbox-x.conf")
    with open(config, "w") as out:
        out.write(session.config())
    output = os.path.join(folder, "out")
    started = time.monotonic()
    with open(os.path.join(folder, "node.log"), "w") as log:
        try:
            status = subprocess.run(["node", SESSION_SCRIPT, dist, config, given, output,
                                     str(SESSION_LIMIT)], stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT,
                                    timeout=SESSION_LIMIT + 30).returncode
        except subprocess.TimeoutExpired:
            # Node itself stopped answering; subprocess.run has ended it.
            status = 124
    return output, status, time.monotonic() - started, os.path.join(folder, "node.log")


def check_session(session, output, status, log, expected):
    """Prints a line for each of the session's cases; gives (passed, failed)."""
    if status != 0:
        what = "did not end in time" if status == 124 else f"ended with status {status}"
        with open(log) as text:
            sys.stderr.write(text.read())
        done = sum(os.path.exists(os.path.join(output, f"S{n:02}.TXT"))
                   for n in range(len(session.cases)))
        for case in session.cases:
            print(f"FAILED: {case.name}: the session {what} ({done} cases finished)")
        return 0, len(session.cases)
    outcome = run_tests.Outcome({"c": output}, {}, expected)
    passed = failed = 0
    for number, case in enumerate(session.cases):
        try:
            found = outcome.file(f"S{number:02}.TXT").decode().strip()
            want = case.status if case.status is not None else expected[case.program.split()[1]][0]
            expect(found == str(want), f"exit status {found}, not {want}")
            if case.check:
                case.check(outcome)
            passed += 1
            print(f"ok: {case.name}")
        except (AssertionError, OSError, KeyError, ValueError, IndexError) as error:
            failed += 1
            print(f"FAILED: {case.name}: {error}")
    return passed, failed


def main():
    build, host, dist = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    work = tempfile.mkdtemp(prefix="feldo-dosbox-x-")
    try:
        files = given_files(build)
        expected = {name: run_tests.host_run(host, data, work)
                    for name, data in files.items() if name.endswith(".LST")}
        expected["missing list"] = host_status(host, ["NOSUCH.LST", "NOSUCH.CAT"], work)
        with open(os.path.join(work, SAMPLE_LIST), "wb") as out:
            out.write(run_tests.SAMPLE)
        expected["missing folder"] = host_status(host, [SAMPLE_LIST, "NODIR/X.CAT"], work)
        table = sessions(expected, files)
        started = time.monotonic()
        workers = min(len(table), len(os.sched_getaffinity(0)))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            runs = list(pool.map(lambda s: run_session(s, files, dist, work), table))
        seconds = time.monotonic() - started
        passed = failed = 0
        for session, (output, status, _, log) in zip(table, runs):
            counts = check_session(session, output, status, log, expected)
            passed += counts[0]
            failed += counts[1]
        each = ", ".join(f"{s.name} {r[2]:.1f} s" for s, r in zip(table, runs))
        print(f"test-dos: {len(table)} DOSBox-X sessions, {workers} at a time, in {seconds:.1f} s "
              f"({each})")
        print(f"{passed} passed, {failed} failed")
        return 0 if failed == 0 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
