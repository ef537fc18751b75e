#pragma once

#include <string>

namespace feldo {

// The bytes typed after the program's name, blanks included, as the
// platform hands them over.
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

}  // namespace feldo
