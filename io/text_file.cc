#include "io/text_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "io/failure.h"

namespace feldo {

namespace {

// A line of this many bytes or more is refused.
constexpr std::size_t kLineLimit = 32767;
// Ends the readable content of a disk file.
constexpr char kEndOfFileMark = 0x1A;
constexpr char kBlanks[kZoneWidth + 1] = "              ";
// A cached scan position that must be found afresh.
constexpr std::size_t kStale = static_cast<std::size_t>(-1);

// The file's column counter after `text`: CR sets it to 0, every byte from
// 0x20 up counts one (modulo 256), the other control bytes do not move it.
unsigned char columnAfter(unsigned char column, std::string_view text) {
  for (char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      ++column;
    }
  }
  return column;
}

}  // namespace

struct TextFile::State {
  State(std::unique_ptr<FileHandle> openHandle, Mode openMode, std::string name,
        std::size_t diskBufferSize);

  void require(Mode wanted, const char* place) const;

  // Reading.
  bool refill();
  bool byteWaits();
  std::size_t nextOf(char byte, std::size_t& cache);
  std::string_view readLine();

  // Writing.
  void printItem(std::string_view text, ItemEnd end);
  void put(const char* data, std::size_t size, const char* place);
  void putToDevice(const char* data, std::size_t size, const char* place);
  void flush(const char* place);
  void cutIfPending();
  void closeAfterShortWrite();
  void close();

  std::unique_ptr<FileHandle> handle;
  const Mode mode;
  const std::string fullName;
  const bool characterDevice;
  const FileIdentity identity;
  bool open = true;
  const std::size_t capacity;
  std::unique_ptr<char[]> buffer;

  // Reading: buffer[begin, end) are the bytes not yet handed out.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool moreData = true;
  bool bufferEndsAtMark = false;
  // Where the next CR, LF and NUL lie at or after `begin` (`end` for none).
  std::size_t nextCr = kStale;
  std::size_t nextLf = kStale;
  std::size_t nextNul = kStale;
  // A line that crossed a refill or lost a NUL; reused, so it keeps its memory.
  std::string line;

  // Writing: buffer[0, waiting) are the bytes not yet written.
  std::size_t waiting = 0;
  bool cutPending;
  unsigned char column = 0;
};

TextFile::State::State(std::unique_ptr<FileHandle> openHandle, Mode openMode, std::string name,
                       std::size_t diskBufferSize)
    : handle(std::move(openHandle)),
      mode(openMode),
      fullName(std::move(name)),
      characterDevice(handle->isCharacterDevice()),
      identity(handle->identity()),
      capacity(characterDevice ? 1 : std::max<std::size_t>(diskBufferSize, 1)),
      buffer(new char[capacity]),
      cutPending(mode == Mode::writing && !characterDevice) {}

void TextFile::State::require(Mode wanted, const char* place) const {
  if (!open) throw Failure(kBadFileNameOrNumber, place);
  if (mode != wanted) throw Failure(kIllegalFunctionCall, place);
}

// Called only when every buffered byte is handed out. False once the end of
// the readable content is met, for good.
bool TextFile::State::refill() {
  if (!moreData) return false;
  if (!bufferEndsAtMark) {
    const std::size_t count = handle->read(buffer.get(), capacity);
    begin = 0;
    end = count;
    nextCr = nextLf = nextNul = kStale;
    if (!characterDevice) {
      if (const void* mark = std::memchr(buffer.get(), kEndOfFileMark, count)) {
        end = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer.get());
        bufferEndsAtMark = true;
      }
    }
    if (end > 0) return true;
  }
  moreData = false;
  return false;
}

// True when a readable byte waits at `begin`, refilling when needed. A NUL
// counts: it is a byte of the file, dropped only when it is gathered.
bool TextFile::State::byteWaits() { return begin < end || refill(); }

std::size_t TextFile::State::nextOf(char byte, std::size_t& cache) {
  if (cache == kStale || cache < begin) {
    const void* found = std::memchr(buffer.get() + begin, byte, end - begin);
    cache = found ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer.get()) : end;
  }
  return cache;
}

std::string_view TextFile::State::readLine() {
  if (!byteWaits()) throw Failure(kInputPastEndOfFile, "readLine");
  // The line stays where it lies in the buffer, buffer[viewBegin, viewEnd),
  // until a refill or a dropped NUL makes it move into `line`.
  bool copied = false;
  const std::size_t viewBegin = begin;
  std::size_t viewEnd = begin;
  auto keepCopy = [&] {
    if (copied) return;
    line.assign(buffer.get() + viewBegin, viewEnd - viewBegin);
    copied = true;
  };
  auto gatherTo = [&](std::size_t stop) {
    const std::size_t length = (copied ? line.size() : viewEnd - viewBegin) + (stop - begin);
    if (length >= kLineLimit) throw Failure(kIllegalFunctionCall, "readLine");
    if (copied) line.append(buffer.get() + begin, stop - begin);
    begin = viewEnd = stop;
  };
  auto gathered = [&] {
    return copied ? std::string_view(line)
                  : std::string_view(buffer.get() + viewBegin, viewEnd - viewBegin);
  };

  bool afterLf = false;  // LFs and one CR right after an LF stay in the line
  while (true) {
    if (begin == end) {
      keepCopy();
      if (!refill()) return gathered();
    }
    if (afterLf) {
      const char c = buffer[begin];
      if (c == '\n' || c == '\r') {
        gatherTo(begin + 1);
        afterLf = c == '\n';
        continue;
      }
      afterLf = false;  // any other byte, a NUL too, ends the run
    }
    const std::size_t stop =
        std::min({nextOf('\r', nextCr), nextOf('\n', nextLf), nextOf('\0', nextNul)});
    gatherTo(stop);
    if (stop == end) continue;
    switch (buffer[stop]) {
      case '\r':  // ends the line; an LF right after it belongs to the line end
        ++begin;
        if (begin == end) {
          keepCopy();
          if (!refill()) return gathered();
        }
        if (buffer[begin] == '\n') ++begin;  // any other byte begins the next line
        return gathered();
      case '\n':
        gatherTo(stop + 1);
        afterLf = true;
        break;
      default:  // NUL
        keepCopy();
        ++begin;
        break;
    }
  }
}

void TextFile::State::printItem(std::string_view text, ItemEnd itemEnd) {
  static constexpr const char* kPlace = "printItem";
  // CR LF leaves the counter at 0 whatever the text held, so only the zone
  // separator needs the text scanned.
  const bool zone = itemEnd == ItemEnd::zoneSeparator;
  const unsigned char textEnd = zone ? columnAfter(column, text) : 0;
  const std::size_t endSize = zone ? kZoneWidth - textEnd % kZoneWidth : 2;
  const char* const endBytes = zone ? kBlanks : "\r\n";
  if (!characterDevice && text.size() + endSize <= capacity - waiting) {  // the common case
    char* out = buffer.get() + waiting;
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    std::memcpy(out + text.size(), endBytes, endSize);
    waiting += text.size() + endSize;
  } else {
    put(text.data(), text.size(), kPlace);
    put(endBytes, endSize, kPlace);
  }
  column = static_cast<unsigned char>(textEnd + (zone ? endSize : 0));
}

void TextFile::State::put(const char* data, std::size_t size, const char* place) {
  if (characterDevice) {
    putToDevice(data, size, place);
    return;
  }
  while (size > 0) {
    if (waiting == capacity) flush(place);
    const std::size_t count = std::min(size, capacity - waiting);
    std::memcpy(buffer.get() + waiting, data, count);
    waiting += count;
    data += count;
    size -= count;
  }
}

void TextFile::State::putToDevice(const char* data, std::size_t size, const char* place) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == kEndOfFileMark) continue;  // a device would take it for its end
    if (handle->write(data + i, 1) != 1) {
      closeAfterShortWrite();
      throw Failure(kDeviceIoError, place);
    }
  }
}

void TextFile::State::flush(const char* place) {
  cutIfPending();
  if (waiting == 0) return;
  // A refused write raises from the handle and loses these bytes.
  const std::size_t count = std::exchange(waiting, 0);
  if (handle->write(buffer.get(), count) < count) {
    closeAfterShortWrite();
    throw Failure(kDiskFull, place);
  }
}

// The old content goes only when new bytes are about to replace it, so a run
// that fails before writing anything leaves an existing file as it was.
void TextFile::State::cutIfPending() {
  if (!cutPending) return;
  handle->truncate();
  cutPending = false;
}

void TextFile::State::closeAfterShortWrite() {
  open = false;
  try {
    handle->close();
  } catch (const Failure&) {
    // The short write is what the caller learns of.
  }
}

void TextFile::State::close() {
  if (!open) return;
  if (mode == Mode::writing && !characterDevice) flush("close");
  open = false;
  handle->close();
}

TextFile::TextFile(std::unique_ptr<FileHandle> handle, Mode mode, std::string fullName,
                   std::size_t diskBufferSize)
    : state_(
          std::make_unique<State>(std::move(handle), mode, std::move(fullName), diskBufferSize)) {}

TextFile::~TextFile() {
  try {
    state_->close();
  } catch (...) {
    // A destructor cannot report; closeAll is where failures are raised.
  }
}

std::string_view TextFile::readLine() {
  state_->require(Mode::reading, "readLine");
  try {
    return state_->readLine();
  } catch (const std::bad_alloc&) {
    throw Failure(kOutOfStringSpace, "readLine");
  }
}

bool TextFile::atEnd() {
  state_->require(Mode::reading, "atEnd");
  return !state_->byteWaits();
}

void TextFile::printItem(std::string_view text, ItemEnd end) {
  state_->require(Mode::writing, "printItem");
  state_->printItem(text, end);
}

void TextFile::close() {
  state_->close();
}

bool TextFile::isOpen() const {
  return state_->open;
}

TextFile::Mode TextFile::mode() const {
  return state_->mode;
}

const std::string& TextFile::fullName() const {
  return state_->fullName;
}

bool TextFile::isCharacterDevice() const {
  return state_->characterDevice;
}

FileIdentity TextFile::identity() const {
  return state_->identity;
}

}  // namespace feldo
