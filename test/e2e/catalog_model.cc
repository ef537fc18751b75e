#include "test/e2e/catalog_model.h"

namespace e2e {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndMark = '\x1a';  // Ctrl-Z: nothing from here on is read
}  // namespace

std::vector<std::string> FileListLines(std::string_view bytes) {
  // Nothing at or after the first end mark is readable.
  std::string_view readable = bytes.substr(0, bytes.find(kEndMark));
  std::vector<std::string> lines;
  size_t i = 0;
  if (readable.empty()) return lines;
  for (;;) {
    std::string line;
    bool in_lf_run = false;  // just after an LF: further LFs and one CR join the line
    while (i < readable.size()) {
      char b = readable[i++];
      if (in_lf_run) {
        if (b == kLf) {
          line.push_back(b);
          continue;
        }
        in_lf_run = false;
        if (b == kCr) {
          line.push_back(b);
          continue;
        }
      }
      if (b == kCr) {
        if (i < readable.size() && readable[i] == kLf) ++i;
        break;
      }
      if (b == kLf) {
        line.push_back(b);
        in_lf_run = true;
      } else if (b != kNul) {
        line.push_back(b);
      }
    }
    lines.push_back(line);
    if (i >= readable.size()) return lines;  // the end-of-file test after each line
  }
}

std::string CatalogOf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    std::string description = line.size() > 34 ? line.substr(34) : std::string();
    if (line.empty() || line[0] != ' ') {
      std::string name = line.substr(0, 12);
      // The print column after the name: bytes of 0x20 and above since the
      // last CR; the zone separator pads to the next 14-column zone.
      int column = 0;
      for (unsigned char b : name) {
        if (b == '\r')
          column = 0;
        else if (b >= 0x20)
          ++column;
      }
      out += "\r\n";
      out += name;
      out.append(static_cast<size_t>(14 - column % 14), ' ');
      out += "- " + description + "\r\n";
    } else {
      out.append(16, ' ');
      out += description + "\r\n";
    }
  }
  return out;
}

}  // namespace e2e
