#include "io/files/text_reader.h"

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

class TextReaderTest : public testing::Test {
 protected:
  std::unique_ptr<TextReader> openForReading(const std::string& path) {
    return std::make_unique<TextReader>(fs_.open(path, false), path);
  }

  MemoryFileSystem fs_;
};

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadTest : public TextReaderTest, public testing::WithParamInterface<ReadCase> {};

// Every line in order, atEnd false between them and true after the last,
// then 62, whatever the size of the pieces the file arrives in.
TEST_P(ReadTest, GivesLinesThenEnd) {
  const ReadCase& c = GetParam();
  fs_.addFile("/list", c.bytes);
  for (std::size_t chunk : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE("read chunk " + std::to_string(chunk));
    fs_.setReadChunk(chunk);
    auto file = openForReading("/list");
    EXPECT_EQ(atEndOf(*file), c.lines.empty());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lineOf(*file), c.lines[i]) << "line " << i;
      EXPECT_EQ(atEndOf(*file), i + 1 == c.lines.size()) << "after line " << i;
    }
    EXPECT_EQ(readFailure(*file), kInputPastEndOfFile);
    EXPECT_TRUE(atEndOf(*file));
  }
}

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

TEST_F(TextReaderTest, CharacterDeviceIsReadByteByByteAndHasNoMark) {
  fs_.addCharacterDevice("/dev/tty",
                         "ab\x1a"
                         "c\r\nd");
  auto file = openForReading("/dev/tty");
  EXPECT_EQ(lineOf(*file),
            "ab\x1a"
            "c");
  EXPECT_EQ(lineOf(*file), "d");
  EXPECT_TRUE(atEndOf(*file));
  for (std::size_t size : fs_.transfers("read", "/dev/tty")) EXPECT_EQ(size, 1u);
}

TEST_F(TextReaderTest, LineLimitIsCheckedWhileGathering) {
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
  for (std::size_t size : fs_.transfers("read", "/huge")) read += size;
  EXPECT_LE(read, TextFile::kDiskBufferSize);
}

TEST_F(TextReaderTest, RefusedReadKeepsFileOpen) {
  fs_.addFile("/list", "abc\r\n");
  auto file = openForReading("/list");
  fs_.refuseReads("/list", kPathFileAccessError);
  EXPECT_EQ(readFailure(*file), kPathFileAccessError);
  EXPECT_TRUE(file->isOpen());
  fs_.refuseReads("/list", 0);
  EXPECT_EQ(lineOf(*file), "abc");
}

// A list whose line ends lost their CR (dos2unix, a transfer in text mode)
// reads as lines that all ended without CR, one of them holding an LF; a
// single line ended by CR makes it a list with CR line ends.
TEST_F(TextReaderTest, LostCarriageReturnsOnlyWhenNoLineEndedWithCr) {
  const struct {
    const char* what;
    std::string bytes;
    bool lost;
  } cases[] = {
      {"LF alone after every line", "A.ZIP\nB.ZIP\nC.ZIP\n", true},
      {"LF alone between lines, none at the end", "A.ZIP\nB.ZIP", true},
      {"CR LF, then LF alone", "A.ZIP\r\nB\nC", false},
      {"LF alone, then CR LF", "A.ZIP\nB\r\nC", false},
      {"CR LF, and a last line without a line end", "A.ZIP\r\nB", false},
      {"no line end at all", "A.ZIP", false},
      {"a lone CR", "A.ZIP\rB\nC", false},
  };
  for (const auto& c : cases) {
    fs_.addFile("/list", c.bytes);
    auto file = openForReading("/list");
    while (file->readLine().ok()) {
    }
    EXPECT_EQ(file->lostItsCarriageReturns(), c.lost) << c.what;
  }
}

}  // namespace
}  // namespace feldo
