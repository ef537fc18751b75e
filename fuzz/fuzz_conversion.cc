// The whole conversion of a file list into a catalog, held byte for byte
// against the reference model of test/support, which the end-to-end tests
// use too.
//
// What must hold, whatever the file list holds:
// - a first read that finds nothing ends the run with 62, a line of 32,767
//   bytes or more with 5, a disk that takes no more with 61 (57 on a
//   character device);
// - then a catalog opened through the file table (written beside its place)
//   is the older one, byte for byte, or there is none where there was none;
//   one written itself (a device, or the small buffers' text files) holds
//   the catalog lines of every line before the failure, as far as the disk
//   took them (an older catalog is cut);
// - otherwise the catalog is the model's, and the run ends normally;
// - the file list is never written or cut, and every handle is closed;
// - through the run sequence, standard output shows the banner, the label
//   and then the completion line or the usage screen, and the exit status
//   says which.
//
// Input: five bytes of set-up, then the file list.
//   byte 0: bit 0 the file list is a character device; bit 1 the catalog is
//           one; bit 2 text files with small buffers instead of the file
//           table; bit 3 the catalog's disk holds at most bytes 2-3; bit 4
//           an older catalog is there; bit 5 the whole run sequence; bits
//           6-7 lay a run of bytes near the line limit at byte 4's place.
//   byte 1: bits 0-2 the transfer size of reads (0 to 3: unlimited; then
//           1, 2, 3 or 7 bytes); bits 3-6 the buffer size of the small text
//           files.
//   byte 4: where the long run goes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "convert/file_list_converter.h"
#include "fuzz/check.h"
#include "io/console/console.h"
#include "io/failure.h"
#include "io/files/file_table.h"
#include "io/files/text_reader.h"
#include "io/files/text_writer.h"
#include "test/support/catalog_model.h"
#include "test/support/memory_file_system.h"
#include "test/support/recording_console_device.h"

namespace feldo::fuzz {
namespace {

constexpr std::size_t kBufferSizes[16] = {
    1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 32, 33, 64, 512, 4096, feldo::TextFile::kDiskBufferSize};

int numberOf(const feldo::Status& status) {
  return status.ok() ? 0 : status.failure().number();
}

const char* const kListPath = "/bbs/files.lst";
const char* const kCatalogPath = "/bbs/out.txt";

struct Setup {
  bool listIsDevice;
  bool catalogIsDevice;
  bool smallBuffers;
  std::optional<std::size_t> diskRoom;
  bool olderCatalog;
  bool runSequence;
  std::size_t readChunk;
  std::size_t bufferSize;
};

// Whether the catalog is written beside its place (through the file table,
// and no device), rather than itself.
bool replaces(const Setup& setup) {
  return !setup.smallBuffers && !setup.catalogIsDevice;
}

// What the run must leave: the catalog's bytes, the failure numbers it may
// end with (0 for a normal end), and whether the ending may meet a full disk
// after the failure trap has shown the usage screen.
struct Expected {
  // Nothing where there is to be no catalog.
  std::optional<std::string> catalog;
  std::set<int> failures;
  bool fullDiskWhileEnding = false;
};

Expected expectedFor(const std::string& list, const Setup& setup,
                     const std::optional<std::string>& older) {
  const std::vector<feldo::model::ReadLine> lines =
      feldo::model::readLines(list, setup.listIsDevice);
  Expected expected;
  if (lines.empty()) {
    expected.failures = {feldo::kInputPastEndOfFile};
    expected.catalog = replaces(setup) ? older : std::optional<std::string>("");
    return expected;
  }
  std::string printed;
  bool longLine = false;
  for (const feldo::model::ReadLine& line : lines) {
    if (line.text.size() >= feldo::model::kLineLimit) {
      longLine = true;
      break;
    }
    printed += feldo::model::catalogLinesOf(line.text);
  }
  const std::string kept = setup.catalogIsDevice ? feldo::model::asDeviceTakesIt(printed) : printed;
  const bool overflows = setup.diskRoom && kept.size() > *setup.diskRoom;
  expected.catalog = overflows ? kept.substr(0, *setup.diskRoom) : kept;
  if (overflows && setup.catalogIsDevice) {
    // A device takes each byte as it is printed: the refusal comes before
    // the long line is read.
    expected.failures = {feldo::kDeviceIoError};
  } else if (overflows && longLine) {
    // Which comes first depends on when the buffer is written out.
    expected.failures = {feldo::kDiskFull, feldo::kIllegalFunctionCall};
    expected.fullDiskWhileEnding = true;
  } else if (overflows) {
    expected.failures = {feldo::kDiskFull};
  } else if (longLine) {
    expected.failures = {feldo::kIllegalFunctionCall};
  } else {
    expected.failures = {0};
  }
  // Written beside its place, the catalog of a failed run goes.
  if (replaces(setup) && expected.failures.count(0) == 0) {
    expected.catalog = older;
    expected.fullDiskWhileEnding = false;
  }
  return expected;
}

// The run as the run sequence makes it, from the opening of both files to
// the ending; the failure that reached the trap, or 0.
int convert(feldo::MemoryFileSystem& fs, const Setup& setup) {
  int failure = 0;
  if (setup.smallBuffers) {
    feldo::TextReader list(fs.open(kListPath, false), "/L", "list", setup.bufferSize);
    feldo::TextWriter catalog(fs.open(kCatalogPath, true), "/C", "catalog",
                              kBufferSizes[(setup.bufferSize * 7 + 3) % 16]);
    failure = numberOf(feldo::FileListConverter().convert(list, catalog, nullptr));
    if (failure == 0) failure = numberOf(list.close());
    if (failure == 0) failure = numberOf(catalog.close());
    // The ending: what is still open is closed; a failure here goes uncaught.
    for (feldo::TextFile* file :
         {static_cast<feldo::TextFile*>(&list), static_cast<feldo::TextFile*>(&catalog)}) {
      const int closing = numberOf(file->close());
      FUZZ_CHECK(closing == 0 || closing == feldo::kDiskFull,
                 "closing at the ending failed with " << closing);
    }
    return failure;
  }
  feldo::FileTable files(fs);
  const auto run = [&]() -> feldo::Status {
    feldo::Expected<feldo::TextReader*> list = files.openForReading("files.lst", 1);
    if (!list.ok()) return list.takeStatus();
    feldo::Expected<feldo::TextWriter*> catalog = files.openForWriting("out.txt", 2);
    if (!catalog.ok()) return catalog.takeStatus();
    if (feldo::Status status = feldo::FileListConverter().convert(**list, **catalog, nullptr);
        !status.ok()) {
      return status;
    }
    return files.closeAll();
  };
  failure = numberOf(run());
  // The ending of a failed run.
  const int closing = numberOf(files.abandonAll());
  FUZZ_CHECK(closing == 0 || closing == feldo::kDiskFull,
             "closing at the ending failed with " << closing);
  if (closing != 0) FUZZ_CHECK(numberOf(files.abandonAll()) == 0, "closing again failed");
  return failure;
}

std::string crLfLines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

const std::string kBanner =
    crLfLines({"", "Feldoplex! v1.0",
               "- Converts a TriBBS binary file list to catalog format, for "
               "3vuDuvadev",
               "Free software: copy it, share it, enjoy it", "", " working  "});
const std::string kCompleted = crLfLines({"   Done!                         ", ""});
const std::string kUsage = crLfLines(
    {"Syntax:", "        FELDO filelist catalog", "",
     "              where \"filelist\" is the name of the TriBBS file list",
     "                 and \"catalog\" is the name of your catalog.", "",
     "If \"filelist\" isn't specified, FILES.LST is assumed. Enter FELDO alone for help.", ""});
const std::string kFullDiskWhileEnding = crLfLines({"Disk full in module FELDO at close"});

void runWhole(feldo::MemoryFileSystem& fs, const Expected& expected) {
  feldo::RecordingConsoleDevice device;
  int status;
  {
    feldo::Console console(device);
    feldo::FileTable files(fs);
    status = feldo::RunSequence(console, files)
                 .run(feldo::CommandLine(std::vector<std::string>{"files.lst", "out.txt"}))
                 .status;
  }
  const bool normal = expected.failures.count(0) != 0;
  FUZZ_CHECK(normal ? status == feldo::kExitNormal : expected.failures.count(status) != 0,
             "exit status " << status);
  if (normal) {
    FUZZ_CHECK(device.terminal.output == kBanner + kCompleted,
               "standard output " << shown(device.terminal.output, 1000));
  } else {
    FUZZ_CHECK(device.terminal.output == kBanner + kUsage ||
                   (expected.fullDiskWhileEnding &&
                    device.terminal.output == kBanner + kUsage + kFullDiskWhileEnding),
               "standard output " << shown(device.terminal.output, 1000));
  }
  FUZZ_CHECK(device.terminal.releases == 1,
             "the console released " << device.terminal.releases << " times");
}

}  // namespace

// libFuzzer's entry point: C linkage makes it the global one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  Setup setup{};
  setup.listIsDevice = (data[0] & 1u) != 0;
  setup.catalogIsDevice = (data[0] & 2u) != 0;
  setup.smallBuffers = (data[0] & 4u) != 0;
  if ((data[0] & 8u) != 0) setup.diskRoom = data[2] | std::size_t{data[3]} << 8;
  setup.olderCatalog = (data[0] & 16u) != 0 && !setup.catalogIsDevice;
  setup.runSequence = (data[0] & 32u) != 0 && !setup.smallBuffers;
  setup.readChunk = kReadChunks[data[1] & 7u];
  setup.bufferSize = kBufferSizes[(data[1] >> 3) & 15u];
  std::string list(reinterpret_cast<const char*>(data + 5), size - 5);
  if (const unsigned longRun = data[0] >> 6; longRun != 0) {
    list.insert(list.size() * data[4] / 256, std::string(kLongRunBase + longRun, '\x8e'));
  }

  feldo::MemoryFileSystem fs;
  fs.setCurrentDirectory("/bbs");
  if (setup.listIsDevice) {
    fs.addCharacterDevice(kListPath, list);
  } else {
    fs.addFile(kListPath, list);
  }
  std::optional<std::string> older;
  if (setup.catalogIsDevice) {
    fs.addCharacterDevice(kCatalogPath);
  } else if (setup.olderCatalog || setup.diskRoom) {
    older = setup.olderCatalog ? "an older catalog, longer than some of the new ones\r\n" : "";
    fs.addFile(kCatalogPath, *older);
  }
  if (setup.diskRoom) fs.limitSize(kCatalogPath, *setup.diskRoom);
  fs.setReadChunk(setup.readChunk);

  const Expected expected = expectedFor(list, setup, older);
  if (setup.runSequence) {
    runWhole(fs, expected);
  } else {
    const int failure = convert(fs, setup);
    FUZZ_CHECK(expected.failures.count(failure) != 0, "the run ended with failure " << failure);
  }

  FUZZ_CHECK(fs.exists(kCatalogPath) == expected.catalog.has_value(),
             (expected.catalog ? "no catalog" : "a catalog") << " was left");
  if (expected.catalog && fs.exists(kCatalogPath)) {
    const std::string catalog = fs.contents(kCatalogPath);
    FUZZ_CHECK(catalog == *expected.catalog, "catalog differs at byte "
                                                 << firstDifference(catalog, *expected.catalog)
                                                 << ": got " << shown(catalog) << ", expected "
                                                 << shown(*expected.catalog));
  }
  FUZZ_CHECK(!fs.exists("/bbs/.out.txt.feldo-1"), "the catalog written beside was left");
  if (!setup.listIsDevice) {
    FUZZ_CHECK(fs.contents(kListPath) == list, "the file list changed");
  }
  for (const std::string& entry : fs.journal()) {
    FUZZ_CHECK(entry != std::string("truncate ") + kListPath, "the file list was cut");
    FUZZ_CHECK(entry.rfind(std::string("write ") + kListPath + " ", 0) != 0,
               "the file list was written");
  }
  FUZZ_CHECK(fs.openHandles() == 0, fs.openHandles() << " handles left open");
  return 0;
}

}  // namespace feldo::fuzz
