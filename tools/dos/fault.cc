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

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"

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
extern char __bss_end[];
extern uint16_t __dos_psp_segment;
extern uint16_t __dos_data_segment;
}

// NOLINTEND(readability-identifier-naming)
namespace {

using namespace feldo::dos;

constexpr int kBadTail = 1;
constexpr int kNotResident = 2;
constexpr int kNotWritten = 3;
constexpr uint8_t kDosVector = 0x21;

uint16_t offsetOf(const void* symbol) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol));
}

uint16_t codeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t number(const char* text, unsigned base) {
  uint16_t value = 0;
  for (; *text != '\0'; ++text) {
    unsigned digit = 0;
    if (*text >= '0' && *text <= '9') {
      digit = static_cast<unsigned>(*text - '0');
    } else if (*text >= 'A' && *text <= 'F') {
      digit = static_cast<unsigned>(*text - 'A' + 10);
    } else {
      break;
    }
    value = static_cast<uint16_t>(value * base + digit);
  }
  return value;
}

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
  // The PSP, the code and the data group up to the end of the bss; with
  // /L, all the memory after it as well but what is to be left.
  auto paragraphs =
      static_cast<uint16_t>(dataSegment() - pspSegment() + (offsetOf(__bss_end) + 15) / 16);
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
  asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
  __builtin_unreachable();
}

int writeResident(const char* name) {
  const FarAddress vector = interruptVector(kDosVector);
  char signature[8];
  copyFromFar(signature, {offsetOf(__fault_signature), vector.segment}, 8);
  if (vector.offset != offsetOf(reinterpret_cast<void*>(__fault_int21)) ||
      memcmp(signature, "FAULT001", 8) != 0) {
    return kNotResident;
  }
  uint32_t previous;
  copyFromFar(&previous, {offsetOf(&__fault_previous), vector.segment}, 4);
  uint8_t answer;
  copyFromFar(&answer, {offsetOf(&__fault_answer), vector.segment}, 1);
  // The resident part's PSP, found through its data group, whose segment
  // start-up keeps in the code segment.
  uint16_t residentData;
  copyFromFar(&residentData, {offsetOf(&__dos_data_segment), vector.segment}, 2);
  uint16_t residentPsp;
  copyFromFar(&residentPsp, {offsetOf(&__dos_psp_segment), residentData}, 2);
  uint16_t environment;
  copyFromFar(&environment, {0x2C, residentPsp}, 2);
  setInterruptVector(kDosVector,
                     {static_cast<uint16_t>(previous), static_cast<uint16_t>(previous >> 16)});
  if (environment != 0) freeMemory(environment);
  freeMemory(residentPsp);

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
  copyFromFar(tail, {0x80, pspSegment()}, sizeof tail);
  size_t length = static_cast<unsigned char>(tail[0]);
  if (length > 126) length = 126;
  char* words[5] = {};
  int count = 0;
  char* at = tail + 1;
  char* end = at + length;
  while (at < end && count < 5) {
    while (at < end && (*at == ' ' || *at == '\r')) *at++ = '\0';
    if (at < end) words[count++] = at;
    while (at < end && *at != ' ' && *at != '\r') ++at;
  }
  *at = '\0';
  if (count == 2 && strcmp(words[0], "/W") == 0) return writeResident(words[1]);
  if (count == 2 && strcmp(words[0], "/L") == 0) goResident(0, 0, 0, false, number(words[1], 10));
  if (count == 3 && words[0][0] != '/') {
    goResident(static_cast<uint8_t>(number(words[0], 16)), number(words[1], 10),
               number(words[2], 16), false, 0);
  }
  if (count == 4 && strcmp(words[0], "/E") == 0) {
    goResident(static_cast<uint8_t>(number(words[1], 16)), number(words[2], 10),
               number(words[3], 10), true, 0);
  }
  return kBadTail;
}
