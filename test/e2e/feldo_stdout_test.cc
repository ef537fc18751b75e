// feldo with standard output redirected: every console line arrives on
// standard output as its text and CR LF, the catalogs of real file lists
// match the catalog model byte for byte, and a standard output that takes
// nothing ends the run before anything is opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test/e2e/feldo_checks.h"
#include "test/support/catalog_model.h"

namespace feldo::e2e {

namespace {

using cases::operator<<;

// Chooses the check made on CATALOG.TXT after the run: that none is left, or that its bytes equal
// what the model makes of the case's own list.
enum class CatalogAfter { absent, fromModel };

// One row of the table below. The rows are aggregates filled in field order, so `to` stays last,
// where its default lets a row omit it.
struct StdoutCase {
  const char* name;
  std::vector<std::string> args;
  const char* listName;  // nullptr: no file list is written
  // Used three times: written before the run, compared with the file afterwards, and given to the
  // model for the expected catalog.
  std::string list;
  std::vector<Line> out;  // the lines expected on standard output
  int status;
  CatalogAfter catalog;
  Redirect to = Redirect::file;
};

class StdoutMode : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(StdoutMode, WritesEachLineWithCrLfAndNothingElse) {
  const StdoutCase& c = GetParam();
  ScratchDir dir;
  if (c.listName) writeFile(dir / c.listName, c.list);

  // A file is read back after the program has ended, a pipe is drained while it runs; the
  // expectations are the same for both.
  RedirectedRun run = runRedirected(feldoIn(dir, c.args), c.to);

  // The whole output is compared, so one stray byte, such as an escape sequence, fails the case.
  EXPECT_EQ(run.out, asStdout(c.out));
  EXPECT_EQ(run.status, c.status) << run.err;
  // A run past its time limit is killed with SIGKILL and would show above only as status 137 (128
  // + 9); this check names the cause.
  EXPECT_FALSE(run.timedOut);
  if (c.listName) {
    // Matters most for CatalogIsTheFileList, where both arguments name the list: the run must end
    // with 55 and leave its bytes alone.
    EXPECT_EQ(readFile(dir / c.listName), c.list) << "the file list is only read";
  }
  std::string catalog = dir / "CATALOG.TXT";
  switch (c.catalog) {
    case CatalogAfter::absent: EXPECT_TRUE(noCatalogLeft(dir.path())); break;
    case CatalogAfter::fromModel:
      // An assertion, so that a missing catalog ends the test here and is not reported as a
      // difference in content.
      ASSERT_TRUE(exists(catalog));
      EXPECT_EQ(readFile(catalog), model::catalogFor(c.list));
      break;
  }
}

// The failing rows also pin how far the run got: with a missing list the usage follows the banner
// at once (status 53), while with an empty list the label stands between them (status 62).
INSTANTIATE_TEST_SUITE_P(
    Runs, StdoutMode,
    ::testing::Values(StdoutCase{"EmptyCommandLine",
                                 {},
                                 nullptr,
                                 "",
                                 concat(bannerLines(), usageLines()),
                                 0,
                                 CatalogAfter::absent},
                      StdoutCase{"Conversion", kConvert, "LIST.LST", generatedList(13),
                                 completedRunLines(), 0, CatalogAfter::fromModel},
                      StdoutCase{"ConversionIntoAPipe", kConvert, "LIST.LST", generatedList(13),
                                 completedRunLines(), 0, CatalogAfter::fromModel, Redirect::pipe},
                      StdoutCase{"DefaultFileList",
                                 {"CATALOG.TXT"},
                                 "files.lst",
                                 generatedList(5),
                                 completedRunLines(),
                                 0,
                                 CatalogAfter::fromModel},
                      StdoutCase{"MissingFileList",
                                 {"MISSING.LST", "CATALOG.TXT"},
                                 nullptr,
                                 "",
                                 concat(bannerLines(), usageLines()),
                                 53,
                                 CatalogAfter::absent},
                      StdoutCase{"EmptyFileList", kConvert, "LIST.LST", "",
                                 concat(concat(bannerLines(), {{kLabel, kLightRed}}), usageLines()),
                                 62, CatalogAfter::absent},
                      StdoutCase{"CatalogIsTheFileList",
                                 {"LIST.LST", "LIST.LST"},
                                 "LIST.LST",
                                 generatedList(5),
                                 concat(bannerLines(), usageLines()),
                                 55,
                                 CatalogAfter::absent}),
    CaseName());

class RealFileList : public ::testing::TestWithParam<std::string> {};

TEST_P(RealFileList, ConvertsToTheModelCatalog) {
  ScratchDir dir;
  std::string list = fixture(GetParam());
  // Each fixture is stored under the same name, which is why the warning expected below can spell
  // out LIST.LST.
  writeFile(dir / "LIST.LST", list);

  RedirectedRun run = runRedirected(feldoIn(dir, {"LIST.LST", "CATALOG.TXT"}));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, asStdout(completedRunLines()));
  // A list whose lines end in LF alone converts as one line, and says so.
  if (list.find('\r') == std::string::npos) {
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(run.err.rfind("feldo: LIST.LST: warning: no line ends with CR", 0), 0u) << run.err;
  } else {
    EXPECT_EQ(run.err, "");
  }
  std::string expected = model::catalogFor(list);
  // Without this, an empty model result would let an empty catalog pass.
  ASSERT_FALSE(expected.empty());
  std::string catalog = readFile(dir / "CATALOG.TXT");
  EXPECT_EQ(catalog.size(), expected.size());
  // Compared inside EXPECT_TRUE so that a failure prints an offset and not two whole catalogs. The
  // four-iterator mismatch stops at the shorter end: "abc" against "abcd" gives 3.
  EXPECT_TRUE(catalog == expected)
      << "first difference at byte "
      << std::mismatch(catalog.begin(), catalog.end(), expected.begin(), expected.end()).first -
             catalog.begin();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFileList, ::testing::ValuesIn(kRealFileLists),
                         [](const auto& p) { return fileTestName(p.param); });

// --- A standard output that takes nothing ------------------------------------

// The screen's text is decoration and the catalog the job: the banner and
// the rest are dropped, the catalog is made whole and closed, and then the
// run ends with standard output's failure and its line.
struct OutputCase {
  const char* name;
  // A function, not a finished Launch, because the working directory exists only once the test
  // body has made its ScratchDir.
  Launch (*launch)(const ScratchDir&);
  // What the child is started with; the shell in Closed and DevFull then replaces it by its own
  // redirection.
  Redirect to;
  int status;
  std::string err;
};

class RefusedStandardOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(RefusedStandardOutput, CatalogIsCompletedAndTheRunEndsWithTheFailure) {
  ScratchDir dir;
  const std::string list = generatedList(20);
  writeFile(dir / "LIST.LST", list);
  // An older catalog is put in place so that a run that never wrote its own fails the comparison
  // below.
  writeFile(dir / "CATALOG.TXT", "last night's catalog\r\n");

  RedirectedRun run = runRedirected(GetParam().launch(dir), GetParam().to);

  // For ReaderGone this also shows that the program outlives SIGPIPE: it starts with the default
  // action, which would end it with status 141 (128 + 13) instead of 57.
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.err, GetParam().err);
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedStandardOutput,
    ::testing::Values(
        OutputCase{"Closed",
                   [](const ScratchDir& dir) {
                     // The argument after the script becomes $0, so the path needs no quoting
                     // inside the script. With exec the program takes the shell's place, and the
                     // status and any kill are its own. `>&-` starts it with descriptor 1 closed.
                     Launch launch(
                         {"/bin/sh", "-c", "exec \"$0\" LIST.LST CATALOG.TXT >&-", FELDO_BINARY});
                     // The script names its files relative to the scratch directory.
                     launch.cwd = dir.path();
                     return launch;
                   },
                   Redirect::file, 57,
                   "feldo: standard output: Device I/O error (Bad file descriptor)\n"},
        OutputCase{"ReaderGone", [](const ScratchDir& dir) { return feldoIn(dir, kConvert); },
                   Redirect::closedPipe, 57,
                   "feldo: standard output: Device I/O error (Broken pipe)\n"},
        OutputCase{"DevFull",
                   [](const ScratchDir& dir) {
                     // Linux's /dev/full opens normally and fails each write with ENOSPC, so here
                     // the error comes from writing, and both the status and the message differ
                     // from the other two cases.
                     Launch launch({"/bin/sh", "-c", "exec \"$0\" LIST.LST CATALOG.TXT >/dev/full",
                                    FELDO_BINARY});
                     launch.cwd = dir.path();
                     return launch;
                   },
                   Redirect::file, 61, "feldo: standard output: Disk full\n"}),
    CaseName());

}  // namespace
}  // namespace feldo::e2e
