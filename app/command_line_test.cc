#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "test/support/test_helpers.h"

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

// The names keep the letters as typed: letter case is the business of the
// names' matching.
TEST(CommandLineTest, SplitGivesTheTwoNames) {
  const struct {
    std::string typed;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {"out.txt", "files.lst", "out.txt"},
      {"Out.Txt", "files.lst", "Out.Txt"},
      {"in.lst out.txt", "in.lst", "out.txt"},
      {"   in.lst out.txt", "in.lst", "out.txt"},
      {"In.Lst  Out.txt", "In.Lst", " Out.txt"},
      {"a b c", "a", "b c"},
      {"in.lst ", "in.lst", ""},
      {"in.lst   ", "in.lst", "  "},
      {"a b  ", "a", "b  "},
      {"go\tcat", "files.lst", "go\tcat"},
      {"a b\rc d", "a", "b"},
      {std::string("a b\0c", 5), "a", "b"},
      {"x\xe1y\x81 dir\\file.1", "x\xe1y\x81", "dir\\file.1"},
      // Quotes are bytes like any other where the shell has taken its own away.
      {"\"a b\" c", "\"a", "b\" c"},
      {"/?x /h", "/?x", "/h"},
  };
  for (const auto& c : cases) {
    const CommandLine line(c.typed, kShell);
    EXPECT_EQ(line.request(), CommandLine::Request::convert) << c.typed;
    Expected<CommandLine::Names> names = line.split();
    ASSERT_TRUE(names.ok()) << c.typed;
    EXPECT_EQ(names->fileList, c.fileList) << c.typed;
    EXPECT_EQ(names->catalog, c.catalog) << c.typed;
  }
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
    Expected<CommandLine::Names> names = line.split();
    ASSERT_TRUE(names.ok()) << c.typed;
    EXPECT_EQ(names->fileList, c.fileList) << c.typed;
    EXPECT_EQ(names->catalog, c.catalog) << c.typed;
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
    EXPECT_EQ(failureOf(CommandLine(c.typed, c.syntax).split()), c.refused ? kBadFileName : 0)
        << c.typed;
  }
}

TEST(CommandLineTest, RefusedOptionSaysHowToNameSuchAFile) {
  Expected<CommandLine::Names> dash = CommandLine("-x out.cat", kShell).split();
  ASSERT_FALSE(dash.ok()) << "not refused";
  EXPECT_EQ(dash.failure().subject(), "-x");
  EXPECT_NE(dash.failure().reason().find("./-x"), std::string::npos) << dash.failure().reason();
  Expected<CommandLine::Names> slash = CommandLine("/s", kWindows).split();
  ASSERT_FALSE(slash.ok()) << "not refused";
  EXPECT_EQ(slash.failure().subject(), "/s");
  EXPECT_NE(slash.failure().reason().find("\\s"), std::string::npos) << slash.failure().reason();
}

}  // namespace
}  // namespace feldo
