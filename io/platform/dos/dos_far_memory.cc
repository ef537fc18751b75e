/*
 * Obtains far blocks from DOS by the paragraph and copies in bulk between them and near memory,
 * pointing ES or DS at the far segment only while a copy runs.
 */
#include "io/platform/dos/dos_far_memory.h"

namespace feldo::dos {

FarAllocation allocateFar(uint32_t bytes) {
  if (bytes > 0xFFFF) return {kNotEnoughMemory, {}, 0};
  // Rounds up to 16-byte paragraphs: 65,535 bytes give 4,096, 17 give 2.
  auto paragraphs = static_cast<uint16_t>((bytes + 15) / 16);
  if (paragraphs == 0) paragraphs = 1;
  Result result = allocateMemory(paragraphs);
  if (!result.ok()) return {result.error, {}, result.value};
  return {kNoError, {result.value, paragraphs}, paragraphs};
}

void freeFar(const FarBlock& block) {
  // Segment 0 stands for no block; the caller's block keeps its segment, so the caller clears it.
  if (block.segment != 0) freeMemory(block.segment);
}

// Doublewords, then the odd bytes left over.
void copyToFar(FarAddress to, const void* from, uint16_t count) {
  uint16_t rest = count & 3;
  uint16_t words = count >> 2;
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "rep movsl\n\t"
      "movw %[rest], %%cx\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+D"(to.offset), "+S"(from), "+c"(words)
      : [rest] "r"(rest), [segment] "r"(to.segment)
      : "memory");
}

void copyFromFar(void* to, FarAddress from, uint16_t count) {
  uint16_t rest = count & 3;
  uint16_t words = count >> 2;
  // The rest count sits in a register because a memory operand addressed through DS would be read
  // from the far segment here.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "rep movsl\n\t"
      "movw %[rest], %%cx\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+D"(to), "+S"(from.offset), "+c"(words)
      : [rest] "r"(rest), [segment] "r"(from.segment)
      : "memory");
}

}  // namespace feldo::dos
