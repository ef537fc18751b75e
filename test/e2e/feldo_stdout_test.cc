// feldo with standard output redirected: every console line arrives on
// standard output as its text and CR LF, and the catalogs of real file lists
// match the catalog model byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test/support/catalog_model.h"
#include "test/e2e/feldo_checks.h"

namespace e2e {

namespace model = feldo::model;
namespace {

enum class CatalogAfter { kAbsent, kModel, kEmpty };

struct StdoutCase {
  const char* name;
  std::vector<std::string> args;
  const char* list_name;  // nullptr: no file list is written
  std::string list;
  std::vector<Line> out;  // the lines expected on standard output
  int status;
  CatalogAfter catalog;
  Redirect to = Redirect::kFile;
};

std::vector<Line> Completed() {
  return Concat(BannerLines(), {{kLabel, kLightRed}, {kDone, kLightGreen}, {"", kLightGreen}});
}

void PrintTo(const StdoutCase& c, std::ostream* os) {
  *os << c.name;
}

class StdoutMode : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(StdoutMode, WritesEachLineWithCrLfAndNothingElse) {
  const StdoutCase& c = GetParam();
  ScratchDir dir;
  if (c.list_name) WriteFile(dir / c.list_name, c.list);

  RedirectedRun run = RunRedirected(Feldo(dir, c.args), c.to);

  EXPECT_EQ(run.out, AsStdout(c.out));
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_FALSE(run.timed_out);
  if (c.list_name) {
    EXPECT_EQ(ReadFile(dir / c.list_name), c.list) << "the file list is only read";
  }
  std::string catalog = dir / "CATALOG.TXT";
  switch (c.catalog) {
    case CatalogAfter::kAbsent: EXPECT_FALSE(Exists(catalog)); break;
    case CatalogAfter::kModel:
      ASSERT_TRUE(Exists(catalog));
      EXPECT_EQ(ReadFile(catalog), model::catalogFor(c.list));
      break;
    case CatalogAfter::kEmpty:
      ASSERT_TRUE(Exists(catalog));
      EXPECT_EQ(ReadFile(catalog), "");
      break;
  }
}

const std::vector<std::string> kConvert = {"LIST.LST", "CATALOG.TXT"};

INSTANTIATE_TEST_SUITE_P(
    Runs, StdoutMode,
    ::testing::Values(StdoutCase{"EmptyCommandLine",
                                 {},
                                 nullptr,
                                 "",
                                 Concat(BannerLines(), UsageLines()),
                                 0,
                                 CatalogAfter::kAbsent},
                      StdoutCase{"Conversion", kConvert, "LIST.LST", GeneratedList(13), Completed(),
                                 0, CatalogAfter::kModel},
                      StdoutCase{"ConversionIntoAPipe", kConvert, "LIST.LST", GeneratedList(13),
                                 Completed(), 0, CatalogAfter::kModel, Redirect::kPipe},
                      StdoutCase{"DefaultFileList",
                                 {"CATALOG.TXT"},
                                 "files.lst",
                                 GeneratedList(5),
                                 Completed(),
                                 0,
                                 CatalogAfter::kModel},
                      StdoutCase{"MissingFileList",
                                 {"MISSING.LST", "CATALOG.TXT"},
                                 nullptr,
                                 "",
                                 Concat(BannerLines(), UsageLines()),
                                 53,
                                 CatalogAfter::kAbsent},
                      StdoutCase{"EmptyFileList", kConvert, "LIST.LST", "",
                                 Concat(Concat(BannerLines(), {{kLabel, kLightRed}}), UsageLines()),
                                 62, CatalogAfter::kEmpty},
                      StdoutCase{"CatalogIsTheFileList",
                                 {"LIST.LST", "LIST.LST"},
                                 "LIST.LST",
                                 GeneratedList(5),
                                 Concat(BannerLines(), UsageLines()),
                                 55,
                                 CatalogAfter::kAbsent}),
    [](const auto& p) { return std::string(p.param.name); });

class RealFileList : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFileList, ConvertsToTheModelCatalog) {
  ScratchDir dir;
  std::string list = Fixture(GetParam());
  WriteFile(dir / "LIST.LST", list);

  RedirectedRun run = RunRedirected(Feldo(dir, {"LIST.LST", "CATALOG.TXT"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, AsStdout(Completed()));
  std::string expected = model::catalogFor(list);
  ASSERT_FALSE(expected.empty());
  std::string catalog = ReadFile(dir / "CATALOG.TXT");
  EXPECT_EQ(catalog.size(), expected.size());
  EXPECT_TRUE(catalog == expected)
      << "first difference at byte "
      << std::mismatch(catalog.begin(), catalog.end(), expected.begin(), expected.end()).first -
             catalog.begin();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFileList, ::testing::ValuesIn(kRealFileLists),
                         [](const auto& p) { return FileTestName(p.param); });

}  // namespace
}  // namespace e2e
