#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/failure.h"
#include "io/files/text_reader.h"
#include "io/files/text_writer.h"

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
inline std::string lineOf(TextReader& file) {
  Expected<std::string_view> line = file.readLine();
  return line.ok() ? std::string(*line) : std::string();
}

// The number of the failure the next read meets, or 0 when it gives a line.
inline int readFailure(TextReader& file) {
  return failureOf(file.readLine());
}

// Whether the end-of-file test finds the end; false when it fails.
inline bool atEndOf(TextReader& file) {
  Expected<bool> end = file.atEnd();
  return end.ok() && *end;
}

// The number of the failure the item meets, or 0 when it is printed.
inline int printFailure(TextWriter& file, std::string_view text, ItemEnd end) {
  return failureOf(file.printItem(text, end));
}

// The file a test opens and says can be opened; the test stops when it
// cannot.
template <typename File>
File& mustOpen(Expected<File*>&& opened) {
  if (!opened.ok()) {
    std::fprintf(stderr, "cannot open: %s\n", opened.failure().text());
    std::abort();
  }
  return **opened;
}

}  // namespace feldo
