// feldo and the names it is given: names that cannot be opened, a catalog
// name that leads to the file list, the names the host allows and those
// refused, the first words users type, and letter case. The real program
// runs with standard output redirected; for a refused name the usage
// screen, the failure's number as the status and its line on standard
// error, and nothing created, cut or removed.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

namespace feldo::e2e {
namespace {

using cases::operator<<;

// --- Names that cannot be opened ---------------------------------------------

// A run against a scratch directory holding LIST.LST, and, for the names on
// it, a read-only disk at DISK holding LIST.LST and OLD.TXT.
struct OpenCase {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const ScratchDir&)> prepare;  // more in the directory
  int status;                                      // 0: the run is to succeed, into CATALOG.TXT
  std::string err;  // the line on standard error, without its line end
};

const std::string kOldCatalog = "an older catalog\r\n";

void nothing(const ScratchDir&) {}

class RefusedOpening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(RefusedOpening, UsageBelowTheBannerAndNothingTouched) {
  const OpenCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(40);
  writeFile(dir / "LIST.LST", list);
  const bool onDisk = std::any_of(c.args.begin(), c.args.end(), [](const std::string& arg) {
    return arg.rfind("DISK/", 0) == 0;
  });
  std::optional<TmpfsDisk> disk;
  if (onDisk) {
    disk.emplace(dir / "DISK", 64);
    if (!disk->mounted()) {
      GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk->error())
                   << "), so a read-only disk cannot be made";
    }
    writeFile(*disk / "LIST.LST", list);
    writeFile(*disk / "OLD.TXT", kOldCatalog);
    ASSERT_TRUE(disk->makeReadOnly()) << std::strerror(errno);
  }
  c.prepare(dir);
  const std::vector<std::string> before = treeOf(dir.path());
  const std::string listIdentity = identityOf(dir / "LIST.LST");

  RedirectedRun run = runRedirected(feldoIn(dir, c.args));

  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.status == 0 ? "" : c.err + "\n");
  if (c.status == 0) {
    EXPECT_EQ(run.out, completed());
    EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(list));
  } else {
    EXPECT_EQ(run.out, usageOnly());
    EXPECT_EQ(treeOf(dir.path()), before) << "nothing is created, cut or removed";
    if (disk) {
      EXPECT_EQ(readFile(*disk / "OLD.TXT"), kOldCatalog);
    }
  }
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
  EXPECT_EQ(identityOf(dir / "LIST.LST"), listIdentity);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedOpening,
    ::testing::Values(
        OpenCase{"CatalogOnAReadOnlyDisk",
                 {"LIST.LST", "DISK/CATALOG.TXT"},
                 nothing,
                 70,
                 "feldo: DISK/CATALOG.TXT: Permission denied (Read-only file system)"},
        OpenCase{"OlderCatalogOnAReadOnlyDisk",
                 {"LIST.LST", "DISK/OLD.TXT"},
                 nothing,
                 70,
                 "feldo: DISK/OLD.TXT: Permission denied (Read-only file system)"},
        OpenCase{"FileListOnAReadOnlyDisk", {"DISK/LIST.LST", "CATALOG.TXT"}, nothing, 0, ""},
        OpenCase{"CatalogIsADirectory", kConvert,
                 [](const ScratchDir& dir) {
                   std::filesystem::create_directory(dir / "CATALOG.TXT");
                   writeFile(dir / "CATALOG.TXT/INSIDE.TXT", "kept\r\n");
                 },
                 75, "feldo: CATALOG.TXT: Path/File access error (Is a directory)"},
        OpenCase{"CatalogInAMissingDirectory",
                 {"LIST.LST", "NODIR/CATALOG.TXT"},
                 nothing,
                 76,
                 "feldo: NODIR/CATALOG.TXT: Path not found"},
        OpenCase{"CatalogBelowAFile",
                 {"LIST.LST", "LIST.LST/CATALOG.TXT"},
                 nothing,
                 76,
                 "feldo: LIST.LST/CATALOG.TXT: Path not found (Not a directory)"},
        OpenCase{"CatalogNamesADirectory",
                 {"LIST.LST", "SUB/"},
                 [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "SUB"); },
                 75,
                 "feldo: SUB/: Path/File access error (Is a directory)"},
        OpenCase{"CatalogWithATrailingSeparator",
                 {"LIST.LST", "CATALOG.TXT/"},
                 nothing,
                 75,
                 "feldo: CATALOG.TXT/: Path/File access error (Is a directory)"},
        OpenCase{"FileListIsADirectory",
                 {"LISTS", "CATALOG.TXT"},
                 [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "LISTS"); },
                 75,
                 "feldo: LISTS: Path/File access error (Is a directory)"},
        OpenCase{"FileListInAMissingDirectory",
                 {"NODIR/LIST.LST", "CATALOG.TXT"},
                 nothing,
                 76,
                 "feldo: NODIR/LIST.LST: Path not found"},
        OpenCase{"FileListIsMissing",
                 {"MISSING.LST", "CATALOG.TXT"},
                 nothing,
                 53,
                 "feldo: MISSING.LST: File not found"},
        OpenCase{"CatalogIsALinkToItself",
                 {"LIST.LST", "LOOP.TXT"},
                 [](const ScratchDir& dir) {
                   std::filesystem::create_symlink("LOOP.TXT", dir / "LOOP.TXT");
                 },
                 64,
                 "feldo: LOOP.TXT: Bad file name (Too many levels of symbolic links)"},
        OpenCase{"FileListIsADanglingLink",
                 {"GONE.LST", "CATALOG.TXT"},
                 [](const ScratchDir& dir) {
                   std::filesystem::create_symlink("NOWHERE.LST", dir / "GONE.LST");
                 },
                 53,
                 "feldo: GONE.LST: File not found"},
        // Several names that differ in letter case alone, none of them the
        // one typed: which was meant is not guessed.
        OpenCase{"FileListMatchesSeveralNames",
                 {"list.lst", "CATALOG.TXT"},
                 [](const ScratchDir& dir) { writeFile(dir / "List.Lst", "other\r\n"); },
                 53,
                 "feldo: list.lst: File not found (several names differ from \"list.lst\" in "
                 "letter case alone)"}),
    CaseName());

// --- A catalog name that leads to the file list -------------------------------

constexpr int kFileAlreadyOpen = 55;
constexpr int kBadFileName = 64;

struct SameFileCase {
  const char* name;
  const char* onDisk;  // the file list's name in the directory
  std::function<std::vector<std::string>(const ScratchDir&)> args;
  std::function<void(const ScratchDir&)> prepare;
  // Refused as the open file list; a path the system cannot walk fails
  // before it could lead anywhere.
  int status = kFileAlreadyOpen;
};

std::function<std::vector<std::string>(const ScratchDir&)> fixedArgs(
    std::vector<std::string> args) {
  return [args](const ScratchDir&) { return args; };
}

// The scratch directory's name on its own, as the last part of its path.
std::string lastPart(const ScratchDir& dir) {
  return std::filesystem::path(dir.path()).filename().string();
}

class CatalogNamesTheFileList : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(CatalogNamesTheFileList, IsRefusedAndTheFileListStaysByteForByte) {
  const SameFileCase& c = GetParam();
  ScratchDir dir;
  // Bytes that would show any change: every kind of line end, NUL, Ctrl-Z.
  const std::string list =
      generatedList(30) + std::string("LAST.ZIP\r\n\n\r\0X\x1a", 15) + "after the end\r\n";
  writeFile(dir / c.onDisk, list);
  c.prepare(dir);
  const std::vector<std::string> before = treeOf(dir.path());
  const std::string identity = identityOf(dir / c.onDisk);

  const std::vector<std::string> args = c.args(dir);
  RedirectedRun run = runRedirected(feldoIn(dir, args));

  EXPECT_EQ(run.status, c.status) << run.err;
  const std::string catalog = args.size() == 1 ? args[0] : args[1];
  if (c.status == kFileAlreadyOpen) {
    EXPECT_EQ(run.err.rfind("feldo: " + catalog + ": File already open (the same file as ", 0), 0u)
        << run.err;
  }
  EXPECT_EQ(run.out, usageOnly());
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(readFile(dir / c.onDisk) == list) << "the file list changed";
  EXPECT_EQ(identityOf(dir / c.onDisk), identity);
  EXPECT_EQ(treeOf(dir.path()), before) << "nothing is created";
}

INSTANTIATE_TEST_SUITE_P(
    Names, CatalogNamesTheFileList,
    ::testing::Values(
        // A file list's name alone is refused before anything is opened.
        SameFileCase{"DefaultFileListNamedAsTheCatalog", "files.lst", fixedArgs({"FILES.LST"}),
                     nothing, kBadFileName},
        SameFileCase{"WrittenOutPath", "LIST.LST",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{"list.lst", dir / "LIST.LST"};
                     },
                     nothing},
        SameFileCase{"WrittenOutPathWithBackslashes", "LIST.LST",
                     [](const ScratchDir& dir) {
                       std::string path = dir / "LIST.LST";
                       std::replace(path.begin(), path.end(), '/', '\\');
                       return std::vector<std::string>{"LIST.LST", path};
                     },
                     nothing},
        SameFileCase{"FileListWrittenOutCatalogShort", "LIST.LST",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{dir / "list.lst", "LIST.LST"};
                     },
                     nothing},
        SameFileCase{"ThroughDotDot", "LIST.LST", fixedArgs({"LIST.LST", "SUB/../LIST.LST"}),
                     [](const ScratchDir& dir) { std::filesystem::create_directory(dir / "SUB"); }},
        SameFileCase{"ThroughDotDotOfAMissingDirectory", "LIST.LST",
                     fixedArgs({"LIST.LST", "NOSUCH/../list.lst"}), nothing, 76},
        SameFileCase{
            "UpAndBackIntoTheDirectory", "LIST.LST",
            [](const ScratchDir& dir) {
              return std::vector<std::string>{"LIST.LST", "../" + lastPart(dir) + "/LIST.LST"};
            },
            nothing},
        SameFileCase{"SymbolicLink", "LIST.LST", fixedArgs({"LIST.LST", "LINK.TXT"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink("LIST.LST", dir / "LINK.TXT");
                     }},
        SameFileCase{"AbsoluteSymbolicLink", "LIST.LST", fixedArgs({"LIST.LST", "LINK.TXT"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink(dir / "LIST.LST", dir / "LINK.TXT");
                     }},
        SameFileCase{"FileListThroughTheLink", "LIST.LST", fixedArgs({"LINK.LST", "LIST.LST"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_symlink("LIST.LST", dir / "LINK.LST");
                     }},
        SameFileCase{"LinkedDirectory", "LIST.LST", fixedArgs({"LIST.LST", "HERE/LIST.LST"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_directory_symlink(".", dir / "HERE");
                     }},
        // The list is the program's first file after its standard three.
        SameFileCase{"ItsOwnDescriptorLink", "LIST.LST", fixedArgs({"LIST.LST", "/dev/fd/3"}),
                     nothing},
        SameFileCase{"HardLink", "LIST.LST", fixedArgs({"LIST.LST", "HARD.TXT"}),
                     [](const ScratchDir& dir) {
                       std::filesystem::create_hard_link(dir / "LIST.LST", dir / "HARD.TXT");
                     }}),
    CaseName());

// --- Names the host allows, and names refused ----------------------------------

// Dots anywhere, the characters of long names, doubled slashes and ".." at
// the root are ordinary names here: each converts the list into its catalog.
struct AcceptedCase {
  const char* name;
  std::function<std::vector<std::string>(const ScratchDir&)> args;
  const char* list;     // where the file list is written, below the directory
  const char* catalog;  // where the catalog must end up
};

std::string aboveTheRoot() {
  std::string path;
  for (int i = 0; i < 64; ++i) path += "../";
  return path;
}

class AcceptedName : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedName, ConvertsIntoTheCatalogOfThatName) {
  const AcceptedCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(10);
  std::filesystem::create_directories(std::filesystem::path(dir / c.list).parent_path());
  writeFile(dir / c.list, list);

  RedirectedRun run = runRedirected(feldoIn(dir, c.args(dir)));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, completed());
  EXPECT_TRUE(exists(dir / c.catalog)) << "no catalog at " << c.catalog;
  if (exists(dir / c.catalog)) {
    EXPECT_TRUE(readFile(dir / c.catalog) == model::catalogFor(list));
  }
  EXPECT_EQ(readFile(dir / c.list), list);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AcceptedName,
    ::testing::Values(
        AcceptedCase{"DotDirectory", fixedArgs({".bbs/files.lst", "out.cat"}), ".bbs/files.lst",
                     "out.cat"},
        AcceptedCase{"SeveralDots", fixedArgs({"files.1995.lst", "files.cat"}), "files.1995.lst",
                     "files.cat"},
        AcceptedCase{"Brackets", fixedArgs({"area[1].lst", "a.cat"}), "area[1].lst", "a.cat"},
        AcceptedCase{"LeadingDot", fixedArgs({"in.lst", ".catalog"}), "in.lst", ".catalog"},
        AcceptedCase{"TwoDotsInTheCatalog", fixedArgs({"in.lst", "CATALOG.TXT.GZ"}), "in.lst",
                     "CATALOG.TXT.GZ"},
        AcceptedCase{"PlusCommaSemicolonEquals", fixedArgs({"in.lst", "a+b,c;d=e.txt"}), "in.lst",
                     "a+b,c;d=e.txt"},
        // A colon is an ordinary character here: no drives, no DOS devices.
        AcceptedCase{"Colon", fixedArgs({"in.lst", "nightly-23:15.cat"}), "in.lst",
                     "nightly-23:15.cat"},
        AcceptedCase{"WhatIsADeviceOnDos", fixedArgs({"LPT1:x", "cons:"}), "LPT1:x", "cons:"},
        AcceptedCase{"WhatIsADriveOnDos", fixedArgs({"in.lst", "C:CATALOG.TXT"}), "in.lst",
                     "C:CATALOG.TXT"},
        // Each word is a name as the shell gave it, blanks and all; the
        // words after the first make the catalog's name.
        AcceptedCase{"BlankInTheFileList", fixedArgs({"my list.lst", "out.cat"}), "my list.lst",
                     "out.cat"},
        AcceptedCase{"BlankInTheOnlyName", fixedArgs({"my catalog.txt"}), "files.lst",
                     "my catalog.txt"},
        AcceptedCase{"WordsOfTheCatalog", fixedArgs({"list.lst", "my", "catalog.txt"}), "list.lst",
                     "my catalog.txt"},
        AcceptedCase{"DashNameAfterDoubleDash", fixedArgs({"--", "-in.lst", "-out.cat"}), "-in.lst",
                     "-out.cat"},
        AcceptedCase{"DoubledSlash",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{dir.path() + "//sub/files.lst", "out.cat"};
                     },
                     "sub/files.lst", "out.cat"},
        AcceptedCase{"DoubledBackslash", fixedArgs({"sub\\\\files.lst", "sub\\\\x.cat"}),
                     "sub/files.lst", "sub/x.cat"},
        AcceptedCase{"DotDotAboveTheRootStaysThere",
                     [](const ScratchDir& dir) {
                       return std::vector<std::string>{aboveTheRoot() + dir.path() + "/in.lst",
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
    CaseName());

// What would change what a name does, or what no file system here can hold:
// refused before anything is opened, with the reason on standard error.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;  // the line on standard error, without its line end
};

const std::string kLongPart = std::string(300, 'N');  // longer than a name may be
std::string pathLongerThanTheLimit() {
  std::string path;
  while (path.size() <= PATH_MAX) path += "DIR/";
  return path + "CATALOG.TXT";
}
const std::string kTooLong =
    ": Bad file name (longer than " + std::to_string(PATH_MAX - 1) + " bytes)";
const std::string kControl = ": Bad file name (a name may not hold control characters)";
std::string mayNotHold(const std::string& name, const std::string& character) {
  return "feldo: " + name + ": Bad file name (a name may not hold \"" + character + "\")";
}
std::string noSuchOption(const std::string& word) {
  return "feldo: " + word + ": Bad file name (no such option; for a file, write ./" + word + ")";
}

class RefusedName : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedName, IsRefusedWithItsReasonAndNothingIsCreated) {
  const RefusedCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(10);
  writeFile(dir / "LIST.LST", list);
  writeFile(dir / "files.lst", list);

  RedirectedRun run = runRedirected(feldoIn(dir, c.args));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.err + "\n");
  EXPECT_EQ(run.out, usageOnly());
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(treeOf(dir.path()),
            (std::vector<std::string>{"LIST.LST " + std::to_string(list.size()),
                                      "files.lst " + std::to_string(list.size())}))
      << "nothing is created";
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    ::testing::Values(
        RefusedCase{"Asterisk", {"LIST.LST", "*.TXT"}, 64, mayNotHold("*.TXT", "*")},
        RefusedCase{
            "QuestionMark", {"LIST.LST", "CATALOG?.TXT"}, 64, mayNotHold("CATALOG?.TXT", "?")},
        RefusedCase{"WildcardFileList", {"*.LST", "CATALOG.TXT"}, 64, mayNotHold("*.LST", "*")},
        RefusedCase{
            "ControlByte", {"LIST.LST", "CAT\x01LOG.TXT"}, 64, "feldo: CAT\\x01LOG.TXT" + kControl},
        RefusedCase{"EscapeSequence",
                    {"LIST.LST", "\x1b[2J\x1b]0;x\x07"},
                    64,
                    "feldo: \\x1b[2J\\x1b]0;x\\x07" + kControl},
        RefusedCase{
            "NewLine", {"LIST.LST", "CATALOG\n.TXT"}, 64, "feldo: CATALOG\\x0a.TXT" + kControl},
        RefusedCase{"Tab", {"LIST.LST", "CATALOG\t.TXT"}, 64, "feldo: CATALOG\\x09.TXT" + kControl},
        RefusedCase{"DoubleQuote",
                    {"LIST.LST", "\"[A]\".TXT"},
                    64,
                    "feldo: \"[A]\".TXT: Bad file name (a name may not hold a double quote)"},
        RefusedCase{"RedirectionSigns", {"LIST.LST", "<A>=B"}, 64, mayNotHold("<A>=B", "<")},
        RefusedCase{"VerticalBar", {"LIST.LST", "A|B"}, 64, mayNotHold("A|B", "|")},
        // A backslash separates directories, as on DOS: a name that holds
        // one and leads nowhere says so, since a file may be named so here.
        RefusedCase{"BackslashInAListThatLeadsNowhere",
                    {"AREA1\\FILES.LST", "CATALOG.TXT"},
                    76,
                    "feldo: AREA1\\FILES.LST: Path not found (a backslash separates directories, "
                    "as a slash does)"},
        RefusedCase{"BackslashInACatalogThatLeadsNowhere",
                    {"LIST.LST", "NODIR\\CATALOG.TXT"},
                    76,
                    "feldo: NODIR\\CATALOG.TXT: Path not found (a backslash separates "
                    "directories, as a slash does)"},
        // A name that names nothing.
        RefusedCase{"EmptyCatalogName",
                    {"LIST.LST", ""},
                    52,
                    "feldo: \"\": Bad file name or number (an empty name)"},
        RefusedCase{"EmptyFileListName",
                    {"", "CATALOG.TXT"},
                    52,
                    "feldo: \"\": Bad file name or number (an empty name)"},
        // An empty word among the catalog's words would add a blank to its
        // name unseen.
        RefusedCase{"EmptyWordAfterTheCatalog",
                    {"LIST.LST", "X", ""},
                    52,
                    "feldo: \"\": Bad file name or number (an empty word among the catalog's)"},
        RefusedCase{"EmptyWordBeforeTheCatalog",
                    {"LIST.LST", "", "X"},
                    52,
                    "feldo: \"\": Bad file name or number (an empty word among the catalog's)"},
        RefusedCase{"BlanksAsTheCatalog",
                    {"LIST.LST", "   "},
                    52,
                    "feldo: \"   \": Bad file name or number (a name of blanks only)"},
        RefusedCase{"PartLongerThanANameMayBe",
                    {"LIST.LST", kLongPart},
                    64,
                    "feldo: " + kLongPart + ": Bad file name (File name too long)"},
        RefusedCase{"PathLongerThanTheLimit",
                    {"LIST.LST", pathLongerThanTheLimit()},
                    64,
                    "feldo: " + pathLongerThanTheLimit() + kTooLong},
        RefusedCase{"AbsolutePathLongerThanTheLimit",
                    {"LIST.LST", "/" + pathLongerThanTheLimit()},
                    64,
                    "feldo: /" + pathLongerThanTheLimit() + kTooLong},
        RefusedCase{"FileListLongerThanTheLimit",
                    {pathLongerThanTheLimit(), "CATALOG.TXT"},
                    64,
                    "feldo: " + pathLongerThanTheLimit() + kTooLong},
        // A word like an option, wherever it stands, is no name; the line
        // says how to give a file of such a name.
        RefusedCase{"UnknownOption", {"--frob"}, 64, noSuchOption("--frob")},
        RefusedCase{"UnknownOptionBeforeAName", {"-x", "CATALOG.TXT"}, 64, noSuchOption("-x")},
        RefusedCase{
            "UnknownOptionAfterAName", {"LIST.LST", "-out.cat"}, 64, noSuchOption("-out.cat")},
        RefusedCase{"Dash",
                    {"-", "CATALOG.TXT"},
                    64,
                    "feldo: -: Bad file name (no such option; for standard input, write "
                    "/dev/stdin)"}),
    CaseName());

// The words users type first: help shows the usage screen and ends well,
// the version is one line; neither opens or writes anything.
struct WordCase {
  const char* name;
  std::vector<std::string> args;
  std::string (*out)();
};

std::string versionLine() {
  return std::string("feldo ") + FELDO_VERSION + "\n";
}

class FirstWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(FirstWords, AnswerWithoutTouchingAFile) {
  ScratchDir dir;
  writeFile(dir / "files.lst", generatedList(10));
  const std::vector<std::string> before = treeOf(dir.path());

  RedirectedRun run = runRedirected(feldoIn(dir, GetParam().args));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, GetParam().out());
  EXPECT_EQ(treeOf(dir.path()), before) << "nothing is created";
}

INSTANTIATE_TEST_SUITE_P(
    Words, FirstWords,
    ::testing::Values(WordCase{"LongHelp", {"--help"}, usageOnly},
                      WordCase{"ShortHelp", {"-h"}, usageOnly},
                      WordCase{"QuestionMark", {"-?"}, usageOnly},
                      WordCase{"SlashQuestionMark", {"/?"}, usageOnly},
                      WordCase{"HelpAfterNames", {"LIST.LST", "CATALOG.TXT", "--help"}, usageOnly},
                      WordCase{"HelpBeforeAName", {"--help", "CATALOG.TXT"}, usageOnly},
                      WordCase{"Version", {"--version"}, versionLine},
                      WordCase{"VersionAfterAName", {"LIST.LST", "--version"}, versionLine}),
    CaseName());

// Where letter case tells names apart, the catalog is the file of exactly
// the name typed: a file whose name differs in letter case alone is not
// touched. The file list is read forgivingly: the exact name, else the only
// one in another letter case.
TEST(LetterCase, CatalogLeavesAFileOfAnotherLetterCaseAlone) {
  ScratchDir dir;
  const std::string list = generatedList(10);
  writeFile(dir / "in.lst", list);
  writeFile(dir / "NOTES.TXT", "the user's own notes\r\n");

  RedirectedRun run = runRedirected(feldoIn(dir, {"IN.LST", "notes.txt"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir / "NOTES.TXT"), "the user's own notes\r\n");
  EXPECT_TRUE(readFile(dir / "notes.txt") == model::catalogFor(list));
}

// Two files whose names differ in letter case alone are two files: the one
// is the catalog of the other, and a name typed in other letters than an
// existing file's makes a file of its own.
TEST(LetterCase, NamesInOtherLettersAreOtherFiles) {
  ScratchDir dir;
  const std::string list = generatedList(10);
  writeFile(dir / "in.lst", list);
  writeFile(dir / "IN.LST", "an old catalog\r\n");

  RedirectedRun run = runRedirected(feldoIn(dir, {"in.lst", "IN.LST"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(dir / "IN.LST") == model::catalogFor(list));
  EXPECT_EQ(readFile(dir / "in.lst"), list);

  run = runRedirected(feldoIn(dir, {"in.lst", "In.Lst"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(dir / "In.Lst") == model::catalogFor(list));
  EXPECT_EQ(readFile(dir / "in.lst"), list);
}

TEST(LetterCase, FileListIsTheExactNameBeforeAnyOther) {
  ScratchDir dir;
  const std::string exact = generatedList(10);
  writeFile(dir / "list.lst", exact);
  writeFile(dir / "LIST.LST", generatedList(20));
  writeFile(dir / "List.Lst", generatedList(30));

  RedirectedRun run = runRedirected(feldoIn(dir, {"list.lst", "out.cat"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(dir / "out.cat") == model::catalogFor(exact));
}

// A symbolic link that leads nowhere is written through, as the shell's `>`
// does: the file it names is made, and the link stays.
TEST(SymbolicLink, LeadingNowhereMakesTheFileItNames) {
  ScratchDir dir;
  const std::string list = generatedList(10);
  writeFile(dir / "LIST.LST", list);
  std::filesystem::create_symlink("nonexist.txt", dir / "link.cat");
  std::filesystem::create_symlink("nodir/x.cat", dir / "astray.cat");

  RedirectedRun run = runRedirected(feldoIn(dir, {"LIST.LST", "link.cat"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.cat"));
  EXPECT_TRUE(readFile(dir / "nonexist.txt") == model::catalogFor(list));

  run = runRedirected(feldoIn(dir, {"LIST.LST", "astray.cat"}));
  EXPECT_EQ(run.status, 76) << run.err;
  EXPECT_EQ(run.err, "feldo: astray.cat: Path not found (the symbolic link leads nowhere)\n");
}

// Standard output already writes to the file (`> tr.txt`), from a place of
// its own: the catalog may not be that file, however it is named; nothing
// of the catalog is written to it. A catalog sent to a pipe stays as it is.
TEST(StandardOutputsFile, IsNoCatalog) {
  ScratchDir dir;
  const std::string list = generatedList(10);
  writeFile(dir / "LIST.LST", list);
  for (const std::string catalog : {"tr.txt", "/dev/stdout", "./tr.txt"}) {
    SCOPED_TRACE(catalog);
    Launch launch({"/bin/sh", "-c", "exec \"$0\" LIST.LST \"$1\" > tr.txt", FELDO_BINARY, catalog});
    launch.cwd = dir.path();
    RedirectedRun run = runRedirected(launch);
    EXPECT_EQ(run.status, 55) << run.err;
    EXPECT_EQ(run.err,
              "feldo: " + catalog + ": File already open (the same file as standard output)\n");
    EXPECT_EQ(readFile(dir / "tr.txt"), usageOnly()) << "standard output's text alone";
  }
  Launch piped({"/bin/sh", "-c", "\"$0\" LIST.LST /dev/stdout | cat > piped.txt", FELDO_BINARY});
  piped.cwd = dir.path();
  RedirectedRun run = runRedirected(piped);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(readFile(dir / "piped.txt").find(model::catalogFor(list)), std::string::npos);
}

// A directory deeper than one system call takes (PATH_MAX): made, read and
// removed a directory at a time, as a shell's `cd` reaches it.
class DeepDirectory {
 public:
  explicit DeepDirectory(const std::string& top) {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string part(200, 'd');
    for (int level = 0; level < kLevels; ++level) {
      ::mkdirat(fd, part.c_str(), 0755);
      const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    fd_ = fd;
  }
  ~DeepDirectory() {
    // Its files, then each directory from the deepest up.
    for (const std::string& name : names()) ::unlinkat(fd_, name.c_str(), 0);
    const std::string part(200, 'd');
    for (int level = 0; level < kLevels; ++level) {
      const int up = ::openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd_);
      fd_ = up;
      ::unlinkat(fd_, part.c_str(), AT_REMOVEDIR);
    }
    ::close(fd_);
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  void write(const std::string& name, const std::string& bytes) const {
    const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  std::string read(const std::string& name) const {
    std::string bytes;
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, n);
    if (fd >= 0) ::close(fd);
    return bytes;
  }
  void link(const std::string& target, const std::string& name) const {
    EXPECT_EQ(::symlinkat(target.c_str(), fd_, name.c_str()), 0);
  }
  bool isLink(const std::string& name) const {
    struct stat status;
    return ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(status.st_mode);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    DIR* entries = ::fdopendir(::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (const dirent* entry = entries != nullptr ? ::readdir(entries) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") found.push_back(name);
    }
    if (entries != nullptr) ::closedir(entries);
    std::sort(found.begin(), found.end());
    return found;
  }
  // Runs `launch` with this directory as its current one.
  RedirectedRun runHere(const Launch& launch) const {
    const int before = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(::fchdir(fd_), 0);
    RedirectedRun run = runRedirected(launch);
    EXPECT_EQ(::fchdir(before), 0);
    ::close(before);
    return run;
  }

 private:
  // 25 levels of 201 bytes: more than 5,000 bytes below the top.
  static constexpr int kLevels = 25;
  int fd_ = -1;
};

// In a directory deeper than PATH_MAX, where `cp` works, the names typed
// there are short: the list converts, an old catalog is replaced, and
// nothing else is left.
TEST(DeepDirectory, NamesThereAreTheirsAsTyped) {
  ScratchDir dir;
  const DeepDirectory deep(dir.path());
  const std::string list = generatedList(200);
  deep.write("files.lst", list);
  deep.write("out.cat", "an old catalog\r\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"files.lst", "out.cat"}, std::vector<std::string>{"new.cat"}}) {
    Launch launch({FELDO_BINARY});
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    const RedirectedRun run = deep.runHere(launch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(deep.read(args.back()) == model::catalogFor(list)) << args.back();
  }
  EXPECT_EQ(deep.names(), (std::vector<std::string>{"files.lst", "new.cat", "out.cat"}));

  // A symbolic link there stays one, and what it leads to is replaced.
  deep.link("out.cat", "link.cat");
  deep.write("out.cat", "an old catalog\r\n");
  const RedirectedRun run = deep.runHere(Launch({FELDO_BINARY, "files.lst", "link.cat"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(deep.read("out.cat") == model::catalogFor(list));
  EXPECT_TRUE(deep.isLink("link.cat"));
}

}  // namespace
}  // namespace feldo::e2e
