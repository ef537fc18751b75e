#pragma once

#include <cstddef>
#include <memory>

#include "io/failure.h"
#include "io/platform/file_system.h"

namespace feldo {

// Where a text file written to a disk hands its full buffers, to be written
// in order while the program goes on (by a helper thread, so that the
// system's copying of the bytes overlaps the conversion). The file gets the
// bytes that writes made in place would give it. A failed write is reported
// where the file next meets its writer (the next hand-over, or the wait at
// the end), once, and nothing after it is written.
class WriteBehind {
 public:
  // Stops the writer; buffers not yet written are dropped. The handle may
  // be closed then.
  virtual ~WriteBehind() = default;

  // The size of every buffer.
  virtual std::size_t bufferSize() const = 0;
  // The buffer to fill next.
  virtual char* buffer() = 0;
  // Hands over the first `count` bytes of buffer(), which then names
  // another buffer. Reports a failed write of an earlier buffer: false when
  // the file took fewer bytes than it was handed, or the failure that
  // refused them; the buffers handed over between it and its report are
  // dropped.
  virtual Expected<bool> handOver(std::size_t count) = 0;
  // Waits until every buffer handed over is written; reports as handOver.
  virtual Expected<bool> drain() = 0;
};

// What makes a writer behind for a file's handle: the helper threads, where
// the build has them. Nothing when no thread or memory can be had.
class WriteBehindSource {
 public:
  virtual std::unique_ptr<WriteBehind> writeBehind(FileHandle& handle) = 0;

 protected:
  ~WriteBehindSource() = default;
};

}  // namespace feldo
