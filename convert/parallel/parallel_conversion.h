#pragma once

#include <cstddef>
#include <memory>

#include "convert/conversion_helpers.h"
#include "convert/progress_indicator.h"
#include "io/failure.h"
#include "io/files/text_file.h"
#include "io/files/write_behind.h"

namespace feldo {

// The helper threads of a host build: a writer behind the catalog, and
// threads that convert a disk file list's blocks ahead of the loop
// (BlockWorkers), whose blocks this commits in order.
class ParallelConversion : public ConversionHelpers, private WriteBehindSource {
 public:
  // Blocks of this size go to the block threads, a file list of at least
  // two of them.
  static constexpr std::size_t kBlockSize = 512 * 1024;
  // The catalog is written behind through this many buffers of this size:
  // large ones, as each hand-over may cost a wake-up of the other thread.
  static constexpr std::size_t kWriteBehindBufferSize = 1024 * 1024;
  static constexpr std::size_t kWriteBehindBuffers = 4;

  // With `blockThreads` threads for the blocks, 0 for none; tests choose
  // other sizes of blocks and pieces (BlockWorkers), and of the buffers
  // written behind.
  explicit ParallelConversion(int blockThreads, std::size_t blockSize = kBlockSize,
                              std::size_t pieceSize = 64 * 1024,
                              std::size_t writeBehindBufferSize = kWriteBehindBufferSize)
      : blockThreads_(blockThreads),
        blockSize_(blockSize),
        pieceSize_(pieceSize),
        writeBehindBufferSize_(writeBehindBufferSize) {}

  void writeBehind(TextFile& catalog) override;
  std::unique_ptr<WriteBehind> writeBehind(FileHandle& handle) override;
  Expected<Ahead> convertAhead(TextFile& fileList, TextFile& catalog,
                               ProgressIndicator* progress) override;

 private:
  int blockThreads_;
  std::size_t blockSize_;
  std::size_t pieceSize_;
  std::size_t writeBehindBufferSize_;
};

}  // namespace feldo
