#pragma once

#include <string>
#include <string_view>

#include "io/full_name.h"

namespace feldo {

// The command line as the system reads it: the command tail without its
// leading blanks, up to the first CR or NUL, letters a to z upper-cased. The
// spelling as typed is kept beside it, so that a file created under a name
// gets the letters the user typed.
class CommandLine {
 public:
  explicit CommandLine(std::string_view tail);

  bool empty() const { return text_.empty(); }
  const std::string& text() const { return text_; }

  // The two names: with no blank, "files.lst" and the whole line; otherwise
  // the bytes before the first blank and every byte after it.
  struct Names {
    TypedName fileList;
    TypedName catalog;
  };
  Names split() const;

 private:
  std::string text_;
  std::string typed_;
};

}  // namespace feldo
