#pragma once

#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/platform/command_tail.h"

namespace feldo {

// The command line as the system reads it: the command tail without its
// leading blanks (and, on a Windows command line, its trailing ones), up to
// the first CR or NUL, spelled as typed. Letter case is the business of the
// names' matching, so that a file created under a name gets the letters the
// user typed.
class CommandLine {
 public:
  CommandLine(std::string_view tail, CommandSyntax syntax);

  // What the command line asks for.
  enum class Request {
    // Nothing typed, or help asked for ("--help", "-h", "-?", "/?", and on a
    // Windows command line "/h" and "/help" in any letter case).
    usage,
    // "--version" alone.
    version,
    // Names, which the split gives (or refuses).
    convert,
  };
  Request request() const { return request_; }

  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }

  // The two names: with no blank, "files.lst" and the whole line; otherwise
  // the bytes before the first blank and every byte after it. On a Windows
  // command line a blank inside double quotes separates nothing, and the
  // quotes are no part of a name. Fails with kBadFileName for a first word
  // that looks like an option (it begins with '-', or on a Windows command
  // line it is a '/' and a word).
  struct Names {
    std::string fileList;
    std::string catalog;
  };
  Expected<Names> split() const;

 private:
  // The first word as typed, and whether a separating blank follows it.
  std::string firstWord() const;
  bool hasSeparator() const;
  std::size_t separator() const;

  CommandSyntax syntax_;
  std::string text_;
  Request request_ = Request::convert;
};

}  // namespace feldo
