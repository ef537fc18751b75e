#include "test/support/catalog_model.h"

namespace feldo::model {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndMark = '\x1a';  // Ctrl-Z: in a disk file nothing from here on is read

// The print column of a catalog line after `bytes`: a CR sets it to 0, a
// byte of 0x20 or above moves it by one (modulo 256), other bytes leave it.
unsigned columnAfter(std::string_view bytes) {
  unsigned column = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == kCr) {
      column = 0;
    } else if (b >= 0x20) {
      column = (column + 1) % 256;
    }
  }
  return column;
}

}  // namespace

std::vector<ReadLine> readLines(std::string_view bytes, bool characterDevice) {
  if (!characterDevice) bytes = bytes.substr(0, bytes.find(kEndMark));
  std::vector<ReadLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string text;
    bool inLfRun = false;  // just after an LF: further LFs and one CR join the line
    while (at < bytes.size()) {
      const char b = bytes[at++];
      if (inLfRun) {
        if (b == kLf) {
          text += b;
          continue;
        }
        inLfRun = false;
        if (b == kCr) {
          text += b;
          continue;
        }
      }
      if (b == kCr) {
        if (at < bytes.size() && bytes[at] == kLf) ++at;
        break;
      }
      if (b == kLf) {
        text += b;
        inLfRun = true;
      } else if (b != kNul) {
        text += b;
      }
    }
    lines.push_back({text, at >= bytes.size()});
  }
  return lines;
}

std::vector<std::string> fileListLines(std::string_view fileList) {
  std::vector<std::string> texts;
  for (ReadLine& line : readLines(fileList)) texts.push_back(std::move(line.text));
  return texts;
}

std::string catalogLinesOf(std::string_view line) {
  const std::string_view description = line.size() > 34 ? line.substr(34) : std::string_view();
  std::string out;
  if (!line.empty() && line[0] == ' ') {
    out.append(16, ' ');
  } else {
    const std::string_view name = line.substr(0, 12);
    out += "\r\n";
    out += name;
    out.append(14 - columnAfter(name) % 14, ' ');
    out += "- ";
  }
  out += description;
  out += "\r\n";
  return out;
}

std::string catalogOf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += catalogLinesOf(line);
  return out;
}

std::string asDeviceTakesIt(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c != kEndMark) out += c;
  }
  return out;
}

}  // namespace feldo::model
