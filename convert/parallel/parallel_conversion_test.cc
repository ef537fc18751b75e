#include "convert/parallel/parallel_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/file_list_converter.h"
#include "convert/progress_indicator.h"
#include "io/console/console.h"
#include "io/failure.h"
#include "io/files/file_table.h"
#include "io/platform/terminal/terminal_screen.h"
#include "test/support/memory_file_system.h"
#include "test/support/recording_console_device.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

// An entry line: the name field padded to 12, any 22 bytes, the description.
std::string entry(const std::string& name, const std::string& description) {
  return name + std::string(12 - name.size(), ' ') + "  123456  01-02-93    " + description;
}
std::string continuation(const std::string& description) {
  return std::string(34, ' ') + description;
}

// The conversion by helper threads, block by block, against the one line by
// line: the same catalog, the same failure, the same passes of the progress
// row. The blocks are small, so that many of their edges meet the file
// list's odd places.
class BlockConversionTest : public testing::Test {
 protected:
  struct Run {
    std::string catalog;
    int failure = 0;
    int spinnerColumn = 0;
    std::string row;          // the progress row as shown
    int blockReads = 0;       // reads of the file list's blocks
    bool lineByLine = false;  // the loop went on line by line from a place
  };

  static Run run(const std::string& fileList, int helpers) {
    MemoryFileSystem fs;
    fs.setCurrentDirectory("/bbs");
    fs.addFile("/bbs/in.lst", fileList);
    fs.setDiskFiles(true);
    RecordingConsoleDevice device({25, 80, 1, 1});
    Console console(device);
    Run result;
    {
      FileTable files(fs);
      TextFile& in = mustOpen(files.openForReading("in.lst", 1));
      TextFile& out = mustOpen(files.openForWriting("out.txt", 2));
      ProgressIndicator progress(console);
      progress.start();
      ParallelConversion parallel(helpers + 1, {kBlock, kPiece, 0, 1, 1024, 0});
      result.failure = failureOf(FileListConverter(&parallel).convert(in, out, &progress));
      result.spinnerColumn = progress.spinnerColumn();
      EXPECT_TRUE(files.closeAll().ok());
    }
    console.present();
    for (int column = 1; column <= 49; ++column) {
      result.row += device.screen().cell(1, column).character;
    }
    result.catalog = fs.contents("/bbs/out.txt");
    for (const std::string& entry : fs.journal()) {
      if (entry.rfind("read /bbs/in.lst at ", 0) == 0) ++result.blockReads;
      if (entry.rfind("seek /bbs/in.lst ", 0) == 0) result.lineByLine = true;
    }
    return result;
  }

  // Generated lines of a file area, and `odd` every so often: they must not
  // make a block convert anything but what the loop does.
  static std::string listWith(const std::string& odd, std::size_t bytes) {
    std::string list;
    for (int i = 0; list.size() < bytes; ++i) {
      list += entry("F" + std::to_string(i) + ".ZIP", "file number " + std::to_string(i)) + "\r\n";
      if (i % 7 == 3) list += continuation("more text") + "\r\n";
      if (i % 53 == 17) list += odd;
    }
    return list;
  }

  static constexpr std::size_t kBlock = 4096;
  static constexpr std::size_t kPiece = 1024;
};

TEST_F(BlockConversionTest, GivesWhatTheLineByLineLoopGives) {
  const struct {
    const char* what;
    std::string odd;
  } cases[] = {
      {"nothing odd", ""},
      {"lone CR line ends", "A\rB\rC\r"},
      {"LF runs and a CR after them", "X\n\n\rY\r\n"},
      {"NUL bytes", std::string("N\0U\0L\r\n\0\0\r\n", 12)},
      {"a line longer than a piece", std::string(3000, 'w') + "\r\n"},
      {"a line longer than a block", std::string(9000, 'v') + "\r\n"},
      {"empty lines", "\r\n\r\n\r\n"},
      {"tabs and high bytes", "\tT\xe1\xff.ZIP\t\r\n"},
  };
  for (const auto& c : cases) {
    const std::string list = listWith(c.odd, 60000);
    const Run sequential = run(list, 0);
    const Run blocks = run(list, 3);
    EXPECT_EQ(sequential.failure, 0) << c.what;
    EXPECT_EQ(blocks.failure, 0) << c.what;
    EXPECT_TRUE(blocks.catalog == sequential.catalog) << c.what;
    EXPECT_EQ(blocks.spinnerColumn, sequential.spinnerColumn) << c.what;
    EXPECT_EQ(blocks.row, sequential.row) << c.what;
    EXPECT_GT(blocks.blockReads, 2) << c.what;
    if (c.odd.empty()) {
      EXPECT_FALSE(blocks.lineByLine) << "the blocks went on to the end";
    }
  }
}

TEST_F(BlockConversionTest, EndsWhereTheContentEndsAndFailsWhereTheLoopFails) {
  const std::string good = listWith("", 30000);
  const struct {
    const char* what;
    std::string list;
    int failure;
  } cases[] = {
      {"a Ctrl-Z ends it", good + "STOP.ZIP\r\n\x1a" + good, 0},
      {"a Ctrl-Z inside a line", good + "ST\x1aOP.ZIP\r\n" + good, 0},
      {"no line end at the end", good + "LAST.ZIP", 0},
      {"ended by CR LF CR LF", good + "\r\n", 0},
      {"a line too long", good + std::string(40000, 'L') + "\r\n" + good, kIllegalFunctionCall},
      {"a line just short of too long", good + std::string(32766, 'L') + "\r\n" + good, 0},
  };
  for (const auto& c : cases) {
    const Run sequential = run(c.list, 0);
    // One helper: the main thread writes the blocks' catalog; two: a writer
    // behind does.
    for (int helpers : {1, 2}) {
      SCOPED_TRACE(helpers);
      const Run blocks = run(c.list, helpers);
      EXPECT_EQ(sequential.failure, c.failure) << c.what;
      EXPECT_EQ(blocks.failure, c.failure) << c.what;
      EXPECT_TRUE(blocks.catalog == sequential.catalog) << c.what;
      EXPECT_EQ(blocks.spinnerColumn, sequential.spinnerColumn) << c.what;
      EXPECT_EQ(blocks.row, sequential.row) << c.what;
    }
  }
}

}  // namespace
}  // namespace feldo
