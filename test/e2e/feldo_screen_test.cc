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

namespace e2e {

namespace model = feldo::model;
namespace {

using feldo::cases::operator<<;

std::vector<std::string> Names(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A row of `cols` letters, standing for text an earlier program left there.
std::string Letters(int cols) {
  std::string s;
  for (int i = 0; i < cols; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// --- The banner and the usage screen for an empty command line ------------

struct StartCase {
  const char* name;
  int rows, cols;
  int start_row, start_col;  // where the cursor is when the program starts
  bool answers;              // whether the terminal answers the position query
  int assumed_row;           // the row the program is to start from
};

class UsageOnScreen : public ::testing::TestWithParam<StartCase> {};

TEST_P(UsageOnScreen, FollowsTheBannerFromTheCursorOn) {
  const StartCase& c = GetParam();
  ScratchDir dir;
  PtyTerminal term(c.rows, c.cols);
  term.set_answering(c.answers);
  PrepareScreen(term, c.start_row, c.start_col);
  if (c.start_col > 1) term.feed(MoveTo(c.start_row, 1) + "$ feldo");  // the prompt

  EXPECT_EQ(term.run(Feldo(dir, {})), 0);

  Flow flow(c.rows, c.assumed_row);
  flow.print(kBannerLines + 8);
  std::vector<Line> lines = Concat(BannerLines(), UsageLines());
  if (c.start_col > 1) {
    // The banner's first line is empty: it ends the prompt's row and writes nothing.
    EXPECT_EQ(term.row_text(flow.row_of(0)), "$ feldo") << term.dump();
    lines.erase(lines.begin());
    ExpectLines(term, flow, 1, lines);
  } else {
    ExpectLines(term, flow, 0, lines);
  }
  ExpectOldRowsKept(term, flow, c.start_row);
  EXPECT_FALSE(ClearsScreen(term.received()));
  EXPECT_TRUE(Names(dir).empty()) << "no file is opened or created";
  ExpectTerminalGivenBack(term, flow.print_row(), 1);
}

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
    feldo::CaseName());

// --- A completed conversion: the completion line over the progress row ----

struct ProgressCase {
  const char* name;
  int lines;  // in the file list
  int rows, cols;
  int start_row;
};

class CompletedOnScreen : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(CompletedOnScreen, DoneLineCoversLabelAndStar) {
  const ProgressCase& c = GetParam();
  ScratchDir dir;
  std::string list = GeneratedList(c.lines);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term(c.rows, c.cols);
  PrepareScreen(term, c.start_row);
  // Text an earlier program left on the row that becomes the progress row and
  // on the row below it.
  int label_row = c.start_row + kBannerLines;
  ASSERT_LT(label_row, c.rows) << "the case must print the label in the text window";
  std::string old = Letters(c.cols);
  term.feed(MoveTo(label_row, 1) + Sgr(5) + old);
  bool below_in_window = label_row + 1 < c.rows;
  if (below_in_window) term.feed(MoveTo(label_row + 1, 1) + Sgr(6) + "row below");
  term.feed("\x1b[0m" + MoveTo(c.start_row, 1));

  EXPECT_EQ(term.run(Feldo(dir, kConvert)), 0);

  Flow flow(c.rows, c.start_row);
  flow.print(kBannerLines).print().print();  // banner, progress row, empty line
  ExpectLines(term, flow, 0, BannerLines());
  int row = flow.row_of(kProgressLine);
  EXPECT_EQ(row, flow.moved(label_row));
  EXPECT_TRUE(Shows(term, row, 1, kDone, kLightGreen));
  // Columns 34 to 49 are blanked by the sixth pass; 50 on are never written.
  if (c.lines < 6) {
    EXPECT_TRUE(Shows(term, row, 34, old.substr(33, 16), 5, kDefaultColor));
  } else {
    EXPECT_EQ(term.text(row, 34, 49), std::string(16, ' ')) << term.dump();
  }
  EXPECT_TRUE(Shows(term, row, 50, old.substr(49), 5, kDefaultColor));
  // The row between the completion line and the print position is not written.
  if (below_in_window) {
    EXPECT_EQ(flow.moved(label_row + 1), row + 1);
    EXPECT_TRUE(Shows(term, row + 1, 1, "row below", 6, kDefaultColor));
  } else {
    EXPECT_EQ(term.row_text(row + 1), "") << term.dump();
  }
  EXPECT_EQ(flow.print_row(), row + 2);
  EXPECT_EQ(term.row_text(row + 2), "") << term.dump();
  ExpectOldRowsKept(term, flow, c.start_row);
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  ExpectTerminalGivenBack(term, row + 2, 1);
}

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
                         feldo::CaseName());

// --- A failure in the middle of the conversion -----------------------------

struct StarCase {
  const char* name;
  int good_lines;    // converted before the failing pass
  std::string tail;  // what follows them in the file list
  int status;
  std::string error_line;  // on standard error, below the usage screen
};

class FailedConversionOnScreen : public ::testing::TestWithParam<StarCase> {};

TEST_P(FailedConversionOnScreen, UsageBelowLabelAndStarOfFailingPass) {
  const StarCase& c = GetParam();
  ScratchDir dir;
  std::string good = GeneratedList(c.good_lines);
  WriteFile(dir / "LIST.LST", good + c.tail);
  PtyTerminal term;
  PrepareScreen(term, 3);

  EXPECT_EQ(term.run(Feldo(dir, kConvert)), c.status);

  Flow flow(term.rows(), 3);
  flow.print(kBannerLines).print().print(8);  // banner, progress row, usage
  ExpectLines(term, flow, 0, BannerLines());
  int row = flow.row_of(kProgressLine);
  // Pass n leaves its star in column 12 + (n - 1) mod 6.
  int star = 12 + c.good_lines % 6;
  EXPECT_EQ(term.row_text(row), kLabel + std::string(static_cast<size_t>(star - 11), ' ') + "*")
      << term.dump();
  EXPECT_TRUE(Shows(term, row, 1, kLabel, kLightRed));
  EXPECT_TRUE(Shows(term, row, star, "*", kLightRed));
  ExpectLines(term, flow, kProgressLine + 1, UsageLines());
  EXPECT_FALSE(AnyRowShows(term, "Done!")) << term.dump();
  // The lines converted before the failure are in the catalog.
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), model::catalogFor(good));
  ExpectErrorLinesThenTerminalGivenBack(term, flow.print_row(), {c.error_line});
}

const std::string kNothingToRead = "feldo: LIST.LST: Input past end of file (nothing to read)";
const std::string kLineTooLong =
    "feldo: LIST.LST: Illegal function call (a line of 32,767 bytes or more)";

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedConversionOnScreen,
    ::testing::Values(StarCase{"EmptyFileList", 0, "", 62, kNothingToRead},
                      StarCase{"CtrlZFirst", 0,
                               "\x1a"
                               "F.ZIP       text\r\n",
                               62, kNothingToRead},
                      StarCase{"UnreadableFirstLine", 0, kUnreadableLine, 5, kLineTooLong},
                      StarCase{"OneLineThenUnreadable", 1, kUnreadableLine, 5, kLineTooLong},
                      StarCase{"FourLinesThenUnreadable", 4, kUnreadableLine, 5, kLineTooLong},
                      StarCase{"FiveLinesThenUnreadable", 5, kUnreadableLine, 5, kLineTooLong},
                      StarCase{"SixLinesThenUnreadable", 6, kUnreadableLine, 5, kLineTooLong}),
    feldo::CaseName());

// --- A failure before the conversion starts --------------------------------

struct EarlyCase {
  const char* name;
  std::vector<std::string> args;
  bool old_catalog;  // whether CATALOG.TXT exists before the run
  int status;
  std::string error_line;
};

class EarlyFailureOnScreen : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyFailureOnScreen, UsageBelowBannerAndFilesUntouched) {
  const EarlyCase& c = GetParam();
  ScratchDir dir;
  const std::string list = GeneratedList(4);
  const std::string old_catalog = "an older catalog\r\n";
  WriteFile(dir / "LIST.LST", list);
  if (c.old_catalog) WriteFile(dir / "CATALOG.TXT", old_catalog);
  std::vector<std::string> before = Names(dir);
  PtyTerminal term;
  PrepareScreen(term, 4);

  EXPECT_EQ(term.run(Feldo(dir, c.args)), c.status);

  Flow flow(term.rows(), 4);
  flow.print(kBannerLines + 8);
  ExpectLines(term, flow, 0, Concat(BannerLines(), UsageLines()));
  EXPECT_FALSE(AnyRowShows(term, "working")) << term.dump();
  EXPECT_EQ(Names(dir), before) << "no file is created";
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
  if (c.old_catalog) {
    EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), old_catalog);
  }
  ExpectErrorLinesThenTerminalGivenBack(term, flow.print_row(), {c.error_line});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, EarlyFailureOnScreen,
    ::testing::Values(
        EarlyCase{"MissingFileList", {"MISSING.LST", "CATALOG.TXT"}, false, 53,
                  "feldo: MISSING.LST: File not found"},
        EarlyCase{"MissingFileListLeavesCatalog", {"MISSING.LST", "CATALOG.TXT"}, true, 53,
                  "feldo: MISSING.LST: File not found"},
        EarlyCase{"MissingDefaultFileList", {"CATALOG.TXT"}, true, 53,
                  "feldo: files.lst: File not found"},
        EarlyCase{"CatalogIsTheFileList", {"LIST.LST", "LIST.LST"}, false, 55,
                  "feldo: LIST.LST: File already open (the same file as LIST.LST)"},
        EarlyCase{"CatalogIsTheFileListInLowerCase", {"LIST.LST", "list.lst"}, false, 55,
                  "feldo: list.lst: File already open (the same file as LIST.LST)"},
        EarlyCase{"CatalogIsTheFileListThroughDot", {"LIST.LST", "./LIST.LST"}, false, 55,
                  "feldo: ./LIST.LST: File already open (the same file as LIST.LST)"},
        EarlyCase{"UnknownOption", {"--frob", "CATALOG.TXT"}, false, 64,
                  "feldo: --frob: Bad file name (no such option; for a file, write ./--frob)"}),
    feldo::CaseName());

// --- Signals while the conversion waits for input ---------------------------

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

class InterruptedOnScreen : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedOnScreen, EndsBySignalAndGivesTerminalBack) {
  ScratchDir dir;
  // The file list is a pipe that the test keeps open and keeps filling until
  // the progress row shows; the program never reaches the end of it.
  ASSERT_EQ(mkfifo((dir / "LIST.LST").c_str(), 0600), 0) << std::strerror(errno);
  Fd writer(open((dir / "LIST.LST").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(writer.get(), 0) << std::strerror(errno);
  const std::string chunk = GeneratedList(200);
  PtyTerminal term;
  PrepareScreen(term, 3);
  int label_row = 3 + kBannerLines;

  term.start(Feldo(dir, kConvert));
  bool shown = term.pump_until([&] {
    ssize_t ignored = write(writer.get(), chunk.data(), chunk.size());  // a full pipe is fine
    (void)ignored;
    return term.text(label_row, 1, 10) == kLabel;
  });
  EXPECT_TRUE(shown) << term.dump();
  EXPECT_FALSE(term.cursor_visible()) << "the cursor is hidden while the program runs";
  term.send_signal(GetParam());
  EXPECT_EQ(term.wait(), 128 + GetParam());
  EXPECT_FALSE(term.timed_out());

  EXPECT_TRUE(Shows(term, label_row, 1, kLabel, kLightRed));
  EXPECT_FALSE(AnyRowShows(term, "Done!")) << term.dump();
  ExpectTerminalGivenBack(term, label_row + 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedOnScreen, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// --- Long conversions --------------------------------------------------------

struct LongCase {
  const char* name;
  std::string (*list)();
};

class LongConversionOnScreen : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongConversionOnScreen, EndsWithTheFinalPictureAndFewBytes) {
  ScratchDir dir;
  std::string list = GetParam().list();
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term;
  PrepareScreen(term, 3);

  EXPECT_EQ(term.run(Feldo(dir, kConvert)), 0);

  Flow flow(term.rows(), 3);
  flow.print(kBannerLines).print().print();
  ExpectLines(term, flow, 0, BannerLines());
  int row = flow.row_of(kProgressLine);
  EXPECT_EQ(term.row_text(row), "   Done!") << term.dump();
  EXPECT_TRUE(Shows(term, row, 1, kDone, kLightGreen));
  EXPECT_EQ(term.row_text(row + 1), "");
  ExpectOldRowsKept(term, flow, 3);
  // Frames are coalesced: the terminal gets a few kilobytes, not a redraw per line.
  EXPECT_LT(term.received().size(), 64u * 1024u);
  EXPECT_FALSE(ClearsScreen(term.received()));
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  ExpectTerminalGivenBack(term, row + 2, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LongConversionOnScreen,
    ::testing::Values(LongCase{"TwoHundredThousandLines", [] { return GeneratedList(200000); }},
                      LongCase{"RealFileList",
                               [] { return Fixture("expanding_your_bbs-1995.lst"); }}),
    feldo::CaseName());

// --- Standard-output mode on a terminal -------------------------------------

// The pty turns every LF the program writes into CR LF.
std::string AsTerminalGetsIt(const std::string& bytes) {
  std::string out;
  for (char b : bytes) {
    if (b == '\n') out += '\r';
    out += b;
  }
  return out;
}

class PlainTerminal : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(PlainTerminal, GetsLinesWithoutEscapeSequences) {
  ScratchDir dir;
  std::string list = GeneratedList(8);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term;
  Launch launch = Feldo(dir, kConvert);
  launch.term = GetParam();

  EXPECT_EQ(term.run(launch), 0);

  EXPECT_EQ(term.received().find('\x1b'), std::string::npos);
  EXPECT_EQ(term.received(), AsTerminalGetsIt(AsStdout(CompletedRunLines())));
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), model::catalogFor(list));
}

INSTANTIATE_TEST_SUITE_P(Term, PlainTerminal,
                         ::testing::Values(std::optional<std::string>("dumb"), std::nullopt),
                         [](const auto& p) { return p.param ? *p.param : std::string("Unset"); });

TEST(StdoutRedirectedOnTerminal, LeavesTheTerminalAlone) {
  ScratchDir dir;
  std::string list = GeneratedList(8);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term;
  PrepareScreen(term, 3);
  Launch launch = Feldo(dir, kConvert);
  launch.stdout_path = dir / "stdout.txt";

  EXPECT_EQ(term.run(launch), 0);

  EXPECT_EQ(ReadFile(dir / "stdout.txt"), AsStdout(CompletedRunLines()));
  EXPECT_EQ(term.received(), "") << "nothing is sent to the terminal";
  EXPECT_EQ(term.cursor_row(), 3);
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), model::catalogFor(list));
}

// --- A full disk ---------------------------------------------------------------

TEST(FullDiskOnScreen, UsageBelowProgressRowAndCatalogFillsTheDisk) {
  ScratchDir dir;
  TmpfsDisk disk(dir / "DISK", 64);
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a 64 KiB tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so the full disk cannot be tested";
  }
  std::string list = GeneratedList(3000);
  std::string catalog = model::catalogFor(list);
  size_t capacity = disk.capacity();
  ASSERT_GT(catalog.size(), capacity);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term;
  PrepareScreen(term, 3);

  EXPECT_EQ(term.run(Feldo(dir, {"LIST.LST", "DISK/CATALOG.TXT"})), 61);

  Flow flow(term.rows(), 3);
  flow.print(kBannerLines).print().print(8);
  ExpectLines(term, flow, 0, BannerLines());
  EXPECT_TRUE(Shows(term, flow.row_of(kProgressLine), 1, kLabel, kLightRed));
  ExpectLines(term, flow, kProgressLine + 1, UsageLines());
  EXPECT_FALSE(AnyRowShows(term, "Done!")) << term.dump();
  std::string written = ReadFile(dir / "DISK/CATALOG.TXT");
  EXPECT_EQ(written.size(), capacity) << "the catalog fills the disk";
  EXPECT_TRUE(written == catalog.substr(0, written.size())) << "the catalog is a prefix";
  ExpectErrorLinesThenTerminalGivenBack(term, flow.print_row(),
                                        {"feldo: DISK/CATALOG.TXT: Disk full"});
}

}  // namespace
}  // namespace e2e
