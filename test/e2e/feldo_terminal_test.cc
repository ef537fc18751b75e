// feldo sharing the terminal with its user: keys typed ahead stay the user's,
// a late answer to the program's questions does not reach the shell, a
// resized terminal ends tidily, NO_COLOR takes the colours away, and a run
// in the background or on a narrow terminal still converts the list. The
// real program on a pseudo-terminal read by a terminal emulator; a slow
// pipe (a FIFO the test fills) keeps it running as long as a test needs.

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "test/e2e/emulation.h"
#include "test/e2e/feldo_checks.h"
#include "test/support/catalog_model.h"

namespace feldo::e2e {

namespace {

using cases::operator<<;

const std::string kPositionQuery = "\x1b[6n";

size_t countOf(const std::string& bytes, const std::string& what) {
  size_t count = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The screen of a completed run started with the cursor on `startRow`:
// the banner, the completion line over the progress row, an empty line.
void expectCompletedRun(PtyTerminal& term, int startRow) {
  Flow flow(term.rows(), startRow);
  flow.print(kBannerLines).print().print();
  expectLines(term, flow, 0, bannerLines());
  EXPECT_TRUE(shows(term, flow.rowOf(kProgressLine), 1, kDone, kLightGreen));
  expectTerminalGivenBack(term, flow.printRow(), 1);
}

// --- Keys typed ahead ----------------------------------------------------------

// Keys typed before the program starts (`sleep 1; feldo ...` and typing at
// once) are the next command's: the program does not ask the terminal
// anything, whose answer would mix with them, and starts as on a terminal
// that does not answer (from the last row).
struct TypedCase {
  const char* name;
  std::string keys;
  std::string unread;  // as the shell reads them: a return is a new line
};

class KeysTypedAhead : public ::testing::TestWithParam<TypedCase> {};

TEST_P(KeysTypedAhead, StayForTheShellAndNothingIsAsked) {
  const TypedCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(30);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  prepareScreen(term, kStartRow);
  Launch launch = feldoIn(dir, kConvert);
  launch.jobControl = true;
  launch.typedAhead = c.keys;

  EXPECT_EQ(term.run(launch), 0);

  EXPECT_EQ(term.unreadInput(), c.unread);
  EXPECT_EQ(countOf(term.received(), kPositionQuery), 0u) << "the terminal was asked";
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  expectCompletedRun(term, term.rows());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysTypedAhead,
                         ::testing::Values(TypedCase{"WholeLine", "echo hello\r", "echo hello\n"},
                                           TypedCase{"LineBegun", "echo hel", "echo hel"},
                                           TypedCase{"ArrowKey", "\x1b[A", "\x1b[A"}),
                         CaseName());

// --- An answer that comes after the wait ---------------------------------------------

// Keys typed before or between the answers are read to get at them, and put
// back; Linux can be set to refuse that to all but root.
bool keysCanBePutBack() {
  if (geteuid() == 0) return true;
  std::ifstream setting("/proc/sys/dev/tty/legacy_tiocsti");
  char value = '1';
  setting >> value;
  return value != '0';
}

// The terminal answers the program's questions only once the program has
// stopped waiting (it has shown the banner and the label): the answers must
// not reach the shell as typed text, nor show; keys typed with them stay.
struct LateCase {
  const char* name;
  std::string typed;   // the late answers and the keys around them
  std::string unread;  // what the shell finds afterwards
  bool putsBack;       // keys come before the answers
};

const std::string kLateAnswers = "\x1b[20;1R\x1b[?62;22c";

class LateAnswer : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateAnswer, IsTakenAndDroppedBeforeTheShellGetsTheTerminal) {
  const LateCase& c = GetParam();
  if (c.putsBack && !keysCanBePutBack()) {
    GTEST_SKIP() << "this system lets only root put keys back into a terminal's input";
  }
  if (c.putsBack && kBigEndian && runsUnderAnEmulator()) {
    GTEST_SKIP() << "under an emulator (qemu-user) of a big-endian machine, TIOCSTI puts "
                    "another byte back than the one it is given";
  }
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = generatedList(3000);
  PtyTerminal term;
  term.setAnswering(false);
  prepareScreen(term, kStartRow);
  Launch launch = feldoIn(dir, kConvert);
  launch.jobControl = true;
  // No answer in time: the program starts from the last row.
  Flow flow(term.rows(), term.rows());
  flow.print(kBannerLines).print();
  const int labelRow = flow.rowOf(kProgressLine);

  term.start(launch);
  size_t sent = 0;
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent > 0 && term.text(labelRow, 1, 10) == kLabel;
  })) << term.dump();
  term.type(c.typed);
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent == list.size();
  })) << term.dump();
  fifo.closeWriter();
  EXPECT_EQ(term.wait(), 0);

  EXPECT_EQ(term.unreadInput(), c.unread);
  EXPECT_FALSE(anyRowShows(term, "20;1R")) << "the answer was echoed" << term.dump();
  EXPECT_FALSE(anyRowShows(term, "62;22c")) << "the answer was echoed" << term.dump();
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  expectCompletedRun(term, term.rows());
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswer,
                         ::testing::Values(LateCase{"Alone", kLateAnswers, "", false},
                                           LateCase{"AfterAKey", "x" + kLateAnswers, "x", true},
                                           LateCase{"BeforeAKey", kLateAnswers + "y", "y", false}),
                         CaseName());

// An answer still out when the run has ended (a terminal on a slow link,
// more than half a second behind) is waited for, up to a second, and taken
// before the shell gets the terminal back.
TEST(LateAnswer, ComingAsTheRunEndsIsTakenToo) {
  ScratchDir dir;
  writeFile(dir / "LIST.LST", generatedList(30));
  PtyTerminal term;
  term.setAnswering(false);
  prepareScreen(term, kStartRow);
  Launch launch = feldoIn(dir, kConvert);
  launch.jobControl = true;

  term.start(launch);
  EXPECT_TRUE(term.pumpUntil([&] { return anyRowShows(term, "Done!"); })) << term.dump();
  // Well past what the program waited for before it waited up to a second.
  const auto typeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  // (Reading stops early when the program has ended and its terminal closed.)
  EXPECT_TRUE(term.pumpUntil([&] { return std::chrono::steady_clock::now() >= typeAt; }))
      << "the program did not wait for the answer still out";
  term.type(kLateAnswers);
  EXPECT_EQ(term.wait(), 0);

  EXPECT_EQ(term.unreadInput(), "");
  EXPECT_FALSE(anyRowShows(term, "20;1R")) << "the answer was echoed" << term.dump();
}

// --- A terminal resized during the run -----------------------------------------------

// The window takes one size after the other while the list is converted;
// the program takes each (asking again where the cursor is), and at the end
// the screen is tidy: one completion line, where the terminal moved the
// progress row, with no label or star left anywhere, and the cursor on a row
// of its own below it.
struct ResizeCase {
  const char* name;
  int startRow;
  std::vector<std::pair<int, int>> sizes;  // rows, columns
  int doneRow;                             // where libvterm has moved the progress row by then
  // Typed (and echoed) before the resizes, and waiting: the program does not
  // ask where the cursor is, and goes on from the last row.
  std::string typed = "";
};

class ResizedTerminal : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ResizedTerminal, EndsTidily) {
  const ResizeCase& c = GetParam();
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = generatedList(6000);
  const size_t firstPart = list.size() / 3;
  PtyTerminal term(25, 80);
  prepareScreen(term, c.startRow);
  const int labelRow = c.startRow + kBannerLines;
  Launch launch = feldoIn(dir, kConvert);
  launch.jobControl = true;

  term.start(launch);
  size_t sent = 0;
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent >= firstPart && term.text(labelRow, 1, 10) == kLabel;
  })) << term.dump();
  if (!c.typed.empty()) {
    const size_t before = term.received().size();
    const std::string echo = c.typed + "\n";  // printable keys and a return
    term.type(c.typed);
    // The echo moves the cursor; the next frame puts it back where it waits,
    // past the star.
    EXPECT_TRUE(term.pumpUntil([&] {
      sent = fifo.feed(list, sent);
      const size_t echoed = term.received().find(echo, before);
      return echoed != std::string::npos &&
             term.received().find("\x1b[" + std::to_string(labelRow) + ";18H", echoed) !=
                 std::string::npos;
    })) << term.dump();
  }
  for (const auto& [rows, cols] : c.sizes) {
    const size_t asked = countOf(term.received(), kPositionQuery);
    const size_t before = term.received().size();
    term.resize(rows, cols);
    const std::string window = "\x1b[1;" + std::to_string(rows - 1) + "r";
    const bool fits = rows >= 3 && cols >= 49;
    EXPECT_TRUE(term.pumpUntil([&] {
      sent = fifo.feed(list, sent);
      return fits ? term.received().find(window, before) != std::string::npos
                  : countOf(term.received(), kPositionQuery) > asked;
    })) << "the program did not take the new size "
        << rows << "x" << cols << term.dump();
  }
  EXPECT_EQ(countOf(term.received(), kPositionQuery), c.typed.empty() ? 1 + c.sizes.size() : 1)
      << "asked at the start and after each resize, unless keys wait";
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent == list.size();
  })) << term.dump();
  fifo.closeWriter();
  EXPECT_EQ(term.wait(), 0);
  EXPECT_FALSE(term.timedOut());

  ASSERT_EQ(term.rows(), c.sizes.back().first);
  std::string unread = c.typed;
  std::replace(unread.begin(), unread.end(), '\r', '\n');
  EXPECT_EQ(term.unreadInput(), unread);
  int doneRows = 0;
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.rowText(row).find("Done!") != std::string::npos) ++doneRows;
    EXPECT_EQ(term.rowText(row).find('*'), std::string::npos) << "a star left" << term.dump();
  }
  EXPECT_EQ(doneRows, 1) << term.dump();
  EXPECT_FALSE(anyRowShows(term, "working")) << term.dump();
  EXPECT_TRUE(shows(term, c.doneRow, 1, "   Done!", kLightGreen));
  EXPECT_EQ(term.rowText(c.doneRow + 1), "") << term.dump();
  EXPECT_EQ(term.rowText(c.doneRow + 2), "") << term.dump();
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  putStatusTextBack(term);
  expectTerminalGivenBack(term, c.doneRow + 2, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizedTerminal,
    ::testing::Values(
        // Rows come at the bottom; nothing moves.
        ResizeCase{"Grows", kStartRow, {{40, 120}}, kStartRow + kBannerLines},
        // libvterm scrolls the screen up by 10 to keep its last row (the
        // status text) and the cursor.
        ResizeCase{"Shrinks", 14, {{15, 60}}, 14 + kBannerLines - 10},
        ResizeCase{"BecomesTooNarrow", kStartRow, {{25, 40}}, kStartRow + kBannerLines},
        ResizeCase{
            "TooNarrowThenWideAgain", kStartRow, {{25, 40}, {25, 80}}, kStartRow + kBannerLines},
        // From the last row: the label there after one scroll, the completion
        // line over it, and the last line end scrolls once more.
        ResizeCase{"GrowsWhileKeysWait", kStartRow, {{40, 120}}, 40 - 3, "ls\r"}),
    CaseName());

// --- NO_COLOR ----------------------------------------------------------------

// The parameters of every SGR sequence in `bytes` that sets a colour
// (anything but a reset and blinking).
std::string colourSequences(const std::string& bytes) {
  std::string found;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
      ++end;
    }
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    size_t from = 0;
    for (;;) {
      const size_t semicolon = parameters.find(';', from);
      const std::string one = parameters.substr(from, semicolon - from);
      if (!one.empty() && one != "0" && one != "5") {
        found += "[" + parameters + "m ";
        break;
      }
      if (semicolon == std::string::npos) break;
      from = semicolon + 1;
    }
  }
  return found;
}

struct ColourCase {
  const char* name;
  std::string setting;  // NAME=value in the environment
  bool coloured;
};

class NoColor : public ::testing::TestWithParam<ColourCase> {};

TEST_P(NoColor, SetAndNotEmptyMeansTheTerminalsOwnColours) {
  const ColourCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(8);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  prepareScreen(term, kStartRow);
  Launch launch = feldoIn(dir, kConvert);
  launch.env = {c.setting};

  EXPECT_EQ(term.run(launch), 0);

  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  if (c.coloured) {
    EXPECT_NE(colourSequences(term.received()), "");
    expectCompletedRun(term, kStartRow);
    return;
  }
  EXPECT_EQ(colourSequences(term.received()), "") << "colours were sent";
  // The same text, in the terminal's own colours.
  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print();
  std::vector<Line> lines = bannerLines();
  lines.push_back({kDone, kDefaultColor});
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = flow.rowOf(static_cast<int>(i));
    EXPECT_EQ(term.rowText(row), lines[i].text.substr(0, lines[i].text.find_last_not_of(' ') + 1))
        << term.dump();
    for (int col = 1; col <= static_cast<int>(lines[i].text.size()); ++col) {
      const Cell cell = term.cell(row, col);
      EXPECT_TRUE(cell.fg == kDefaultColor && cell.bg == kDefaultColor)
          << "row " << row << " column " << col << " has fg " << cell.fg << " bg " << cell.bg;
    }
  }
  expectTerminalGivenBack(term, flow.printRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoColor,
                         ::testing::Values(ColourCase{"Set", "NO_COLOR=1", false},
                                           ColourCase{"SetToAWord", "NO_COLOR=false", false},
                                           ColourCase{"Empty", "NO_COLOR=", true}),
                         CaseName());

// --- Terminals the program must live with --------------------------------------

// Started in the background (`feldo ... &` at an interactive shell), the
// program shares the terminal with the shell: it must not stop, ask the
// terminal anything, move or hide the cursor or erase the shell's lines.
// It writes the plain lines it writes to a file, and converts the list.
TEST(BackgroundJob, RunsToTheEndInPlainLines) {
  ScratchDir dir;
  const std::string list = generatedList(300);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  term.feed("$ next command, typed meanwhile");
  Launch launch = feldoIn(dir, kConvert);
  launch.jobControl = true;
  launch.background = true;

  term.start(launch);
  const int stop = term.waitForStop();
  EXPECT_EQ(stop, 0) << "the job stopped, by " << (stop ? sigabbrev_np(stop) : "") << term.dump();
  if (stop != 0) term.sendSignal(SIGKILL);
  EXPECT_EQ(term.wait(), 0);

  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  EXPECT_TRUE(term.cursorVisible()) << term.dump();
  EXPECT_EQ(term.received().find('\x1b'), std::string::npos)
      << "an escape sequence on a shared terminal" << term.dump();
  EXPECT_EQ(term.rowText(1).rfind("$ next command, typed meanwhile", 0), 0u) << term.dump();
  EXPECT_TRUE(anyRowShows(term, "Done!")) << term.dump();
}

// A narrow terminal: the progress row does not fit the way it does on 80
// columns, which must not cost the conversion.
class NarrowTerminal : public ::testing::TestWithParam<int> {};

TEST_P(NarrowTerminal, ConvertsTheWholeList) {
  ScratchDir dir;
  const std::string list = generatedList(50);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term(25, GetParam());
  term.feed(moveTo(3, 1));

  const int status = term.run(feldoIn(dir, kConvert));

  EXPECT_EQ(status, 0) << term.dump();
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list))
      << "the catalog is not complete";
  EXPECT_FALSE(anyRowShows(term, "Syntax:")) << term.dump();
  EXPECT_TRUE(term.cursorVisible()) << term.dump();
}

INSTANTIATE_TEST_SUITE_P(Columns, NarrowTerminal, ::testing::Values(60, 40, 16, 10),
                         [](const auto& p) { return std::to_string(p.param) + "Columns"; });

}  // namespace
}  // namespace feldo::e2e
