#pragma once

#include <string>
#include <vector>

namespace feldo {

// How the command line is written on the platform.
enum class CommandSyntax {
  // A POSIX shell's words: the shell has split them and taken quotes away
  // already, so that each word is a name or an option as given, blanks
  // and all, and a name may begin with '/'.
  shellArguments,
  // A Windows command line as typed: blanks after the last name belong to
  // the redirection or pipe that follows, double quotes group a name, and a
  // word beginning with '/' is a switch.
  windowsCommandLine,
  // An MS-DOS command tail as typed: every blank stays where it is, and a
  // word beginning with '/' is a switch.
  dosCommandTail,
};

// What was typed after the program's name, as the platform hands it over:
// the shell's words, or the command tail as typed.
struct TypedCommand {
  CommandSyntax syntax = CommandSyntax::shellArguments;
  std::vector<std::string> words;  // shellArguments
  std::string tail;                // the others
};

// The platform's; `argc` and `argv` are main's.
TypedCommand typedCommand(int argc, char** argv);

}  // namespace feldo
