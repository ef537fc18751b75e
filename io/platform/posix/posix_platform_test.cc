/*
 * Checks that typedCommand leaves out the program's name and keeps the other words whole and in
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/platform/command_tail.h"

namespace feldo {
namespace {

TEST(PosixPlatformTest, CommandIsTheShellsWordsAsGiven) {
  char program[] = "feldo", a[] = "in.lst", b[] = "two words", empty[] = "";
  char* none[] = {program, nullptr};
  char* args[] = {program, a, b, nullptr};
  // An empty argument still counts as a word: dropping it would make in.lst the first word instead
  // of the second.
  char* blankFirst[] = {program, empty, a, nullptr};
  EXPECT_TRUE(typedCommand(1, none).words.empty());
  EXPECT_EQ(typedCommand(3, args).words, (std::vector<std::string>{"in.lst", "two words"}));
  EXPECT_EQ(typedCommand(3, blankFirst).words, (std::vector<std::string>{"", "in.lst"}));
  EXPECT_EQ(typedCommand(3, args).syntax, CommandSyntax::shellArguments);
}

}  // namespace
}  // namespace feldo
