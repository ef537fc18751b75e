#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace feldo {

// The program holds names and the command line as bytes in one code page:
// the console's input code page, or the system's ANSI code page when there
// is no console. The system's own calls take UTF-16; these convert.

unsigned namesCodePage();

// The bytes of `wide` in the names' code page. A character that the code
// page cannot spell becomes '?', which no name may hold, so such a name is
// refused rather than taken for a look-alike.
std::string bytesFromWide(std::wstring_view wide);
// The same, or nothing when a character would be lost.
std::optional<std::string> exactBytesFromWide(std::wstring_view wide);
std::wstring wideFromBytes(std::string_view bytes);

}  // namespace feldo
