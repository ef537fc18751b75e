#pragma once

#include <cstddef>
#include <string_view>

namespace feldo {

// The parts of a file-list line that go into the catalog, as the line loop
// and the block converter both take them.

// The name: the first 12 bytes of an entry line.
constexpr std::size_t kNameFieldLength = 12;

// An entry line names a file; any other line begins with a blank and goes
// on with the description of the entry before it.
inline bool isEntryLine(std::string_view line) {
  return line.empty() || line[0] != ' ';
}

// The description: from column 35 on, or nothing when the line is shorter.
inline std::string_view descriptionOf(std::string_view line) {
  constexpr std::size_t kDescriptionColumn = 35;
  return line.size() < kDescriptionColumn ? std::string_view()
                                          : line.substr(kDescriptionColumn - 1);
}

}  // namespace feldo
