/*
 * Drives whole runs of the program against a file system in memory and a console device that
 * records what is written, then compares exit status, console bytes, error lines and file
 * contents. The fixture's run() turns a typed string into words and builds a new console, file
 * table and run sequence for it. The file system and the device outlive each run, so files and
 * recorded output carry over within a test. The last test goes without the fixture and reads
 * characters, attributes and the cursor from a screen instead.
 */
#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/platform/terminal/terminal_screen.h"
#include "test/support/memory_file_system.h"
#include "test/support/recording_console_device.h"

namespace feldo {
namespace {

// Five line ends, so on a screen the banner takes rows 1 to 5 and what follows starts on row 6.
const std::string kBanner =
    "\r\n"
    "Feldoplex! v1.0\r\n"
    "- Converts a TriBBS binary file list to catalog format, for 3vuDuvadev\r\n"
    "Free software: copy it, share it, enjoy it\r\n"
    "\r\n";
// Eight lines, the seventh exactly 80 characters long. Redirected output still gets a CR LF after
// it, whatever a screen of 80 columns does there.
const std::string kUsage =
    "Syntax:\r\n"
    "        FELDO filelist catalog\r\n"
    "\r\n"
    "              where \"filelist\" is the name of the TriBBS file list\r\n"
    "                 and \"catalog\" is the name of your catalog.\r\n"
    "\r\n"
    "If \"filelist\" isn't specified, FILES.LST is assumed. Enter FELDO alone for help.\r\n"
    "\r\n";
// The label ends its own line, so either kDone or, after a failure, kUsage can follow it directly.
const std::string kWorking = " working  \r\n";
const std::string kDone = "   Done!                         \r\n\r\n";

// One run of the program with standard output redirected, on a file system
// held in memory whose current directory is /bbs.
class RunSequenceTest : public ::testing::Test {
 protected:
  // Relative names in the tests resolve here: "out.txt" on a command line is checked as
  // "/bbs/out.txt".
  RunSequenceTest() { fs_.setCurrentDirectory("/bbs"); }

  // The exit status of the program given the shell's words of `typed` (split
  // at each blank); the lines for standard error are kept in errorLines_.
  int run(const std::string& typed) {
    std::vector<std::string> words;
    // An empty string gives no words at all, but a blank at the end gives an empty last word:
    // "in.lst " has 7 characters, start reaches 7, and the condition with <= lets one more round
    // add "".
    for (std::size_t start = 0; !typed.empty() && start <= typed.size();) {
      // When no blank is left, find returns npos, and min turns that into the end of the string.
      const std::size_t blank = std::min(typed.find(' ', start), typed.size());
      words.push_back(typed.substr(start, blank - start));
      start = blank + 1;
    }
    Console console(device_);
    FileTable files(fs_);
    const RunOutcome outcome = RunSequence(console, files).run(CommandLine(words));
    // Replaced by each run, so a test must look at the lines before it calls run() again.
    errorLines_ = outcome.errorLines;
    return outcome.status;
  }

  MemoryFileSystem fs_;
  RecordingConsoleDevice device_;
  std::vector<std::string> errorLines_;
};

TEST_F(RunSequenceTest, EmptyCommandLineOrHelpShowsTheUsageScreen) {
  // The last case names a list that does not exist: the request for help wins before the name
  // matters.
  for (const char* tail : {"", "--help", "-h", "-?", "/?", "in.lst --help"}) {
    device_.terminal.output.clear();
    EXPECT_EQ(run(tail), kExitNormal) << tail;
    EXPECT_EQ(device_.terminal.output, kBanner + kUsage) << tail;
    EXPECT_TRUE(errorLines_.empty()) << tail;
  }
  EXPECT_EQ(fs_.openHandles(), 0);
  EXPECT_TRUE(fs_.journal().empty()) << "nothing is opened";
}

TEST_F(RunSequenceTest, ConvertsAndShowsTheCompletionLine) {
  // A single word is the catalog's name, so the list falls back to files.lst, in lower case, which
  // matters on this file system.
  fs_.addFile("/bbs/files.lst", "README.TXT\r\n");
  EXPECT_EQ(run("out.txt"), kExitNormal);
  EXPECT_TRUE(errorLines_.empty());
  EXPECT_EQ(device_.terminal.output, kBanner + kWorking + kDone);
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "\r\nREADME.TXT    - \r\n");
  EXPECT_EQ(fs_.openHandles(), 0);
}

TEST_F(RunSequenceTest, MissingFileListLeavesTheCatalogAlone) {
  fs_.addFile("/bbs/out.txt", "old catalog");
  // The status is the failure's own number. The output below lacks kWorking because the run stops
  // before the conversion starts.
  EXPECT_EQ(run("nothere.lst out.txt"), kFileNotFound);
  EXPECT_EQ(device_.terminal.output, kBanner + kUsage);
  EXPECT_EQ(errorLines_, std::vector<std::string>{"feldo: nothere.lst: File not found"});
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "old catalog");
}

// A run that fails leaves the catalog as it was, or no catalog where there
// was none.
TEST_F(RunSequenceTest, EmptyFileListShowsTheLabelThenTheUsageScreen) {
  // An empty list can be opened, so the label appears and the failure comes only from reading.
  fs_.addFile("/bbs/in.lst", "");
  fs_.addFile("/bbs/old.txt", "old catalog");
  for (const char* tail : {"in.lst out.txt", "in.lst old.txt"}) {
    SCOPED_TRACE(tail);
    device_.terminal.output.clear();
    EXPECT_EQ(run(tail), kInputPastEndOfFile);
    EXPECT_EQ(device_.terminal.output, kBanner + kWorking + kUsage);
    EXPECT_EQ(errorLines_,
              std::vector<std::string>{"feldo: in.lst: Input past end of file (nothing to read)"});
  }
  EXPECT_FALSE(fs_.exists("/bbs/out.txt"));
  EXPECT_EQ(fs_.contents("/bbs/old.txt"), "old catalog");
  EXPECT_EQ(fs_.openHandles(), 0);
}

TEST_F(RunSequenceTest, CatalogThatNamesTheFileListFailsBeforeAnythingIsWritten) {
  fs_.addFile("/bbs/in.lst", "KEEP.ME\r\n");
  fs_.addDirectory("/bbs/x");
  // Both spellings lead back to /bbs/in.lst. Only "x" exists as a directory, so the first case
  // goes through a name that is not there and must still be recognised.
  for (const char* tail : {"in.lst /bbs/X/../in.lst", "in.lst x/../in.lst"}) {
    EXPECT_EQ(run(tail), kFileAlreadyOpen) << tail;
    EXPECT_EQ(fs_.contents("/bbs/in.lst"), "KEEP.ME\r\n") << tail;
    ASSERT_EQ(errorLines_.size(), 1u);
    // Dropping the 7 characters of "in.lst " leaves the catalog's name as typed, which is what the
    // message must show.
    EXPECT_EQ(errorLines_[0], "feldo: " + std::string(tail).substr(7) +
                                  ": File already open (the same file as in.lst)");
  }
  // Where letter case tells names apart, IN.LST is another file.
  EXPECT_EQ(run("in.lst IN.LST"), 0);
  EXPECT_EQ(fs_.contents("/bbs/in.lst"), "KEEP.ME\r\n");
  EXPECT_TRUE(fs_.exists("/bbs/IN.LST"));
}

TEST_F(RunSequenceTest, FullDiskKeepsTheOldCatalog) {
  std::string fileList;
  // 1,190 bytes of list in all, far more than enough to push the catalog past the 50 bytes allowed
  // below.
  for (int i = 0; i < 100; ++i) fileList += "FILE" + std::to_string(i) + ".ZIP\r\n";
  fs_.addFile("/bbs/in.lst", fileList);
  fs_.addFile("/bbs/out.txt", "old catalog");
  fs_.limitSize("/bbs/out.txt", 50);
  EXPECT_EQ(run("in.lst out.txt"), kDiskFull);
  EXPECT_EQ(device_.terminal.output, kBanner + kWorking + kUsage);
  EXPECT_EQ(errorLines_, std::vector<std::string>{"feldo: out.txt: Disk full"});
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "old catalog");
  EXPECT_EQ(fs_.openHandles(), 0);
}

TEST_F(RunSequenceTest, FailureWhileTheUsageScreenRunsEndsTheProgramAnyway) {
  // Nothing can be written from the start, so even a run that only asks for help must not end with
  // kExitNormal.
  device_.terminal.refuseWrites = true;
  EXPECT_EQ(run(""), kDeviceIoError);
  EXPECT_EQ(errorLines_, std::vector<std::string>{"feldo: standard output: Device I/O error"});
  EXPECT_EQ(fs_.openHandles(), 0);
}

// Standard output gone in the middle of the run: the usage screen cannot
// be shown either, and the one failure is said once.
TEST_F(RunSequenceTest, StandardOutputGoneMidwayIsSaidOnce) {
  fs_.addFile("/bbs/in.lst", "README.TXT\r\n");
  device_.terminal.refuseWritesAfter = 5;  // the banner's lines go through
  EXPECT_EQ(run("in.lst out.txt"), kDeviceIoError);
  EXPECT_EQ(errorLines_, std::vector<std::string>{"feldo: standard output: Device I/O error"});
  EXPECT_EQ(fs_.openHandles(), 0);
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "\r\nREADME.TXT    - \r\n") << "the catalog is the job";
}

// A failure of a line says which line, counted as the lines are read.
TEST_F(RunSequenceTest, LineTooLongIsNamedByItsNumber) {
  // The line " B" starts with a blank but still counts, which makes the line of 40,000 bytes
  // number 3.
  fs_.addFile("/bbs/in.lst", "A.ZIP\r\n B\r\n" + std::string(40000, 'x') + "\r\nC.ZIP\r\n");
  EXPECT_EQ(run("in.lst out.txt"), kIllegalFunctionCall);
  EXPECT_EQ(errorLines_, std::vector<std::string>{"feldo: in.lst:3: Illegal function call (a "
                                                  "line of 32,767 bytes or more)"});
}

// A list whose line ends lost their CR converts as one line, as always, but
// says so; a list of one line without any line end does not.
TEST_F(RunSequenceTest, ListWithoutCarriageReturnsConvertsWithAWarning) {
  fs_.addFile("/bbs/lf.lst", "A.ZIP\nB.ZIP\n");
  fs_.addFile("/bbs/one.lst", "A.ZIP");
  EXPECT_EQ(run("lf.lst out.txt"), kExitNormal);
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "\r\nA.ZIP\nB.ZIP\n    - \r\n");
  ASSERT_EQ(errorLines_.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the line begins
  // with this text.
  EXPECT_EQ(errorLines_[0].rfind("feldo: lf.lst: warning: no line ends with CR", 0), 0u)
      << errorLines_[0];
  EXPECT_NE(errorLines_[0].find(howToRestoreCarriageReturns()), std::string::npos);
  EXPECT_EQ(run("one.lst out.txt"), kExitNormal);
  EXPECT_TRUE(errorLines_.empty());
}

TEST_F(RunSequenceTest, UnknownOptionIsABadNameAndOpensNothing) {
  // With the default list in place, the failure can only come from the option, not from a missing
  // file.
  fs_.addFile("/bbs/files.lst", "README.TXT\r\n");
  EXPECT_EQ(run("--frob"), kBadFileName);
  EXPECT_EQ(device_.terminal.output, kBanner + kUsage);
  ASSERT_EQ(errorLines_.size(), 1u);
  EXPECT_EQ(errorLines_[0].rfind("feldo: --frob: Bad file name (", 0), 0u) << errorLines_[0];
  EXPECT_TRUE(fs_.journal().empty()) << "nothing is opened";
}

// The name as typed, in quotes where it would not show, with control bytes
// escaped; the reason after the failure's text.
TEST_F(RunSequenceTest, ErrorLineSaysWhichNameAndWhy) {
  fs_.addFile("/bbs/in.lst", "README.TXT\r\n");
  // Words after the first make up the catalog's name. One blank after "in.lst" gives one empty
  // word, an empty name; three blanks give three empty words, hence the different reason in the
  // second case.
  const struct {
    const char* tail;
    int status;
    const char* line;
  } cases[] = {
      {"in.lst ", kBadFileNameOrNumber, "feldo: \"\": Bad file name or number (an empty name)"},
      {"in.lst   ", kBadFileNameOrNumber,
       "feldo: \"\": Bad file name or number (an empty word among the catalog's)"},
      {"in.lst a\x1b[2Jb", kBadFileName,
       "feldo: a\\x1b[2Jb: Bad file name (a name may not hold control characters)"},
      {"in.lst *.cat", kBadFileName, "feldo: *.cat: Bad file name (a name may not hold \"*\")"},
      {"nodir/x.lst out.cat", kPathNotFound, "feldo: nodir/x.lst: Path not found"},
      {"out.cat", kFileNotFound, "feldo: files.lst: File not found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.tail), c.status) << c.tail;
    EXPECT_EQ(errorLines_, std::vector<std::string>{c.line}) << c.tail;
  }
}

TEST(RunSequenceScreenTest, UsageScreenFillsTheRowsBelowTheBanner) {
  MemoryFileSystem fs;
  fs.setCurrentDirectory("/");
  RecordingConsoleDevice device({25, 80, 1, 1});
  Console console(device);
  FileTable files(fs);
  EXPECT_EQ(RunSequence(console, files).run(CommandLine(std::vector<std::string>{})).status,
            kExitNormal);
  // The text of a row without its trailing blanks. For an empty row find_last_not_of gives npos,
  // and adding 1 wraps to 0, so the result is "".
  const auto text = [&](int row) {
    std::string line;
    for (int c = 1; c <= 80; ++c) line += device.screen().cell(row, c).character;
    return line.substr(0, line.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(text(2), "Feldoplex! v1.0");
  // Each of the three banner lines has its own attribute, and the usage screen below must not
  // inherit the last one.
  EXPECT_EQ(device.screen().cell(2, 1).attribute, 15);
  EXPECT_EQ(device.screen().cell(3, 1).attribute, 11);
  EXPECT_EQ(device.screen().cell(4, 1).attribute, 9);
  EXPECT_EQ(text(6), "Syntax:");
  EXPECT_EQ(device.screen().cell(6, 1).attribute, 7);
  // Row 12 is the banner's 5 rows plus 7.
  EXPECT_EQ(text(12).size(), 80u) << "line 7 of the usage screen fills the row";
  // Five banner rows and eight usage rows fill 1 to 13, so the cursor waits on 14. If the full
  // row's CR LF moved down once more, it would be on 15.
  EXPECT_EQ(console.cursorRow(), 14) << "no empty row follows the full one";
}

}  // namespace
}  // namespace feldo
