// The command line and its split into the two names, held against the
// command-tail rules: leading blanks skipped (a tab is not), the tail cut at
// the first CR or NUL and nothing else changed; the first blank separates
// the file list's name from the catalog's, and with no blank the file list
// is "files.lst", in lower case.
// A first word that begins with '-' is refused as an option. On a Windows
// command line trailing blanks go too, a quoted blank separates nothing, and
// no name keeps a quote.
//
// Input: the bytes of the command tail. The same bytes, cut at NULs into
// words, are also taken as the program's arguments, joined as the platform
// joins them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz/check.h"
#include "io/failure.h"
#include "io/platform/command_tail.h"

namespace feldo::fuzz {
namespace {

constexpr feldo::CommandSyntax kShell = feldo::CommandSyntax::shellArguments;
constexpr feldo::CommandSyntax kWindows = feldo::CommandSyntax::windowsCommandLine;

std::string withoutQuotes(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != '"') result += c;
  }
  return result;
}

// The split, or nothing when it refuses the first word as an option.
bool trySplit(const feldo::CommandLine& line, feldo::CommandLine::Names& names) {
  feldo::Expected<feldo::CommandLine::Names> split = line.split();
  if (!split.ok()) {
    FUZZ_CHECK(split.failure().number() == feldo::kBadFileName,
               "split failed with " << split.failure().number());
    return false;
  }
  names = *split;
  return true;
}

// Checks one command tail, and its split, against the rules of the shell's
// arguments.
void checkTail(const std::string& tail) {
  const feldo::CommandLine line(tail, kShell);

  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  std::size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  const std::string text = tail.substr(start, end - start);

  FUZZ_CHECK(line.text() == text, "command line " << shown(line.text()) << " for tail "
                                                  << shown(tail) << ", expected " << shown(text));
  FUZZ_CHECK(line.empty() == text.empty(), "empty() is " << line.empty());
  FUZZ_CHECK(feldo::CommandLine(line.text(), kShell).text() == line.text(),
             "not stable when derived again");
  FUZZ_CHECK(feldo::CommandLine("   " + tail, kShell).text() == line.text(),
             "leading blanks count");
  if (line.empty()) return;
  FUZZ_CHECK(text.front() != ' ', "begins with a blank");

  feldo::CommandLine::Names names;
  const bool split = trySplit(line, names);
  FUZZ_CHECK(split == (text.front() != '-'), "an option refused or a name taken for one");
  if (!split) return;
  FUZZ_CHECK(!names.fileList.empty(), "the file list's name is empty");
  FUZZ_CHECK(names.fileList.find(' ') == std::string::npos, "the file list's name has a blank");
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    FUZZ_CHECK(names.fileList == "files.lst", "the default file list is " << shown(names.fileList));
    FUZZ_CHECK(names.catalog == text, "the catalog is not the whole line");
  } else {
    FUZZ_CHECK(names.fileList == text.substr(0, blank), "the file list's spelling");
    FUZZ_CHECK(names.catalog == text.substr(blank + 1), "the catalog's spelling");
  }
}

// The same tail as a Windows command line.
void checkWindowsTail(const std::string& tail) {
  const feldo::CommandLine line(tail, kWindows);
  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  std::size_t end = start;
  while (end < tail.size() && tail[end] != '\r' && tail[end] != '\0') ++end;
  while (end > start && tail[end - 1] == ' ') --end;
  const std::string typed = tail.substr(start, end - start);
  FUZZ_CHECK(line.text() == typed, "command line " << shown(line.text()));
  if (line.empty()) return;

  feldo::CommandLine::Names names;
  if (!trySplit(line, names)) return;
  FUZZ_CHECK(names.catalog.find('"') == std::string::npos, "a quote in the catalog");
  FUZZ_CHECK(names.fileList.find('"') == std::string::npos, "a quote in the file list");
  const std::string unquoted = withoutQuotes(typed);
  if (names.fileList == "files.lst" && names.catalog == unquoted) return;
  FUZZ_CHECK(names.fileList + " " + names.catalog == unquoted,
             "the two names do not make up the line without its quotes");
}

}  // namespace

// libFuzzer's entry point: C linkage makes it the global one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  checkTail(tail);
  checkWindowsTail(tail);

  // The same bytes as arguments: the words between NULs.
  std::vector<std::string> words = {"feldo"};
  std::size_t from = 0;
  for (std::size_t i = 0; i <= tail.size(); ++i) {
    if (i == tail.size() || tail[i] == '\0') {
      words.push_back(tail.substr(from, i - from));
      from = i + 1;
    }
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string joined = feldo::commandTail(static_cast<int>(words.size()), argv.data());
  std::string expected;
  for (std::size_t i = 1; i < words.size(); ++i) expected += (i > 1 ? " " : "") + words[i];
  FUZZ_CHECK(joined == expected, "arguments joined as " << shown(joined));
  checkTail(joined);
  // Two plain words are the two names, as typed.
  const auto plain = [](const std::string& word) {
    return !word.empty() && word.find_first_of(std::string(" \r\0", 3)) == std::string::npos;
  };
  if (words.size() == 3 && plain(words[1]) && plain(words[2]) && words[1].front() != '-') {
    feldo::CommandLine::Names names;
    FUZZ_CHECK(trySplit(feldo::CommandLine(joined, kShell), names) && names.fileList == words[1] &&
                   names.catalog == words[2],
               "two words do not give the two names");
  }
  return 0;
}

}  // namespace feldo::fuzz
