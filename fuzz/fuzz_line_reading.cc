// Line reading and the end-of-file test of a text file, held against the
// plain model: every line in order, the end test right before and after each
// line (asked any number of times), failure 62 once nothing is left and
// failure 5 for a line of 32,767 bytes or more, whatever the size of the
// file's buffer and of the pieces the file system hands over.
//
// Input: byte 0 picks the transfer size of reads (bits 0-2: 0 to 3 are
// unlimited, then 1, 2, 3 or 7 bytes), a character device instead of a disk
// file (bit 3) and how often the end test is asked (bits 4-7); byte 1 picks
// the buffer size (bits 0-3) and may lay a run of bytes near the line limit
// into the file (bits 4-7, at the place that byte 2 gives); the rest is the
// file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "io/failure.h"
#include "io/files/text_reader.h"
#include "test/support/catalog_model.h"
#include "test/support/memory_file_system.h"
#include "test/support/test_helpers.h"

namespace feldo::fuzz {
namespace {

constexpr std::size_t kBufferSizes[16] = {
    1, 2, 3, 4, 5, 7, 8, 13, 16, 31, 32, 33, 64, 512, 4096, feldo::TextFile::kDiskBufferSize};

}  // namespace

// libFuzzer's entry point: C linkage makes it the global one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t chunk = kReadChunks[data[0] & 7u];
  const bool device = (data[0] & 8u) != 0;
  const unsigned askPattern = data[0] >> 4;
  const std::size_t bufferSize = kBufferSizes[data[1] & 15u];
  const unsigned longRun = data[1] >> 4;
  std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  if (longRun >= 12) {
    // 32,764 to 32,767 bytes: with its neighbours the line lands on either
    // side of the limit.
    const std::size_t at = bytes.size() * data[2] / 256;
    bytes.insert(at, std::string(kLongRunBase + (longRun - 12), 'x'));
  }

  feldo::MemoryFileSystem fs;
  if (device) {
    fs.addCharacterDevice("/list", bytes);
  } else {
    fs.addFile("/list", bytes);
  }
  fs.setReadChunk(chunk);
  feldo::TextReader file(fs.open("/list", false), "/LIST", "list", bufferSize);

  const std::vector<feldo::model::ReadLine> lines = feldo::model::readLines(bytes, device);
  // How many times the end test is asked before the n-th read: 0 to 2.
  const auto asks = [&](std::size_t n) { return (askPattern >> (n % 4)) & 1u ? 1 + n % 2 : 0; };
  for (std::size_t n = 0;; ++n) {
    const bool endExpected = n == 0 ? lines.empty() : lines[n - 1].atEndAfter;
    for (std::size_t k = 0; k < asks(n); ++k) {
      FUZZ_CHECK(feldo::atEndOf(file) == endExpected, "the end test before line " << n);
    }
    if (n == lines.size()) {
      FUZZ_CHECK(feldo::readFailure(file) == feldo::kInputPastEndOfFile,
                 "reading past the last of " << n << " lines");
      FUZZ_CHECK(feldo::atEndOf(file), "the end test after reading past the end");
      FUZZ_CHECK(feldo::readFailure(file) == feldo::kInputPastEndOfFile,
                 "reading past the end a second time");
      break;
    }
    const std::string& want = lines[n].text;
    if (want.size() >= feldo::model::kLineLimit) {
      FUZZ_CHECK(feldo::readFailure(file) == feldo::kIllegalFunctionCall,
                 "line " << n << " of " << want.size() << " bytes");
      break;
    }
    feldo::Expected<std::string_view> line = file.readLine();
    FUZZ_CHECK(line.ok(), "line " << n << " raised " << line.failure().number());
    const std::string_view got = *line;
    FUZZ_CHECK(got == want, "line " << n << ": got " << shown(got) << ", expected " << shown(want));
  }
  FUZZ_CHECK(file.close().ok(), "closing the file list");
  for (const std::string& entry : fs.journal()) {
    FUZZ_CHECK(entry.rfind("write", 0) != 0 && entry.rfind("truncate", 0) != 0,
               "reading wrote to the file: " << entry);
  }
  FUZZ_CHECK(fs.openHandles() == 0, "a handle left open");
  return 0;
}

}  // namespace feldo::fuzz
