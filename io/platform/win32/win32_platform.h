#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace feldo {

// The part of a command line after the program's name: a name in double
// quotes ends at the next quote, any other at the first blank or tab.
std::wstring_view afterProgramName(std::wstring_view commandLine);

// The words of the rest of a command line, as Windows programs split it
// (the rules of Microsoft's C run-time library): runs of blanks and tabs
// separate them; double quotes group, blanks and tabs included, and are no
// part of a word; two double quotes within quotes are one. Backslashes are
// themselves, but before a double quote: 2n of them stand for n and the
// quote groups, 2n+1 for n and the quote itself.
std::vector<std::wstring> argumentsOf(std::wstring_view tail);

// The console's control handler: Ctrl-C and Ctrl-Break are recorded as
// SIGINT, closing the console window as a hang-up, on the thread the system
// starts for them; other events are left to the system.
BOOL WINAPI onConsoleControl(DWORD event);

// Marks the main thread, while it lives, as waiting in a transfer that an
// interrupt or a due frame may cut short: the transfer then fails with
// ERROR_OPERATION_ABORTED, and the caller acts on the request and goes on.
// Windows has no signal that would do this, as on POSIX systems. A read
// from a console is cut short by an interrupt alone: cutting it short
// loses the line being typed.
class InterruptibleWait {
 public:
  explicit InterruptibleWait(bool frameMayCut = true);
  ~InterruptibleWait();
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;

  // Whether the wait has been cut short. Wine reports some transfers cut
  // short as failed without an error code.
  bool cutShort() const;
};

// From another thread: cuts short the main thread's wait, if it is in one.
// With `onlyLongWaits`, only a wait that began before the previous call: the
// frame clock asks so, and leaves a quick read from a disk alone.
void cutShortWait(bool onlyLongWaits);

}  // namespace feldo
