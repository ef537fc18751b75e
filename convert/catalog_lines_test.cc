/*
 * Prints each sample line twice, through a writer with its default buffer and through one with a
 * buffer of one byte, and holds both results against the model's bytes. The two runs write
 * separate files of one in-memory file system, so a mismatch shows which way of printing went
 * wrong.
 */
#include "convert/catalog_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "io/files/text_writer.h"
#include "test/support/catalog_model.h"
#include "test/support/memory_file_system.h"

namespace feldo {
namespace {

// Blanks fill the name up to 34 bytes, so the description starts at column 35, where descriptionOf
// takes it from. A name over 34 bytes would make the unsigned count wrap.
std::string entry(const std::string& name, const std::string& description) {
  return name + std::string(34 - name.size(), ' ') + description;
}

// The catalog lines of each line, the usual ones made at once in room of
// the catalog's buffer, and every one item by item through a buffer of one
// byte, are the model's.
TEST(CatalogLinesTest, MadeAtOnceOrItemByItemTheyAreTheModels) {
  // The cases lie on both sides of the usual line's limits: a description of kLineReadAhead bytes
  // is within them, one byte more is not, nor is an empty one, whose size minus one wraps. A
  // control byte matters only in an entry's first 12 bytes.
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"entry", entry("ARCADE.ZIP", "Arcade games, VGA")},
      {"continuation", std::string(34, ' ') + "Needs 640K"},
      {"continuation with text before column 35", " early" + std::string(28, ' ') + "kept"},
      {"twelve-byte name", entry("SOFTWARE.ZIP", "d")},
      {"name running into the size", "LONGNAMEOFAFILE.ZIP  1234  " + std::string(7, ' ') + "x"},
      {"one-byte description", std::string(34, 'x') + "y"},
      {"longest description copied at once", entry("A.ZIP", std::string(kLineReadAhead, 'd'))},
      {"one byte longer", entry("A.ZIP", std::string(kLineReadAhead + 1, 'd'))},
      {"long description", entry("A.ZIP", std::string(300, 'd'))},
      {"tab in the description", entry("A.ZIP", "one\ttwo")},
      {"high bytes", entry("\xe1\xff.ZIP", "\xb0\xdb")},
      {"a control byte past the name field", "ABCDEFGHIJKL\x1b" + std::string(21, ' ') + "d"},
      {"no description", std::string(34, 'x')},
      {"name only", "README.TXT"},
      {"empty", ""},
      {"tab in the name", entry("GO\t1.ZIP", "d")},
      {"control byte in the name's last byte", entry("ABCDEFGHIJK\x01", "d")},
      {"CR in the name", entry("AB\rCD", "d")},
      {"escape in the name's first byte", entry("\x1b"
                                                "ABC",
                                                "d")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Readable past its end, as the lines a text file hands out are.
    const std::string padded = c.line + std::string(kLineReadAhead, '#');
    // The view ends before the padding, so a '#' in either catalog would mean that bytes read
    // ahead were kept as part of the line.
    const std::string_view line(padded.data(), c.line.size());
    MemoryFileSystem fs;
    fs.addFile("/at-once");
    fs.addFile("/item-by-item");
    {
      TextWriter atOnce(fs.open("/at-once", true), "/at-once");
      EXPECT_TRUE(printCatalogLines(line, atOnce).ok());
      EXPECT_TRUE(atOnce.close().ok());
      TextWriter itemByItem(fs.open("/item-by-item", true), "/item-by-item", "", 1);
      EXPECT_TRUE(printCatalogLines(line, itemByItem).ok());
      EXPECT_TRUE(itemByItem.close().ok());
    }
    const std::string model = model::catalogLinesOf(c.line);
    EXPECT_EQ(fs.contents("/at-once"), model);
    EXPECT_EQ(fs.contents("/item-by-item"), model);
  }
}

}  // namespace
}  // namespace feldo
