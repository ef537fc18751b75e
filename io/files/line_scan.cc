#include "io/files/line_scan.h"

namespace feldo {

const char* LineScanner::scan(const char* at, const char* end, ByteBuffer& line, bool& ended) {
  ended = false;
  while (at < end) {
    if (afterLf_) {
      if (*at == '\n' || *at == '\r') {
        afterLf_ = *at == '\n';
        if (!line.append(at++, 1)) return nullptr;
        continue;
      }
      afterLf_ = false;  // any other byte, a NUL too, ends the run
    }
    const char* stop = findLineBreak(at, end);
    if (!line.append(at, static_cast<std::size_t>(stop - at))) return nullptr;
    at = stop;
    if (at == end) break;
    ++at;
    if (*stop == '\r') {
      ended = true;
      break;
    }
    if (*stop == '\n') afterLf_ = true;
    // A NUL is dropped; any other byte the scan stopped at is an ordinary one.
    if (*stop != '\0' && !line.append(stop, 1)) return nullptr;
  }
  return at;
}

}  // namespace feldo
