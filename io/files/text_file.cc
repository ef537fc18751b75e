/*
 * Settles what reading and writing share: the buffer size and the file's facts are fixed from the
 * handle at construction, and the result of closing or committing passes through about(), so a
 * failure without a subject gets the typed name.
 */
#include "io/files/text_file.h"

#include <new>
#include <utility>

#include "io/platform/memory_reserve.h"

namespace feldo {

namespace {

std::size_t bufferSizeOf(const FileHandle& handle, std::size_t asked) {
  // Tested before the asked size, so even a caller's explicit size leaves a device at one byte.
  if (handle.kind() == FileKind::device) return 1;
  if (asked != 0) return asked;
  const std::size_t preferred = handle.preferredBufferSize();
  return preferred != 0 ? preferred : TextFile::kDiskBufferSize;
}

}  // namespace

TextFile::TextFile(std::unique_ptr<FileHandle> handle, std::string fullName, std::string name,
                   std::size_t bufferSize)
    : handle_(std::move(handle)),
      byteAtATime_(handle_->kind() == FileKind::device),
      capacity_(bufferSizeOf(*handle_, bufferSize)),
      fullName_(std::move(fullName)),
      name_(std::move(name)),
      characterDevice_(handle_->isCharacterDevice()),
      identity_(handle_->identity()) {}

TextFile::~TextFile() = default;

Status TextFile::about(Status status) const {
  if (!status.ok()) status.failure().setSubjectIfNone(name_);
  return status;
}

std::unique_ptr<char[]> TextFile::allocateBuffer(std::size_t extra) {
  const FailingAllocationsGiveNull reportedByTheCaller;
  for (;;) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity_ + extra]);
    // From 256 KiB this makes up to seven tries, the last at 4 KiB; a capacity below 8 KiB, such
    // as a device's 1, gets one try. Only capacity_ shrinks, never `extra`.
    if (buffer || capacity_ / 2 < kSmallestBuffer) return buffer;
    capacity_ /= 2;
  }
}

Status TextFile::closeHandle() {
  open_ = false;
  return about(handle_->close());
}

Status TextFile::commitHandle() {
  open_ = false;
  return about(handle_->commit());
}

}  // namespace feldo
