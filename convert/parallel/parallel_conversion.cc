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

// With no thread to be had the writes are made in place.
std::unique_ptr<WriteBehind> ParallelConversion::writeBehind(FileHandle& handle) {
  return WriteBehindThread::start(handle, sizes_.writeBehindBuffer, kWriteBehindBuffers);
}

Expected<ConversionHelpers::Ahead> ParallelConversion::convertAhead(TextFile& fileList,
                                                                    TextFile& catalog,
                                                                    ProgressIndicator* progress) {
  Ahead ahead;
  const std::uint64_t blocks = (fileList.size() + sizes_.block - 1) / sizes_.block;
  const int threads = static_cast<int>(
      std::min<std::uint64_t>({static_cast<std::uint64_t>(std::max(processors_ - 1, 0)),
                               static_cast<std::uint64_t>(kMostBlockThreads), blocks}));
  if (threads == 0 || !fileList.readsInBlocks() || fileList.size() < sizes_.blocksFrom ||
      blocks < 2) {
    return ahead;
  }
  std::uint64_t readOnFrom = 0;
  std::uint64_t lines = 0;
  // With no thread to be had, the whole list goes line by line.
  if (std::unique_ptr<BlockWorkers> workers =
          BlockWorkers::start(fileList, threads, sizes_.block, sizes_.piece)) {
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
