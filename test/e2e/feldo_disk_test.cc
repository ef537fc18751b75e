// feldo on a full disk, and under the limits that act like one or leave it
// short: a file size limit, too few file handles, too little address space,
// a directory that takes no more entries. The real program runs; the tests
// look at the screen or the exact bytes of standard output, the exit status
// and the files afterwards: the catalog holds what the disk took, the file
// list is untouched and the terminal is given back.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test/e2e/emulation.h"
#include "test/e2e/feldo_checks.h"
#include "test/e2e/tmpfs_disk.h"

namespace feldo::e2e {
namespace {

using cases::operator<<;

// The screen of a run that failed during the conversion or while closing:
// the banner, the label (with whatever star), the usage screen below it.
void expectUsageBelowLabel(const PtyTerminal& term, const Flow& flow) {
  expectLines(term, flow, 0, bannerLines());
  const int row = flow.rowOf(kProgressLine);
  EXPECT_TRUE(shows(term, row, 1, kLabel, kLightRed));
  expectLines(term, flow, kProgressLine + 1, usageLines());
  EXPECT_FALSE(anyRowShows(term, "Done!")) << term.dump();
}

// --- A full disk -------------------------------------------------------------

// The catalog is written beside the file it replaces, and takes its place
// once the run succeeded: a disk that fills leaves the old catalog as it
// was, or none where there was none, and nothing else behind.
struct DiskCase {
  const char* name;
  size_t diskKib;    // the size of the disk that takes the catalog
  size_t fill;       // bytes of another file on it before the run
  size_t older;      // bytes of an older catalog on it before the run
  std::string list;  // the file list
  bool completes;    // whether the catalog fits beside what is there
};

std::vector<DiskCase> diskCases() {
  return {
      // The catalog's first buffer is written out during the conversion and
      // finds no room at all.
      DiskCase{"NoRoomAtTheFirstWrite", 64, 64 * 1024, 0, listWithCatalogOf(1024 * 1024), false},
      // The whole catalog waits until the files are closed, and finds no room.
      DiskCase{"NoRoomAtTheFinalClose", 64, 64 * 1024, 0, listWithCatalogOf(2000), false},
      // The first write, during the conversion, takes part of what it is
      // handed; the disk ends in a line.
      DiskCase{"FullInTheMiddleOfALine", 32, 0, 0, listWithCatalogOf(1024 * 1024), false},
      // A catalog of more than a megabyte, of which everything fits but the
      // last part: the buffers written during the conversion hold its first
      // megabyte (whatever their size, up to 1 MiB), and the disk fills when
      // the rest is written at the close.
      DiskCase{"LastPartDoesNotFitAtTheClose", 1024 + 68, 0, 0, listWithCatalogOf(1100 * 1024),
               false},
      // The catalog takes exactly the whole disk.
      DiskCase{"CatalogFillsTheDiskExactly", 16, 0, 0, listWithCatalogOfExactly(16 * 1024), true},
      // An older catalog stays until the new one is whole: both must fit.
      DiskCase{"OlderCatalogLeavesRoomEnough", 64, 0, 16 * 1024, listWithCatalogOf(40 * 1024),
               true},
      DiskCase{"OlderCatalogLeavesTooLittleRoom", 64, 0, 40 * 1024, listWithCatalogOf(40 * 1024),
               false},
  };
}

class FullDiskOnScreen : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FullDiskOnScreen, KeepsTheOldCatalogUnlessTheNewOneIsWhole) {
  const DiskCase& c = GetParam();
  ScratchDir dir;
  TmpfsDisk disk(dir / "DISK", c.diskKib);
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so a full disk cannot be made";
  }
  if (c.fill > 0) disk.fill("OTHER.DAT", c.fill);
  if (c.older > 0) disk.fill("CATALOG.TXT", c.older);
  const std::string older = c.older > 0 ? readFile(dir / "DISK/CATALOG.TXT") : "";
  const size_t room = disk.freeBytes();
  const std::string catalog = model::catalogFor(c.list);
  ASSERT_EQ(catalog.size() <= room, c.completes) << catalog.size() << " bytes, " << room << " free";
  writeFile(dir / "LIST.LST", c.list);
  const std::vector<std::string> before = treeOf(dir / "DISK");
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  const int status = term.run(feldoIn(dir, {"LIST.LST", "DISK/CATALOG.TXT"}));

  Flow flow(term.rows(), kStartRow);
  if (c.completes) {
    EXPECT_EQ(status, 0);
    flow.print(kBannerLines).print().print();
    expectLines(term, flow, 0, bannerLines());
    EXPECT_TRUE(shows(term, flow.rowOf(kProgressLine), 1, kDone, kLightGreen));
    EXPECT_TRUE(readFile(dir / "DISK/CATALOG.TXT") == catalog) << "the catalog is not whole";
    expectTerminalGivenBack(term, flow.printRow(), 1);
  } else {
    EXPECT_EQ(status, 61);
    flow.print(kBannerLines).print().print(8);
    expectUsageBelowLabel(term, flow);
    EXPECT_EQ(treeOf(dir / "DISK"), before) << "the run left a file behind";
    if (c.older > 0) {
      EXPECT_TRUE(readFile(dir / "DISK/CATALOG.TXT") == older) << "the old catalog changed";
    }
    expectErrorLinesThenTerminalGivenBack(term, flow.printRow(),
                                          {"feldo: DISK/CATALOG.TXT: Disk full"});
  }
  EXPECT_EQ(readFile(dir / "LIST.LST"), c.list);
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskOnScreen, ::testing::ValuesIn(diskCases()), CaseName());

// A read failure first, then the ending's close meets the full disk: that
// second failure is not caught again; its text is printed under the usage
// screen. The status is the number of the first failure, which ended the
// run; standard error has a line for each. The catalog is one that another
// hard link shares, which is written itself rather than replaced, so that
// the ending still writes what waits for it.
class FullDiskWhileEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = std::make_unique<TmpfsDisk>(dir_ / "DISK", 16);
    if (!disk_->mounted()) {
      GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk_->error())
                   << "), so a full disk cannot be made";
    }
    writeFile(dir_ / "DISK/CATALOG.TXT", "");
    std::filesystem::create_hard_link(dir_ / "DISK/CATALOG.TXT", dir_ / "DISK/ALSO.TXT");
    // More than the disk takes, less than one buffer: all of it waits for
    // the close.
    good_ = listWithCatalogOf(24 * 1024);
    ASSERT_GT(model::catalogFor(good_).size(), disk_->freeBytes());
    writeFile(dir_ / "LIST.LST", good_ + kUnreadableLine);
  }
  void expectCatalogCutAtTheDisk() {
    const std::string written = readFile(dir_ / "DISK/CATALOG.TXT");
    EXPECT_EQ(written, model::catalogFor(good_).substr(0, 16 * 1024));
  }

  ScratchDir dir_;
  std::unique_ptr<TmpfsDisk> disk_;
  std::string good_;
  const std::vector<std::string> args_ = {"LIST.LST", "DISK/CATALOG.TXT"};
  const std::string message_ = "Disk full in module FELDO at close";
  // The line too long is the one after the good ones.
  std::vector<std::string> errorLines() const {
    return {"feldo: LIST.LST:" + std::to_string(model::readLines(good_).size() + 1) +
                ": Illegal function call (a line of 32,767 bytes or more)",
            "feldo: DISK/CATALOG.TXT: Disk full"};
  }
};

TEST_F(FullDiskWhileEnding, PrintsTheFailureAfterTheUsageScreen) {
  RedirectedRun run = runRedirected(feldoIn(dir_, args_));

  EXPECT_EQ(run.status, 5) << run.err;
  EXPECT_EQ(run.out, usageAfterLabel() + message_ + "\r\n");
  EXPECT_EQ(run.err, errorLines()[0] + "\n" + errorLines()[1] + "\n");
  expectCatalogCutAtTheDisk();
}

TEST_F(FullDiskWhileEnding, OnATerminalWaitsForAKeyAfterTheFailure) {
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  term.start(feldoIn(dir_, args_));
  // Keep typing until the program has taken a key and ended.
  term.pumpUntil([&] {
    // DEL: at the start of a line the terminal neither echoes nor keeps it,
    // so one typed before the wait begins leaves nothing waiting.
    if (anyRowShows(term, "Hit any key")) term.type("\x7f");
    return false;
  });
  EXPECT_EQ(term.wait(), 5);
  EXPECT_FALSE(term.timedOut()) << "the program did not take a key" << term.dump();

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print(8).print(3);  // usage, message, empty line, prompt
  expectUsageBelowLabel(term, flow);
  const int usageEnd = kProgressLine + 8;
  EXPECT_EQ(term.rowText(flow.rowOf(usageEnd + 1)), message_) << term.dump();
  EXPECT_EQ(term.rowText(flow.rowOf(usageEnd + 2)), "") << term.dump();
  EXPECT_EQ(term.rowText(flow.rowOf(usageEnd + 3)), "Hit any key to return to system")
      << term.dump();
  expectCatalogCutAtTheDisk();
  expectErrorLinesThenTerminalGivenBack(term, flow.printRow(), errorLines());
}

// Keys typed before the prompt (here before the program started) are the
// next command's: the program leaves them and does not wait.
TEST_F(FullDiskWhileEnding, KeysTypedBeforeThePromptAreLeftAndNotWaitedFor) {
  PtyTerminal term;
  prepareScreen(term, kStartRow);
  Launch launch = feldoIn(dir_, args_);
  launch.jobControl = true;
  launch.typedAhead = "ls\r";

  EXPECT_EQ(term.run(launch), 5);
  EXPECT_FALSE(term.timedOut()) << "the program waited for a key" << term.dump();

  EXPECT_EQ(term.unreadInput(), "ls\n");
  EXPECT_TRUE(anyRowShows(term, "Hit any key to return to system")) << term.dump();
  expectCatalogCutAtTheDisk();
  EXPECT_TRUE(term.cursorVisible());
}

// Where no one can answer the prompt, the failure is shown and the run ends
// at once with its status: a job in the background, a terminal that is not
// the program's controlling one, a screen on another terminal than the keys.
TEST_F(FullDiskWhileEnding, WhereNoOneCanAnswerNothingIsWaitedFor) {
  struct Case {
    const char* name;
    std::function<void(Launch&)> adjust;
    bool onTheTerminal;  // the screen is the terminal's (else the other's)
  };
  SecondTerminal other;
  const Case cases[] = {
      {"background job",
       [](Launch& launch) {
         launch.jobControl = true;
         launch.background = true;
       },
       true},
      {"no controlling terminal", [](Launch& launch) { launch.controllingTerminal = false; }, true},
      {"screen on another terminal", [&](Launch& launch) { launch.stdoutPath = other.path(); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyTerminal term;
    prepareScreen(term, kStartRow);
    Launch launch = feldoIn(dir_, args_);
    c.adjust(launch);

    EXPECT_EQ(term.run(launch), 5);
    EXPECT_FALSE(term.timedOut()) << "the program waited for a key" << term.dump();
    const std::string screen = c.onTheTerminal ? term.dump() : other.takeOutput();
    EXPECT_NE(screen.find(message_), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
    expectCatalogCutAtTheDisk();
  }
}

TEST_F(FullDiskWhileEnding, InterruptAtTheKeyPromptEndsTheWait) {
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  term.start(feldoIn(dir_, args_));
  EXPECT_TRUE(term.pumpUntil([&] { return anyRowShows(term, "Hit any key"); })) << term.dump();
  term.sendSignal(SIGINT);
  EXPECT_EQ(term.wait(), 128 + SIGINT);
  EXPECT_FALSE(term.timedOut()) << "the program still waited for a key" << term.dump();

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print(8).print(3);
  expectUsageBelowLabel(term, flow);
  expectCatalogCutAtTheDisk();
  expectTerminalGivenBack(term, flow.printRow(), 1);
}

// --- Limits on the program ---------------------------------------------------

// A limit on the size of the files the program may write (ulimit -f) is a
// full disk too: no catalog is left, and the run ends through the usage
// screen, not by the signal that the limit raises.
bool havePrlimit() {
  return access("/usr/bin/prlimit", X_OK) == 0;
}

Launch withLimit(const ScratchDir& dir, const std::string& limit,
                 const std::vector<std::string>& args) {
  Launch launch({"/usr/bin/prlimit", limit, FELDO_BINARY});
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.cwd = dir.path();
  return launch;
}

constexpr size_t kFileSizeLimit = 32 * 1024;

TEST(FileSizeLimitOnScreen, IsAFullDiskAndTheTerminalIsGivenBack) {
  if (!havePrlimit()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  ScratchDir dir;
  const std::string list = listWithCatalogOf(200 * 1024);
  writeFile(dir / "LIST.LST", list);
  const std::vector<std::string> before = treeOf(dir.path());
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  EXPECT_EQ(term.run(withLimit(dir, "--fsize=" + std::to_string(kFileSizeLimit), kConvert)), 61);

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines).print().print(8);
  expectUsageBelowLabel(term, flow);
  EXPECT_EQ(treeOf(dir.path()), before) << "the run left a file behind";
  expectErrorLinesThenTerminalGivenBack(term, flow.printRow(), {"feldo: CATALOG.TXT: Disk full"});
}

struct LimitCase {
  const char* name;
  std::string limit;  // the prlimit option
  int status;
  std::string err;  // what standard error gets
  std::string (*out)();
  size_t catalogSize;  // what the catalog keeps; SIZE_MAX: it is not made
  // The sanitizers' run-time needs file handles of its own and reports
  // false errors without them: such a case runs in a plain build only.
  bool plainBuildOnly = false;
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

class LimitedResources : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitedResources, EndThroughTheUsageScreen) {
  if (!havePrlimit()) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  const LimitCase& c = GetParam();
  if (c.plainBuildOnly && kSanitized) {
    GTEST_SKIP() << "the sanitizers' run-time cannot work with so few file handles";
  }
  ScratchDir dir;
  const std::string list = listWithCatalogOf(200 * 1024);
  writeFile(dir / "LIST.LST", list);

  RedirectedRun run = runRedirected(withLimit(dir, c.limit, kConvert));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, c.out());
  if (c.catalogSize == SIZE_MAX) {
    EXPECT_FALSE(exists(dir / "CATALOG.TXT"));
  } else {
    EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list).substr(0, c.catalogSize));
  }
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitedResources,
                         ::testing::Values(
                             // Standard input, output and error and the file list take all four.
                             LimitCase{"NoFileHandleLeftForTheCatalog", "--nofile=4", 67,
                                       "feldo: CATALOG.TXT: Too many files (Too many open files)\n",
                                       usageOnly, SIZE_MAX, true},
                             LimitCase{"FileSizeLimit", "--fsize=" + std::to_string(kFileSizeLimit),
                                       61, "feldo: CATALOG.TXT: Disk full\n", usageAfterLabel,
                                       SIZE_MAX}),
                         CaseName());

// Why the address space of a run cannot be limited here, or null.
const char* whyAddressSpaceCannotBeLimited() {
  if (!havePrlimit()) return "prlimit (util-linux) is not installed";
  if (kSanitized) return "the sanitizers' run-time needs far more address space";
  if (runsUnderAnEmulator()) {
    return "under an emulator (qemu-user), whose own process takes the address space";
  }
  return nullptr;
}

// With little address space: from a limit too small to load the program at
// all up to a roomy one, every run that starts converts the whole list, of
// some megabytes; none is killed by an allocation refused.
TEST(LimitedAddressSpace, EveryRunThatStartsConvertsTheWholeList) {
  if (const char* why = whyAddressSpaceCannotBeLimited()) GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string list = listWithCatalogOf(6 * 1024 * 1024);
  writeFile(dir / "LIST.LST", list);
  int converted = 0;
  for (int mib = 4; mib <= 48; mib += mib < 24 ? 1 : 8) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    std::filesystem::remove(dir / "CATALOG.TXT");
    RedirectedRun run =
        runRedirected(withLimit(dir, "--as=" + std::to_string(mib * 1024 * 1024), kConvert));
    constexpr int kCannotLoad = 127;  // the dynamic loader gives up before main
    if (run.status == kCannotLoad) continue;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
    ++converted;
  }
  EXPECT_GT(converted, 0);
}

// Shorter of address space still, on a terminal: a run that starts but
// cannot have the memory it needs (its buffers at their smallest, or what
// the C++ library allocates) ends with 14 and says so, the terminal given
// back (the cursor shown, the whole screen to scroll), and leaves no file
// behind; with a little more it converts the list.
TEST(LimitedAddressSpace, ARunShortOfMemoryEndsWith14AndGivesTheTerminalBack) {
  if (const char* why = whyAddressSpaceCannotBeLimited()) GTEST_SKIP() << why;
  ScratchDir dir;
  const std::string list = listWithCatalogOf(64 * 1024);
  writeFile(dir / "LIST.LST", list);
  const std::vector<std::string> before = treeOf(dir.path());
  int shortOfMemory = 0;
  bool converted = false;
  for (int kib = 2048; kib <= 8192 && !converted; kib += 16) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    PtyTerminal term;
    prepareScreen(term, kStartRow);
    const int status = term.run(withLimit(dir, "--as=" + std::to_string(kib * 1024), kConvert));
    constexpr int kCannotLoad = 127;  // the dynamic loader gives up before main
    if (status == kCannotLoad) continue;
    if (status == 0) {
      converted = true;
      EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
      continue;
    }
    ++shortOfMemory;
    EXPECT_EQ(status, 14) << term.dump();
    EXPECT_TRUE(anyRowShows(term, "Out of string space")) << term.dump();
    EXPECT_EQ(treeOf(dir.path()), before) << "the run left a file behind";
    expectTerminalGivenBack(term, 0, 0);
  }
  EXPECT_TRUE(converted);
  EXPECT_GT(shortOfMemory, 0) << "no limit let the program start and still fall short";
}

// --- A full directory --------------------------------------------------------

// A directory that cannot take one more entry.
TEST(FullDirectory, CatalogCannotBeMade) {
  ScratchDir dir;
  const std::string list = generatedList(20);
  writeFile(dir / "LIST.LST", list);
  TmpfsDisk disk(dir / "DISK", 64, "nr_inodes=2");  // its root and one file
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk.error())
                 << "), so a full directory cannot be made";
  }
  disk.fill("OTHER.DAT", 10);
  const std::vector<std::string> before = treeOf(dir.path());

  RedirectedRun run = runRedirected(feldoIn(dir, {"LIST.LST", "DISK/CATALOG.TXT"}));

  EXPECT_EQ(run.status, 61) << run.err;
  EXPECT_EQ(run.err, "feldo: DISK/CATALOG.TXT: Disk full\n");
  EXPECT_EQ(run.out, usageOnly());
  EXPECT_EQ(treeOf(dir.path()), before);
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
}

}  // namespace
}  // namespace feldo::e2e
