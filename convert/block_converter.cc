#include "convert/block_converter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "convert/file_list_line.h"
#include "io/files/line_scan.h"
#include "io/files/text_file_fast.h"
#include "io/item_end.h"

namespace feldo {

namespace {

// The most a file-list line's catalog lines add to its own length: an
// empty line, the blanks to the zone, "- " and the line end.
constexpr std::size_t kMostAdded = 2 + kZoneWidth + 2 + 2 + 16;

// The catalog lines of one file-list line, at `to`, which has room for
// them; returns their end. The blanks after a name fill its 14-column print
// zone, counting only the bytes of 0x20 and above since the last CR, as a
// text file's column counter does.
char* appendCatalogLines(std::string_view line, char* to) {
  const std::string_view description = descriptionOf(line);
  if (isEntryLine(line)) {
    const std::string_view name = line.substr(0, kNameFieldLength);
    int column = fast::columnAfterPlainName(0, name);
    if (column < 0) {
      column = 0;
      for (const char c : name) {
        if (c == '\r') {
          column = 0;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
          ++column;
        }
      }
    }
    std::memcpy(to, "\r\n", 2);
    to = fast::append(to + 2, name);
    // Sixteen blanks are always copied, of which the zone's count stay.
    std::memcpy(to, fast::kSixteenBlanks, 16);
    to += fast::kBlanksToNextZone.counts[column];
    std::memcpy(to, "- ", 2);
    to += 2;
  } else {
    std::memcpy(to, fast::kSixteenBlanks, 16);
    to += kZoneWidth + 2;
  }
  to = fast::append(to, description);
  std::memcpy(to, "\r\n", 2);
  return to + 2;
}

// One line read from [at, end): its bytes into `line`, and where the next
// line starts; nothing when the line does not end in the block and the
// block is not the content's end. `tooLong` when the bytes gathered reach
// the limit, which decides, wherever the line ends.
struct ReadLine {
  const char* next = nullptr;
  bool tooLong = false;
};

ReadLine readLine(const char* at, const char* end, bool endsContent, std::string& line) {
  line.clear();
  LineScanner scanner;
  bool ended = false;
  const char* const next = scanner.scan(at, end, line, ended);
  if (line.size() >= kLineLimit) return {nullptr, true};
  // An LF right after the ending CR belongs to the line end; at the block's
  // end, whether one follows is not known.
  if (ended && next < end) return {next + (*next == '\n' ? 1 : 0), false};
  // Else the line ends with the block only where the content ends.
  if (endsContent) return {end, false};
  return {};
}

}  // namespace

char* CatalogBytes::grow(char* at, std::size_t more) {
  const std::size_t used = static_cast<std::size_t>(at - data_.get());
  const std::size_t capacity = std::max(capacity_ * 2, used + more);
  std::unique_ptr<char[]> bytes(new char[capacity]);
  if (used > 0) std::memcpy(bytes.get(), data_.get(), used);
  data_ = std::move(bytes);
  capacity_ = capacity;
  return data_.get() + used;
}

BlockConversion convertBlock(std::string_view block, bool endsContent, CatalogBytes& catalog,
                             std::vector<std::size_t>* lineEnds) {
  BlockConversion result;
  char* to = catalog.makeRoom(catalog.end(), block.size() + kMostAdded);
  const char* const begin = block.data();
  const char* const end = begin + block.size();
  const char* at = begin;
  std::string slow;
  while (at < end) {
    // The usual line: ordinary bytes up to a CR LF.
    std::string_view line;
    const char* next = nullptr;
    const char* stop = findLineBreak(at, end);
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0') {
      stop = findLineBreak(stop + 1, end);
    }
    if (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n' &&
        static_cast<std::size_t>(stop - at) < kLineLimit) {
      line = std::string_view(at, static_cast<std::size_t>(stop - at));
      next = stop + 2;
    } else {
      const ReadLine read = readLine(at, end, endsContent, slow);
      if (read.tooLong) {
        result.lineTooLong = true;
        break;
      }
      if (read.next == nullptr) break;
      line = slow;
      next = read.next;
    }
    to = catalog.makeRoom(to, line.size() + kMostAdded);
    to = appendCatalogLines(line, to);
    if (lineEnds != nullptr) lineEnds->push_back(static_cast<std::size_t>(to - catalog.begin()));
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
