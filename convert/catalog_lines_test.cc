/*
 * Holds the shortcut that writes a usual line's catalog lines in one go against a separate model
 * of those lines. One test runs a table of lines, each marked as taken or refused, and compares
 * the bytes of those taken. The other keeps the line fixed and moves the limit of readable bytes
 * by one, to pin where the shortcut gives up.
 */
#include "convert/catalog_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "test/support/catalog_model.h"

namespace feldo {
namespace {

// Pads the name with blanks to 34 bytes, where the description begins. The count is unsigned, so a
// name may not be longer than that.
std::string entry(const std::string& name, const std::string& description) {
  return name + std::string(34 - name.size(), ' ') + description;
}

// The usual line's catalog lines, written at once, are the model's; every
// other line is left to the item printing.
TEST(CatalogLinesTest, UsualLinesAreWrittenAtOnceAsTheModelHasThem) {
  const struct {
    const char* what;
    std::string line;
    bool usual;
  } cases[] = {
      {"entry", entry("ARCADE.ZIP", "Arcade games, VGA"), true},
      {"continuation", std::string(34, ' ') + "Needs 640K", true},
      {"continuation with text before column 35", " early" + std::string(28, ' ') + "kept", true},
      {"twelve-byte name", entry("SOFTWARE.ZIP", "d"), true},
      {"name running into the size", "LONGNAMEOFAFILE.ZIP  1234  " + std::string(7, ' ') + "x",
       true},
      {"one-byte description", std::string(34, 'x') + "y", true},
      {"longest description", entry("A.ZIP", std::string(kMostUsualDescription, 'd')), true},
      {"tab in the description", entry("A.ZIP", "one\ttwo"), true},
      {"high bytes", entry("\xe1\xff.ZIP", "\xb0\xdb"), true},
      {"a control byte past the name field", "ABCDEFGHIJKL\x1b" + std::string(21, ' ') + "d", true},
      {"no description", std::string(34, 'x'), false},
      {"name only", "README.TXT", false},
      {"empty", "", false},
      {"description too long", entry("A.ZIP", std::string(kMostUsualDescription + 1, 'd')), false},
      {"tab in the name", entry("GO\t1.ZIP", "d"), false},
      {"control byte in the name's last byte", entry("ABCDEFGHIJK\x01", "d"), false},
      {"escape in the name's first byte",
       entry("\x1b"
             "ABC",
             "d"),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The line with room to read on past it, as in a full buffer.
    const std::string bytes = c.line + std::string(kMostUsualDescription, '#');
    const std::string_view line(bytes.data(), c.line.size());
    // Just enough for the longest case: 2 + 12 + 4 bytes before the description, 96 of description
    // and 2 of line end make 116.
    std::string out(kUsualLinesRoom, '\0');
    char* const end = printUsualCatalogLines(out.data(), line, bytes.data() + bytes.size());
    EXPECT_EQ(end != nullptr, c.usual);
    if (end != nullptr) {
      // Bytes past the returned end don't count: 96 are copied whatever the description's length,
      // so filler can lie behind the line end.
      EXPECT_EQ(std::string(out.data(), end), model::catalogLinesOf(c.line));
    }
  }
}

// The description is copied whole, so at least that many bytes from its
// start must be readable.
TEST(CatalogLinesTest, ReadsNoFurtherThanItMay) {
  const std::string bytes = entry("A.ZIP", "desc") + std::string(kMostUsualDescription, '#');
  const std::string_view line(bytes.data(), 38);
  const char* const descriptionStart = bytes.data() + 34;
  std::string out(kUsualLinesRoom, '\0');
  // With 95 readable bytes the fixed 96-byte copy would run one too far, although the description
  // itself has only 4.
  EXPECT_EQ(printUsualCatalogLines(out.data(), line, descriptionStart + kMostUsualDescription - 1),
            nullptr);
  EXPECT_NE(printUsualCatalogLines(out.data(), line, descriptionStart + kMostUsualDescription),
            nullptr);
}

}  // namespace
}  // namespace feldo
