// feldo on a real terminal: the binary runs on a pseudo-terminal whose output
// drives a terminal emulator, and the tests look at the emulator's screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test/e2e/feldo_checks.h"
#include "test/e2e/tmpfs_disk.h"

namespace feldo::e2e {

namespace {

using cases::operator<<;

// The entries are sorted because directory_iterator gives them in no set order, and the callers
// compare two results with ==. Only names are taken, and subdirectories are not entered, so a
// changed file content does not show here and has to be checked with readFile.
std::vector<std::string> namesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A row of `cols` letters, standing for text an earlier program left there.
std::string letters(int cols) {
  std::string s;
  // The alphabet starts again every 26 columns. In a row of 80, column 34 is index 33, which is 33
  // % 26 = 7, an 'h', and column 50 is index 49, an 'x'.
  for (int i = 0; i < cols; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// --- The banner and the usage screen for an empty command line ------------

struct StartCase {
  const char* name;
  int rows, cols;
  int startRow, startCol;  // where the cursor is when the program starts
  bool answers;            // whether the terminal answers the position query
  int assumedRow;          // the row the program is to start from
};

// Each case runs feldo with no arguments and differs in screen size, cursor position and whether
// the terminal answers.
class UsageOnScreen : public ::testing::TestWithParam<StartCase> {};

TEST_P(UsageOnScreen, FollowsTheBannerFromTheCursorOn) {
  const StartCase& c = GetParam();
  ScratchDir dir;
  PtyTerminal term(c.rows, c.cols);
  term.setAnswering(c.answers);
  prepareScreen(term, c.startRow, c.startCol);
  // "$ feldo" is 7 characters, so feeding it from column 1 leaves the cursor in column 8, the
  // startCol of the prompt case. A case with another startCol above 1 would need a prompt of
  // matching length.
  if (c.startCol > 1) term.feed(moveTo(c.startRow, 1) + "$ feldo");  // the prompt

  EXPECT_EQ(term.run(feldoIn(dir, {})), 0);

  // The expected rows are counted from assumedRow, not startRow. The two differ when the terminal
  // stays silent: the cursor is on row 10, but the output is expected as if it began on row 25.
  Flow flow(c.rows, c.assumedRow);
  // The 8 is the usage screen, which follows the banner with no progress row between them.
  flow.print(kBannerLines + 8);
  std::vector<Line> lines = concat(bannerLines(), usageLines());
  if (c.startCol > 1) {
    // The banner's first line is empty: it ends the prompt's row and writes nothing.
    EXPECT_EQ(term.rowText(flow.rowOf(0)), "$ feldo") << term.dump();
    lines.erase(lines.begin());
    expectLines(term, flow, 1, lines);
  } else {
    expectLines(term, flow, 0, lines);
  }
  // This takes the row where the cursor really was, even in the case where the program assumes
  // another one.
  expectOldRowsKept(term, flow, c.startRow);
  EXPECT_FALSE(clearsScreen(term.received()));
  EXPECT_TRUE(namesIn(dir).empty()) << "no file is opened or created";
  expectTerminalGivenBack(term, flow.printRow(), 1);
}

// assumedRow equals startRow in every case except SilentTerminal, where it is the number of rows.
INSTANTIATE_TEST_SUITE_P(
    Starts, UsageOnScreen,
    ::testing::Values(StartCase{"TopRow", 25, 80, 1, 1, true, 1},
                      StartCase{"MiddleRow", 25, 80, 10, 1, true, 10},
                      StartCase{"AfterAPrompt", 25, 80, 10, 8, true, 10},
                      StartCase{"WindowBottomRow", 25, 80, 24, 1, true, 24},
                      StartCase{"LastRow", 25, 80, 25, 1, true, 25},
                      // Without an answer the program takes the cursor to be on the last row.
                      StartCase{"SilentTerminal", 25, 80, 10, 1, false, 25},
                      StartCase{"Screen30x100", 30, 100, 12, 1, true, 12},
                      StartCase{"Screen24x80LastRow", 24, 80, 24, 1, true, 24}),
    CaseName());

// --- A completed conversion: the completion line over the progress row ----

struct ProgressCase {
  const char* name;
  int lines;  // in the file list
  int rows, cols;
  // startRow plus kBannerLines must stay below rows, or the assertion at the top of the test stops
  // the case.
  int startRow;
};

// Each case is a conversion that succeeds. The number of lines decides how much of the old text on
// the progress row is blanked, and startRow decides whether the screen has to scroll.
class CompletedOnScreen : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(CompletedOnScreen, DoneLineCoversLabelAndStar) {
  const ProgressCase& c = GetParam();
  ScratchDir dir;
  std::string list = generatedList(c.lines);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term(c.rows, c.cols);
  prepareScreen(term, c.startRow);
  // Text an earlier program left on the row that becomes the progress row and
  // on the row below it.
  int labelRow = c.startRow + kBannerLines;
  ASSERT_LT(labelRow, c.rows) << "the case must print the label in the text window";
  std::string old = letters(c.cols);
  // The old text fills the whole row in its own colour, 5. The checks after the run look for the
  // same letters and the same 5, so a cell the program has rewritten can be told from one it left
  // alone.
  term.feed(moveTo(labelRow, 1) + sgr(5) + old);
  // The last screen row lies outside the text window. With 25 rows, a label on row 23 has row 24
  // below it in the window, while a label on row 24 has none.
  bool belowInWindow = labelRow + 1 < c.rows;
  if (belowInWindow) term.feed(moveTo(labelRow + 1, 1) + sgr(6) + "row below");
  // Feeding the old text moved the cursor and changed the colour. Both are put back, because the
  // program starts from the cursor and the Flow below counts from startRow.
  term.feed("\x1b[0m" + moveTo(c.startRow, 1));

  EXPECT_EQ(term.run(feldoIn(dir, kConvert)), 0);

  Flow flow(c.rows, c.startRow);
  flow.print(kBannerLines).print().print();  // banner, progress row, empty line
  expectLines(term, flow, 0, bannerLines());
  int row = flow.rowOf(kProgressLine);
  // The progress row must be the row that held the old letters, after any scrolling. If the two
  // disagreed, the checks below would look for those letters on the wrong row.
  EXPECT_EQ(row, flow.moved(labelRow));
  EXPECT_TRUE(shows(term, row, 1, kDone, kLightGreen));
  // Columns 34 to 49 are blanked by the sixth pass; 50 on are never written.
  if (c.lines < 6) {
    // Screen columns count from 1 and string indexes from 0, so columns 34 to 49 are the 16
    // characters from index 33, here "hijklmnopqrstuvw".
    EXPECT_TRUE(shows(term, row, 34, old.substr(33, 16), 5, kDefaultColor));
  } else {
    EXPECT_EQ(term.text(row, 34, 49), std::string(16, ' ')) << term.dump();
  }
  EXPECT_TRUE(shows(term, row, 50, old.substr(49), 5, kDefaultColor));
  // The row between the completion line and the print position is not written.
  if (belowInWindow) {
    // The old row below the label must have scrolled together with it, so the two are still
    // neighbours.
    EXPECT_EQ(flow.moved(labelRow + 1), row + 1);
    EXPECT_TRUE(shows(term, row + 1, 1, "row below", 6, kDefaultColor));
  } else {
    EXPECT_EQ(term.rowText(row + 1), "") << term.dump();
  }
  // Two rows below the completion line: one for the line itself and one for the empty line printed
  // after it.
  EXPECT_EQ(flow.printRow(), row + 2);
  EXPECT_EQ(term.rowText(row + 2), "") << term.dump();
  expectOldRowsKept(term, flow, c.startRow);
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  expectTerminalGivenBack(term, row + 2, 1);
}

// Lists of 5, 6 and 7 lines surround the two changes: the sixth pass completes the blanking, and
// the seventh puts the star back in its first column.
INSTANTIATE_TEST_SUITE_P(Lists, CompletedOnScreen,
                         ::testing::Values(ProgressCase{"OneLine", 1, 25, 80, 3},
                                           ProgressCase{"FiveLines", 5, 25, 80, 3},
                                           ProgressCase{"SixLines", 6, 25, 80, 3},
                                           ProgressCase{"SevenLines", 7, 25, 80, 3},
                                           ProgressCase{"LabelOnWindowBottom", 1, 25, 80, 19},
                                           ProgressCase{"LabelAboveWindowBottom", 7, 25, 80, 18},
                                           ProgressCase{"Screen30x100", 7, 30, 100, 20},
                                           ProgressCase{"Screen24x80LabelOnWindowBottom", 6, 24, 80,
                                                        18}),
                         CaseName());

// --- A failure in the middle of the conversion -----------------------------

struct StarCase {
  const char* name;
  int goodLines;     // converted before the failing pass
  std::string tail;  // what follows them in the file list
  int status;
  std::string errorLine;  // on standard error, below the usage screen
};

// Each case converts goodLines lines and then fails on the tail, so the progress row is left as
// the failing pass drew it.
class FailedConversionOnScreen : public ::testing::TestWithParam<StarCase> {};

TEST_P(FailedConversionOnScreen, UsageBelowLabelAndStarOfFailingPass) {
  const StarCase& c = GetParam();
  ScratchDir dir;
  std::string good = generatedList(c.goodLines);
  writeFile(dir / "LIST.LST", good + c.tail);
  PtyTerminal term;
  prepareScreen(term, 3);

  EXPECT_EQ(term.run(feldoIn(dir, kConvert)), c.status);

  Flow flow(term.rows(), 3);
  flow.print(kBannerLines).print().print(8);  // banner, progress row, usage
  expectLines(term, flow, 0, bannerLines());
  int row = flow.rowOf(kProgressLine);
  // Pass n leaves its star in column 12 + (n - 1) mod 6.
  int star = 12 + c.goodLines % 6;
  EXPECT_EQ(term.rowText(row), kLabel + std::string(static_cast<size_t>(star - 11), ' ') + "*")
      << term.dump();
  EXPECT_TRUE(shows(term, row, 1, kLabel, kLightRed));
  EXPECT_TRUE(shows(term, row, star, "*", kLightRed));
  expectLines(term, flow, kProgressLine + 1, usageLines());
  EXPECT_FALSE(anyRowShows(term, "Done!")) << term.dump();
  // A run that fails leaves no catalog.
  EXPECT_TRUE(noCatalogLeft(dir.path()));
  expectErrorLinesThenTerminalGivenBack(term, flow.printRow(), {c.errorLine});
}

const std::string kNothingToRead = "feldo: LIST.LST: Input past end of file (nothing to read)";
// The line too long, which the failure names by its number.
std::string lineTooLong(int line) {
  return "feldo: LIST.LST:" + std::to_string(line) +
         ": Illegal function call (a line of 32,767 bytes or more)";
}

// The Ctrl-Z case must end just like the empty list, because nothing after the Ctrl-Z counts. Its
// "\x1a" is a separate literal because the F that follows would otherwise be read as one more hex
// digit. The unreadable cases put the star in columns 12, 13, 16, 17 and, after six good lines, 12
// again.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedConversionOnScreen,
    ::testing::Values(StarCase{"EmptyFileList", 0, "", 62, kNothingToRead},
                      StarCase{"CtrlZFirst", 0,
                               "\x1a"
                               "F.ZIP       text\r\n",
                               62, kNothingToRead},
                      StarCase{"UnreadableFirstLine", 0, kUnreadableLine, 5, lineTooLong(1)},
                      StarCase{"OneLineThenUnreadable", 1, kUnreadableLine, 5, lineTooLong(2)},
                      StarCase{"FourLinesThenUnreadable", 4, kUnreadableLine, 5, lineTooLong(5)},
                      StarCase{"FiveLinesThenUnreadable", 5, kUnreadableLine, 5, lineTooLong(6)},
                      StarCase{"SixLinesThenUnreadable", 6, kUnreadableLine, 5, lineTooLong(7)}),
    CaseName());

// --- A failure before the conversion starts --------------------------------

struct EarlyCase {
  const char* name;
  std::vector<std::string> args;
  bool oldCatalog;  // whether CATALOG.TXT exists before the run
  int status;
  std::string errorLine;
};

// These failures must be found before anything is written, so the test compares the directory and
// the file contents with what they were before the run.
class EarlyFailureOnScreen : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyFailureOnScreen, UsageBelowBannerAndFilesUntouched) {
  const EarlyCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(4);
  const std::string oldCatalog = "an older catalog\r\n";
  writeFile(dir / "LIST.LST", list);
  if (c.oldCatalog) writeFile(dir / "CATALOG.TXT", oldCatalog);
  // Taken after the test's own files are written and before the run, so any difference later is
  // the program's doing.
  std::vector<std::string> before = namesIn(dir);
  PtyTerminal term;
  prepareScreen(term, 4);

  EXPECT_EQ(term.run(feldoIn(dir, c.args)), c.status);

  Flow flow(term.rows(), 4);
  // No progress row is counted: the usage screen follows the banner directly, as it does for an
  // empty command line.
  flow.print(kBannerLines + 8);
  expectLines(term, flow, 0, concat(bannerLines(), usageLines()));
  EXPECT_FALSE(anyRowShows(term, "working")) << term.dump();
  EXPECT_EQ(namesIn(dir), before) << "no file is created";
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
  // The list of names would not show a catalog that was emptied or overwritten, so its content is
  // compared too.
  if (c.oldCatalog) {
    EXPECT_EQ(readFile(dir / "CATALOG.TXT"), oldCatalog);
  }
  expectErrorLinesThenTerminalGivenBack(term, flow.printRow(), {c.errorLine});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, EarlyFailureOnScreen,
    ::testing::Values(
        EarlyCase{"MissingFileList",
                  {"MISSING.LST", "CATALOG.TXT"},
                  false,
                  53,
                  "feldo: MISSING.LST: File not found"},
        EarlyCase{"MissingFileListLeavesCatalog",
                  {"MISSING.LST", "CATALOG.TXT"},
                  true,
                  53,
                  "feldo: MISSING.LST: File not found"},
        EarlyCase{"MissingDefaultFileList",
                  {"CATALOG.TXT"},
                  true,
                  53,
                  "feldo: files.lst: File not found"},
        EarlyCase{"CatalogIsTheFileList",
                  {"LIST.LST", "LIST.LST"},
                  false,
                  55,
                  "feldo: LIST.LST: File already open (the same file as LIST.LST)"},
        EarlyCase{"CatalogIsTheFileListThroughDot",
                  {"LIST.LST", "./LIST.LST"},
                  false,
                  55,
                  "feldo: ./LIST.LST: File already open (the same file as LIST.LST)"},
        EarlyCase{"UnknownOption",
                  {"--frob", "CATALOG.TXT"},
                  false,
                  64,
                  "feldo: --frob: Bad file name (no such option; for a file, write ./--frob)"}),
    CaseName());

// --- Signals while the conversion waits for input ---------------------------

class Fd {
 public:
  // Takes ownership of the descriptor. A negative value, as from a failed open, is accepted and
  // never closed, so the caller can test get() afterwards. The destructor also closes the
  // descriptor when an ASSERT leaves the test early.
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The parameter is the number of the signal to send.
class InterruptedOnScreen : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedOnScreen, EndsBySignalAndGivesTerminalBack) {
  ScratchDir dir;
  // The file list is a pipe that the test keeps open and keeps filling until
  // the progress row shows; the program never reaches the end of it.
  ASSERT_EQ(mkfifo((dir / "LIST.LST").c_str(), 0600), 0) << std::strerror(errno);
  // On Linux, O_RDWR opens a FIFO at once, with no reader there yet, and keeps a write end open so
  // that the program never sees the end of the list. O_NONBLOCK makes a write to a full pipe
  // return instead of hanging the test. O_CLOEXEC keeps the descriptor out of the program being
  // launched.
  Fd writer(open((dir / "LIST.LST").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(writer.get(), 0) << std::strerror(errno);
  const std::string chunk = generatedList(200);
  PtyTerminal term;
  prepareScreen(term, 3);
  int labelRow = 3 + kBannerLines;

  // start is used instead of run because the test has to feed the pipe and send the signal while
  // the program is still running.
  term.start(feldoIn(dir, kConvert));
  // The condition does two jobs each time it is tried: it puts more of the list into the pipe,
  // then looks whether the label has appeared.
  bool shown = term.pumpUntil([&] {
    ssize_t ignored = write(writer.get(), chunk.data(), chunk.size());  // a full pipe is fine
    (void)ignored;
    return term.text(labelRow, 1, 10) == kLabel;
  });
  // An EXPECT, not an ASSERT, so that the signal is still sent and the program still waited for
  // when the label never showed.
  EXPECT_TRUE(shown) << term.dump();
  EXPECT_FALSE(term.cursorVisible()) << "the cursor is hidden while the program runs";
  term.sendSignal(GetParam());
  // The status follows the shell's convention for death by a signal: 130 for SIGINT, 143 for
  // SIGTERM and 129 for SIGHUP.
  EXPECT_EQ(term.wait(), 128 + GetParam());
  EXPECT_FALSE(term.timedOut());

  EXPECT_TRUE(shows(term, labelRow, 1, kLabel, kLightRed));
  EXPECT_FALSE(anyRowShows(term, "Done!")) << term.dump();
  // The cursor goes to the row right below the progress row. A completed run ends one row further
  // down, after its empty line.
  expectTerminalGivenBack(term, labelRow + 1, 1);
}

// sigabbrev_np is a glibc extension that gives the name without its prefix, such as "INT", which
// is valid in a test name.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedOnScreen, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// --- Long conversions --------------------------------------------------------

struct LongCase {
  const char* name;
  // A function rather than a string, so the list is built when its test runs and not when the
  // tests are registered. The lambdas in the cases capture nothing and therefore convert to this
  // pointer.
  std::string (*list)();
};

class LongConversionOnScreen : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongConversionOnScreen, EndsWithTheFinalPictureAndFewBytes) {
  ScratchDir dir;
  std::string list = GetParam().list();
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  prepareScreen(term, 3);

  EXPECT_EQ(term.run(feldoIn(dir, kConvert)), 0);

  Flow flow(term.rows(), 3);
  flow.print(kBannerLines).print().print();
  expectLines(term, flow, 0, bannerLines());
  int row = flow.rowOf(kProgressLine);
  // The whole row is compared, so a remnant of the label or of a star after "Done!" would fail
  // here.
  EXPECT_EQ(term.rowText(row), "   Done!") << term.dump();
  EXPECT_TRUE(shows(term, row, 1, kDone, kLightGreen));
  EXPECT_EQ(term.rowText(row + 1), "");
  expectOldRowsKept(term, flow, 3);
  // Frames are coalesced: the terminal gets a few kilobytes, not a redraw per line.
  EXPECT_LT(term.received().size(), 64u * 1024u);
  EXPECT_FALSE(clearsScreen(term.received()));
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  expectTerminalGivenBack(term, row + 2, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LongConversionOnScreen,
    ::testing::Values(LongCase{"TwoHundredThousandLines", [] { return generatedList(200000); }},
                      LongCase{"RealFileList",
                               [] { return fixture("expanding_your_bbs-1995.lst"); }}),
    CaseName());

// --- Standard-output mode on a terminal -------------------------------------

// The pty turns every LF the program writes into CR LF.
std::string asTerminalGetsIt(const std::string& bytes) {
  std::string out;
  for (char b : bytes) {
    // The CR goes in before the LF, so "a\nb" becomes "a\r\nb". A CR already in the bytes is kept,
    // so "\r\n" would become "\r\r\n".
    if (b == '\n') out += '\r';
    out += b;
  }
  return out;
}

// The parameter becomes the launch's term setting. The case without a value is the one named
// Unset.
class PlainTerminal : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(PlainTerminal, GetsLinesWithoutEscapeSequences) {
  ScratchDir dir;
  std::string list = generatedList(8);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  Launch launch = feldoIn(dir, kConvert);
  launch.term = GetParam();

  EXPECT_EQ(term.run(launch), 0);

  EXPECT_EQ(term.received().find('\x1b'), std::string::npos);
  // The terminal must get exactly the bytes a redirected run writes, apart from the added CRs.
  EXPECT_EQ(term.received(), asTerminalGetsIt(asStdout(completedRunLines())));
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
}

INSTANTIATE_TEST_SUITE_P(Term, PlainTerminal,
                         ::testing::Values(std::optional<std::string>("dumb"), std::nullopt),
                         [](const auto& p) { return p.param ? *p.param : std::string("Unset"); });

TEST(StdoutRedirectedOnTerminal, LeavesTheTerminalAlone) {
  ScratchDir dir;
  std::string list = generatedList(8);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  prepareScreen(term, 3);
  Launch launch = feldoIn(dir, kConvert);
  launch.stdoutPath = dir / "stdout.txt";

  EXPECT_EQ(term.run(launch), 0);

  // The file does not pass through the pty, so its lines are compared without the CRs.
  EXPECT_EQ(readFile(dir / "stdout.txt"), asStdout(completedRunLines()));
  EXPECT_EQ(term.received(), "") << "nothing is sent to the terminal";
  EXPECT_EQ(term.cursorRow(), 3);
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
}

// --- A full disk ---------------------------------------------------------------

TEST(FullDiskOnScreen, UsageBelowProgressRowAndNoCatalogLeft) {
  ScratchDir dir;
  TmpfsDisk disk(dir / "DISK", 64);
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a 64 KiB tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so the full disk cannot be tested";
  }
  std::string list = generatedList(3000);
  std::string catalog = model::catalogFor(list);
  size_t capacity = disk.capacity();
  ASSERT_GT(catalog.size(), capacity);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  prepareScreen(term, 3);

  EXPECT_EQ(term.run(feldoIn(dir, {"LIST.LST", "DISK/CATALOG.TXT"})), 61);

  Flow flow(term.rows(), 3);
  flow.print(kBannerLines).print().print(8);
  expectLines(term, flow, 0, bannerLines());
  EXPECT_TRUE(shows(term, flow.rowOf(kProgressLine), 1, kLabel, kLightRed));
  expectLines(term, flow, kProgressLine + 1, usageLines());
  EXPECT_FALSE(anyRowShows(term, "Done!")) << term.dump();
  EXPECT_TRUE(noCatalogLeft(dir / "DISK"));
  expectErrorLinesThenTerminalGivenBack(term, flow.printRow(),
                                        {"feldo: DISK/CATALOG.TXT: Disk full"});
}

}  // namespace
}  // namespace feldo::e2e
