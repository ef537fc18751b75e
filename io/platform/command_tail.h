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
  // A Windows program's arguments, split as Windows programs split their
  // command line (at runs of blanks and tabs, double quotes grouping, the
  // quotes taken away): each word is a name or an option as given, and a
  // '/' and a word is a switch.
  windowsArguments,
  // An MS-DOS command tail as typed: every blank stays where it is, and a
  // word beginning with '/' is a switch.
  dosCommandTail,
};

// What was typed after the program's name, as the platform hands it over:
// the words, or the command tail as typed.
struct TypedCommand {
  CommandSyntax syntax = CommandSyntax::shellArguments;
  std::vector<std::string> words;  // shellArguments, windowsArguments
  std::string tail;                // dosCommandTail
};

// The platform's; `argc` and `argv` are main's.
TypedCommand typedCommand(int argc, char** argv);

}  // namespace feldo
