#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/failure.h"
#include "io/files/text_file.h"

namespace feldo {

// The number of the failure `status` reports, or 0 for success.
inline int failureOf(const Status& status) {
  return status.ok() ? 0 : status.failure().number();
}

template <typename T>
int failureOf(Expected<T>& result) {
  return result.ok() ? 0 : result.failure().number();
}

template <typename T>
int failureOf(Expected<T>&& result) {
  return result.ok() ? 0 : result.failure().number();
}

// The next line of `file`, or "" after a failure.
inline std::string lineOf(TextFile& file) {
  std::string_view line;
  return file.readLine(line) ? std::string(line) : std::string();
}

// The number of the failure the next read meets, or 0 when it gives a line.
inline int readFailure(TextFile& file) {
  std::string_view line;
  return file.readLine(line) ? 0 : failureOf(file.takeFailure());
}

// The number of the failure the item meets, or 0 when it is printed.
inline int printFailure(TextFile& file, std::string_view text, ItemEnd end) {
  file.printItem(text, end);
  return failureOf(file.takeFailure());
}

// The file a test opens and says can be opened; the test stops when it
// cannot.
inline TextFile& mustOpen(Expected<TextFile*>&& opened) {
  if (!opened.ok()) {
    std::fprintf(stderr, "cannot open: %s\n", opened.failure().text());
    std::abort();
  }
  return **opened;
}

}  // namespace feldo
