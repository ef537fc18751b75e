// feldo on file lists of some megabytes, many buffers long: the catalog,
// the failure, the status and the screen are those the model gives, whatever
// the list holds where its buffers meet. And on a list past 2 GiB, which a
// 32-bit build must read to its end as a 64-bit one does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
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

// --- A list past 2 GiB ----------------------------------------------------------

// The catalog as it comes out of a FIFO, read by a thread of the test and
// held against the catalog expected, piece by piece as it comes: the whole
// would not fit in a 32-bit test's memory.
class StreamedCatalog {
 public:
  // The catalog is `block`, `times` over, then `tail`.
  StreamedCatalog(const std::string& path, std::string block, std::uint64_t times, std::string tail)
      : block_(std::move(block)), times_(times), tail_(std::move(tail)) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
    // Open for writing too, so that opening never waits and a run that
    // never opens it leaves the thread nothing to wait for.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + path);
    reader_ = std::thread([this] { readUntilStopped(); });
  }
  ~StreamedCatalog() {
    finish();
    close(fd_);
  }
  StreamedCatalog(const StreamedCatalog&) = delete;
  StreamedCatalog& operator=(const StreamedCatalog&) = delete;

  // Once the program has ended: what is left in the pipe is read.
  void finish() {
    if (!reader_.joinable()) return;
    stop_ = true;
    reader_.join();
  }
  std::uint64_t received() const { return received_; }
  std::uint64_t expectedSize() const { return block_.size() * times_ + tail_.size(); }
  // The offset of the first byte that differs, or nothing.
  std::optional<std::uint64_t> firstDifference() const { return firstDifference_; }

 private:
  void readUntilStopped() {
    std::vector<char> piece(1 << 16);
    while (true) {
      pollfd ready{fd_, POLLIN, 0};
      const bool stopping = stop_;
      if (poll(&ready, 1, 20) <= 0) {
        if (stopping) return;
        continue;
      }
      const ssize_t n = read(fd_, piece.data(), piece.size());
      if (n > 0) compare(piece.data(), static_cast<std::size_t>(n));
    }
  }
  // Holds the bytes that came next against those expected there, a stretch
  // of the block or of the tail at a time.
  void compare(const char* bytes, std::size_t count) {
    const std::uint64_t blocks = block_.size() * times_;
    while (count > 0 && !firstDifference_) {
      const char* expected = nullptr;
      std::uint64_t room = 0;
      if (received_ < blocks) {
        const std::size_t at = static_cast<std::size_t>(received_ % block_.size());
        expected = block_.data() + at;
        room = block_.size() - at;
      } else if (received_ - blocks < tail_.size()) {
        const std::size_t at = static_cast<std::size_t>(received_ - blocks);
        expected = tail_.data() + at;
        room = tail_.size() - at;
      }
      const std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
      if (span == 0 || std::memcmp(bytes, expected, span) != 0) {
        std::size_t same = 0;
        while (same < span && bytes[same] == expected[same]) ++same;
        firstDifference_ = received_ + same;
      }
      bytes += span;
      count -= span;
      received_ += span;
    }
    received_ += count;  // what came after a difference
  }

  const std::string block_;
  const std::uint64_t times_;
  const std::string tail_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::uint64_t received_ = 0;
  std::optional<std::uint64_t> firstDifference_;
  std::thread reader_;
};

// A list of some lines over and over, 2 GiB of them, then a last entry
// past 2 GiB: the whole list is converted, the last entry too, with the
// catalog the model gives. The list takes 2 GiB of the disk while the test
// runs (the catalog goes through a FIFO), so the test skips where there is
// no room for it.
TEST(ListPastTwoGiB, IsConvertedToItsLastEntry) {
  ScratchDir dir;
  constexpr std::uint64_t kTwoGiB = std::uint64_t{1} << 31;
  struct statvfs disk;
  if (statvfs(dir.path().c_str(), &disk) != 0 ||
      std::uint64_t{disk.f_bavail} * disk.f_frsize < kTwoGiB + (std::uint64_t{1} << 30)) {
    GTEST_SKIP() << "the scratch directory's disk has no room for a list of 2 GiB and some";
  }
  const std::string block = largeList(1 << 20);
  const std::uint64_t times = kTwoGiB / block.size() + 1;
  const std::string tail = "LAST.ZIP    1234  01-02-93      Past two gigabytes\r\n";
  {
    const int list = open((dir / "LIST.LST").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(list, 0) << std::strerror(errno);
    bool written = true;
    for (std::uint64_t i = 0; i < times && written; ++i) {
      written = write(list, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    }
    written = written && write(list, tail.data(), tail.size()) == static_cast<ssize_t>(tail.size());
    close(list);
    ASSERT_TRUE(written) << "the list could not be written: " << std::strerror(errno);
  }
  StreamedCatalog catalog(dir / "CATALOG.TXT", model::catalogFor(block), times,
                          model::catalogFor(tail));

  RedirectedRun run = runRedirected(feldoIn(dir, kConvert));
  catalog.finish();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, completed());
  EXPECT_EQ(catalog.firstDifference(), std::nullopt) << "the catalog differs";
  EXPECT_EQ(catalog.received(), catalog.expectedSize());
}

}  // namespace
}  // namespace feldo::e2e
