/*
 * Enlarges a buffer by copying its bytes into a bigger block, and reports a lack of memory by null
 * or false with the old bytes untouched.
 */
#include "io/files/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace feldo {

char* ByteBuffer::grow(char* at, std::size_t more) {
  const std::size_t used = static_cast<std::size_t>(at - data_.get());
  constexpr std::size_t kSmallest = 64;
  const std::size_t needed = std::max(used + more, kSmallest);
  // With a first capacity of 1000, appending 10 bytes allocates 1000; going to 1001 later doubles
  // that to 2000.
  std::size_t capacity = std::max(data_ ? capacity_ * 2 : firstCapacity_, needed);
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
  if (!bytes && capacity > needed) {
    // Short of memory, what is needed may still be had.
    capacity = needed;
    bytes.reset(new (std::nothrow) char[capacity]);
  }
  if (!bytes) return nullptr;
  // Only the bytes before `at` are carried over, and size_ is left alone: the caller must call
  // setEnd.
  if (used > 0) std::memcpy(bytes.get(), data_.get(), used);
  data_ = std::move(bytes);
  capacity_ = capacity;
  return data_.get() + used;
}

bool ByteBuffer::append(const char* bytes, std::size_t count) {
  if (count == 0) return true;
  char* at = makeRoom(end(), count);
  if (at == nullptr) return false;
  if (count != 0) std::memcpy(at, bytes, count);
  setEnd(at + count);
  return true;
}

}  // namespace feldo
