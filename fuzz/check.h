#pragma once

// What the fuzzers share: a check that reports a broken promise and aborts,
// so that libFuzzer keeps the input, and a printable form of bytes.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace feldo::fuzz {

// The shortest run a fuzzer lays into a file list to reach the line limit.
constexpr std::size_t kLongRunBase = 32764;

// The transfer sizes of reads a set-up byte's three bits pick (0 is
// unlimited). Small transfers make many refills, but every transfer is also
// an entry in the file system's journal, which costs: half the inputs go
// without.
constexpr std::size_t kReadChunks[8] = {0, 0, 0, 0, 1, 2, 3, 7};

// Bytes as C-style escapes, at most `limit` of them, with the total length.
inline std::string shown(std::string_view bytes, std::size_t limit = 160) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') {
      out += static_cast<char>(b);
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  out += bytes.size() > limit ? "\"... (" : "\" (";
  out += std::to_string(bytes.size()) + " bytes)";
  return out;
}

// The index of the first byte where two texts differ, or the shorter length.
inline std::size_t firstDifference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

[[noreturn]] inline void broken(const char* file, int line, const char* condition,
                                const std::string& message) {
  std::fprintf(stderr, "%s:%d: broken: %s\n  %s\n", file, line, condition, message.c_str());
  std::abort();
}

}  // namespace feldo::fuzz

#define FUZZ_CHECK(condition, message)                                               \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::ostringstream fuzzCheckMessage;                                           \
      fuzzCheckMessage << message;                                                   \
      ::feldo::fuzz::broken(__FILE__, __LINE__, #condition, fuzzCheckMessage.str()); \
    }                                                                                \
  } while (false)
