// FAULT.EXE, the drive's and the memory's stand-in for tools/test-dos.sh:
// DOSBox raises no critical error and has memory to spare, so this makes
// the next program meet both as on a real machine.
//
//   FAULT FUNCTION COUNT CODE   stays resident: the COUNT-th INT 21h call of
//                               FUNCTION (hex: 3C create, 3D open, 3F read,
//                               40 write; reads and writes on handles of 5
//                               and above) fails as after a critical error
//                               of CODE (hex: 0 write-protected, 2 not
//                               ready, 4 data error, ...): INT 24h is asked,
//                               and its Fail returns error 83
//   FAULT /E FUNCTION COUNT ERROR  the same, the call failing with DOS's
//                               error code ERROR (decimal) at once
//   FAULT /L KB                 stays resident holding all memory but KB
//                               kilobytes, for the programs after it
//   FAULT /W FILE               writes what INT 24h answered ("answer=3" for
//                               Fail, "answer=none" when it was not called)
//                               to FILE and takes the resident part out
//
// Exit status 0, or 1 for a bad command tail, 2 when no resident part is
// found, 3 when FILE cannot be written.

#include <cstring>

#include "tools/dos/program_support.h"

// The names the assembly code gives.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
void __fault_int21();
extern char __fault_signature[8];
extern uint32_t __fault_previous;
extern uint16_t __fault_count;
extern uint16_t __fault_code;
extern uint8_t __fault_function;
extern uint8_t __fault_answer;
extern uint8_t __fault_plain;
}

// NOLINTEND(readability-identifier-naming)
namespace {

using namespace feldo::dos;
using namespace feldo::dos::program;

constexpr int kBadTail = 1;
constexpr int kNotResident = 2;
constexpr int kNotWritten = 3;
constexpr uint8_t kDosVector = 0x21;

// The handler's variables live in the code segment, beside it: written
// through CS.
template <typename T>
void setInCode(T* variable, T value) {
  copyToFar({offsetOf(variable), codeSegment()}, &value, sizeof value);
}

[[noreturn]] void goResident(uint8_t function, uint16_t count, uint16_t code, bool plain,
                             uint16_t leftKb) {
  setInCode(&__fault_function, function);
  setInCode(&__fault_plain, static_cast<uint8_t>(plain ? 1 : 0));
  setInCode(&__fault_count, count);
  setInCode(&__fault_code, code);
  const FarAddress previous = interruptVector(kDosVector);
  setInCode(&__fault_previous, static_cast<uint32_t>(previous.segment) << 16 | previous.offset);
  // The program; with /L, all the memory after it as well but what is to
  // be left.
  uint16_t paragraphs = programParagraphs();
  if (leftKb != 0) {
    // DOS says how much the largest free block holds when asked for more;
    // this program's block has its size in the arena header before it.
    const Result largest = allocateMemory(0xFFFF);
    uint16_t ours = 0;
    copyFromFar(&ours, {3, static_cast<uint16_t>(pspSegment() - 1)}, 2);
    const uint32_t keep = static_cast<uint32_t>(ours) + largest.value;
    const uint32_t left = static_cast<uint32_t>(leftKb) * 64;
    paragraphs = static_cast<uint16_t>(keep > left + paragraphs ? keep - left : paragraphs);
  }
  setInterruptVector(kDosVector, {offsetOf(reinterpret_cast<void*>(__fault_int21)), codeSegment()});
  stayResident(paragraphs);
}

int writeResident(const char* name) {
  const FarAddress vector = interruptVector(kDosVector);
  if (!leadsToResident(vector, __fault_int21, __fault_signature, "FAULT001")) return kNotResident;
  uint32_t previous;
  copyFromFar(&previous, {offsetOf(&__fault_previous), vector.segment}, 4);
  uint8_t answer;
  copyFromFar(&answer, {offsetOf(&__fault_answer), vector.segment}, 1);
  takeOutResident(kDosVector, vector, previous);

  char line[24] = "answer=";
  if (answer == 0xFF) {
    strcat(line, "none");
  } else {
    const char digit[2] = {static_cast<char>('0' + answer % 10), '\0'};
    strcat(line, digit);
  }
  strcat(line, "\r\n");
  const Result created = createFile(name);
  if (!created.ok()) return kNotWritten;
  const Result written = writeFile(created.value, line, static_cast<uint16_t>(strlen(line)));
  closeFile(created.value);
  return written.ok() ? 0 : kNotWritten;
}

}  // namespace

int main(int, char**) {
  char tail[128];
  char* words[5] = {};
  const int count = commandWords(tail, words, 5);
  if (count == 2 && strcmp(words[0], "/W") == 0) return writeResident(words[1]);
  if (count == 2 && strcmp(words[0], "/L") == 0) {
    goResident(0, 0, 0, false, static_cast<uint16_t>(number(words[1])));
  }
  if (count == 3 && words[0][0] != '/') {
    goResident(static_cast<uint8_t>(number(words[0], 16)), static_cast<uint16_t>(number(words[1])),
               static_cast<uint16_t>(number(words[2], 16)), false, 0);
  }
  if (count == 4 && strcmp(words[0], "/E") == 0) {
    goResident(static_cast<uint8_t>(number(words[1], 16)), static_cast<uint16_t>(number(words[2])),
               static_cast<uint16_t>(number(words[3])), true, 0);
  }
  return kBadTail;
}
