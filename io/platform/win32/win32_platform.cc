#include "io/platform/win32/win32_platform.h"

#include <windows.h>

#include <csignal>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

std::vector<std::wstring> argumentsOf(std::wstring_view tail) {
  const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  std::vector<std::wstring> words;
  std::size_t i = 0;
  while (true) {
    while (i < tail.size() && isBlank(tail[i])) ++i;
    if (i == tail.size()) return words;
    std::wstring word;
    bool quoted = false;
    while (i < tail.size() && (quoted || !isBlank(tail[i]))) {
      if (tail[i] == L'\\') {
        const std::size_t run = tail.find_first_not_of(L'\\', i);
        const std::size_t count = (run == std::wstring_view::npos ? tail.size() : run) - i;
        i += count;
        const bool beforeQuote = i < tail.size() && tail[i] == L'"';
        word.append(beforeQuote ? count / 2 : count, L'\\');
        if (beforeQuote && count % 2 == 1) {
          word += L'"';
          ++i;
        }
      } else if (tail[i] == L'"') {
        if (quoted && i + 1 < tail.size() && tail[i + 1] == L'"') {
          word += L'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        word += tail[i++];
      }
    }
    words.push_back(std::move(word));
  }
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

// The C run-time library's ANSI arguments lose every character the code
// page lacks: the command line is split here from its UTF-16 form.
TypedCommand typedCommand(int, char**) {
  TypedCommand typed;
  typed.syntax = CommandSyntax::windowsArguments;
  for (const std::wstring& word : argumentsOf(afterProgramName(GetCommandLineW()))) {
    typed.words.push_back(utf8FromWide(word));
  }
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

// PowerShell reads lines ended by LF alone and writes them with CR LF; the
// OEM code page takes every byte of the list through unchanged.
const char* howToRestoreCarriageReturns() {
  return "PowerShell's Get-Content -Encoding Oem OLD.LST | Set-Content -Encoding Oem NEW.LST "
         "gives its lines CR LF ends";
}

}  // namespace feldo
