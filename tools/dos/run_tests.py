#!/usr/bin/env python3
"""The DOS suite (tools/test-dos.sh runs it): FELDO.EXE in one headless
DOSBox session, every case of the tables below through one generated batch
file, then each checked here on the host: the exit status (read back
through a chain of IF ERRORLEVEL lines), the catalogs (byte for byte
against what the Linux build writes from the same list, and its exit
status), the screen and cursor as SCRDUMP.EXE copied them from screen
memory after a run or during it, the files on two FAT floppy images, and
the interrupt vectors before and after the runs.

DOSBox raises no critical error and has memory to spare: FAULT.EXE, resident
below FELDO.EXE, makes a DOS call meet a drive's error as DOS would report
it (INT 24h, then error 83), or a plain DOS error, or holds memory. DOSBox's
shell drops the blanks at the end of a command: TAIL.EXE runs FELDO.EXE with
a command tail byte for byte.

usage: run_tests.py BUILD_DIR HOST_FELDO
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import dosbox

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The colour text screen as SCRDUMP.EXE writes it: 80x25 cells of character
# and attribute, then the cursor's row, column and shape (a little-endian
# word: start line high, end line low).
COLUMNS, ROWS = 80, 25
HIDDEN_CURSOR = 0x2000

# The banner's colours and the program's others, as attribute bytes on black.
BRIGHT_WHITE, LIGHT_CYAN, LIGHT_BLUE, LIGHT_GREY = 0x0F, 0x0B, 0x09, 0x07
LIGHT_RED, LIGHT_GREEN = 0x0C, 0x0A

TITLE = "Feldoplex! v1.0"
PURPOSE = "- Converts a TriBBS binary file list to catalog format, for 3vuDuvadev"
USAGE = [
    "Syntax:",
    "        FELDO filelist catalog",
    "",
    "              where \"filelist\" is the name of the TriBBS file list",
    "                 and \"catalog\" is the name of your catalog.",
    "",
    "If \"filelist\" isn't specified, FILES.LST is assumed. Enter FELDO alone for help.",
    "",
]
LABEL = " working  "
DONE = "   Done!" + " " * 25
INTERRUPTED = "feldo: Interrupted by Ctrl-C or Ctrl-Break (the catalog is as it was)"
# The rows a run started at the top of a cleared screen uses: the banner's
# five, then the progress row.
PROGRESS_ROW = 5


class Screen:
    def __init__(self, data):
        if len(data) not in (4004, 8004):
            raise ValueError(f"a screen copy of {len(data)} bytes")
        self.data = data
        self.height = (len(data) - 4) // (2 * COLUMNS)
        self.cursor = (data[-4], data[-3])
        self.shape = data[-2] | data[-1] << 8

    def text(self, row, column=0, count=COLUMNS):
        at = (row * COLUMNS + column) * 2
        return bytes(self.data[at:at + 2 * count:2]).decode("cp437")

    def attributes(self, row, column=0, count=COLUMNS):
        at = (row * COLUMNS + column) * 2 + 1
        return set(self.data[at:at + 2 * count:2])

    def rows(self):
        return [self.text(row).rstrip() for row in range(self.height)]


def expect(condition, what):
    if not condition:
        raise AssertionError(what)


def expect_text(screen, row, text, attribute, what):
    shown = screen.text(row, 0, len(text))
    expect(shown == text, f"{what}: row {row} shows {screen.text(row).rstrip()!r}")
    if text.strip():
        cells = {screen.attributes(row, i, 1).pop() for i, c in enumerate(text) if c != " "}
        expect(cells == {attribute}, f"{what}: row {row} in {sorted(map(hex, cells))}")


def expect_banner(screen, what, top=0):
    expect(screen.text(top).strip() == "", f"{what}: the banner's first line is not empty")
    expect_text(screen, top + 1, TITLE, BRIGHT_WHITE, what)
    expect_text(screen, top + 2, PURPOSE, LIGHT_CYAN, what)
    notice = screen.text(top + 3).rstrip()
    expect(len(notice) == 42, f"{what}: a notice of {len(notice)} characters: {notice!r}")
    expect_text(screen, top + 3, notice, LIGHT_BLUE, what)
    expect(screen.text(top + 4).strip() == "", f"{what}: no empty line after the banner")


def expect_usage(screen, first, what):
    for i, line in enumerate(USAGE):
        expect_text(screen, first + i, line.ljust(COLUMNS) if line else " " * COLUMNS,
                    LIGHT_GREY, what)


def expect_label(screen, star, what):
    """The progress row as a failing pass or an interrupt leaves it: the label
    and the star in `star` (a column from 0), or any one column or none."""
    expect_text(screen, PROGRESS_ROW, LABEL, LIGHT_RED, what)
    stars = [c for c in range(10, 17) if screen.text(PROGRESS_ROW, c, 1) == "*"]
    expect(screen.text(PROGRESS_ROW, 10, 7).replace("*", " ") == " " * 7,
           f"{what}: the star's columns hold {screen.text(PROGRESS_ROW, 10, 7)!r}")
    if star is not None:
        expect(stars == [star], f"{what}: stars in columns {stars}, not {star}")
    else:
        expect(len(stars) <= 1, f"{what}: stars in columns {stars}")
    for c in stars:
        expect(screen.attributes(PROGRESS_ROW, c, 1) == {LIGHT_RED}, f"{what}: the star's colour")
    expect("Done!" not in screen.text(PROGRESS_ROW), f"{what}: a completion line")


class Outcome:
    """What a checker gets: the drives' folders on the host (C:, D:), the
    floppy images (A:, B:) through mtools, and the expected catalogs."""

    def __init__(self, folders, floppies, expected):
        self.folders = folders
        self.floppies = floppies
        self.expected = expected

    def file(self, name, drive="c"):
        with open(os.path.join(self.folders[drive], *name.split("\\")), "rb") as data:
            return data.read()

    def exists(self, name, drive="c"):
        return os.path.exists(os.path.join(self.folders[drive], *name.split("\\")))

    def screen(self, name):
        return Screen(self.file(name))

    def floppy_file(self, drive, name):
        return subprocess.run(["mtype", "-i", self.floppies[drive], "::" + name],
                              capture_output=True, check=True).stdout


# --- The lists ---

def generated_list(size, seed):
    """Entries and continuation lines of a file list's look, of many lengths,
    with tabs and 8-bit bytes among them; cut to the size, so that the last
    line has no line end."""
    rnd = random.Random(seed)
    words = [b"game", b"utility", b"door", b"BBS", b"archive", b"VGA", b"shareware", b"the",
             b"for", b"with", b"\x84rger", b"caf\x82", b"\x9b5", b"v2.1", b"1994", b"\tdemo"]
    out = bytearray()
    number = 0
    while len(out) < size:
        number += 1
        name = b"F%05d.%s" % (number, rnd.choice([b"ZIP", b"ARJ", b"LZH", b"TXT"]))
        fields = b"%-22s" % (b"%d  %02d-%02d-95" % (rnd.randrange(1 << 20), rnd.randrange(1, 13),
                                                    rnd.randrange(1, 29)))
        text = b" ".join(rnd.choice(words) for _ in range(rnd.randrange(0, 24)))
        out += name.ljust(12) + fields + text + b"\r\n"
        for _ in range(rnd.choice([0, 0, 1, 2])):
            out += b" " * 34 + b" ".join(rnd.choice(words) for _ in range(rnd.randrange(1, 12)))
            out += b"\r\n"
    return bytes(out[:size])


LONGEST = 32766
# The edge cases of the conversion: a name and the list's bytes. The Linux
# build's exit status and catalog for the same bytes are what FELDO.EXE
# must give.
EDGES = [
    ("the worked example", b"ARCADE.ZIP  " + b"x" * 22 + b"Arcade games, VGA\r\n" + b" " * 34 +
     b"Needs 640K of memory\r\nREADME.TXT\r\n"),
    ("lines ended by a lone CR", b"A.ZIP\rB.ZIP\r\n C\r"),
    ("lines ended by LF alone", b"A.ZIP" + b" " * 29 + b"one\nB.ZIP\nC.ZIP\n"),
    ("a stray LF after a line end", b"A.ZIP\r\n\nB.ZIP\r\n"),
    ("LF and CR inside a line", b"a\n\rb\r\nc\n\n\rd\r\n"),
    ("NUL bytes", b"AR\0CADE.ZIP\r\n\0\0X\0\r\n\0"),
    ("a Ctrl-Z inside a line", b"A.ZIP\r\nB.Z\x1aIP\r\nC.ZIP\r\n"),
    ("a Ctrl-Z after the last line", b"A.ZIP\r\n\x1aB.ZIP\r\n"),
    ("a Ctrl-Z first", b"\x1aA.ZIP\r\n"),
    ("an empty list", b""),
    ("only a line end", b"\r\n"),
    ("two line ends at the end", b"A.ZIP\r\n\r\n"),
    ("8-bit bytes", bytes(range(0x80, 0x100)) + b"\r\n " + bytes(range(0xFF, 0x7F, -1)) + b"\r\n"),
    ("a last line without its end", b"A.ZIP\r\nLAST.ZIP" + b" " * 26 + b"its text"),
    ("a tab in the name", b"GO\t1.ZIP    " + b"y" * 22 + b"text\r\n"),
    ("a continuation line first", b" " * 34 + b"more\r\nA.ZIP\r\n"),
    ("lines of 34 and 35 bytes", b"E" * 34 + b"\r\n" + b"F" * 35 + b"\r\n"),
    ("a description of 300 bytes", b"LONG.ZIP" + b" " * 26 + b"d" * 300 + b"\r\n"),
    ("a line of 32,766 bytes", b"A.ZIP\r\n" + b"L" * LONGEST + b"\r\nNEXT.ZIP\r\n"),
    ("a line of 32,766 bytes and no line end", b"L" * LONGEST),
    ("a line of 32,767 bytes", b"A.ZIP\r\n" + b"L" * (LONGEST + 1) + b"\r\nB.ZIP\r\n"),
    ("a line of 32,766 bytes with NULs beyond", b"L" * LONGEST + b"\0" * 100 + b"\r\n"),
    ("a line of 32,767 bytes of LF and CR", b"\n" * LONGEST + b"\r\r\n"),
    ("lines across the buffers", b"".join(b"B%05d.ZIP%s\r\n" % (i, b"b" * (i * 37 % 900))
                                          for i in range(400))),
]


def real_lists():
    folder = os.path.join(REPO, "test", "fixtures", "real")
    names = sorted(n for n in os.listdir(folder) if n.endswith(".lst"))
    return [(f"the real list {n}", open(os.path.join(folder, n), "rb").read()) for n in names]


def host_output(host, names, work):
    """What the Linux build writes on standard output when it is a file."""
    return subprocess.run([host] + names, cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True).stdout


def host_run(host, data, work):
    """The Linux build's exit status and catalog (None when it wrote none)."""
    listed = os.path.join(work, "host.lst")
    catalog = os.path.join(work, "host.cat")
    with open(listed, "wb") as out:
        out.write(data)
    if os.path.exists(catalog):
        os.remove(catalog)
    status = subprocess.run([host, listed, catalog], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    if not os.path.exists(catalog):
        return status, None
    with open(catalog, "rb") as data_in:
        return status, data_in.read()


# --- The cases ---

class Case:
    """A case of the session: batch lines before its program, the program
    (whose exit status is read right after it), the status it must give,
    lines after it, and a check of what it left."""

    def __init__(self, name, program, status, check=None, before=(), after=(), directory=""):
        self.name = name
        self.program = program
        self.status = status
        self.check = check
        self.before = list(before)
        self.after = list(after)
        # Where the program runs, relative to C:\ (STATUS.BAT is found from there).
        self.directory = directory


def converts(name, listed, catalog):
    """The catalog and the exit status are the Linux build's for the list."""
    def check(o):
        want = o.expected[listed]
        got = o.file(catalog) if o.exists(catalog) else None
        expect(got == want[1], f"the catalog differs from the Linux build's "
               f"({'none' if got is None else len(got)} bytes, not "
               f"{'none' if want[1] is None else len(want[1])})")
    return check


def unchanged(name, data):
    return lambda o: expect(o.file(name) == data, f"{name} was changed")


def absent(name):
    return lambda o: expect(not o.exists(name), f"{name} was created")


def all_of(*checks):
    def check(o):
        for c in checks:
            c(o)
    return check


def usage_after_banner(screen_name, error_line=None):
    """The screen of a run that fails before the progress row: the banner,
    the usage screen below it, the error line below that."""
    def check(o):
        screen = o.screen(screen_name)
        expect_banner(screen, screen_name)
        expect_usage(screen, PROGRESS_ROW, screen_name)
        if error_line is not None:
            shown = screen.text(PROGRESS_ROW + len(USAGE)).rstrip()
            expect(shown == error_line, f"error line {shown!r}, not {error_line!r}")
        expect(not any("Abort" in row or "Retry" in row for row in screen.rows()),
               "DOS asked Abort, Retry, Fail?")
    return check


def answered_fail(report):
    return lambda o: expect(o.file(report).strip() == b"answer=3",
                            f"INT 24h answered {o.file(report).strip()!r}, not Fail")


def run_screen(before_name, after_name, lines, done=PROGRESS_ROW, height=ROWS):
    """A run: banner, the completion line over the progress row (`done`), an
    empty line, the cursor given back below it, on a screen of `height`
    rows whose last one stays as it was."""
    def check(o):
        before = o.screen(before_name)
        screen = o.screen(after_name)
        expect(screen.height == height, f"a screen of {screen.height} rows")
        expect_banner(screen, after_name, done - PROGRESS_ROW)
        expect_text(screen, done, DONE, LIGHT_GREEN, after_name)
        expect(screen.text(done, len(DONE)).strip() == "", "the progress row's rest")
        if lines >= 6:
            expect(screen.attributes(done, 33, 16) == {LIGHT_RED},
                   "columns 34 to 49 not blanked by the sixth pass")
        expect(screen.text(done + 1).strip() == "", "no empty line after Done!")
        expect(screen.cursor == (done + 2, 0), f"the cursor at {screen.cursor}")
        expect(screen.shape == before.shape,
               f"the cursor's shape {screen.shape:04X}, not {before.shape:04X} as before")
        last = height - 1
        expect(screen.text(last) == before.text(last) and
               screen.attributes(last) == before.attributes(last), "the last row changed")
    return check


def interrupted(catalog, screen_name, old):
    """A run ended by Ctrl-C or Ctrl-Break: the old catalog as it was (or
    none where there was none), the progress row as it was, no usage
    screen, the cursor given back."""
    def check(o):
        if old is None:
            absent(catalog)(o)
        else:
            unchanged(catalog, old)(o)
        screen = o.screen(screen_name)
        expect_label(screen, None, screen_name)
        rows = screen.rows()
        expect(rows[PROGRESS_ROW + 1] == INTERRUPTED, f"below the progress row: "
               f"{rows[PROGRESS_ROW + 1]!r}, not the line that tells of the interrupt")
        expect(all(row == "" for row in rows[PROGRESS_ROW + 2:]),
               "something below the interrupt's line")
        expect(screen.cursor == (PROGRESS_ROW + 2, 0), f"the cursor at {screen.cursor}")
        expect(screen.shape != HIDDEN_CURSOR, "the cursor still hidden")
    return check


def mid_run(screen_name):
    def check(o):
        screen = o.screen(screen_name)
        expect_banner(screen, screen_name)
        expect_label(screen, None, screen_name)
        expect(screen.shape == HIDDEN_CURSOR, f"the cursor's shape {screen.shape:04X} mid-run")
        # The hidden cursor waits past the star's columns.
        expect(screen.cursor == (PROGRESS_ROW, 17), f"the cursor mid-run at {screen.cursor}")
    return check


def typed_list(o):
    """The list typed at CON: its catalog, the lines as typed below the
    completion line, the cursor below them, the Enter after Ctrl-Z taken."""
    expect(o.file("TYPED.CAT") == o.expected["TYPED"][1], f"TYPED.CAT holds {o.file('TYPED.CAT')!r}")
    screen = o.screen("TYPED.BIN")
    expect_text(screen, PROGRESS_ROW, DONE, LIGHT_GREEN, "TYPED.BIN")
    rows = screen.rows()[PROGRESS_ROW + 1:PROGRESS_ROW + 3]
    expect(rows == ["A.ZIP", "B.ZIP"], f"the lines typed show as {rows}")
    expect(screen.cursor[0] >= PROGRESS_ROW + 3, f"the cursor at {screen.cursor}, on a line typed")
    expect(o.file("TYPED.TXT") == b"", f"keys left for the shell: {o.file('TYPED.TXT')!r}")


def floppy_unchanged(drive, name, data):
    return lambda o: expect(o.floppy_file(drive, name) == data, f"{drive}:{name} was changed")


def no_new_file_left(planted):
    """No catalog's new file (FELDO$nn.$$$) stays after the runs, on any
    drive, but the one planted as a run cut off would leave it."""
    def check(o):
        left = []
        for drive, folder in o.folders.items():
            for top, _, names in os.walk(folder):
                left += [os.path.join(drive.upper() + ":", os.path.relpath(top, folder), n)
                         for n in names if n.upper().startswith("FELDO$")]
        for drive, image in o.floppies.items():
            left += [f"{drive.upper()}:{n}" for n in mdir(image, "-a").split("\n")
                     if n.upper().startswith("FELDO$")]
        expect(left == [planted], f"new files left: {left}")
    return check


def uncaught(screen_name, prompt_name):
    """A failure while the usage screen's ending closes the files (the
    catalog is a device, written itself, which refuses the last write): its
    line, "Hit any key to return to system" until a key, the error lines
    below."""
    def check(o):
        prompt = o.screen(prompt_name)
        rows = prompt.rows()
        at = PROGRESS_ROW + 1 + len(USAGE)
        # The pass of the long line, the 151st, left its star in column 12.
        expect_label(prompt, 11 + 150 % 6, prompt_name)
        expect_usage(prompt, PROGRESS_ROW + 1, prompt_name)
        expect(rows[at] == "Device I/O error in module FELDO at close", f"row {at}: {rows[at]!r}")
        expect(rows[at + 1] == "" and rows[at + 2] == "Hit any key to return to system",
               f"no key prompt: {rows[at + 1:at + 3]}")
        screen = o.screen(screen_name)
        lines = [row for row in screen.rows() if row.startswith("feldo: ")]
        expect(lines == ["feldo: U.LST:151: Illegal function call (a line of 32,767 bytes or more)",
                         "feldo: NUL: Device I/O error"], f"error lines {lines}")
        expect(screen.shape != HIDDEN_CURSOR, "the cursor still hidden")
    return check


def runtime_report(name):
    def check(o):
        values = {"fail": []}
        for line in o.file(name).decode("cp437").split("\r\n"):
            if "=" in line:
                key, value = line.split("=", 1)
                if key == "fail":
                    values["fail"].append(value)
                else:
                    values[key] = value
        expect(values["fail"] == [], f"failed checks: {values['fail']}")
        expect(values.get("end") == "ok", "the report does not end")
        expect(o.screen("RTSCREEN.BIN").text(24, 79, 1) == "$", "the static destructor did not run")
    return check


def cases(version, free):
    table = []
    add = table.append
    # Standard output redirected to the catalog. First in the session:
    # DOSBox 0.74 shows its table of open files for its first 16 entries
    # only, and its shell's redirections leave entries taken.
    add(Case("the catalog as standard output (>): 55", "FELDO FILES.LST SAMEOUT.TXT > SAMEOUT.TXT",
             55, lambda o: expect(o.expected["FILES.LST"][1] not in o.file("SAMEOUT.TXT"),
                                  "the catalog was written")))
    add(Case("the catalog as standard output (>>): 55, what it held kept",
             "FELDO FILES.LST APPEND.TXT >> APPEND.TXT", 55,
             lambda o: expect(o.file("APPEND.TXT").startswith(OLD_CATALOG) and
                              o.expected["FILES.LST"][1] not in o.file("APPEND.TXT"),
                              "APPEND.TXT lost what it held, or got the catalog")))
    # The conversions: catalogs as the Linux build writes them.
    for number, (name, _) in enumerate(CONVERSIONS):
        add(Case(name, f"FELDO C{number:02}.LST C{number:02}.CAT", None,
                 converts(name, f"C{number:02}.LST", f"C{number:02}.CAT")))

    # The screen.
    add(Case("the screen of a run: banner, completion line, cursor", "FELDO FILES.LST RUN.CAT", 0,
             all_of(run_screen("BEFORE1.BIN", "AFTER1.BIN", 40),
                    converts("", "FILES.LST", "RUN.CAT")),
             before=["CLS", "SCRDUMP BEFORE1.BIN"], after=["SCRDUMP AFTER1.BIN"]))
    add(Case("a screen of 50 rows", "FELDO FILES.LST ROWS50.CAT", 0,
             run_screen("ROWS50A.BIN", "ROWS50B.BIN", 40, height=50),
             before=["SCRDUMP /T 50", "SCRDUMP ROWS50A.BIN"], after=["SCRDUMP ROWS50B.BIN"]))
    # The cursor on the last row: the window (rows 1 to 49) scrolls under the
    # banner, and the completion line ends up two rows above the last row
    # of the window, which is where the cursor is given back.
    add(Case("a screen of 50 rows with the cursor on its last row", "FELDO FILES.LST LAST50.CAT", 0,
             run_screen("LAST50A.BIN", "LAST50B.BIN", 40, done=46, height=50),
             before=["SCRDUMP /T 50", "SCRDUMP /C 49", "SCRDUMP LAST50A.BIN"],
             after=["SCRDUMP LAST50B.BIN", "SCRDUMP /T 25"]))
    add(Case("the usage screen", "FELDO", 0,
             lambda o: (usage_after_banner("USAGE.BIN")(o),
                        expect(o.screen("USAGE.BIN").cursor == (PROGRESS_ROW + len(USAGE), 0),
                               f"the cursor at {o.screen('USAGE.BIN').cursor}")),
             before=["CLS"], after=["SCRDUMP USAGE.BIN"]))
    for number, switch in enumerate(("/?", "/h")):
        add(Case(f"{switch} shows the usage screen", f"FELDO {switch}", 0,
                 usage_after_banner(f"SWITCH{number}.BIN"),
                 before=["CLS"], after=[f"SCRDUMP SWITCH{number}.BIN"]))
    add(Case("standard output a file: the console's lines there, the screen untouched",
             "FELDO FILES.LST REDIR.CAT > REDIR.TXT", 0,
             lambda o: (expect(o.file("REDIR.TXT") == o.expected["stdout FILES.LST"],
                               f"standard output holds {o.file('REDIR.TXT')[:80]!r}..."),
                        expect(o.screen("REDIR1.BIN").rows() == o.screen("REDIR0.BIN").rows(),
                               "the screen changed"),
                        converts("", "FILES.LST", "REDIR.CAT")(o)),
             before=["CLS", "SCRDUMP REDIR0.BIN"], after=["SCRDUMP REDIR1.BIN"]))
    add(Case("standard output a file: the usage screen there, the error line on the screen",
             "FELDO NOSUCH.LST REDIR2.CAT > REDIR2.TXT", 53,
             lambda o: (expect(o.file("REDIR2.TXT") == o.expected["stdout NOSUCH.LST"],
                               f"standard output holds {o.file('REDIR2.TXT')[:80]!r}..."),
                        expect(o.screen("REDIR2.BIN").rows()[0] ==
                               "feldo: NOSUCH.LST: File not found", "no error line")),
             before=["CLS"], after=["SCRDUMP REDIR2.BIN"]))
    add(Case("/VERSION prints the version on standard output", "FELDO /version > VERSION.TXT", 0,
             lambda o: expect(o.file("VERSION.TXT") == f"feldo {version}\r\n".encode(),
                              f"{o.file('VERSION.TXT')!r}")))
    # FELDO.EXE as the release archive holds it, in a directory of its own.
    add(Case("the release archive's FELDO.EXE prints the hosts' version",
             "RELEASE\\FELDO --version > RELVER.TXT", 0,
             lambda o: expect(o.file("RELVER.TXT") == f"feldo {version}\r\n".encode(),
                              f"{o.file('RELVER.TXT')!r}")))
    add(Case("the release archive's FELDO.EXE converts a list", "RELEASE\\FELDO FILES.LST RELEASE.CAT",
             None, converts("", "FILES.LST", "RELEASE.CAT")))
    add(Case("the star of the pass that fails, the usage screen below, the old catalog kept",
             "FELDO STAR.LST STAR.CAT", 5,
             lambda o: (unchanged("STAR.CAT", OLD_CATALOG)(o),
                        expect_label(o.screen("STAR.BIN"), 10 + 4, "STAR.BIN"),
                        expect_usage(o.screen("STAR.BIN"), PROGRESS_ROW + 1, "STAR.BIN"),
                        expect(o.screen("STAR.BIN").text(PROGRESS_ROW + 1 + len(USAGE)).rstrip() ==
                               "feldo: STAR.LST:4: Illegal function call (a line of 32,767 bytes "
                               "or more)", "the error line")),
             before=["CLS"], after=["SCRDUMP STAR.BIN"]))
    add(Case("an empty list: the label, one star, the usage screen, the old catalog kept", "FELDO EMPTY.LST EMPTY.CAT", 62,
             lambda o: (expect_label(o.screen("EMPTY.BIN"), 11, "EMPTY.BIN"),
                        expect_usage(o.screen("EMPTY.BIN"), PROGRESS_ROW + 1, "EMPTY.BIN"),
                        unchanged("EMPTY.CAT", OLD_CATALOG)(o)),
             before=["CLS"], after=["SCRDUMP EMPTY.BIN"]))

    # Exit statuses of failures DOSBox gives itself.
    add(Case("a missing list: 53, an existing catalog untouched", "FELDO NOSUCH.LST OLD.CAT", 53,
             all_of(unchanged("OLD.CAT", OLD_CATALOG),
                    usage_after_banner("MISSING.BIN", "feldo: NOSUCH.LST: File not found")),
             before=["CLS"], after=["SCRDUMP MISSING.BIN"]))
    add(Case("a missing directory: 76", "FELDO NODIR\\X.LST X.CAT", 76, absent("X.CAT")))
    add(Case("a catalog that is a directory: 75", "FELDO FILES.LST SUB", 75))
    for typed, number in [("A+B.CAT", 64), ("TOO.MANY.DOTS", 64), (".HIDDEN", 64), ("*.CAT", 64),
                          ("LONGFILENAME.TXT", 64), ("LPT1:X", 68), ("Q:X.CAT", 68), ("/X", 64)]:
        program = f"FELDO {typed}" if typed == "/X" else f"FELDO FILES.LST {typed}"
        add(Case(f"the catalog name {typed}: {number}", program, number))
    add(Case("a list on a drive that does not exist: 68", "FELDO Q:LIST.LST X2.CAT", 68,
             absent("X2.CAT")))
    for typed in ("c:\\.\\files.lst", "\\FILES.LSTX", "SUB\\..\\FILES.LST", "files.lst"):
        add(Case(f"the catalog {typed} is the list: 55, the list untouched", f"FELDO FILES.LST {typed}",
                 55, unchanged("FILES.LST", SAMPLE)))

    # Command tails byte for byte, as COMMAND.COM leaves them (DOSBox's shell
    # drops blanks at a line's end): TAIL.EXE runs FELDO.EXE with them.
    for number, (what, _, status, made) in enumerate(TAILS):
        add(Case(what, f"TAIL TAIL{number}.BIN FELDO.EXE", status,
                 converts("", "FILES.LST", made) if made else None))

    # Names.
    add(Case("names in lower case", "feldo files.lst lower.cat", 0,
             lambda o: (expect("LOWER.CAT" in os.listdir(o.folders["c"]), "no LOWER.CAT"),
                        converts("", "FILES.LST", "LOWER.CAT")(o))))
    add(Case("one name: FILES.LST is read", "FELDO DEFAULT.CAT", 0,
             converts("", "FILES.LST", "DEFAULT.CAT")))
    add(Case("a list and a catalog in a directory", "FELDO \\SUB\\SUBLIST.LST SUB\\OUT.CAT", 0,
             converts("", "SUB\\SUBLIST.LST", "SUB\\OUT.CAT")))
    add(Case("names from the current directory", "..\\FELDO SUBLIST.LST ..\\UP.CAT", 0,
             converts("", "SUB\\SUBLIST.LST", "UP.CAT"), before=["CD SUB"], after=["CD \\"],
             directory="SUB"))
    add(Case("a drive's own current directory", "FELDO D:DLIST.LST D:DOUT.CAT", 0,
             lambda o: expect(o.file("DIR\\DOUT.CAT", "d") == o.expected["SUB\\SUBLIST.LST"][1],
                              "D:\\DIR\\DOUT.CAT differs"),
             before=["D:", "CD DIR", "C:"]))
    for typed, made in [("LONGCATALOG", "LONGCATA.LOG"), ("CAT.TEXT", "CAT.TEX"),
                        ("NINECHARS", "NINECHAR.S")]:
        add(Case(f"the eight-plus-three name {typed} writes {made}", f"FELDO FILES.LST {typed}", 0,
                 converts("", "FILES.LST", made)))
    add(Case("the catalog NUL", "FELDO FILES.LST NUL", 0))
    add(Case("the catalog NUL in a directory", "FELDO FILES.LST SUB\\NUL", 0,
             absent("SUB\\NUL")))
    add(Case("the catalog NUL.CAT, which is NUL", "FELDO FILES.LST NUL.CAT", 0, absent("NUL.CAT")))
    add(Case("the list NUL, which gives nothing: 62, and no catalog", "FELDO NUL FROMNUL.CAT", 62,
             absent("FROMNUL.CAT")))

    # The catalog replaced, a hidden one too (whose attribute DOSBox cannot
    # give the new file: its DOS sets no attributes); a new file left by a
    # run that was cut off neither in the way nor deleted.
    add(Case("a hidden catalog is replaced", "FELDO FILES.LST A:\\KEPT.CAT", 0,
             lambda o: expect(o.floppy_file("a", "KEPT.CAT") == o.expected["FILES.LST"][1],
                              "A:KEPT.CAT differs from the Linux build's catalog")))
    add(Case("a run's new file left by a reset: neither in the way nor deleted",
             "FELDO FILES.LST LEFT.CAT", 0,
             all_of(converts("", "FILES.LST", "LEFT.CAT"), unchanged(PLANTED, LEFT_BY_A_RESET))))

    # A full disk, and a failure while the ending closes the files.
    add(Case("a full disk: 61, the old catalog kept", "FELDO C00.LST A:\\FULL.CAT", 61,
             floppy_unchanged("a", "FULL.CAT", OLD_CATALOG)))
    add(Case("a full disk, no catalog before: 61, none after", "FELDO C00.LST B:\\NEW.CAT", 61,
             lambda o: expect("NEW" not in mdir(o.floppies["b"]), "B:NEW.CAT was created")))
    add(Case("a device refusing the catalog while the ending closes: the line, the key prompt, "
             "the error lines", "FELDO U.LST NUL", 5, uncaught("UNCAUGHT.BIN", "PROMPT.BIN"),
             before=["CLS", "FAULT /E 40 1 29", "SCRDUMP /R 12 16 K"],
             after=["FAULT /W UNCAUGHT.TXT", "SCRDUMP /W PROMPT.BIN", "SCRDUMP UNCAUGHT.BIN"]))

    # Critical errors as a drive reports them, through INT 24h.
    for code, function, count, number, what in [
            ("2", "3D", 1, 71, "the drive not ready when the list is opened"),
            ("2", "3D", 2, 71, "the drive not ready when the catalog is opened"),
            ("0", "40", 1, 70, "a write-protected disk"),
            ("7", "3F", 2, 72, "a disk the drive cannot read"),
            ("4", "3F", 1, 72, "a data error")]:
        report = f"CE{len(table):02}.TXT"
        screen = f"CE{len(table):02}.BIN"
        add(Case(f"{what}: {number}, answered Fail", "FELDO C00.LST CE.CAT", number,
                 all_of(answered_fail(report), absent("CE.CAT"),
                        lambda o, s=screen: expect(
                            not any("Abort" in row or "Retry" in row for row in o.screen(s).rows()),
                            "DOS asked Abort, Retry, Fail?")),
                 before=[f"FAULT {function} {count} {code}"],
                 after=[f"FAULT /W {report}", f"SCRDUMP {screen}"]))
    # Plain DOS errors.
    for function, count, error, number, what in [
            ("5B", 1, 5, 67, "no free entry in the directory"),
            ("3D", 2, 4, 67, "no handle left for the catalog"),
            ("3D", 1, 32, 70, "a sharing violation"),
            ("3F", 1, 23, 72, "a data error on reading"),
            ("40", 1, 5, 75, "a write refused"),
            ("41", 1, 5, 75, "the old catalog not deleted")]:
        add(Case(f"{what}: {number}, the old catalog kept", "FELDO C01.LST PE.CAT", number,
                 unchanged("PE.CAT", OLD_CATALOG),
                 before=[f"FAULT /E {function} {count} {error}"],
                 after=[f"FAULT /W PE{len(table):02}.TXT"]))

    # The rename, where there was no catalog: none after it either. (Where
    # there was one, it is gone by then; the new one stays under its own
    # name, which the error line gives.)
    add(Case("the new catalog not renamed: 75, no catalog", "FELDO C01.LST RENAME.CAT", 75,
             absent("RENAME.CAT"), before=["FAULT /E 56 1 5"], after=["FAULT /W PE56.TXT"]))

    # Every row of the table of DOS's codes, as the opening of the list meets
    # them (53 for a code without a row), and of critical errors' codes.
    for error, number in [(2, 53), (3, 76), (4, 67), (5, 75), (8, 14), (12, 75), (15, 68), (19, 70),
                          (20, 68), (21, 71), (23, 72), (25, 72), (26, 72), (27, 72), (28, 27),
                          (29, 25), (32, 70), (33, 70), (34, 71), (36, 70), (65, 75), (82, 67),
                          (31, 53)]:
        add(Case(f"DOS error {error} opening the list: {number}", "FELDO C01.LST PE.CAT", number,
                 before=[f"FAULT /E 3D 1 {error}"], after=[f"FAULT /W PE{len(table):02}.TXT"]))
    for code, number in [(0x0, 70), (0x1, 68), (0x2, 71), (0x3, 57), (0x4, 72), (0x6, 72),
                         (0x7, 72), (0x8, 72), (0x9, 27), (0xA, 25), (0xB, 72), (0xC, 57),
                         (0xF, 71)]:
        add(Case(f"critical error {code:X}h opening the list: {number}", "FELDO C01.LST PE.CAT",
                 number, answered_fail(f"PE{len(table):02}.TXT"),
                 before=[f"FAULT 3D 1 {code:X}"], after=[f"FAULT /W PE{len(table):02}.TXT"]))

    # Memory.
    add(Case("a long line with little memory: 14, the old catalog kept",
             "FELDO LONG.LST MEM.CAT", 14,
             lambda o: (unchanged("MEM.CAT", OLD_CATALOG)(o),
                        expect(o.screen("MEM.BIN").rows()[PROGRESS_ROW + 1 + len(USAGE)] ==
                               "feldo: LONG.LST:6: Out of string space", "the error line")),
             before=[f"FAULT /L {free['memory']}", "CLS"], after=["SCRDUMP MEM.BIN"]))
    add(Case("a list of short lines with little memory", "FELDO C00.LST MEM2.CAT", 0,
             converts("", "C00.LST", "MEM2.CAT"), after=["FAULT /W MEM.TXT"]))

    # Ctrl-C and Ctrl-Break during a run.
    add(Case("Ctrl-C during a run: 130, the old catalog kept, the screen given back",
             "FELDO BIG.LST BIG.CAT", 130,
             all_of(interrupted("BIG.CAT", "INTR.BIN", OLD_CATALOG), mid_run("MID.BIN")),
             before=["CLS", "SCRDUMP /R 5 12"],
             after=["SCRDUMP /W MID.BIN", "SCRDUMP INTR.BIN"]))
    add(Case("the timer hook taken out after Ctrl-C", "SCRDUMP /V VECTORS.TXT", 0))
    add(Case("Ctrl-Break during a run: 130, no catalog where there was none",
             "FELDO BIG.LST BREAK.CAT", 130, interrupted("BREAK.CAT", "BREAK.BIN", None),
             before=["CLS", "SCRDUMP /R 5 12 B"],
             after=["SCRDUMP /W BREAKMID.BIN", "SCRDUMP BREAK.BIN"]))

    # Keys typed ahead of Ctrl-C stay for the shell.
    add(Case("Ctrl-C after other keys typed ahead: 130, the keys kept", "FELDO BIG.LST AHEAD.CAT", 130,
             all_of(absent("AHEAD.CAT"),
                    lambda o: expect(o.file("AHEAD.TXT") == b"DIR\r",
                                     f"the keys left: {o.file('AHEAD.TXT')!r}")),
             before=["SCRDUMP /P DIR~", "SCRDUMP /R 0 12"],
             after=["SCRDUMP /W AHEAD.BIN", "SCRDUMP /K AHEAD.TXT"]))

    # A list typed at the console: Ctrl-Z ends it, Ctrl-C ends the run.
    add(Case("a list typed at CON ends at Ctrl-Z, the lines typed shown below the drawing",
             "FELDO CON TYPED.CAT", 0, typed_list,
             before=["CLS", "SCRDUMP /P A.ZIP~B.ZIP~^Z~"],
             after=["SCRDUMP TYPED.BIN", "SCRDUMP /K TYPED.TXT"]))
    add(Case("Ctrl-C typed into a list at CON: 130, no catalog", "FELDO CON TYPEDC.CAT", 130,
             absent("TYPEDC.CAT"), before=["SCRDUMP /P A.ZIP~^C"], after=["SCRDUMP /K TYPEDC.TXT"]))

    # The printer gives nothing to read, never the same bytes again and again.
    for typed in ("PRN", "LPT1", "PRN:", "lpt1:"):
        add(Case(f"the list {typed}, a printer: 62, no catalog", f"FELDO {typed} PRINTER.CAT", 62,
                 absent("PRINTER.CAT")))
    add(Case("the catalog NUL:, which is NUL", "FELDO FILES.LST NUL:", 0))

    add(Case("standard output a device that refuses writes: 57", "FELDO FILES.LST COM.CAT > COM1",
             57))

    # Why a catalog could not be opened for writing.
    for number, (typed, why) in enumerate([("SUB", "a directory"), ("C:\\", "a directory")]):
        add(Case(f"the catalog {typed}: 75, and why", f"FELDO FILES.LST {typed} > WHY.TXT", 75,
                 lambda o, t=typed, w=why, n=number: expect(
                     o.screen(f"WHY{n}.BIN").rows()[0] == f"feldo: {t}: Path/File access error ({w})",
                     f"the error line {o.screen(f'WHY{n}.BIN').rows()[0]!r}"),
                 before=["CLS"], after=[f"SCRDUMP WHY{number}.BIN"]))

    # A file list's name alone.
    for typed in ("AREA7.LST", "area7.lst"):
        add(Case(f"a file list's name alone, {typed}: 64, the list untouched", f"FELDO {typed}", 64,
                 unchanged("AREA7.LST", AREA7)))

    # The run time under it all.
    add(Case("the run time", "RTCHECK RT.TXT", 0, runtime_report("RT.TXT"),
             after=["SCRDUMP RTSCREEN.BIN"]))
    return table


# Command tails: what they are, the bytes typed (the length byte is theirs
# unless given), the exit status and the catalog FILES.LST is converted into.
TAILS = [
    ("a blank after the one name: an empty catalog name, 52", b" FILES.LST ", 52, None),
    ("the CR ends the tail, not its length byte", (b" TAILCR.CAT", 4), 0, "TAILCR.CAT"),
    ("a tab is no blank: one name holding it, 64", b" \tTAB.CAT", 64, None),
    ("lower case, blanks before, two between", b"   files.lst  tail2.cat", 0, "TAIL2.CAT"),
]


def tail_bytes(typed):
    body, length = typed if isinstance(typed, tuple) else (typed, len(typed))
    return (bytes([length]) + body + b"\r").ljust(128, b"\0")


SAMPLE = open(os.path.join(REPO, "samples", "files.lst"), "rb").read()
OLD_CATALOG = b"an old catalog\r\n"
# The catalogs there before the runs, which the runs that fail must leave.
OLD_CATALOGS = ["OLD.CAT", "STAR.CAT", "EMPTY.CAT", "PE.CAT", "MEM.CAT", "BIG.CAT", "APPEND.TXT"]
AREA7 = b"AREA7.ZIP   a list named as the catalog would be\r\n"
# A catalog's new file as a run cut off by a reset leaves it.
PLANTED = "FELDO$00.$$$"
LEFT_BY_A_RESET = b"a catalog cut off by a reset\r\n"
CONVERSIONS = [("a generated list of 1 MB", generated_list(1 << 20, 1))] + real_lists() + \
    [("the sample list", SAMPLE)] + EDGES


def exit_status_batch():
    """STATUS.BAT FILE writes the exit status of the program run last."""
    lines = ["@echo off"]
    lines += [f"if errorlevel {n} goto s{n}" for n in range(255, 0, -1)]
    lines += ["echo 0>%1", "goto end"]
    for n in range(255, 0, -1):
        lines += [f":s{n}", f"echo {n}>%1", "goto end"]
    lines += [":end"]
    return "\r\n".join(lines) + "\r\n"


def floppy(path, filler, free_bytes):
    """A 1.44 MB FAT floppy with a file on it that leaves about so many
    bytes free; gives the bytes free, as the FAT counts them."""
    subprocess.run(["mkfs.fat", "-C", path, "1440"], check=True, stdout=subprocess.DEVNULL)
    total = int(re.search(r"([\d ]+) bytes free", mdir(path)).group(1).replace(" ", ""))
    with open(filler, "wb") as out:
        out.write(b"\xF6" * (total - free_bytes))
    subprocess.run(["mcopy", "-i", path, filler, "::FILLER.BIN"], check=True)
    return int(re.search(r"([\d ]+) bytes free", mdir(path)).group(1).replace(" ", ""))


def mdir(path, *options):
    return subprocess.run(["mdir", *options, "-i", path, "::"], capture_output=True, check=True,
                          text=True).stdout


def memory_to_leave(program):
    """What FAULT /L leaves FELDO.EXE, in KB: its image, PSP and environment,
    and the data group it asks for with 6 KB more heap: enough for short
    lines, too little for the longest."""
    with open(program, "rb") as exe:
        header = exe.read(32)
    pages = header[4] | header[5] << 8
    last = header[2] | header[3] << 8
    size = pages * 512 - (512 - last if last else 0)
    image = size - (header[8] | header[9] << 8) * 16
    extra = (header[10] | header[11] << 8) * 16
    return (image + extra + 256 + 1024 + 6144 + 1023) // 1024


def release_archive(build):
    """The DOS release archive the build made (its target dos-zip)."""
    archives = [name for name in os.listdir(build) if re.fullmatch(r"feldo-.*-dos\.zip", name)]
    if len(archives) != 1:
        raise SystemExit(f"test-dos: {build} holds {len(archives)} release archives, not one")
    return os.path.join(build, archives[0])


def main():
    build, host = sys.argv[1], os.path.abspath(sys.argv[2])
    version = subprocess.run([host, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[1]
    work = tempfile.mkdtemp(prefix="feldo-dos-")
    try:
        folders = {"c": os.path.join(work, "c"), "d": os.path.join(work, "d")}
        for folder in ("c", os.path.join("c", "SUB"), "d", os.path.join("d", "DIR")):
            os.mkdir(os.path.join(work, folder))
        drive = folders["c"]
        for program in ("FELDO.EXE", "SCRDUMP.EXE", "FAULT.EXE", "RTCHECK.EXE", "TAIL.EXE"):
            shutil.copy(os.path.join(build, program), drive)
        os.mkdir(os.path.join(drive, "RELEASE"))
        with zipfile.ZipFile(release_archive(build)) as archive:
            archive.extract("FELDO.EXE", os.path.join(drive, "RELEASE"))

        lists = {f"C{n:02}.LST": data for n, (_, data) in enumerate(CONVERSIONS)}
        lists["FILES.LST"] = SAMPLE
        lists["SUB\\SUBLIST.LST"] = CONVERSIONS[2][1]
        lists["STAR.LST"] = b"A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n" + b"L" * (LONGEST + 1) + b"\r\n"
        lists["EMPTY.LST"] = b""
        lists["LONG.LST"] = b"A.ZIP  x\r\n" * 5 + b"L" * LONGEST + b"\r\nZ.ZIP\r\n"
        lists["U.LST"] = b"".join(b"U%04d.ZIP\r\n" % i for i in range(150)) + \
            b"L" * (LONGEST + 1) + b"\r\n"
        lists["BIG.LST"] = b"".join(b"X%07d\r\n" % i for i in range(1200000))
        expected = {}
        for name, data in lists.items():
            with open(os.path.join(drive, *name.split("\\")), "wb") as out:
                out.write(data)
            expected[name] = host_run(host, data, work)
        expected["TYPED"] = host_run(host, b"A.ZIP\r\nB.ZIP\r\n", work)
        expected["stdout FILES.LST"] = host_output(host, [os.path.join(drive, "FILES.LST"),
                                                          os.path.join(work, "out.cat")], work)
        expected["stdout NOSUCH.LST"] = host_output(host, ["NOSUCH.LST", "out.cat"], work)
        with open(os.path.join(folders["d"], "DIR", "DLIST.LST"), "wb") as out:
            out.write(lists["SUB\\SUBLIST.LST"])
        for name in OLD_CATALOGS:
            with open(os.path.join(drive, name), "wb") as out:
                out.write(OLD_CATALOG)
        for name, data in (("AREA7.LST", AREA7), (PLANTED, LEFT_BY_A_RESET)):
            with open(os.path.join(drive, name), "wb") as out:
                out.write(data)
        for number, (_, typed, _, _) in enumerate(TAILS):
            with open(os.path.join(drive, f"TAIL{number}.BIN"), "wb") as out:
                out.write(tail_bytes(typed))
        floppies = {"a": os.path.join(work, "a.img"), "b": os.path.join(work, "b.img")}
        free = {"a": floppy(floppies["a"], os.path.join(work, "filler"), 40 * 1024),
                "b": floppy(floppies["b"], os.path.join(work, "filler"), 1024),
                "memory": memory_to_leave(os.path.join(build, "FELDO.EXE"))}
        old = os.path.join(work, "old.cat")
        with open(old, "wb") as out:
            out.write(OLD_CATALOG)
        for name in ("FULL.CAT", "KEPT.CAT"):
            subprocess.run(["mcopy", "-i", floppies["a"], old, "::" + name], check=True)
        subprocess.run(["mattrib", "-i", floppies["a"], "+h", "::KEPT.CAT"], check=True)

        table = cases(version, free)
        with open(os.path.join(drive, "STATUS.BAT"), "w", newline="") as batch:
            batch.write(exit_status_batch())
        lines = ["@echo off", "SCRDUMP /V VECTORS.TXT"]
        for number, case in enumerate(table):
            up = "..\\" * case.directory.count("\\") + ("..\\" if case.directory else "")
            lines += case.before + [case.program, f"call {up}STATUS.BAT {up}S{number:02}.TXT"]
            lines += case.after
        lines += ["SCRDUMP /V VECTORS.TXT"]
        with open(os.path.join(drive, "CASES.BAT"), "w", newline="") as batch:
            batch.write("\r\n".join(lines) + "\r\n")
        started = time.monotonic()
        with open(os.path.join(work, "dosbox.log"), "w") as log:
            session = dosbox.run(work, [f"mount c {drive}", f"mount d {folders['d']}",
                                        f"imgmount a {floppies['a']} -t floppy",
                                        f"imgmount b {floppies['b']} -t floppy"],
                                 "CASES.BAT", 60, log)
        seconds = time.monotonic() - started
        if session.returncode != 0:
            with open(os.path.join(work, "dosbox.log")) as log:
                sys.stderr.write(log.read())
            # The first case without its status is where the machine stopped.
            done = [n for n in range(len(table)) if os.path.exists(os.path.join(drive, f"S{n:02}.TXT"))]
            stuck = next((case.name for n, case in enumerate(table) if n not in done), "none")
            what = "ran out of time" if session.returncode == 124 else f"ended with status {session.returncode}"
            print(f"test-dos: DOSBox {what}; {len(done)} of {len(table)} cases finished, "
                  f"the first unfinished: {stuck}", file=sys.stderr)
            print(f"0 passed, {len(table)} failed")
            return 1

        outcome = Outcome(folders, floppies, expected)
        passed = failed = 0
        for number, case in enumerate(table):
            try:
                found = outcome.file(f"S{number:02}.TXT").decode().strip()
                status = case.status
                if status is None:
                    status = expected[case.program.split()[1]][0]
                expect(found == str(status), f"exit status {found}, not {status}")
                if case.check:
                    case.check(outcome)
                passed += 1
                print(f"ok: {case.name}")
            except (AssertionError, OSError, KeyError, ValueError, IndexError,
                    subprocess.CalledProcessError) as error:
                failed += 1
                print(f"FAILED: {case.name}: {error}")
        try:
            no_new_file_left(os.path.join("C:", ".", PLANTED))(outcome)
            passed += 1
            print("ok: no catalog's new file left on any drive")
        except (AssertionError, OSError, subprocess.CalledProcessError) as error:
            failed += 1
            print(f"FAILED: new files left: {error}")
        try:
            vectors = outcome.file("VECTORS.TXT").decode().split("\r\n")[:-1]
            expect(len(vectors) == 3 and len(set(vectors)) == 1,
                   f"INT 1Bh, 1Ch, 23h, 24h not as they were: {vectors}")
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
