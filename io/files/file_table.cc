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

// A failure of opening is about the name as typed. A name with a backslash
// that leads nowhere may be one file's whole name here (copied from a DOS
// disk, say), where a backslash separates directories: the line says so.
Status aboutName(Status failed, std::string_view name, NameRules rules) {
  Failure& failure = failed.failure();
  failure.setSubjectIfNone(name);
  const bool notFound = failure.number() == kFileNotFound || failure.number() == kPathNotFound;
  if (notFound && rules == NameRules::posix && name.find('\\') != std::string_view::npos) {
    failure.addToReason("a backslash separates directories, as a slash does");
  }
  return failed;
}

}  // namespace

FileTable::FileTable(FileSystem& fs) : fs_(fs) {}

FileTable::~FileTable() = default;

Expected<TextReader*> FileTable::openForReading(std::string_view name, int number) {
  Expected<FullName> fullName = nameToOpen(name, number, NameUse::reading);
  if (!fullName.ok()) return aboutName(fullName.takeStatus(), name, fs_.nameRules());
  Expected<std::unique_ptr<FileHandle>> handle = fs_.openForReading(fullName->path);
  if (!handle.ok()) return aboutName(handle.takeStatus(), name, fs_.nameRules());
  return install(
      number, std::make_unique<TextReader>(std::move(*handle), fullName->text, std::string(name)),
      "openForReading");
}

Expected<TextWriter*> FileTable::openForWriting(std::string_view name, int number) {
  Expected<FullName> fullName = nameToOpen(name, number, NameUse::writing);
  if (!fullName.ok()) return aboutName(fullName.takeStatus(), name, fs_.nameRules());
  if (Status status = checkNotOpen(*fullName); !status.ok()) {
    return aboutName(std::move(status), name, fs_.nameRules());
  }
  Expected<std::unique_ptr<FileHandle>> handle = fs_.openForWriting(fullName->path);
  if (!handle.ok()) return aboutName(handle.takeStatus(), name, fs_.nameRules());
  // Another name for an open file (a link, a symbolic link) shows only once
  // it is open; it has not been cut yet, so closing it again loses nothing.
  const FileIdentity identity = (*handle)->identity();
  const TextFile* file = openFile(identity);
  const std::optional<FileIdentity> output = fs_.standardOutputFile();
  if (file != nullptr || (output && *output == identity)) {
    // Nothing was written through it; the refusal to open is what counts.
    (*handle)->close().ignore();
    return aboutName(
        file != nullptr ? alreadyOpen(*file) : sameFileAsStandardOutput("openForWriting"), name,
        fs_.nameRules());
  }
  return install(
      number, std::make_unique<TextWriter>(std::move(*handle), fullName->text, std::string(name)),
      "openForWriting");
}

Expected<FullName> FileTable::nameToOpen(std::string_view name, int number, NameUse use) {
  Expected<FullName> fullName = buildFullName(name, use, fs_);
  if (!fullName.ok()) return fullName;
  const char* const place = use == NameUse::writing ? "openForWriting" : "openForReading";
  if (Status status = checkNumberIsFree(number, place); !status.ok()) return status;
  return fullName;
}

Status FileTable::checkNotOpen(const FullName& fullName) const {
  for (const auto& file : files_) {
    if (isOpenDiskFile(file) && file->fullName() == fullName.text) return alreadyOpen(*file);
  }
  if (const std::optional<FileIdentity> output = fs_.standardOutputFile()) {
    if (fs_.identityOf(fullName.path) == output) return sameFileAsStandardOutput("openForWriting");
  }
  return Status();
}

const TextFile* FileTable::openFile(const FileIdentity& identity) const {
  for (const auto& file : files_) {
    if (isOpenDiskFile(file) && file->identity() == identity) return file.get();
  }
  return nullptr;
}

Status FileTable::closeAll() {
  return closeEach(&TextFile::close);
}

Status FileTable::abandonAll() {
  return closeEach(&TextFile::abandon);
}

Status FileTable::closeEach(Status (TextFile::*closing)()) {
  for (std::unique_ptr<TextFile>& file : files_) {
    if (!file) continue;
    // A close that fails leaves the file here; if the failure closed it, it
    // no longer counts as open and goes at the next closeAll.
    if (Status status = (file.get()->*closing)(); !status.ok()) return status;
    file.reset();
  }
  return Status();
}

Status FileTable::checkNumberIsFree(int number, const char* place) const {
  if (number < 1 || number > kMaxFileNumber) return Failure(kBadFileNameOrNumber, place);
  const auto slot = static_cast<std::size_t>(number);
  // A file that a short write closed has left the table already.
  if (slot < files_.size() && files_[slot] && files_[slot]->isOpen()) {
    return Failure(kFileAlreadyOpen, place);
  }
  return Status();
}

template <typename File>
Expected<File*> FileTable::install(int number, std::unique_ptr<File> file, const char* place) {
  if (!file->hasBuffer()) {
    file->abandon().ignore();
    Failure failure(kOutOfStringSpace, place, "no memory for its buffer");
    failure.setSubjectIfNone(file->name());
    return failure;
  }
  const auto at = static_cast<std::size_t>(number);
  if (at >= files_.size()) files_.resize(at + 1);
  File* const installed = file.get();
  files_[at] = std::move(file);
  return installed;
}

}  // namespace feldo
