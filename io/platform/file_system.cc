/*
 * Repeats the platform's single writes until the buffer is taken, turning a full disk or a
 * device's refusal into a short count instead of a failure.
 */
#include "io/platform/file_system.h"

#include <utility>

namespace feldo {

Expected<std::size_t> FileHandle::write(const char* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size) {
    // Of 1000 bytes with 600 taken, the next pass offers 400 from data + 600.
    Written written = writeOnce(data + taken, size - taken);
    taken += written.taken;
    if (!written.refused.ok()) {
      // The caller reports kDiskFull, or kDeviceIoError for a device, and
      // closes the file.
      if (isCharacterDevice()) {
        deviceRefusal_ = written.refused.failure().reason();
        return taken;
      }
      if (written.refused.failure().number() == kDiskFull) return taken;
      return std::move(written.refused);
    }
    // Nothing taken and nothing refused: another pass would offer the same bytes forever.
    if (written.taken == 0) return taken;
  }
  return taken;
}

Failure FileHandle::transferFailure(int tableNumber, const char* place, std::string reason) const {
  return Failure(isCharacterDevice() ? kDeviceIoError : tableNumber, place, std::move(reason));
}

}  // namespace feldo
