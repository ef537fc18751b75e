#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/platform/command_tail.h"

namespace feldo {

// The command line as the system reads it, and the two names it gives.
//
// A command tail (MS-DOS) is taken without its leading blanks, up to the
// first CR or NUL. The first blank separates the file list's name from the
// catalog's, which is every byte after it. With no blank, the file list is
// "files.lst" and the whole line the catalog's name. A first word that is a
// switch ('-', or '/' and a word) asks for help or the version, in any
// letter case, and takes no names.
//
// Words (POSIX, Windows) are the names as the shell or the system's
// splitting gave them: the first the file list, the rest joined by one
// blank the catalog; a single one the catalog. A word beginning with '-',
// in any place, is an option: help and the version are asked for wherever
// they stand; after "--" every word is a name. On Windows the options are
// taken in any letter case, and a '/' and a word is a switch, which stands
// alone.
//
// Names keep the letters as typed, but on MS-DOS, where the letters a to z
// are upper-cased: elsewhere letter case is the business of the names'
// matching, so that a file created under a name gets the letters the user
// typed.
class CommandLine {
 public:
  explicit CommandLine(const TypedCommand& typed);
  // A command tail as typed (dosCommandTail).
  CommandLine(std::string_view tail, CommandSyntax syntax);
  // Words (shellArguments or windowsArguments).
  explicit CommandLine(std::vector<std::string> words,
                       CommandSyntax syntax = CommandSyntax::shellArguments);

  // What the command line asks for.
  enum class Request {
    // Nothing typed, or help asked for: "--help", "-h", "-?"; and "/?"
    // alone; on Windows and MS-DOS also "-help", and "/h" and "/help"
    // alone, in any letter case.
    usage,
    // "--version" (on Windows and MS-DOS also "-version", and "/version"
    // alone, in any letter case).
    version,
    // Names, which the split gives (or refuses).
    convert,
  };
  Request request() const { return request_; }

  // The command tail as the system reads it; for words, the words joined
  // by single blanks.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty() && words_.empty(); }

  // The two names. Fails with kBadFileName for an option or switch that is
  // no help or version, or one given with names, before anything is
  // opened; with kBadFileNameOrNumber for a name that is empty or blanks
  // only.
  struct Names {
    std::string fileList;
    std::string catalog;
    // Only the catalog was named: the file list is files.lst.
    bool fileListAssumed = false;
  };
  Expected<Names> split() const;

 private:
  void readTail();
  void readWords();
  Expected<Names> namesOfTail() const;
  Expected<Names> namesOfWords() const;
  // The first word of a tail as typed, and whether a separating blank
  // follows it.
  std::string firstWord() const;
  std::size_t separator() const;

  CommandSyntax syntax_;
  std::string text_;
  // The words, and the names among them.
  std::vector<std::string> words_;
  std::vector<std::string> names_;
  Request request_ = Request::convert;
  // A switch that is refused, with why.
  std::optional<Failure> refused_;
};

}  // namespace feldo
