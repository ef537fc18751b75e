#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace feldo {

// Letter case as names and the command line know it: the letters a to z
// and their capitals, and no other byte (bytes 0x80 and above belong to
// whatever code page the name was typed in).

inline char upperCased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperCased(c);
  return result;
}

inline bool sameIgnoringLetterCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCased(x) == upperCased(y);
         });
}

}  // namespace feldo
