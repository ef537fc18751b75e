#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "convert/parallel/block_converter.h"
#include "io/files/byte_buffer.h"
#include "io/files/text_file.h"
#include "io/platform/processors.h"

namespace feldo {

// Helper threads that read a disk file list in blocks and convert each block
// on its own (convertBlock), ahead of the thread that takes the blocks in
// order and commits them to the catalog and the progress row.
//
// Block k is the stretch of the file from kB to (k + 1)B. Its lines begin at
// the first place in it where a line certainly starts (nextCertainLineStart;
// the file's start for block 0) and end at the first such place from
// (k + 1)B on, which is where block k + 1's lines begin; or at the end of
// the readable content (the file's end, or its first Ctrl-Z). A block that
// cannot say so from its own bytes (no such place in it, a line too long,
// a failed read) is not usable, and neither is any after it: the taker goes
// on line by line from where the usable blocks ended.
class BlockWorkers {
 public:
  struct Block {
    bool usable = false;
    std::uint64_t start = 0;  // where its lines begin in the file
    std::uint64_t end = 0;    // where they end: the next block's start, or the content's end
    bool endsContent = false;
    // Its lines run to the next block's start; else they stop at the last
    // line whose end was known from the bytes read.
    bool complete = false;
    ByteBuffer catalog;  // the catalog lines of its lines
    LineEnds lineEnds;   // for each line, where its catalog lines end
    // What was read, kept for the next block in the same place.
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
  };

  // A block is read in pieces of this size, which stay in the processor's
  // cache while their lines are converted; a line start that begins or ends
  // a block must lie within a piece of its stretch.
  static constexpr std::size_t kPieceSize = 64 * 1024;

  // `blockSize` B, at least `pieceSize`; `threads` helpers, with two blocks
  // in hand for each. With `takerHelps`, the thread that takes the blocks
  // converts some too, while it waits: where there is no processor to spare
  // for it to leave idle. Nothing when not one thread can be had.
  static std::unique_ptr<BlockWorkers> start(const TextFile& fileList, int threads, bool takerHelps,
                                             std::size_t blockSize,
                                             std::size_t pieceSize = kPieceSize);
  // Stops the helpers, once each has finished the block it converts.
  ~BlockWorkers();
  BlockWorkers(const BlockWorkers&) = delete;
  BlockWorkers& operator=(const BlockWorkers&) = delete;

  // The next block in order, once converted; valid until the next call.
  const Block& next();

 private:
  struct Slot {
    Block block;
    std::size_t index = 0;
    bool done = false;
  };
  BlockWorkers(const TextFile& fileList, int threads, std::size_t blockSize, std::size_t pieceSize);
  static void runHelper(void* self) { static_cast<BlockWorkers*>(self)->run(); }
  void run();
  // Whether a block is left to convert and a slot free for it; the caller
  // holds the mutex.
  bool blockToTake() const;
  // Converts the next block into its slot, without the mutex meanwhile.
  void convertNext(std::unique_lock<std::mutex>& lock);
  // False when the block cannot say where its lines end (it is not usable).
  bool convert(std::size_t index, Block& block) const;

  const TextFile& fileList_;
  const std::size_t blockSize_;
  const std::size_t pieceSize_;
  const std::size_t blockCount_;  // blocks in the file as it was opened
  std::vector<Slot> slots_;       // a ring: block k in slots_[k % size]

  std::mutex mutex_;
  std::condition_variable slotFree_;   // a helper may take one more block
  std::condition_variable blockDone_;  // the block the taker waits for may be done
  bool takerWaits_ = false;
  bool takerHelps_ = false;
  std::size_t toConvert_ = 0;  // the next block a helper takes
  std::size_t taken_ = 0;      // blocks the taker is done with; their slots are free
  bool handedOut_ = false;     // block taken_ has been handed out
  bool stopping_ = false;
  const Block none_;  // what a block past the file's end is
  std::vector<std::unique_ptr<HelperThread>> threads_;
};

}  // namespace feldo
