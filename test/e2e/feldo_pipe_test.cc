// feldo with pipes and devices as either file: the file list from standard
// input or a FIFO, the catalog into a FIFO whose reader stays or leaves, and
// /dev/null and /dev/full. The real program runs with standard output
// redirected.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "test/e2e/feldo_checks.h"

namespace feldo::e2e {
namespace {

using cases::operator<<;

// Whether `path` is the character device of these numbers.
bool isCharacterDevice(const std::string& path, unsigned majorNumber, unsigned minorNumber) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == majorNumber &&
         minor(st.st_rdev) == minorNumber;
}

TEST(PipedFileList, FromStandardInput) {
  ScratchDir dir;
  const std::string list = generatedList(5000);  // more than a pipe holds
  Launch launch = feldoIn(dir, {"/dev/stdin", "CATALOG.TXT"});
  launch.input = list;

  RedirectedRun run = runRedirected(launch);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, completed());
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
}

// A list from a pipe cannot be read in blocks: the loop converts it, and
// once the catalog shows itself large a helper writes it behind.
TEST(PipedFileList, LargeFromStandardInput) {
  ScratchDir dir;
  const std::string list = listWithCatalogOf(6 * 1024 * 1024);
  Launch launch = feldoIn(dir, {"/dev/stdin", "CATALOG.TXT"});
  launch.input = list;

  RedirectedRun run = runRedirected(launch);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, completed());
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
}

TEST(PipedFileList, EmptyStandardInputIsAnEmptyFileList) {
  ScratchDir dir;
  Launch launch = feldoIn(dir, {"/dev/stdin", "CATALOG.TXT"});
  launch.input = "";

  RedirectedRun run = runRedirected(launch);

  EXPECT_EQ(run.status, 62) << run.err;
  EXPECT_EQ(run.err, "feldo: /dev/stdin: Input past end of file (nothing to read)\n");
  EXPECT_EQ(run.out, usageAfterLabel());
  EXPECT_TRUE(noCatalogLeft(dir.path()));
}

TEST(PipedFileList, FromAFifo) {
  ScratchDir dir;
  // A Ctrl-Z in a pipe ends the file list as in a disk file.
  const std::string list = generatedList(5000) +
                           "\x1a"
                           "never read\r\n";
  FifoPeer writer(dir / "LIST.LST", FifoPeer::kWriter, list);

  RedirectedRun run = runRedirected(feldoIn(dir, kConvert));
  writer.finish();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, completed());
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list));
}

TEST(PipedCatalog, IntoAFifoReadToTheEnd) {
  ScratchDir dir;
  const std::string list = generatedList(5000);
  writeFile(dir / "LIST.LST", list);
  FifoPeer reader(dir / "CATALOG.TXT", FifoPeer::kReader);

  RedirectedRun run = runRedirected(feldoIn(dir, kConvert));
  const std::string catalog = reader.finish();

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, completed());
  EXPECT_TRUE(catalog == model::catalogFor(list)) << catalog.size() << " bytes";
}

TEST(PipedCatalog, WhoseReaderLeavesIsAFailure) {
  ScratchDir dir;
  const std::string list = generatedList(20000);  // a catalog of several buffers
  writeFile(dir / "LIST.LST", list);
  FifoPeer reader(dir / "CATALOG.TXT", FifoPeer::kReader, "", 100);

  RedirectedRun run = runRedirected(feldoIn(dir, kConvert));
  const std::string catalog = reader.finish();

  EXPECT_EQ(run.status, 57) << run.err;
  EXPECT_EQ(run.err, "feldo: CATALOG.TXT: Device I/O error (Broken pipe)\n");
  EXPECT_EQ(run.out, usageAfterLabel());
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(catalog, model::catalogFor(list).substr(0, 100));
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
}

struct DeviceCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string (*out)();
  bool noCatalog;  // the run fails, and no CATALOG.TXT is left
};

class Devices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(Devices, AreReadAndWrittenAsDevices) {
  const DeviceCase& c = GetParam();
  ScratchDir dir;
  const std::string list = generatedList(300);
  writeFile(dir / "LIST.LST", list);

  RedirectedRun run = runRedirected(feldoIn(dir, c.args));

  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, c.out());
  EXPECT_FALSE(run.timedOut);
  if (c.noCatalog) {
    EXPECT_TRUE(noCatalogLeft(dir.path()));
  }
  EXPECT_EQ(readFile(dir / "LIST.LST"), list);
  // Root could replace a device by a file; the program must not.
  EXPECT_TRUE(isCharacterDevice("/dev/null", 1, 3));
  EXPECT_TRUE(isCharacterDevice("/dev/full", 1, 7));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Devices,
    ::testing::Values(
        DeviceCase{"CatalogIsDevNull", {"LIST.LST", "/dev/null"}, 0, "", completed, false},
        DeviceCase{"CatalogIsDevFull",
                   {"LIST.LST", "/dev/full"},
                   57,
                   "feldo: /dev/full: Device I/O error (No space left on device)\n",
                   usageAfterLabel,
                   false},
        DeviceCase{"FileListIsDevNull",
                   {"/dev/null", "CATALOG.TXT"},
                   62,
                   "feldo: /dev/null: Input past end of file (nothing to read)\n",
                   usageAfterLabel,
                   true}),
    CaseName());

}  // namespace
}  // namespace feldo::e2e
