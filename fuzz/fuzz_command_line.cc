// The command line and its split into the two names, held against the
// rules of each syntax.
//
// A command tail (MS-DOS): leading blanks skipped (a tab is not), the tail
// cut at the first CR or NUL, the letters a to z upper-cased and nothing
// else changed; the first blank separates the file list's name from the
// catalog's, and with no blank the file list is "files.lst", in lower case.
// A name that is empty or blanks only is refused with 52.
//
// Words (POSIX, Windows): every word that is no option (or any word after
// "--") is a name; the first is the file list, the rest joined by one blank
// the catalog, a single one the catalog. An option begins with '-'; on
// Windows a '/' and a word without a further separator is a switch too.
//
// Input: the bytes of the command tail. The same bytes, cut at NULs into
// words, are also taken as a shell's words and as Windows's.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz/check.h"
#include "io/failure.h"
#include "io/files/letter_case.h"
#include "io/platform/command_tail.h"

namespace feldo::fuzz {
namespace {

constexpr feldo::CommandSyntax kDos = feldo::CommandSyntax::dosCommandTail;
constexpr feldo::CommandSyntax kWindows = feldo::CommandSyntax::windowsArguments;

bool namesNothing(const std::string& name) {
  return name.find_first_not_of(' ') == std::string::npos;
}

// Whether a name typed alone, which would be the catalog of files.lst, is
// a file list's (".lst" in any letter case): that is refused.
bool isAListAlone(bool alone, const std::string& catalog) {
  if (!alone || catalog.size() < 4) return false;
  std::string extension = catalog.substr(catalog.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".lst";
}

// The split, or nothing when it refuses; then the failure must be one of
// the two that refuse a command line.
bool trySplit(const feldo::CommandLine& line, feldo::CommandLine::Names& names) {
  feldo::Expected<feldo::CommandLine::Names> split = line.split();
  if (!split.ok()) {
    const int number = split.failure().number();
    FUZZ_CHECK(number == feldo::kBadFileName || number == feldo::kBadFileNameOrNumber,
               "split failed with " << number);
    return false;
  }
  names = *split;
  FUZZ_CHECK(!namesNothing(names.fileList) && !namesNothing(names.catalog),
             "a name that names nothing was taken");
  return true;
}

// Checks one command tail, and its split, against MS-DOS's rules.
void checkDosTail(const std::string& tail) {
  const feldo::CommandLine line(tail, kDos);

  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  std::size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  const std::string text = feldo::upperCased(tail.substr(start, end - start));

  FUZZ_CHECK(line.text() == text, "command line " << shown(line.text()) << " for tail "
                                                  << shown(tail) << ", expected " << shown(text));
  FUZZ_CHECK(line.empty() == text.empty(), "empty() is " << line.empty());
  FUZZ_CHECK(feldo::CommandLine(line.text(), kDos).text() == line.text(),
             "not stable when derived again");
  FUZZ_CHECK(feldo::CommandLine("   " + tail, kDos).text() == line.text(), "leading blanks count");
  if (line.empty()) return;
  FUZZ_CHECK(text.front() != ' ', "begins with a blank");

  feldo::CommandLine::Names names;
  const bool split = trySplit(line, names);
  const std::size_t blank = text.find(' ');
  const std::string first = text.substr(0, blank);
  const bool aSwitch = first.front() == '-' || (first.size() > 1 && first.front() == '/' &&
                                                first.find_first_of("/\\", 1) == std::string::npos);
  if (aSwitch) {
    FUZZ_CHECK(!split || line.request() != feldo::CommandLine::Request::convert,
               "a switch taken for a name");
    return;
  }
  const std::string fileList = blank == std::string::npos ? "files.lst" : first;
  const std::string catalog = blank == std::string::npos ? text : text.substr(blank + 1);
  FUZZ_CHECK(split == (!namesNothing(fileList) && !namesNothing(catalog) &&
                       !isAListAlone(blank == std::string::npos, catalog)),
             "a name refused, or one that names nothing taken");
  if (!split) return;
  FUZZ_CHECK(names.fileList == fileList, "the file list's spelling " << shown(names.fileList));
  FUZZ_CHECK(names.catalog == catalog, "the catalog's spelling " << shown(names.catalog));
}

// Whether `word`, before "--", is an option or a switch.
bool isOption(const std::string& word, feldo::CommandSyntax syntax) {
  if (!word.empty() && word.front() == '-') return true;
  return syntax == kWindows && word.size() > 1 && word.front() == '/' &&
         word.find_first_of("/\\", 1) == std::string::npos;
}

// The words as a shell's, or as Windows's.
void checkWords(const std::vector<std::string>& words, feldo::CommandSyntax syntax) {
  const feldo::CommandLine line(words, syntax);
  std::vector<std::string> names;
  bool options = false;
  bool namesOnly = false;
  for (const std::string& word : words) {
    if (!namesOnly && word == "--") {
      namesOnly = true;
    } else if (!namesOnly && isOption(word, syntax)) {
      options = true;
    } else {
      names.push_back(word);
    }
  }
  feldo::CommandLine::Names split;
  const bool taken = trySplit(line, split);
  const bool helpAlone = words.size() == 1 && words.front() == "/?";
  if (options || names.empty() || helpAlone) {
    FUZZ_CHECK(!taken || line.request() != feldo::CommandLine::Request::convert,
               "options or nothing taken for names");
    return;
  }
  std::string catalog = names.size() == 1 ? names.front() : "";
  for (std::size_t i = 1; i < names.size(); ++i) catalog += (i > 1 ? " " : "") + names[i];
  const std::string fileList = names.size() == 1 ? "files.lst" : names.front();
  const bool emptyWordInCatalog =
      names.size() > 2 && std::find(names.begin() + 1, names.end(), "") != names.end();
  FUZZ_CHECK(taken == (!namesNothing(fileList) && !namesNothing(catalog) &&
                       !isAListAlone(names.size() == 1, catalog) && !emptyWordInCatalog),
             "a name refused, or one that names nothing taken");
  if (!taken) return;
  FUZZ_CHECK(split.fileList == fileList, "the file list " << shown(split.fileList));
  FUZZ_CHECK(split.catalog == catalog, "the catalog " << shown(split.catalog));
}

}  // namespace

// libFuzzer's entry point: C linkage makes it the global one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  checkDosTail(tail);

  // The same bytes as the shell's words: the words between NULs.
  std::vector<std::string> words;
  std::size_t from = 0;
  for (std::size_t i = 0; size > 0 && i <= tail.size(); ++i) {
    if (i == tail.size() || tail[i] == '\0') {
      words.push_back(tail.substr(from, i - from));
      from = i + 1;
    }
  }
  checkWords(words, feldo::CommandSyntax::shellArguments);
  checkWords(words, kWindows);
  // The words as the platform hands them over.
  std::vector<std::string> argv = {"feldo"};
  argv.insert(argv.end(), words.begin(), words.end());
  std::vector<char*> pointers;
  for (std::string& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  FUZZ_CHECK(feldo::typedCommand(static_cast<int>(argv.size()), pointers.data()).words == words,
             "the platform's words differ from the arguments");
  return 0;
}

}  // namespace feldo::fuzz
