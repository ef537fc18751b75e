#pragma once

#include <memory>
#include <optional>
#include <string>

#include "io/file_system.h"

namespace feldo {

// The file system of a POSIX platform. A character device (S_ISCHR) is told
// apart from a disk file, which is everything else but a directory; errors
// are turned into failure numbers by the table in posix_errors.h.
class PosixFileSystem : public FileSystem {
 public:
  std::optional<std::string> currentDirectory() override;
  std::optional<std::string> findEntry(const std::string& directory,
                                       const std::string& part) override;
  std::unique_ptr<FileHandle> openForReading(const std::string& path) override;
  // Opens without O_TRUNC, and creates with O_EXCL only after that open found
  // nothing, so an existing file is never cut here.
  std::unique_ptr<FileHandle> openForWriting(const std::string& path) override;
};

}  // namespace feldo
