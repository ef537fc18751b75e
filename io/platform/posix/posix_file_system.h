#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/platform/file_system.h"

namespace feldo {

// The file system of a POSIX platform: a regular file is a disk file, a
// character device (S_ISCHR) a device, /dev/null's the null device, and
// anything else but a directory a pipe; errors are turned into failure
// numbers by the table in posix_errors.h.
class PosixFileSystem : public FileSystem {
 public:
  NameRules nameRules() const override { return NameRules::posix; }
  std::optional<std::string> currentDirectory() override;
  Expected<std::vector<std::string>> entriesFor(const std::string& directory,
                                                const std::string& part) override;
  std::optional<FileIdentity> identityOf(const std::string& path) override;
  std::optional<FileIdentity> standardOutputFile() override;
  Expected<std::unique_ptr<FileHandle>> openForReading(const std::string& path) override;
  // Opens the catalog without O_TRUNC, and writes a new file beside it,
  // made with O_EXCL and renamed over it (over what a symbolic link leads
  // to, so that the link stays) once the run succeeded. A symbolic link
  // that leads nowhere is written through, creating the file it names, as
  // the shell's `>` does.
  Expected<std::unique_ptr<FileHandle>> openForWriting(const std::string& path) override;
};

}  // namespace feldo
