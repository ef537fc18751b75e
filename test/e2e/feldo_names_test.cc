// feldo and the names it is given: names that cannot be opened, a catalog
// name that leads to the file list, the names the host allows and those
// refused, the first words users type, and letter case. The real program
// runs with standard output redirected; for a refused name the usage
// screen, the failure's number as the status and its line on standard
// error, and nothing created, cut or removed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test/e2e/feldo_checks.h"
#include "test/e2e/tmpfs_disk.h"

namespace e2e {
namespace {

using feldo::cases::operator<<;

// A run against a scratch directory holding LIST.LST, and, for the names on
// it, a read-only disk at DISK holding LIST.LST and OLD.TXT.
struct OpenCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const ScratchDir&)> prepare;  // more in the directory
  int status;       // 0: the run is to succeed, into CATALOG.TXT
  std::string err;  // the line on standard error, without its line end
};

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
    feldo::CaseName());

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
    feldo::CaseName());

// --- Names the host allows, and names refused ----------------------------------

// Dots anywhere, the characters of long names, doubled slashes and ".." at
// the root are ordinary names here: each converts the list into its catalog.
struct AcceptedCase {
  const char* name;
  std::function<std::vector<std::string>(const ScratchDir&)> args;
  const char* list;     // where the file list is written, below the directory
  const char* catalog;  // where the catalog must end up
};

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
    feldo::CaseName());

// What would change what a name does, or what no file system here can hold:
// refused before anything is opened, with the reason on standard error.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;  // the line on standard error, without its line end
};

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
    feldo::CaseName());

// The words users type first: help shows the usage screen and ends well,
// the version is one line; neither opens or writes anything.
struct WordCase {
  const char* name;
  std::vector<std::string> args;
  std::string (*out)();
};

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
                         feldo::CaseName());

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

}  // namespace
}  // namespace e2e
