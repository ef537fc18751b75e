#include "convert/parallel/parallel_conversion.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "convert/parallel/block_workers.h"
#include "convert/parallel/write_behind_thread.h"
#include "io/platform/safe_point.h"

namespace feldo {

std::unique_ptr<ConversionHelpers> makeConversionHelpers(int processors) {
  return std::make_unique<ParallelConversion>(processors);
}

void ParallelConversion::writeBehind(TextFile& catalog) {
  if (processors_ > 1 && catalog.writesToDisk()) {
    catalog.writeBehindOnceLarge(this, sizes_.writeBehindFrom);
  }
}

void ParallelConversion::writeBehindNow(TextFile& catalog) {
  if (catalog.writesToDisk()) catalog.writeBehindOnceLarge(this, 0);
}

// With no thread to be had the writes are made in place.
std::unique_ptr<WriteBehind> ParallelConversion::writeBehind(FileHandle& handle) {
  return WriteBehindThread::start(handle, sizes_.writeBehindBuffer, kWriteBehindBuffers);
}

Expected<ConversionHelpers::Ahead> ParallelConversion::convertAhead(TextFile& fileList,
                                                                    TextFile& catalog,
                                                                    ProgressIndicator* progress) {
  Ahead ahead;
  // On two processors every hand-over of a block is a wake-up that the other
  // one pays for: fewer, larger blocks. With more, the helpers' slots hold
  // blocks of the smaller size, in less memory.
  const std::size_t blockSize = processors_ <= 2 ? 2 * sizes_.block : sizes_.block;
  const std::uint64_t blocks = (fileList.size() + blockSize - 1) / blockSize;
  // A thread for every few blocks: each starts with memory of its own to
  // touch, which a short list does not win back.
  const int threads = static_cast<int>(
      std::min<std::uint64_t>({static_cast<std::uint64_t>(std::max(processors_ - 1, 0)),
                               static_cast<std::uint64_t>(kMostBlockThreads),
                               std::max<std::uint64_t>(blocks / sizes_.blocksPerThread, 1)}));
  if (threads == 0 || !fileList.readsInBlocks() || fileList.size() < sizes_.blocksFrom ||
      blocks < 2) {
    return ahead;
  }
  // With processors enough for a writer beside the block threads, the main
  // thread copies the blocks' catalog into the writer's buffers and goes on
  // at once: writing each block itself, it would leave the disk idle while
  // it waits for the next. On two, the main thread writes each block's
  // catalog as it is, and converts blocks beside the block thread while it
  // waits for one.
  if (processors_ > 2) writeBehindNow(catalog);
  std::uint64_t readOnFrom = 0;
  std::uint64_t lines = 0;
  // With no thread to be had, the whole list goes line by line.
  if (std::unique_ptr<BlockWorkers> workers =
          BlockWorkers::start(fileList, threads, processors_ <= 2, blockSize, sizes_.piece)) {
    for (;;) {
      // Between blocks, so the catalog holds whole lines.
      if (Status status = actAtSafePoint(); !status.ok()) return status;
      const BlockWorkers::Block& block = workers->next();
      if (!block.usable || block.start != readOnFrom) break;
      const std::size_t printed = catalog.printLines(block.catalog.view());
      if (catalog.failed()) {
        // The line whose bytes the catalog did not take is the pass that
        // failed: the passes before it are done, its star is drawn.
        if (progress != nullptr) {
          progress->passes(block.lineEnds.linesWithin(printed));
          progress->drawStar();
        }
        return catalog.takeFailure();
      }
      if (progress != nullptr) progress->passes(block.lineEnds.size());
      lines += block.lineEnds.size();
      readOnFrom = block.end;
      ahead.anyLine = true;
      if (block.endsContent) {
        ahead.done = true;
        return ahead;
      }
      if (!block.complete) break;
    }
  }
  if (Status status = fileList.readOnFrom(readOnFrom, lines); !status.ok()) return status;
  return ahead;
}

}  // namespace feldo
