#include "io/files/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "io/files/byte_buffer.h"

namespace feldo {
namespace {

const char* firstBreakByteByByte(const char* p, const char* end) {
  while (p != end && static_cast<unsigned char>(*p) > 0x0D) ++p;
  return p;
}

// The word-at-a-time scan of the 16-bit build, held against a byte loop:
// breaks and their neighbours (0x0D and 0x0E, 0x00 and 0xFF, the bytes
// with the high bit whose low bits are a break's) at every offset of
// stretches of every length.
TEST(LineScanTest, WordsFindTheFirstBreakAsBytesDo) {
  const std::string bytes = {'\x00', '\x09', '\x0a', '\x0d', '\x0e', '\x0f', '\x20',
                             '\x7f', '\x80', '\x8a', '\x8d', '\x8e', '\xfe', '\xff'};
  std::mt19937 random(1);
  std::string text(64, ' ');
  for (int round = 0; round < 20000; ++round) {
    for (char& c : text) {
      // Mostly ordinary bytes, so that a break often lies deep in a stretch.
      c = random() % 8 == 0 ? bytes[random() % bytes.size()]
                            : static_cast<char>(0x21 + random() % 0xDE);
    }
    const std::size_t from = random() % text.size();
    const std::size_t to = from + random() % (text.size() - from + 1);
    const char* begin = text.data() + from;
    const char* end = text.data() + to;
    ASSERT_EQ(findLineBreakInWords(begin, end) - text.data(),
              firstBreakByteByByte(begin, end) - text.data())
        << "in bytes " << from << " to " << to;
  }
}

}  // namespace
}  // namespace feldo
