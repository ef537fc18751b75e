// feldo on file lists of some megabytes, many buffers long: the catalog,
// the failure, the status and the screen are those the model gives, whatever
// the list holds where its buffers meet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "test/e2e/feldo_checks.h"
#include "test/e2e/tmpfs_disk.h"
#include "test/support/case_name.h"
#include "test/support/catalog_model.h"

namespace feldo::e2e {

namespace {

using cases::operator<<;

// A generated list of about `bytes` bytes, with `odd` every so often.
std::string largeList(std::size_t bytes, const std::string& odd = "") {
  const std::vector<std::string> lines = model::fileListLines(generatedList(3000));
  std::string list;
  for (std::size_t i = 0; list.size() < bytes; ++i) {
    list += lines[i % lines.size()] + "\r\n";
    if (!odd.empty() && i % 997 == 500) list += odd;
  }
  return list;
}

// The catalog of the lines before the first that is too long to read.
std::string catalogBeforeTooLong(const std::string& list) {
  std::string catalog;
  for (const model::ReadLine& line : model::readLines(list)) {
    if (line.text.size() >= model::kLineLimit) break;
    catalog += model::catalogLinesOf(line.text);
  }
  return catalog;
}

struct LargeCase {
  const char* name;
  std::string list;
  int status;
  std::string errorLine;  // on standard error, without its line end
};

class LargeList : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeList, ConvertsAsTheModelDoes) {
  const LargeCase& c = GetParam();
  ScratchDir dir;
  writeFile(dir / "LIST.LST", c.list);
  const std::string expected = catalogBeforeTooLong(c.list);

  RedirectedRun run = runRedirected(feldoIn(dir, kConvert));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.errorLine.empty() ? "" : c.errorLine + "\n");
  EXPECT_EQ(run.out, c.status == 0 ? completed() : usageAfterLabel());
  if (c.status == 0) {
    EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == expected) << "the catalog differs";
  } else {
    EXPECT_TRUE(noCatalogLeft(dir.path()));
  }
  EXPECT_EQ(readFile(dir / "LIST.LST"), c.list);
}

std::string withTooLongLineAt(std::size_t at) {
  std::string list = largeList(2 * at);
  const std::size_t lineStart = list.find("\r\n", at) + 2;
  list.insert(lineStart, std::string(40000, 'L') + "\r\n");
  return list;
}

std::string withCtrlZAt(std::size_t at) {
  std::string list = largeList(2 * at);
  list.insert(at, "\x1a");
  return list;
}

// A list with a line too long, and the failure that names it by its
// number: one more than the lines before it.
LargeCase tooLongLineCase() {
  const std::string list = withTooLongLineAt(3 << 20);
  const std::size_t before =
      model::readLines(list.substr(0, list.find(std::string(40000, 'L')))).size();
  return LargeCase{"LineTooLongInTheMiddle", list, 5,
                   "feldo: LIST.LST:" + std::to_string(before + 1) +
                       ": Illegal function call (a line of 32,767 bytes or more)"};
}

// A list whose line ends lost their CR, longer than a line may be: its
// lines ran together into the first, and the failure says so and how to
// mend it.
LargeCase lfOnlyCase() {
  std::string list = largeList(1 << 20);
  list.erase(std::remove(list.begin(), list.end(), '\r'), list.end());
  return LargeCase{"LfOnlyLineEnds", list, 5,
                   "feldo: LIST.LST:1: Illegal function call (a line of 32,767 bytes or more; no "
                   "line ends with CR, so its lines ran together: unix2dos, or sed 's/$/\\r/', "
                   "gives its lines CR LF ends)"};
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LargeList,
    ::testing::Values(
        LargeCase{"Plain", largeList(4 << 20), 0, ""},
        LargeCase{"LoneCrLineEnds", largeList(4 << 20, "A\rB\rC\r"), 0, ""},
        LargeCase{"LfRuns", largeList(4 << 20, "X\n\n\rY\r\n\n"), 0, ""},
        LargeCase{"NulBytes", largeList(4 << 20, std::string("N\0U\0L\r\n\0\0\r\n", 12)), 0, ""},
        LargeCase{"LongLines", largeList(4 << 20, std::string(20000, 'w') + "\r\n"), 0, ""},
        LargeCase{"CtrlZInTheMiddle", withCtrlZAt(3 << 20), 0, ""},
        LargeCase{"NoLineEndAtTheEnd", largeList(4 << 20) + "LAST.ZIP", 0, ""}, tooLongLineCase(),
        lfOnlyCase()),
    CaseName());

// On the screen, the run ends with the completion line over the progress
// row, the star nowhere.
TEST(LargeListOnScreen, EndsWithTheCompletionLine) {
  ScratchDir dir;
  const std::string list = largeList(4 << 20);
  writeFile(dir / "LIST.LST", list);
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  EXPECT_EQ(term.run(feldoIn(dir, kConvert)), 0);

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print();
  expectLines(term, flow, 0, bannerLines());
  EXPECT_TRUE(shows(term, flow.rowOf(kProgressLine), 1, kDone, kLightGreen));
  EXPECT_FALSE(anyRowShows(term, "*")) << term.dump();
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  expectTerminalGivenBack(term, flow.printRow(), 1);
}

// A disk that fills some megabytes into the catalog: no catalog is left.
TEST(LargeListOnAFullDisk, LeavesNoCatalog) {
  ScratchDir dir;
  TmpfsDisk disk(dir / "DISK", 1024);
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so a full disk cannot be made";
  }
  const std::string list = largeList(4 << 20);
  writeFile(dir / "LIST.LST", list);

  RedirectedRun run = runRedirected(feldoIn(dir, {"LIST.LST", "DISK/CATALOG.TXT"}));

  EXPECT_EQ(run.status, 61) << run.err;
  EXPECT_EQ(run.err, "feldo: DISK/CATALOG.TXT: Disk full\n");
  EXPECT_EQ(run.out, usageAfterLabel());
  EXPECT_TRUE(noCatalogLeft(dir / "DISK"));
}

}  // namespace
}  // namespace feldo::e2e
