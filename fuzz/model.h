#pragma once

// A second, deliberately plain model of reading a file list and of the
// catalog bytes, for the fuzzers to hold the program against. It follows the
// reading and conversion rules in the most direct way, byte by byte, and
// shares no code with the program or with the end-to-end tests' model.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzmodel {

// A line of this many bytes or more cannot be read (failure 5).
constexpr std::size_t kLineLimit = 32767;

struct ReadLine {
  std::string text;  // without its line end and without NUL bytes
  bool atEndAfter;   // what the end-of-file test says right after this line
};

// The lines of a file list, in order. A disk file's readable content stops
// at its first Ctrl-Z; a character device's does not. Empty when the first
// read finds nothing.
inline std::vector<ReadLine> LinesOf(std::string_view bytes, bool characterDevice) {
  if (!characterDevice) {
    const std::size_t mark = bytes.find('\x1a');
    if (mark != std::string_view::npos) bytes = bytes.substr(0, mark);
  }
  std::vector<ReadLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::string text;
    enum { kPlain, kAfterLf } state = kPlain;
    bool ended = false;
    while (!ended && at < bytes.size()) {
      const char b = bytes[at++];
      if (state == kAfterLf) {
        // An LF run takes every further LF and one CR after it.
        if (b == '\n') {
          text += b;
          continue;
        }
        state = kPlain;
        if (b == '\r') {
          text += b;
          continue;
        }
      }
      switch (b) {
        case '\r':
          if (at < bytes.size() && bytes[at] == '\n') ++at;
          ended = true;
          break;
        case '\n':
          text += b;
          state = kAfterLf;
          break;
        case '\0': break;  // dropped; it still ends an LF run (handled above)
        default: text += b;
      }
    }
    lines.push_back({text, at >= bytes.size()});
  }
  return lines;
}

// The print column of a catalog line after `bytes`: a CR sets it to 0, a
// byte of 0x20 or above moves it by one (modulo 256), other bytes leave it.
inline unsigned ColumnAfter(unsigned column, std::string_view bytes) {
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '\r') {
      column = 0;
    } else if (b >= 0x20) {
      column = (column + 1) % 256;
    }
  }
  return column;
}

// The catalog lines that one file-list line gives.
inline std::string CatalogLinesOf(const std::string& line) {
  const std::string description = line.size() >= 35 ? line.substr(34) : "";
  if (!line.empty() && line[0] == ' ') return std::string(16, ' ') + description + "\r\n";
  const std::string name = line.substr(0, 12);
  const unsigned column = ColumnAfter(0, name);
  return "\r\n" + name + std::string(14 - column % 14, ' ') + "- " + description + "\r\n";
}

// What a character device keeps of printed bytes: a Ctrl-Z is not sent.
inline std::string AsDeviceTakesIt(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c != '\x1a') out += c;
  }
  return out;
}

}  // namespace fuzzmodel
