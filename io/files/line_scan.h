#pragma once

// How a file-list line is read from its bytes: where it may end, and what
// stays in it. The text file reads its lines so, a buffer at a time, and the
// block converter a block at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/files/byte_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace feldo {

// A line of this many bytes or more cannot be read (kIllegalFunctionCall).
constexpr std::size_t kLineLimit = 32767;

// findLineBreak four bytes at a time, for a processor without wider
// registers for it (a 386 in real mode): a word holds a byte below 0x0E
// exactly when subtracting 0x0E from every byte borrows out of a byte whose
// high bit was clear. Sixteen bytes a turn while they last, so that four
// words share the loop's own work (a tenth off a list's 16-bit work);
// then the word, and the byte.
inline const char* findLineBreakInWords(const char* p, const char* end) {
  constexpr std::uint32_t kOnes = 0x01010101u;
  constexpr std::uint32_t kHighBits = kOnes * 0x80;
  const auto borrows = [](std::uint32_t word) { return (word - kOnes * 0x0E) & ~word; };
  while (end - p >= 16) {
    std::uint32_t words[4];
    std::memcpy(words, p, 16);
    if (((borrows(words[0]) | borrows(words[1]) | borrows(words[2]) | borrows(words[3])) &
         kHighBits) != 0) {
      break;
    }
    p += 16;
  }
  while (end - p >= 4) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    if ((borrows(word) & kHighBits) != 0) break;
    p += 4;
  }
  while (p != end && static_cast<unsigned char>(*p) > 0x0D) ++p;
  return p;
}

// The first byte in [p, end) from 0x00 to 0x0D, or `end`: every byte that
// can end or change a line as it is read (NUL, LF, CR) is among them, with a
// few other control bytes (a tab, say) that the caller passes over. Thirty-two
// bytes at a time where the processor allows, four elsewhere, as this scan
// is most of the reading work.
inline const char* findLineBreak(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i highestBreak = _mm_set1_epi8(0x0D);
  const __m128i zero = _mm_setzero_si128();
  // A byte is at most 0x0D exactly when subtracting 0x0D, saturating, leaves 0.
  const auto breaks = [&](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, highestBreak), zero));
  };
  while (end - p >= 32) {
    const unsigned mask = static_cast<unsigned>(breaks(p)) | static_cast<unsigned>(breaks(p + 16))
                                                                 << 16;
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 32;
  }
  if (end - p >= 16) {
    const unsigned mask = static_cast<unsigned>(breaks(p));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 16;
  }
  const auto ordinary = [](char c) { return static_cast<unsigned char>(c) > 0x0D; };
  while (p != end && ordinary(*p)) ++p;
  return p;
#else
  return findLineBreakInWords(p, end);
#endif
}

// The usual line, which needs no copy: one that lies whole in [at, end),
// holds no NUL, LF or CR and ends with CR LF, shorter than the limit. The CR
// of its line end, or null when the line at `at` is no such line (the
// LineScanner reads it then).
inline const char* plainLineEnd(const char* at, const char* end) {
#if defined(__SSE2__)
  // The usual line is short: the first break among the next 128 bytes,
  // found without a branch on where it lies, is its CR.
  constexpr std::ptrdiff_t kWindow = 128;
  if (end - at > kWindow) {
    const __m128i highestBreak = _mm_set1_epi8(0x0D);
    const __m128i zero = _mm_setzero_si128();
    const auto breaks = [&](const char* from) {
      std::uint64_t mask = 0;
      for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i));
        const unsigned part = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, highestBreak), zero)));
        mask |= static_cast<std::uint64_t>(part) << (16 * i);
      }
      return mask;
    };
    const std::uint64_t low = breaks(at);
    const std::uint64_t high = breaks(at + 64);
    if ((low | high) != 0) {
      // Reckoned rather than branched on, as lines end on either side of 64.
      const std::uint64_t lowEmpty = static_cast<std::uint64_t>(low == 0);
      const std::uint64_t word = low | (high & (0 - lowEmpty));
      const char* const stop = at + (lowEmpty << 6) + __builtin_ctzll(word);
      if (stop[0] == '\r' && stop[1] == '\n') return stop;
    }
  }
#endif
  const char* stop = findLineBreak(at, end);
  for (;;) {
    if (end - stop < 2) return nullptr;
    if (*stop == '\r') break;
    if (*stop == '\n' || *stop == '\0') return nullptr;
    // A tab or another control byte is an ordinary byte of the line.
    stop = findLineBreak(stop + 1, end);
  }
  if (stop[1] != '\n') return nullptr;
  return static_cast<std::size_t>(stop - at) < kLineLimit ? stop : nullptr;
}

// Reads one line on, a stretch of its bytes at a time: appends them to the
// line, NULs dropped, up to the CR that ends it. An LF is an ordinary byte,
// and so are further LFs and one CR right after it. Whether an LF right
// after the ending CR belongs to the line end is the caller's to look at.
class LineScanner {
 public:
  // Reads [at, end) on into `line`; returns where it stopped: right after
  // the ending CR, with `ended`, or `end`. Null when there is no memory for
  // the line's bytes.
  const char* scan(const char* at, const char* end, ByteBuffer& line, bool& ended);

 private:
  bool afterLf_ = false;
};

}  // namespace feldo
