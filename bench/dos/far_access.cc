// FARACC.EXE, the far-memory half of the DOS benchmark (bench/dos/run.sh):
// how fast a 32,000-byte buffer is scanned for line ends byte by byte (as a
// converter looks at each byte of a line) when it lies in the data group,
// beyond it through GS (clang's address space 256), or beyond it and copied
// into the data group 4,000 bytes at a time; and how fast REPNE SCASB
// finds the line ends in far memory.
//
//   FARACC ROUNDS REPORT
//
// REPORT gets "near=N gs=N window=N scan=N": the BIOS timer ticks of each.

#include <cstring>

#include "tools/dos/program_support.h"

namespace {

using namespace feldo::dos;
using namespace feldo::dos::program;

// A byte at a time beyond the data group, through clang's address space
// 256: a FarByte pointer is an offset that the compiler reaches through GS,
// which selectFar sets (nothing else here, in DOS or the BIOS changes it).
using FarByte = __attribute__((address_space(256))) unsigned char;

inline void selectFar(uint16_t segment) {
  asm volatile("movw %0, %%gs" : : "r"(segment));
}
inline FarByte* farBytes(uint16_t offset) {
  return reinterpret_cast<FarByte*>(static_cast<uintptr_t>(offset));
}

// The offset of the first byte that equals the value in the count bytes
// from `in`, or `in.offset + count` when none does: REPNE SCASB.
uint16_t findFar(FarAddress in, uint8_t value, uint16_t count) {
  if (count == 0) return in.offset;
  bool found;
  uint16_t at = in.offset;
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "repne scasb\n\t"
      "popw %%es"
      : "+D"(at), "+c"(count), "=@ccz"(found)
      : "a"(value), [segment] "r"(in.segment)
      : "memory");
  // SCASB stops one past the byte that matched.
  return found ? static_cast<uint16_t>(at - 1) : at;
}

constexpr uint16_t kBytes = 32000;
constexpr uint16_t kWindow = 4000;
constexpr char kLineEnd = '\n';

// volatile: the count is not worked out once for all rounds.
volatile uint32_t lineEnds;

template <typename Byte>
uint32_t countLineEnds(const Byte* bytes, uint16_t count) {
  uint32_t found = 0;
  for (uint16_t i = 0; i < count; ++i) found += bytes[i] == kLineEnd;
  return found;
}

}  // namespace

int main(int, char**) {
  char tail[128];
  char* words[2] = {};
  if (commandWords(tail, words, 2) != 2) return 1;
  const uint32_t rounds = number(words[0]);
  const char* report = words[1];

  static char nearBytes[kBytes];
  for (uint16_t i = 0; i < kBytes; ++i) nearBytes[i] = i % 80 == 79 ? kLineEnd : 'a';
  FarAllocation far = allocateFar(kBytes);
  if (!far.ok()) return 1;
  copyToFar(far.block.at(0), nearBytes, kBytes);
  static char window[kWindow];

  // A first round unmeasured: DOSBox settles its speed (cycles=max) and
  // translates the code.
  for (uint32_t round = 0; round < rounds; ++round) lineEnds = countLineEnds(nearBytes, kBytes);

  uint32_t ticks[4];
  uint32_t start = biosTicks();
  for (uint32_t round = 0; round < rounds; ++round) lineEnds = countLineEnds(nearBytes, kBytes);
  ticks[0] = biosTicks() - start;

  start = biosTicks();
  selectFar(far.block.segment);
  for (uint32_t round = 0; round < rounds; ++round) lineEnds = countLineEnds(farBytes(0), kBytes);
  ticks[1] = biosTicks() - start;

  start = biosTicks();
  for (uint32_t round = 0; round < rounds; ++round) {
    uint32_t found = 0;
    for (uint16_t at = 0; at < kBytes; at += kWindow) {
      copyFromFar(window, far.block.at(at), kWindow);
      found += countLineEnds(window, kWindow);
    }
    lineEnds = found;
  }
  ticks[2] = biosTicks() - start;

  start = biosTicks();
  for (uint32_t round = 0; round < rounds; ++round) {
    uint32_t found = 0;
    for (uint16_t at = 0; at < kBytes;) {
      uint16_t end = findFar(far.block.at(at), kLineEnd, kBytes - at);
      if (end == kBytes) break;
      ++found;
      at = end + 1;
    }
    lineEnds = found;
  }
  ticks[3] = biosTicks() - start;

  char line[80] = "";
  const char* names[] = {"near=", " gs=", " window=", " scan="};
  char digits[12];
  for (int i = 0; i < 4; ++i) {
    strcat(line, names[i]);
    strcat(line, decimal(ticks[i], digits + sizeof digits));
  }
  strcat(line, "\r\n");
  Result created = createFile(report);
  if (!created.ok()) return 1;
  writeFile(created.value, line, static_cast<uint16_t>(strlen(line)));
  closeFile(created.value);
  return 0;
}
