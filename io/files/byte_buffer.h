#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace feldo {

// Bytes that grow without being cleared first and keep their memory when
// emptied: a line being read, a block's catalog. Growing asks for memory
// without throwing and says when there is none, so that the memory for text
// running out is a failure like any other.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  // The first growth asks for `firstCapacity` bytes at once, or for what is
  // needed when there is not that much: a buffer that never holds more
  // then never needs its old bytes and the grown ones at once, which with
  // little memory (MS-DOS) is what a long line cannot have.
  explicit ByteBuffer(std::size_t firstCapacity) : firstCapacity_(firstCapacity) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }
  // Gives the memory back, so that what follows a failure for the lack of
  // it has some.
  void release() {
    data_.reset();
    size_ = capacity_ = 0;
  }

  // Room for at least `more` bytes from `at` (a place in the bytes, or their
  // end) on; returns where `at` is now, or null when there is no memory for
  // it (the bytes stay as they were).
  char* makeRoom(char* at, std::size_t more) {
    if (data_ && static_cast<std::size_t>(data_.get() + capacity_ - at) >= more) return at;
    return grow(at, more);
  }
  char* begin() { return data_.get(); }
  char* end() { return data_.get() + size_; }
  void setEnd(char* at) { size_ = static_cast<std::size_t>(at - data_.get()); }

  // False when there is no memory for them.
  bool append(const char* bytes, std::size_t count);

 private:
  char* grow(char* at, std::size_t more);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t firstCapacity_ = 0;
};

}  // namespace feldo
