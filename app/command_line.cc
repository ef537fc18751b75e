#include "app/command_line.h"

#include <cstring>
#include <utility>

#include "io/failure.h"
#include "io/files/letter_case.h"

namespace feldo {

namespace {

// Used as it stands, never upper-cased, so a DOS tail of "out.txt" gives "files.lst" and
// "OUT.TXT".
constexpr char kDefaultFileList[] = "files.lst";
constexpr const char* kPlace = "commandLine";

bool isTail(CommandSyntax syntax) {
  return syntax == CommandSyntax::dosCommandTail;
}

// An option, a switch or a name; what a switch or option asks for.
enum class Switch { none, help, version, unknown };

// A switch as cmd and COMMAND users write them, in any letter case.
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

// A shell's option, in the letters given; a '/' begins a path there.
Switch shellOptionOf(const std::string& word) {
  if (word.empty() || word.front() != '-') return Switch::none;
  if (word == "--help" || word == "-h" || word == "-?") return Switch::help;
  if (word == "--version") return Switch::version;
  return Switch::unknown;
}

// Whether `name` could name a file on the platform, so that a hint may
// suggest it.
bool plainName(std::string_view name) {
  for (const char c : name) {
    // The cast matters where char is signed: a byte such as 0xe1 would be negative there and count
    // as a control byte. The first test also stops NUL, which strchr would otherwise find as the
    // end of its list.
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

// A switch that cannot be taken.
Failure refusedSwitch(const std::string& word, Switch kind, CommandSyntax syntax) {
  if (kind != Switch::unknown) return refusedWord(word, "it takes no names; type it alone");
  const std::string rest = word.substr(1);
  if (word.front() == '-') {
    const bool windows = syntax == CommandSyntax::windowsArguments;
    // Windows has no name that opens standard input whatever it is.
    if (windows && word == "-") {
      return refusedWord(word,
                         "no such switch; Windows has no name for standard input: save it "
                         "to a file and name that");
    }
    if (windows && plainName(word)) {
      return refusedWord(word, "no such switch; for a file, write .\\" + word);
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
  // Only the space counts as blank here; a name made of a tab passes.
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

CommandLine::CommandLine(std::vector<std::string> words, CommandSyntax syntax)
    : syntax_(syntax), words_(std::move(words)) {
  readWords();
}

void CommandLine::readTail() {
  const std::string tail = std::move(text_);
  size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;  // a tab is not skipped
  size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  text_ = upperCased(tail.substr(start, end - start));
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
  const bool windows = syntax_ == CommandSyntax::windowsArguments;
  bool namesOnly = false;
  bool help = false;
  bool version = false;
  // The first '/' switch, which stands alone or is refused.
  std::optional<std::pair<std::string, Switch>> slashSwitch;
  for (const std::string& word : words_) {
    if (&word != &words_.front()) text_ += ' ';
    text_ += word;
    if (!namesOnly && word == "--") {
      namesOnly = true;
      continue;
    }
    const Switch kind = namesOnly ? Switch::none : windows ? switchOf(word) : shellOptionOf(word);
    if (kind == Switch::none) {
      names_.push_back(word);
    } else if (word.front() == '/') {
      if (!slashSwitch) slashSwitch.emplace(word, kind);
    } else if (kind == Switch::help) {
      help = true;
    } else if (kind == Switch::version) {
      version = true;
    } else if (!refused_) {
      refused_ = windows ? refusedSwitch(word, kind, syntax_) : unknownOption(word);
    }
  }
  const bool alone = words_.size() == 1;
  const Switch slashKind = slashSwitch ? slashSwitch->second : Switch::none;
  // "/?" alone asks for help as on the other systems.
  const bool shellHelp = !windows && alone && names_.size() == 1 && names_.front() == "/?";
  if (help || shellHelp || (alone && slashKind == Switch::help)) {
    request_ = Request::usage;
  } else if (version || (alone && slashKind == Switch::version)) {
    request_ = Request::version;
  } else if (refused_) {
    return;
  } else if (slashSwitch) {
    refused_ = refusedSwitch(slashSwitch->first, slashKind, syntax_);
  } else if (names_.empty()) {
    request_ = Request::usage;
  }
}

std::size_t CommandLine::separator() const {
  return text_.find(' ');
}

std::string CommandLine::firstWord() const {
  return text_.substr(0, separator());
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
  const size_t blank = separator();
  if (blank == std::string::npos) return Names{kDefaultFileList, text_, true};
  return Names{text_.substr(0, blank), text_.substr(blank + 1)};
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
