#include "io/win32/win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "io/win32/win32_console_device.h"
#include "io/win32/win32_text.h"

namespace feldo {
namespace {

TEST(Win32PlatformTest, CommandTailIsWhatFollowsTheProgramsName) {
  struct {
    const wchar_t* line;
    const wchar_t* tail;
  } const cases[] = {
      {L"feldo", L""},
      {L"feldo list.lst  my cat.txt ", L" list.lst  my cat.txt "},
      {L"feldo\tlist.lst", L"\tlist.lst"},
      {L"C:\\BBS\\FELDO.EXE x", L" x"},
      {L"\"C:\\My Tools\\feldo.exe\" x  y", L" x  y"},
      {L"\"C:\\My Tools\\feldo.exe\"x", L"x"},
      {L"\"feldo", L""},
      // Quotes after the name are part of what was typed.
      {L"feldo \"a b\"", L" \"a b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(afterProgramName(c.line), c.tail);
  }
}

TEST(Win32PlatformTest, NameTheCodePageCannotSpellIsNeverALookAlike) {
  // A with macron: the ANSI and OEM code pages of the West lack it, and a
  // best fit would give 'A', the name of another file.
  const std::wstring name = L"\u0100.LST";
  const std::string bytes = bytesFromWide(name);
  if (wideFromBytes(bytes) == name) GTEST_SKIP() << "the code page spells it";
  EXPECT_EQ(bytes, "?.LST");
  EXPECT_EQ(exactBytesFromWide(name), std::nullopt);
  EXPECT_EQ(exactBytesFromWide(L"CAFE.LST"), "CAFE.LST");
}

TEST(Win32PlatformTest, OutputThatIsNoConsoleIsStandardOutputMode) {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "standard output is a console";
  }
  Win32ConsoleDevice device;
  EXPECT_EQ(device.openScreen(), std::nullopt);
  EXPECT_FALSE(device.inputIsConsole());
}

}  // namespace
}  // namespace feldo
