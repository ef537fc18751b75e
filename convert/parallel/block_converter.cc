#include "convert/parallel/block_converter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "convert/catalog_lines.h"
#include "io/files/line_scan.h"
#include "io/files/text_file_fast.h"
#include "io/item_end.h"

namespace feldo {

namespace {

// The most a file-list line's catalog lines add to its own length: an
// empty line, the blanks to the zone, "- " and the line end, and the room
// an item end needs past them.
constexpr std::size_t kMostAdded = 2 + kZoneWidth + 2 + 2 + fast::kItemEndRoom;

// Prints items into the block's catalog as a text file prints them, with a
// column counter of its own; the room for each line is made beforehand.
class BlockPrinter {
 public:
  explicit BlockPrinter(char* to) : to_(to) {}
  void printItem(std::string_view text, ItemEnd end) { printItem(text, {}, end); }
  void printItem(std::string_view first, std::string_view second, ItemEnd end) {
    to_ = fast::printItem(to_, column_, first, second, end);
  }
  char* end() const { return to_; }

 private:
  char* to_;
  unsigned char column_ = 0;
};

// One line read from [at, end) by the line scanner: its bytes into `line`,
// and where the next line starts; nothing when the line does not end in the
// block and the block is not the content's end. `tooLong` when the bytes
// gathered reach the limit, which decides, wherever the line ends.
struct ReadLine {
  const char* next = nullptr;
  bool tooLong = false;
  bool outOfMemory = false;
};

ReadLine readLine(const char* at, const char* end, bool endsContent, ByteBuffer& line) {
  line.clear();
  LineScanner scanner;
  bool ended = false;
  const char* const next = scanner.scan(at, end, line, ended);
  if (next == nullptr) return {nullptr, false, true};
  if (line.size() >= kLineLimit) return {nullptr, true, false};
  // An LF right after the ending CR belongs to the line end; at the block's
  // end, whether one follows is not known.
  if (ended && next < end) return {next + (*next == '\n' ? 1 : 0), false, false};
  // Else the line ends with the block only where the content ends.
  if (endsContent) return {end, false, false};
  return {};
}

}  // namespace

bool LineEnds::grow() {
  const std::size_t capacity = std::max<std::size_t>(capacity_ * 2, 1024);
  std::unique_ptr<std::size_t[]> ends(new (std::nothrow) std::size_t[capacity]);
  if (!ends) return false;
  std::copy(ends_.get(), ends_.get() + size_, ends.get());
  ends_ = std::move(ends);
  capacity_ = capacity;
  return true;
}

BlockConversion convertBlock(std::string_view block, bool endsContent, ByteBuffer& catalog,
                             LineEnds* lineEnds) {
  BlockConversion result;
  char* to = catalog.makeRoom(catalog.end(), block.size() + kMostAdded);
  if (to == nullptr) {
    result.outOfMemory = true;
    return result;
  }
  const char* const begin = block.data();
  const char* const end = begin + block.size();
  const char* at = begin;
  ByteBuffer slow;
  while (at < end) {
    std::string_view line;
    const char* next = nullptr;
    // How far the line's bytes may be read.
    const char* readable = end;
    if (const char* lineEnd = plainLineEnd(at, end)) {
      line = std::string_view(at, static_cast<std::size_t>(lineEnd - at));
      next = lineEnd + 2;
    } else {
      const ReadLine read = readLine(at, end, endsContent, slow);
      result.lineTooLong = read.tooLong;
      result.outOfMemory = read.outOfMemory;
      if (read.next == nullptr) break;
      line = slow.view();
      readable = line.data() + line.size();
      next = read.next;
    }
    to = catalog.makeRoom(to, std::max(line.size() + kMostAdded, kUsualLinesRoom));
    if (to == nullptr) {
      result.outOfMemory = true;
      return result;
    }
    if (char* const after = printUsualCatalogLines(to, line, readable)) {
      to = after;
    } else {
      BlockPrinter printer(to);
      printCatalogLines(line, printer);
      to = printer.end();
    }
    if (lineEnds != nullptr && !lineEnds->push(static_cast<std::size_t>(to - catalog.begin()))) {
      result.outOfMemory = true;
      return result;
    }
    ++result.lines;
    at = next;
  }
  catalog.setEnd(to);
  result.consumed = static_cast<std::size_t>(at - begin);
  return result;
}

std::size_t nextCertainLineStart(std::string_view bytes, std::size_t from, std::size_t to) {
  const char* const data = bytes.data();
  std::size_t place = from < 3 ? 3 : from;
  while (place < to) {
    // A place after an LF: the LF at place - 1 or later, before to - 1.
    const void* found = std::memchr(data + place - 1, '\n', to - place);
    if (found == nullptr) return to;
    const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    const char before = data[lf - 2];
    if (data[lf - 1] == '\r' && before != '\r' && before != '\n' && before != '\0') return lf + 1;
    place = lf + 2;
  }
  return to;
}

}  // namespace feldo
