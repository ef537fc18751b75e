#include "io/platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/files/file_table.h"
#include "test/support/disk_files.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

namespace fsys = std::filesystem;

// The first line has no leading space, so lineOf() can be compared with the bare name; the whole
// constant shows that not one byte changed.
constexpr const char* kListBytes = "ARCADE.ZIP\r\n README\r\n";

// Runs each test in a directory of its own, made afresh and removed after,
// with every tmpfs mounted in it unmounted again.
class PosixFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fsys::temp_directory_path() / "feldo-posix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    // mkdtemp has put the real name in place of the X's. Set only after it succeeds, so that
    // TearDown, which runs after a failed SetUp too, has nothing to remove otherwise.
    directory_ = pattern;
    previousDirectory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(previousDirectory_, 0);
    ASSERT_EQ(::chdir(directory_.c_str()), 0);
  }

  // Order matters: files are closed before their disks are unmounted, and the directory is left
  // and its mounts detached before it is removed. closeAll() must succeed even where the test has
  // called it already.
  void TearDown() override {
    EXPECT_TRUE(files_.closeAll().ok());
    // Newest first, so that a mount made inside another would go before the one that holds it.
    for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount) {
      ::umount2(mount->c_str(), MNT_DETACH);
    }
    if (previousDirectory_ >= 0) {
      EXPECT_EQ(::fchdir(previousDirectory_), 0);
      ::close(previousDirectory_);
    }
    std::error_code ignored;
    if (!directory_.empty()) fsys::remove_all(directory_, ignored);
  }

  // A tmpfs at `name` with `options`; false where mounting is not allowed.
  bool mountTmpfs(const std::string& name, const char* options) {
    fsys::create_directory(name);
    const std::string target = directory_ + "/" + name;
    // On failure errno tells the caller's skip message why; the empty directory stays for TearDown
    // to remove.
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts_.push_back(target);
    return true;
  }
  // Changes the mount in place: files written before stay, and the one entry in mounts_ still
  // serves to unmount it.
  bool remountReadOnly(const std::string& name) {
    const std::string target = directory_ + "/" + name;
    return ::mount("tmpfs", target.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  std::string directory_;
  int previousDirectory_ = -1;
  std::vector<std::string> mounts_;
  // Declared before files_, which is built on it and so must be destroyed first.
  PosixFileSystem fs_;
  FileTable files_{fs_};
};

TEST_F(PosixFileSystemTest, OpeningFailures) {
  fsys::create_directory("adir");
  writeFile("plain.txt", "x");
  struct {
    bool forWriting;
    const char* name;
    int failure;
  } const cases[] = {
      {false, "missing.lst", kFileNotFound}, {false, "nodir/x.lst", kPathNotFound},
      {true, "nodir/x.txt", kPathNotFound},  {false, "plain.txt/x", kPathNotFound},
      {true, "plain.txt/x", kPathNotFound},  {false, "adir", kPathFileAccessError},
      {true, "adir", kPathFileAccessError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.forWriting ? failureOf(files_.openForWriting(c.name, 2))
                           : failureOf(files_.openForReading(c.name, 1)),
              c.failure);
  }
  EXPECT_EQ(entriesOf(directory_), (std::set<std::string>{"adir", "plain.txt"}));
}

TEST_F(PosixFileSystemTest, FileListIsSafeFromEveryOtherNameForIt) {
  writeFile("FILES.LST", kListBytes);
  fsys::create_directory("sub");
  fsys::create_symlink("FILES.LST", "sym.lst");
  fsys::create_hard_link("FILES.LST", "hard.lst");
  fsys::create_directory_symlink(".", "here");
  fsys::create_directory_symlink("..", "sub/up");
  TextReader& list = mustOpen(files_.openForReading("files.lst", 1));
  // (Directories on the way are found in any letter case; the file written
  // is the exact name.)
  const char* const names[] = {"FILES.LST", "SUB/../FILES.LST", "sym.lst",
                               "hard.lst",  "here/FILES.LST",   "Sub/up/FILES.LST"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf(files_.openForWriting(name, 2)), kFileAlreadyOpen);
  }
  EXPECT_EQ(lineOf(list), "ARCADE.ZIP");
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(readFile("FILES.LST"), kListBytes);
}

// A file to read, and every directory on the way, is the exact name when it
// exists, else the one entry in another letter case; several are not
// guessed between.
TEST_F(PosixFileSystemTest, NamesAreReadWhateverTheirLetterCase) {
  writeFile("Files.Lst", "mixed\r\n");
  writeFile("FILES.LST", "upper\r\n");
  fsys::create_directory("Sub");
  writeFile("Sub/list.txt", "lower\r\n");
  EXPECT_EQ(lineOf(mustOpen(files_.openForReading("FILES.LST", 1))), "upper");
  EXPECT_EQ(lineOf(mustOpen(files_.openForReading("Files.Lst", 2))), "mixed");
  EXPECT_EQ(lineOf(mustOpen(files_.openForReading("SUB/LIST.TXT", 3))), "lower");
  // Two entries match but for case and neither is exact, so the name counts as not found.
  EXPECT_EQ(failureOf(files_.openForReading("files.lst", 4)), kFileNotFound);
}

// A catalog is the file of exactly its name; the one that differs from it in
// letter case alone is another file, left as it was.
TEST_F(PosixFileSystemTest, CatalogIsTheFileOfExactlyItsName) {
  writeFile("Report.Txt", "old");
  fsys::create_directory("Sub");
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("out.txt", 2)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("REPORT.TXT", 3)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("sub/x.txt", 4)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(entriesOf(directory_),
            (std::set<std::string>{"REPORT.TXT", "Report.Txt", "out.txt", "Sub"}));
  EXPECT_EQ(readFile("out.txt"), "new\r\n");
  EXPECT_EQ(readFile("Report.Txt"), "old");
  EXPECT_EQ(readFile("REPORT.TXT"), "new\r\n");
  EXPECT_EQ(readFile("Sub/x.txt"), "new\r\n") << "a directory on the way in any letter case";
}

TEST_F(PosixFileSystemTest, CreatedCatalogGetsReadWriteNarrowedByUmask) {
  const mode_t previousMask = ::umask(027);
  mustOpen(files_.openForWriting("out.txt", 2));
  ::umask(previousMask);
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(fsys::status("out.txt").permissions(), static_cast<fsys::perms>(0640));
}

// The catalog that replaces another keeps its permissions; through a
// symbolic link it replaces what the link leads to, and the link stays;
// a new file that a killed run left beside it is neither used nor removed.
TEST_F(PosixFileSystemTest, ReplacedCatalogKeepsItsModeAndItsLinks) {
  writeFile("old.txt", "old");
  ::chmod("old.txt", 0604);
  fsys::create_directory("sub");
  writeFile("sub/target.txt", "old");
  fsys::create_symlink("sub/target.txt", "link.txt");
  const std::string left = ".old.txt.feldo-" + std::to_string(::getpid());
  writeFile(left, "a killed run's");
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("old.txt", 2)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("link.txt", 3)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_EQ(readFile("old.txt"), "old") << "nothing changes before the close";
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(readFile("old.txt"), "new\r\n");
  EXPECT_EQ(fsys::status("old.txt").permissions(), static_cast<fsys::perms>(0604));
  EXPECT_TRUE(fsys::is_symlink("link.txt"));
  EXPECT_EQ(readFile("sub/target.txt"), "new\r\n");
  EXPECT_EQ(readFile(left), "a killed run's");
  EXPECT_EQ(entriesOf(directory_), (std::set<std::string>{"old.txt", "link.txt", "sub", left}));
}

// A catalog that other hard links share is written itself: cut right
// before the first transfer, or at the close when nothing was printed.
TEST_F(PosixFileSystemTest, SharedCatalogIsCutAtFirstTransferOrAtClose) {
  writeFile("old.txt", "old content");
  writeFile("kept.txt", "old content");
  fsys::create_hard_link("old.txt", "old-link.txt");
  fsys::create_hard_link("kept.txt", "kept-link.txt");
  TextWriter& catalog = mustOpen(files_.openForWriting("old.txt", 2));
  EXPECT_TRUE(catalog.printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_EQ(readFile("old.txt"), "old content");
  const std::size_t buffer = catalog.bufferSize();
  EXPECT_TRUE(catalog.printItem(std::string(buffer, 'x'), ItemEnd::lineEnd).ok());
  // The old content is cut right before the first buffer goes out.
  EXPECT_EQ(readFile("old.txt"), "new\r\n" + std::string(buffer - 5, 'x'));
  mustOpen(files_.openForWriting("kept.txt", 3));
  EXPECT_EQ(readFile("kept.txt"), "old content");
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(readFile("kept.txt"), "");
  EXPECT_EQ(readFile("old.txt"), "new\r\n" + std::string(buffer, 'x') + "\r\n");
}

TEST_F(PosixFileSystemTest, NullDeviceServesAsCatalogAndAsEmptyFileList) {
  TextReader& list = mustOpen(files_.openForReading("/dev/null", 1));
  EXPECT_TRUE(list.isCharacterDevice());
  EXPECT_TRUE(atEndOf(list));
  EXPECT_EQ(readFailure(list), kInputPastEndOfFile);
  TextWriter& catalog = mustOpen(files_.openForWriting("/dev/null", 2));
  EXPECT_GT(catalog.bufferSize(), 1u) << "the null device takes blocks";
  EXPECT_TRUE(catalog.printItem("ARCADE.ZIP", ItemEnd::zoneSeparator).ok());
  EXPECT_TRUE(catalog.printItem("- Arcade games", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.closeAll().ok());
}

TEST_F(PosixFileSystemTest, FullDeviceAsCatalogFailsWith57AndCloses) {
  if (!fsys::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  TextWriter& catalog = mustOpen(files_.openForWriting("/dev/full", 2));
  EXPECT_EQ(catalog.bufferSize(), 1u) << "another device takes a byte at a time";
  EXPECT_EQ(printFailure(catalog, "x", ItemEnd::lineEnd), kDeviceIoError);
  EXPECT_FALSE(catalog.isOpen());
  EXPECT_TRUE(files_.closeAll().ok());
}

// On a full disk the catalog of the run goes, and the old one stays; one
// written itself holds what the disk took.
TEST_F(PosixFileSystemTest, FullDiskFailsWith61AndKeepsTheOldCatalog) {
  if (!mountTmpfs("small", "size=64k")) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << std::strerror(errno);
  }
  writeFile("small/old.txt", "old");
  TextWriter& replacing = mustOpen(files_.openForWriting("small/old.txt", 3));
  for (int line = 0; replacing.isOpen(); ++line) {
    replacing.printItem(std::string(100, 'r'), ItemEnd::lineEnd).ignore();
  }
  EXPECT_EQ(readFile("small/old.txt"), "old");
  EXPECT_EQ(entriesOf("small"), (std::set<std::string>{"old.txt"}));
  writeFile("small/shared.txt", "");
  fsys::create_hard_link("small/shared.txt", "small/link.txt");
  TextWriter& catalog = mustOpen(files_.openForWriting("small/shared.txt", 2));
  std::string printed;
  int failure = 0;
  for (int line = 0; failure == 0 && printed.size() < 16 * catalog.bufferSize(); ++line) {
    const std::string text = "line " + std::to_string(line) + std::string(90, '.');
    failure = printFailure(catalog, text, ItemEnd::lineEnd);
    printed += text + "\r\n";
  }
  EXPECT_EQ(failure, kDiskFull);
  EXPECT_FALSE(catalog.isOpen());
  EXPECT_TRUE(files_.closeAll().ok());
  const std::string onDisk = readFile("small/shared.txt");
  EXPECT_GT(onDisk.size(), 0u);
  EXPECT_LT(onDisk.size(), printed.size());
  EXPECT_EQ(onDisk, printed.substr(0, onDisk.size()));
}

TEST_F(PosixFileSystemTest, ReadOnlyDiskRefusesTheCatalogWith70) {
  if (!mountTmpfs("ro", "size=64k")) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here: " << std::strerror(errno);
  }
  // Written while the disk still takes writes; afterwards it can only be read.
  writeFile("ro/existing.txt", "kept");
  ASSERT_TRUE(remountReadOnly("ro")) << std::strerror(errno);
  EXPECT_EQ(failureOf(files_.openForWriting("ro/new.txt", 2)), kPermissionDenied);
  EXPECT_EQ(failureOf(files_.openForWriting("ro/existing.txt", 2)), kPermissionDenied);
  EXPECT_EQ(lineOf(mustOpen(files_.openForReading("ro/existing.txt", 1))), "kept");
}

}  // namespace
}  // namespace feldo
