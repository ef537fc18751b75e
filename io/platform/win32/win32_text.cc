#include "io/platform/win32/win32_text.h"

#include <windows.h>

namespace feldo {

namespace {

// Code pages for which WideCharToMultiByte takes no flags.
bool takesNoFlags(unsigned codePage) {
  return codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 42 ||
         (codePage >= 50220 && codePage <= 50229) || codePage == 52936 || codePage == 54936 ||
         (codePage >= 57002 && codePage <= 57011);
}

}  // namespace

unsigned namesCodePage() {
  const UINT console = GetConsoleCP();
  return console != 0 ? console : GetACP();
}

std::string bytesFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const unsigned codePage = namesCodePage();
  // No best fit: a character the code page lacks must not turn into a
  // different letter that names another file.
  const DWORD flags = takesNoFlags(codePage) ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(wide.size(), '?');
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::optional<std::string> exactBytesFromWide(std::wstring_view wide) {
  std::string bytes = bytesFromWide(wide);
  if (wideFromBytes(bytes) != wide) return std::nullopt;
  return bytes;
}

std::wstring wideFromBytes(std::string_view bytes) {
  if (bytes.empty()) return {};
  const unsigned codePage = namesCodePage();
  const int length = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring(bytes.size(), L'?');
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), size);
  return wide;
}

}  // namespace feldo
