#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace feldo {

// The program holds names, the command line and the system's messages as
// UTF-8, whatever the console's code page: any name Windows can hold then
// opens, and no byte of a multi-byte character is ever taken for a
// separator or a letter. The system's own calls take UTF-16; these convert
// at that boundary. A UTF-16 unit without its pair, which a Windows name
// may hold, becomes the three bytes UTF-8 would give its value (as WTF-8
// does), so that every name goes back to the system as it came.

std::string utf8FromWide(std::wstring_view wide);
// A byte that begins no character (which no name from the system holds)
// becomes U+FFFD, never a character that could name another file.
std::wstring wideFromUtf8(std::string_view utf8);
// How many UTF-16 units `utf8` takes: what the system's path limit counts.
std::size_t wideLength(std::string_view utf8);

// `wide` in code page `codePage`, each character it cannot spell as '?',
// never as a look-alike: for standard error redirected to a file or pipe.
std::string bytesInCodePage(std::wstring_view wide, unsigned codePage);

}  // namespace feldo
