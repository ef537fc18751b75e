#pragma once

#include <optional>
#include <string_view>

#include "io/failure.h"
#include "io/platform/console_device.h"

namespace feldo {

// A host's terminal on standard output, as the POSIX and Windows consoles
// offer it: a screen that takes escape sequences (VT100 / ECMA-48), its
// size and cursor as the host tells them, and its keys.
// TerminalConsoleDevice draws the PC screen on it.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Learns, once, whether standard output is such a terminal, by the rules
  // of ConsoleDevice::openScreen; nothing when it is not.
  virtual std::optional<ConsoleDevice::Screen> openScreen() = 0;
  // Whether the user lets programs colour their text (NO_COLOR unset or
  // empty).
  virtual bool colours() const = 0;
  // The terminal as it is now, by the rules of openScreen; nothing when
  // that cannot be learnt.
  virtual std::optional<ConsoleDevice::Screen> takeAgain() = 0;

  // Sends bytes to standard output, all of them.
  virtual Status write(std::string_view bytes) = 0;
  virtual Status writeOutputLine(std::string_view line) = 0;
  virtual void writeErrorLine(std::string_view line) = 0;

  virtual bool inputIsConsole() = 0;
  virtual void waitForKey() = 0;
  virtual void suspendProgram() = 0;
  virtual void release() = 0;
};

// Memory ran out with none kept back (memory_reserve.h): gives the terminal
// back as the program found it (its modes, the whole screen to scroll, the
// cursor shown, the default colours), by system calls alone, as nothing can
// be allocated any more; says so on standard error; and ends the program
// with kOutOfStringSpace. Each host has its own.
[[noreturn]] void endForLackOfMemory();

}  // namespace feldo
