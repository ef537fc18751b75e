// The test harness checked against small shell stand-ins, and the catalog
// model against hand-worked examples, so that a failing feldo test points at
// the program and not at its tools.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "test/e2e/pty_terminal.h"
#include "test/e2e/scratch_dir.h"
#include "test/support/case_name.h"
#include "test/support/catalog_model.h"

namespace feldo::e2e {

namespace {

using cases::operator<<;

// The script is one argument to sh -c, so quotes, backslashes and $$ in it are for the shell to
// interpret; $$ is the shell's own process.
Launch shell(const std::string& script) {
  return Launch({"/bin/sh", "-c", script});
}

TEST(PtyTerminal, ShowsTextColoursCursorAndVisibility) {
  PtyTerminal term(25, 80);
  // The text starts at row 3, column 5: "blue" fills columns 5 to 8, the p of "plain" stands in 10
  // after a blank, and X in 15. These are the cells looked up below.
  int status = term.run(shell(
      R"(printf '\033[3;5H\033[94;40mblue\033[0m plain\033[5;31mX\033[0m\033[?25l\033[10;20H')"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(term.rowText(3), "    blue plainX") << term.dump();
  Cell blue = term.cell(3, 5);
  EXPECT_EQ(blue.ch, U'b');
  // SGR 94 is bright blue, palette entry 8 + 4 = 12; the 31 used for X is plain red, entry 1.
  EXPECT_EQ(blue.fg, 12);
  EXPECT_EQ(blue.bg, 0);
  Cell plain = term.cell(3, 10);
  EXPECT_EQ(plain.fg, kDefaultColor);
  EXPECT_EQ(plain.bg, kDefaultColor);
  Cell blinking = term.cell(3, 15);
  EXPECT_EQ(blinking.fg, 1);
  EXPECT_TRUE(blinking.blink);
  EXPECT_FALSE(term.cursorVisible());
  EXPECT_EQ(term.cursorRow(), 10);
  EXPECT_EQ(term.cursorCol(), 20);
  EXPECT_NE(term.received().find("\033[94;40mblue"), std::string::npos);
}

TEST(PtyTerminal, KeepsWhatWasOnTheScreenBefore) {
  PtyTerminal term(25, 80);
  // The line end leaves the cursor on row 2, where the child's text has to begin.
  term.feed("\033[31mearlier\033[0m\r\n\033[?25l");
  EXPECT_FALSE(term.cursorVisible());
  term.run(shell("printf 'later'"));
  EXPECT_EQ(term.rowText(1), "earlier");
  EXPECT_EQ(term.cell(1, 1).fg, 1);
  EXPECT_EQ(term.rowText(2), "later") << term.dump();
  // Bytes put on the screen with feed are not part of what the child sent.
  EXPECT_EQ(term.received(), "later");
}

struct StatusCase {
  const char* script;
  int status;
};

class PtyTerminalStatus : public ::testing::TestWithParam<StatusCase> {};

// Each script runs twice, on a terminal and redirected, and both must report the same status. A
// death by signal counts as 128 plus its number, as in a shell: SIGINT is 2, so 130.
TEST_P(PtyTerminalStatus, ReportsExitCodeOrSignal) {
  PtyTerminal term;
  EXPECT_EQ(term.run(shell(GetParam().script)), GetParam().status);
  EXPECT_EQ(runRedirected(shell(GetParam().script)).status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Endings, PtyTerminalStatus,
                         ::testing::Values(StatusCase{"exit 0", 0}, StatusCase{"exit 3", 3},
                                           StatusCase{"kill -INT $$", 128 + SIGINT},
                                           StatusCase{"kill -TERM $$", 128 + SIGTERM},
                                           StatusCase{"kill -HUP $$", 128 + SIGHUP}));

class PtyTerminalAnswers : public ::testing::TestWithParam<bool> {};

// With min 0 time 5 a read gives up after half a second, so the silent case ends with an empty
// answer instead of hanging. The six bytes dd takes are exactly ESC [ 7 ; 9 R. Echo is off, or the
// answer itself would appear on the screen.
TEST_P(PtyTerminalAnswers, AnswersCursorQueryOrStaysSilent) {
  PtyTerminal term(25, 80);
  term.setAnswering(GetParam());
  // Asks where the cursor is and shows the answer, ESC written as E.
  term.run(
      shell("stty raw -echo min 0 time 5; printf '\\033[7;9H\\033[6n';"
            " r=$(dd bs=1 count=6 2>/dev/null | tr '\\033' E); stty sane;"
            " printf '\\033[1;1Hgot:%s' \"$r\""));
  EXPECT_EQ(term.rowText(1), GetParam() ? "got:E[7;9R" : "got:") << term.dump();
}

INSTANTIATE_TEST_SUITE_P(Terminal, PtyTerminalAnswers, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Answering" : "Silent"; });

// Only the first three bytes of the answer are compared, since the attributes that follow depend
// on the emulator.
TEST(PtyTerminal, AnswersDeviceAttributesQuery) {
  PtyTerminal term;
  term.run(
      shell("stty raw -echo min 0 time 5; printf '\\033[c';"
            " r=$(dd bs=1 count=3 2>/dev/null | tr '\\033' E); stty sane; printf 'got:%s' \"$r\""));
  EXPECT_EQ(term.rowText(1), "got:E[?") << term.dump();
}

struct EnvCase {
  const char* name;
  std::optional<std::string> term;
  const char* shown;
};

class PtyTerminalEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(PtyTerminalEnvironment, GivesSizeTermAndDirectory) {
  ScratchDir dir;
  PtyTerminal term(30, 100);
  // ${TERM-unset} gives the word only if TERM is absent, not if it is empty, which tells a removed
  // variable from a blank one.
  Launch launch = shell("stty size; printf '%s\\n' \"${TERM-unset}\" \"$EXTRA\"; pwd");
  launch.term = GetParam().term;
  launch.env = {"EXTRA=more"};
  launch.cwd = dir.path();
  EXPECT_EQ(term.run(launch), 0);
  EXPECT_EQ(term.rowText(1), "30 100") << term.dump();
  EXPECT_EQ(term.rowText(2), GetParam().shown);
  EXPECT_EQ(term.rowText(3), "more");
  // The row is 100 columns wide; a long directory name may run on.
  std::string where = term.rowText(4) + term.rowText(5);
  where.erase(where.find_last_not_of(' ') + 1);
  // pwd may print the path with symbolic links resolved, so the expected path is resolved too.
  EXPECT_EQ(where, std::filesystem::canonical(dir.path()).string());
}

INSTANTIATE_TEST_SUITE_P(Term, PtyTerminalEnvironment,
                         ::testing::Values(EnvCase{"Xterm", std::string("xterm"), "xterm"},
                                           EnvCase{"Dumb", std::string("dumb"), "dumb"},
                                           EnvCase{"Unset", std::nullopt, "unset"}),
                         CaseName());

TEST(PtyTerminal, PumpsUntilAConditionThenSignals) {
  PtyTerminal term;
  // exec puts sleep in the shell's own process, so the status is that of the process signalled.
  // Waiting for "ready" makes sure the script is running before the signal goes out.
  term.start(shell("printf ready; exec sleep 60"));
  EXPECT_TRUE(term.pumpUntil([&] { return term.rowText(1) == "ready"; }));
  term.sendSignal(SIGTERM);
  EXPECT_EQ(term.wait(), 128 + SIGTERM);
  EXPECT_FALSE(term.timedOut());
}

TEST(PtyTerminal, KillsAChildThatOutlivesTheGuard) {
  PtyTerminal term;
  // The guard is 300 ms against a sleep of a minute; the kill shows as 128 + 9 = 137, and timedOut
  // tells it from a SIGKILL sent by someone else.
  EXPECT_EQ(term.run(shell("exec sleep 60"), Millis(300)), 128 + SIGKILL);
  EXPECT_TRUE(term.timedOut());
}

TEST(PtyTerminal, SendsStdoutToAFileWhenAsked) {
  ScratchDir dir;
  PtyTerminal term;
  Launch launch = shell("printf 'to file'; printf 'to tty' >&2");
  launch.stdoutPath = dir / "out";
  EXPECT_EQ(term.run(launch), 0);
  EXPECT_EQ(readFile(dir / "out"), "to file");
  EXPECT_EQ(term.rowText(1), "to tty");
}

TEST(PtyTerminal, ReportsAProgramThatCannotStart) {
  ScratchDir dir;
  PtyTerminal term;
  // A failed start must throw; an exit status could be mistaken for the program's own.
  EXPECT_THROW(term.start(Launch({dir / "missing"})), std::runtime_error);
  EXPECT_THROW(runRedirected(Launch({dir / "missing"})), std::runtime_error);
}

class RedirectedRunTest : public ::testing::TestWithParam<Redirect> {};

// The subshell around the /dev/tty test confines the failed redirection, which could otherwise end
// the whole script. An R in the output would mean that standard input had a line to read.
TEST_P(RedirectedRunTest, ReturnsExactBytesWithoutTerminal) {
  // The last byte says whether a controlling terminal could be opened.
  RedirectedRun run = runRedirected(
      shell("printf 'a\\r\\nb\\000c'; if (: </dev/tty) 2>/dev/null; then printf T; else "
            "printf N; fi; read x && printf R; printf e >&2; exit 5"),
      GetParam());
  // The length is given because the NUL would otherwise end the string after four bytes.
  EXPECT_EQ(run.out, std::string("a\r\nb\0cN", 7));
  EXPECT_EQ(run.err, "e");
  EXPECT_EQ(run.status, 5);
}

INSTANTIATE_TEST_SUITE_P(To, RedirectedRunTest, ::testing::Values(Redirect::file, Redirect::pipe),
                         [](const auto& p) { return p.param == Redirect::file ? "File" : "Pipe"; });

struct ModelCase {
  const char* name;
  std::string fileList;
  std::string catalog;
};

class CatalogModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(CatalogModelTest, GivesTheWorkedCatalog) {
  EXPECT_EQ(model::catalogFor(GetParam().fileList), GetParam().catalog);
}

// As wide as a name line before its description: 12 for the name, 2 blanks and "- ".
const std::string kBlanks16(16, ' ');
const std::string kSkipped = "  1234  01-02-93      ";  // columns 13 to 34

// A name line: the name field, `pad` blanks, "- " and the description.
std::string nameLine(const std::string& name, int pad, const std::string& description = "") {
  // The pad fills the name to 14 columns, not 14 bytes, so it cannot be worked out from the name's
  // size. A tab or LF takes no column: "GO\t1.ZIP    " is 12 bytes but 11 columns, so the pad is
  // 3. A CR starts the count again: in "A\n\rB" only the B counts, so the pad is 13.
  return name + std::string(static_cast<size_t>(pad), ' ') + "- " + description + "\r\n";
}

// A line that begins with a blank continues the entry before it; others start an entry, with an
// empty line first. The description begins at byte 35, so 34 bytes give none. CR ends a line, but
// not right after an LF, and an LF alone never does. Ctrl-Z ends the list, keeping what came
// before it on its line, and NUL bytes are dropped. The literals are split after \x1a because a
// following A or B would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Examples, CatalogModelTest,
    ::testing::Values(
        ModelCase{"EntryContinuationShortEntry",
                  "ARCADE.ZIP  " + kSkipped + "Arcade games, VGA\r\n" + std::string(34, ' ') +
                      "Needs 640K of memory\r\nREADME.TXT\r\n",
                  "\r\nARCADE.ZIP    - Arcade games, VGA\r\n" + kBlanks16 +
                      "Needs 640K of memory\r\n\r\nREADME.TXT    - \r\n"},
        ModelCase{"OnlyALineEnd", "\r\n", "\r\n" + nameLine("", 14)},
        ModelCase{"LoneBlank", " \r\n", kBlanks16 + "\r\n"},
        ModelCase{"ContinuationFirstAndShort", " short\r\n", kBlanks16 + "\r\n"},
        ModelCase{"TwelveByteName", "SOFTWARE.ZIP\r\n", "\r\n" + nameLine("SOFTWARE.ZIP", 2)},
        ModelCase{"TabInName", "GO\t1.ZIP    \r\n", "\r\n" + nameLine("GO\t1.ZIP    ", 3)},
        ModelCase{"ThirtyFourAndThirtyFiveBytes",
                  std::string(34, 'x') + "\r\n" + std::string(34, 'x') + "y\r\n",
                  "\r\n" + nameLine(std::string(12, 'x'), 2) + "\r\n" +
                      nameLine(std::string(12, 'x'), 2, "y")},
        ModelCase{"Empty", "", ""},
        ModelCase{"CtrlZFirst",
                  "\x1a"
                  "A\r\n",
                  ""},
        ModelCase{"CtrlZInsideALine",
                  "A\x1a"
                  "B\r\nC\r\n",
                  "\r\n" + nameLine("A", 13)},
        ModelCase{"LoneCrAndLastLineWithoutEnd", "A\rB",
                  "\r\n" + nameLine("A", 13) + "\r\n" + nameLine("B", 13)},
        ModelCase{"LfAndCrInsideALine", "A\n\rB\r\nC\nD\r\n",
                  "\r\n" + nameLine("A\n\rB", 13) + "\r\n" + nameLine("C\nD", 12)},
        ModelCase{"TrailingEmptyLineAndNul", std::string("A\0B\r\n\r\n", 7),
                  "\r\n" + nameLine("AB", 12) + "\r\n" + nameLine("", 14)},
        ModelCase{"LfOnlyIsOneLine", std::string(34, 'A') + "\nB\n",
                  "\r\n" + nameLine(std::string(12, 'A'), 2, "\nB\n")}),
    CaseName());

}  // namespace
}  // namespace feldo::e2e
