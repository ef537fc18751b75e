/*
 * Drives Win32FileSystem against a real disk, mostly through a FileTable, and then looks at the
 * directory itself for the outcome. The fixture makes an empty directory the current one, so the
 * tests can use relative names and compare its whole contents with an expected set. Files are
 * opened under small numbers, read or printed to, and then ended together by closeAll or
 * abandonAll. Written contents are checked after that call, because a replaced file shows its new
 * bytes only then.
 */
#include "io/platform/win32/win32_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "io/failure.h"
#include "io/files/file_table.h"
#include "test/support/disk_files.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

namespace fsys = std::filesystem;

constexpr const char* kListBytes = "ARCADE.ZIP\r\n README\r\n";

// Runs each test in a directory of its own, made afresh and removed after.
class Win32FileSystemTest : public testing::Test {
 protected:
  // The old current directory has to be noted before the change, as TearDown goes back to it. The
  // process id in the name keeps test processes that run at the same time apart.
  void SetUp() override {
    previousDirectory_ = fsys::current_path();
    directory_ =
        fsys::temp_directory_path() / ("feldo-win32-" + std::to_string(GetCurrentProcessId()) +
                                       "-" + std::to_string(GetTickCount()));
    fsys::create_directory(directory_);
    fsys::current_path(directory_);
  }

  void TearDown() override {
    // The order matters: Windows does not remove a directory that is some process's current one,
    // and open files can hold up their removal too.
    EXPECT_TRUE(files_.closeAll().ok());
    fsys::current_path(previousDirectory_);
    // With an error code given, remove_all reports through it instead of throwing, so a leftover
    // directory does not fail the test.
    std::error_code ignored;
    fsys::remove_all(directory_, ignored);
  }

  fsys::path directory_;
  fsys::path previousDirectory_;
  Win32FileSystem fs_;
  // Must stay declared after fs_: members are initialised in order of declaration, and this one is
  // built from fs_.
  FileTable files_{fs_};
};

TEST_F(Win32FileSystemTest, OpeningFailures) {
  fsys::create_directory("adir");
  writeFile("plain.txt", "x");
  // A missing file in a directory that exists and a missing directory are told apart:
  // "missing.lst" gives kFileNotFound, "nodir\x.lst" kPathNotFound.
  struct {
    bool forWriting;
    const char* name;
    int failure;
  } const cases[] = {
      {false, "missing.lst", kFileNotFound}, {false, "nodir\\x.lst", kPathNotFound},
      {true, "nodir\\x.txt", kPathNotFound}, {false, "adir", kPathFileAccessError},
      {true, "adir", kPathFileAccessError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.forWriting ? failureOf(files_.openForWriting(c.name, 2))
                           : failureOf(files_.openForReading(c.name, 1)),
              c.failure);
  }
  // A refused open for writing must leave nothing behind, neither the file asked for nor a
  // temporary one.
  EXPECT_EQ(entriesOf(directory_), (std::set<std::string>{"adir", "plain.txt"}));
}

TEST_F(Win32FileSystemTest, FileOpenedByAnotherProgramWithoutSharingIsRefusedWith70) {
  writeFile("locked.txt", "x");
  // The share mode of 0 makes Windows refuse any further open for reading or writing until this
  // handle is closed.
  const HANDLE other = CreateFileW(L"locked.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(failureOf(files_.openForReading("locked.txt", 1)), kPermissionDenied);
  EXPECT_EQ(failureOf(files_.openForWriting("locked.txt", 2)), kPermissionDenied);
  // Closed here because closeAll knows nothing of this handle, and the file could not be removed
  // while it is open.
  CloseHandle(other);
}

TEST_F(Win32FileSystemTest, FileListIsSafeFromEveryOtherNameForIt) {
  writeFile("FILES.LST", kListBytes);
  fsys::create_directory("sub");
  const std::string here = fsys::current_path().string();
  // Not every file system has hard links, so this name is tried only if the link was made.
  const bool linked = CreateHardLinkW(L"hard.lst", L"FILES.LST", nullptr) != 0;
  TextReader& list = mustOpen(files_.openForReading("files.lst", 1));
  // The last name has a drive but no backslash: for C:\Temp\x it is "C:files.lst", which Windows
  // resolves against the current directory of drive C.
  std::vector<std::string> names = {"FILES.LST", "sub\\..\\Files.lst", here + "\\files.lst",
                                    here.substr(0, 2) + "files.lst"};
  if (linked) names.push_back("HARD.LST");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf(files_.openForWriting(name, 2)), kFileAlreadyOpen);
  }
  // The refused opens must have disturbed neither the open reader nor the bytes on the disk.
  EXPECT_EQ(lineOf(list), "ARCADE.ZIP");
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(readFile("FILES.LST"), kListBytes);
  // Skips only at the end, so that the checks for the other names have run by then.
  if (!linked) GTEST_SKIP() << "hard links cannot be made here";
}

TEST_F(Win32FileSystemTest, NamesOpenWhateverTheirLetterCaseAndKeepTheirSpelling) {
  writeFile("Files.Lst", "mixed\r\n");
  fsys::create_directory("Sub");
  writeFile("Sub\\List.Txt", "sub\r\n");
  writeFile("Report.Txt", "old");
  EXPECT_EQ(lineOf(mustOpen(files_.openForReading("files.lst", 1))), "mixed");
  EXPECT_EQ(lineOf(mustOpen(files_.openForReading("SUB/LIST.TXT", 3))), "sub");
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("out.txt", 2)).printItem("new", ItemEnd::lineEnd).ok());
  // The file exists as "Report.Txt": its contents are replaced, but the directory entry keeps that
  // spelling, while the new "out.txt" takes the one given.
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("REPORT.TXT", 4)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.closeAll().ok());
  EXPECT_EQ(entriesOf(directory_),
            (std::set<std::string>{"Files.Lst", "Report.Txt", "Sub", "out.txt"}));
  EXPECT_EQ(readFile("Report.Txt"), "new\r\n");
  // Looks in the drive's root, such as "C:/": finding no match is a success with an empty list,
  // not a failure.
  const Expected<std::vector<std::string>> none =
      fs_.entriesFor(fsys::current_path().string().substr(0, 2) + "/", "NO SUCH NAME");
  EXPECT_TRUE(none.ok() && none->empty());
}

// The catalog is written beside the old one, which it replaces at the close
// with the old one's attributes; until then the old one is as it was, and
// a run that fails leaves it so. A file that other names share is written
// itself.
TEST_F(Win32FileSystemTest, CatalogReplacesTheOldOneOnlyAtTheClose) {
  writeFile("old.txt", "old content");
  writeFile("hidden.txt", "old content");
  writeFile("abandoned.txt", "old content");
  writeFile("shared.txt", "old content");
  ASSERT_TRUE(SetFileAttributesW(L"hidden.txt", FILE_ATTRIBUTE_HIDDEN));
  const bool linked = CreateHardLinkW(L"other.txt", L"shared.txt", nullptr) != 0;
  // Three buffers' worth, so that the old files are checked below after more output than one
  // buffer holds.
  const std::string big(3 * TextFile::kDiskBufferSize, 'x');
  int number = 2;
  for (const char* name : {"old.txt", "hidden.txt", "shared.txt", "new.txt"}) {
    TextWriter& catalog = mustOpen(files_.openForWriting(name, number++));
    EXPECT_TRUE(catalog.printItem(big, ItemEnd::lineEnd).ok());
  }
  // "shared.txt" is left out here, since it is written in place and may already have changed.
  EXPECT_EQ(readFile("old.txt"), "old content");
  EXPECT_EQ(readFile("hidden.txt"), "old content");
  EXPECT_TRUE(files_.closeAll().ok());
  for (const char* name : {"old.txt", "hidden.txt", "shared.txt", "new.txt"}) {
    EXPECT_EQ(readFile(name), big + "\r\n") << name;
  }
  EXPECT_NE(GetFileAttributesW(L"hidden.txt") & FILE_ATTRIBUTE_HIDDEN, 0u);
  if (linked) {
    EXPECT_EQ(readFile("other.txt"), big + "\r\n") << "written through";
  }

  TextWriter& abandoned = mustOpen(files_.openForWriting("abandoned.txt", 2));
  EXPECT_TRUE(abandoned.printItem(big, ItemEnd::lineEnd).ok());
  // Nothing is printed to this one: merely opening a new name must leave no file once the run is
  // abandoned.
  mustOpen(files_.openForWriting("never.txt", 3));
  EXPECT_TRUE(files_.abandonAll().ok());
  EXPECT_EQ(readFile("abandoned.txt"), "old content");
  std::set<std::string> expected{"abandoned.txt", "hidden.txt", "new.txt", "old.txt", "shared.txt"};
  if (linked) expected.insert("other.txt");
  EXPECT_EQ(entriesOf(directory_), expected) << "no new file is left";
}

// A symbolic link as the catalog: the file it leads to is replaced, and the
// link stays.
TEST_F(Win32FileSystemTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
  fsys::create_directory("real");
  writeFile("real\\catalog.txt", "old");
  // (Wine reports a link made where it makes none.)
  if (!CreateSymbolicLinkW(L"link.txt", L"real\\catalog.txt", 0) ||
      GetFileAttributesW(L"link.txt") == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "symbolic links cannot be made here";
  }
  EXPECT_TRUE(
      mustOpen(files_.openForWriting("link.txt", 2)).printItem("new", ItemEnd::lineEnd).ok());
  EXPECT_TRUE(files_.closeAll().ok());
  // GetFileAttributesW describes the link itself, not its target, so the flag would be gone had a
  // plain file taken the link's place.
  EXPECT_NE(GetFileAttributesW(L"link.txt") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(readFile("real\\catalog.txt"), "new\r\n");
  // The replacement must not leave its temporary file beside the target either.
  EXPECT_EQ(entriesOf(directory_ / "real"), (std::set<std::string>{"catalog.txt"}));
}

TEST_F(Win32FileSystemTest, ReservedNamesAreCharacterDevicesAnywhere) {
  for (const char* name : {"NUL", "nul", "sub\\..\\NUL"}) {
    SCOPED_TRACE(name);
    // The same name is open for reading and writing at once here, which is refused for a disk file
    // with kFileAlreadyOpen.
    TextReader& list = mustOpen(files_.openForReading(name, 1));
    EXPECT_TRUE(list.isCharacterDevice());
    EXPECT_TRUE(atEndOf(list));
    EXPECT_EQ(readFailure(list), kInputPastEndOfFile);
    TextWriter& catalog = mustOpen(files_.openForWriting(name, 2));
    EXPECT_TRUE(catalog.isCharacterDevice());
    EXPECT_GT(catalog.bufferSize(), 1u) << "the null device takes blocks";
    EXPECT_TRUE(catalog.printItem("ARCADE.ZIP", ItemEnd::zoneSeparator).ok());
    EXPECT_TRUE(catalog.printItem("- Arcade games", ItemEnd::lineEnd).ok());
    EXPECT_TRUE(files_.closeAll().ok());
  }
  // Had a name been taken for an ordinary file, an entry for it would show up here.
  EXPECT_TRUE(entriesOf(directory_).empty());
}

TEST_F(Win32FileSystemTest, EachDriveHasItsCurrentDirectory) {
  const std::optional<std::string> current = fs_.currentDirectory();
  ASSERT_TRUE(current);
  // The expected form has forward slashes and a capital drive letter: "c:\Temp\x" becomes
  // "C:/Temp/x".
  const std::string expected = [&] {
    std::string path = fsys::current_path().string();
    for (char& c : path) c = c == '\\' ? '/' : c;
    path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return path;
  }();
  EXPECT_EQ(*current, expected);
  EXPECT_EQ(fs_.driveDirectory(expected[0]), expected);
  EXPECT_EQ(fs_.driveDirectory('1'), std::nullopt);
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Bit 0 stands for A, so C is tested with 1 << 2, or 4. The first letter without a drive is
    // enough; if all are in use, nothing is checked.
    if ((drives & (1u << (letter - 'A'))) == 0) {
      EXPECT_EQ(fs_.driveDirectory(letter), std::nullopt) << letter;
      break;
    }
  }
}

}  // namespace
}  // namespace feldo
