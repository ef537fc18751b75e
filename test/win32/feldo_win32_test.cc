// feldo.exe on Windows with standard output redirected: the command line as
// typed, names with drives, letter case and device names, the exit status,
// and the catalogs of real file lists byte for byte as the catalog model has
// them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test/e2e/feldo_expected.h"
#include "test/support/case_name.h"
#include "test/support/catalog_model.h"
#include "test/win32/win32_run.h"

namespace feldo::e2e {

namespace {

using cases::operator<<;

std::vector<Line> refused() {
  return concat(bannerLines(), usageLines());
}

// The drive of `path` ("C"), and one that does not exist.
std::string driveOf(const std::string& path) {
  return path.substr(0, 1);
}
std::string missingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (int letter = 'Q'; letter <= 'Z'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) return std::string(1, static_cast<char>(letter));
  }
  return "";
}

struct RunCase {
  const char* name;
  // What is typed after the program's name, given the scratch directory.
  std::function<std::string(const ScratchDir&)> tail;
  const char* listName;  // nullptr: no file list is written
  std::string list;
  std::vector<Line> out;
  int status;
  const char* catalog;  // the file the catalog must be in, or nullptr for none
  // How the line on standard error begins ("feldo: NAME: TEXT"); nothing
  // for a run that writes none.
  std::function<std::string(const ScratchDir&)> err = nullptr;
  Redirect to = Redirect::file;
};

// What a failure's line on standard error begins with.
std::function<std::string(const ScratchDir&)> errorLine(std::string begin) {
  return [begin](const ScratchDir&) { return begin; };
}

std::function<std::string(const ScratchDir&)> typed(std::string tail) {
  return [tail](const ScratchDir&) { return tail; };
}

class RedirectedRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(RedirectedRuns, GiveTheirLinesStatusAndCatalog) {
  const RunCase& c = GetParam();
  ScratchDir dir;
  if (c.listName) writeFile(dir / c.listName, c.list);

  const std::string tail = c.tail(dir);
  SCOPED_TRACE("typed:" + tail);
  RedirectedRun run = runFeldo(dir.path(), tail, c.to);

  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.out, asStdout(c.out));
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.err) {
    EXPECT_EQ(run.err.rfind(c.err(dir), 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("\r\n"), run.err.size() - 2) << "one line: " << run.err;
  } else {
    EXPECT_EQ(run.err, "");
  }
  if (c.listName) {
    EXPECT_EQ(readFile(dir / c.listName), c.list) << "the file list is only read";
  }
  std::set<std::string> expected;
  if (c.listName) expected.insert(c.listName);
  if (c.catalog) {
    ASSERT_TRUE(exists(dir / c.catalog));
    EXPECT_EQ(readFile(dir / c.catalog), model::catalogFor(c.list));
    expected.insert(c.catalog);
  }
  EXPECT_EQ(listing(dir.path()), expected) << "no other file is made";
}

const std::string kList = generatedList(13);
// "файлы.lst" and "文件.cat", which no code page of the West spells.
const std::string kCyrillicList = "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd1\x8b.lst";
const std::string kChineseCatalog = "\xe6\x96\x87\xe4\xbb\xb6.cat";

// A line as standard error redirected gets it: in the console's output code
// page, a character it lacks as '?'; in UTF-8 where there is no console.
std::string redirectedError(const std::string& utf8) {
  const UINT codePage = GetConsoleOutputCP();
  if (codePage == 0 || codePage == CP_UTF8) return utf8;
  const std::wstring wide = wideOf(utf8);
  const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                       static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      bytes.data(), size, nullptr, nullptr);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RedirectedRuns,
    ::testing::Values(
        RunCase{"EmptyCommandLine", typed(""), nullptr, "", refused(), 0, nullptr},
        RunCase{"BlanksOnly", typed("   "), nullptr, "", refused(), 0, nullptr},
        RunCase{"Conversion", typed(" LIST.LST CATALOG.TXT"), "LIST.LST", kList,
                completedRunLines(), 0, "CATALOG.TXT"},
        RunCase{"ConversionIntoAPipe", typed(" LIST.LST CATALOG.TXT"), "LIST.LST", kList,
                completedRunLines(), 0, "CATALOG.TXT", nullptr, Redirect::pipe},
        // The name's letters typed in any case find the file; a new file
        // takes the letters as typed.
        RunCase{"DefaultFileListInAnyCase", typed(" Catalog.Txt"), "FILES.LST", kList,
                completedRunLines(), 0, "Catalog.Txt"},
        // Runs of blanks and tabs separate the names, as every Windows
        // program splits its command line; quotes group.
        RunCase{"TwoBlanksBetweenTheNames", typed(" list.lst  CATALOG.TXT"), "LIST.LST", kList,
                completedRunLines(), 0, "CATALOG.TXT"},
        RunCase{"TabBetweenTheNames", typed(" LIST.LST\tCATALOG.TXT"), "LIST.LST", kList,
                completedRunLines(), 0, "CATALOG.TXT"},
        RunCase{"QuotedNamesTwoBlanksApart", typed(" \"LIST.LST\"  \"q2.cat\""), "LIST.LST", kList,
                completedRunLines(), 0, "q2.cat"},
        RunCase{"CatalogOfTwoWords", typed(" LIST.LST my   catalog.txt"), "LIST.LST", kList,
                completedRunLines(), 0, "my catalog.txt"},
        RunCase{"QuotedBlanksStay", typed(" LIST.LST \" q 3.cat\""), "LIST.LST", kList,
                completedRunLines(), 0, " q 3.cat"},
        // Windows drops the blanks at the end of a name: the file made has
        // none, and the file list is still recognised under such a name.
        RunCase{"BlanksAfterTheCatalogsName", typed(" LIST.LST CATALOG.TXT  "), "LIST.LST", kList,
                completedRunLines(), 0, "CATALOG.TXT"},
        RunCase{"CatalogIsTheFileListWithBlanksAfterIt", typed(" LIST.LST LIST.LST "), "LIST.LST",
                kList, refused(), 55, nullptr,
                errorLine("feldo: LIST.LST: File already open (the same file as LIST.LST)")},
        // A list whose CRs were lost converts as one line, and the warning
        // names what Windows has to mend it.
        RunCase{"ListWithoutCarriageReturns", typed(" LIST.LST CATALOG.TXT"), "LIST.LST",
                "A.ZIP\nB.ZIP\n", completedRunLines(), 0, "CATALOG.TXT",
                errorLine("feldo: LIST.LST: warning: no line ends with CR, so it was read as one "
                          "line (PowerShell's Get-Content -Encoding Oem OLD.LST | Set-Content "
                          "-Encoding Oem NEW.LST gives its lines CR LF ends)")},
        RunCase{"MissingFileList", typed(" MISSING.LST CATALOG.TXT"), nullptr, "", refused(), 53,
                nullptr, errorLine("feldo: MISSING.LST: File not found")},
        RunCase{"MissingDirectory", typed(" NODIR\\LIST.LST CATALOG.TXT"), nullptr, "", refused(),
                76, nullptr, errorLine("feldo: NODIR\\LIST.LST: Path not found")},
        RunCase{"EmptyFileList", typed(" LIST.LST CATALOG.TXT"), "LIST.LST", "",
                concat(concat(bannerLines(), {{kLabel, kLightRed}}), usageLines()), 62, nullptr,
                errorLine("feldo: LIST.LST: Input past end of file")},
        RunCase{"CatalogIsTheFileListInOtherLetters", typed(" LIST.LST list.lst"), "LIST.LST",
                kList, refused(), 55, nullptr, errorLine("feldo: list.lst: File already open")},
        RunCase{"CatalogIsTheFileListByItsFullName",
                [](const ScratchDir& d) { return " LIST.LST " + d.path() + "\\LIST.LST"; },
                "LIST.LST", kList, refused(), 55, nullptr,
                [](const ScratchDir& d) {
                  return "feldo: " + d.path() + "\\LIST.LST: File already open";
                }},
        RunCase{"CatalogIsTheFileListByTheDrivesDirectory",
                [](const ScratchDir& d) { return " LIST.LST " + driveOf(d.path()) + ":list.lst"; },
                "LIST.LST", kList, refused(), 55, nullptr,
                [](const ScratchDir& d) {
                  return "feldo: " + driveOf(d.path()) + ":list.lst: File already open";
                }},
        RunCase{
            "CatalogOnTheDrivesCurrentDirectory",
            [](const ScratchDir& d) { return " LIST.LST " + driveOf(d.path()) + ":CATALOG.TXT"; },
            "LIST.LST", kList, completedRunLines(), 0, "CATALOG.TXT"},
        RunCase{"CatalogOnADriveThatDoesNotExist",
                [](const ScratchDir&) { return " LIST.LST " + missingDrive() + ":CATALOG.TXT"; },
                "LIST.LST", kList, refused(), 68, nullptr,
                [](const ScratchDir&) {
                  return "feldo: " + missingDrive() +
                         ":CATALOG.TXT: Device unavailable (there is no drive " + missingDrive() +
                         ":)";
                }},
        // NUL is the device wherever it is named: nothing is made on disk.
        RunCase{"CatalogIsTheNullDevice", typed(" LIST.LST nul"), "LIST.LST", kList,
                completedRunLines(), 0, nullptr},
        RunCase{"CatalogIsTheNullDeviceInADirectory", typed(" LIST.LST .\\NUL"), "LIST.LST", kList,
                completedRunLines(), 0, nullptr},
        RunCase{"FileListIsTheNullDevice", typed(" NUL CATALOG.TXT"), nullptr, "",
                concat(concat(bannerLines(), {{kLabel, kLightRed}}), usageLines()), 62, nullptr,
                errorLine("feldo: NUL: Input past end of file")},
        RunCase{"NameWithAWildcard", typed(" LIST.LST CAT*.TXT"), "LIST.LST", kList, refused(), 64,
                nullptr, errorLine("feldo: CAT*.TXT: Bad file name (a name may not hold \"*\")")},
        RunCase{"DevicePrefix", typed(" LIST.LST lpt1:x"), "LIST.LST", kList, refused(), 68,
                nullptr, errorLine("feldo: lpt1:x: Device unavailable")},
        // A device's name with a colon, as MS-DOS users write it, is the
        // device.
        RunCase{"CatalogIsTheNullDeviceWithAColon", typed(" LIST.LST NUL:"), "LIST.LST", kList,
                completedRunLines(), 0, nullptr},
        RunCase{"FileListIsTheNullDeviceWithAColon", typed(" nul: CATALOG.TXT"), nullptr, "",
                concat(concat(bannerLines(), {{kLabel, kLightRed}}), usageLines()), 62, nullptr,
                errorLine("feldo: nul:: Input past end of file")},
        // Names of long-name file systems: dots anywhere, the characters
        // eight-plus-three names lacked.
        RunCase{"NamesWithSeveralDots", typed(" files.1995.lst .catalog.txt.bak"), "files.1995.lst",
                kList, completedRunLines(), 0, ".catalog.txt.bak"},
        RunCase{"NamesWithBracketsAndPlus", typed(" area[1].lst a+b;c=d.cat"), "area[1].lst", kList,
                completedRunLines(), 0, "a+b;c=d.cat"},
        // Quotes group a name, blanks and all, and are no part of it.
        RunCase{"QuotedFileList", typed(" \"my list.lst\" out.cat"), "my list.lst", kList,
                completedRunLines(), 0, "out.cat"},
        RunCase{"QuotedCatalog", typed(" files.lst \"my catalog.txt\""), "files.lst", kList,
                completedRunLines(), 0, "my catalog.txt"},
        RunCase{
            "QuotedFullNames",
            [](const ScratchDir&
                   d) { return " \"" + d.path() + "\\my list.lst\" \"" + d.path() + "\\q 1.cat\""; },
            "my list.lst", kList, completedRunLines(), 0, "q 1.cat"},
        // Help and the version answer without opening anything; other
        // switches are refused, not taken for a file in the drive's root.
        RunCase{"SlashQuestionMark", typed(" /?"), nullptr, "", refused(), 0, nullptr},
        RunCase{"SlashHelp", typed(" /HELP "), nullptr, "", refused(), 0, nullptr},
        RunCase{"SlashH", typed(" /h"), nullptr, "", refused(), 0, nullptr},
        RunCase{"DashDashHelp", typed(" --help"), nullptr, "", refused(), 0, nullptr},
        RunCase{"UnknownSwitch", typed(" /feldotestswitch"), "files.lst", kList, refused(), 64,
                nullptr,
                errorLine("feldo: /feldotestswitch: Bad file name (no such switch; for the file in "
                          "the drive's root, write \\feldotestswitch)")},
        RunCase{"UnknownOption", typed(" -x out.cat"), "files.lst", kList, refused(), 64, nullptr,
                errorLine("feldo: -x: Bad file name (no such switch; for a file, write .\\-x)")},
        // Options anywhere before "--", as on Linux; after it every word is
        // a name. A '/' switch given with names, after them too, takes none.
        RunCase{"HelpAfterAName", typed(" LIST.LST --help"), "LIST.LST", kList, refused(), 0,
                nullptr},
        RunCase{"SwitchAfterAName", typed(" LIST.LST /version"), "LIST.LST", kList, refused(), 64,
                nullptr,
                errorLine("feldo: /version: Bad file name (it takes no names; type it alone)")},
        RunCase{"UnknownSwitchAfterAName", typed(" LIST.LST /x"), "LIST.LST", kList, refused(), 64,
                nullptr,
                errorLine("feldo: /x: Bad file name (no such switch; for the file in the drive's "
                          "root, write \\x)")},
        RunCase{"DashAfterAName", typed(" LIST.LST -"), "LIST.LST", kList, refused(), 64, nullptr,
                errorLine("feldo: -: Bad file name (no such switch; Windows has no name for "
                          "standard input")},
        RunCase{"EndOfOptions", typed(" -- out1.cat"), "files.lst", kList, completedRunLines(), 0,
                "out1.cat"},
        RunCase{"DashNameAfterTheEndOfOptions", typed(" LIST.LST -- -out.cat"), "LIST.LST", kList,
                completedRunLines(), 0, "-out.cat"},
        // Switches in any letter case; one given with names takes none, and
        // nothing suggests a name that would be refused.
        RunCase{"DashCapitalH", typed(" -H"), nullptr, "", refused(), 0, nullptr},
        RunCase{"HelpWithAName", typed(" /? files.lst"), "files.lst", kList, refused(), 64, nullptr,
                errorLine("feldo: /?: Bad file name (it takes no names; type it alone)")},
        RunCase{"BlanksAsTheCatalog", typed(" files.lst \"   \""), "files.lst", kList, refused(),
                52, nullptr,
                errorLine("feldo: \"   \": Bad file name or number (a name of blanks only)")},
        // Names of any script, whatever the console's code page: they reach
        // the program and the files as Windows holds them.
        RunCase{"NamesOfAnyScript", typed(" " + kCyrillicList + " " + kChineseCatalog),
                kCyrillicList.c_str(), kList, completedRunLines(), 0, kChineseCatalog.c_str()},
        RunCase{"NameWithACharacterBeyondTheFirst65536", typed(" LIST.LST \xf0\x9f\x93\x81.cat"),
                "LIST.LST", kList, completedRunLines(), 0, "\xf0\x9f\x93\x81.cat"},
        // Standard error redirected: the console's code page, UTF-8 with
        // none (as here, under a test runner).
        RunCase{"FailureNamesTheCatalogOnStandardError",
                typed(" LIST.LST nodir\\" + kChineseCatalog), "LIST.LST", kList, refused(), 76,
                nullptr,
                [](const ScratchDir&) {
                  return redirectedError("feldo: nodir\\" + kChineseCatalog + ": Path not found");
                }},
        // The system's devices by their own names are no files.
        RunCase{"DeviceNamespace", typed(" LIST.LST \\\\.\\pipe\\x"), "LIST.LST", kList,
                refused(), 68, nullptr,
                errorLine("feldo: \\\\.\\pipe\\x: Device unavailable (\"\\\\.\\\" names a device)")}),
    CaseName());

// The limit on a full name counts its characters, as Windows does, not the
// bytes that hold them here: up to 259, each Cyrillic letter one, though
// UTF-8 takes two for it.
TEST(LongName, IsCountedInCharacters) {
  ScratchDir dir;
  writeFile(dir / "LIST.LST", kList);
  const std::string letter = "\xd0\xb4";  // CYRILLIC SMALL LETTER DE
  const auto letters = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += letter;
    return text;
  };
  const std::size_t base = wideOf(dir.path()).size() + 1;
  // A folder short enough to be made (Windows makes none of 248 characters
  // or more), and a file that brings the full name to the limit.
  const std::size_t folderLength = std::min<std::size_t>(100, 247 - base);
  const std::string folder = letters(folderLength);
  ASSERT_TRUE(CreateDirectoryW(wideOf(dir / folder).c_str(), nullptr));
  const std::size_t fileLength = 259 - base - folderLength - 1 - 4;
  ASSERT_LE(fileLength, 200u) << "the temporary directory's name is short here";
  const std::string longest = folder + "\\" + letters(fileLength) + ".cat";

  RedirectedRun fits = runFeldo(dir.path(), " LIST.LST " + longest);
  EXPECT_EQ(fits.status, 0) << fits.err;
  EXPECT_EQ(readFile(dir / longest), model::catalogFor(kList));

  const std::string tooLong = folder + "\\" + letters(fileLength + 1) + ".cat";
  RedirectedRun refused = runFeldo(dir.path(), " LIST.LST " + tooLong);
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.err,
            redirectedError("feldo: " + tooLong + ": Bad file name (longer than 259 characters)") +
                "\r\n");
}

// Whether the system's policy enables long paths, which feldo.exe's manifest
// declares it aware of.
bool longPathsEnabled() {
  DWORD value = 0;
  DWORD size = sizeof value;
  return RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem",
                      L"LongPathsEnabled", RRF_RT_REG_DWORD, nullptr, &value,
                      &size) == ERROR_SUCCESS &&
         value == 1;
}

// Past 259 characters: with the literal prefix \\?\ always; without it,
// only where long paths are enabled.
TEST(LongName, TheLiteralPrefixTakesItPastTheUsualLimit) {
  ScratchDir dir;
  const std::string prefix = "\\\\?\\";
  std::string deep;
  while (wideOf(dir / deep).size() < 1000) {
    deep += (deep.empty() ? "" : "\\") + std::string(100, 'd');
    ASSERT_TRUE(CreateDirectoryW(wideOf(prefix + (dir / deep)).c_str(), nullptr));
  }
  writeFile(prefix + (dir / deep) + "\\LIST.LST", kList);

  RedirectedRun literal = runFeldo(dir.path(), " " + prefix + (dir / deep) + "\\LIST.LST " +
                                                   prefix + (dir / deep) + "\\CATALOG.TXT");
  EXPECT_EQ(literal.status, 0) << literal.err;
  EXPECT_EQ(readFile(prefix + (dir / deep) + "\\CATALOG.TXT"), model::catalogFor(kList));
  // The catalog replaced, beside it in the deep folder.
  RedirectedRun again = runFeldo(dir.path(), " " + prefix + (dir / deep) + "\\LIST.LST " + prefix +
                                                 (dir / deep) + "\\catalog.txt");
  EXPECT_EQ(again.status, 0) << again.err;
  std::set<std::string> names;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(wideOf(prefix + (dir / deep) + "\\*").c_str(), &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.insert(utf8Of(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  EXPECT_EQ(names, (std::set<std::string>{"LIST.LST", "CATALOG.TXT"}));

  // Without the prefix, by the full name or from the current directory.
  for (const std::string& name : {dir / deep + "\\OTHER.TXT", deep + "\\OTHER.TXT"}) {
    RedirectedRun plain = runFeldo(dir.path(), " " + prefix + (dir / deep) + "\\LIST.LST " + name);
    if (longPathsEnabled()) {
      EXPECT_EQ(plain.status, 0) << plain.err;
    } else {
      EXPECT_EQ(plain.status, 64);
      EXPECT_EQ(plain.err, "feldo: " + name + ": Bad file name (longer than 259 characters)\r\n");
    }
  }
}

// A service or a scheduler may start the program with no standard handles:
// what the screen would show goes nowhere, and the status is the run's own.
TEST(NoStandardHandles, TheRunStillEndsWithItsOwnStatus) {
  for (const NoHandles how :
       {NoHandles::detached, NoHandles::null, NoHandles::invalid, NoHandles::notOpen}) {
    SCOPED_TRACE("started without handles, case " + std::to_string(static_cast<int>(how)));
    ScratchDir dir;
    writeFile(dir / "LIST.LST", kList);
    EXPECT_EQ(runWithoutHandles(dir.path(), " LIST.LST CATALOG.TXT", how), 0);
    EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(kList));
    EXPECT_EQ(runWithoutHandles(dir.path(), " --version", how), 0);
    EXPECT_EQ(runWithoutHandles(dir.path(), "", how), 0);
    EXPECT_EQ(runWithoutHandles(dir.path(), " MISSING.LST OTHER.TXT", how), 53);
    EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"LIST.LST", "CATALOG.TXT"}));
  }
}

// With no console, the console's names say so, as the file list and as the
// catalog, and nothing is made.
TEST(ConsoleNames, WithNoConsoleSaySo) {
  for (const std::string name : {"CON", "con", "CON:", "CONOUT$", "CONIN$", ".\\CON"}) {
    for (const bool asCatalog : {true, false}) {
      SCOPED_TRACE(name + (asCatalog ? " as the catalog" : " as the file list"));
      ScratchDir dir;
      writeFile(dir / "LIST.LST", kList);
      RedirectedRun run =
          runWithoutConsole(dir.path(), asCatalog ? " LIST.LST " + name : " " + name + " OUT.CAT");
      EXPECT_EQ(run.status, 68);
      EXPECT_EQ(run.err, "feldo: " + name + ": Device unavailable (there is no console)\r\n");
      EXPECT_EQ(listing(dir.path()), std::set<std::string>{"LIST.LST"});
    }
  }
}

TEST(ReadOnlyCatalog, IsRefusedAndKept) {
  ScratchDir dir;
  writeFile(dir / "LIST.LST", kList);
  writeFile(dir / "CATALOG.TXT", "old");
  const std::string catalog = dir / "CATALOG.TXT";
  ASSERT_TRUE(SetFileAttributesW(wideOf(catalog).c_str(), FILE_ATTRIBUTE_READONLY));
  const HANDLE probe = CreateFileW(wideOf(catalog).c_str(), GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    GTEST_SKIP() << "a read-only file can be written here (wine run by root)";
  }

  RedirectedRun run = runFeldo(dir.path(), " LIST.LST CATALOG.TXT");

  EXPECT_EQ(run.status, 75) << run.err;
  EXPECT_EQ(run.out, asStdout(refused()));
  EXPECT_EQ(readFile(catalog), "old");
}

TEST(ExistingCatalog, IsReplacedWhole) {
  ScratchDir dir;
  writeFile(dir / "LIST.LST", kList);
  writeFile(dir / "CATALOG.TXT", std::string(100000, 'x'));

  RedirectedRun run = runFeldo(dir.path(), " LIST.LST CATALOG.TXT");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(kList));
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"CATALOG.TXT", "LIST.LST"}));
}

// A run that fails, at the opening or late in a list of some megabytes,
// leaves the old catalog byte for byte, or none where there was none, and
// no other file.
TEST(FailedRun, LeavesTheOldCatalog) {
  std::string large;
  while (large.size() < (3u << 20)) large += kList;
  large += std::string(40000, 'L') + "\r\n" + kList;
  const struct {
    const char* name;
    const char* typed;
    std::string list;  // what LIST.LST holds
    int status;
  } cases[] = {
      {"a missing list", " MISSING.LST CATALOG.TXT", kList, 53},
      {"an empty list", " LIST.LST CATALOG.TXT", "", 62},
      {"a line too long after 3 MB", " LIST.LST CATALOG.TXT", large, 5},
  };
  for (const auto& c : cases) {
    for (const bool old : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (old ? ", an old catalog" : ", no catalog"));
      ScratchDir dir;
      writeFile(dir / "LIST.LST", c.list);
      if (old) writeFile(dir / "CATALOG.TXT", "old\r\n");
      const std::set<std::string> before = listing(dir.path());

      RedirectedRun run = runFeldo(dir.path(), c.typed);

      EXPECT_EQ(run.status, c.status) << run.err;
      EXPECT_EQ(listing(dir.path()), before);
      if (old) {
        EXPECT_EQ(readFile(dir / "CATALOG.TXT"), "old\r\n");
      }
    }
  }
}

// A hidden catalog is replaced by a hidden one; one that other names share
// is written itself, for them too.
TEST(ReplacedCatalog, KeepsItsAttributesAndItsOtherNames) {
  ScratchDir dir;
  writeFile(dir / "LIST.LST", kList);
  writeFile(dir / "HIDDEN.CAT", "old");
  writeFile(dir / "SHARED.CAT", "old");
  ASSERT_TRUE(SetFileAttributesW(wideOf(dir / "HIDDEN.CAT").c_str(), FILE_ATTRIBUTE_HIDDEN));
  const bool linked = CreateHardLinkW(wideOf(dir / "OTHER.CAT").c_str(),
                                      wideOf(dir / "SHARED.CAT").c_str(), nullptr) != 0;

  EXPECT_EQ(runFeldo(dir.path(), " LIST.LST HIDDEN.CAT").status, 0);
  EXPECT_EQ(runFeldo(dir.path(), " LIST.LST SHARED.CAT").status, 0);

  EXPECT_EQ(readFile(dir / "HIDDEN.CAT"), model::catalogFor(kList));
  EXPECT_NE(GetFileAttributesW(wideOf(dir / "HIDDEN.CAT").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  if (!linked) GTEST_SKIP() << "hard links cannot be made here";
  EXPECT_EQ(readFile(dir / "OTHER.CAT"), model::catalogFor(kList));
}

// Two runs on one catalog at once: both succeed, and the catalog is the
// whole of one of them.
TEST(TwoRunsAtOnce, LeaveTheWholeCatalogOfOne) {
  ScratchDir dir;
  std::string listA;
  std::string listB;
  while (listA.size() < (4u << 20)) listA += kList;
  while (listB.size() < (3u << 20)) listB += generatedList(7);
  writeFile(dir / "A.LST", listA);
  writeFile(dir / "B.LST", listB);

  RedirectedRun runB;
  std::thread other([&] { runB = runFeldo(dir.path(), " B.LST CATALOG.TXT"); });
  const RedirectedRun runA = runFeldo(dir.path(), " A.LST CATALOG.TXT");
  other.join();

  EXPECT_EQ(runA.status, 0) << runA.err;
  EXPECT_EQ(runB.status, 0) << runB.err;
  const std::string catalog = readFile(dir / "CATALOG.TXT");
  EXPECT_TRUE(catalog == model::catalogFor(listA) || catalog == model::catalogFor(listB))
      << "the catalog mixes the two (" << catalog.size() << " bytes)";
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"A.LST", "B.LST", "CATALOG.TXT"}));
}

// A file list's name alone would be the catalog: refused, and the line says
// how to convert that list.
TEST(FileListNamedAlone, IsRefusedAndKept) {
  ScratchDir dir;
  writeFile(dir / "files.lst", kList);
  writeFile(dir / "AREA7.LST", kList);
  for (const char* name : {"AREA7.LST", "area7.Lst"}) {
    RedirectedRun run = runFeldo(dir.path(), std::string(" ") + name);
    EXPECT_EQ(run.status, 64) << name;
    EXPECT_EQ(run.out, asStdout(refused()));
    EXPECT_EQ(run.err, "feldo: " + std::string(name) +
                           ": Bad file name (a file list's name alone, which would be the "
                           "catalog; to convert it, name the catalog too: feldo " +
                           name + " CATALOG)\r\n");
  }
  EXPECT_EQ(readFile(dir / "AREA7.LST"), kList);
  EXPECT_EQ(listing(dir.path()), (std::set<std::string>{"AREA7.LST", "files.lst"}));
}

TEST(Version, IsOneLine) {
  ScratchDir dir;
  for (const char* typed : {" --version", " /Version", " --VERSION"}) {
    RedirectedRun run = runFeldo(dir.path(), typed);
    EXPECT_EQ(run.status, 0) << typed;
    EXPECT_EQ(run.out, std::string("feldo ") + FELDO_VERSION + "\r\n") << typed;
  }
  EXPECT_TRUE(listing(dir.path()).empty());
}

// An already empty catalog needs no cut, and a catalog on the null device
// takes the whole list.
TEST(EmptyCatalog, IsWrittenWithoutACut) {
  ScratchDir dir;
  writeFile(dir / "LIST.LST", kList);
  writeFile(dir / "CATALOG.TXT", "");
  RedirectedRun run = runFeldo(dir.path(), " LIST.LST CATALOG.TXT");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir / "CATALOG.TXT"), model::catalogFor(kList));
}

// The command line as cmd hands it over: the blank before a redirection, a
// pipe or `&` stays in it, and quoting is the user's.
struct CmdCase {
  const char* name;
  const char* line;       // FELDO stands for the program
  const char* list;       // the file list written before the run (always kList)
  const char* catalog;    // where its catalog must be, or nullptr
  int status;             // cmd's exit status: that of the line's last command
  const char* outFile;    // a file that must hold the completed run's output, or nullptr
  const char* stdoutHas;  // text standard output must hold, or nullptr
};

class ThroughCmd : public ::testing::TestWithParam<CmdCase> {};

TEST_P(ThroughCmd, GivesTheCatalogAndStatus) {
  const CmdCase& c = GetParam();
  ScratchDir dir;
  if (std::string(c.list).find('\\') != std::string::npos) {
    CreateDirectoryW(
        wideOf(dir / std::string(c.list).substr(0, std::string(c.list).find('\\'))).c_str(),
        nullptr);
  }
  writeFile(dir / c.list, kList);
  if (c.catalog && std::string(c.catalog).find('\\') != std::string::npos) {
    CreateDirectoryW(
        wideOf(dir / std::string(c.catalog).substr(0, std::string(c.catalog).find('\\'))).c_str(),
        nullptr);
  }

  RedirectedRun run = runThroughCmd(dir.path(), c.line);

  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  if (c.catalog) {
    ASSERT_TRUE(exists(dir / c.catalog)) << run.out << run.err;
    EXPECT_EQ(readFile(dir / c.catalog), model::catalogFor(kList));
  }
  if (c.outFile) {
    EXPECT_EQ(readFile(dir / c.outFile), asStdout(completedRunLines()));
  }
  if (c.stdoutHas) {
    EXPECT_NE(run.out.find(c.stdoutHas), std::string::npos) << run.out;
  }
  EXPECT_FALSE(exists("\\feldotestswitch")) << "a switch was taken for a file in the root";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ThroughCmd,
    ::testing::Values(
        CmdCase{"OneNameRedirected", "FELDO one.cat >o.txt", "files.lst", "one.cat", 0, "o.txt",
                nullptr},
        CmdCase{"OneNameAppended", "FELDO one.cat >>o.txt", "files.lst", "one.cat", 0, "o.txt",
                nullptr},
        CmdCase{"TwoNamesRedirected", "FELDO in.lst two.cat >o.txt", "in.lst", "two.cat", 0,
                "o.txt", nullptr},
        CmdCase{"BothStreamsToNul", "FELDO out.cat >nul 2>&1", "files.lst", "out.cat", 0, nullptr,
                nullptr},
        CmdCase{"Piped", "FELDO out.cat | more", "files.lst", "out.cat", 0, nullptr, "Done!"},
        CmdCase{"ThenAnotherCommand", "FELDO out.cat & echo done", "files.lst", "out.cat", 0,
                nullptr, "done"},
        CmdCase{"QuotedNames", "FELDO \"my list.lst\" \"Cat alogs\\out file.txt\" >nul",
                "my list.lst", "Cat alogs\\out file.txt", 0, nullptr, nullptr},
        CmdCase{"SlashQuestionMark", "FELDO /? >nul", "files.lst", nullptr, 0, nullptr, nullptr},
        CmdCase{"SlashHelp", "FELDO /help", "files.lst", nullptr, 0, nullptr, "Syntax:"},
        CmdCase{"UnknownSwitch", "FELDO /feldotestswitch", "files.lst", nullptr, 64, nullptr,
                "Syntax:"}),
    CaseName());

// The real file lists of the Linux tests, and the sample.
std::vector<std::string> fileLists() {
  std::vector<std::string> paths;
  for (const std::string& name : kRealFileLists) paths.push_back("test/fixtures/real/" + name);
  paths.push_back("samples/files.lst");
  return paths;
}

class RealFileList : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFileList, ConvertsToTheModelCatalog) {
  ScratchDir dir;
  std::string list = readFile(std::string(FELDO_SOURCE_DIR) + "/" + GetParam());
  writeFile(dir / "LIST.LST", list);

  RedirectedRun run = runFeldo(dir.path(), " LIST.LST CATALOG.TXT");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, asStdout(completedRunLines()));
  std::string expected = model::catalogFor(list);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFileList, ::testing::ValuesIn(fileLists()),
                         [](const auto& p) { return fileTestName(p.param); });

}  // namespace
}  // namespace feldo::e2e
