#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "io/memory_file_system.h"
#include "io/recording_console_device.h"

namespace feldo {
namespace {

const std::string kBanner =
    "\r\n"
    "Feldoplex! v1.0\r\n"
    "- Converts a TriBBS binary file list to catalog format, for 3vuDuvadev\r\n"
    "Free software: copy it, share it, enjoy it\r\n"
    "\r\n";
const std::string kUsage =
    "Syntax:\r\n"
    "        FELDO filelist catalog\r\n"
    "\r\n"
    "              where \"filelist\" is the name of the TriBBS file list\r\n"
    "                 and \"catalog\" is the name of your catalog.\r\n"
    "\r\n"
    "If \"filelist\" isn't specified, FILES.LST is assumed. Enter FELDO alone for help.\r\n"
    "\r\n";
const std::string kWorking = " working  \r\n";
const std::string kDone = "   Done!                         \r\n\r\n";

// One run of the program with standard output redirected, on a file system
// held in memory whose current directory is /bbs.
class RunSequenceTest : public ::testing::Test {
 protected:
  RunSequenceTest() { fs_.setCurrentDirectory("/bbs"); }

  int run(const std::string& tail) {
    Console console(device_);
    FileTable files(fs_);
    return RunSequence(console, files).run(tail);
  }

  MemoryFileSystem fs_;
  RecordingConsoleDevice device_;
};

TEST_F(RunSequenceTest, EmptyCommandLineShowsTheUsageScreen) {
  EXPECT_EQ(run("   "), kExitNormal);
  EXPECT_EQ(device_.output, kBanner + kUsage);
  EXPECT_EQ(fs_.openHandles(), 0);
}

TEST_F(RunSequenceTest, ConvertsAndShowsTheCompletionLine) {
  fs_.addFile("/bbs/files.lst", "README.TXT\r\n");
  EXPECT_EQ(run("out.txt"), kExitNormal);
  EXPECT_EQ(device_.output, kBanner + kWorking + kDone);
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "\r\nREADME.TXT    - \r\n");
  EXPECT_EQ(fs_.openHandles(), 0);
}

TEST_F(RunSequenceTest, MissingFileListLeavesTheCatalogAlone) {
  fs_.addFile("/bbs/out.txt", "old catalog");
  EXPECT_EQ(run("nothere.lst out.txt"), kExitFailure);
  EXPECT_EQ(device_.output, kBanner + kUsage);
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "old catalog");
}

TEST_F(RunSequenceTest, EmptyFileListShowsTheLabelThenTheUsageScreen) {
  fs_.addFile("/bbs/in.lst", "");
  EXPECT_EQ(run("in.lst out.txt"), kExitFailure);
  EXPECT_EQ(device_.output, kBanner + kWorking + kUsage);
  EXPECT_TRUE(fs_.exists("/bbs/out.txt"));
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), "");
}

TEST_F(RunSequenceTest, CatalogThatNamesTheFileListFailsBeforeAnythingIsWritten) {
  fs_.addFile("/bbs/in.lst", "KEEP.ME\r\n");
  for (const char* tail : {"in.lst IN.LST", "in.lst /bbs/x/../In.Lst"}) {
    EXPECT_EQ(run(tail), kExitFailure) << tail;
    EXPECT_EQ(fs_.contents("/bbs/in.lst"), "KEEP.ME\r\n") << tail;
  }
}

TEST_F(RunSequenceTest, FullDiskKeepsWhatTheDiskTook) {
  std::string fileList;
  for (int i = 0; i < 100; ++i) fileList += "FILE" + std::to_string(i) + ".ZIP\r\n";
  fs_.addFile("/bbs/in.lst", fileList);
  fs_.addFile("/bbs/out.txt");
  fs_.limitSize("/bbs/out.txt", 50);
  EXPECT_EQ(run("in.lst out.txt"), kExitFailure);
  EXPECT_EQ(device_.output, kBanner + kWorking + kUsage);
  EXPECT_EQ(fs_.contents("/bbs/out.txt"), std::string("\r\nFILE0.ZIP     - \r\n\r\nFILE1.ZIP     - "
                                                       "\r\n\r\nFILE2.ZIP ").substr(0, 50));
}

TEST_F(RunSequenceTest, FailureWhileTheUsageScreenRunsEndsTheProgramAnyway) {
  device_.refuseWrites = true;
  EXPECT_EQ(run(""), kExitFailure);
  EXPECT_EQ(fs_.openHandles(), 0);
}

TEST(RunSequenceScreenTest, UsageScreenFillsTheRowsBelowTheBanner) {
  MemoryFileSystem fs;
  fs.setCurrentDirectory("/");
  RecordingConsoleDevice device({25, 80, 1, 1});
  Console console(device);
  FileTable files(fs);
  EXPECT_EQ(RunSequence(console, files).run(""), kExitNormal);
  const auto text = [&](int row) {
    std::string line;
    for (int c = 1; c <= 80; ++c) line += console.screen().cell(row, c).character;
    return line.substr(0, line.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(text(2), "Feldoplex! v1.0");
  EXPECT_EQ(console.screen().cell(2, 1).attribute, 15);
  EXPECT_EQ(console.screen().cell(3, 1).attribute, 11);
  EXPECT_EQ(console.screen().cell(4, 1).attribute, 9);
  EXPECT_EQ(text(6), "Syntax:");
  EXPECT_EQ(console.screen().cell(6, 1).attribute, 7);
  EXPECT_EQ(text(12).size(), 80u) << "line 7 of the usage screen fills the row";
  EXPECT_EQ(console.cursorRow(), 14) << "no empty row follows the full one";
}

}  // namespace
}  // namespace feldo
