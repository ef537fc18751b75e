/*
 * Checks how TextFile reads lines and prints items, against a file system held in memory. Each
 * test puts bytes into the fixture's fs_, opens a file through it, and then compares lines,
 * failure numbers, final contents or the journal of transfers. Two tables of cases run through one
 * body each, and every case is repeated with several read chunks or buffer sizes, as the result
 * must not depend on where a transfer falls. The remaining tests cover character devices, the line
 * limit, refused and short transfers, the cut of old content and use in the wrong mode. Printed
 * bytes may wait in the buffer, so contents are mostly compared after close.
 */
#include "io/files/text_file.h"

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

using namespace std::string_literals;

// Googletest builds a new fixture for each test, so files and journal entries never carry over.
// The files a test opens are its locals and are destroyed before fs_, whose handles they use.
class TextFileTest : public testing::Test {
 protected:
  std::unique_ptr<TextFile> openForReading(const std::string& path) {
    return std::make_unique<TextFile>(fs_.open(path, false), TextFile::Mode::reading, path);
  }
  // Tests pass a small bufferSize to make transfers happen in the middle of printing; with the
  // default, short items stay in the buffer until close.
  std::unique_ptr<TextFile> openForWriting(const std::string& path,
                                           std::size_t bufferSize = TextFile::kDiskBufferSize) {
    return std::make_unique<TextFile>(fs_.open(path, true), TextFile::Mode::writing, path, path,
                                      bufferSize);
  }
  // The sizes of the transfers the journal holds for `kind` ("read", "write").
  std::vector<std::size_t> transfers(const std::string& kind, const std::string& path) const {
    std::vector<std::size_t> sizes;
    // The blank at the end keeps a path from matching a longer one that begins with it, and leaves
    // just the number: "write /catalog 4" gives 4.
    const std::string prefix = kind + " " + path + " ";
    for (const std::string& entry : fs_.journal()) {
      // rfind from position 0 can match only at the start of the entry, so this is a test for the
      // prefix.
      if (entry.rfind(prefix, 0) == 0) sizes.push_back(std::stoul(entry.substr(prefix.size())));
    }
    return sizes;
  }

  MemoryFileSystem fs_;
};

// The number of the failure the end-of-file test meets, or 0.
int atEndFailure(TextFile& file) {
  // The answer is dropped because the failure is not part of it: the file keeps it until
  // takeFailure, which therefore has to come second.
  file.atEnd();
  return failureOf(file.takeFailure());
}

// Reading.

struct ReadCase {
  const char* name;
  // A std::string, as the bytes may hold NULs; such cases need the s suffix, since a plain literal
  // would be cut at its first NUL.
  std::string bytes;
  // An empty list means that the file is at its end from the start, which differs from {""}, one
  // empty line.
  std::vector<std::string> lines;
};

// Googletest finds this overload by the argument's namespace and shows the case's name in place of
// a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadTest : public TextFileTest, public testing::WithParamInterface<ReadCase> {};

// Every line in order, atEnd false between them and true after the last,
// then 62, whatever the size of the pieces the file arrives in.
TEST_P(ReadTest, GivesLinesThenEnd) {
  const ReadCase& c = GetParam();
  fs_.addFile("/list", c.bytes);
  // Pieces of one byte put CR and LF into separate reads, so what the reader knows about the byte
  // before must outlast a refill.
  for (std::size_t chunk : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE("read chunk " + std::to_string(chunk));
    fs_.setReadChunk(chunk);
    // A new file for each chunk size, so that reading starts again at the first byte.
    auto file = openForReading("/list");
    EXPECT_EQ(file->atEnd(), c.lines.empty());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lineOf(*file), c.lines[i]) << "line " << i;
      // For {"abc", ""} the end test must be false after "abc" and true only after the empty line.
      EXPECT_EQ(file->atEnd(), i + 1 == c.lines.size()) << "after line " << i;
    }
    EXPECT_EQ(readFailure(*file), kInputPastEndOfFile);
    // The failed read must not disturb the end test.
    EXPECT_TRUE(file->atEnd());
  }
}

// A CR right after a run of LFs stays in the line, and the next CR ends it: "a\n\r\rb" gives
// "a\n\r" and "b". Literals are split after \x1a because a hex escape takes in every hex digit
// that follows, as the "abc" would be. The names become parts of test names, so they must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, ReadTest,
    testing::Values(ReadCase{"Empty", "", {}},
                    ReadCase{"MarkFirst",
                             "\x1a"
                             "abc\r\n",
                             {}},
                    ReadCase{"NoLineEnd", "abc", {"abc"}}, ReadCase{"CrLf", "abc\r\n", {"abc"}},
                    ReadCase{"MarkAfterLastLine",
                             "abc\r\n\x1a"
                             "def\r\n",
                             {"abc"}},
                    ReadCase{"MarkInsideLine",
                             "ab\x1a"
                             "cd\r\n",
                             {"ab"}},
                    ReadCase{"LoneCrThenCrLf", "one\rtwo\r\n", {"one", "two"}},
                    ReadCase{"LfStaysInLine", "a\nb\r\n", {"a\nb"}},
                    ReadCase{"CrAfterLfStays", "a\n\rb\r\n", {"a\n\rb"}},
                    ReadCase{"LfRunThenCr", "a\n\n\rb\r", {"a\n\n\rb"}},
                    ReadCase{"SecondCrEnds", "a\n\r\rb", {"a\n\r", "b"}},
                    ReadCase{"LfCrLfCr", "a\n\r\n\rb\r", {"a\n\r\n\rb"}},
                    ReadCase{"CrEndsAfterLfAndByte", "a\nb\rc", {"a\nb", "c"}},
                    ReadCase{"StrayLfBeginsNextLine", "a\r\n\nb\r\n", {"a", "\nb"}},
                    ReadCase{"OnlyLf", "\n", {"\n"}}, ReadCase{"CrCrLf", "abc\r\r\n", {"abc", ""}},
                    ReadCase{"TrailingEmptyLine", "abc\r\n\r\n", {"abc", ""}},
                    ReadCase{"EmptyFirstLine", "\r\nabc", {"", "abc"}},
                    ReadCase{"LastLineWithoutEnd", "abc\r\nxy", {"abc", "xy"}},
                    ReadCase{"OtherBytesKept", "\t\x01\x7f\x80\xff \r\n", {"\t\x01\x7f\x80\xff "}},
                    ReadCase{"LongLine", std::string(1000, 'x') + "\r\n", {std::string(1000, 'x')}},
                    // A NUL is a byte of the file that gathering drops: it stands
                    // between a CR and an LF, ends an LF run and counts for the end test.
                    ReadCase{"NulDropped", "a\0b\r\n"s, {"ab"}},
                    ReadCase{"NulBetweenCrAndLf", "a\r\0\nb"s, {"a", "\nb"}},
                    ReadCase{"NulInLfRun", "a\n\0\rb\r"s, {"a\n", "b"}},
                    ReadCase{"NulAfterLastLine", "abc\r\n\0"s, {"abc", ""}},
                    ReadCase{"OnlyNuls",
                             "\0\0\x1a"
                             "x"s,
                             {""}},
                    ReadCase{"NulLine", "\0\0x\0\r\0\0"s, {"x", ""}}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

TEST_F(TextFileTest, CharacterDeviceIsReadByteByByteAndHasNoMark) {
  fs_.addCharacterDevice("/dev/tty",
                         "ab\x1a"
                         "c\r\nd");
  auto file = openForReading("/dev/tty");
  EXPECT_EQ(lineOf(*file),
            "ab\x1a"
            "c");
  EXPECT_EQ(lineOf(*file), "d");
  EXPECT_TRUE(file->atEnd());
  // The journal must show single-byte reads although the file was opened like one on disk.
  for (std::size_t size : transfers("read", "/dev/tty")) EXPECT_EQ(size, 1u);
}

TEST_F(TextFileTest, LineLimitIsCheckedWhileGathering) {
  // The longest line that passes; one byte more fails.
  constexpr std::size_t kLongestLine = 32766;
  for (std::size_t chunk : {0, 1000}) {
    SCOPED_TRACE("read chunk " + std::to_string(chunk));
    fs_.setReadChunk(chunk);
    fs_.addFile("/ok", std::string(kLongestLine, 'x') + "\r\nnext");
    auto ok = openForReading("/ok");
    EXPECT_EQ(lineOf(*ok).size(), kLongestLine);
    EXPECT_EQ(lineOf(*ok), "next");

    // 32,767 bytes: ended by CR LF, by the end of the file, or with the LF
    // and CR that stay in the line.
    const std::string tooLong[] = {std::string(kLongestLine + 1, 'x') + "\r\n",
                                   std::string(kLongestLine + 1, 'x'),
                                   std::string(kLongestLine - 1, 'x') + "\n\r\r"};
    // The third text has 32,765 x, an LF and a CR that stays after it, 32,767 bytes in all, before
    // the second CR could end the line.
    for (const std::string& bytes : tooLong) {
      fs_.addFile("/long", bytes);
      auto file = openForReading("/long");
      EXPECT_EQ(readFailure(*file), kIllegalFunctionCall);
    }
  }
  // A line far longer than the limit fails before the file is read through.
  fs_.setReadChunk(0);
  fs_.addFile("/huge", std::string(16 * TextFile::kDiskBufferSize, 'x'));
  auto huge = openForReading("/huge");
  EXPECT_EQ(readFailure(*huge), kIllegalFunctionCall);
  std::size_t read = 0;
  for (std::size_t size : transfers("read", "/huge")) read += size;
  // The file is sixteen buffers long, so a sum of one buffer at most shows that the line was given
  // up early.
  EXPECT_LE(read, TextFile::kDiskBufferSize);
}

TEST_F(TextFileTest, RefusedReadKeepsFileOpen) {
  fs_.addFile("/list", "abc\r\n");
  auto file = openForReading("/list");
  fs_.refuseReads("/list", kPathFileAccessError);
  EXPECT_EQ(readFailure(*file), kPathFileAccessError);
  EXPECT_TRUE(file->isOpen());
  // Zero lifts the refusal. The same file then gives its first line, so the refused read lost
  // nothing.
  fs_.refuseReads("/list", 0);
  EXPECT_EQ(lineOf(*file), "abc");
}

// Printing.

struct Item {
  std::string text;
  ItemEnd end;
};
constexpr ItemEnd kZone = ItemEnd::zoneSeparator;
constexpr ItemEnd kLine = ItemEnd::lineEnd;

struct PrintCase {
  const char* name;
  std::vector<Item> items;
  std::string bytes;
};

void PrintTo(const PrintCase& c, std::ostream* out) {
  *out << c.name;
}

class PrintTest : public TextFileTest, public testing::WithParamInterface<PrintCase> {};

std::string blanks(std::size_t count) {
  return std::string(count, ' ');
}

// The same bytes reach the disk whatever the buffer size.
TEST_P(PrintTest, WritesBytes) {
  const PrintCase& c = GetParam();
  // Sizes 1 and 5 split items, blanks and CR LF across transfers. The braces give the list one
  // element type, which the loop needs.
  for (std::size_t bufferSize : {TextFile::kDiskBufferSize, std::size_t{1}, std::size_t{5}}) {
    SCOPED_TRACE("buffer " + std::to_string(bufferSize));
    // Put back for every buffer size, so that each round has to remove the old content itself.
    fs_.addFile("/catalog", "old content that must go");
    auto file = openForWriting("/catalog", bufferSize);
    for (const Item& item : c.items) file->printItem(item.text, item.end);
    EXPECT_TRUE(file->close().ok());
    EXPECT_EQ(fs_.contents("/catalog"), c.bytes);
  }
}

// The blanks are 14 less the column modulo 14, so a full zone of 14 bytes is followed by 14 more.
// In CounterIsEightBits 260 wraps to 4 and leaves 10 blanks; without the wrap it would be 6. In
// TabNotCounted the tab adds nothing, so 11 bytes count and 3 blanks follow. In TextLine two of
// the 16 blanks are the item's own.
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

TEST_F(TextFileTest, CharacterDeviceGetsByteByByteWithoutMarkOrCut) {
  fs_.addCharacterDevice("/dev/lp");
  auto file = openForWriting("/dev/lp");
  file->printItem("a\x1a", kZone);
  file->printItem("b", kLine);
  // The 0x1a is not sent and does not count, so the column is 1 and 13 blanks follow.
  EXPECT_EQ(fs_.contents("/dev/lp"), "a" + blanks(13) + "b\r\n");  // before any close
  EXPECT_TRUE(file->close().ok());
  for (std::size_t size : transfers("write", "/dev/lp")) EXPECT_EQ(size, 1u);
  for (const std::string& entry : fs_.journal()) EXPECT_NE(entry, "truncate /dev/lp");
}

TEST_F(TextFileTest, OldContentIsCutRightBeforeTheFirstTransfer) {
  fs_.addFile("/catalog", "old content");
  // Four bytes hold exactly one of the lines below, two letters and CR LF.
  auto file = openForWriting("/catalog", 4);
  file->printItem("ab", kLine);  // fits the buffer: nothing reaches the disk
  EXPECT_EQ(fs_.contents("/catalog"), "old content");
  file->printItem("cd", kLine);  // the buffer is full: the first transfer
  EXPECT_EQ(fs_.contents("/catalog"), "ab\r\n");
  EXPECT_TRUE(file->close().ok());
  EXPECT_EQ(fs_.contents("/catalog"), "ab\r\ncd\r\n");
  // One truncate, directly before the first write: the second write must not cut what the first
  // one left.
  EXPECT_EQ(fs_.journal(),
            (std::vector<std::string>{"open /catalog", "truncate /catalog", "write /catalog 4",
                                      "write /catalog 4", "close /catalog"}));
}

TEST_F(TextFileTest, CloseWithNothingPrintedEmptiesTheFile) {
  fs_.addFile("/catalog", "old content");
  auto file = openForWriting("/catalog");
  // Opening alone leaves the old content; close cuts it even though no transfer took place.
  EXPECT_EQ(fs_.contents("/catalog"), "old content");
  EXPECT_TRUE(file->close().ok());
  EXPECT_EQ(fs_.contents("/catalog"), "");
  EXPECT_FALSE(file->isOpen());
}

// A disk that takes fewer bytes than it is handed closes the file at once
// with what it took, while printing or while closing.
TEST_F(TextFileTest, ShortWriteRaisesAndClosesHoldingWhatTheDiskTook) {
  // The item and its line end are 18 bytes and the disk takes 10. With a buffer of 4, two writes
  // pass and the third gets 2 bytes in, while printing. The default buffer holds all 18, so only
  // close meets the limit. The device gets single bytes and stops at the eleventh.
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
    fs_.limitSize(path, 10);
    auto file = openForWriting(path, c.bufferSize);
    const int printing = printFailure(*file, "0123456789ABCDEF", kLine);
    const int closing = failureOf(file->close());
    EXPECT_EQ(printing, c.failsWhilePrinting ? c.failure : 0);
    // Once printing has failed the file is closed already, so this close has nothing to do and
    // reports no failure.
    EXPECT_EQ(closing, c.failsWhilePrinting ? 0 : c.failure);
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(fs_.contents(path), "0123456789");
    EXPECT_EQ(fs_.openHandles(), 0);
    EXPECT_EQ(printFailure(*file, "x", kLine), kBadFileNameOrNumber);
  }
}

TEST_F(TextFileTest, RefusedWriteLosesItsBytesAndKeepsFileOpen) {
  for (int refusal : {kPermissionDenied, kPathFileAccessError}) {
    SCOPED_TRACE(refusal);
    fs_.addFile("/catalog");
    auto file = openForWriting("/catalog", 4);
    file->printItem("ab", kLine);
    // Set after the first item, which just fills the buffer, so that the second item's need for
    // room meets the refusal.
    fs_.refuseWrites("/catalog", refusal);
    // The full buffer's write is refused, and the item that needed the room
    // is broken off.
    EXPECT_EQ(printFailure(*file, "cd", kLine), refusal);
    EXPECT_TRUE(file->isOpen());
    fs_.refuseWrites("/catalog", 0);
    file->printItem("ef", kLine);
    EXPECT_TRUE(file->close().ok());
    // Neither "ab" nor "cd" may turn up later: the refused bytes are dropped, not tried again.
    EXPECT_EQ(fs_.contents("/catalog"), "ef\r\n");
  }
}

// Both files are open, so the failure must tell of the mode; a closed file gives
// kBadFileNameOrNumber instead.
TEST_F(TextFileTest, WrongModeIsRefused) {
  fs_.addFile("/list", "abc\r\n");
  auto reading = openForReading("/list");
  auto writing = openForWriting("/catalog");
  EXPECT_EQ(printFailure(*reading, "x", kLine), kIllegalFunctionCall);
  EXPECT_EQ(readFailure(*writing), kIllegalFunctionCall);
  EXPECT_EQ(atEndFailure(*writing), kIllegalFunctionCall);
}

}  // namespace
}  // namespace feldo
