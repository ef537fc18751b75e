#include "convert/parallel/block_workers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "convert/parallel/block_converter.h"

namespace feldo {

namespace {

// The bytes before a block's own that tell whether a line starts at its
// first place (a CR LF after an ordinary byte).
constexpr std::size_t kContext = 3;

constexpr char kEndOfFileMark = 0x1A;

}  // namespace

BlockWorkers::BlockWorkers(const TextFile& fileList, int threads, std::size_t blockSize,
                           std::size_t pieceSize)
    : fileList_(fileList),
      blockSize_(blockSize),
      pieceSize_(pieceSize),
      blockCount_(static_cast<std::size_t>((fileList.size() + blockSize - 1) / blockSize)),
      slots_(static_cast<std::size_t>(threads) * 2) {}

std::unique_ptr<BlockWorkers> BlockWorkers::start(const TextFile& fileList, int threads,
                                                  bool takerHelps, std::size_t blockSize,
                                                  std::size_t pieceSize) {
  std::unique_ptr<BlockWorkers> workers(new BlockWorkers(fileList, threads, blockSize, pieceSize));
  workers->takerHelps_ = takerHelps;
  for (int i = 0; i < threads; ++i) {
    Expected<std::unique_ptr<HelperThread>> thread = startHelperThread(runHelper, workers.get());
    // A thread the system refused: those that started do the work.
    if (!thread.ok()) break;
    workers->threads_.push_back(std::move(*thread));
  }
  if (workers->threads_.empty()) return nullptr;
  return workers;
}

BlockWorkers::~BlockWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  slotFree_.notify_all();
  for (const std::unique_ptr<HelperThread>& thread : threads_) thread->join();
}

const BlockWorkers::Block& BlockWorkers::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The block handed out before is done with: its slot is free.
  if (handedOut_) {
    ++taken_;
    slotFree_.notify_one();
  }
  handedOut_ = true;
  if (taken_ >= blockCount_) return none_;
  const Slot& slot = slots_[taken_ % slots_.size()];
  const auto done = [&] { return slot.done && slot.index == taken_; };
  // A taker that helps converts blocks itself while the one it waits for
  // is not done.
  while (takerHelps_ && !done() && blockToTake()) convertNext(lock);
  takerWaits_ = true;
  blockDone_.wait(lock, done);
  takerWaits_ = false;
  return slot.block;
}

bool BlockWorkers::blockToTake() const {
  return toConvert_ < blockCount_ && toConvert_ < taken_ + slots_.size();
}

void BlockWorkers::convertNext(std::unique_lock<std::mutex>& lock) {
  const std::size_t index = toConvert_++;
  Slot& slot = slots_[index % slots_.size()];
  slot.index = index;
  slot.done = false;
  lock.unlock();
  // A failed read, or no memory: the taker reads on line by line and meets
  // it there, where it belongs.
  slot.block.usable = convert(index, slot.block);
  lock.lock();
  slot.done = true;
  if (takerWaits_ && index == taken_) blockDone_.notify_one();
}

void BlockWorkers::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    slotFree_.wait(lock, [&] { return stopping_ || blockToTake(); });
    if (stopping_) return;
    convertNext(lock);
  }
}

// The block is read a piece at a time into a small buffer, which stays in
// the processor's cache while its lines are converted.
bool BlockWorkers::convert(std::size_t index, Block& block) const {
  block.catalog.clear();
  block.lineEnds.clear();
  const std::size_t piece = pieceSize_;
  if (block.capacity < kContext + 2 * piece) {
    block.bytes.reset(new (std::nothrow) char[kContext + 2 * piece]);
    if (!block.bytes) {
      block.capacity = 0;
      return false;
    }
    block.capacity = kContext + 2 * piece;
  }
  char* const buffer = block.bytes.get();
  const std::uint64_t nominal = static_cast<std::uint64_t>(index) * blockSize_;
  const std::uint64_t nominalEnd = nominal + blockSize_;

  // The buffer holds the file's bytes from `origin` on, `held` of them, and
  // the next line to convert begins at `at`, with the bytes before it that
  // tell a line start.
  std::uint64_t origin = index == 0 ? 0 : nominal - kContext;
  std::size_t held = 0;
  std::size_t at = 0;
  bool fileEnds = false;
  const auto readPiece = [&] {
    const std::size_t keep = at < kContext ? at : kContext;
    const std::size_t from = at - keep;
    std::memmove(buffer, buffer + from, held - from);
    origin += from;
    held -= from;
    at = keep;
    const std::size_t want = std::min(piece, block.capacity - held);
    Expected<std::size_t> got = fileList_.readAt(origin + held, buffer + held, want);
    if (!got.ok()) return false;
    held += *got;
    fileEnds = *got < want;
    return true;
  };
  if (!readPiece()) return false;

  // Its lines begin at the first certain line start in its first piece.
  if (index > 0) {
    const std::size_t first = kContext;
    at = nextCertainLineStart(std::string_view(buffer, held), first, held);
    if (at == held) return false;
    if (std::memchr(buffer + first, kEndOfFileMark, at - first) != nullptr) return false;
  }
  block.start = origin + at;

  for (;;) {
    const std::string_view bytes(buffer, held);
    const void* mark = std::memchr(buffer + at, kEndOfFileMark, held - at);
    const std::size_t limit =
        mark != nullptr ? static_cast<std::size_t>(static_cast<const char*>(mark) - buffer) : held;
    const bool contentEnds = mark != nullptr || fileEnds;
    // Its lines end at the first certain line start from the next block's
    // stretch on, which must lie within a piece of it.
    std::size_t end = limit;
    bool endFound = false;
    if (origin + limit > nominalEnd) {
      const std::size_t from = std::max(at, static_cast<std::size_t>(nominalEnd - origin));
      end = from < limit ? nextCertainLineStart(bytes, std::max<std::size_t>(from, kContext), limit)
                         : limit;
      endFound = end < limit;
    }
    const bool last = endFound || contentEnds || origin + limit >= nominalEnd + piece;
    const BlockConversion conversion = convertBlock(
        bytes.substr(at, end - at), !endFound && contentEnds, block.catalog, &block.lineEnds);
    if (conversion.lineTooLong || conversion.outOfMemory) return false;
    at += conversion.consumed;
    if (last) {
      block.endsContent = !endFound && contentEnds && at == limit;
      block.complete = endFound && at == end;
      if (endFound && at != end) return false;
      break;
    }
    // A line longer than the buffer holds is left to the line-by-line loop.
    if (conversion.consumed == 0 && held - at + piece > block.capacity) return false;
    if (!readPiece()) return false;
  }
  if (block.lineEnds.empty()) return false;
  block.end = origin + at;
  return true;
}

}  // namespace feldo
