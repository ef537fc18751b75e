#include "io/files/line_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace feldo {
namespace {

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
