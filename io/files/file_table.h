#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/files/full_name.h"
#include "io/files/text_file.h"
#include "io/files/text_reader.h"
#include "io/files/text_writer.h"
#include "io/platform/file_system.h"

namespace feldo {

// The open text files of the run, by file number 1 to 255.
class FileTable {
 public:
  static constexpr int kMaxFileNumber = 255;

  explicit FileTable(FileSystem& fs);
  ~FileTable();

  // The file, open; or the failure of opening (kFileNotFound,
  // kPathNotFound, kBadFileName, kPathFileAccessError, ...), about the name
  // as typed.
  Expected<TextReader*> openForReading(std::string_view name, int number);
  // Also fails with kFileAlreadyOpen when the name, or the file it opens, is
  // that of an open disk file, or the disk file standard output writes to;
  // that file is then left untouched.
  Expected<TextWriter*> openForWriting(std::string_view name, int number);
  // Writes out and closes every open file, in file-number order, a catalog
  // written in another's place taking that place, and reports the first
  // failure. A file whose close fails stays in the table unless the failure
  // closed it.
  Status closeAll();
  // The same once the run has failed: a catalog written in another's place
  // goes, and the other stays as it was (TextFile::abandon).
  Status abandonAll();

 private:
  // The full name of `name`, once it may be opened under `number`.
  Expected<FullName> nameToOpen(std::string_view name, int number, NameUse use);
  Status closeEach(Status (TextFile::*closing)());
  // kFileAlreadyOpen when the name is that of an open disk file, or of
  // standard output's.
  Status checkNotOpen(const FullName& fullName) const;
  // kBadFileNameOrNumber for a number outside 1 to 255, kFileAlreadyOpen
  // for one in use.
  Status checkNumberIsFree(int number, const char* place) const;
  // The open disk file that is that file, or null.
  const TextFile* openFile(const FileIdentity& identity) const;
  // Puts the file under its number; a file whose buffer found no memory is
  // given up instead (abandoned: a catalog's new file goes), kOutOfStringSpace.
  template <typename File>
  Expected<File*> install(int number, std::unique_ptr<File> file, const char* place);

  FileSystem& fs_;
  // By number, up to the highest that has held a file: a run uses two
  // numbers of 255, and on a 16-bit machine walking every slot, at each
  // opening, the closing and the end, was two fifths of a short run's work.
  std::vector<std::unique_ptr<TextFile>> files_;
};

}  // namespace feldo
