#include "app/command_line.h"

namespace feldo {

namespace {

constexpr char kDefaultFileList[] = "files.lst";

}  // namespace

CommandLine::CommandLine(std::string_view tail) {
  size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;  // a tab is not skipped
  size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  typed_.assign(tail.substr(start, end - start));
  text_ = typed_;
  for (char& c : text_) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
}

CommandLine::Names CommandLine::split() const {
  const size_t blank = text_.find(' ');
  if (blank == std::string::npos) {
    return {{kDefaultFileList, kDefaultFileList}, {text_, typed_}};
  }
  return {{text_.substr(0, blank), typed_.substr(0, blank)},
          {text_.substr(blank + 1), typed_.substr(blank + 1)}};
}

}  // namespace feldo
