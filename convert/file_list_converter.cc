#include "convert/file_list_converter.h"

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "convert/block_workers.h"
#include "convert/file_list_line.h"
#include "io/failure.h"
#include "io/interrupt.h"

namespace feldo {

namespace {

constexpr char kNameLineMark[] = "- ";
constexpr char kTextLineIndent[] = "  ";

}  // namespace

void FileListConverter::convert(TextFile& fileList, TextFile& catalog,
                                ProgressIndicator* progress) {
  if (helpers_ > 0 && fileList.readsInBlocks() && fileList.size() >= 2 * blockSize_) {
    const Blocks blocks = convertInBlocks(fileList, catalog, progress);
    if (blocks.done) return;
    fileList.readOnFrom(blocks.readOnFrom);
    // The end-of-file test of the pass that converted the last line.
    if (blocks.anyLine && fileList.atEnd()) return;
  }
  for (;;) {
    checkInterrupt();  // between lines, so the catalog holds whole lines
    if (progress != nullptr) progress->drawStar();
    const std::string_view line = fileList.readLine();
    const std::string_view description = descriptionOf(line);
    if (isEntryLine(line)) {
      catalog.printItem("", ItemEnd::lineEnd);
      catalog.printItem(line.substr(0, kNameFieldLength), ItemEnd::zoneSeparator);
      catalog.printItem(kNameLineMark, description, ItemEnd::lineEnd);
    } else {
      catalog.printItem("", ItemEnd::zoneSeparator);
      catalog.printItem(kTextLineIndent, description, ItemEnd::lineEnd);
    }
    if (progress != nullptr) progress->advance();
    if (fileList.atEnd()) return;
  }
}

FileListConverter::Blocks FileListConverter::convertInBlocks(TextFile& fileList, TextFile& catalog,
                                                             ProgressIndicator* progress) {
  Blocks blocks;
  std::optional<BlockWorkers> workers;
  try {
    workers.emplace(fileList, helpers_, blockSize_, pieceSize_);
  } catch (const std::system_error&) {
    return blocks;  // no thread to be had: the whole list line by line
  } catch (const std::bad_alloc&) {
    return blocks;
  }
  for (;;) {
    checkInterrupt();  // between blocks, so the catalog holds whole lines
    const BlockWorkers::Block& block = workers->next();
    if (!block.usable || block.start != blocks.readOnFrom) return blocks;
    std::size_t printed = 0;
    try {
      catalog.printLines(block.catalog.view(), printed);
    } catch (const Failure&) {
      // The line whose bytes the catalog did not take is the pass that
      // failed: the passes before it are done, its star is drawn.
      const auto failing = std::upper_bound(block.lineEnds.begin(), block.lineEnds.end(), printed);
      if (progress != nullptr) {
        progress->passes(static_cast<std::size_t>(failing - block.lineEnds.begin()));
        progress->drawStar();
      }
      throw;
    }
    if (progress != nullptr) progress->passes(block.lineEnds.size());
    blocks.readOnFrom = block.end;
    blocks.anyLine = true;
    if (block.endsContent) {
      blocks.done = true;
      return blocks;
    }
    if (!block.complete) return blocks;
  }
}

}  // namespace feldo
