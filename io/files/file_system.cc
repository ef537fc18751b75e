#include "io/files/file_system.h"

#include <utility>

namespace feldo {

std::size_t FileHandle::write(const char* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size) {
    Written written = writeOnce(data + taken, size - taken);
    taken += written.taken;
    if (written.refused) {
      // The caller raises kDiskFull, or kDeviceIoError for a device, and
      // closes the file.
      if (isCharacterDevice() || written.refused->number() == kDiskFull) return taken;
      throw std::move(*written.refused);
    }
    if (written.taken == 0) return taken;
  }
  return taken;
}

Failure FileHandle::transferFailure(int tableNumber, const char* place, std::string reason) const {
  return Failure(isCharacterDevice() ? kDeviceIoError : tableNumber, place, std::move(reason));
}

}  // namespace feldo
