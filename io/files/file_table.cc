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

// A failure of opening is about the name as typed.
Status aboutName(Status status, std::string_view name) {
  if (!status.ok()) status.failure().setSubjectIfNone(name);
  return status;
}

}  // namespace

FileTable::FileTable(FileSystem& fs) : fs_(fs) {}

FileTable::~FileTable() = default;

Expected<TextFile*> FileTable::openForReading(std::string_view name, int number) {
  static constexpr const char* kPlace = "openForReading";
  Expected<FullName> fullName = buildFullName(name, NameUse::reading, fs_);
  if (!fullName.ok()) return aboutName(fullName.takeStatus(), name);
  if (Status status = checkNumberIsFree(number, kPlace); !status.ok()) {
    return aboutName(std::move(status), name);
  }
  Expected<std::unique_ptr<FileHandle>> handle = fs_.openForReading(fullName->path);
  if (!handle.ok()) return aboutName(handle.takeStatus(), name);
  return install(number, std::make_unique<TextFile>(std::move(*handle), TextFile::Mode::reading,
                                                    fullName->text, std::string(name)));
}

Expected<TextFile*> FileTable::openForWriting(std::string_view name, int number) {
  static constexpr const char* kPlace = "openForWriting";
  Expected<FullName> fullName = buildFullName(name, NameUse::writing, fs_);
  if (!fullName.ok()) return aboutName(fullName.takeStatus(), name);
  if (Status status = checkNumberIsFree(number, kPlace); !status.ok()) {
    return aboutName(std::move(status), name);
  }
  for (const auto& file : files_) {
    if (isOpenDiskFile(file) && file->fullName() == fullName->text) {
      return aboutName(alreadyOpen(*file), name);
    }
  }
  // The same name in another letter case is another file here, but one
  // the user may have meant: it must not be an open file either.
  for (const std::string& other : fullName->otherSpellings) {
    if (const std::optional<FileIdentity> identity = fs_.identityOf(other)) {
      if (const TextFile* file = openFile(*identity)) return aboutName(alreadyOpen(*file), name);
    }
  }
  Expected<std::unique_ptr<FileHandle>> handle = fs_.openForWriting(fullName->path);
  if (!handle.ok()) return aboutName(handle.takeStatus(), name);
  // Another name for an open file (a link, a symbolic link) shows only once
  // it is open; it has not been cut yet, so closing it again loses nothing.
  if (const TextFile* file = openFile((*handle)->identity())) {
    // Nothing was written through it; the refusal to open is what counts.
    (*handle)->close().ignore();
    return aboutName(alreadyOpen(*file), name);
  }
  return install(number, std::make_unique<TextFile>(std::move(*handle), TextFile::Mode::writing,
                                                    fullName->text, std::string(name)));
}

const TextFile* FileTable::openFile(const FileIdentity& identity) const {
  for (const auto& file : files_) {
    if (isOpenDiskFile(file) && file->identity() == identity) return file.get();
  }
  return nullptr;
}

Status FileTable::closeAll() {
  for (std::unique_ptr<TextFile>& file : files_) {
    if (!file) continue;
    // A close that fails leaves the file here; if the failure closed it, it
    // no longer counts as open and goes at the next closeAll.
    if (Status status = file->close(); !status.ok()) return status;
    file.reset();
  }
  return Status();
}

Status FileTable::checkNumberIsFree(int number, const char* place) const {
  if (number < 1 || number > kMaxFileNumber) return Failure(kBadFileNameOrNumber, place);
  // A file that a short write closed has left the table already.
  const std::unique_ptr<TextFile>& file = files_[static_cast<std::size_t>(number)];
  if (file && file->isOpen()) return Failure(kFileAlreadyOpen, place);
  return Status();
}

TextFile* FileTable::install(int number, std::unique_ptr<TextFile> file) {
  std::unique_ptr<TextFile>& slot = files_[static_cast<std::size_t>(number)];
  slot = std::move(file);
  return slot.get();
}

}  // namespace feldo
