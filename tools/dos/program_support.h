#pragma once

// What the small DOS programs of the test suite and the benchmark share:
// their command words, numbers in and out, the BIOS clock, a line appended
// to a file, and staying resident behind an interrupt vector and leaving
// again.

#include <cstdint>
#include <cstring>

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"

// The names start-up and the linker script give.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
extern char __bss_end[];
extern uint16_t __dos_data_segment;
extern uint16_t __dos_psp_segment;
}
// NOLINTEND(readability-identifier-naming)

namespace feldo::dos::program {

// The command tail's words, split at blanks: at most `most` of them, each
// ended by a NUL inside `tail`, which holds them. Returns how many.
inline int commandWords(char (&tail)[128], char** words, int most) {
  copyFromFar(tail, {0x80, pspSegment()}, sizeof tail);
  size_t length = static_cast<unsigned char>(tail[0]);
  if (length > 126) length = 126;
  int count = 0;
  char* at = tail + 1;
  char* end = at + length;
  while (at < end && count < most) {
    while (at < end && (*at == ' ' || *at == '\r')) *at++ = '\0';
    if (at < end) words[count++] = at;
    while (at < end && *at != ' ' && *at != '\r') ++at;
  }
  *at = '\0';
  return count;
}

// The number a word spells in `base` (up to 16, capital letters), up to
// the first character that is not one of its digits.
inline uint32_t number(const char* text, unsigned base = 10) {
  uint32_t value = 0;
  for (; *text != '\0'; ++text) {
    unsigned digit = base;
    if (*text >= '0' && *text <= '9') digit = static_cast<unsigned>(*text - '0');
    if (*text >= 'A' && *text <= 'F') digit = static_cast<unsigned>(*text - 'A' + 10);
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

// Writes `value` in decimal, ended by a NUL, into the characters before
// `end`; returns where it begins.
inline char* decimal(uint32_t value, char* end) {
  *--end = '\0';
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// The BIOS timer's count (0040:006Ch), 18.2 ticks a second.
inline uint32_t biosTicks() {
  uint32_t ticks;
  copyFromFar(&ticks, {0x6C, 0x40}, 4);
  return ticks;
}

// Appends `count` bytes to the file `name`, made if it is not there.
inline bool appendToFile(const char* name, const char* bytes, uint16_t count) {
  Result file = openFile(name, Access::write);
  if (!file.ok()) file = createFile(name);
  if (!file.ok()) return false;
  seekFile(file.value, 0, SeekOrigin::end);
  const Result written = writeFile(file.value, bytes, count);
  closeFile(file.value);
  return written.ok() && written.value == count;
}

inline uint16_t offsetOf(const void* symbol) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol));
}

inline uint16_t codeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// The paragraphs from the PSP to the end of the bss: the PSP, the code and
// the data group.
inline uint16_t programParagraphs() {
  return static_cast<uint16_t>(dataSegment() - pspSegment() + (offsetOf(__bss_end) + 15) / 16);
}

// Ends the program keeping its first `paragraphs` in memory (INT 21h, 31h).
[[noreturn]] inline void stayResident(uint16_t paragraphs) {
  asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
  __builtin_unreachable();
}

// Whether `vector` leads to a resident copy of this program: to `handler`
// at this program's offset, with the 8 bytes `expected` at `signature`'s.
inline bool leadsToResident(FarAddress vector, void (*handler)(), const char* signature,
                            const char* expected) {
  char found[8];
  copyFromFar(found, {offsetOf(signature), vector.segment}, sizeof found);
  return vector.offset == offsetOf(reinterpret_cast<void*>(handler)) &&
         memcmp(found, expected, sizeof found) == 0;
}

// The data segment of the resident copy `vector` leads to, which its
// start-up keeps in its code segment.
inline uint16_t residentDataSegment(FarAddress vector) {
  uint16_t segment;
  copyFromFar(&segment, {offsetOf(&__dos_data_segment), vector.segment}, sizeof segment);
  return segment;
}

// Takes the resident copy that interrupt `number`'s `vector` leads to out
// of memory: the vector back to the `previous` handler (segment in the high
// word), the copy's environment and memory freed.
inline void takeOutResident(uint8_t number, FarAddress vector, uint32_t previous) {
  uint16_t psp;
  copyFromFar(&psp, {offsetOf(&__dos_psp_segment), residentDataSegment(vector)}, sizeof psp);
  uint16_t environment;
  copyFromFar(&environment, {0x2C, psp}, sizeof environment);
  setInterruptVector(number,
                     {static_cast<uint16_t>(previous), static_cast<uint16_t>(previous >> 16)});
  if (environment != 0) freeMemory(environment);
  freeMemory(psp);
}

}  // namespace feldo::dos::program
