#pragma once

#include <memory>
#include <string>

#include "io/console/console_device.h"
#include "io/files/file_system.h"

namespace feldo {

// What the program takes from the platform it runs on; each backend
// (io/posix, ...) implements these.

// The bytes typed after the program's name, blanks included.
std::string commandTail(int argc, char** argv);

// How that command tail is written on the platform.
enum class CommandSyntax {
  // A POSIX shell's arguments joined by single blanks: the shell has taken
  // quotes away already, and a name may begin with '/'.
  shellArguments,
  // A Windows command line as typed: blanks after the last name belong to
  // the redirection or pipe that follows, double quotes group a name, and a
  // word beginning with '/' is a switch.
  windowsCommandLine,
};
CommandSyntax commandSyntax();

// Arranges that an interrupt (Ctrl-C or Ctrl-\, a request to terminate, the terminal
// hanging up) is recorded for checkInterrupt() instead of killing the
// program outright, and that a closed pipe is reported as a failed write.
void installInterruptHandlers();

// The processors the program may run on (its affinity), at least 1.
int availableProcessors();

std::unique_ptr<ConsoleDevice> makeConsoleDevice();
std::unique_ptr<FileSystem> makeFileSystem();

}  // namespace feldo
