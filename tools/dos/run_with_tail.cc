// TAIL.EXE, the typist for tools/test-dos.sh: DOSBox's shell drops the
// blanks at the end of a command line, so this runs a program with the
// command tail a file holds, byte for byte, through EXEC (INT 21h AH=4Bh).
//
//   TAIL FILE PROGRAM
//
// FILE holds the tail as it is put at the program's PSP:80h: the length
// byte, then the bytes and the CR (at most 127 bytes after the length
// byte). Ends with the program's exit status, or 254 when FILE cannot be
// read or the program cannot be run.

#include <cstring>

#include "tools/dos/program_support.h"

namespace {

using namespace feldo::dos;

constexpr int kCannotRun = 254;

struct ExecBlock {
  uint16_t environment;  // 0: a copy of this program's
  FarAddress tail;
  FarAddress firstFcb;
  FarAddress secondFcb;
} __attribute__((packed));

// EXEC keeps SS:SP (DOS puts them back from the PSP when the program
// ends), but no other register: what is needed after it goes on the stack.
bool execute(const char* program, const ExecBlock& block) {
  bool carry;
  asm volatile(
      "pushl %%ebp\n\t"
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "pushw %%ds\n\t"
      "popw %%es\n\t"
      "movw $0x4B00, %%ax\n\t"
      "int $0x21\n\t"
      "popw %%es\n\t"
      "popw %%ds\n\t"
      "popl %%ebp\n\t"
      "setc %0"
      : "=q"(carry)
      : "d"(program), "b"(&block)
      : "eax", "ecx", "esi", "edi", "memory", "cc");
  return !carry;
}

uint8_t childStatus() {
  uint16_t ax;
  asm volatile("int $0x21" : "=a"(ax) : "a"(0x4D00));
  return static_cast<uint8_t>(ax);
}

}  // namespace

int main(int, char**) {
  char command[128];
  char* words[2] = {};
  if (feldo::dos::program::commandWords(command, words, 2) != 2) return kCannotRun;

  static char tail[128];
  const Result file = openFile(words[0], Access::read);
  if (!file.ok()) return kCannotRun;
  readFile(file.value, tail, sizeof tail);
  closeFile(file.value);
  static char fcb[37];
  const uint16_t data = dataSegment();
  const auto near = [&](const void* p) {
    return FarAddress{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)), data};
  };
  const ExecBlock block{0, near(tail), near(fcb), near(fcb)};
  if (!execute(words[1], block)) return kCannotRun;
  return childStatus();
}
