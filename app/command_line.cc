#include "app/command_line.h"

#include "io/failure.h"
#include "io/files/letter_case.h"

namespace feldo {

namespace {

constexpr char kDefaultFileList[] = "files.lst";

bool isWindows(CommandSyntax syntax) {
  return syntax == CommandSyntax::windowsCommandLine;
}

// The bytes without the double quotes that group them.
std::string withoutQuotes(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  for (char c : bytes) {
    if (c != '"') result += c;
  }
  return result;
}

bool asksForHelp(const std::string& word, CommandSyntax syntax) {
  if (word == "--help" || word == "-h" || word == "-?" || word == "/?") return true;
  if (!isWindows(syntax)) return false;
  const std::string upper = upperCased(word);
  return upper == "/H" || upper == "/HELP";
}

// A word that stands where a name goes but looks like an option of a
// command; on Windows a "/" and a word, without a further separator.
bool looksLikeAnOption(const std::string& word, CommandSyntax syntax) {
  if (!word.empty() && word.front() == '-') return true;
  return isWindows(syntax) && word.size() > 1 && word.front() == '/' &&
         word.find_first_of("/\\", 1) == std::string::npos;
}

Failure unknownOption(const std::string& word, CommandSyntax syntax) {
  const std::string reason =
      word.front() == '-'
          ? "no such option; for a file, write " + std::string(isWindows(syntax) ? ".\\" : "./") +
                word
          : "no such option; for the file in the drive's root, write \\" + word.substr(1);
  Failure failure(kBadFileName, "commandLine", reason);
  failure.setSubjectIfNone(word);
  return failure;
}

}  // namespace

CommandLine::CommandLine(std::string_view tail, CommandSyntax syntax) : syntax_(syntax) {
  size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;  // a tab is not skipped
  size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  // The blanks before a redirection or a pipe stay in a Windows command
  // line, and Windows takes them off every name anyway.
  if (isWindows(syntax_)) {
    while (end > start && tail[end - 1] == ' ') --end;
  }
  text_.assign(tail.substr(start, end - start));
  if (text_.empty()) {
    request_ = Request::usage;
  } else if (!hasSeparator()) {
    const std::string word = firstWord();
    if (asksForHelp(word, syntax_)) {
      request_ = Request::usage;
    } else if (word == "--version") {
      request_ = Request::version;
    }
  }
}

std::size_t CommandLine::separator() const {
  if (!isWindows(syntax_)) return text_.find(' ');
  bool quoted = false;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '"') {
      quoted = !quoted;
    } else if (text_[i] == ' ' && !quoted) {
      return i;
    }
  }
  return std::string::npos;
}

bool CommandLine::hasSeparator() const {
  return separator() != std::string::npos;
}

std::string CommandLine::firstWord() const {
  const std::string word = text_.substr(0, separator());
  return isWindows(syntax_) ? withoutQuotes(word) : word;
}

Expected<CommandLine::Names> CommandLine::split() const {
  const std::string first = firstWord();
  if (looksLikeAnOption(first, syntax_)) return unknownOption(first, syntax_);
  const auto name = [&](std::string_view typed) {
    return isWindows(syntax_) ? withoutQuotes(typed) : std::string(typed);
  };
  const size_t blank = separator();
  if (blank == std::string::npos) return Names{kDefaultFileList, name(text_)};
  return Names{name(std::string_view(text_).substr(0, blank)),
               name(std::string_view(text_).substr(blank + 1))};
}

}  // namespace feldo
