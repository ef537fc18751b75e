#include "io/platform/win32/win32_platform.h"

#include <windows.h>

#include <csignal>
#include <mutex>

#include "io/platform/command_tail.h"
#include "io/platform/console_device.h"
#include "io/platform/file_system.h"
#include "io/platform/safe_point.h"
#include "io/platform/terminal/terminal_console_device.h"
#include "io/platform/win32/win32_file_system.h"
#include "io/platform/win32/win32_terminal.h"
#include "io/platform/win32/win32_text.h"

namespace feldo {

namespace {

// The numbers the POSIX build's exit statuses come from: Ctrl-C and
// Ctrl-Break end the run as SIGINT does (130), closing the console window as
// a hang-up does (129).
constexpr int kInterruptSignal = SIGINT;
constexpr int kHangUpSignal = 1;

struct WaitState {
  std::mutex lock;
  HANDLE mainThread = nullptr;
  bool waiting = false;
  bool frameMayCut = true;          // whether the frame clock may cut the wait under way short
  bool cut = false;                 // the wait under way has been cut short
  unsigned long long wait = 0;      // counts the waits begun
  unsigned long long lastSeen = 0;  // the wait the frame clock saw at its last tick
};

WaitState& waitState() {
  static WaitState state;
  return state;
}

}  // namespace

BOOL WINAPI onConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      requestInterrupt(kInterruptSignal);
      cutShortWait(false);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // The process ends when this returns: wait instead, while the main
      // thread ends the run at its next safe point and exits (the system
      // gives it a few seconds).
      requestInterrupt(kHangUpSignal);
      cutShortWait(false);
      Sleep(INFINITE);
      return TRUE;
  }
  return FALSE;
}

std::wstring_view afterProgramName(std::wstring_view commandLine) {
  std::size_t end = 0;
  if (!commandLine.empty() && commandLine.front() == L'"') {
    end = commandLine.find(L'"', 1);
    end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
  } else {
    while (end < commandLine.size() && commandLine[end] != L' ' && commandLine[end] != L'\t') {
      ++end;
    }
  }
  return commandLine.substr(end);
}

InterruptibleWait::InterruptibleWait(bool frameMayCut) {
  WaitState& state = waitState();
  const std::lock_guard<std::mutex> hold(state.lock);
  state.waiting = true;
  state.frameMayCut = frameMayCut;
  state.cut = false;
  ++state.wait;
}

InterruptibleWait::~InterruptibleWait() {
  WaitState& state = waitState();
  const std::lock_guard<std::mutex> hold(state.lock);
  state.waiting = false;
}

bool InterruptibleWait::cutShort() const {
  WaitState& state = waitState();
  const std::lock_guard<std::mutex> hold(state.lock);
  return state.cut;
}

void cutShortWait(bool onlyLongWaits) {
  WaitState& state = waitState();
  const std::lock_guard<std::mutex> hold(state.lock);
  if (onlyLongWaits) {
    if (state.waiting && !state.frameMayCut) return;
    const bool sameWait = state.wait == state.lastSeen;
    state.lastSeen = state.wait;
    if (!sameWait) return;
  }
  if (!state.waiting || state.mainThread == nullptr) return;
  // Cancels only what the thread has under way at this moment: a wait that
  // has just ended is not touched, and one about to begin is cut short by
  // the next call.
  CancelSynchronousIo(state.mainThread);
  state.cut = true;
}

// The arguments the C run-time library split off lose the blanks between
// the words, and its ANSI ones every character the code page lacks; the
// command line as typed, in UTF-16, keeps both.
TypedCommand typedCommand(int, char**) {
  TypedCommand typed;
  typed.syntax = CommandSyntax::windowsCommandLine;
  typed.tail = utf8FromWide(afterProgramName(GetCommandLineW()));
  return typed;
}

void installInterruptHandlers() {
  WaitState& state = waitState();
  {
    const std::lock_guard<std::mutex> hold(state.lock);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &state.mainThread,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
  }
  // A process started to ignore Ctrl-C keeps ignoring it: the handler is
  // then called for Ctrl-Break only.
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

// A process started with no standard handle gets none given by the files it
// opens: Windows hands out handles of its own.
void reserveStandardStreams() {}

// Windows has no death by a signal: the exit status tells, as cmd's
// ERRORLEVEL reads it.
int endByInterrupt(int signal) {
  return exitStatusForInterrupt(signal);
}

std::unique_ptr<ConsoleDevice> makeConsoleDevice() {
  return makeTerminalConsoleDevice(std::make_unique<Win32Terminal>());
}

std::unique_ptr<FileSystem> makeFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

}  // namespace feldo
