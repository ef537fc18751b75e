#include "io/files/text_writer.h"

#include <algorithm>
#include <utility>

#include "io/files/item_printing.h"

namespace feldo {

TextWriter::TextWriter(std::unique_ptr<FileHandle> handle, std::string fullName, std::string name,
                       std::size_t bufferSize)
    : TextFile(std::move(handle), std::move(fullName), std::move(name), bufferSize),
      // A file that is empty already needs no cut, and so none can fail.
      cutPending_(!isCharacterDevice() && !handle_->startsEmpty()) {
  if (byteAtATime_) return;
  buffer_ = allocateBuffer(0);
  if (!buffer_) return;
  writeNext_ = buffer_.get();
  writeEnd_ = buffer_.get() + capacity_;
}

TextWriter::~TextWriter() {
  close().ignore();
}

Status TextWriter::printItem(std::string_view first, std::string_view second, ItemEnd end) {
  static constexpr const char* kPlace = "printItem";
  if (!isOpen()) return about(Failure(kBadFileNameOrNumber, kPlace));
  const unsigned column = end == ItemEnd::zoneSeparator
                              ? printing::columnAfter(printing::columnAfter(column_, first), second)
                              : 0;
  if (Status status = put(first, kPlace); !status.ok()) return status;
  if (Status status = put(second, kPlace); !status.ok()) return status;
  if (end == ItemEnd::lineEnd) {
    if (Status status = put(kLineEndBytes, kPlace); !status.ok()) return status;
    column_ = 0;
    return Status();
  }
  const int blanks = blanksToNextZone(column);
  if (Status status = put(std::string_view(kBlanks, static_cast<std::size_t>(blanks)), kPlace);
      !status.ok()) {
    return status;
  }
  column_ = static_cast<unsigned char>(column + static_cast<unsigned>(blanks));
  return Status();
}

Status TextWriter::put(std::string_view bytes, const char* place) {
  if (byteAtATime_) return putToDevice(bytes, place);
  while (!bytes.empty()) {
    if (writeNext_ == writeEnd_) {
      if (Status status = flush(place); !status.ok()) return status;
    }
    const std::size_t count =
        std::min(bytes.size(), static_cast<std::size_t>(writeEnd_ - writeNext_));
    writeNext_ = printing::append(writeNext_, bytes.substr(0, count));
    bytes.remove_prefix(count);
  }
  return Status();
}

Status TextWriter::putToDevice(std::string_view bytes, const char* place) {
  for (const char& byte : bytes) {
    if (byte == kEndOfFileMark) continue;
    Expected<std::size_t> taken = handle_->write(&byte, 1);
    if (!taken.ok()) return about(taken.takeStatus());
    if (*taken != 1) return shortWrite(place);
  }
  return Status();
}

Status TextWriter::flush(const char* place) {
  if (Status status = cutIfPending(); !status.ok()) return about(std::move(status));
  const std::size_t count = static_cast<std::size_t>(writeNext_ - buffer_.get());
  if (count == 0) return Status();
  // A refused write loses these bytes.
  writeNext_ = buffer_.get();
  Expected<std::size_t> taken = handle_->write(buffer_.get(), count);
  if (!taken.ok()) return about(taken.takeStatus());
  if (*taken != count) return shortWrite(place);
  return Status();
}

// The old content goes only when new bytes are about to replace it, so a run
// that fails before writing anything leaves an existing file as it was.
Status TextWriter::cutIfPending() {
  if (!cutPending_) return Status();
  if (Status status = handle_->truncate(); !status.ok()) return status;
  cutPending_ = false;
  return Status();
}

Status TextWriter::shortWrite(const char* place) {
  writeNext_ = writeEnd_ = nullptr;
  // The short write is what the caller learns of.
  closeHandle().ignore();
  if (isCharacterDevice()) {
    return about(Failure(kDeviceIoError, place, std::string(handle_->deviceRefusal())));
  }
  return about(Failure(kDiskFull, place));
}

Status TextWriter::close() {
  if (!isOpen()) return Status();
  if (!byteAtATime_) {
    // The bytes printed before a failure are written all the same.
    if (Status status = flush("close"); !status.ok()) return status;
  }
  writeNext_ = writeEnd_ = nullptr;
  return commitHandle();
}

Status TextWriter::abandon() {
  if (!isOpen()) return Status();
  // One that never had a buffer has had nothing printed to it, and is not cut.
  if (hasBuffer() && !handle_->writesInPlaceOfAnother()) return close();
  // Nothing of it is to stay: what waits is not written.
  writeNext_ = writeEnd_ = nullptr;
  return closeHandle();
}

}  // namespace feldo
