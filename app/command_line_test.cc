#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "io/test_helpers.h"

namespace feldo {
namespace {

constexpr CommandSyntax kShell = CommandSyntax::shellArguments;
constexpr CommandSyntax kWindows = CommandSyntax::windowsCommandLine;

TEST(CommandLineTest, NothingOrBlanksIsEmpty) {
  for (const char* tail : {"", " ", "     ", "\r", "  \r junk"}) {
    EXPECT_TRUE(CommandLine(tail, kShell).empty()) << '"' << tail << '"';
    EXPECT_EQ(CommandLine(tail, kShell).request(), CommandLine::Request::usage) << tail;
  }
  EXPECT_FALSE(CommandLine("\t", kShell).empty()) << "a tab is not skipped";
}

TEST(CommandLineTest, SplitGivesTheTwoNames) {
  const struct {
    std::string typed;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {"out.txt", "files.lst", "OUT.TXT"},
      {"in.lst out.txt", "IN.LST", "OUT.TXT"},
      {"   in.lst out.txt", "IN.LST", "OUT.TXT"},
      {"in.lst  out.txt", "IN.LST", " OUT.TXT"},
      {"a b c", "A", "B C"},
      {"in.lst ", "IN.LST", ""},
      {"in.lst   ", "IN.LST", "  "},
      {"a b  ", "A", "B  "},
      {"go\tcat", "files.lst", "GO\tCAT"},
      {"a b\rc d", "A", "B"},
      {std::string("a b\0c", 5), "A", "B"},
      {"x\xe1y\x81 dir\\file.1", "X\xe1Y\x81", "DIR\\FILE.1"},
      // Quotes are bytes like any other where the shell has taken its own away.
      {"\"a b\" c", "\"A", "B\" C"},
      {"/?x /h", "/?X", "/H"},
  };
  for (const auto& c : cases) {
    const CommandLine line(c.typed, kShell);
    EXPECT_EQ(line.request(), CommandLine::Request::convert) << c.typed;
    const CommandLine::Names names = line.split();
    EXPECT_EQ(names.fileList.text, c.fileList) << c.typed;
    EXPECT_EQ(names.catalog.text, c.catalog) << c.typed;
  }
}

TEST(CommandLineTest, TypedSpellingStaysBesideTheUpperCasedName) {
  const CommandLine::Names names = CommandLine("  In.Lst  Out.txt", kShell).split();
  EXPECT_EQ(names.fileList.typed, "In.Lst");
  EXPECT_EQ(names.catalog.text, " OUT.TXT");
  EXPECT_EQ(names.catalog.typed, " Out.txt");
  const CommandLine::Names alone = CommandLine("Out.txt", kShell).split();
  EXPECT_EQ(alone.fileList.text, "files.lst");
  EXPECT_EQ(alone.fileList.typed, "files.lst");
  EXPECT_EQ(alone.catalog.typed, "Out.txt");
}

// A Windows command line keeps the blanks cmd leaves before a redirection,
// and quotes group a name.
TEST(CommandLineTest, WindowsCommandLineDropsTrailingBlanksAndGroupsQuotedNames) {
  const struct {
    std::string typed;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {"one.cat ", "files.lst", "one.cat"},
      {"out.cat   ", "files.lst", "out.cat"},
      {"in.lst out.cat ", "in.lst", "out.cat"},
      {"in.lst  out.cat ", "in.lst", " out.cat"},
      {"\"my list.lst\" out.cat", "my list.lst", "out.cat"},
      {"files.lst \"my catalog.txt\"", "files.lst", "my catalog.txt"},
      {"\"C:\\My Lists\\files.lst\" \"D:\\Cat alogs\\out.txt\"", "C:\\My Lists\\files.lst",
       "D:\\Cat alogs\\out.txt"},
      {"\"my catalog.txt\"", "files.lst", "my catalog.txt"},
      {"in.lst my catalog.txt", "in.lst", "my catalog.txt"},
      {"in.lst \"\"", "in.lst", ""},
      {"\"a\"b c", "ab", "c"},
      {"\"unclosed name", "files.lst", "unclosed name"},
  };
  for (const auto& c : cases) {
    const CommandLine line(c.typed, kWindows);
    EXPECT_EQ(line.request(), CommandLine::Request::convert) << c.typed;
    const CommandLine::Names names = line.split();
    EXPECT_EQ(names.fileList.typed, c.fileList) << c.typed;
    EXPECT_EQ(names.catalog.typed, c.catalog) << c.typed;
  }
  EXPECT_TRUE(CommandLine("   ", kWindows).empty());
}

TEST(CommandLineTest, HelpAndVersionAreAskedForByTheWholeLine) {
  const struct {
    const char* typed;
    CommandSyntax syntax;
    CommandLine::Request request;
  } cases[] = {
      {"--help", kShell, CommandLine::Request::usage},
      {"-h", kShell, CommandLine::Request::usage},
      {"-?", kShell, CommandLine::Request::usage},
      {"/?", kShell, CommandLine::Request::usage},
      {"  --help", kShell, CommandLine::Request::usage},
      {"--version", kShell, CommandLine::Request::version},
      {"/?", kWindows, CommandLine::Request::usage},
      {"/h", kWindows, CommandLine::Request::usage},
      {"/HELP", kWindows, CommandLine::Request::usage},
      {"/Help ", kWindows, CommandLine::Request::usage},
      {"--help", kWindows, CommandLine::Request::usage},
      {"--version", kWindows, CommandLine::Request::version},
      // Only the whole line asks; otherwise these are names or options.
      {"/help", kShell, CommandLine::Request::convert},
      {"-H", kShell, CommandLine::Request::convert},
      {"--help out.cat", kShell, CommandLine::Request::convert},
      {"--version x", kShell, CommandLine::Request::convert},
      {"--Version", kShell, CommandLine::Request::convert},
      {"/h out.cat", kWindows, CommandLine::Request::convert},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLine(c.typed, c.syntax).request(), c.request) << c.typed;
  }
}

TEST(CommandLineTest, FirstWordThatLooksLikeAnOptionIsRefused) {
  const struct {
    const char* typed;
    CommandSyntax syntax;
    bool refused;
  } cases[] = {
      {"-x", kShell, true},
      {"--frob out.cat", kShell, true},
      {"--help out.cat", kShell, true},
      {"-", kShell, true},
      {"-x", kWindows, true},
      {"/s", kWindows, true},
      {"/help out.cat", kWindows, true},
      {"\"/s\"", kWindows, true},
      // A name: a second word, a path, a name with a separator after the slash.
      {"in.lst -out.cat", kShell, false},
      {"./-x", kShell, false},
      {"/s", kShell, false},
      {"/srv/files.lst out.cat", kShell, false},
      {"/cats/out.cat", kWindows, false},
      {"/cats\\out.cat", kWindows, false},
      {"\\s", kWindows, false},
      {"/", kWindows, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf([&] { CommandLine(c.typed, c.syntax).split(); }),
              c.refused ? kBadFileName : 0)
        << c.typed;
  }
}

TEST(CommandLineTest, RefusedOptionSaysHowToNameSuchAFile) {
  try {
    CommandLine("-x out.cat", kShell).split();
    FAIL() << "not refused";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.subject(), "-x");
    EXPECT_NE(failure.reason().find("./-x"), std::string::npos) << failure.reason();
  }
  try {
    CommandLine("/s", kWindows).split();
    FAIL() << "not refused";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.subject(), "/s");
    EXPECT_NE(failure.reason().find("\\s"), std::string::npos) << failure.reason();
  }
}

}  // namespace
}  // namespace feldo
