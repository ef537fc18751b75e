// The catalog takes the place of the old one only when the run succeeded:
// a run that fails anywhere, or is interrupted or killed, leaves the old
// catalog byte for byte; two runs at once leave the whole output of one;
// a file list named alone is not taken for the catalog; closed standard
// streams give no file their numbers.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test/e2e/feldo_checks.h"

namespace feldo::e2e {
namespace {

using cases::operator<<;

const std::string kOldCatalog = "\r\nOLD.ZIP       - the catalog of the night before\r\n";

struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  std::string list;  // LIST.LST
  int status;
};

class FailedRun : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedRun, LeavesTheOldCatalogByteForByte) {
  const FailureCase& c = GetParam();
  ScratchDir dir;
  writeFile(dir / "LIST.LST", c.list);
  writeFile(dir / "CATALOG.TXT", kOldCatalog);
  const std::vector<std::string> before = treeOf(dir.path());

  RedirectedRun run = runRedirected(feldoIn(dir, c.args));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), kOldCatalog);
  EXPECT_EQ(treeOf(dir.path()), before) << "the run left a file behind";
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedRun,
                         ::testing::Values(
                             // The opening: the file list is refused before the catalog is opened.
                             FailureCase{"FileListMissing", {"NOSUCH.LST", "CATALOG.TXT"}, "", 53},
                             // The first read finds nothing.
                             FailureCase{"EmptyFileList", kConvert, "", 62},
                             // A line too long late in the list, after several buffers of it.
                             FailureCase{"LineTooLongLate", kConvert,
                                         generatedList(40000) + std::string(40000, 'L') + "\r\n",
                                         5}),
                         CaseName());

// Interrupted, or killed outright in the middle of a conversion, the run
// leaves the old catalog whole. A kill leaves the new file it was writing
// beside it, under a name that says whose it is, which the next run
// neither trips on nor removes.
TEST(InterruptedRun, LeavesTheOldCatalogWhole) {
  for (int sig : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGKILL");
    ScratchDir dir;
    FifoList fifo(dir / "LIST.LST");
    writeFile(dir / "CATALOG.TXT", kOldCatalog);
    const std::string list = generatedList(40000);
    PtyTerminal term;
    prepareScreen(term, kStartRow);

    term.start(feldoIn(dir, kConvert));
    size_t sent = 0;
    EXPECT_TRUE(term.pumpUntil([&] {
      sent = fifo.feed(list, sent);
      return sent >= list.size() / 2 && term.text(kLabelRow, 1, 10) == kLabel;
    })) << term.dump();
    const pid_t pid = term.childPid();
    term.sendSignal(sig);
    EXPECT_EQ(term.wait(), 128 + sig);

    EXPECT_EQ(readFile(dir / "CATALOG.TXT"), kOldCatalog);
    const std::string left = ".CATALOG.TXT.feldo-" + std::to_string(pid);
    EXPECT_EQ(exists(dir / left), sig == SIGKILL) << left;
    if (sig != SIGKILL) continue;
    // The next run converts as ever, and leaves the killed run's file.
    const std::string leftBytes = readFile(dir / left);
    std::filesystem::remove(dir / "LIST.LST");
    writeFile(dir / "LIST.LST", list);
    RedirectedRun run = runRedirected(feldoIn(dir, kConvert));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
    EXPECT_EQ(readFile(dir / left), leftBytes);
  }
}

// Two runs on one catalog at once, each from its own list: both succeed,
// and the catalog is the whole output of one of them.
TEST(TwoRunsAtOnce, LeaveTheWholeCatalogOfOne) {
  ScratchDir dir;
  FifoList fifoA(dir / "A.LST");
  FifoList fifoB(dir / "B.LST");
  const std::string listA = generatedList(20000);
  const std::string listB = generatedList(15000);
  PtyTerminal termA;
  PtyTerminal termB;
  prepareScreen(termA, kStartRow);
  prepareScreen(termB, kStartRow);

  termA.start(feldoIn(dir, {"A.LST", "CATALOG.TXT"}));
  termB.start(feldoIn(dir, {"B.LST", "CATALOG.TXT"}));
  size_t sentA = 0;
  size_t sentB = 0;
  // Both under way, each waiting for the rest of its list.
  EXPECT_TRUE(termA.pumpUntil([&] {
    sentA = fifoA.feed(listA, sentA);
    return sentA >= listA.size() / 2 && termA.text(kLabelRow, 1, 10) == kLabel;
  })) << termA.dump();
  EXPECT_TRUE(termB.pumpUntil([&] {
    sentB = fifoB.feed(listB, sentB);
    return sentB >= listB.size() / 2 && termB.text(kLabelRow, 1, 10) == kLabel;
  })) << termB.dump();
  const auto feedTheRest = [](FifoList& fifo, const std::string& list, size_t sent,
                              PtyTerminal& term) {
    EXPECT_TRUE(term.pumpUntil([&] {
      sent = fifo.feed(list, sent);
      return sent == list.size();
    }));
    fifo.closeWriter();
  };
  feedTheRest(fifoA, listA, sentA, termA);
  feedTheRest(fifoB, listB, sentB, termB);
  EXPECT_EQ(termA.wait(), 0);
  EXPECT_EQ(termB.wait(), 0);

  const std::string catalog = readFile(dir / "CATALOG.TXT");
  EXPECT_TRUE(catalog == model::catalogFor(listA) || catalog == model::catalogFor(listB))
      << "the catalog mixes the two (" << catalog.size() << " bytes)";
  for (const std::string& entry : treeOf(dir.path())) {
    EXPECT_EQ(entry.find(".feldo-"), std::string::npos) << entry;
  }
}

// A file list's name alone would be the catalog, and its catalog that of
// files.lst: it is refused, and says how to convert that list.
TEST(FileListNamedAlone, IsRefusedAndChangesNothing) {
  ScratchDir dir;
  writeFile(dir / "files.lst", generatedList(10));
  writeFile(dir / "AREA7.LST", generatedList(20));
  const std::vector<std::string> before = treeOf(dir.path());
  for (const char* name : {"AREA7.LST", "area7.Lst"}) {
    SCOPED_TRACE(name);
    RedirectedRun run = runRedirected(feldoIn(dir, {name}));

    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.err, "feldo: " + std::string(name) +
                           ": Bad file name (a file list's name alone, which would be the "
                           "catalog; to convert it, name the catalog too: feldo " +
                           name + " CATALOG)\n");
    EXPECT_EQ(run.out, usageOnly());
    EXPECT_EQ(treeOf(dir.path()), before);
  }
}

// Standard input and output closed at the start: the catalog does not get
// their numbers, is completed, and the closed output still ends the run
// with 57.
TEST(ClosedStandardStreams, GiveTheCatalogNoneOfTheirNumbers) {
  ScratchDir dir;
  const std::string list = generatedList(300);
  writeFile(dir / "LIST.LST", list);
  Launch launch({"/bin/sh", "-c", "exec \"$0\" LIST.LST CATALOG.TXT <&- >&-", FELDO_BINARY});
  launch.cwd = dir.path();

  RedirectedRun run = runRedirected(launch);

  EXPECT_EQ(run.status, 57) << run.err;
  EXPECT_EQ(run.err, "feldo: standard output: Device I/O error (Bad file descriptor)\n");
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
}

// A catalog of the user's in a directory that takes no new file from them
// (another's, as on a shared board) is written itself, as before: the run
// works, though without the old catalog kept should it fail. Root may write
// anywhere, so the run is the user nobody's.
TEST(DirectoryTakingNoNewFile, HasTheCatalogWrittenItself) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run feldo as another user";
  ScratchDir dir;
  const std::string list = generatedList(300);
  writeFile(dir / "LIST.LST", list);
  writeFile(dir / "CATALOG.TXT", kOldCatalog);
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown((dir / "CATALOG.TXT").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  Launch launch({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                 FELDO_BINARY, "LIST.LST", "CATALOG.TXT"});
  launch.cwd = dir.path();

  RedirectedRun run = runRedirected(launch);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  EXPECT_EQ(treeOf(dir.path()), (std::vector<std::string>{
                                    "CATALOG.TXT " + std::to_string(model::catalogFor(list).size()),
                                    "LIST.LST " + std::to_string(list.size())}));
}

}  // namespace
}  // namespace feldo::e2e
