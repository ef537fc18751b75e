#pragma once

#include <windows.h>

#include <atomic>

#include "io/platform/console_device.h"
#include "io/platform/terminal/terminal.h"

namespace feldo {

// The terminal of a Windows console on standard output: its size and the
// cursor's place from the screen buffer, escape sequences once
// virtual-terminal processing is on, the cursor's size and visibility given
// back at the end, and a frame clock on a timer-queue timer, which also
// looks at the window's size on every tick. Standard output that is no
// console (a file, a pipe, NUL) is standard-output mode, and so is a
// console that takes no escape sequences; with no standard output at all
// (no handle, or one that is not open), what would be written is dropped.
class Win32Terminal : public Terminal {
 public:
  Win32Terminal();
  ~Win32Terminal() override;
  Win32Terminal(const Win32Terminal&) = delete;
  Win32Terminal& operator=(const Win32Terminal&) = delete;

  std::optional<ConsoleDevice::Screen> openScreen() override;
  bool colours() const override { return colours_; }
  std::optional<ConsoleDevice::Screen> takeAgain() override;
  Status write(std::string_view bytes) override;
  Status writeOutputLine(std::string_view line) override;
  // On the console as the characters themselves; redirected, in the
  // console's output code page (UTF-8 without a console).
  void writeErrorLine(std::string_view line) override;
  // Standard input is the console, and its window can be seen.
  bool inputIsConsole() override;
  void waitForKey() override;
  // There is no job control to stop the program.
  void suspendProgram() override {}
  void release() override;

  // Gives the console back by system calls alone: the window's scrolling,
  // colours, cursor and mode as they were.
  void giveBackAtOnce() const;

 private:
  static VOID CALLBACK onFrameTimer(PVOID device, BOOLEAN);
  void noticeResize();
  bool keyWaiting();
  void startFrameClock();
  void stopFrameClock();

  HANDLE output_;
  HANDLE input_;
  const bool outputExists_;
  bool screen_ = false;
  bool colours_ = true;
  // The window's size as last taken (the frame clock's thread compares).
  std::atomic<int> windowRows_{0};
  std::atomic<int> windowColumns_{0};
  bool modeChanged_ = false;
  DWORD savedMode_ = 0;
  bool cursorSaved_ = false;
  CONSOLE_CURSOR_INFO savedCursor_{};
  HANDLE frameTimer_ = nullptr;
};

}  // namespace feldo
