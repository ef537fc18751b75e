#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/progress_indicator.h"
#include "io/files/text_file.h"

namespace feldo {

// Turns the file list into the catalog in one pass. An entry line (first
// byte not a blank, or an empty line) gives an empty line and a name line:
// the name field (columns 1-12), blanks to the next print zone, "- " and the
// description (column 35 on). A continuation line gives sixteen blanks and
// its description.
//
// The loop goes a line at a time: a safe point, the star, the line read,
// its catalog lines printed, the end-of-file test. A disk file list of some
// size is converted by helper threads instead, block by block ahead of the
// loop (BlockWorkers), which commits each block's lines as that many passes
// of the same loop would: the same catalog bytes, the same star, a safe
// point between blocks; from the first block they cannot convert on their
// own (a line too long, the end of the content in view, a failed read), the
// loop goes on line by line, so that every failure is met where it is.
class FileListConverter {
 public:
  // Blocks of this size go to the helper threads, a file list of at least
  // two of them.
  static constexpr std::size_t kBlockSize = 512 * 1024;

  // With `helpers` threads for the blocks, 0 for none; tests choose other
  // sizes of blocks and pieces (BlockWorkers).
  explicit FileListConverter(int helpers = 0, std::size_t blockSize = kBlockSize,
                             std::size_t pieceSize = 64 * 1024)
      : helpers_(helpers), blockSize_(blockSize), pieceSize_(pieceSize) {}

  // Returns when the file list is exhausted; every failure passes out
  // unchanged. `progress` may be null.
  void convert(TextFile& fileList, TextFile& catalog, ProgressIndicator* progress);

 private:
  // Where the blocks left off: the whole list done, or the place from which
  // the loop goes on, and whether a line came before it.
  struct Blocks {
    bool done = false;
    std::uint64_t readOnFrom = 0;
    bool anyLine = false;
  };
  Blocks convertInBlocks(TextFile& fileList, TextFile& catalog, ProgressIndicator* progress);

  int helpers_;
  std::size_t blockSize_;
  std::size_t pieceSize_;
};

}  // namespace feldo
