#include "io/platform/win32/win32_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace feldo {
namespace {

// Every name Windows holds comes back to it as it was, a unit without its
// pair included; and is as long as the system counts it.
TEST(Win32TextTest, NamesGoThroughUtf8AndBackUnchanged) {
  struct {
    std::wstring wide;
    std::string utf8;
  } const cases[] = {
      {L"FILES.LST", "FILES.LST"},
      {L"caf\u00e9.lst", "caf\xc3\xa9.lst"},
      {L"\u0444\u0430\u0439\u043b\u044b.lst", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd1\x8b.lst"},
      {L"\u6587\u4ef6.lst", "\xe6\x96\x87\xe4\xbb\xb6.lst"},
      // A character beyond the first 65,536: a pair of units, four bytes.
      {L"\xd83d\xdcc1.lst", "\xf0\x9f\x93\x81.lst"},
      // Units without their pair, which NTFS names may hold.
      {L"a\xd800.lst", "a\xed\xa0\x80.lst"},
      {L"\xdc00", "\xed\xb0\x80"},
      {L"\xd800\xd800\xdc00", "\xed\xa0\x80\xf0\x90\x80\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8FromWide(c.wide), c.utf8);
    EXPECT_EQ(wideFromUtf8(c.utf8), c.wide);
    EXPECT_EQ(wideLength(c.utf8), c.wide.size());
  }
}

// A byte that begins no character is never read as one it resembles: an
// overlong '/' or '.' would take a name to another directory.
TEST(Win32TextTest, BytesThatBeginNoCharacterAreReplacementCharacters) {
  struct {
    std::string utf8;
    std::wstring wide;
  } const cases[] = {
      {"\x80x", L"\xfffdx"},
      {"\xc0\xaf", L"\xfffd\xfffd"},
      {"\xe0\x80\xae", L"\xfffd\xfffd\xfffd"},
      {"\xf4\x90\x80\x80", L"\xfffd\xfffd\xfffd\xfffd"},
      {"\xe6\x96", L"\xfffd\xfffd"},
      {"\xe6x", L"\xfffdx"},
      {"\xff", L"\xfffd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(wideFromUtf8(c.utf8), c.wide);
    EXPECT_EQ(wideLength(c.utf8), c.wide.size());
  }
}

// Standard error redirected takes the console's code page: a character it
// lacks is '?', which no name holds, never a best fit such as 'A' for
// A with macron, which would name another file.
TEST(Win32TextTest, CodePageBytesNeverSpellALookAlike) {
  struct {
    const wchar_t* wide;
    unsigned codePage;
    const char* bytes;
  } const cases[] = {
      {L"\u0100.LST", 437, "?.LST"},
      {L"\u0100.LST", 1252, "?.LST"},
      {L"caf\u00e9", 437, "caf\x82"},
      {L"caf\u00e9", 1252, "caf\xe9"},
      {L"\u0444\u0430\u0439\u043b\u044b", 437, "?????"},
      {L"\u0444\u0430\u0439\u043b\u044b", 1251, "\xf4\xe0\xe9\xeb\xfb"},
      {L"\u6587\u4ef6", CP_UTF8, "\xe6\x96\x87\xe4\xbb\xb6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(bytesInCodePage(c.wide, c.codePage), c.bytes);
  }
}

}  // namespace
}  // namespace feldo
