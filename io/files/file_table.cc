#include "io/files/file_table.h"

#include <optional>
#include <utility>

#include "io/failure.h"

namespace feldo {

namespace {

bool isOpenDiskFile(const std::unique_ptr<TextFile>& file) {
  return file && file->isOpen() && !file->isCharacterDevice();
}

Failure alreadyOpen(const TextFile& open) {
  return Failure(kFileAlreadyOpen, "openForWriting", "the same file as " + open.name());
}

// Runs an opening; a failure it raises is about the name as typed.
template <typename Open>
TextFile& opening(std::string_view name, Open open) {
  try {
    return open();
  } catch (Failure& failure) {
    failure.setSubjectIfNone(name);
    throw;
  }
}

}  // namespace

FileTable::FileTable(FileSystem& fs) : fs_(fs) {}

FileTable::~FileTable() = default;

TextFile& FileTable::openForReading(std::string_view name, int number) {
  return opening(name, [&]() -> TextFile& {
    static constexpr const char* kPlace = "openForReading";
    const FullName fullName = buildFullName(name, NameUse::reading, fs_);
    checkNumberIsFree(number, kPlace);
    std::unique_ptr<FileHandle> handle = fs_.openForReading(fullName.path);
    return install(number, std::make_unique<TextFile>(std::move(handle), TextFile::Mode::reading,
                                                      fullName.text, std::string(name)));
  });
}

TextFile& FileTable::openForWriting(std::string_view name, int number) {
  return opening(name, [&]() -> TextFile& {
    static constexpr const char* kPlace = "openForWriting";
    const FullName fullName = buildFullName(name, NameUse::writing, fs_);
    checkNumberIsFree(number, kPlace);
    for (const auto& file : files_) {
      if (isOpenDiskFile(file) && file->fullName() == fullName.text) throw alreadyOpen(*file);
    }
    // The same name in another letter case is another file here, but one
    // the user may have meant: it must not be an open file either.
    for (const std::string& other : fullName.otherSpellings) {
      if (const std::optional<FileIdentity> identity = fs_.identityOf(other)) {
        if (const TextFile* file = openFile(*identity)) throw alreadyOpen(*file);
      }
    }
    std::unique_ptr<FileHandle> handle = fs_.openForWriting(fullName.path);
    // Another name for an open file (a link, a symbolic link) shows only once
    // it is open; it has not been cut yet, so closing it again loses nothing.
    if (const TextFile* file = openFile(handle->identity())) {
      try {
        handle->close();
      } catch (const Failure&) {
        // Nothing was written through it; the refusal to open is what counts.
      }
      throw alreadyOpen(*file);
    }
    return install(number, std::make_unique<TextFile>(std::move(handle), TextFile::Mode::writing,
                                                      fullName.text, std::string(name)));
  });
}

const TextFile* FileTable::openFile(const FileIdentity& identity) const {
  for (const auto& file : files_) {
    if (isOpenDiskFile(file) && file->identity() == identity) return file.get();
  }
  return nullptr;
}

void FileTable::closeAll() {
  for (std::unique_ptr<TextFile>& file : files_) {
    if (!file) continue;
    // A close that raises leaves the file here; if the failure closed it, it
    // no longer counts as open and goes at the next closeAll.
    file->close();
    file.reset();
  }
}

void FileTable::checkNumberIsFree(int number, const char* place) const {
  if (number < 1 || number > kMaxFileNumber) throw Failure(kBadFileNameOrNumber, place);
  // A file that a short write closed has left the table already.
  const std::unique_ptr<TextFile>& file = files_[static_cast<std::size_t>(number)];
  if (file && file->isOpen()) throw Failure(kFileAlreadyOpen, place);
}

TextFile& FileTable::install(int number, std::unique_ptr<TextFile> file) {
  std::unique_ptr<TextFile>& slot = files_[static_cast<std::size_t>(number)];
  slot = std::move(file);
  return *slot;
}

}  // namespace feldo
