#!/usr/bin/env python3
"""Checks a platform's manual as plain text, as the release archives carry
it (MANUAL.txt for Windows, FELDO.DOC for DOS): ASCII with CR LF line ends,
at most 80 columns, no word split at a line's end (by hyphenation or after
a hyphen: an editor's Find would miss it), no blanks stretched between
words, the platform's own section right after SYNOPSIS and no section of
another platform's.

A run of blanks between two words is one of the manual's own (an example,
a tag's column, the header) when the manual rendered 1000 columns wide
holds the same two words with a run of blanks between them too; the wide
lines need no stretching, so any other run is the adjustment's.

usage: check-manual-text.py TEXT PLATFORM MANUAL_PAGE
"""

import os
import re
import subprocess
import sys
import tempfile

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

OWN_SECTION = {"windows": "WINDOWS", "dos": "MS-DOS"}
# Sections and words that belong to the Linux page alone.
LINUX_ONLY = ["SCRIPTS AND CRON", "SEE ALSO", "/dev/stdin", "/dev/null", "cron", "tput", "stty"]


def render_wide(platform, page, work):
    wide = os.path.join(work, "wide.txt")
    subprocess.run(["cmake", "-DGROFF=groff", f"-DMANUAL={page}", f"-DPLATFORM={platform}",
                    f"-DOUTPUT={wide}", "-DLINE_LENGTH=1000",
                    "-P", os.path.join(REPO, "packaging", "manual-text.cmake")], check=True)
    with open(wide, "rb") as text:
        return text.read().decode("ascii").split("\r\n")


def blank_runs(lines):
    """The pairs of words that a run of two blanks or more separates."""
    pairs = set()
    for line in lines:
        for match in re.finditer(r"(\S+)  +(?=(\S+))", line):
            pairs.add((match.group(1), match.group(2)))
    return pairs


def faults(data, platform, wide_lines):
    found = []
    if any(byte > 0x7E or (byte < 0x20 and byte not in (0x0D, 0x0A)) for byte in data):
        found.append("a byte that is not printable ASCII")
    if not data.endswith(b"\r\n"):
        found.append("the last line has no CR LF")
    text = data.decode("ascii", "replace")
    if re.search(r"\r(?!\n)|(?<!\r)\n", text):
        found.append("a line end that is not CR LF")
    lines = text.split("\r\n")[:-1]
    for number, line in enumerate(lines, 1):
        if len(line) > 80:
            found.append(f"line {number} has {len(line)} columns")
        if re.search(r"[A-Za-z]-$", line) and number < len(lines) and \
                re.match(r"\s*[a-z]", lines[number]):
            found.append(f"line {number} splits a word: {line.strip()[-20:]!r}")
    for left, right in sorted(blank_runs(lines) - blank_runs(wide_lines)):
        found.append(f"blanks stretched between {left!r} and {right!r}")
    headings = [line for line in lines if re.match(r"[A-Z][A-Z -]+$", line)]
    if headings[:3] != ["NAME", "SYNOPSIS", OWN_SECTION[platform]]:
        found.append(f"the sections begin {headings[:3]}, not with {OWN_SECTION[platform]}")
    for other, section in OWN_SECTION.items():
        if other != platform and section in headings:
            found.append(f"the section {section} of another platform")
    for word in LINUX_ONLY:
        if re.search(r"(?<![\w/])" + re.escape(word) + r"\b", text):
            found.append(f"the Linux page's {word!r}")
    return found


def main():
    text, platform, page = sys.argv[1:4]
    with open(text, "rb") as file:
        data = file.read()
    with tempfile.TemporaryDirectory() as work:
        wide_lines = render_wide(platform, os.path.abspath(page), work)
    found = faults(data, platform, wide_lines)
    for fault in found:
        print(f"check-manual-text: {text}: {fault}", file=sys.stderr)
    if not found:
        print(f"check-manual-text: {text}: the {platform} manual is plain, unsplit and unstretched")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
