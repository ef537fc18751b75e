// feldo.exe on Windows with standard output redirected: the command line as
// typed, names with drives, letter case and device names, the exit status,
// and the catalogs of real file lists byte for byte as the catalog model has
// them.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "test/e2e/catalog_model.h"
#include "test/e2e/feldo_expected.h"
#include "test/win32/win32_run.h"

namespace e2e {
namespace {

std::vector<Line> Completed() {
  return Concat(BannerLines(), {{kLabel, kLightRed}, {kDone, kLightGreen}, {"", kLightGreen}});
}

std::vector<Line> Refused() { return Concat(BannerLines(), UsageLines()); }

// The drive of `path` ("C"), and one that does not exist.
std::string DriveOf(const std::string& path) { return path.substr(0, 1); }
std::string MissingDrive() {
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
  const char* list_name;  // nullptr: no file list is written
  std::string list;
  std::vector<Line> out;
  int status;
  const char* catalog;  // the file the catalog must be in, or nullptr for none
  Redirect to = Redirect::kFile;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

std::function<std::string(const ScratchDir&)> Typed(std::string tail) {
  return [tail](const ScratchDir&) { return tail; };
}

class RedirectedRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(RedirectedRuns, GiveTheirLinesStatusAndCatalog) {
  const RunCase& c = GetParam();
  ScratchDir dir;
  if (c.list_name) WriteFile(dir / c.list_name, c.list);

  const std::string tail = c.tail(dir);
  SCOPED_TRACE("typed:" + tail);
  RedirectedRun run = RunFeldo(dir.path(), tail, c.to);

  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, AsStdout(c.out));
  EXPECT_EQ(run.status, c.status);
  if (c.list_name) {
    EXPECT_EQ(ReadFile(dir / c.list_name), c.list) << "the file list is only read";
  }
  std::set<std::string> expected;
  if (c.list_name) expected.insert(c.list_name);
  if (c.catalog) {
    ASSERT_TRUE(Exists(dir / c.catalog));
    EXPECT_EQ(ReadFile(dir / c.catalog), CatalogFor(c.list));
    expected.insert(c.catalog);
  }
  EXPECT_EQ(Listing(dir.path()), expected) << "no other file is made";
}

const std::string kList = GeneratedList(13);

INSTANTIATE_TEST_SUITE_P(
    Runs, RedirectedRuns,
    ::testing::Values(
        RunCase{"EmptyCommandLine", Typed(""), nullptr, "", Refused(), 0, nullptr},
        RunCase{"BlanksOnly", Typed("   "), nullptr, "", Refused(), 0, nullptr},
        RunCase{"Conversion", Typed(" LIST.LST CATALOG.TXT"), "LIST.LST", kList, Completed(), 0,
                "CATALOG.TXT"},
        RunCase{"ConversionIntoAPipe", Typed(" LIST.LST CATALOG.TXT"), "LIST.LST", kList,
                Completed(), 0, "CATALOG.TXT", Redirect::kPipe},
        // The name's letters typed in any case find the file; a new file
        // takes the letters as typed.
        RunCase{"DefaultFileListInAnyCase", Typed(" Catalog.Txt"), "FILES.LST", kList,
                Completed(), 0, "Catalog.Txt"},
        // Every blank after the first belongs to the catalog's name.
        RunCase{"TwoBlanksBetweenTheNames", Typed(" list.lst  CATALOG.TXT"), "LIST.LST", kList,
                Completed(), 0, " CATALOG.TXT"},
        // Windows drops the blanks at the end of a name: the file made has
        // none, and the file list is still recognised under such a name.
        RunCase{"BlanksAfterTheCatalogsName", Typed(" LIST.LST CATALOG.TXT  "), "LIST.LST", kList,
                Completed(), 0, "CATALOG.TXT"},
        RunCase{"CatalogIsTheFileListWithBlanksAfterIt", Typed(" LIST.LST LIST.LST "),
                "LIST.LST", kList, Refused(), 1, nullptr},
        RunCase{"MissingFileList", Typed(" MISSING.LST CATALOG.TXT"), nullptr, "", Refused(), 1,
                nullptr},
        RunCase{"MissingDirectory", Typed(" NODIR\\LIST.LST CATALOG.TXT"), nullptr, "",
                Refused(), 1, nullptr},
        RunCase{"EmptyFileList", Typed(" LIST.LST CATALOG.TXT"), "LIST.LST", "",
                Concat(Concat(BannerLines(), {{kLabel, kLightRed}}), UsageLines()), 1,
                "CATALOG.TXT"},
        RunCase{"CatalogIsTheFileListInOtherLetters", Typed(" LIST.LST list.lst"), "LIST.LST",
                kList, Refused(), 1, nullptr},
        RunCase{"CatalogIsTheFileListByItsFullName",
                [](const ScratchDir& d) { return " LIST.LST " + d.path() + "\\LIST.LST"; },
                "LIST.LST", kList, Refused(), 1, nullptr},
        RunCase{"CatalogIsTheFileListByTheDrivesDirectory",
                [](const ScratchDir& d) { return " LIST.LST " + DriveOf(d.path()) + ":list.lst"; },
                "LIST.LST", kList, Refused(), 1, nullptr},
        RunCase{"CatalogOnTheDrivesCurrentDirectory",
                [](const ScratchDir& d) {
                  return " LIST.LST " + DriveOf(d.path()) + ":CATALOG.TXT";
                },
                "LIST.LST", kList, Completed(), 0, "CATALOG.TXT"},
        RunCase{"CatalogOnADriveThatDoesNotExist",
                [](const ScratchDir&) { return " LIST.LST " + MissingDrive() + ":CATALOG.TXT"; },
                "LIST.LST", kList, Refused(), 1, nullptr},
        // NUL is the device wherever it is named: nothing is made on disk.
        RunCase{"CatalogIsTheNullDevice", Typed(" LIST.LST nul"), "LIST.LST", kList,
                Completed(), 0, nullptr},
        RunCase{"CatalogIsTheNullDeviceInADirectory", Typed(" LIST.LST .\\NUL"), "LIST.LST",
                kList, Completed(), 0, nullptr},
        RunCase{"FileListIsTheNullDevice", Typed(" NUL CATALOG.TXT"), nullptr, "",
                Concat(Concat(BannerLines(), {{kLabel, kLightRed}}), UsageLines()), 1,
                "CATALOG.TXT"},
        RunCase{"NameWithAWildcard", Typed(" LIST.LST CAT*.TXT"), "LIST.LST", kList, Refused(),
                1, nullptr},
        RunCase{"DevicePrefix", Typed(" LIST.LST lpt1:"), "LIST.LST", kList, Refused(), 1,
                nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ReadOnlyCatalog, IsRefusedAndKept) {
  ScratchDir dir;
  WriteFile(dir / "LIST.LST", kList);
  WriteFile(dir / "CATALOG.TXT", "old");
  const std::string catalog = dir / "CATALOG.TXT";
  ASSERT_TRUE(SetFileAttributesA(catalog.c_str(), FILE_ATTRIBUTE_READONLY));
  const HANDLE probe = CreateFileA(catalog.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    GTEST_SKIP() << "a read-only file can be written here (wine run by root)";
  }

  RedirectedRun run = RunFeldo(dir.path(), " LIST.LST CATALOG.TXT");

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, AsStdout(Refused()));
  EXPECT_EQ(ReadFile(catalog), "old");
}

TEST(ExistingCatalog, IsCutAndWrittenAnew) {
  ScratchDir dir;
  WriteFile(dir / "LIST.LST", kList);
  WriteFile(dir / "CATALOG.TXT", std::string(100000, 'x'));

  RedirectedRun run = RunFeldo(dir.path(), " LIST.LST CATALOG.TXT");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "CATALOG.TXT"), CatalogFor(kList));
}

// The real file lists of the Linux tests, and the sample.
std::vector<std::string> FileLists() {
  std::vector<std::string> paths;
  for (const std::string& name : kRealFileLists) paths.push_back("test/fixtures/real/" + name);
  paths.push_back("samples/files.lst");
  return paths;
}

class RealFileList : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFileList, ConvertsToTheModelCatalog) {
  ScratchDir dir;
  std::string list = ReadFile(std::string(FELDO_SOURCE_DIR) + "/" + GetParam());
  WriteFile(dir / "LIST.LST", list);

  RedirectedRun run = RunFeldo(dir.path(), " LIST.LST CATALOG.TXT");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, AsStdout(Completed()));
  std::string expected = CatalogFor(list);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(ReadFile(dir / "CATALOG.TXT") == expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFileList, ::testing::ValuesIn(FileLists()),
                         [](const auto& p) { return FileTestName(p.param); });

}  // namespace
}  // namespace e2e
