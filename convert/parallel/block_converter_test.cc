#include "convert/parallel/block_converter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/file_list_converter.h"
#include "io/failure.h"
#include "io/files/file_table.h"
#include "test/support/memory_file_system.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

// The sequential conversion, held as the reference: the catalog, and whether
// it ended on a line too long.
struct Sequential {
  std::string catalog;
  bool lineTooLong = false;
};

Sequential convertSequentially(const std::string& fileList) {
  MemoryFileSystem fs;
  fs.setCurrentDirectory("/bbs");
  fs.addFile("/bbs/in.lst", fileList);
  FileTable files(fs);
  TextFile& in = mustOpen(files.openForReading("in.lst", 1));
  TextFile& out = mustOpen(files.openForWriting("out.txt", 2));
  Sequential result;
  result.lineTooLong =
      failureOf(FileListConverter().convert(in, out, nullptr)) == kIllegalFunctionCall;
  EXPECT_TRUE(files.closeAll().ok());
  result.catalog = fs.contents("/bbs/out.txt");
  return result;
}

// The readable content of a disk file: up to its first Ctrl-Z.
std::string contentOf(const std::string& fileList) {
  return fileList.substr(0, fileList.find('\x1a'));
}

// The block conversion of the whole content, one block after another with
// each cut at `cut` bytes past the last one's end (or the whole at once).
Sequential convertInBlocks(const std::string& fileList, std::size_t cut) {
  const std::string content = contentOf(fileList);
  Sequential result;
  std::size_t at = 0;
  std::size_t length = cut;
  while (at < content.size()) {
    const std::size_t end = std::min(content.size(), at + length);
    ByteBuffer catalog;
    const BlockConversion block = convertBlock(std::string_view(content).substr(at, end - at),
                                               end == content.size(), catalog);
    result.catalog += catalog.view();
    if (block.lineTooLong) {
      result.lineTooLong = true;
      break;
    }
    at += block.consumed;
    // A block that ends inside its first line is taken again, longer.
    length = block.consumed == 0 ? length * 2 : cut;
  }
  return result;
}

std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(FELDO_SOURCE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> fileLists() {
  std::vector<std::string> lists = {"",
                                    "\r\n",
                                    "A",
                                    "A\r",
                                    "A\r\n",
                                    "A\r\n\r\n",
                                    "\n",
                                    "\r\r\n",
                                    "A\rB\r\nC",
                                    "A\nB\r\n",
                                    "A\n\rB\r\n",
                                    "A\n\n\r\rB\r\n",
                                    std::string("A\n\0\rB\r\n", 7),
                                    std::string("A\0B\r\n\0\0", 7),
                                    " x\r\n",
                                    "\tGO\t1.ZIP    text\r\n",
                                    "GO\r1.ZIP\n\r                      desc\r\n",
                                    "README.TXT\r\n\x1a"
                                    "after\r\n",
                                    "LIST\r\n\n\r\n",
                                    "\r\n\r\n\r",
                                    std::string(40, 'x') + "\r\n",
                                    std::string(32766, 'L') + "\r\nNEXT\r\n",
                                    "A\r\n" + std::string(32767, 'L') + "\r\nB\r\n",
                                    "A\r\n" + std::string(40000, 'L'),
                                    std::string(32766, '\n') + "x\r\n",
                                    std::string(32767, '\n') + "x\r\n"};
  for (const char* fixture : {"samples/files.lst", "test/fixtures/real/aminet_cd_10-1996.lst",
                              "test/fixtures/real/clipart_area-unknown1.lst",
                              "test/fixtures/real/expanding_your_bbs-1995.lst",
                              "test/fixtures/real/gus_archive-toastednet.lst",
                              "test/fixtures/real/night_owl_7-1992.lst"}) {
    lists.push_back(readFixture(fixture));
    EXPECT_FALSE(lists.back().empty()) << fixture;
  }
  return lists;
}

TEST(BlockConverterTest, GivesTheSequentialCatalogInBlocksOfAnySize) {
  for (const std::string& list : fileLists()) {
    const Sequential reference = convertSequentially(list);
    for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                            std::size_t{64}, std::size_t{4096}, list.size() + 1}) {
      const Sequential blocks = convertInBlocks(list, cut);
      EXPECT_TRUE(blocks.catalog == reference.catalog)
          << "blocks of " << cut << " of a list of " << list.size()
          << " bytes: " << blocks.catalog.size() << " catalog bytes, expected "
          << reference.catalog.size();
      EXPECT_EQ(blocks.lineTooLong, reference.lineTooLong) << cut;
    }
  }
}

TEST(BlockConverterTest, StopsBeforeALineWhoseEndIsNotYetKnown) {
  ByteBuffer catalog;
  const struct {
    const char* block;
    std::size_t lines;
    std::size_t consumed;
  } cases[] = {
      {"A\r\nB", 1, 3},      // B may go on
      {"A\r\nB\r", 1, 3},    // an LF may follow the CR
      {"A\r\nB\r\n", 2, 6},  // B's line end is whole
      {"A\r\nB\rC", 2, 5},   // a lone CR, and C may go on
      {"A\r\nB\n", 1, 3},    // more LFs, or a CR, may follow the LF
  };
  for (const auto& c : cases) {
    const BlockConversion block = convertBlock(c.block, false, catalog);
    EXPECT_EQ(block.lines, c.lines) << c.block;
    EXPECT_EQ(block.consumed, c.consumed) << c.block;
    EXPECT_FALSE(block.lineTooLong);
  }
}

TEST(BlockConverterTest, LineTooLongStopsAfterTheLinesBeforeIt) {
  ByteBuffer catalog;
  const std::string block = "A\r\n" + std::string(32767, 'L');
  const BlockConversion result = convertBlock(block, false, catalog);
  EXPECT_TRUE(result.lineTooLong) << "known before its end";
  EXPECT_EQ(result.lines, 1u);
  EXPECT_EQ(result.consumed, 3u);
  EXPECT_EQ(catalog.view(), "\r\nA             - \r\n");
}

TEST(BlockConverterTest, CertainLineStartsFollowACrLfAfterAnOrdinaryByte) {
  const struct {
    std::string bytes;
    std::size_t from;
    std::size_t start;  // bytes.size() for none
  } cases[] = {
      {"AB\r\nC", 0, 4},
      {"\r\nC", 0, 3},                     // nothing before the CR tells
      {"A\n\r\nC", 0, 5},                  // the CR after an LF stays in the line
      {"A\r\r\nC", 0, 5},                  // the CR after a CR begins the next line, which it ends
      {std::string("A\0\r\nC", 5), 0, 5},  // NUL is no ordinary byte
      {"A\tx\r\nB\r\nC", 0, 5},
      {"A\tx\r\nB\r\nC", 6, 8},  // from a later place on
      {"ABC\nD\r\n", 0, 7},
      {"ABCD", 0, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nextCertainLineStart(c.bytes, c.from, c.bytes.size()), c.start)
        << testing::PrintToString(c.bytes);
  }
  // Every certain line start is where the sequential reading starts a line.
  for (const std::string& list : fileLists()) {
    const std::string content = contentOf(list);
    for (std::size_t at = nextCertainLineStart(content, 0, content.size()); at < content.size();
         at = nextCertainLineStart(content, at + 1, content.size())) {
      ByteBuffer head;
      ByteBuffer tail;
      const BlockConversion first = convertBlock(content.substr(0, at), false, head);
      if (first.lineTooLong) break;
      EXPECT_EQ(first.consumed, at) << "a line goes on past a certain line start";
      convertBlock(content.substr(at), true, tail);
      const Sequential reference = convertSequentially(list);
      EXPECT_TRUE(std::string(head.view()) + std::string(tail.view()) == reference.catalog ||
                  reference.lineTooLong);
    }
  }
}

}  // namespace
}  // namespace feldo
