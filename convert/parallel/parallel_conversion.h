#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "convert/conversion_helpers.h"
#include "convert/progress_indicator.h"
#include "io/failure.h"
#include "io/files/text_file.h"
#include "io/files/write_behind.h"

namespace feldo {

// The sizes the helper threads work in. Below the two thresholds a list or
// a catalog is small: starting a thread would cost the process more than
// the thread saves, and the main thread does that work alone.
struct ParallelSizes {
  // Blocks of this size go to the block threads (twice the size on two
  // processors), read in pieces of this size (BlockWorkers), for a file list
  // of at least `blocksFrom` bytes and two blocks, a thread for every
  // `blocksPerThread` of them.
  std::size_t block = 512 * 1024;
  std::size_t piece = 64 * 1024;
  std::uint64_t blocksFrom = 4 * 1024 * 1024;
  std::uint64_t blocksPerThread = 8;
  // The catalog is written behind through buffers of this size once
  // `writeBehindFrom` bytes of it have been written in place: large
  // buffers, as each hand-over may cost a wake-up of the other thread.
  std::size_t writeBehindBuffer = 1024 * 1024;
  std::uint64_t writeBehindFrom = 4 * 1024 * 1024;
};

// The helper threads of a host build: a writer behind the catalog, and
// threads that convert a disk file list's blocks ahead of the loop
// (BlockWorkers), whose blocks this commits in order.
class ParallelConversion : public ConversionHelpers, private WriteBehindSource {
 public:
  static constexpr std::size_t kWriteBehindBuffers = 4;

  // The block threads: one for every processor but the main thread's, up
  // to this many.
  static constexpr int kMostBlockThreads = 8;

  // For `processors` processors; on one there is no helper at all. Tests
  // choose smaller sizes.
  explicit ParallelConversion(int processors, ParallelSizes sizes = ParallelSizes())
      : processors_(processors), sizes_(sizes) {}

  Expected<Ahead> convertAhead(TextFile& fileList, TextFile& catalog,
                               ProgressIndicator* progress) override;
  void writeBehind(TextFile& catalog) override;
  std::unique_ptr<WriteBehind> writeBehind(FileHandle& handle) override;

 private:
  // From the first full buffer on, whatever the catalog's size.
  void writeBehindNow(TextFile& catalog);

  int processors_;
  ParallelSizes sizes_;
};

}  // namespace feldo
