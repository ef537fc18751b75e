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

// Standard output writes to it already, from its own place: the two would
// overwrite each other's bytes.
Failure sameAsStandardOutput() {
  return Failure(kFileAlreadyOpen, "openForWriting", "the same file as standard output");
}

// A failure of opening is about the name as typed.
Expected<TextFile*> aboutName(Expected<TextFile*> opened, std::string_view name) {
  if (!opened.ok()) opened.failure().setSubjectIfNone(name);
  return opened;
}

}  // namespace

FileTable::FileTable(FileSystem& fs) : fs_(fs) {}

FileTable::~FileTable() = default;

Expected<TextFile*> FileTable::openForReading(std::string_view name, int number) {
  return aboutName(open(name, number, TextFile::Mode::reading), name);
}

Expected<TextFile*> FileTable::openForWriting(std::string_view name, int number) {
  return aboutName(open(name, number, TextFile::Mode::writing), name);
}

Expected<TextFile*> FileTable::open(std::string_view name, int number, TextFile::Mode mode) {
  const bool writing = mode == TextFile::Mode::writing;
  const char* const place = writing ? "openForWriting" : "openForReading";
  Expected<FullName> fullName =
      buildFullName(name, writing ? NameUse::writing : NameUse::reading, fs_);
  if (!fullName.ok()) return fullName.takeStatus();
  if (Status status = checkNumberIsFree(number, place); !status.ok()) return status;
  if (writing) {
    if (Status status = checkNotOpen(*fullName); !status.ok()) return status;
  }
  Expected<std::unique_ptr<FileHandle>> handle =
      writing ? fs_.openForWriting(fullName->path) : fs_.openForReading(fullName->path);
  if (!handle.ok()) return handle.takeStatus();
  // Another name for an open file (a link, a symbolic link) shows only once
  // it is open; it has not been cut yet, so closing it again loses nothing.
  if (writing) {
    const FileIdentity identity = (*handle)->identity();
    const TextFile* file = openFile(identity);
    const std::optional<FileIdentity> output = fs_.standardOutputFile();
    if (file != nullptr || (output && *output == identity)) {
      // Nothing was written through it; the refusal to open is what counts.
      (*handle)->close().ignore();
      return file != nullptr ? alreadyOpen(*file) : sameAsStandardOutput();
    }
  }
  return install(number, std::make_unique<TextFile>(std::move(*handle), mode, fullName->text,
                                                    std::string(name)));
}

Status FileTable::checkNotOpen(const FullName& fullName) const {
  for (const auto& file : files_) {
    if (isOpenDiskFile(file) && file->fullName() == fullName.text) return alreadyOpen(*file);
  }
  // The same name in another letter case is another file here, but one
  // the user may have meant: it must not be an open file either.
  for (const std::string& other : fullName.otherSpellings) {
    if (const std::optional<FileIdentity> identity = fs_.identityOf(other)) {
      if (const TextFile* file = openFile(*identity)) return alreadyOpen(*file);
    }
  }
  if (const std::optional<FileIdentity> output = fs_.standardOutputFile()) {
    if (fs_.identityOf(fullName.path) == output) return sameAsStandardOutput();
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
  const auto slot = static_cast<std::size_t>(number);
  // A file that a short write closed has left the table already.
  if (slot < files_.size() && files_[slot] && files_[slot]->isOpen()) {
    return Failure(kFileAlreadyOpen, place);
  }
  return Status();
}

TextFile* FileTable::install(int number, std::unique_ptr<TextFile> file) {
  const auto at = static_cast<std::size_t>(number);
  if (at >= files_.size()) files_.resize(at + 1);
  std::unique_ptr<TextFile>& slot = files_[at];
  slot = std::move(file);
  return slot.get();
}

}  // namespace feldo
