#pragma once

#include <cstddef>
#include <cstdint>

#include "io/platform/dos/dos_services.h"

// Memory beyond the 64 KB data group: blocks that DOS hands out (INT 21h
// AH=48h) from what start-up gave back, for buffers that do not fit beside
// the program's data (a line of up to 32,767 bytes, the files' buffers).
//
// Such memory is reached in bulk, by copying between a near buffer and a
// far one (rep movsd with ES or DS set for the copy alone), and by DOS
// reading into and writing from a far buffer directly (readFileFar,
// writeFileFar in dos_services.h): no copy at all for file buffers.
namespace feldo::dos {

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

// Copies between the data group and far memory; neither side may cross the
// end of its segment.
void copyToFar(FarAddress to, const void* from, uint16_t count);
void copyFromFar(void* to, FarAddress from, uint16_t count);

}  // namespace feldo::dos
