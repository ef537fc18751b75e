#!/usr/bin/env python3
"""Checks that FELDO.EXE's first instructions, which run before it knows the
processor is a 386 (from _start to __dos_start_checked in
io/platform/dos/dos_start.S), are all 8086 code, so that an 8086 or a 286
reaches the refusal instead of hanging. It reads the linked ELF file with
objdump and looks at each instruction's opcode, past its segment, lock and
repeat prefixes: the 386's prefixes and its two-byte opcodes (0Fh, among
them the long conditional jumps), and the 186's additions, are refused.

usage: check_start_code.py FELDO.elf
"""

import re
import subprocess
import sys

# The prefixes an 8086 has.
PREFIXES_8086 = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}
# Opcodes that came after the 8086: 0Fh (two-byte opcodes, long jumps, MOVZX),
# the 386's FS, GS, operand- and address-size prefixes, and the 186's PUSHA,
# POPA, BOUND, PUSH immediate, IMUL immediate, INS, OUTS, shifts by an
# immediate count, ENTER and LEAVE.
LATER_OPCODES = {0x0F, 0x64, 0x65, 0x66, 0x67, 0x60, 0x61, 0x62, 0x68, 0x69, 0x6A, 0x6B,
                 0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9}

INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.+)$")


def symbol_address(elf, name):
    symbols = subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout
    for line in symbols.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    raise SystemExit(f"check_start_code: no symbol {name} in {elf}")


def instructions(elf, start, stop):
    """(address, opcode bytes, text) of each instruction in [start, stop)."""
    listing = subprocess.run(["objdump", "-d", "-m", "i8086", f"--start-address={start}",
                              f"--stop-address={stop}", elf],
                             capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        found = INSTRUCTION.match(line)
        if found:
            yield (int(found.group(1), 16), bytes.fromhex(found.group(2).replace(" ", "")),
                   found.group(3).strip())


def main():
    elf = sys.argv[1]
    start = symbol_address(elf, "_start")
    stop = symbol_address(elf, "__dos_start_checked")
    count = 0
    later = []
    for address, code, text in instructions(elf, start, stop):
        count += 1
        opcode = next((b for b in code if b not in PREFIXES_8086), None)
        if opcode is None or opcode in LATER_OPCODES:
            later.append(f"  {address:04x}: {code.hex(' ')}  {text}")
    if count == 0:
        print("check_start_code: no instructions between _start and __dos_start_checked",
              file=sys.stderr)
        return 1
    if later:
        print(f"check_start_code: {elf} runs instructions an 8086 lacks before it knows "
              "the processor is a 386:", file=sys.stderr)
        print("\n".join(later), file=sys.stderr)
        return 1
    print(f"check_start_code: the {count} instructions before the 386 is known are 8086 code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
