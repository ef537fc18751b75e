#include "app/command_line.h"

#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/files/letter_case.h"

namespace feldo {

namespace {

constexpr char kDefaultFileList[] = "files.lst";
constexpr const char* kPlace = "commandLine";

bool isTail(CommandSyntax syntax) {
  return syntax != CommandSyntax::shellArguments;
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

bool isHelpOption(std::string_view word) {
  return word == "--help" || word == "-h" || word == "-?";
}

// A switch of a command tail, in any letter case as cmd and COMMAND users
// write them.
enum class Switch { none, help, version, unknown };

Switch switchOf(const std::string& word) {
  const bool dash = !word.empty() && word.front() == '-';
  // A '/' and a word, without a further separator: a path has one.
  const bool slash =
      word.size() > 1 && word.front() == '/' && word.find_first_of("/\\", 1) == std::string::npos;
  if (!dash && !slash) return Switch::none;
  const std::string upper = upperCased(word);
  for (const char* help : {"/?", "-?", "/H", "-H", "/HELP", "-HELP", "--HELP"}) {
    if (upper == help) return Switch::help;
  }
  for (const char* version : {"/VERSION", "-VERSION", "--VERSION"}) {
    if (upper == version) return Switch::version;
  }
  return Switch::unknown;
}

// Whether `name` could name a file on the platform, so that a hint may
// suggest it.
bool plainName(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*?<>|:", c) != nullptr) return false;
  }
  return !name.empty();
}

Failure refusedWord(const std::string& word, std::string reason) {
  Failure failure(kBadFileName, kPlace, std::move(reason));
  failure.setSubjectIfNone(word);
  return failure;
}

// An option of a shell's words that is neither help nor the version.
Failure unknownOption(const std::string& word) {
  if (word == "-") {
    return refusedWord(word, "no such option; for standard input, write /dev/stdin");
  }
  return refusedWord(word, "no such option; for a file, write ./" + word);
}

// A switch of a command tail that cannot be taken.
Failure refusedSwitch(const std::string& word, Switch kind, CommandSyntax syntax) {
  if (kind != Switch::unknown) return refusedWord(word, "it takes no names; type it alone");
  const std::string rest = word.substr(1);
  if (word.front() == '-') {
    const std::string path =
        (syntax == CommandSyntax::windowsCommandLine ? ".\\" : "") + std::string(word);
    if (syntax == CommandSyntax::windowsCommandLine && plainName(word)) {
      return refusedWord(word, "no such switch; for a file, write " + path);
    }
    return refusedWord(word, "no such switch");
  }
  if (plainName(rest)) {
    return refusedWord(word, "no such switch; for the file in the drive's root, write \\" + rest);
  }
  return refusedWord(word, "no such switch");
}

// A name alone is the catalog's. One with a file list's extension (".LST")
// is a slip: `feldo area7.lst` would put the catalog of files.lst in its
// place.
Status checkNotAListAlone(const CommandLine::Names& names) {
  const std::string& catalog = names.catalog;
  if (!names.fileListAssumed || catalog.size() < 4) return Status();
  std::string extension = catalog.substr(catalog.size() - 4);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension != ".lst") return Status();
  Failure failure(kBadFileName, kPlace,
                  "a file list's name alone, which would be the catalog; to convert it, name the "
                  "catalog too: feldo " +
                      catalog + " CATALOG");
  failure.setSubjectIfNone(catalog);
  return failure;
}

// An empty name, or one of blanks only, names nothing.
Status checkNamesSomething(const std::string& name) {
  if (name.find_first_not_of(' ') != std::string::npos) return Status();
  Failure failure(kBadFileNameOrNumber, kPlace,
                  name.empty() ? "an empty name" : "a name of blanks only");
  failure.setSubjectIfNone(name);
  return failure;
}

}  // namespace

CommandLine::CommandLine(const TypedCommand& typed) : syntax_(typed.syntax) {
  if (isTail(syntax_)) {
    text_ = typed.tail;
    readTail();
  } else {
    words_ = typed.words;
    readWords();
  }
}

CommandLine::CommandLine(std::string_view tail, CommandSyntax syntax) : syntax_(syntax) {
  text_.assign(tail);
  readTail();
}

CommandLine::CommandLine(std::vector<std::string> words)
    : syntax_(CommandSyntax::shellArguments), words_(std::move(words)) {
  readWords();
}

void CommandLine::readTail() {
  const std::string tail = std::move(text_);
  size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;  // a tab is not skipped
  size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  // The blanks before a redirection or a pipe stay in a Windows command
  // line, and Windows takes them off every name anyway.
  if (syntax_ == CommandSyntax::windowsCommandLine) {
    while (end > start && tail[end - 1] == ' ') --end;
  }
  text_ = tail.substr(start, end - start);
  if (syntax_ == CommandSyntax::dosCommandTail) text_ = upperCased(text_);
  if (text_.empty()) {
    request_ = Request::usage;
    return;
  }
  const std::string word = firstWord();
  const Switch kind = switchOf(word);
  if (kind == Switch::none) return;
  const bool alone = separator() == std::string::npos;
  if (alone && kind == Switch::help) {
    request_ = Request::usage;
  } else if (alone && kind == Switch::version) {
    request_ = Request::version;
  } else {
    refused_ = refusedSwitch(word, kind, syntax_);
  }
}

void CommandLine::readWords() {
  bool namesOnly = false;
  bool help = false;
  bool version = false;
  for (const std::string& word : words_) {
    if (!text_.empty() || &word != &words_.front()) text_ += ' ';
    text_ += word;
    if (!namesOnly && word == "--") {
      namesOnly = true;
    } else if (!namesOnly && !word.empty() && word.front() == '-') {
      if (isHelpOption(word)) {
        help = true;
      } else if (word == "--version") {
        version = true;
      } else if (!refused_) {
        refused_ = unknownOption(word);
      }
    } else {
      names_.push_back(word);
    }
  }
  // "/?" alone asks for help as on the other systems.
  if (help || (names_.size() == 1 && names_.front() == "/?" && !namesOnly && !refused_)) {
    request_ = Request::usage;
  } else if (version) {
    request_ = Request::version;
  } else if (!refused_ && names_.empty()) {
    request_ = Request::usage;
  }
}

std::size_t CommandLine::separator() const {
  if (syntax_ != CommandSyntax::windowsCommandLine) return text_.find(' ');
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

std::string CommandLine::firstWord() const {
  const std::string word = text_.substr(0, separator());
  return syntax_ == CommandSyntax::windowsCommandLine ? withoutQuotes(word) : word;
}

Expected<CommandLine::Names> CommandLine::split() const {
  if (refused_) return *refused_;
  // Nothing typed, or a switch alone: a request, which names no file.
  if (request_ != Request::convert) {
    return Failure(kBadFileNameOrNumber, kPlace, "no names, but a request");
  }
  Expected<Names> names = isTail(syntax_) ? namesOfTail() : namesOfWords();
  if (!names.ok()) return names;
  if (Status status = checkNamesSomething(names->fileList); !status.ok()) return status;
  if (Status status = checkNamesSomething(names->catalog); !status.ok()) return status;
  if (Status status = checkNotAListAlone(*names); !status.ok()) return status;
  return names;
}

Expected<CommandLine::Names> CommandLine::namesOfTail() const {
  const auto name = [&](std::string_view typed) {
    return syntax_ == CommandSyntax::windowsCommandLine ? withoutQuotes(typed) : std::string(typed);
  };
  const size_t blank = separator();
  if (blank == std::string::npos) return Names{kDefaultFileList, name(text_), true};
  return Names{name(std::string_view(text_).substr(0, blank)),
               name(std::string_view(text_).substr(blank + 1))};
}

Expected<CommandLine::Names> CommandLine::namesOfWords() const {
  if (names_.size() == 1) return Names{kDefaultFileList, names_.front(), true};
  // An empty word among the catalog's words would add a blank to its name
  // unseen.
  for (std::size_t i = 1; names_.size() > 2 && i < names_.size(); ++i) {
    if (!names_[i].empty()) continue;
    Failure failure(kBadFileNameOrNumber, kPlace, "an empty word among the catalog's");
    failure.setSubjectIfNone(names_[i]);
    return failure;
  }
  Names names{names_.front(), ""};
  for (std::size_t i = 1; i < names_.size(); ++i) {
    if (i > 1) names.catalog += ' ';
    names.catalog += names_[i];
  }
  return names;
}

}  // namespace feldo
