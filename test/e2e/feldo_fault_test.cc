// feldo under real faults: full and read-only disks, names that cannot be
// opened or that lead back to the file list, hostile names, signals and job
// control on a terminal, pipes and devices as either file. Every test runs
// the real program and looks at the screen or the exact bytes of standard
// output, the exit status and the files afterwards: for a failure the usage
// screen, the failure's number as the status and its line on standard
// error, the file list untouched, the catalog holding the lines printed
// before the failure, and the terminal given back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test/support/catalog_model.h"
#include "test/e2e/feldo_checks.h"
#include "test/e2e/tmpfs_disk.h"

namespace e2e {

namespace model = feldo::model;
namespace {

constexpr int kBannerLines = 5;
constexpr int kProgressLine = kBannerLines;  // the label's line in the flow
constexpr int kStartRow = 3;                 // where the cursor stands at the start
constexpr int kLabelRow = kStartRow + kBannerLines;
const std::vector<std::string> kConvert = {"LIST.LST", "CATALOG.TXT"};
// A line too long to be read: the pass that reads it fails.
const std::string kUnreadableLine = std::string(40000, 'L') + "\r\n";

// --- What standard output receives --------------------------------------

std::string UsageOnly() {
  return AsStdout(Concat(BannerLines(), UsageLines()));
}
std::string UsageAfterLabel() {
  return AsStdout(Concat(Concat(BannerLines(), {{kLabel, kLightRed}}), UsageLines()));
}
std::string Completed() {
  return AsStdout(
      Concat(BannerLines(), {{kLabel, kLightRed}, {kDone, kLightGreen}, {"", kLightGreen}}));
}

// --- Files ------------------------------------------------------------------

// Every entry below `dir`, with its kind and, for files, its size: what a
// failed run must leave as it found it.
std::vector<std::string> Tree(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::vector<fs::path> pending = {dir};
  while (!pending.empty()) {
    const fs::path at = pending.back();
    pending.pop_back();
    for (const fs::directory_entry& entry : fs::directory_iterator(at)) {
      std::string line = entry.path().lexically_relative(dir).string();
      const fs::file_status status = fs::symlink_status(entry.path());
      if (fs::is_symlink(status)) {
        line += " -> " + fs::read_symlink(entry.path()).string();
      } else if (fs::is_directory(status)) {
        line += "/";
        pending.push_back(entry.path());
      } else if (fs::is_regular_file(status)) {
        line += " " + std::to_string(fs::file_size(entry.path()));
      } else {
        line += fs::is_fifo(status) ? " (fifo)" : " (special)";
      }
      entries.push_back(line);
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// What stat says of a file that must stay as it was: which file it is, its
// size and when its content last changed.
std::string Identity(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " bytes, changed " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

bool IsCharacterDevice(const std::string& path, unsigned major_number, unsigned minor_number) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == major_number &&
         minor(st.st_rdev) == minor_number;
}

// The lines of the generated file list, enough of them for a catalog of at
// least `bytes` bytes.
std::string ListWithCatalogOf(size_t bytes) {
  static const std::vector<std::string> lines = model::fileListLines(GeneratedList(40000));
  std::string list;
  size_t size = 0;
  for (const std::string& line : lines) {
    if (size >= bytes) break;
    list += line + "\r\n";
    size += model::catalogOf({line}).size();
  }
  return list;
}

// A file list whose catalog is exactly `bytes` bytes long: generated lines,
// then an entry line whose description makes up the rest.
std::string ListWithCatalogOfExactly(size_t bytes) {
  std::string list = ListWithCatalogOf(bytes - 200);
  const size_t size = model::catalogFor(list).size();
  // An entry line gives CR LF, the name, blanks to column 14, "- ", the
  // description and CR LF: 20 bytes and the description.
  std::string name = "PAD.ZIP";
  name.resize(12, ' ');
  list += name + std::string(22, '-') + std::string(bytes - size - 20, 'd') + "\r\n";
  return list;
}

// Whether `catalog` is the catalog of the first lines of `list`, as many as
// make up its length: whole lines, in order, none changed.
::testing::AssertionResult IsCatalogOfFirstLines(const std::string& catalog,
                                                 const std::string& list) {
  std::string expected;
  size_t lines = 0;
  for (const std::string& line : model::fileListLines(list)) {
    if (expected.size() >= catalog.size()) break;
    expected += model::catalogOf({line});
    ++lines;
  }
  if (expected == catalog) return ::testing::AssertionSuccess();
  const size_t at =
      std::mismatch(catalog.begin(), catalog.end(), expected.begin(), expected.end()).first -
      catalog.begin();
  return ::testing::AssertionFailure()
         << "the catalog (" << catalog.size() << " bytes) is not the catalog of the first " << lines
         << " lines (" << expected.size() << " bytes): they differ from byte " << at
         << (catalog.size() >= 2 && catalog.compare(catalog.size() - 2, 2, "\r\n") != 0
                 ? "; it does not end with CR LF"
                 : "");
}

// --- The screen ---------------------------------------------------------------

// The screen of a run that failed during the conversion or while closing:
// the banner, the label (with whatever star), the usage screen below it.
void ExpectUsageBelowLabel(const PtyTerminal& term, const Flow& flow) {
  ExpectLines(term, flow, 0, BannerLines());
  const int row = flow.row_of(kProgressLine);
  EXPECT_TRUE(Shows(term, row, 1, kLabel, kLightRed));
  ExpectLines(term, flow, kProgressLine + 1, UsageLines());
  EXPECT_FALSE(AnyRowShows(term, "Done!")) << term.dump();
}

// The other end of a FIFO, in a thread of the test: it writes `bytes` and
// closes, or reads everything (or only `keep` bytes) and closes. If the
// program never opens its end, the thread is let go when the peer is.
class FifoPeer {
 public:
  enum Role { kWriter, kReader };

  FifoPeer(std::string path, Role role, std::string bytes = "", size_t keep = SIZE_MAX)
      : path_(std::move(path)), role_(role) {
    signal(SIGPIPE, SIG_IGN);  // a program that leaves must not end the test
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
    thread_ = std::thread([this, bytes = std::move(bytes), keep] {
      int fd = open(path_.c_str(), (role_ == kWriter ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
      opened_ = true;
      if (fd < 0) return;
      if (role_ == kWriter) {
        size_t done = 0;
        while (done < bytes.size() && !released_) {
          ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          done += static_cast<size_t>(n);
        }
      } else {
        char buf[65536];
        while (received_.size() < keep) {
          ssize_t n = read(fd, buf, std::min(sizeof buf, keep - received_.size()));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          received_.append(buf, static_cast<size_t>(n));
        }
      }
      close(fd);
    });
  }
  ~FifoPeer() { finish(); }
  FifoPeer(const FifoPeer&) = delete;
  FifoPeer& operator=(const FifoPeer&) = delete;

  // Waits for the thread; what a reader received.
  const std::string& finish() {
    if (thread_.joinable()) {
      released_ = true;
      if (!opened_) {
        // Our own other end lets the blocked opening return.
        int fd = open(path_.c_str(), (role_ == kWriter ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
        thread_.join();
        if (fd >= 0) close(fd);
      } else {
        thread_.join();
      }
    }
    return received_;
  }

 private:
  std::string path_;
  Role role_;
  std::thread thread_;
  std::atomic<bool> opened_{false};
  std::atomic<bool> released_{false};
  std::string received_;
};

// --- A full disk --------------------------------------------------------------

struct DiskCase {
  const char* name;
  size_t disk_kib;     // the size of the disk that takes the catalog
  size_t fill;         // bytes of another file on it before the run
  size_t older;        // bytes of an older catalog on it before the run
  std::string list;    // the file list
  bool completes;      // whether the catalog fits
  bool cut_in_a_line;  // whether the disk fills inside a catalog line
};

void PrintTo(const DiskCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<DiskCase> DiskCases() {
  return {
      // The catalog buffer is written out during the conversion and finds no
      // room at all.
      DiskCase{"NoRoomAtTheFirstWrite", 64, 64 * 1024, 0, ListWithCatalogOf(200 * 1024), false,
               false},
      // The whole catalog waits until the files are closed, and finds no room.
      DiskCase{"NoRoomAtTheFinalClose", 64, 64 * 1024, 0, ListWithCatalogOf(2000), false, false},
      // The first write takes half of what it is handed; the disk ends in a line.
      DiskCase{"FullInTheMiddleOfALine", 32, 0, 0, ListWithCatalogOf(200 * 1024), false, true},
      // Everything fits but the catalog's last lines, written at the close.
      DiskCase{"LastLinesDoNotFitAtTheClose", 68, 0, 0, ListWithCatalogOf(100 * 1024), false, true},
      // The catalog takes exactly the whole disk.
      DiskCase{"CatalogFillsTheDiskExactly", 16, 0, 0, ListWithCatalogOfExactly(16 * 1024), true,
               false},
      // An older catalog fills the disk: it is cut before the new bytes come.
      DiskCase{"OlderCatalogMakesRoom", 64, 0, 64 * 1024, ListWithCatalogOf(40 * 1024), true,
               false},
      // And when the new catalog is longer, it takes all of the room.
      DiskCase{"OlderCatalogMakesRoomButNotEnough", 64, 0, 64 * 1024, ListWithCatalogOf(100 * 1024),
               false, true},
  };
}

class FullDiskOnScreen : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FullDiskOnScreen, CatalogHoldsWhatTheDiskTook) {
  const DiskCase& c = GetParam();
  ScratchDir dir;
  TmpfsDisk disk(dir / "DISK", c.disk_kib);
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so a full disk cannot be made";
  }
  if (c.fill > 0) disk.fill("OTHER.DAT", c.fill);
  if (c.older > 0) disk.fill("CATALOG.TXT", c.older);
  const size_t room = disk.free_bytes() + c.older;  // the older catalog's pages come free
  const std::string catalog = model::catalogFor(c.list);
  ASSERT_EQ(catalog.size() <= room, c.completes) << catalog.size() << " bytes, " << room << " free";
  if (c.cut_in_a_line) {
    ASSERT_NE(catalog[room - 1], '\n') << "the case must fill the disk inside a line";
  }
  WriteFile(dir / "LIST.LST", c.list);
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  const int status = term.run(Feldo(dir, {"LIST.LST", "DISK/CATALOG.TXT"}));

  Flow flow(term.rows(), kStartRow);
  if (c.completes) {
    EXPECT_EQ(status, 0);
    flow.print(kBannerLines).print().print();
    ExpectLines(term, flow, 0, BannerLines());
    EXPECT_TRUE(Shows(term, flow.row_of(kProgressLine), 1, kDone, kLightGreen));
  } else {
    EXPECT_EQ(status, 61);
    flow.print(kBannerLines).print().print(8);
    ExpectUsageBelowLabel(term, flow);
  }
  const std::string written = ReadFile(dir / "DISK/CATALOG.TXT");
  EXPECT_EQ(written.size(), std::min(room, catalog.size()));
  EXPECT_TRUE(written == catalog.substr(0, written.size())) << "the catalog is not its own prefix";
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), c.list);
  if (c.completes) {
    ExpectTerminalGivenBack(term, flow.print_row(), 1);
  } else {
    ExpectErrorLinesThenTerminalGivenBack(term, flow.print_row(),
                                          {"feldo: DISK/CATALOG.TXT: Disk full"});
  }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskOnScreen, ::testing::ValuesIn(DiskCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// A read failure first, then the ending's close meets the full disk: that
// second failure is not caught again; its text is printed under the usage
// screen. The status is the number of the first failure, which ended the
// run; standard error has a line for each.
class FullDiskWhileEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_unique<TmpfsDisk>(dir_ / "DISK", 16);
    if (!disk_->mounted()) {
      GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk_->error())
                   << "), so a full disk cannot be made";
    }
    // More than the disk takes, less than one buffer: all of it waits for
    // the close.
    good_ = ListWithCatalogOf(24 * 1024);
    ASSERT_GT(model::catalogFor(good_).size(), disk_->free_bytes());
    WriteFile(dir_ / "LIST.LST", good_ + kUnreadableLine);
  }
  void ExpectCatalogCutAtTheDisk() {
    const std::string written = ReadFile(dir_ / "DISK/CATALOG.TXT");
    EXPECT_EQ(written, model::catalogFor(good_).substr(0, 16 * 1024));
  }

  ScratchDir dir_;
  std::unique_ptr<TmpfsDisk> disk_;
  std::string good_;
  const std::vector<std::string> args_ = {"LIST.LST", "DISK/CATALOG.TXT"};
  const std::string message_ = "Disk full in module FELDO at close";
  const std::vector<std::string> errorLines_ = {
      "feldo: LIST.LST: Illegal function call (a line of 32,767 bytes or more)",
      "feldo: DISK/CATALOG.TXT: Disk full"};
};

TEST_F(FullDiskWhileEnding, PrintsTheFailureAfterTheUsageScreen) {
  RedirectedRun run = RunRedirected(Feldo(dir_, args_));

  EXPECT_EQ(run.status, 5) << run.err;
  EXPECT_EQ(run.out, UsageAfterLabel() + message_ + "\r\n");
  EXPECT_EQ(run.err, errorLines_[0] + "\n" + errorLines_[1] + "\n");
  ExpectCatalogCutAtTheDisk();
}

TEST_F(FullDiskWhileEnding, OnATerminalWaitsForAKeyAfterTheFailure) {
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  term.start(Feldo(dir_, args_));
  // Keep typing until the program has taken a key and ended.
  term.pump_until([&] {
    // DEL: at the start of a line the terminal neither echoes nor keeps it,
    // so one typed before the wait begins leaves nothing waiting.
    if (AnyRowShows(term, "Hit any key")) term.type("\x7f");
    return false;
  });
  EXPECT_EQ(term.wait(), 5);
  EXPECT_FALSE(term.timed_out()) << "the program did not take a key" << term.dump();

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print(8).print(3);  // usage, message, empty line, prompt
  ExpectUsageBelowLabel(term, flow);
  const int usage_end = kProgressLine + 8;
  EXPECT_EQ(term.row_text(flow.row_of(usage_end + 1)), message_) << term.dump();
  EXPECT_EQ(term.row_text(flow.row_of(usage_end + 2)), "") << term.dump();
  EXPECT_EQ(term.row_text(flow.row_of(usage_end + 3)), "Hit any key to return to system")
      << term.dump();
  ExpectCatalogCutAtTheDisk();
  ExpectErrorLinesThenTerminalGivenBack(term, flow.print_row(), errorLines_);
}

// Keys typed before the prompt (here before the program started) are the
// next command's: the program leaves them and does not wait.
TEST_F(FullDiskWhileEnding, KeysTypedBeforeThePromptAreLeftAndNotWaitedFor) {
  PtyTerminal term;
  PrepareScreen(term, kStartRow);
  Launch launch = Feldo(dir_, args_);
  launch.job_control = true;
  launch.typed_ahead = "ls\r";

  EXPECT_EQ(term.run(launch), 5);
  EXPECT_FALSE(term.timed_out()) << "the program waited for a key" << term.dump();

  EXPECT_EQ(term.unread_input(), "ls\n");
  EXPECT_TRUE(AnyRowShows(term, "Hit any key to return to system")) << term.dump();
  ExpectCatalogCutAtTheDisk();
  EXPECT_TRUE(term.cursor_visible());
}

TEST_F(FullDiskWhileEnding, InterruptAtTheKeyPromptEndsTheWait) {
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  term.start(Feldo(dir_, args_));
  EXPECT_TRUE(term.pump_until([&] { return AnyRowShows(term, "Hit any key"); })) << term.dump();
  term.send_signal(SIGINT);
  EXPECT_EQ(term.wait(), 128 + SIGINT);
  EXPECT_FALSE(term.timed_out()) << "the program still waited for a key" << term.dump();

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print(8).print(3);
  ExpectUsageBelowLabel(term, flow);
  ExpectCatalogCutAtTheDisk();
  ExpectTerminalGivenBack(term, flow.print_row(), 1);
}

// A limit on the size of the files the program may write (ulimit -f) is a
// full disk too: the catalog holds what the limit let through, and the run
// ends through the usage screen, not by the signal that the limit raises.
bool HavePrlimit() {
  return access("/usr/bin/prlimit", X_OK) == 0;
}

Launch WithLimit(const ScratchDir& dir, const std::string& limit,
                 const std::vector<std::string>& args) {
  Launch launch({"/usr/bin/prlimit", limit, FELDO_BINARY});
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.cwd = dir.path();
  return launch;
}

constexpr size_t kFileSizeLimit = 32 * 1024;

TEST(FileSizeLimitOnScreen, IsAFullDiskAndTheTerminalIsGivenBack) {
  if (!HavePrlimit()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  ScratchDir dir;
  const std::string list = ListWithCatalogOf(200 * 1024);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  EXPECT_EQ(term.run(WithLimit(dir, "--fsize=" + std::to_string(kFileSizeLimit), kConvert)), 61);

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print(8);
  ExpectUsageBelowLabel(term, flow);
  EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list).substr(0, kFileSizeLimit));
  ExpectErrorLinesThenTerminalGivenBack(term, flow.print_row(), {"feldo: CATALOG.TXT: Disk full"});
}

struct LimitCase {
  const char* name;
  std::string limit;  // the prlimit option
  int status;
  std::string err;  // what standard error gets
  std::string (*out)();
  size_t catalog_size;  // what the catalog keeps; SIZE_MAX: it is not made
  // The sanitizers' run-time needs file handles of its own and reports
  // false errors without them: such a case runs in a plain build only.
  bool plain_build_only = false;
};

// Whether this build (and so the program's) has the address sanitizer.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// Whether it has the thread sanitizer, whose run-time maps much memory too.
constexpr bool kThreadSanitized =
#if defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class LimitedResources : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitedResources, EndThroughTheUsageScreen) {
  if (!HavePrlimit()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  const LimitCase& c = GetParam();
  if (c.plain_build_only && kSanitized) {
    GTEST_SKIP() << "the sanitizers' run-time cannot work with so few file handles";
  }
  ScratchDir dir;
  const std::string list = ListWithCatalogOf(200 * 1024);
  WriteFile(dir / "LIST.LST", list);

  RedirectedRun run = RunRedirected(WithLimit(dir, c.limit, kConvert));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, c.out());
  if (c.catalog_size == SIZE_MAX) {
    EXPECT_FALSE(Exists(dir / "CATALOG.TXT"));
  } else {
    EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list).substr(0, c.catalog_size));
  }
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitedResources,
                         ::testing::Values(
                             // Standard input, output and error and the file list take all four.
                             LimitCase{"NoFileHandleLeftForTheCatalog", "--nofile=4", 67,
                                       "feldo: CATALOG.TXT: Too many files (Too many open files)\n",
                                       UsageOnly, SIZE_MAX, true},
                             LimitCase{"FileSizeLimit", "--fsize=" + std::to_string(kFileSizeLimit),
                                       61, "feldo: CATALOG.TXT: Disk full\n", UsageAfterLabel,
                                       kFileSizeLimit}),
                         [](const auto& p) { return std::string(p.param.name); });

// With too little address space for the thread that writes the catalog
// behind, or for its buffers, the program writes in place: from a limit
// too small to load the program at all up to a roomy one, every run that
// starts converts the whole list, none is killed by a failed allocation.
TEST(LimitedAddressSpace, CatalogIsWrittenInPlaceWithoutTheHelper) {
  if (!HavePrlimit()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  if (kSanitized || kThreadSanitized) {
    GTEST_SKIP() << "the sanitizers' run-time needs far more address space";
  }
  ScratchDir dir;
  const std::string list = ListWithCatalogOf(200 * 1024);
  WriteFile(dir / "LIST.LST", list);
  int converted = 0;
  for (int mib = 4; mib <= 24; ++mib) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    std::filesystem::remove(dir / "CATALOG.TXT");
    RedirectedRun run = RunRedirected(
        WithLimit(dir, "--as=" + std::to_string(mib * 1024 * 1024), kConvert));
    constexpr int kCannotLoad = 127;  // the dynamic loader gives up before main
    if (run.status == kCannotLoad) continue;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list));
    ++converted;
  }
  EXPECT_GT(converted, 0);
}

// A directory that cannot take one more entry.
TEST(FullDirectory, CatalogCannotBeMade) {
  ScratchDir dir;
  const std::string list = GeneratedList(20);
  WriteFile(dir / "LIST.LST", list);
  TmpfsDisk disk(dir / "DISK", 64, "nr_inodes=2");  // its root and one file
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so a full directory cannot be made";
  }
  disk.fill("OTHER.DAT", 10);
  const std::vector<std::string> before = Tree(dir.path());

  RedirectedRun run = RunRedirected(Feldo(dir, {"LIST.LST", "DISK/CATALOG.TXT"}));

  EXPECT_EQ(run.status, 61) << run.err;
  EXPECT_EQ(run.err, "feldo: DISK/CATALOG.TXT: Disk full\n");
  EXPECT_EQ(run.out, UsageOnly());
  EXPECT_EQ(Tree(dir.path()), before);
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
}

// --- Names that cannot be opened ----------------------------------------------

// A run against a scratch directory holding LIST.LST, and, for the names on
// it, a read-only disk at DISK holding LIST.LST and OLD.TXT.
struct OpenCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const ScratchDir&)> prepare;  // more in the directory
  int status;       // 0: the run is to succeed, into CATALOG.TXT
  std::string err;  // the line on standard error, without its line end
};

void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kOldCatalog = "an older catalog\r\n";

void Nothing(const ScratchDir&) {}

class RefusedOpening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(RefusedOpening, UsageBelowTheBannerAndNothingTouched) {
  const OpenCase& c = GetParam();
  ScratchDir dir;
  const std::string list = GeneratedList(40);
  WriteFile(dir / "LIST.LST", list);
  const bool on_disk = std::any_of(c.args.begin(), c.args.end(), [](const std::string& arg) {
    return arg.rfind("DISK/", 0) == 0;
  });
  std::optional<TmpfsDisk> disk;
  if (on_disk) {
    disk.emplace(dir / "DISK", 64);
    if (!disk->mounted()) {
      GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk->error())
                   << "), so a read-only disk cannot be made";
    }
    WriteFile(*disk / "LIST.LST", list);
    WriteFile(*disk / "OLD.TXT", kOldCatalog);
    ASSERT_TRUE(disk->make_read_only()) << std::strerror(errno);
  }
  c.prepare(dir);
  const std::vector<std::string> before = Tree(dir.path());
  const std::string list_identity = Identity(dir / "LIST.LST");

  RedirectedRun run = RunRedirected(Feldo(dir, c.args));

  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.status == 0 ? "" : c.err + "\n");
  if (c.status == 0) {
    EXPECT_EQ(run.out, Completed());
    EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  } else {
    EXPECT_EQ(run.out, UsageOnly());
    EXPECT_EQ(Tree(dir.path()), before) << "nothing is created, cut or removed";
    if (disk) {
      EXPECT_EQ(ReadFile(*disk / "OLD.TXT"), kOldCatalog);
    }
  }
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
  EXPECT_EQ(Identity(dir / "LIST.LST"), list_identity);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedOpening,
    ::testing::Values(
        OpenCase{"CatalogOnAReadOnlyDisk", {"LIST.LST", "DISK/CATALOG.TXT"}, Nothing, 70,
                 "feldo: DISK/CATALOG.TXT: Permission denied (Read-only file system)"},
        OpenCase{"OlderCatalogOnAReadOnlyDisk", {"LIST.LST", "DISK/OLD.TXT"}, Nothing, 70,
                 "feldo: DISK/OLD.TXT: Permission denied (Read-only file system)"},
        OpenCase{"FileListOnAReadOnlyDisk", {"DISK/LIST.LST", "CATALOG.TXT"}, Nothing, 0, ""},
        OpenCase{"CatalogIsADirectory", kConvert,
                 [](const ScratchDir& dir) {
                   std::filesystem::create_directory(dir / "CATALOG.TXT");
                   WriteFile(dir / "CATALOG.TXT/INSIDE.TXT", "kept\r\n");
                 },
                 75, "feldo: CATALOG.TXT: Path/File access error (Is a directory)"},
        OpenCase{"CatalogInAMissingDirectory", {"LIST.LST", "NODIR/CATALOG.TXT"}, Nothing, 76,
                 "feldo: NODIR/CATALOG.TXT: Path not found"},
        OpenCase{"CatalogBelowAFile", {"LIST.LST", "LIST.LST/CATALOG.TXT"}, Nothing, 76,
                 "feldo: LIST.LST/CATALOG.TXT: Path not found (Not a directory)"},
        OpenCase{"CatalogNamesADirectory", {"LIST.LST", "SUB/"},
                 [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "SUB"); },
                 75, "feldo: SUB/: Path/File access error (Is a directory)"},
        OpenCase{"CatalogWithATrailingSeparator", {"LIST.LST", "CATALOG.TXT/"}, Nothing, 75,
                 "feldo: CATALOG.TXT/: Path/File access error (Is a directory)"},
        OpenCase{"FileListIsADirectory",
                 {"LISTS", "CATALOG.TXT"},
                 [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "LISTS"); },
                 75, "feldo: LISTS: Path/File access error (Is a directory)"},
        OpenCase{"FileListInAMissingDirectory", {"NODIR/LIST.LST", "CATALOG.TXT"}, Nothing, 76,
                 "feldo: NODIR/LIST.LST: Path not found"},
        OpenCase{"FileListIsMissing", {"MISSING.LST", "CATALOG.TXT"}, Nothing, 53,
                 "feldo: MISSING.LST: File not found"},
        OpenCase{"CatalogIsALinkToItself",
                 {"LIST.LST", "LOOP.TXT"},
                 [](const ScratchDir& dir) {
                   std::filesystem::create_symlink("LOOP.TXT", dir / "LOOP.TXT");
                 },
                 64, "feldo: LOOP.TXT: Bad file name (Too many levels of symbolic links)"},
        OpenCase{"FileListIsADanglingLink",
                 {"GONE.LST", "CATALOG.TXT"},
                 [](const ScratchDir& dir) {
                   std::filesystem::create_symlink("NOWHERE.LST", dir / "GONE.LST");
                 },
                 53, "feldo: GONE.LST: File not found"},
        // Several names that differ in letter case alone, none of them the
        // one typed: which was meant is not guessed.
        OpenCase{"FileListMatchesSeveralNames",
                 {"list.lst", "CATALOG.TXT"},
                 [](const ScratchDir& dir) { WriteFile(dir / "List.Lst", "other\r\n"); },
                 53,
                 "feldo: list.lst: File not found (several names differ from \"list.lst\" in "
                 "letter case alone)"}),
    [](const auto& p) { return std::string(p.param.name); });

// --- A catalog name that leads to the file list -------------------------------

constexpr int kFileAlreadyOpen = 55;

struct SameFileCase {
  const char* name;
  const char* on_disk;  // the file list's name in the directory
  std::function<std::vector<std::string>(const ScratchDir&)> args;
  std::function<void(const ScratchDir&)> prepare;
  // Refused as the open file list; a path the system cannot walk fails
  // before it could lead anywhere.
  int status = kFileAlreadyOpen;
};

void PrintTo(const SameFileCase& c, std::ostream* os) {
  *os << c.name;
}

std::function<std::vector<std::string>(const ScratchDir&)> Args(std::vector<std::string> args) {
  return [args](const ScratchDir&) { return args; };
}

// The scratch directory's name on its own, as the last part of its path.
std::string LastPart(const ScratchDir& dir) {
  return std::filesystem::path(dir.path()).filename().string();
}

class CatalogNamesTheFileList : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(CatalogNamesTheFileList, IsRefusedAndTheFileListStaysByteForByte) {
  const SameFileCase& c = GetParam();
  ScratchDir dir;
  // Bytes that would show any change: every kind of line end, NUL, Ctrl-Z.
  const std::string list =
      GeneratedList(30) + std::string("LAST.ZIP\r\n\n\r\0X\x1a", 15) + "after the end\r\n";
  WriteFile(dir / c.on_disk, list);
  c.prepare(dir);
  const std::vector<std::string> before = Tree(dir.path());
  const std::string identity = Identity(dir / c.on_disk);

  const std::vector<std::string> args = c.args(dir);
  RedirectedRun run = RunRedirected(Feldo(dir, args));

  EXPECT_EQ(run.status, c.status) << run.err;
  const std::string catalog = args.size() == 1 ? args[0] : args[1];
  if (c.status == kFileAlreadyOpen) {
    EXPECT_EQ(run.err.rfind("feldo: " + catalog + ": File already open (the same file as ", 0), 0u)
        << run.err;
  }
  EXPECT_EQ(run.out, UsageOnly());
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(ReadFile(dir / c.on_disk) == list) << "the file list changed";
  EXPECT_EQ(Identity(dir / c.on_disk), identity);
  EXPECT_EQ(Tree(dir.path()), before) << "nothing is created";
}

INSTANTIATE_TEST_SUITE_P(
    Names, CatalogNamesTheFileList,
    ::testing::Values(
        SameFileCase{"LowerCaseOnDiskMixedCaseTyped", "list.lst", Args({"list.lst", "List.Lst"}),
                     Nothing},
        SameFileCase{"DefaultFileListNamedAsTheCatalog", "files.lst", Args({"FILES.LST"}), Nothing},
        SameFileCase{"WrittenOutPath", "LIST.LST",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{"LIST.LST", dir / "list.lst"};
                     },
                     Nothing},
        SameFileCase{"WrittenOutPathWithBackslashes", "LIST.LST",
                     [](const ScratchDir& dir) {
                       std::string path = dir / "LIST.LST";
                       std::replace(path.begin(), path.end(), '/', '\\');
                       return std::vector<std::string>{"LIST.LST", path};
                     },
                     Nothing},
        SameFileCase{"FileListWrittenOutCatalogShort", "LIST.LST",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{dir / "LIST.LST", "list.lst"};
                     },
                     Nothing},
        SameFileCase{"ThroughDotDot", "LIST.LST", Args({"LIST.LST", "SUB/../LIST.LST"}),
                     [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "SUB"); }},
        SameFileCase{"ThroughDotDotOfAMissingDirectory", "LIST.LST",
                     Args({"LIST.LST", "NOSUCH/../list.lst"}), Nothing, 76},
        SameFileCase{
            "UpAndBackIntoTheDirectory", "LIST.LST",
            [](const ScratchDir& dir) {
              return std::vector<std::string>{"LIST.LST", "../" + LastPart(dir) + "/LIST.LST"};
            },
            Nothing},
        SameFileCase{"SymbolicLink", "LIST.LST", Args({"LIST.LST", "LINK.TXT"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink("LIST.LST", dir / "LINK.TXT");
                     }},
        SameFileCase{"SymbolicLinkInOtherLetterCase", "LIST.LST", Args({"LIST.LST", "link.txt"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink("LIST.LST", dir / "LINK.TXT");
                     }},
        SameFileCase{"AbsoluteSymbolicLink", "LIST.LST", Args({"LIST.LST", "LINK.TXT"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink(dir / "LIST.LST", dir / "LINK.TXT");
                     }},
        SameFileCase{"FileListThroughTheLink", "LIST.LST", Args({"LINK.LST", "LIST.LST"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink("LIST.LST", dir / "LINK.LST");
                     }},
        SameFileCase{"LinkedDirectory", "LIST.LST", Args({"LIST.LST", "HERE/LIST.LST"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_directory_symlink(".", dir / "HERE");
                     }},
        // The list is the program's first file after its standard three.
        SameFileCase{"ItsOwnDescriptorLink", "LIST.LST", Args({"LIST.LST", "/dev/fd/3"}), Nothing},
        SameFileCase{"HardLink", "LIST.LST", Args({"LIST.LST", "HARD.TXT"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_hard_link(dir / "LIST.LST", dir / "HARD.TXT");
                     }}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Names the host allows, and names refused ----------------------------------

// Dots anywhere, the characters of long names, doubled slashes and ".." at
// the root are ordinary names here: each converts the list into its catalog.
struct AcceptedCase {
  const char* name;
  std::function<std::vector<std::string>(const ScratchDir&)> args;
  const char* list;     // where the file list is written, below the directory
  const char* catalog;  // where the catalog must end up
};

void PrintTo(const AcceptedCase& c, std::ostream* os) {
  *os << c.name;
}

std::string AboveTheRoot() {
  std::string path;
  for (int i = 0; i < 64; ++i) path += "../";
  return path;
}

class AcceptedName : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedName, ConvertsIntoTheCatalogOfThatName) {
  const AcceptedCase& c = GetParam();
  ScratchDir dir;
  const std::string list = GeneratedList(10);
  std::filesystem::create_directories(std::filesystem::path(dir / c.list).parent_path());
  WriteFile(dir / c.list, list);

  RedirectedRun run = RunRedirected(Feldo(dir, c.args(dir)));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Completed());
  EXPECT_TRUE(Exists(dir / c.catalog)) << "no catalog at " << c.catalog;
  if (Exists(dir / c.catalog)) {
    EXPECT_TRUE(ReadFile(dir / c.catalog) == model::catalogFor(list));
  }
  EXPECT_EQ(ReadFile(dir / c.list), list);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedName,
    ::testing::Values(
        AcceptedCase{"DotDirectory", Args({".bbs/files.lst", "out.cat"}), ".bbs/files.lst",
                     "out.cat"},
        AcceptedCase{"SeveralDots", Args({"files.1995.lst", "files.cat"}), "files.1995.lst",
                     "files.cat"},
        AcceptedCase{"Brackets", Args({"area[1].lst", "a.cat"}), "area[1].lst", "a.cat"},
        AcceptedCase{"LeadingDot", Args({"in.lst", ".catalog"}), "in.lst", ".catalog"},
        AcceptedCase{"TwoDotsInTheCatalog", Args({"in.lst", "CATALOG.TXT.GZ"}), "in.lst",
                     "CATALOG.TXT.GZ"},
        AcceptedCase{"PlusCommaSemicolonEquals", Args({"in.lst", "a+b,c;d=e.txt"}), "in.lst",
                     "a+b,c;d=e.txt"},
        AcceptedCase{"DoubledSlash",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{dir.path() + "//sub/files.lst", "out.cat"};
                     },
                     "sub/files.lst", "out.cat"},
        AcceptedCase{"DoubledBackslash", Args({"sub\\\\files.lst", "sub\\\\x.cat"}),
                     "sub/files.lst", "sub/x.cat"},
        AcceptedCase{"DotDotAboveTheRootStaysThere",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{AboveTheRoot() + dir.path() + "/in.lst",
                                                       "/.." + dir.path() + "/out.cat"};
                     },
                     "in.lst", "out.cat"},
        // ".." after a symbolic link goes where the system goes: to the
        // directory above the one the link leads to.
        AcceptedCase{"DotDotAfterASymbolicLink",
                     [](const ScratchDir& dir) {
                       std::filesystem::create_directories(dir / "real/deep");
                       std::filesystem::create_directory_symlink("real/deep", dir / "link");
                       return std::vector<std::string>{"link/../in.lst", "link/../out.cat"};
                     },
                     "real/in.lst", "real/out.cat"}),
    [](const auto& p) { return std::string(p.param.name); });

// What would change what a name does, or what no file system here can hold:
// refused before anything is opened, with the reason on standard error.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;  // the line on standard error, without its line end
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLongPart = std::string(300, 'N');  // longer than a name may be
std::string PathLongerThanTheLimit() {
  std::string path;
  while (path.size() <= PATH_MAX) path += "DIR/";
  return path + "CATALOG.TXT";
}
const std::string kTooLong = ": Bad file name (longer than " + std::to_string(PATH_MAX - 1) +
                             " bytes)";
const std::string kControl = ": Bad file name (a name may not hold control characters)";
std::string MayNotHold(const std::string& name, const std::string& character) {
  return "feldo: " + name + ": Bad file name (a name may not hold \"" + character + "\")";
}
std::string DosDevice(const std::string& name) {
  return "feldo: " + name + ": Device unavailable (\"" + name.substr(0, 5) +
         "\" names a DOS device)";
}

class RefusedName : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedName, IsRefusedWithItsReasonAndNothingIsCreated) {
  const RefusedCase& c = GetParam();
  ScratchDir dir;
  const std::string list = GeneratedList(10);
  WriteFile(dir / "LIST.LST", list);
  WriteFile(dir / "files.lst", list);

  RedirectedRun run = RunRedirected(Feldo(dir, c.args));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.err + "\n");
  EXPECT_EQ(run.out, UsageOnly());
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(Tree(dir.path()),
            (std::vector<std::string>{"LIST.LST " + std::to_string(list.size()),
                                      "files.lst " + std::to_string(list.size())}))
      << "nothing is created";
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    ::testing::Values(
        RefusedCase{"PrinterPrefix", {"LIST.LST", "LPT1:x"}, 68, DosDevice("LPT1:x")},
        RefusedCase{"ConsolePrefixInLowerCase", {"LIST.LST", "cons:"}, 68, DosDevice("cons:")},
        RefusedCase{"SerialPrefix", {"LIST.LST", "COM2:CATALOG.TXT"}, 68,
                    DosDevice("COM2:CATALOG.TXT")},
        RefusedCase{"KeyboardPrefixAsTheOnlyName", {"kybd:"}, 68, DosDevice("kybd:")},
        RefusedCase{"PipePrefixAsTheFileList", {"PIPE:LIST", "CATALOG.TXT"}, 68,
                    DosDevice("PIPE:LIST")},
        RefusedCase{"DriveLetter", {"LIST.LST", "C:CATALOG.TXT"}, 64,
                    MayNotHold("C:CATALOG.TXT", ":")},
        RefusedCase{"Asterisk", {"LIST.LST", "*.TXT"}, 64, MayNotHold("*.TXT", "*")},
        RefusedCase{"QuestionMark", {"LIST.LST", "CATALOG?.TXT"}, 64,
                    MayNotHold("CATALOG?.TXT", "?")},
        RefusedCase{"WildcardFileList", {"*.LST", "CATALOG.TXT"}, 64, MayNotHold("*.LST", "*")},
        RefusedCase{"ControlByte", {"LIST.LST", "CAT\x01LOG.TXT"}, 64,
                    "feldo: CAT\\x01LOG.TXT" + kControl},
        RefusedCase{"EscapeSequence", {"LIST.LST", "\x1b[2J\x1b]0;x\x07"}, 64,
                    "feldo: \\x1b[2J\\x1b]0;x\\x07" + kControl},
        RefusedCase{"NewLine", {"LIST.LST", "CATALOG\n.TXT"}, 64, "feldo: CATALOG\\x0a.TXT" + kControl},
        RefusedCase{"Tab", {"LIST.LST", "CATALOG\t.TXT"}, 64, "feldo: CATALOG\\x09.TXT" + kControl},
        RefusedCase{"DoubleQuote", {"LIST.LST", "\"[A]\".TXT"}, 64,
                    "feldo: \"[A]\".TXT: Bad file name (a name may not hold a double quote)"},
        RefusedCase{"RedirectionSigns", {"LIST.LST", "<A>=B"}, 64, MayNotHold("<A>=B", "<")},
        RefusedCase{"VerticalBar", {"LIST.LST", "A|B"}, 64, MayNotHold("A|B", "|")},
        RefusedCase{"EmptyCatalogName", {"LIST.LST", ""}, 52, "feldo: \"\": Bad file name or number"},
        RefusedCase{"PartLongerThanANameMayBe", {"LIST.LST", kLongPart}, 64,
                    "feldo: " + kLongPart + ": Bad file name (File name too long)"},
        RefusedCase{"PathLongerThanTheLimit", {"LIST.LST", PathLongerThanTheLimit()}, 64,
                    "feldo: " + PathLongerThanTheLimit() + kTooLong},
        RefusedCase{"AbsolutePathLongerThanTheLimit", {"LIST.LST", "/" + PathLongerThanTheLimit()},
                    64, "feldo: /" + PathLongerThanTheLimit() + kTooLong},
        RefusedCase{"FileListLongerThanTheLimit", {PathLongerThanTheLimit(), "CATALOG.TXT"}, 64,
                    "feldo: " + PathLongerThanTheLimit() + kTooLong},
        // A first word like an option is no name; the line says how to give
        // a file of such a name.
        RefusedCase{"UnknownOption", {"--frob"}, 64,
                    "feldo: --frob: Bad file name (no such option; for a file, write ./--frob)"},
        RefusedCase{"UnknownOptionBeforeAName", {"-x", "CATALOG.TXT"}, 64,
                    "feldo: -x: Bad file name (no such option; for a file, write ./-x)"},
        RefusedCase{"HelpBeforeAName", {"--help", "CATALOG.TXT"}, 64,
                    "feldo: --help: Bad file name (no such option; for a file, write ./--help)"}),
    [](const auto& p) { return std::string(p.param.name); });

// The words users type first: help shows the usage screen and ends well,
// the version is one line; neither opens or writes anything.
struct WordCase {
  const char* name;
  std::vector<std::string> args;
  std::string (*out)();
};

void PrintTo(const WordCase& c, std::ostream* os) {
  *os << c.name;
}

std::string VersionLine() {
  return std::string("feldo ") + FELDO_VERSION + "\n";
}

class FirstWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(FirstWords, AnswerWithoutTouchingAFile) {
  ScratchDir dir;
  WriteFile(dir / "files.lst", GeneratedList(10));
  const std::vector<std::string> before = Tree(dir.path());

  RedirectedRun run = RunRedirected(Feldo(dir, GetParam().args));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().out());
  EXPECT_EQ(Tree(dir.path()), before) << "nothing is created";
}

INSTANTIATE_TEST_SUITE_P(Words, FirstWords,
                         ::testing::Values(WordCase{"LongHelp", {"--help"}, UsageOnly},
                                           WordCase{"ShortHelp", {"-h"}, UsageOnly},
                                           WordCase{"QuestionMark", {"-?"}, UsageOnly},
                                           WordCase{"SlashQuestionMark", {"/?"}, UsageOnly},
                                           WordCase{"Version", {"--version"}, VersionLine}),
                         [](const auto& p) { return std::string(p.param.name); });

// Where letter case tells names apart, the catalog is the file of exactly
// the name typed: a file whose name differs in letter case alone is not
// touched. The file list is read forgivingly: the exact name, else the only
// one in another letter case.
TEST(LetterCase, CatalogLeavesAFileOfAnotherLetterCaseAlone) {
  ScratchDir dir;
  const std::string list = GeneratedList(10);
  WriteFile(dir / "in.lst", list);
  WriteFile(dir / "NOTES.TXT", "the user's own notes\r\n");

  RedirectedRun run = RunRedirected(Feldo(dir, {"IN.LST", "notes.txt"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "NOTES.TXT"), "the user's own notes\r\n");
  EXPECT_TRUE(ReadFile(dir / "notes.txt") == model::catalogFor(list));
}

TEST(LetterCase, FileListIsTheExactNameBeforeAnyOther) {
  ScratchDir dir;
  const std::string exact = GeneratedList(10);
  WriteFile(dir / "list.lst", exact);
  WriteFile(dir / "LIST.LST", GeneratedList(20));
  WriteFile(dir / "List.Lst", GeneratedList(30));

  RedirectedRun run = RunRedirected(Feldo(dir, {"list.lst", "out.cat"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile(dir / "out.cat") == model::catalogFor(exact));
}

// --- Signals in the middle of a conversion --------------------------------------

struct SignalCase {
  const char* name;
  int sig;
  // Whether the program is busy converting when the signal comes (the test
  // keeps the pipe full), or waiting for the rest of a line.
  bool busy;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class InterruptedConversion : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedConversion, CatalogEndsOnAWholeLineAndTerminalIsGivenBack) {
  const SignalCase& c = GetParam();
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  // A stream of lines, and for the waiting case half a line after them.
  const std::string list = c.busy ? GeneratedList(400000) : GeneratedList(600) + "HALF.ZIP    ";
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  term.start(Feldo(dir, kConvert));
  size_t sent = 0;
  const size_t enough = c.busy ? 4 * 1024 * 1024 : list.size();
  EXPECT_TRUE(term.pump_until([&] {
    sent = fifo.feed(list, sent);
    return sent >= enough && term.text(kLabelRow, 1, 10) == kLabel;
  })) << term.dump();
  term.send_signal(c.sig);
  EXPECT_EQ(term.wait(), 128 + c.sig);
  EXPECT_FALSE(term.timed_out());

  const std::string catalog = ReadFile(dir / "CATALOG.TXT");
  if (c.busy) {
    EXPECT_FALSE(catalog.empty()) << "the program had converted lines";
  }
  EXPECT_TRUE(IsCatalogOfFirstLines(catalog, list.substr(0, sent)));
  EXPECT_TRUE(Shows(term, kLabelRow, 1, kLabel, kLightRed));
  EXPECT_FALSE(AnyRowShows(term, "Done!")) << term.dump();
  EXPECT_FALSE(AnyRowShows(term, "Syntax:")) << "an interrupt is no failure" << term.dump();
  ExpectTerminalGivenBack(term, kLabelRow + 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedConversion,
                         ::testing::Values(SignalCase{"SigintWhileBusy", SIGINT, true},
                                           SignalCase{"SigtermWhileBusy", SIGTERM, true},
                                           SignalCase{"SighupWhileBusy", SIGHUP, true},
                                           SignalCase{"SigintInsideALine", SIGINT, false},
                                           SignalCase{"SigtermInsideALine", SIGTERM, false},
                                           SignalCase{"SighupInsideALine", SIGHUP, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A file list of endless NUL bytes (a device, or a damaged file of zeros)
// makes one line that never ends, as NULs are dropped: an interrupt must
// still end the run.
class InterruptedEndlessLine : public ::testing::TestWithParam<bool> {};

TEST_P(InterruptedEndlessLine, EndsBySignal) {
  const bool on_disk = GetParam();
  ScratchDir dir;
  std::string list = "/dev/zero";
  if (on_disk) {
    // A terabyte of zeros that take no room: far more than can be read
    // before the signal comes.
    list = "ZEROS.LST";
    WriteFile(dir / list, "");
    if (truncate((dir / list).c_str(), off_t{1} << 40) != 0) {
      GTEST_SKIP() << "this file system holds no sparse file of a terabyte";
    }
  }
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  term.start(Feldo(dir, {list, "CATALOG.TXT"}));
  EXPECT_TRUE(term.pump_until([&] { return term.text(kLabelRow, 1, 10) == kLabel; }))
      << term.dump();
  term.send_signal(SIGINT);
  EXPECT_EQ(term.wait(Millis(10000)), 128 + SIGINT);
  EXPECT_FALSE(term.timed_out()) << "the interrupt was not acted on";

  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), "");
  EXPECT_FALSE(AnyRowShows(term, "Syntax:")) << term.dump();
  ExpectTerminalGivenBack(term, kLabelRow + 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Lists, InterruptedEndlessLine, ::testing::Bool(), [](const auto& p) {
  return std::string(p.param ? "SparseFileOfZeros" : "DevZero");
});

// The terminal itself goes away (its window closed): the program gets
// SIGHUP and can no longer write to it, and still keeps the catalog whole.
TEST(HungUpTerminal, EndsWithSighupAndTheCatalogEndsOnAWholeLine) {
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = GeneratedList(400000);
  PtyTerminal term;

  term.start(Feldo(dir, kConvert));
  size_t sent = 0;
  EXPECT_TRUE(term.pump_until([&] {
    sent = fifo.feed(list, sent);
    return sent >= 2 * 1024 * 1024 && AnyRowShows(term, "working");
  })) << term.dump();
  term.hang_up();
  EXPECT_EQ(term.wait(), 128 + SIGHUP);
  EXPECT_FALSE(term.timed_out());

  const std::string catalog = ReadFile(dir / "CATALOG.TXT");
  EXPECT_FALSE(catalog.empty());
  EXPECT_TRUE(IsCatalogOfFirstLines(catalog, list.substr(0, sent)));
}

// --- Stopped and continued (Ctrl-Z at the shell) ------------------------------------

// Ctrl-Z: the terminal is given back while the program is stopped, the shell
// writes on it, and `fg` (SIGCONT) lets the program go on below the shell's
// lines; or the program is ended while stopped.

enum class AfterStop { kContinue, kTerminate };

class StoppedConversion : public ::testing::TestWithParam<AfterStop> {};

TEST_P(StoppedConversion, GivesTheTerminalBackWhileStopped) {
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = GeneratedList(60000);
  const size_t first_part = list.size() / 3;
  PtyTerminal term;
  PrepareScreen(term, kStartRow);
  Launch launch = Feldo(dir, kConvert);
  launch.job_control = true;

  term.start(launch);
  size_t sent = 0;
  EXPECT_TRUE(term.pump_until([&] {
    sent = fifo.feed(list, sent);
    return sent >= first_part && term.text(kLabelRow, 1, 10) == kLabel;
  })) << term.dump();
  EXPECT_FALSE(term.cursor_visible());

  term.send_signal(SIGTSTP);
  ASSERT_EQ(term.wait_for_stop(), SIGTSTP) << "the program did not stop" << term.dump();
  // Whatever it sent before it stopped: the last of it shows the cursor.
  EXPECT_TRUE(term.pump_until([&] { return term.cursor_visible(); }, Millis(10000)))
      << "stopped with the cursor hidden" << term.dump();
  EXPECT_TRUE(Shows(term, kLabelRow, 1, kLabel, kLightRed));
  // Default attributes, whole-screen scrolling, the cursor where the next
  // line goes: the shell can write its lines. (This scrolls the screen.)
  ExpectTerminalGivenBack(term, kLabelRow + 1, 1);

  // The shell writes its lines meanwhile (`echo A; echo B`, then `fg`), from
  // the cursor on the last row: the whole screen scrolls.
  const std::vector<std::string> shell = {"$ echo A; echo B", "A", "B", "$ fg",
                                          "feldo LIST.LST CATALOG.TXT"};
  for (const std::string& line : shell) term.feed(line + "\r\n");
  const int shell_end = term.rows() - 1;  // the row of the last line
  const size_t sent_before_going_on = term.received().size();

  if (GetParam() == AfterStop::kTerminate) term.send_signal(SIGTERM);  // waits while stopped
  term.send_signal(SIGCONT);

  if (GetParam() == AfterStop::kContinue) {
    EXPECT_TRUE(term.wait_for_continue()) << term.dump();
    EXPECT_TRUE(term.pump_until([&] { return !term.cursor_visible(); }, Millis(10000)))
        << "the terminal was not taken again" << term.dump();
    EXPECT_TRUE(term.pump_until([&] {
      sent = fifo.feed(list, sent);
      return sent == list.size();
    })) << term.dump();
    fifo.close_writer();
    EXPECT_EQ(term.wait(), 0);
    EXPECT_FALSE(term.timed_out());
    const std::string catalog = ReadFile(dir / "CATALOG.TXT");
    EXPECT_TRUE(catalog == model::catalogFor(list))
        << "the catalog is not complete and right (" << catalog.size() << " bytes)";
    // Taken again, the program goes on from the cursor, below the shell's
    // lines, as it starts on the last row: the progress row, then the
    // completion line over it and an empty line. Nothing is drawn over the
    // shell's lines.
    Flow after(term.rows(), term.rows());
    after.print().print();
    for (size_t i = 0; i < shell.size(); ++i) {
      const int row = after.moved(shell_end - static_cast<int>(shell.size() - 1 - i));
      EXPECT_EQ(term.row_text(row), shell[i]) << term.dump();
    }
    const int done = after.row_of(0);
    EXPECT_EQ(done, after.moved(shell_end) + 1);
    EXPECT_TRUE(Shows(term, done, 1, kDone, kLightGreen));
    EXPECT_EQ(term.row_text(done + 1), "") << term.dump();
    PutStatusTextBack(term);
    ExpectTerminalGivenBack(term, after.print_row(), 1);
  } else {
    EXPECT_EQ(term.wait(), 128 + SIGTERM);
    EXPECT_FALSE(term.timed_out());
    EXPECT_TRUE(IsCatalogOfFirstLines(ReadFile(dir / "CATALOG.TXT"), list.substr(0, sent)));
    EXPECT_FALSE(AnyRowShows(term, "Done!")) << term.dump();
    // Ended before it went on: the terminal stays as it was given back, with
    // the cursor where the shell left it.
    EXPECT_EQ(term.received().substr(sent_before_going_on), "");
    PutStatusTextBack(term);
    ExpectTerminalGivenBack(term, term.rows(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(JobControl, StoppedConversion,
                         ::testing::Values(AfterStop::kContinue, AfterStop::kTerminate),
                         [](const auto& p) {
                           return std::string(p.param == AfterStop::kContinue
                                                  ? "ContinuedGoesOnUnharmed"
                                                  : "TerminatedWhileStopped");
                         });

// --- Pipes and devices ----------------------------------------------------------

TEST(PipedFileList, FromStandardInput) {
  ScratchDir dir;
  const std::string list = GeneratedList(5000);  // more than a pipe holds
  Launch launch = Feldo(dir, {"/dev/stdin", "CATALOG.TXT"});
  launch.input = list;

  RedirectedRun run = RunRedirected(launch);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Completed());
  EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list));
}

TEST(PipedFileList, EmptyStandardInputIsAnEmptyFileList) {
  ScratchDir dir;
  Launch launch = Feldo(dir, {"/dev/stdin", "CATALOG.TXT"});
  launch.input = "";

  RedirectedRun run = RunRedirected(launch);

  EXPECT_EQ(run.status, 62) << run.err;
  EXPECT_EQ(run.err, "feldo: /dev/stdin: Input past end of file (nothing to read)\n");
  EXPECT_EQ(run.out, UsageAfterLabel());
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), "");
}

TEST(PipedFileList, FromAFifo) {
  ScratchDir dir;
  // A Ctrl-Z in a pipe ends the file list as in a disk file.
  const std::string list = GeneratedList(5000) +
                           "\x1a"
                           "never read\r\n";
  FifoPeer writer(dir / "LIST.LST", FifoPeer::kWriter, list);

  RedirectedRun run = RunRedirected(Feldo(dir, kConvert));
  writer.finish();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Completed());
  EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list));
}

TEST(PipedCatalog, IntoAFifoReadToTheEnd) {
  ScratchDir dir;
  const std::string list = GeneratedList(5000);
  WriteFile(dir / "LIST.LST", list);
  FifoPeer reader(dir / "CATALOG.TXT", FifoPeer::kReader);

  RedirectedRun run = RunRedirected(Feldo(dir, kConvert));
  const std::string catalog = reader.finish();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Completed());
  EXPECT_TRUE(catalog == model::catalogFor(list)) << catalog.size() << " bytes";
}

TEST(PipedCatalog, WhoseReaderLeavesIsAFailure) {
  ScratchDir dir;
  const std::string list = GeneratedList(20000);  // a catalog of several buffers
  WriteFile(dir / "LIST.LST", list);
  FifoPeer reader(dir / "CATALOG.TXT", FifoPeer::kReader, "", 100);

  RedirectedRun run = RunRedirected(Feldo(dir, kConvert));
  const std::string catalog = reader.finish();

  EXPECT_EQ(run.status, 57) << run.err;
  EXPECT_EQ(run.err, "feldo: CATALOG.TXT: Device I/O error (Broken pipe)\n");
  EXPECT_EQ(run.out, UsageAfterLabel());
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(catalog, model::catalogFor(list).substr(0, 100));
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
}

struct DeviceCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string (*out)();
  bool empty_catalog;  // CATALOG.TXT is made and stays empty
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class Devices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(Devices, AreReadAndWrittenAsDevices) {
  const DeviceCase& c = GetParam();
  ScratchDir dir;
  const std::string list = GeneratedList(300);
  WriteFile(dir / "LIST.LST", list);

  RedirectedRun run = RunRedirected(Feldo(dir, c.args));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, c.out());
  EXPECT_FALSE(run.timed_out);
  if (c.empty_catalog) {
    EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), "");
  }
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
  // Root could replace a device by a file; the program must not.
  EXPECT_TRUE(IsCharacterDevice("/dev/null", 1, 3));
  EXPECT_TRUE(IsCharacterDevice("/dev/full", 1, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Devices,
    ::testing::Values(
        DeviceCase{"CatalogIsDevNull", {"LIST.LST", "/dev/null"}, 0, "", Completed, false},
        DeviceCase{"CatalogIsDevFull", {"LIST.LST", "/dev/full"}, 57,
                   "feldo: /dev/full: Device I/O error\n", UsageAfterLabel, false},
        DeviceCase{"FileListIsDevNull", {"/dev/null", "CATALOG.TXT"}, 62,
                   "feldo: /dev/null: Input past end of file (nothing to read)\n", UsageAfterLabel,
                   true}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Signals while an opening waits ----------------------------------------------

// Whether the process is inside the system call that opens a file (waiting
// for the other end of a FIFO); nothing when the system does not tell.
std::optional<bool> BlockedInOpen(pid_t pid) {
  std::string call;
  try {
    call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  return call.rfind(std::to_string(SYS_openat) + " ", 0) == 0;
}

struct OpeningCase {
  const char* name;
  bool list_is_fifo;  // else the catalog is a FIFO that no one reads
  int sig;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
  *os << c.name;
}

class InterruptedOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(InterruptedOpening, EndsBySignalBelowTheBanner) {
  const OpeningCase& c = GetParam();
  ScratchDir dir;
  const std::string list = GeneratedList(20);
  if (c.list_is_fifo) {
    ASSERT_EQ(mkfifo((dir / "LIST.LST").c_str(), 0600), 0);
  } else {
    WriteFile(dir / "LIST.LST", list);
    ASSERT_EQ(mkfifo((dir / "CATALOG.TXT").c_str(), 0600), 0);
  }
  const std::vector<std::string> before = Tree(dir.path());
  PtyTerminal term;
  PrepareScreen(term, kStartRow);

  term.start(Feldo(dir, kConvert));
  std::optional<bool> blocked;
  term.pump_until([&] {
    blocked = BlockedInOpen(term.child_pid());
    return !blocked || *blocked;
  });
  if (!blocked) GTEST_SKIP() << "the system does not tell which call a process is in";
  ASSERT_TRUE(*blocked) << term.dump();
  term.send_signal(c.sig);
  EXPECT_EQ(term.wait(), 128 + c.sig);
  EXPECT_FALSE(term.timed_out()) << "the opening went on waiting";

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines);
  ExpectLines(term, flow, 0, BannerLines());
  EXPECT_FALSE(AnyRowShows(term, "working")) << term.dump();
  EXPECT_FALSE(AnyRowShows(term, "Syntax:")) << "an interrupt is no failure" << term.dump();
  EXPECT_EQ(Tree(dir.path()), before) << "nothing is created or replaced";
  if (!c.list_is_fifo) {
    EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
  }
  ExpectTerminalGivenBack(term, flow.print_row(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedOpening,
    ::testing::Values(OpeningCase{"SigintWhileTheFileListWaitsForAWriter", true, SIGINT},
                      OpeningCase{"SigtermWhileTheFileListWaitsForAWriter", true, SIGTERM},
                      OpeningCase{"SigintWhileTheCatalogWaitsForAReader", false, SIGINT},
                      OpeningCase{"SighupWhileTheCatalogWaitsForAReader", false, SIGHUP}),
    [](const auto& p) { return std::string(p.param.name); });

// --- Terminals the program must live with --------------------------------------

// Started in the background (`feldo ... &` at an interactive shell), the
// program may write to the terminal but not ask it anything: it must not
// stop for that, and it converts the list.
TEST(BackgroundJob, RunsToTheEndWithoutStopping) {
  ScratchDir dir;
  const std::string list = GeneratedList(300);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term;
  Launch launch = Feldo(dir, kConvert);
  launch.job_control = true;
  launch.background = true;

  term.start(launch);
  const int stop = term.wait_for_stop();
  EXPECT_EQ(stop, 0) << "the job stopped, by " << (stop ? sigabbrev_np(stop) : "") << term.dump();
  if (stop != 0) term.send_signal(SIGKILL);
  EXPECT_EQ(term.wait(), 0);

  EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  EXPECT_TRUE(term.cursor_visible()) << term.dump();
}

// A narrow terminal: the progress row does not fit the way it does on 80
// columns, which must not cost the conversion.
class NarrowTerminal : public ::testing::TestWithParam<int> {};

TEST_P(NarrowTerminal, ConvertsTheWholeList) {
  ScratchDir dir;
  const std::string list = GeneratedList(50);
  WriteFile(dir / "LIST.LST", list);
  PtyTerminal term(25, GetParam());
  term.feed(MoveTo(3, 1));

  const int status = term.run(Feldo(dir, kConvert));

  EXPECT_EQ(status, 0) << term.dump();
  EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == model::catalogFor(list)) << "the catalog is not complete";
  EXPECT_FALSE(AnyRowShows(term, "Syntax:")) << term.dump();
  EXPECT_TRUE(term.cursor_visible()) << term.dump();
}

INSTANTIATE_TEST_SUITE_P(Columns, NarrowTerminal, ::testing::Values(60, 40, 16, 10),
                         [](const auto& p) { return std::to_string(p.param) + "Columns"; });

// Standard output that takes nothing: the banner cannot be shown, and the
// program ends before it opens anything.
struct OutputCase {
  const char* name;
  Launch (*launch)(const ScratchDir&);
  int status;
  std::string err;
};

void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedStandardOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RefusedStandardOutput, EndsWithTheFailureAndOpensNothing) {
  ScratchDir dir;
  const std::string list = GeneratedList(20);
  WriteFile(dir / "LIST.LST", list);
  const std::vector<std::string> before = Tree(dir.path());

  RedirectedRun run = RunRedirected(GetParam().launch(dir));

  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(Tree(dir.path()), before) << "nothing is created";
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedStandardOutput,
    ::testing::Values(OutputCase{"Closed",
                                 [](const ScratchDir& dir) {
                                   Launch launch({"/bin/sh", "-c",
                                                  "exec \"$0\" LIST.LST CATALOG.TXT >&-",
                                                  FELDO_BINARY});
                                   launch.cwd = dir.path();
                                   return launch;
                                 },
                                 57,
                                 "feldo: standard output: Device I/O error (Bad file descriptor)\n"},
                      OutputCase{"DevFull",
                                 [](const ScratchDir& dir) {
                                   Launch launch({"/bin/sh", "-c",
                                                  "exec \"$0\" LIST.LST CATALOG.TXT >/dev/full",
                                                  FELDO_BINARY});
                                   launch.cwd = dir.path();
                                   return launch;
                                 },
                                 61, "feldo: standard output: Disk full\n"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
