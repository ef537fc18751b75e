#include "io/files/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "io/platform/memory_reserve.h"

namespace feldo {

bool ByteBuffer::grow(std::size_t more) {
  constexpr std::size_t kSmallest = 64;
  const std::size_t needed = std::max(size_ + more, kSmallest);
  std::size_t capacity = std::max(data_ ? capacity_ * 2 : firstCapacity_, needed);
  const FailingAllocationsGiveNull reportedHere;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity + readAhead_]);
  if (!bytes && capacity > needed) {
    // Short of memory, what is needed may still be had.
    capacity = needed;
    bytes.reset(new (std::nothrow) char[capacity + readAhead_]);
  }
  if (!bytes) return false;
  // The bytes read ahead are never filled, but defined all the same.
  std::memset(bytes.get() + capacity, 0, readAhead_);
  if (size_ > 0) std::memcpy(bytes.get(), data_.get(), size_);
  data_ = std::move(bytes);
  capacity_ = capacity;
  return true;
}

bool ByteBuffer::append(const char* bytes, std::size_t count) {
  if (count == 0) return true;
  if (capacity_ - size_ < count && !grow(count)) return false;
  std::memcpy(data_.get() + size_, bytes, count);
  size_ += count;
  return true;
}

}  // namespace feldo
