/*
 * Runs TextWriter against an in-memory file system and checks the stored bytes, the journal of
 * file calls and the failure numbers. A table of printed items is replayed at several buffer
 * sizes, since buffering must not change the result. The single tests then follow the moments when
 * bytes leave the buffer: byte by byte on a device, when a full buffer needs room, and at close.
 * They also cover writes that are cut short or refused.
 */
#include "io/files/text_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "io/failure.h"
#include "test/support/memory_file_system.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

// The test framework builds a new fixture for each test, so files, size limits and refusals set in
// one test don't reach another. Passes of a loop inside one test do share them.
class TextWriterTest : public testing::Test {
 protected:
  std::unique_ptr<TextWriter> openForWriting(const std::string& path,
                                             std::size_t bufferSize = TextFile::kDiskBufferSize) {
    // The path serves as both the full name and the name.
    return std::make_unique<TextWriter>(fs_.open(path, true), path, path, bufferSize);
  }

  MemoryFileSystem fs_;
};

struct Item {
  std::string text;
  ItemEnd end;
};
constexpr ItemEnd kZone = ItemEnd::zoneSeparator;
constexpr ItemEnd kLine = ItemEnd::lineEnd;

// `bytes` is the whole file after close, not just what the last item added.
struct PrintCase {
  const char* name;
  std::vector<Item> items;
  std::string bytes;
};

// Found by the test framework through argument-dependent lookup, so a failing case is listed by
// its name.
void PrintTo(const PrintCase& c, std::ostream* out) {
  *out << c.name;
}

class PrintTest : public TextWriterTest, public testing::WithParamInterface<PrintCase> {};

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The same bytes reach the disk whatever the buffer size.
TEST_P(PrintTest, WritesBytes) {
  const PrintCase& c = GetParam();
  // Size 1 forces a flush before nearly every byte, and size 5 breaks items and zone blanks in the
  // middle.
  for (std::size_t bufferSize : {TextFile::kDiskBufferSize, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE("buffer " + std::to_string(bufferSize));
    // Without the cut, output shorter than this text would leave its tail in the file.
    fs_.addFile("/catalog", "old content that must go");
    auto file = openForWriting("/catalog", bufferSize);
    for (const Item& item : c.items) EXPECT_TRUE(file->printItem(item.text, item.end).ok());
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(fs_.contents("/catalog"), c.bytes);
  }
}

// Zones are 14 columns wide and an item always gets at least one blank: 13 bytes take 1 blank, 14
// take 14. The column wraps at 256, so 260 bytes count as 4 and take 10 blanks. Case names become
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Items, PrintTest,
    testing::Values(
        PrintCase{"Nothing", {}, ""}, PrintCase{"EmptyLine", {{"", kLine}}, "\r\n"},
        PrintCase{"LongLine", {{std::string(300, 'd'), kLine}}, std::string(300, 'd') + "\r\n"},
        PrintCase{"EmptyZone", {{"", kZone}}, blanks(14)},
        PrintCase{"TwelveBytes", {{"SOFTWARE.ZIP", kZone}}, "SOFTWARE.ZIP" + blanks(2)},
        PrintCase{"ThirteenBytes", {{"ABCDEFGHIJKLM", kZone}}, "ABCDEFGHIJKLM" + blanks(1)},
        PrintCase{"FourteenBytes", {{"ABCDEFGHIJKLMN", kZone}}, "ABCDEFGHIJKLMN" + blanks(14)},
        PrintCase{"TabNotCounted", {{"GO\t1.ZIP    ", kZone}}, "GO\t1.ZIP    " + blanks(3)},
        PrintCase{"LfNotCounted", {{"ab\ncd", kZone}}, "ab\ncd" + blanks(10)},
        PrintCase{"CrResetsCount", {{"abcdef\rxy", kZone}}, "abcdef\rxy" + blanks(12)},
        PrintCase{"MarkWrittenToDisk", {{"a\x1a", kZone}}, "a\x1a" + blanks(13)},
        PrintCase{
            "ZoneAfterZone", {{"abc", kZone}, {"x", kZone}}, "abc" + blanks(11) + "x" + blanks(13)},
        PrintCase{"CounterIsEightBits",
                  {{std::string(260, 'n'), kZone}},
                  std::string(260, 'n') + blanks(10)},
        PrintCase{
            "LineEndResetsCount", {{"abcdef", kLine}, {"", kZone}}, "abcdef\r\n" + blanks(14)},
        PrintCase{"NameLine",
                  {{"", kLine}, {"ARCADE.ZIP  ", kZone}, {"- Arcade games, VGA", kLine}},
                  "\r\nARCADE.ZIP    - Arcade games, VGA\r\n"},
        PrintCase{
            "TextLine", {{"", kZone}, {"  Needs 640K", kLine}}, blanks(16) + "Needs 640K\r\n"}),
    [](const testing::TestParamInfo<PrintCase>& param) { return param.param.name; });

TEST_F(TextWriterTest, CharacterDeviceGetsByteByByteWithoutMarkOrCut) {
  fs_.addCharacterDevice("/dev/lp");
  auto file = openForWriting("/dev/lp");
  // The mark is dropped on a device and not counted in the column either, hence 13 blanks after
  // "a".
  EXPECT_TRUE(file->printItem("a\x1a", kZone).ok());
  EXPECT_TRUE(file->printItem("b", kLine).ok());
  EXPECT_EQ(fs_.contents("/dev/lp"), "a" + blanks(13) + "b\r\n");  // before any close
  EXPECT_TRUE(file->close().ok());
  for (std::size_t size : fs_.transfers("write", "/dev/lp")) EXPECT_EQ(size, 1u);
  for (const std::string& entry : fs_.journal()) EXPECT_NE(entry, "truncate /dev/lp");
}

TEST_F(TextWriterTest, OldContentIsCutRightBeforeTheFirstTransfer) {
  fs_.addFile("/catalog", "old content");
  auto file = openForWriting("/catalog", 4);
  // "ab" and CR LF fill the 4 bytes exactly; put flushes only when a further byte finds no room.
  EXPECT_TRUE(file->printItem("ab", kLine).ok());  // fits the buffer: nothing reaches the disk
  EXPECT_EQ(fs_.contents("/catalog"), "old content");
  EXPECT_TRUE(file->printItem("cd", kLine).ok());  // the buffer is full: the first transfer
  EXPECT_EQ(fs_.contents("/catalog"), "ab\r\n");
  EXPECT_TRUE(file->close().ok());
  EXPECT_EQ(fs_.contents("/catalog"), "ab\r\ncd\r\n");
  // One truncate for two writes: the first flush clears the pending cut, so the one made by close
  // skips it.
  EXPECT_EQ(fs_.journal(),
            (std::vector<std::string>{"open /catalog", "truncate /catalog", "write /catalog 4",
                                      "write /catalog 4", "close /catalog"}));
}

TEST_F(TextWriterTest, CloseWithNothingPrintedEmptiesTheFile) {
  fs_.addFile("/catalog", "old content");
  auto file = openForWriting("/catalog");
  EXPECT_EQ(fs_.contents("/catalog"), "old content");
  // flush makes the pending cut before it looks whether bytes are waiting, so an empty buffer
  // still empties the file.
  EXPECT_TRUE(file->close().ok());
  EXPECT_EQ(fs_.contents("/catalog"), "");
  EXPECT_FALSE(file->isOpen());
}

// A disk that takes fewer bytes than it is handed closes the file at once
// with what it took, while printing or while closing.
TEST_F(TextWriterTest, ShortWriteRaisesAndClosesHoldingWhatTheDiskTook) {
  struct {
    const char* device;
    std::size_t bufferSize;
    bool failsWhilePrinting;
    int failure;
  } const cases[] = {
      {nullptr, 4, true, kDiskFull},
      {nullptr, TextFile::kDiskBufferSize, false, kDiskFull},
      {"/dev/full", 0, true, kDeviceIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    const std::string path = c.device ? c.device : "/catalog";
    if (c.device) {
      fs_.addCharacterDevice(path);
    } else {
      fs_.addFile(path);
    }
    // The item and its line end make 18 bytes. With a 4-byte buffer the third write gets only 2 of
    // its 4 bytes in, still while printing; the large buffer holds all 18 until close; the device
    // refuses the eleventh byte.
    fs_.limitSize(path, 10);
    auto file = openForWriting(path, c.bufferSize);
    const int printing = printFailure(*file, "0123456789ABCDEF", kLine);
    // After a failure while printing the file is already closed, so close succeeds and gives 0.
    const int closing = failureOf(file->close());
    EXPECT_EQ(printing, c.failsWhilePrinting ? c.failure : 0);
    EXPECT_EQ(closing, c.failsWhilePrinting ? 0 : c.failure);
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(fs_.contents(path), "0123456789");
    EXPECT_EQ(fs_.openHandles(), 0);
    EXPECT_EQ(printFailure(*file, "x", kLine), kBadFileNameOrNumber);
  }
}

TEST_F(TextWriterTest, RefusedWriteLosesItsBytesAndKeepsFileOpen) {
  for (int refusal : {kPermissionDenied, kPathFileAccessError}) {
    SCOPED_TRACE(refusal);
    fs_.addFile("/catalog");
    auto file = openForWriting("/catalog", 4);
    EXPECT_TRUE(file->printItem("ab", kLine).ok());
    fs_.refuseWrites("/catalog", refusal);
    // The full buffer's write is refused, and the item that needed the room
    // is broken off.
    EXPECT_EQ(printFailure(*file, "cd", kLine), refusal);
    EXPECT_TRUE(file->isOpen());
    fs_.refuseWrites("/catalog", 0);
    // The buffer was emptied before the refused write, so this line starts at its front and
    // neither "ab" nor "cd" turns up later.
    EXPECT_TRUE(file->printItem("ef", kLine).ok());
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(fs_.contents("/catalog"), "ef\r\n");
  }
}

}  // namespace
}  // namespace feldo
