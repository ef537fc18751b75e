#include "io/full_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "io/failure.h"
#include "io/memory_file_system.h"

namespace feldo {
namespace {

// What a typed name must give: the full name's text, or a failure number.
struct NameCase {
  std::string typed;
  std::string text;
  int failure;
};

std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TypedName typedName(const std::string& typed) {
  return TypedName{upperCased(typed), typed};
}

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
      EXPECT_EQ(buildFullName(typedName(c.typed), fs_).text, c.text);
    }
  }

  // The failure number buildFullName raises, or 0.
  int failureOf(const std::string& typed) {
    try {
      buildFullName(typedName(typed), fs_);
    } catch (const Failure& failure) {
      return failure.number();
    }
    return 0;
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
        // Made absolute, upper-cased, "." and ".." resolved by the letters.
        NameCase{"files.lst", "/HOME/BOB/WORK/FILES.LST", 0},
        NameCase{"./files.lst", "/HOME/BOB/WORK/FILES.LST", 0},
        NameCase{"sub/../files.lst", "/HOME/BOB/WORK/FILES.LST", 0},
        NameCase{"sub\\notes.txt", "/HOME/BOB/WORK/SUB/NOTES.TXT", 0},
        NameCase{"../x.txt", "/HOME/BOB/X.TXT", 0}, NameCase{"../../../x.txt", "/X.TXT", 0},
        NameCase{"/data/list.txt", "/DATA/LIST.TXT", 0},
        NameCase{"\\data/sub\\list", "/DATA/SUB/LIST", 0},
        NameCase{"my list.txt ", "/HOME/BOB/WORK/MY LIST.TXT ", 0},
        NameCase{"kybd", "/HOME/BOB/WORK/KYBD", 0},
        NameCase{"caf\xe9.txt", "/HOME/BOB/WORK/CAF\xe9.TXT", 0}, NameCase{"..", "/HOME/BOB", 0},
        // Empty, device prefixes in any case, drive letters.
        NameCase{"", "", kBadFileNameOrNumber}, NameCase{"kybd:", "", kDeviceUnavailable},
        NameCase{"Scrn:x", "", kDeviceUnavailable}, NameCase{"CONS:", "", kDeviceUnavailable},
        NameCase{"com1:", "", kDeviceUnavailable}, NameCase{"COM2:", "", kDeviceUnavailable},
        NameCase{"lpt1:", "", kDeviceUnavailable}, NameCase{"LpT2:", "", kDeviceUnavailable},
        NameCase{"lpt3:", "", kDeviceUnavailable}, NameCase{"pipe:a", "", kDeviceUnavailable},
        NameCase{"c:files.lst", "", kDeviceUnavailable},
        NameCase{"C:\\x.txt", "", kDeviceUnavailable},
        // Forbidden bytes, wildcards.
        NameCase{"com3:", "", kBadFileName}, NameCase{"a\"b", "", kBadFileName},
        NameCase{"a+b", "", kBadFileName}, NameCase{"a,b", "", kBadFileName},
        NameCase{"ab:c", "", kBadFileName}, NameCase{"a;b", "", kBadFileName},
        NameCase{"a<b", "", kBadFileName}, NameCase{"a=b", "", kBadFileName},
        NameCase{"a>b", "", kBadFileName}, NameCase{"a[b", "", kBadFileName},
        NameCase{"a]b", "", kBadFileName}, NameCase{"a|b", "", kBadFileName},
        NameCase{"a\tb", "", kBadFileName}, NameCase{std::string("a\0b", 3), "", kBadFileName},
        NameCase{"a\x1f", "", kBadFileName}, NameCase{"*.lst", "", kBadFileName},
        NameCase{"file?.lst", "", kBadFileName}, NameCase{"sub/a|b/x", "", kBadFileName},
        // Dots, empty parts, leaving the root.
        NameCase{".hidden", "", kBadFileName}, NameCase{"a.b.c", "", kBadFileName},
        NameCase{"sub/.x", "", kBadFileName}, NameCase{"...", "", kBadFileName},
        NameCase{"a//b", "", kBadFileName}, NameCase{"sub/", "", kBadFileName},
        NameCase{"/", "", kBadFileName}, NameCase{"/..", "", kBadFileName},
        NameCase{"../../../../x", "", kBadFileName}));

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
        NameCase{"c:/bbs/files.lst", "C:/BBS/FILES.LST", 0},
        NameCase{"c:x.txt", "C:/BBS/X.TXT", 0}, NameCase{"d:list.lst", "D:/GAMES/DOOM/LIST.LST", 0},
        NameCase{"D:..\\readme.txt", "D:/GAMES/README.TXT", 0},
        NameCase{"d:\\x", "D:/X", 0}, NameCase{"D:..", "D:/GAMES", 0},
        // No name after the drive, above the root, drives that cannot be used.
        NameCase{"C:", "", kBadFileName}, NameCase{"D:\\..", "", kBadFileName},
        NameCase{"d:x:y", "", kBadFileName}, NameCase{"e:x", "", kDeviceUnavailable},
        NameCase{"Q:\\x", "", kDeviceUnavailable}, NameCase{"1:x", "", kDeviceUnavailable},
        // The device prefixes are still no drives.
        NameCase{"lpt1:", "", kDeviceUnavailable}));

TEST_F(DriveNameTest, PartsTakeTheSpellingOfTheirEntriesOnEveryDrive) {
  EXPECT_EQ(buildFullName(typedName("FILES.LST"), fs_).path, "C:/BBS/FILES.LST");
  EXPECT_EQ(buildFullName(typedName("d:\\games\\README.TXT"), fs_).path, "D:/GAMES/Readme.Txt");
}

TEST_F(DriveNameTest, UnreadableCurrentDirectoryFailsNamesWithoutADrive) {
  fs_.setCurrentDirectory(std::nullopt);
  EXPECT_EQ(failureOf("files.lst"), kDeviceUnavailable);
  EXPECT_EQ(failureOf("\\files.lst"), kDeviceUnavailable) << "the root of which drive?";
  EXPECT_EQ(buildFullName(typedName("C:\\BBS\\FILES.LST"), fs_).text, "C:/BBS/FILES.LST");
}

TEST_F(DriveNameTest, LengthLimitCountsTheDrive) {
  const std::string longest = "C:/" + std::string(longestFullName() - 3, 'x');
  EXPECT_EQ(buildFullName(typedName(longest), fs_).path, longest);
  EXPECT_EQ(failureOf(longest + "x"), kBadFileName);
}

TEST_F(FullNameTest, CurrentDirectoryPartsNeedNotKeepTheNameRules) {
  fs_.setCurrentDirectory("/srv/.cache/v1.2.3/a+b");
  EXPECT_EQ(buildFullName(typedName("out.txt"), fs_).text, "/SRV/.CACHE/V1.2.3/A+B/OUT.TXT");
  EXPECT_EQ(failureOf("../.x"), kBadFileName);
}

TEST_F(FullNameTest, UnreadableCurrentDirectoryFailsOnlyRelativeNames) {
  fs_.setCurrentDirectory(std::nullopt);
  EXPECT_EQ(failureOf("files.lst"), kDeviceUnavailable);
  EXPECT_EQ(buildFullName(typedName("/home/bob/work/files.lst"), fs_).path,
            "/home/bob/work/FILES.LST");
}

TEST_F(FullNameTest, LengthLimitIsThePlatformsPathLimit) {
  const std::string longest = "/" + std::string(longestFullName() - 1, 'x');
  EXPECT_EQ(buildFullName(typedName(longest), fs_).path, longest);
  EXPECT_EQ(failureOf(longest + "x"), kBadFileName);
  // The limit applies to the resolved name, not to what was typed.
  EXPECT_EQ(buildFullName(typedName(longest + "/../y"), fs_).text, "/Y");
}

TEST_F(FullNameTest, PartsTakeTheSpellingOfTheirEntries) {
  fs_.addFile("/home/bob/work/MIXED.TXT");
  fs_.addFile("/home/bob/work/Mixed.Txt");
  fs_.addFile("/home/bob/work/mixed.txt");
  struct {
    const char* typed;
    const char* path;
  } const cases[] = {
      {"files.lst", "/home/bob/work/FILES.LST"},
      {"SUB/NOTES.TXT", "/home/bob/work/Sub/notes.txt"},
      // An exact spelling wins; otherwise the first match in byte order.
      {"mixed.txt", "/home/bob/work/mixed.txt"},
      {"Mixed.Txt", "/home/bob/work/Mixed.Txt"},
      {"mIxEd.TxT", "/home/bob/work/MIXED.TXT"},
      // A file to be made keeps the letters as typed, and so does every part
      // after one that matches nothing.
      {"Out.txt", "/home/bob/work/Out.txt"},
      {"NoDir/files.lst", "/home/bob/work/NoDir/files.lst"},
      {"caf\xe9.txt", "/home/bob/work/caf\xe9.txt"},
  };
  fs_.addFile("/home/bob/work/CAF\xc9.TXT");  // only a to z have capitals
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const FullName name = buildFullName(typedName(c.typed), fs_);
    EXPECT_EQ(name.path, c.path);
    EXPECT_EQ(name.text, upperCased(c.path));
  }
}

TEST_F(FullNameTest, SpellingIsTakenFromTypedNotFromText) {
  // The default file-list name arrives in lower case in both fields.
  fs_.addFile("/home/bob/work/Sub/files.lst");
  fs_.setCurrentDirectory("/home/bob/work/Sub");
  EXPECT_EQ(buildFullName(TypedName{"files.lst", "files.lst"}, fs_).path,
            "/home/bob/work/Sub/files.lst");
  EXPECT_EQ(buildFullName(TypedName{"OUT.TXT", "out.txt"}, fs_).path, "/home/bob/work/Sub/out.txt");
}

}  // namespace
}  // namespace feldo
