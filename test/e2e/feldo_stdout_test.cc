// feldo with standard output redirected: every console line arrives on
// standard output as its text and CR LF, the catalogs of real file lists
// match the catalog model byte for byte, and a standard output that takes
// nothing ends the run before anything is opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test/support/catalog_model.h"
#include "test/e2e/feldo_checks.h"

namespace e2e {

namespace model = feldo::model;
namespace {

using feldo::cases::operator<<;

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

INSTANTIATE_TEST_SUITE_P(
    Runs, StdoutMode,
    ::testing::Values(StdoutCase{"EmptyCommandLine",
                                 {},
                                 nullptr,
                                 "",
                                 Concat(BannerLines(), UsageLines()),
                                 0,
                                 CatalogAfter::kAbsent},
                      StdoutCase{"Conversion", kConvert, "LIST.LST", GeneratedList(13), CompletedRunLines(),
                                 0, CatalogAfter::kModel},
                      StdoutCase{"ConversionIntoAPipe", kConvert, "LIST.LST", GeneratedList(13),
                                 CompletedRunLines(), 0, CatalogAfter::kModel, Redirect::kPipe},
                      StdoutCase{"DefaultFileList",
                                 {"CATALOG.TXT"},
                                 "files.lst",
                                 GeneratedList(5),
                                 CompletedRunLines(),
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
    feldo::CaseName());

class RealFileList : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFileList, ConvertsToTheModelCatalog) {
  ScratchDir dir;
  std::string list = Fixture(GetParam());
  WriteFile(dir / "LIST.LST", list);

  RedirectedRun run = RunRedirected(Feldo(dir, {"LIST.LST", "CATALOG.TXT"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, AsStdout(CompletedRunLines()));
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

// --- A standard output that takes nothing ------------------------------------

// The banner cannot be shown, and the program ends before it opens anything.
struct OutputCase {
  const char* name;
  Launch (*launch)(const ScratchDir&);
  int status;
  std::string err;
};

class RefusedStandardOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RefusedStandardOutput, EndsWithTheFailureAndOpensNothing) {
  ScratchDir dir;
  const std::string list = GeneratedList(20);
  WriteFile(dir / "LIST.LST", list);
  const std::vector<std::string> before = Tree(dir.path());

  RedirectedRun run = RunRedirected(GetParam().launch(dir));

  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(Tree(dir.path()), before) << "nothing is created";
  EXPECT_EQ(ReadFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedStandardOutput,
    ::testing::Values(OutputCase{"Closed",
                                 [](const ScratchDir& dir) {
                                   Launch launch({"/bin/sh", "-c",
                                                  "exec \"$0\" LIST.LST CATALOG.TXT >&-",
                                                  FELDO_BINARY});
                                   launch.cwd = dir.path();
                                   return launch;
                                 },
                                 57,
                                 "feldo: standard output: Device I/O error (Bad file descriptor)\n"},
                      OutputCase{"DevFull",
                                 [](const ScratchDir& dir) {
                                   Launch launch({"/bin/sh", "-c",
                                                  "exec \"$0\" LIST.LST CATALOG.TXT >/dev/full",
                                                  FELDO_BINARY});
                                   launch.cwd = dir.path();
                                   return launch;
                                 },
                                 61, "feldo: standard output: Disk full\n"}),
    feldo::CaseName());

}  // namespace
}  // namespace e2e
