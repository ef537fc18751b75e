#include "io/files/full_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/files/letter_case.h"
#include "test/support/memory_file_system.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

// The full name of a name that has one; "" and a failed expectation for one
// that fails.
FullName built(std::string_view typed, NameUse use, FileSystem& fs) {
  Expected<FullName> name = buildFullName(typed, use, fs);
  if (!name.ok()) {
    ADD_FAILURE() << std::string(typed) << " fails with " << name.failure().number();
    return FullName{};
  }
  return *name;
}

// What a typed name must give: the full name's text, or a failure number.
struct NameCase {
  std::string typed;
  std::string text;
  int failure;
};

class FullNameTest : public testing::Test {
 protected:
  FullNameTest() {
    fs_.setCurrentDirectory("/home/bob/work");
    fs_.addFile("/home/bob/work/FILES.LST");
    fs_.addDirectory("/home/bob/work/Sub");
    fs_.addFile("/home/bob/work/Sub/notes.txt");
  }

  // The case's full name, or the failure it expects.
  void expectTextOrFailure(const NameCase& c) {
    if (c.failure != 0) {
      EXPECT_EQ(failureOf(c.typed), c.failure);
    } else {
      EXPECT_EQ(built(c.typed, NameUse::reading, fs_).text, c.text);
    }
  }

  // The failure number buildFullName reports, or 0.
  int failureOf(const std::string& typed) {
    Expected<FullName> name = buildFullName(typed, NameUse::reading, fs_);
    return name.ok() ? 0 : name.failure().number();
  }

  MemoryFileSystem fs_;
};

// Names the case in test listings, with bytes outside printable ASCII escaped.
void PrintTo(const NameCase& c, std::ostream* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  *out << '"';
  for (unsigned char byte : c.typed) {
    if (byte >= 0x20 && byte < 0x7f) {
      *out << static_cast<char>(byte);
    } else {
      *out << "\\x" << kHex[byte >> 4] << kHex[byte & 0xf];
    }
  }
  *out << '"';
}

class FullNameTableTest : public FullNameTest, public testing::WithParamInterface<NameCase> {};

TEST_P(FullNameTableTest, GivesTextOrFailure) {
  expectTextOrFailure(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Names, FullNameTableTest,
    testing::Values(
        // Made absolute, spelled as the entries are; "." and empty parts dropped, ".."
        // kept for the system to follow (from where a link leads).
        NameCase{"files.lst", "/home/bob/work/FILES.LST", 0},
        NameCase{"./files.lst", "/home/bob/work/FILES.LST", 0},
        NameCase{"sub/../files.lst", "/home/bob/work/Sub/../FILES.LST", 0},
        NameCase{"sub\\notes.txt", "/home/bob/work/Sub/notes.txt", 0},
        NameCase{"../x.txt", "/home/bob/work/../x.txt", 0},
        NameCase{"/data/list.txt", "/data/list.txt", 0},
        NameCase{"\\data/sub\\list", "/data/sub/list", 0},
        NameCase{"//data//sub/", "/data/sub/", 0},
        NameCase{"sub//notes.txt", "/home/bob/work/Sub/notes.txt", 0}, NameCase{"/", "/", 0},
        NameCase{"/../x", "/../x", 0}, NameCase{"my list.txt ", "/home/bob/work/my list.txt ", 0},
        NameCase{"kybd", "/home/bob/work/kybd", 0},
        NameCase{"caf\xe9.txt", "/home/bob/work/caf\xe9.txt", 0},
        NameCase{"..", "/home/bob/work/..", 0},
        // Names of long-name file systems: dots anywhere, and the characters
        // that only eight-plus-three names lacked.
        NameCase{".hidden", "/home/bob/work/.hidden", 0},
        NameCase{"files.1995.lst", "/home/bob/work/files.1995.lst", 0},
        NameCase{".bbs/files.lst", "/home/bob/work/.bbs/files.lst", 0},
        NameCase{"...", "/home/bob/work/...", 0},
        NameCase{"a+b,c;d=e[1]", "/home/bob/work/a+b,c;d=e[1]", 0},
        // There are no drives, nor DOS's device prefixes: a colon is an
        // ordinary character.
        NameCase{"nightly-23:15.cat", "/home/bob/work/nightly-23:15.cat", 0},
        NameCase{"kybd:", "/home/bob/work/kybd:", 0}, NameCase{"nul:", "/home/bob/work/nul:", 0},
        NameCase{"lpt1:x", "/home/bob/work/lpt1:x", 0},
        NameCase{"c:files.lst", "/home/bob/work/c:files.lst", 0},
        NameCase{"C:\\x.txt", "/home/bob/work/C:/x.txt", 0},
        NameCase{"ab:c", "/home/bob/work/ab:c", 0},
        // Empty; what would change what a name does, or no file system here
        // holds.
        NameCase{"", "", kBadFileNameOrNumber}, NameCase{"a\"b", "", kBadFileName},
        NameCase{"a<b", "", kBadFileName}, NameCase{"a>b", "", kBadFileName},
        NameCase{"a|b", "", kBadFileName}, NameCase{"a\tb", "", kBadFileName},
        NameCase{std::string("a\0b", 3), "", kBadFileName}, NameCase{"a\x1f", "", kBadFileName},
        NameCase{"*.lst", "", kBadFileName}, NameCase{"file?.lst", "", kBadFileName},
        NameCase{"sub/a|b/x", "", kBadFileName}));

// A file system with drives: C: is current, D: has a directory of its own,
// the directory of E: cannot be read, and there is no other drive.
class DriveNameTest : public FullNameTest, public testing::WithParamInterface<NameCase> {
 protected:
  DriveNameTest() {
    fs_.setCurrentDirectory("C:/BBS");
    fs_.setDriveDirectory('C', "C:/BBS");
    fs_.setDriveDirectory('D', "D:/GAMES/DOOM");
    fs_.setDriveDirectory('E', std::nullopt);
    fs_.addFile("C:/BBS/FILES.LST");
    fs_.addFile("D:/GAMES/Readme.Txt");
  }
};

TEST_P(DriveNameTest, GivesTextOrFailure) {
  expectTextOrFailure(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Names, DriveNameTest,
    testing::Values(
        // Each drive with its own current directory; a separator starts at
        // the root of the name's drive.
        NameCase{"files.lst", "C:/BBS/FILES.LST", 0}, NameCase{"\\x.txt", "C:/X.TXT", 0},
        NameCase{"c:/bbs/files.lst", "C:/BBS/FILES.LST", 0}, NameCase{"c:x.txt", "C:/BBS/X.TXT", 0},
        NameCase{"d:list.lst", "D:/GAMES/DOOM/LIST.LST", 0},
        NameCase{"D:..\\readme.txt", "D:/GAMES/README.TXT", 0}, NameCase{"d:\\x", "D:/X", 0},
        NameCase{"D:..", "D:/GAMES", 0},
        // ".." by the letters, and at the root it stays there; an empty part
        // is dropped; no name after the drive is its directory.
        NameCase{"D:\\..", "D:/", 0}, NameCase{"c:\\..\\..\\x", "C:/X", 0},
        NameCase{"c:\\bbs\\\\files.lst", "C:/BBS/FILES.LST", 0}, NameCase{"C:", "C:/BBS", 0},
        NameCase{".x.y.z", "C:/BBS/.X.Y.Z", 0},
        // A colon after the drive letter alone; drives that cannot be used.
        NameCase{"d:x:y", "", kBadFileName}, NameCase{"e:x", "", kDeviceUnavailable},
        NameCase{"Q:\\x", "", kDeviceUnavailable}, NameCase{"1:x", "", kDeviceUnavailable},
        // The device prefixes are still no drives.
        // Device prefixes in any case.
        NameCase{"lpt1:x", "", kDeviceUnavailable}, NameCase{"kybd:", "", kDeviceUnavailable},
        NameCase{"Scrn:x", "", kDeviceUnavailable}, NameCase{"CONS:", "", kDeviceUnavailable},
        NameCase{"com1:9600", "", kDeviceUnavailable}, NameCase{"pipe:a", "", kDeviceUnavailable},
        // A device's name with a colon is the device.
        NameCase{"nul:", "C:/BBS/NUL", 0}, NameCase{"CON:", "C:/BBS/CON", 0},
        NameCase{"Prn:", "C:/BBS/PRN", 0}, NameCase{"aux:", "C:/BBS/AUX", 0},
        NameCase{"com1:", "C:/BBS/COM1", 0}, NameCase{"COM9:", "C:/BBS/COM9", 0},
        NameCase{"LpT2:", "C:/BBS/LPT2", 0}, NameCase{"lpt3:", "C:/BBS/LPT3", 0},
        NameCase{"com0:", "", kBadFileName}, NameCase{"nul::", "", kBadFileName},
        NameCase{"nul:x", "", kBadFileName}, NameCase{"sub\\nul:", "", kBadFileName},
        // A network name starts at its share, however it is written, and
        // ".." stays there; it is never a name on the current drive.
        NameCase{"\\\\srv\\data\\files.lst", "//SRV/DATA/FILES.LST", 0},
        NameCase{"//srv/data/x", "//SRV/DATA/X", 0},
        NameCase{"\\\\?\\UNC\\srv\\data\\x", "//SRV/DATA/X", 0},
        NameCase{"\\\\?\\unc\\srv\\data\\sub\\..\\x", "//SRV/DATA/X", 0},
        NameCase{"\\\\srv\\data\\..\\..\\x", "//SRV/DATA/X", 0},
        NameCase{"\\\\srv\\data\\\\x", "//SRV/DATA/X", 0},
        NameCase{"\\\\srv\\data", "//SRV/DATA/", 0}, NameCase{"\\\\srv\\data\\", "//SRV/DATA/", 0},
        NameCase{"\\\\?\\C:\\bbs\\files.lst", "C:/BBS/FILES.LST", 0},
        NameCase{"\\\\?\\d:x", "D:/GAMES/DOOM/X", 0},
        // A share, and a server, are needed; the system's devices are not
        // files; the name rules hold for the server and the share too.
        NameCase{"\\\\srv", "", kBadFileName}, NameCase{"\\\\srv\\", "", kBadFileName},
        NameCase{"\\\\\\data\\x", "", kBadFileName}, NameCase{"\\\\", "", kBadFileName},
        NameCase{"\\\\.\\pipe\\x", "", kDeviceUnavailable},
        NameCase{"\\\\?\\Volume{1}\\x", "", kBadFileName},
        NameCase{"\\\\s:1\\data\\x", "", kBadFileName},
        NameCase{"\\\\srv\\d*\\x", "", kBadFileName},
        NameCase{"\\\\srv\\data\\a:b", "", kBadFileName}));

// The drives of DriveNameTest, with MS-DOS's names.
class DosNameTest : public DriveNameTest {
 protected:
  DosNameTest() { fs_.useDosNames(); }
};

TEST_P(DosNameTest, GivesTextOrFailure) {
  expectTextOrFailure(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Names, DosNameTest,
    testing::Values(
        // Drives and their current directories, as where there are drives.
        NameCase{"files.lst", "C:/BBS/FILES.LST", 0}, NameCase{"\\x.txt", "C:/X.TXT", 0},
        NameCase{"c:/bbs/files.lst", "C:/BBS/FILES.LST", 0},
        NameCase{"d:list.lst", "D:/GAMES/DOOM/LIST.LST", 0},
        NameCase{"D:..\\readme.txt", "D:/GAMES/README.TXT", 0}, NameCase{"C:", "C:/BBS", 0},
        NameCase{"c:\\bbs\\\\.\\files.lst", "C:/BBS/FILES.LST", 0},
        NameCase{"NUL", "C:/BBS/NUL", 0},
        // ".." may not go above the root.
        NameCase{"..\\x", "C:/X", 0}, NameCase{"..\\..\\x", "", kBadFileName},
        NameCase{"D:\\..", "", kBadFileName}, NameCase{"c:\\..\\x", "", kBadFileName},
        // Eight-plus-three: a dot before the ninth character, three for the
        // extension; a part that so gets two dots is refused, on the way too.
        NameCase{"catalogue", "C:/BBS/CATALOGU.E", 0},
        NameCase{"longfilename", "C:/BBS/LONGFILE.NAM", 0},
        NameCase{"abcdefgh.txt", "C:/BBS/ABCDEFGH.TXT", 0},
        NameCase{"files.list", "C:/BBS/FILES.LIS", 0},
        NameCase{"verylongdir\\files.lst", "C:/BBS/VERYLONG.DIR/FILES.LST", 0},
        NameCase{"abcdefghi.txt", "", kBadFileName}, NameCase{"files.1995.lst", "", kBadFileName},
        NameCase{"catalogue.txt\\x", "", kBadFileName},
        // No part begins with a dot.
        NameCase{".hidden", "", kBadFileName}, NameCase{"...", "", kBadFileName},
        NameCase{"sub\\.x", "", kBadFileName},
        // A directory entry pads its fields with blanks, so blanks at their
        // ends are none (a command tail keeps the one before a redirection);
        // other blanks are characters of the name.
        NameCase{"catalog.txt ", "C:/BBS/CATALOG.TXT", 0}, NameCase{"out  ", "C:/BBS/OUT", 0},
        NameCase{"file.", "C:/BBS/FILE", 0}, NameCase{"my list.t x", "C:/BBS/MY LIST.T X", 0},
        NameCase{"abcdefgh ", "C:/BBS/ABCDEFGH", 0}, NameCase{" x", "C:/BBS/ X", 0},
        NameCase{" .txt", "", kBadFileName},
        // What separates a command's words and switches is no character of
        // a name, nor any the other rules refuse.
        NameCase{"a+b", "", kBadFileName}, NameCase{"a,b", "", kBadFileName},
        NameCase{"a;b", "", kBadFileName}, NameCase{"a=b", "", kBadFileName},
        NameCase{"a[1]", "", kBadFileName}, NameCase{"a]", "", kBadFileName},
        NameCase{"d:x:y", "", kBadFileName}, NameCase{"*.lst", "", kBadFileName},
        NameCase{"a|b", "", kBadFileName}, NameCase{"a\"b", "", kBadFileName},
        NameCase{"a\tb", "", kBadFileName},
        // Device prefixes and drives that cannot be used; a device's name
        // with a colon is the device.
        NameCase{"lpt1:x", "", kDeviceUnavailable}, NameCase{"Kybd:x", "", kDeviceUnavailable},
        NameCase{"lpt1:", "C:/BBS/LPT1", 0}, NameCase{"NUL:", "C:/BBS/NUL", 0},
        NameCase{"prn:", "C:/BBS/PRN", 0}, NameCase{"e:x", "", kDeviceUnavailable},
        NameCase{"Q:\\x", "", kDeviceUnavailable}));

// MS-DOS matches the names itself: the path is the full name, whatever
// the entries' letters.
TEST_F(DosNameTest, PathIsTheFullNameAsTheSystemMatchesIt) {
  const FullName name = built("d:\\games\\readme.txt", NameUse::reading, fs_);
  EXPECT_EQ(name.path, "D:/GAMES/README.TXT");
  EXPECT_EQ(name.text, "D:/GAMES/README.TXT");
}

// 129 characters, the drive and its colon counted: the full name once
// made, so a name may grow (a directory) or shrink (a cut extension) into
// it.
TEST_F(DosNameTest, FullNameHoldsAtMost129Characters) {
  ASSERT_EQ(longestFullName(NameRules::dos), 129u);
  std::string typed = "c:";
  while (typed.size() + 9 + 6 <= 129) typed += "\\abcdefgh";
  // The last part, an eight-plus-three name, fills it up.
  const std::size_t rest = 129 - typed.size() - 1;
  const std::string last = rest <= 8 ? std::string(rest, 'x') : std::string(rest - 4, 'x') + ".xyz";
  const std::string longest = typed + "\\" + last;
  ASSERT_EQ(longest.size(), 129u);
  EXPECT_EQ(built(longest, NameUse::reading, fs_).text.size(), 129u);
  EXPECT_EQ(failureOf(typed + "\\y" + last), kBadFileName);
  // The limit holds for the name made, after ".." and the cuts.
  EXPECT_EQ(built(longest + "\\..\\y.lst", NameUse::reading, fs_).text.size(), typed.size() + 6);
  EXPECT_EQ(built(typed + "\\abc.defghi", NameUse::reading, fs_).text.size(), typed.size() + 8);
  // In the current directory, C:/BBS/ counts as well.
  EXPECT_EQ(failureOf(longest.substr(3)), kBadFileName);
}

TEST_F(DriveNameTest, PartsTakeTheSpellingOfTheirEntriesOnEveryDrive) {
  EXPECT_EQ(built("FILES.LST", NameUse::reading, fs_).path, "C:/BBS/FILES.LST");
  EXPECT_EQ(built("d:\\games\\README.TXT", NameUse::reading, fs_).path, "D:/GAMES/Readme.Txt");
}

TEST_F(DriveNameTest, UnreadableCurrentDirectoryFailsNamesWithoutADrive) {
  fs_.setCurrentDirectory(std::nullopt);
  EXPECT_EQ(failureOf("files.lst"), kDeviceUnavailable);
  EXPECT_EQ(failureOf("\\files.lst"), kDeviceUnavailable) << "the root of which drive?";
  EXPECT_EQ(built("C:\\BBS\\FILES.LST", NameUse::reading, fs_).text, "C:/BBS/FILES.LST");
}

TEST_F(DriveNameTest, NetworkNamesTakeTheSpellingOfTheirEntries) {
  fs_.addFile("//SRV/DATA/Lists/Files.Lst");
  EXPECT_EQ(built("\\\\SRV\\DATA\\lists\\files.lst", NameUse::reading, fs_).path,
            "//SRV/DATA/Lists/Files.Lst");
  EXPECT_EQ(built("\\\\?\\UNC\\SRV\\DATA\\LISTS\\new.cat", NameUse::writing, fs_).path,
            "//SRV/DATA/Lists/new.cat");
}

// A current directory on a network share: names without a drive start
// there, and a separator at its share's root.
TEST_F(DriveNameTest, CurrentDirectoryOnANetworkShare) {
  fs_.setCurrentDirectory("//SRV/DATA/WORK");
  EXPECT_EQ(built("x.txt", NameUse::reading, fs_).text, "//SRV/DATA/WORK/X.TXT");
  EXPECT_EQ(built("\\x.txt", NameUse::reading, fs_).text, "//SRV/DATA/X.TXT");
  EXPECT_EQ(built("..\\..\\..\\x.txt", NameUse::reading, fs_).text, "//SRV/DATA/X.TXT");
  EXPECT_EQ(built("d:x.txt", NameUse::reading, fs_).text, "D:/GAMES/DOOM/X.TXT");
  fs_.setCurrentDirectory("//SRV/DATA");
  EXPECT_EQ(built("x.txt", NameUse::reading, fs_).text, "//SRV/DATA/X.TXT");
  for (const char* unreadable : {"//SRV", "//SRV/", "///DATA", "/BBS"}) {
    fs_.setCurrentDirectory(std::string(unreadable));
    EXPECT_EQ(failureOf("x.txt"), kDeviceUnavailable) << unreadable;
  }
}

TEST_F(DriveNameTest, LengthLimitCountsTheDrive) {
  const std::string longest = "C:/" + std::string(longestFullName() - 3, 'x');
  EXPECT_EQ(built(longest, NameUse::reading, fs_).path, longest);
  EXPECT_EQ(failureOf(longest + "x"), kBadFileName);
}

// Past the usual limit with the literal prefix, or where the system takes
// long names without it, up to the system's own: 32,767 units, its NUL and
// the prefix counted.
TEST_F(DriveNameTest, LongNamesWithTheLiteralPrefixOrWhereTheSystemTakesThem) {
  const std::string longer = "C:/" + std::string(longestFullName() - 2, 'x');
  EXPECT_EQ(failureOf(longer), kBadFileName);
  EXPECT_EQ(built("\\\\?\\" + longer, NameUse::reading, fs_).path, longer);
  EXPECT_EQ(built("\\\\?\\UNC\\srv\\data\\" + std::string(300, 'x'), NameUse::reading, fs_).text,
            "//SRV/DATA/" + std::string(300, 'X'));
  const std::string longest = "C:/" + std::string(32762 - 3, 'x');
  EXPECT_EQ(built("\\\\?\\" + longest, NameUse::reading, fs_).path, longest);
  EXPECT_EQ(failureOf("\\\\?\\" + longest + "x"), kBadFileName);
  fs_.takeLongNames();
  EXPECT_EQ(built(longer, NameUse::reading, fs_).path, longer);
  EXPECT_EQ(built(longest, NameUse::reading, fs_).path, longest);
  EXPECT_EQ(failureOf(longest + "x"), kBadFileName);
}

TEST_F(FullNameTest, CurrentDirectoryPartsNeedNotKeepTheNameRules) {
  fs_.setCurrentDirectory("/srv/cache:1/a|b");
  EXPECT_EQ(built("out.txt", NameUse::reading, fs_).text, "/srv/cache:1/a|b/out.txt");
  EXPECT_EQ(failureOf("../x|y"), kBadFileName);
}

TEST_F(FullNameTest, UnreadableCurrentDirectoryFailsOnlyRelativeNames) {
  fs_.setCurrentDirectory(std::nullopt);
  EXPECT_EQ(failureOf("files.lst"), kDeviceUnavailable);
  EXPECT_EQ(built("/home/bob/work/files.lst", NameUse::reading, fs_).path,
            "/home/bob/work/FILES.LST");
}

TEST_F(FullNameTest, LengthLimitIsThePlatformsPathLimit) {
  const std::string longest = "/" + std::string(longestFullName() - 1, 'x');
  EXPECT_EQ(built(longest, NameUse::reading, fs_).path, longest);
  EXPECT_EQ(failureOf(longest + "x"), kBadFileName);
  // The limit applies to the name the system is handed.
  EXPECT_EQ(failureOf(longest + "/../y"), kBadFileName);
}

// The system takes a full name of any depth a stretch at a time: what must
// fit its limit is the name as typed.
TEST_F(FullNameTest, ShortNameInADirectoryDeeperThanTheLimitIsTaken) {
  std::string deep;
  while (deep.size() <= longestFullName()) deep += "/" + std::string(200, 'd');
  fs_.setCurrentDirectory(deep);
  EXPECT_EQ(built("files.lst", NameUse::reading, fs_).path, deep + "/files.lst");
  EXPECT_EQ(failureOf(std::string(longestFullName() + 1, 'x')), kBadFileName);
}

TEST_F(FullNameTest, PartsTakeTheSpellingOfTheirEntries) {
  fs_.addFile("/home/bob/work/MIXED.TXT");
  fs_.addFile("/home/bob/work/Mixed.Txt");
  fs_.addFile("/home/bob/work/mixed.txt");
  fs_.addFile("/home/bob/work/Sub/Only.One");
  struct {
    const char* typed;
    const char* path;
  } const cases[] = {
      {"files.lst", "/home/bob/work/FILES.LST"},
      {"SUB/NOTES.TXT", "/home/bob/work/Sub/notes.txt"},
      // An exact spelling wins; otherwise the only match.
      {"mixed.txt", "/home/bob/work/mixed.txt"},
      {"Mixed.Txt", "/home/bob/work/Mixed.Txt"},
      {"sub/ONLY.ONE", "/home/bob/work/Sub/Only.One"},
      // A file to be made keeps the letters as typed, and so does every part
      // after one that matches nothing.
      {"Out.txt", "/home/bob/work/Out.txt"},
      {"NoDir/files.lst", "/home/bob/work/NoDir/files.lst"},
      {"caf\xe9.txt", "/home/bob/work/caf\xe9.txt"},
  };
  fs_.addFile("/home/bob/work/CAF\xc9.TXT");  // only a to z have capitals
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const FullName name = built(c.typed, NameUse::reading, fs_);
    EXPECT_EQ(name.path, c.path);
    EXPECT_EQ(name.text, c.path) << "letter case tells files apart";
  }
}

// Several entries that differ in letter case alone, none of them spelled as
// typed: the name is not guessed at, for a file or a directory on the way.
TEST_F(FullNameTest, SeveralMatchesInOtherLetterCaseAreNotGuessedAt) {
  fs_.addFile("/home/bob/work/MIXED.TXT");
  fs_.addFile("/home/bob/work/Mixed.Txt");
  fs_.addDirectory("/home/bob/work/SUB");
  EXPECT_EQ(failureOf("mIxEd.TxT"), kFileNotFound);
  EXPECT_EQ(failureOf("sub/notes.txt"), kFileNotFound);
  EXPECT_EQ(built("Sub/notes.txt", NameUse::reading, fs_).path, "/home/bob/work/Sub/notes.txt");
}

// A directory whose entries cannot all be read fails a name looked up in
// it in another letter case with its failure: the name is not taken as
// matching nothing, and so not spelled as typed. A name spelled exactly as
// its entry needs no reading of the entries.
TEST_F(FullNameTest, DirectoryThatFailsToListFailsTheLookUp) {
  fs_.refuseReads("/home/bob/work", kDeviceIoError);
  EXPECT_EQ(failureOf("files.lst"), kDeviceIoError);
  EXPECT_EQ(failureOf("sub/notes.txt"), kDeviceIoError);
  EXPECT_EQ(built("FILES.LST", NameUse::reading, fs_).path, "/home/bob/work/FILES.LST");
}

// A file written is the file of exactly its typed name, and names that
// differ in letter case alone are different files.
TEST_F(FullNameTest, FileWrittenKeepsItsTypedLetters) {
  fs_.addFile("/home/bob/work/NOTES.TXT");
  fs_.addFile("/home/bob/work/Notes.txt");
  const FullName created = built("sub/NOTES.TXT", NameUse::writing, fs_);
  EXPECT_EQ(created.path, "/home/bob/work/Sub/NOTES.TXT");
  const FullName exact = built("Notes.txt", NameUse::writing, fs_);
  EXPECT_EQ(exact.path, "/home/bob/work/Notes.txt");
  const FullName lookAlike = built("notes.txt", NameUse::writing, fs_);
  EXPECT_EQ(lookAlike.path, "/home/bob/work/notes.txt");
  EXPECT_NE(lookAlike.text, exact.text);
  EXPECT_EQ(built("Out.Txt", NameUse::writing, fs_).path, "/home/bob/work/Out.Txt");
}

TEST_F(FullNameTest, SpellingIsTakenFromTypedNotFromText) {
  // The default file-list name arrives in lower case in both fields.
  fs_.addFile("/home/bob/work/Sub/files.lst");
  fs_.setCurrentDirectory("/home/bob/work/Sub");
  EXPECT_EQ(built("files.lst", NameUse::reading, fs_).path, "/home/bob/work/Sub/files.lst");
  EXPECT_EQ(built("out.txt", NameUse::reading, fs_).path, "/home/bob/work/Sub/out.txt");
}

}  // namespace
}  // namespace feldo
