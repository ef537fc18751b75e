#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/support/test_helpers.h"

namespace feldo {
namespace {

using Words = std::vector<std::string>;
using Request = CommandLine::Request;
constexpr CommandSyntax kWindows = CommandSyntax::windowsArguments;
constexpr CommandSyntax kDos = CommandSyntax::dosCommandTail;

std::string shown(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

TEST(CommandLineTest, NothingOrBlanksIsEmpty) {
  EXPECT_TRUE(CommandLine(Words{}).empty());
  EXPECT_EQ(CommandLine(Words{}).request(), Request::usage);
  EXPECT_EQ(CommandLine(Words{}, kWindows).request(), Request::usage);
  for (const char* tail : {"", " ", "     ", "\r", "  \r junk"}) {
    EXPECT_TRUE(CommandLine(tail, kDos).empty()) << '"' << tail << '"';
    EXPECT_EQ(CommandLine(tail, kDos).request(), Request::usage) << tail;
  }
  EXPECT_FALSE(CommandLine("\t", kDos).empty()) << "a tab is not skipped";
}

// Each word is a name as the shell gave it; the first is the file list, the
// rest joined by one blank the catalog. The names keep the letters as
// typed: letter case is the business of the names' matching.
TEST(CommandLineTest, ShellWordsAreTheNames) {
  const struct {
    Words words;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {{"out.txt"}, "files.lst", "out.txt"},
      {{"Out.Txt"}, "files.lst", "Out.Txt"},
      {{"in.lst", "out.txt"}, "in.lst", "out.txt"},
      {{"In.Lst", " Out.txt"}, "In.Lst", " Out.txt"},
      {{"a", "b", "c"}, "a", "b c"},
      {{"my list.lst", "out.cat"}, "my list.lst", "out.cat"},
      {{"my catalog.txt"}, "files.lst", "my catalog.txt"},
      {{"list", "my", "catalog.txt"}, "list", "my catalog.txt"},
      {{"go\tcat"}, "files.lst", "go\tcat"},
      {{"x\xe1y\x81", "dir\\file.1"}, "x\xe1y\x81", "dir\\file.1"},
      {{"nightly-23:15.cat"}, "files.lst", "nightly-23:15.cat"},
      // Quotes are bytes like any other where the shell has taken its own away.
      {{"\"a", "b\""}, "\"a", "b\""},
      // After "--" every word is a name.
      {{"--", "-x"}, "files.lst", "-x"},
      {{"in.lst", "--", "--help"}, "in.lst", "--help"},
      {{"--", "-", "out.cat"}, "-", "out.cat"},
      {{"/help"}, "files.lst", "/help"},
  };
  for (const auto& c : cases) {
    const CommandLine line(c.words);
    EXPECT_EQ(line.request(), Request::convert) << shown(c.words);
    Expected<CommandLine::Names> names = line.split();
    ASSERT_TRUE(names.ok()) << shown(c.words);
    EXPECT_EQ(names->fileList, c.fileList) << shown(c.words);
    EXPECT_EQ(names->catalog, c.catalog) << shown(c.words);
  }
}

// An MS-DOS command tail as typed: the first blank separates the names, the
// catalog keeps every byte after it, and the letters a to z are upper-cased.
TEST(CommandLineTest, DosTailSplitsAtTheFirstBlank) {
  const struct {
    std::string typed;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {"out.txt", "files.lst", "OUT.TXT"},
      {"in.lst out.txt", "IN.LST", "OUT.TXT"},
      {"   in.lst out.txt", "IN.LST", "OUT.TXT"},
      {"In.Lst  Out.txt", "IN.LST", " OUT.TXT"},
      {"a b c", "A", "B C"},
      {"a b  ", "A", "B  "},
      {"go\tcat", "files.lst", "GO\tCAT"},
      {"a b\rc d", "A", "B"},
      {std::string("a b\0c", 5), "A", "B"},
      {"x\xe1y\x81 dir\\file.1", "X\xe1Y\x81", "DIR\\FILE.1"},
  };
  for (const auto& c : cases) {
    const CommandLine line(c.typed, kDos);
    EXPECT_EQ(line.request(), Request::convert) << c.typed;
    Expected<CommandLine::Names> names = line.split();
    ASSERT_TRUE(names.ok()) << c.typed;
    EXPECT_EQ(names->fileList, c.fileList) << c.typed;
    EXPECT_EQ(names->catalog, c.catalog) << c.typed;
  }
}

// Windows's words are the names as the system split them, as a shell's
// are; a '/' and a word is a switch there, but a path is none.
TEST(CommandLineTest, WindowsWordsAreTheNames) {
  const struct {
    Words words;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {{"in.lst", "out.cat"}, "in.lst", "out.cat"},
      {{"in.lst", "my", "catalog.txt"}, "in.lst", "my catalog.txt"},
      {{"C:\\My Lists\\files.lst", "D:\\Cat alogs\\out.txt"},
       "C:\\My Lists\\files.lst",
       "D:\\Cat alogs\\out.txt"},
      {{"--", "-x"}, "files.lst", "-x"},
      {{"--", "out1.cat"}, "files.lst", "out1.cat"},
      {{"in.lst", "--", "/help"}, "in.lst", "/help"},
      {{"/cats/out.cat"}, "files.lst", "/cats/out.cat"},
      {{"/cats\\out.cat"}, "files.lst", "/cats\\out.cat"},
      {{"\\s"}, "files.lst", "\\s"},
      {{"/"}, "files.lst", "/"},
  };
  for (const auto& c : cases) {
    const CommandLine line(c.words, kWindows);
    EXPECT_EQ(line.request(), Request::convert) << shown(c.words);
    Expected<CommandLine::Names> names = line.split();
    ASSERT_TRUE(names.ok()) << shown(c.words);
    EXPECT_EQ(names->fileList, c.fileList) << shown(c.words);
    EXPECT_EQ(names->catalog, c.catalog) << shown(c.words);
  }
}

// A shell's options are asked for wherever they stand; a switch of a
// command tail stands alone, in any letter case.
TEST(CommandLineTest, HelpAndVersion) {
  const struct {
    Words words;
    Request request;
  } shell[] = {
      {{"--help"}, Request::usage},
      {{"-h"}, Request::usage},
      {{"-?"}, Request::usage},
      {{"/?"}, Request::usage},
      {{"files.lst", "--help"}, Request::usage},
      {{"--help", "out"}, Request::usage},
      {{"-x", "-h"}, Request::usage},
      {{"--version"}, Request::version},
      {{"in.lst", "--version"}, Request::version},
      {{"--version", "--help"}, Request::usage},
      {{"--", "--help"}, Request::convert},
      {{"/?", "out.cat"}, Request::convert},
  };
  for (const auto& c : shell) {
    EXPECT_EQ(CommandLine(c.words).request(), c.request) << shown(c.words);
  }
  // On Windows the options in any letter case, anywhere before "--" as on
  // a shell; a '/' switch alone.
  const struct {
    Words words;
    Request request;
  } windows[] = {
      {{"/?"}, Request::usage},
      {{"/h"}, Request::usage},
      {{"/HELP"}, Request::usage},
      {{"--help"}, Request::usage},
      {{"--HELP"}, Request::usage},
      {{"-H"}, Request::usage},
      {{"-?"}, Request::usage},
      {{"-help"}, Request::usage},
      {{"FILES.LST", "--help"}, Request::usage},
      {{"FILES.LST", "out.cat", "-h"}, Request::usage},
      {{"/x", "--help"}, Request::usage},
      {{"--version"}, Request::version},
      {{"/Version"}, Request::version},
      {{"/VERSION"}, Request::version},
      {{"in.lst", "--Version"}, Request::version},
      {{"--version", "x"}, Request::version},
      {{"--", "--help"}, Request::convert},
      {{"in.lst", "--", "/?"}, Request::convert},
  };
  for (const auto& c : windows) {
    EXPECT_EQ(CommandLine(c.words, kWindows).request(), c.request) << shown(c.words);
  }
  const struct {
    const char* typed;
    Request request;
  } tails[] = {
      {"/?", Request::usage},
      {"/h", Request::usage},
      {"/version", Request::version},
  };
  for (const auto& c : tails) {
    EXPECT_EQ(CommandLine(c.typed, kDos).request(), c.request) << c.typed;
  }
}

// Refused before anything is opened: an option that is none of the
// program's, a switch given with names, a name that names nothing.
TEST(CommandLineTest, WhatNamesNothingIsRefused) {
  const struct {
    Words words;
    int failure;
  } shell[] = {
      {{"-x"}, kBadFileName},
      {{"--frob", "out.cat"}, kBadFileName},
      {{"in.lst", "-out.cat"}, kBadFileName},
      {{"-H"}, kBadFileName},
      {{"--Version"}, kBadFileName},
      {{"-"}, kBadFileName},
      {{""}, kBadFileNameOrNumber},
      // No name at all, which asks for the usage screen, names nothing.
      {{}, kBadFileNameOrNumber},
      {{"--"}, kBadFileNameOrNumber},
      {{"", "out.cat"}, kBadFileNameOrNumber},
      {{"files.lst", "   "}, kBadFileNameOrNumber},
      {{"   "}, kBadFileNameOrNumber},
      {{"./-x"}, 0},
      {{"/s"}, 0},
      {{"/srv/files.lst", "out.cat"}, 0},
  };
  for (const auto& c : shell) {
    EXPECT_EQ(failureOf(CommandLine(c.words).split()), c.failure) << shown(c.words);
  }
  // On Windows a switch or an option anywhere before "--": a '/' switch
  // given with names, after them too, takes none.
  const struct {
    Words words;
    int failure;
  } windows[] = {
      {{"-x"}, kBadFileName},
      {{"/s"}, kBadFileName},
      {{"/help", "out.cat"}, kBadFileName},
      {{"/?", "files.lst"}, kBadFileName},
      {{"/HELP", "extra"}, kBadFileName},
      {{"FILES.LST", "/version"}, kBadFileName},
      {{"FILES.LST", "/x"}, kBadFileName},
      {{"FILES.LST", "-"}, kBadFileName},
      {{"FILES.LST", "out.cat", "-x"}, kBadFileName},
      {{"in.lst", ""}, kBadFileNameOrNumber},
      {{"in.lst", "x", ""}, kBadFileNameOrNumber},
      {{"files.lst", "   "}, kBadFileNameOrNumber},
      {{"--"}, kBadFileNameOrNumber},
      {{"--", "/s"}, 0},
      {{"files.lst", "--", "-"}, 0},
  };
  for (const auto& c : windows) {
    EXPECT_EQ(failureOf(CommandLine(c.words, kWindows).split()), c.failure) << shown(c.words);
  }
  const struct {
    const char* typed;
    int failure;
  } tails[] = {
      {"/? files.lst", kBadFileName},
      {"in.lst ", kBadFileNameOrNumber},
      {"in.lst   ", kBadFileNameOrNumber},
  };
  for (const auto& c : tails) {
    EXPECT_EQ(failureOf(CommandLine(c.typed, kDos).split()), c.failure) << c.typed;
  }
}

// The reason says how to name such a file, and never suggests a name that
// would be refused.
TEST(CommandLineTest, RefusalSaysWhatToDo) {
  const struct {
    Words words;
    CommandSyntax syntax;
    std::string subject;
    std::string hint;    // in the reason
    std::string absent;  // not in the reason
  } cases[] = {
      {{"-x", "out.cat"}, CommandSyntax::shellArguments, "-x", "./-x", ""},
      {{"-"}, CommandSyntax::shellArguments, "-", "/dev/stdin", ""},
      {{"/s"}, kWindows, "/s", "\\s", ""},
      {{"-x"}, kWindows, "-x", ".\\-x", ""},
      {{"in.lst", "-"}, kWindows, "-", "no name for standard input", "/dev/stdin"},
      {{"/?", "files.lst"}, kWindows, "/?", "takes no names", "\\?"},
      {{"files.lst", "/version"}, kWindows, "/version", "takes no names", ""},
      {{"/*x"}, kWindows, "/*x", "no such switch", "\\*x"},
  };
  for (const auto& c : cases) {
    Expected<CommandLine::Names> names = CommandLine(c.words, c.syntax).split();
    ASSERT_FALSE(names.ok()) << c.subject;
    EXPECT_EQ(names.failure().subject(), c.subject);
    const std::string& reason = names.failure().reason();
    EXPECT_NE(reason.find(c.hint), std::string::npos) << reason;
    if (!c.absent.empty()) {
      EXPECT_EQ(reason.find(c.absent), std::string::npos) << reason;
    }
  }
}

}  // namespace
}  // namespace feldo
