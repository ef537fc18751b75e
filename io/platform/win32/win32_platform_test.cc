#include "io/platform/win32/win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "io/failure.h"
#include "io/platform/command_tail.h"
#include "io/platform/safe_point.h"
#include "io/platform/win32/win32_file_system.h"
#include "io/platform/win32/win32_terminal.h"
#include "io/platform/win32/win32_text.h"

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

// As every Windows program splits its command line: a blank the user did
// not quote never reaches a name, a tab separates as a blank does.
TEST(Win32PlatformTest, ArgumentsAreSplitAsWindowsProgramsSplitThem) {
  using Words = std::vector<std::wstring>;
  struct {
    const wchar_t* tail;
    Words words;
  } const cases[] = {
      {L"", {}},
      {L"  \t ", {}},
      {L" FILES.LST  two.cat", {L"FILES.LST", L"two.cat"}},
      {L" FILES.LST  two.cat  ", {L"FILES.LST", L"two.cat"}},
      {L"\tin.lst\tout.cat\t", {L"in.lst", L"out.cat"}},
      {L" \"FILES.LST\"  \"q2.cat\"", {L"FILES.LST", L"q2.cat"}},
      {L" \"my list.lst\" \"D:\\Cat alogs\\out.txt\"", {L"my list.lst", L"D:\\Cat alogs\\out.txt"}},
      {L" \" out.cat \"", {L" out.cat "}},
      {L" a\"b c\"d e", {L"ab cd", L"e"}},
      {L" \"\" x", {L"", L"x"}},
      {L" \"unclosed name", {L"unclosed name"}},
      // Backslashes are themselves, but before a quote.
      {L" C:\\BBS\\ \\\\srv\\x", {L"C:\\BBS\\", L"\\\\srv\\x"}},
      {L" a\\\"b", {L"a\"b"}},
      {L" a\\\\\"b c\"", {L"a\\b c"}},
      {L" a\\\\\\\"b", {L"a\\\"b"}},
      {L" \"C:\\Cats\\\" x", {L"C:\\Cats\" x"}},
      // Two quotes within quotes are one.
      {L" \"a\"\"b\" c", {L"a\"b", L"c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(argumentsOf(c.tail), c.words) << utf8FromWide(c.tail);
  }
}

TEST(Win32PlatformTest, OutputThatIsNoConsoleIsStandardOutputMode) {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "standard output is a console";
  }
  Win32Terminal terminal;
  EXPECT_FALSE(terminal.openScreen().has_value());
  EXPECT_FALSE(terminal.inputIsConsole());
}

// Ctrl-C and Ctrl-Break end the run as SIGINT does on a POSIX system: the
// console's control handler records it, and the next safe point reports it
// once. Other events are left to the system.
TEST(Win32PlatformTest, CtrlCAndCtrlBreakAreRecordedAsAnInterrupt) {
  EXPECT_FALSE(onConsoleControl(CTRL_LOGOFF_EVENT));
  EXPECT_EQ(pendingInterrupt(), 0);
  for (DWORD event : {DWORD{CTRL_BREAK_EVENT}, DWORD{CTRL_C_EVENT}}) {
    EXPECT_TRUE(onConsoleControl(event));
    EXPECT_EQ(pendingInterrupt(), SIGINT);
  }
  const Status interrupted = actAtSafePoint();
  ASSERT_FALSE(interrupted.ok()) << "no interrupt reported";
  EXPECT_TRUE(interrupted.failure().isInterrupt());
  EXPECT_TRUE(actAtSafePoint().ok()) << "reported once";
}

// A read that waits on a pipe is cut short when a frame is due, the frame is
// sent, and the read goes on: so the star moves, and Ctrl-C is acted on,
// while the file list's writer is slow.
TEST(Win32PlatformTest, WaitingReadIsCutShortForAFrameAndGoesOn) {
  const std::string id = std::to_string(GetCurrentProcessId());
  const std::string name = "//./pipe/feldo-test-" + id;
  const std::wstring systemName = wideFromUtf8("\\\\.\\pipe\\feldo-test-" + id);
  const HANDLE writer = CreateNamedPipeW(systemName.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  installInterruptHandlers();
  Win32FileSystem fs;
  Expected<std::unique_ptr<FileHandle>> opened = fs.openForReading(name);
  ASSERT_TRUE(opened.ok());
  const std::unique_ptr<FileHandle> reader = std::move(*opened);

  struct Frames : SafePointHandler {
    explicit Frames(HANDLE frameWriter) : writer(frameWriter) {}
    void takeAgain() override {}
    void presentFrame() override {
      if (++count == 1) {
        DWORD written = 0;
        WriteFile(writer, "x", 1, &written, nullptr);
      }
    }
    void suspend() override {}
    HANDLE writer;
    int count = 0;
  } frames{writer};
  setSafePointHandler(&frames);
  std::atomic<bool> done{false};
  std::thread clock([&] {
    for (int tick = 0; !done; ++tick) {
      Sleep(20);
      requestFrame();
      cutShortWait(true);
      if (tick == 250) {  // a guard against a read that is never cut short
        DWORD written = 0;
        WriteFile(writer, "!", 1, &written, nullptr);
      }
    }
  });
  char byte = 0;
  Expected<std::size_t> read = reader->read(&byte, 1);
  const int failure = read.ok() ? 0 : read.failure().number();
  const std::size_t count = read.ok() ? *read : 0;
  done = true;
  clock.join();
  setSafePointHandler(nullptr);
  CloseHandle(writer);

  EXPECT_EQ(failure, 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(byte, 'x') << "the wait was not cut short";
  EXPECT_EQ(frames.count, 1);
}

// A read from a console loses the line being typed when it is cut short, so
// the frame clock leaves it alone; an interrupt still ends it.
TEST(Win32PlatformTest, ConsoleReadIsNeverCutShortForAFrame) {
  const std::wstring name =
      L"\\\\.\\pipe\\feldo-console-test-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE writer = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const HANDLE reader =
      CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  installInterruptHandlers();

  std::thread clock([&] {
    for (int tick = 0; tick < 10; ++tick) {
      Sleep(20);
      cutShortWait(true);
    }
    DWORD written = 0;
    WriteFile(writer, "x", 1, &written, nullptr);
  });
  char byte = 0;
  DWORD count = 0;
  BOOL done = FALSE;
  bool cut = false;
  {
    const InterruptibleWait wait(false);
    done = ReadFile(reader, &byte, 1, &count, nullptr);
    cut = wait.cutShort();
  }
  clock.join();

  EXPECT_TRUE(done) << GetLastError();
  EXPECT_FALSE(cut);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(byte, 'x');

  std::thread interrupt([&] {
    Sleep(50);
    cutShortWait(false);
  });
  {
    const InterruptibleWait wait(false);
    done = ReadFile(reader, &byte, 1, &count, nullptr);
    cut = wait.cutShort();
  }
  interrupt.join();
  EXPECT_TRUE(cut) << "an interrupt must still end the wait";
  CloseHandle(reader);
  CloseHandle(writer);
}

}  // namespace
}  // namespace feldo
