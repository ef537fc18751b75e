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

// The usual line told byte by byte: the first CR, LF or NUL is a CR with an
// LF after it, both within the bytes.
const char* plainLineEndByteByByte(const char* at, const char* end) {
  for (const char* p = at; p != end; ++p) {
    if (*p == '\n' || *p == '\0') return nullptr;
    if (*p == '\r') return end - p >= 2 && p[1] == '\n' ? p : nullptr;
  }
  return nullptr;
}

// Wherever the first break lies, near the ends of the wide search or past
// it, and whatever bytes come before it and after it.
TEST(LineScanTest, PlainLineEndIsTheFirstBreakWhenItIsCrLf) {
  const std::string breaks[] = {"\r\n",   "\r",           "\rx",   "\n", std::string(1, '\0'),
                                "\t\r\n", "\x0b\x0c\r\n", "\r\r\n"};
  for (const std::string& lineBreak : breaks) {
    for (std::size_t length = 0; length <= 200; ++length) {
      for (std::size_t after :
           {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{200}}) {
        const std::string bytes = std::string(length, 'a') + lineBreak + std::string(after, 'b');
        const char* const at = bytes.data();
        const char* const end = at + bytes.size();
        ASSERT_EQ(plainLineEnd(at, end), plainLineEndByteByByte(at, end))
            << length << " bytes, then " << testing::PrintToString(lineBreak) << " and " << after;
      }
    }
  }
}

TEST(LineScanTest, PlainLineIsShorterThanTheLimit) {
  for (std::size_t length : {kLineLimit - 1, kLineLimit}) {
    const std::string bytes = std::string(length, 'a') + "\r\n" + std::string(200, 'b');
    const char* const found = plainLineEnd(bytes.data(), bytes.data() + bytes.size());
    EXPECT_EQ(found != nullptr, length < kLineLimit) << length;
  }
}

}  // namespace
}  // namespace feldo
