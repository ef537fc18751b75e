#include "io/files/file_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/failure.h"
#include "test/support/memory_file_system.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

constexpr const char* kFileList = "/home/bob/work/FILES.LST";
constexpr const char* kListBytes = "ARCADE.ZIP\r\n";

class FileTableTest : public testing::Test {
 protected:
  FileTableTest() {
    fs_.setCurrentDirectory("/home/bob/work");
    fs_.addFile(kFileList, kListBytes);
  }

  // The paths of the closes in the journal, in order.
  std::vector<std::string> closes() const {
    std::vector<std::string> result;
    for (const std::string& entry : fs_.journal()) {
      if (entry.rfind("close ", 0) == 0) result.push_back(entry.substr(6));
    }
    return result;
  }

  MemoryFileSystem fs_;
  FileTable files_{fs_};
};

TEST_F(FileTableTest, CatalogNamingTheOpenFileListFailsWithoutTouchingEither) {
  fs_.addDirectory("/home/bob/work/sub");
  fs_.addHardLink(kFileList, "/home/bob/work/sub/link.lst");
  mustOpen(files_.openForReading("files.lst", 1));
  struct {
    const char* name;
    std::vector<std::string> journal;  // what the failed opening did
  } const cases[] = {
      // The same full name: the disk is not touched. (Directories on the way
      // are found in any letter case.)
      {"FILES.LST", {}},
      {"./FILES.LST", {}},
      {"/home/bob/work/FILES.LST", {}},
      // Another name for the same file shows once it is open: a link, or
      // ".." (which the system takes from where a link before it leads).
      {"sub/link.lst", {"open /home/bob/work/sub/link.lst", "close /home/bob/work/sub/link.lst"}},
      {"SUB/../FILES.LST",
       {"open /home/bob/work/sub/../FILES.LST", "close /home/bob/work/sub/../FILES.LST"}},
      {"..\\WORK\\FILES.LST",
       {"open /home/bob/work/../work/FILES.LST", "close /home/bob/work/../work/FILES.LST"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = fs_.journal().size();
    EXPECT_EQ(failureOf(files_.openForWriting(c.name, 2)), kFileAlreadyOpen);
    EXPECT_EQ(std::vector<std::string>(fs_.journal().begin() + before, fs_.journal().end()),
              c.journal);
    EXPECT_EQ(fs_.openHandles(), 1);
  }
  EXPECT_EQ(fs_.contents(kFileList), kListBytes);
  // The number stayed free.
  mustOpen(files_.openForWriting("out.txt", 2));
}

// Standard output writes to the file already (`> tr.txt`): the two would
// overwrite each other's bytes.
TEST_F(FileTableTest, CatalogThatIsStandardOutputsFileIsRefusedUntouched) {
  fs_.addFile("/home/bob/work/tr.txt", "standard output's");
  fs_.addHardLink("/home/bob/work/tr.txt", "/home/bob/work/same.txt");
  fs_.setStandardOutputFile("/home/bob/work/tr.txt");
  for (const char* name : {"tr.txt", "same.txt"}) {
    Expected<TextWriter*> catalog = files_.openForWriting(name, 2);
    ASSERT_FALSE(catalog.ok()) << name;
    EXPECT_EQ(catalog.failure().number(), kFileAlreadyOpen);
    EXPECT_EQ(catalog.failure().reason(), "the same file as standard output");
  }
  EXPECT_EQ(fs_.contents("/home/bob/work/tr.txt"), "standard output's");
  mustOpen(files_.openForWriting("other.txt", 2));
}

// A file list on a network share is safe from every name for it: the
// network name in any form by its full name, a drive mapped to the share by
// the file's identity. A network name is never a name on the current drive.
TEST_F(FileTableTest, NetworkFileListIsSafeFromEveryNameForIt) {
  fs_.setCurrentDirectory("C:/BBS");
  fs_.setDriveDirectory('C', "C:/BBS");
  fs_.setDriveDirectory('Q', "Q:/");
  fs_.addFile("//SRV/DATA/FILES.LST", kListBytes);
  fs_.addHardLink("//SRV/DATA/FILES.LST", "Q:/FILES.LST");  // Q: is the share, mapped
  fs_.addDirectory("C:/SRV/DATA");
  mustOpen(files_.openForReading("\\\\SRV\\DATA\\files.lst", 1));
  struct {
    const char* name;
    std::vector<std::string> journal;  // what the failed opening did
  } const cases[] = {
      {"\\\\srv\\data\\FILES.LST", {}},
      {"//SRV/DATA/sub/../Files.Lst", {}},
      {"\\\\?\\UNC\\SRV\\DATA\\FILES.LST", {}},
      {"q:\\files.lst", {"open Q:/FILES.LST", "close Q:/FILES.LST"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = fs_.journal().size();
    EXPECT_EQ(failureOf(files_.openForWriting(c.name, 2)), kFileAlreadyOpen);
    EXPECT_EQ(std::vector<std::string>(fs_.journal().begin() + before, fs_.journal().end()),
              c.journal);
  }
  EXPECT_TRUE(mustOpen(files_.openForWriting("\\\\SRV\\DATA\\OUT.TXT", 2))
                  .printItem("x", ItemEnd::lineEnd)
                  .ok());
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(fs_.contents("//SRV/DATA/OUT.TXT"), "x\r\n");
  EXPECT_EQ(fs_.contents("//SRV/DATA/FILES.LST"), kListBytes);
  EXPECT_FALSE(fs_.exists("C:/SRV/DATA/OUT.TXT"));
}

// On MS-DOS every spelling of one eight-plus-three name is one full name;
// another drive's name for the file (SUBST) shows once it is open.
TEST_F(FileTableTest, CharacterDeviceMayBeOpenTwice) {
  fs_.addCharacterDevice("/dev/tty");
  mustOpen(files_.openForReading("/dev/tty", 1));
  EXPECT_TRUE(mustOpen(files_.openForWriting("/dev/tty", 2)).printItem("x", ItemEnd::lineEnd).ok());
  EXPECT_EQ(fs_.contents("/dev/tty"), "x\r\n");
}

TEST_F(FileTableTest, FileNumberRules) {
  for (int number : {0, -1, 256}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(failureOf(files_.openForReading("files.lst", number)), kBadFileNameOrNumber);
    EXPECT_EQ(failureOf(files_.openForWriting("out.txt", number)), kBadFileNameOrNumber);
  }
  EXPECT_FALSE(fs_.exists("/home/bob/work/out.txt"));
  mustOpen(files_.openForReading("files.lst", 1));
  mustOpen(files_.openForWriting("out.txt", 255));
  EXPECT_EQ(failureOf(files_.openForReading("files.lst", 1)), kFileAlreadyOpen);
  EXPECT_EQ(failureOf(files_.openForWriting("other.txt", 255)), kFileAlreadyOpen);
  EXPECT_FALSE(fs_.exists("/home/bob/work/other.txt"));
  EXPECT_TRUE(files_.closeAll().ok());
  mustOpen(files_.openForReading("files.lst", 255));
}

TEST_F(FileTableTest, FailedOpeningLeavesNumberFree) {
  fs_.addDirectory("/home/bob/work/adir");
  struct {
    const char* name;
    int failure;
  } const cases[] = {{"missing.lst", kFileNotFound},
                     {"nodir/x.lst", kPathNotFound},
                     {"adir", kPathFileAccessError},
                     {"", kBadFileNameOrNumber},
                     {"a*b", kBadFileName}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(files_.openForReading(c.name, 1)), c.failure);
  }
  EXPECT_EQ(failureOf(files_.openForWriting("nodir/x.txt", 1)), kPathNotFound);
  EXPECT_EQ(failureOf(files_.openForWriting("adir", 1)), kPathFileAccessError);
  EXPECT_EQ(fs_.openHandles(), 0);
  mustOpen(files_.openForReading("files.lst", 1));
}

TEST_F(FileTableTest, CloseAllGoesByNumberAndWritesOut) {
  EXPECT_TRUE(mustOpen(files_.openForWriting("c.txt", 3)).printItem("c", ItemEnd::lineEnd).ok());
  mustOpen(files_.openForReading("files.lst", 1));
  EXPECT_TRUE(mustOpen(files_.openForWriting("b.txt", 2)).printItem("b", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(closes(),
            (std::vector<std::string>{kFileList, "/home/bob/work/b.txt", "/home/bob/work/c.txt"}));
  EXPECT_EQ(fs_.contents("/home/bob/work/b.txt"), "b\r\n");
  EXPECT_EQ(fs_.contents("/home/bob/work/c.txt"), "c\r\n");
  EXPECT_TRUE(files_.closeAll().ok());  // nothing is left to close
  EXPECT_EQ(closes().size(), 3u);
}

TEST_F(FileTableTest, ExistingCatalogClosedUnprintedIsEmpty) {
  fs_.addFile("/home/bob/work/OUT.TXT", "old catalog");
  mustOpen(files_.openForWriting("OUT.TXT", 2));
  EXPECT_EQ(fs_.contents("/home/bob/work/OUT.TXT"), "old catalog");
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(fs_.contents("/home/bob/work/OUT.TXT"), "");
}

// Where letter case tells names apart, a catalog is the file of exactly its
// name: a file that differs from it in letter case alone stays as it was.
TEST_F(FileTableTest, CatalogLeavesAFileOfAnotherLetterCaseAlone) {
  fs_.addFile("/home/bob/work/NOTES.TXT", "the user's notes");
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("notes.txt", 2)).printItem("catalog", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(fs_.contents("/home/bob/work/NOTES.TXT"), "the user's notes");
  EXPECT_EQ(fs_.contents("/home/bob/work/notes.txt"), "catalog\r\n");
}

// A catalog is written beside the file it replaces, which it takes the
// place of at the close; one that other hard links share is written itself,
// cut before the first transfer (an empty one needs no cut).
TEST_F(FileTableTest, CatalogReplacesItsFileUnlessOtherNamesShareIt) {
  fs_.addFile("/home/bob/work/old.txt", "old");
  fs_.addFile("/home/bob/work/shared.txt", "old");
  fs_.addHardLink("/home/bob/work/shared.txt", "/home/bob/work/other.txt");
  fs_.addFile("/home/bob/work/empty.txt");
  fs_.addHardLink("/home/bob/work/empty.txt", "/home/bob/work/empty-too.txt");
  for (int number : {2, 3, 4}) {
    const char* const name = number == 2 ? "old.txt" : number == 3 ? "shared.txt" : "empty.txt";
    EXPECT_TRUE(
        mustOpen(files_.openForWriting(name, number)).printItem("new", ItemEnd::lineEnd).ok());
  }
  EXPECT_EQ(fs_.contents("/home/bob/work/old.txt"), "old") << "nothing changes before the close";
  EXPECT_TRUE(files_.closeAll().ok());
  std::vector<std::string> cutsAndReplacements;
  for (const std::string& entry : fs_.journal()) {
    if (entry.rfind("truncate ", 0) == 0 || entry.rfind("replace ", 0) == 0) {
      cutsAndReplacements.push_back(entry);
    }
  }
  EXPECT_EQ(cutsAndReplacements, (std::vector<std::string>{"replace /home/bob/work/old.txt",
                                                           "truncate /home/bob/work/shared.txt"}));
  for (const char* name : {"old.txt", "shared.txt", "other.txt", "empty.txt", "empty-too.txt"}) {
    EXPECT_EQ(fs_.contents(std::string("/home/bob/work/") + name), "new\r\n") << name;
  }
}

// A catalog of a run that failed goes, and the file it was to replace stays
// as it was, or there is none where there was none.
TEST_F(FileTableTest, AbandonedCatalogLeavesTheOldOneAsItWas) {
  fs_.addFile("/home/bob/work/old.txt", "old");
  fs_.addCharacterDevice("/dev/lp0");
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("old.txt", 2)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("new.txt", 3)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("/dev/lp0", 4)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.abandonAll().ok());
  EXPECT_EQ(fs_.contents("/home/bob/work/old.txt"), "old");
  EXPECT_FALSE(fs_.exists("/home/bob/work/new.txt"));
  EXPECT_EQ(fs_.contents("/dev/lp0"), "new\r\n") << "a device is written itself";
  EXPECT_EQ(fs_.openHandles(), 0);
}

// The null device takes the catalog in blocks; another device a byte at a time.
TEST_F(FileTableTest, NullDeviceIsWrittenInBlocksOtherDevicesByteByByte) {
  fs_.addNullDevice("/dev/null");
  fs_.addCharacterDevice("/dev/lp0");
  for (const char* name : {"/dev/null", "/dev/lp0"}) {
    TextWriter& catalog = mustOpen(files_.openForWriting(name, 2));
    for (int i = 0; i < 100; ++i)
      EXPECT_TRUE(catalog.printItem("ARCADE.ZIP", ItemEnd::lineEnd).ok());
    EXPECT_TRUE(files_.closeAll().ok());
  }
  std::vector<std::string> writes;
  for (const std::string& entry : fs_.journal()) {
    if (entry.rfind("write ", 0) == 0) writes.push_back(entry);
  }
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "write /dev/null 1200"), 1) << writes.size();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "write /dev/lp0 1"), 1200);
  EXPECT_EQ(fs_.contents("/dev/lp0").size(), 1200u);
}

TEST_F(FileTableTest, FileClosedByShortWriteHasLeftTheTable) {
  fs_.addFile("/home/bob/work/out.txt", "old");
  fs_.limitSize("/home/bob/work/out.txt", 3);
  mustOpen(files_.openForReading("files.lst", 1));
  TextWriter& catalog = mustOpen(files_.openForWriting("out.txt", 2));
  const std::string fullBuffer(TextFile::kDiskBufferSize, 'x');
  EXPECT_EQ(printFailure(catalog, fullBuffer, ItemEnd::lineEnd), kDiskFull);
  EXPECT_FALSE(catalog.isOpen());
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(closes(), (std::vector<std::string>{"/home/bob/work/out.txt", kFileList}));
  EXPECT_EQ(fs_.contents("/home/bob/work/out.txt"), "old") << "the file it was to replace stays";
  mustOpen(files_.openForWriting("out.txt", 2));
}

TEST_F(FileTableTest, FileWhoseCloseIsRefusedStaysForTheNextCloseAll) {
  EXPECT_TRUE(mustOpen(files_.openForWriting("a.txt", 1)).printItem("lost", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(mustOpen(files_.openForWriting("b.txt", 2)).printItem("kept", ItemEnd::lineEnd).ok());
  fs_.refuseWrites("/home/bob/work/a.txt", kPermissionDenied);
  EXPECT_EQ(failureOf(files_.closeAll()), kPermissionDenied);
  EXPECT_TRUE(closes().empty());
  fs_.refuseWrites("/home/bob/work/a.txt", 0);
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(closes().size(), 2u);
  EXPECT_EQ(fs_.contents("/home/bob/work/a.txt"), "");
  EXPECT_EQ(fs_.contents("/home/bob/work/b.txt"), "kept\r\n");
}

}  // namespace
}  // namespace feldo
