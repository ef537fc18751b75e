/*
 * Runs small file lists through the converter and compares the catalog's bytes and the failure
 * number with values written out by hand. One helper does the whole round for each test: it sets
 * up an in-memory file system, opens both files through a file table, converts without a progress
 * indicator, closes the files and reads the catalog back.
 */
#include "convert/file_list_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "io/failure.h"
#include "io/files/file_table.h"
#include "test/support/memory_file_system.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

// Converts a file list held in memory; the catalog's bytes, or the number of
// the failure that ended the conversion (with the catalog as it was left).
struct Conversion {
  std::string catalog;
  // Stays 0 when the conversion succeeds.
  int failure = 0;
};

Conversion convert(const std::string& fileList) {
  MemoryFileSystem fs;
  // The files are opened by relative names, which resolve against this directory; the catalog is
  // read back by its full path.
  fs.setCurrentDirectory("/bbs");
  fs.addFile("/bbs/in.lst", fileList);
  fs.setReadChunk(7);  // lines cross refills
  FileTable files(fs);
  TextReader& in = mustOpen(files.openForReading("in.lst", 1));
  TextWriter& out = mustOpen(files.openForWriting("out.txt", 2));
  Conversion result;
  result.failure = failureOf(FileListConverter().convert(in, out, nullptr));
  // Closing comes before the catalog is read back, since the writer may still hold bytes in its
  // buffer, after a failed conversion too.
  EXPECT_TRUE(files.closeAll().ok());
  result.catalog = fs.contents("/bbs/out.txt");
  return result;
}

// An entry line: the name field padded to 12, any 22 bytes, the description.
std::string entry(const std::string& name, const std::string& description) {
  // The middle text is 2 + 6 + 2 + 8 + 4 = 22 bytes, which puts the description at column 35. The
  // name may have at most 12 bytes, or the count of blanks wraps.
  return name + std::string(12 - name.size(), ' ') + "  123456  01-02-93    " + description;
}
std::string continuation(const std::string& description) {
  return std::string(34, ' ') + description;
}

const std::string kArcade = entry("ARCADE.ZIP", "Arcade games, VGA");
const std::string kNeeds = continuation("Needs 640K of memory");
// The four blanks have two sources: two pad the 10-byte name to its 12-byte field, and two more
// reach the print zone at 14.
const std::string kArcadeLines = "\r\nARCADE.ZIP    - Arcade games, VGA\r\n";
// A zone of 14 blanks and the indent of 2.
const std::string kNeedsLine = std::string(16, ' ') + "Needs 640K of memory\r\n";
const std::string kReadmeLines = "\r\nREADME.TXT    - \r\n";

TEST(FileListConverterTest, CatalogBytes) {
  ASSERT_EQ(kArcade.size(), 34u + 17u);
  // Control bytes take no column: "GO", a tab and "1.ZIP" padded to 12 bytes fill 11 columns, so 3
  // blanks follow the field's own 4. An LF without a CR before it is part of the line, and an
  // empty line counts as an entry.
  const struct {
    const char* what;
    std::string fileList;
    std::string catalog;
  } cases[] = {
      {"entry line", kArcade + "\r\n", kArcadeLines},
      {"continuation line", kNeeds + "\r\n", kNeedsLine},
      {"name only", "README.TXT\r\n", kReadmeLines},
      {"the three in order", kArcade + "\r\n" + kNeeds + "\r\nREADME.TXT\r\n",
       kArcadeLines + kNeedsLine + kReadmeLines},
      {"only a line end", "\r\n", "\r\n" + std::string(14, ' ') + "- \r\n"},
      {"a single blank", " \r\n", std::string(16, ' ') + "\r\n"},
      {"34 bytes", std::string(34, 'x'), "\r\nxxxxxxxxxxxx  - \r\n"},
      {"35 bytes", std::string(34, 'x') + "y", "\r\nxxxxxxxxxxxx  - y\r\n"},
      {"twelve-byte name", entry("SOFTWARE.ZIP", "d"), "\r\nSOFTWARE.ZIP  - d\r\n"},
      {"tab in the name", entry("GO\t1.ZIP", "d"), "\r\nGO\t1.ZIP       - d\r\n"},
      {"tab in column 1", "\tX", "\r\n\tX" + std::string(13, ' ') + "- \r\n"},
      {"continuation text before column 35 is lost", " early text" + std::string(23, ' ') + "kept",
       std::string(16, ' ') + "kept\r\n"},
      {"a long description stays on one line", entry("BIG.ZIP", std::string(300, 'd')),
       "\r\nBIG.ZIP       - " + std::string(300, 'd') + "\r\n"},
      {"Ctrl-Z ends the file list inside a line", "A.ZIP\x1a more\r\nB.ZIP\r\n",
       "\r\nA.ZIP         - \r\n"},
      {"a stray LF begins an entry line", "A\r\n\n" + std::string(33, ' ') + "t\r\n",
       "\r\nA             - \r\n\r\n\n" + std::string(14, ' ') + "- t\r\n"},
      {"LF-only line ends make one line", "A.ZIP" + std::string(29, ' ') + "one\nB.ZIP\n",
       "\r\nA.ZIP         - one\nB.ZIP\n\r\n"},
      {"NUL bytes never reach the catalog", std::string("A\0B.ZIP\r\n", 9),
       "\r\nAB.ZIP        - \r\n"},
      {"high bytes pass through", entry("\xe1\xff.ZIP", "\xb0\xdb"),
       "\r\n\xe1\xff.ZIP        - \xb0\xdb\r\n"},
      {"a file list starting with a continuation line", kNeeds + "\r\n" + kArcade,
       kNeedsLine + kArcadeLines},
      {"CR LF CR LF ends with an empty entry", "A\r\n\r\n",
       "\r\nA             - \r\n\r\n" + std::string(14, ' ') + "- \r\n"},
  };
  for (const auto& c : cases) {
    const Conversion result = convert(c.fileList);
    EXPECT_EQ(result.failure, 0) << c.what;
    EXPECT_EQ(result.catalog, c.catalog) << c.what;
  }
}

TEST(FileListConverterTest, EmptyFileListFailsOnTheFirstReadAndLeavesTheCatalogEmpty) {
  // The second list has bytes, but its leading Ctrl-Z ends the content before the first line. Its
  // literal is split because the A of ARCADE would otherwise be read as another hex digit of the
  // escape.
  for (const std::string& fileList : {std::string(), std::string("\x1a"
                                                                 "ARCADE.ZIP\r\n")}) {
    const Conversion result = convert(fileList);
    EXPECT_EQ(result.failure, kInputPastEndOfFile);
    EXPECT_EQ(result.catalog, "");
  }
}

// The 40,000 bytes exceed the limit of 32,767. The line fails while being read, before any of it
// is printed, so the catalog keeps just the first entry's lines.
TEST(FileListConverterTest, LineTooLongFailsAfterTheLinesBeforeIt) {
  const Conversion result = convert("A.ZIP\r\n" + std::string(40000, 'x') + "\r\n");
  EXPECT_EQ(result.failure, kIllegalFunctionCall);
  EXPECT_EQ(result.catalog, "\r\nA.ZIP         - \r\n");
}

}  // namespace
}  // namespace feldo
