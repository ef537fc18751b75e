#pragma once

// The reference model of the conversion: reading a file list and the catalog
// bytes of its lines, built straight from the rules in the most direct way,
// byte by byte. The end-to-end tests and the fuzzers hold the program against
// it; it shares no code with the program.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace feldo::model {

// A line of this many bytes or more cannot be read (failure 5).
constexpr std::size_t kLineLimit = 32767;

struct ReadLine {
  std::string text;  // without its line end and without NUL bytes
  bool atEndAfter;   // what the end-of-file test says right after this line
};

// The lines of a file list, in order. A disk file's readable content stops
// at its first Ctrl-Z; a character device's does not. Empty when the first
// read finds nothing.
std::vector<ReadLine> readLines(std::string_view bytes, bool characterDevice = false);

// The lines of a file list on disk, without their line ends.
std::vector<std::string> fileListLines(std::string_view fileList);

// The catalog lines that one file-list line gives, and those of many.
std::string catalogLinesOf(std::string_view line);
std::string catalogOf(const std::vector<std::string>& lines);

// The catalog bytes for the bytes of a file list on disk.
inline std::string catalogFor(std::string_view fileList) {
  return catalogOf(fileListLines(fileList));
}

// What a character device keeps of printed bytes: a Ctrl-Z is not sent.
std::string asDeviceTakesIt(std::string_view bytes);

}  // namespace feldo::model
