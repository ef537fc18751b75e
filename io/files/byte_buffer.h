#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace feldo {

// Bytes that grow without being cleared first and keep their memory when
// emptied: a line being read. Growing asks for memory without throwing and
// says when there is none, so that the memory for text running out is a
// failure like any other.
class ByteBuffer {
 public:
  // The first growth asks for `firstCapacity` bytes at once, or for what is
  // needed when there is not that much: a buffer that never holds more
  // then never needs its old bytes and the grown ones at once, which with
  // little memory (MS-DOS) is what a long line cannot have. Every
  // allocation has `readAhead` bytes more, so that the bytes may be read
  // that far past their end.
  ByteBuffer(std::size_t firstCapacity, std::size_t readAhead)
      : firstCapacity_(firstCapacity), readAhead_(readAhead) {}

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

  // False when there is no memory for them (the bytes stay as they were).
  bool append(const char* bytes, std::size_t count);

 private:
  // Room for `more` bytes past the end; false when there is no memory.
  bool grow(std::size_t more);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  const std::size_t firstCapacity_;
  const std::size_t readAhead_;
};

}  // namespace feldo
