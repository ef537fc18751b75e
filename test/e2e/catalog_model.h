#pragma once

// A deliberately simple model of the catalog the program writes, built
// straight from the rules for reading a file list from disk and for turning
// its lines into catalog lines. It serves as the expected value for the
// program's real output; it shares no code with the program.

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The lines of a file list on disk, without their line ends, in order. Empty
// when the first read would find nothing (no byte, or a Ctrl-Z first).
std::vector<std::string> FileListLines(std::string_view file_list);

// The catalog bytes for the lines of a file list.
std::string CatalogOf(const std::vector<std::string>& lines);

// The catalog bytes for the bytes of a file list.
inline std::string CatalogFor(std::string_view file_list) {
  return CatalogOf(FileListLines(file_list));
}

}  // namespace e2e
