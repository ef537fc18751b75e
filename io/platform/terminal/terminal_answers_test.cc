/*
 * Feeds byte sequences to TerminalAnswers and checks which bytes it takes as answers and which it
 * gives back as keys. The table's cases run through one parameterized body, which ends the holding
 * before it compares. The last test leaves that step out, to see what is held while bytes still
 * arrive.
 */
#include "io/platform/terminal/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace feldo {
namespace {

struct AnswerCase {
  const char* name;
  std::string bytes;
  bool positionKnown;
  // Compared only when positionKnown is true; the zeros in the other rows are fillers.
  int row, column;
  bool complete;
  std::string others;  // after endHolding
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by it.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalAnswersTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TerminalAnswersTest, SortsAnswersFromKeys) {
  const AnswerCase& c = GetParam();
  TerminalAnswers answers;
  for (char byte : c.bytes) answers.take(byte);
  // Without this, the bytes of AnswerCutShort would stay held and takeOthers() would return
  // nothing.
  answers.endHolding();
  EXPECT_EQ(answers.positionKnown(), c.positionKnown);
  if (c.positionKnown) {
    EXPECT_EQ(answers.row(), c.row);
    EXPECT_EQ(answers.column(), c.column);
  }
  EXPECT_EQ(answers.complete(), c.complete);
  EXPECT_EQ(answers.takeOthers(), c.others);
  EXPECT_FALSE(answers.hasOthers());
}

const std::string kAttributes = "\x1b[?62;22c";

// NumberTooLong fails at its sixth digit, since a number may have five; the escape is then
// released, and each later byte begins no answer either. The case names become test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TerminalAnswersTest,
    ::testing::Values(
        AnswerCase{"BothAnswers", "\x1b[12;34R" + kAttributes, true, 12, 34, true, ""},
        AnswerCase{"PositionOnly", "\x1b[1;1R", true, 1, 1, false, ""},
        AnswerCase{"AttributesOnly", kAttributes, false, 0, 0, true, ""},
        AnswerCase{"KeysBefore", "ls\r\x1b[5;1R" + kAttributes, true, 5, 1, true, "ls\r"},
        AnswerCase{"KeysBetween", "\x1b[5;1Rab" + kAttributes, true, 5, 1, true, "ab"},
        AnswerCase{"KeysAfterTheAttributesAreKeys", "\x1b[5;1R" + kAttributes + "\x1b[7;7R", true,
                   5, 1, true, "\x1b[7;7R"},
        // An arrow key and a lone escape begin like an answer and are keys.
        AnswerCase{"ArrowKeyBefore", "\x1b[A\x1b[9;2R" + kAttributes, true, 9, 2, true, "\x1b[A"},
        AnswerCase{"EscapeKeyBefore", "\x1b\x1b[9;2R", true, 9, 2, false, "\x1b"},
        AnswerCase{"ModifiedKeyBefore", "\x1b[1;5A\x1b[9;2R", true, 9, 2, false, "\x1b[1;5A"},
        AnswerCase{"AnswerCutShort", "\x1b[10;", false, 0, 0, false, "\x1b[10;"},
        AnswerCase{"NumberTooLong", "\x1b[1234567;1R", false, 0, 0, false, "\x1b[1234567;1R"},
        AnswerCase{"OnlyKeys", "echo hello\r", false, 0, 0, false, "echo hello\r"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TerminalAnswers, HoldsWhatMayBeginAnAnswer) {
  TerminalAnswers answers;
  answers.take('\x1b');
  answers.take('[');
  answers.take('4');
  EXPECT_FALSE(answers.hasOthers()) << "held, as it may yet be an answer";
  // A number must be followed by a digit or ';', so 'x' releases all four bytes in order, with no
  // endHolding().
  answers.take('x');
  EXPECT_EQ(answers.takeOthers(), "\x1b[4x");
}

}  // namespace
}  // namespace feldo
