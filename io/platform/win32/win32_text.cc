/*
 * Converts text between UTF-16, UTF-8 and the bytes of a Windows code page. The UTF-8 conversions
 * work one character at a time: a surrogate pair is joined before it is encoded and split again
 * after decoding. A lone surrogate passes as three bytes, so UTF-16 that goes to UTF-8 and back
 * comes out unchanged. Malformed UTF-8 never fails; it decodes to replacement characters. The
 * functions share no state, and the code-page conversion is left to the system.
 */
#include "io/platform/win32/win32_text.h"

#include <windows.h>

namespace feldo {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code pages for which WideCharToMultiByte takes no flags.
bool takesNoFlags(unsigned codePage) {
  return codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 42 ||
         (codePage >= 50220 && codePage <= 50229) || codePage == 52936 || codePage == 54936 ||
         (codePage >= 57002 && codePage <= 57011);
}

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character that begins at `utf8[at]`, and how many bytes it takes: one
// for a byte that begins none (kReplacement). The three bytes of a lone
// surrogate are a character here; the shortest form only, as UTF-8 has it.
char32_t decodeAt(std::string_view utf8, std::size_t at, std::size_t& size) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
  const unsigned char lead = byte(0);
  // Stays 1 on every failure below, so callers step past just the bad byte and their loops always
  // advance: a cut-off E2 82 gives two replacements.
  size = 1;
  if (lead < 0x80) return lead;
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return kReplacement;
  }
  // Indexed by length, the least value that needs that many bytes: E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // Keeps the lead byte's payload bits: for three bytes the mask is 0x7F >> 3 = 0x0F.
  char32_t c = lead & (0x7F >> length);
  // Must come before the loop, which reads the following bytes without a bounds check.
  if (at + length > utf8.size()) return kReplacement;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return kReplacement;
    c = c << 6 | (byte(i) & 0x3F);
  }
  if (c < kLeast[length] || c > 0x10FFFF) return kReplacement;
  size = length;
  return c;
}

}  // namespace

std::string utf8FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (isHighSurrogate(c) && i + 1 < wide.size() &&
        isLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::wstring wideFromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t size = 0;
    const char32_t c = decodeAt(utf8, at, size);
    at += size;
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

// Counts by the same decoding as wideFromUtf8, so the result equals the length of its string,
// malformed bytes included, without building it.
std::size_t wideLength(std::string_view utf8) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t size = 0;
    length += decodeAt(utf8, at, size) >= 0x10000 ? 2 : 1;
    at += size;
  }
  return length;
}

std::string bytesInCodePage(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) return {};
  // No best fit: a character the code page lacks must not turn into a
  // different letter, which would name another file.
  const DWORD flags = takesNoFlags(codePage) ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = static_cast<int>(wide.size());
  // The first call only measures; the second fills a buffer of exactly that size, so both need the
  // same flags and input.
  const int size =
      WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
  // One '?' for each UTF-16 unit, so a surrogate pair gives two.
  if (size <= 0) return std::string(wide.size(), '?');
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace feldo
