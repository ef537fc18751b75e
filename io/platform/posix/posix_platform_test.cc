#include <gtest/gtest.h>

#include "io/platform/command_tail.h"

namespace feldo {
namespace {

TEST(PosixPlatformTest, CommandTailJoinsTheWordsWithSingleBlanks) {
  char program[] = "feldo", a[] = "in.lst", b[] = "two words", empty[] = "";
  char* none[] = {program, nullptr};
  char* args[] = {program, a, b, nullptr};
  char* blankFirst[] = {program, empty, a, nullptr};
  EXPECT_EQ(commandTail(1, none), "");
  EXPECT_EQ(commandTail(3, args), "in.lst two words");
  EXPECT_EQ(commandTail(3, blankFirst), " in.lst");
}

}  // namespace
}  // namespace feldo
