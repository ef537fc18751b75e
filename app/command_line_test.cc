#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace feldo {
namespace {

TEST(CommandLineTest, NothingOrBlanksIsEmpty) {
  for (const char* tail : {"", " ", "     ", "\r", "  \r junk"}) {
    EXPECT_TRUE(CommandLine(tail).empty()) << '"' << tail << '"';
  }
  EXPECT_FALSE(CommandLine("\t").empty()) << "a tab is not skipped";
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
  };
  for (const auto& c : cases) {
    const CommandLine::Names names = CommandLine(c.typed).split();
    EXPECT_EQ(names.fileList.text, c.fileList) << c.typed;
    EXPECT_EQ(names.catalog.text, c.catalog) << c.typed;
  }
}

TEST(CommandLineTest, TypedSpellingStaysBesideTheUpperCasedName) {
  const CommandLine::Names names = CommandLine("  In.Lst  Out.txt").split();
  EXPECT_EQ(names.fileList.typed, "In.Lst");
  EXPECT_EQ(names.catalog.text, " OUT.TXT");
  EXPECT_EQ(names.catalog.typed, " Out.txt");
  const CommandLine::Names alone = CommandLine("Out.txt").split();
  EXPECT_EQ(alone.fileList.text, "files.lst");
  EXPECT_EQ(alone.fileList.typed, "files.lst");
  EXPECT_EQ(alone.catalog.typed, "Out.txt");
}

}  // namespace
}  // namespace feldo
