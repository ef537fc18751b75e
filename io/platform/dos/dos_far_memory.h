#pragma once

#include <cstddef>
#include <cstdint>

#include "io/platform/dos/dos_services.h"

// Memory beyond the 64 KB data group: blocks that DOS hands out (INT 21h
// AH=48h) from what start-up gave back, for buffers that do not fit beside
// the program's data (a line of up to 32,767 bytes, the files' buffers).
//
// Such memory is reached in two ways:
// - in bulk, by copying between a near buffer and a far one (rep movsd with
//   ES or DS set for the copy alone), and by DOS reading into and writing
//   from a far buffer directly (readFileFar, writeFileFar in
//   dos_services.h): no copy at all for file buffers;
// - a byte at a time, through clang's address space 256: a FarBytes pointer
//   is an offset that the compiler reaches through GS, which selectFar sets.
//   Such a pointer does not convert to an ordinary one (no string_view
//   over far bytes). GS belongs to this module; nothing else in the
//   program, DOS or the BIOS changes it.
namespace feldo::dos {

using FarByte = __attribute__((address_space(256))) unsigned char;

struct FarBlock {
  uint16_t segment = 0;
  uint16_t paragraphs = 0;
  FarAddress at(uint16_t offset) const { return {offset, segment}; }
};

// A block of at least the bytes (up to 65,535: one segment's worth), or
// with an error (kNotEnoughMemory) the value holds the most bytes there
// are, in paragraphs.
struct FarAllocation {
  uint16_t error = kNoError;
  FarBlock block;
  uint16_t largestParagraphs = 0;
  bool ok() const { return error == kNoError; }
};
FarAllocation allocateFar(uint32_t bytes);
void freeFar(const FarBlock& block);

// GS to the segment: FarBytes pointers then reach it.
inline void selectFar(uint16_t segment) {
  asm volatile("movw %0, %%gs" : : "r"(segment));
}
inline FarByte* farBytes(uint16_t offset) {
  return reinterpret_cast<FarByte*>(static_cast<uintptr_t>(offset));
}

// Copies between the data group and far memory; neither side may cross the
// end of its segment.
void copyToFar(FarAddress to, const void* from, uint16_t count);
void copyFromFar(void* to, FarAddress from, uint16_t count);
void fillFar(FarAddress to, uint8_t value, uint16_t count);
// The offset of the first byte that equals the value in the count bytes
// from `in`, or `in.offset + count` when none does.
uint16_t findFar(FarAddress in, uint8_t value, uint16_t count);

}  // namespace feldo::dos
