#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/platform/file_system.h"

namespace feldo::dos {

// The file system of MS-DOS, through INT 21h: drives with a current
// directory each, eight-plus-three names that DOS matches without regard
// to letter case, and the devices (NUL, CON, PRN, AUX, COM1, ...) opened
// by name in any directory, told from disk files by IOCTL (NUL apart, as
// the null device). Two names are one file when DOS gives them one
// canonical name (AH=60h): through SUBST, JOIN or a network drive too.
// Errors and critical errors become failure numbers by dos_errors.h.
class DosFileSystem : public FileSystem {
 public:
  NameRules nameRules() const override { return NameRules::dos; }
  std::optional<std::string> currentDirectory() override;
  std::optional<std::string> driveDirectory(char letter) override;
  // DOS matches every part itself.
  Expected<std::vector<std::string>> entriesFor(const std::string& directory,
                                                const std::string& part) override;
  std::optional<FileIdentity> identityOf(const std::string& path) override;
  Expected<std::unique_ptr<FileHandle>> openForReading(const std::string& path) override;
  // A device is written itself. A disk file's catalog is written to a new
  // file beside it, FELDO$00.$$$ (or the next number free) made with
  // AH=5Bh, which at commit() takes the old one's name and attributes: the
  // old one deleted, the new one renamed, as DOS renames no file over
  // another.
  Expected<std::unique_ptr<FileHandle>> openForWriting(const std::string& path) override;
};

// The buffers of the files, in the data group: the line that a text file
// hands out lies in its buffer, and both fit beside the longest line. A
// disk file is transferred through a block beyond the data group, which
// DOS fills or empties kFileBlockBytes at a time: in DOSBox every read or
// write costs about the same whatever its size (bench/README.md).
constexpr std::size_t kReadBufferBytes = 8 * 1024;
constexpr std::size_t kWriteBufferBytes = 4 * 1024;
constexpr std::size_t kFileBlockBytes = 60 * 1024;

// DOS's report of a refused call (its error code) as a failure: the
// critical error INT 24h was told of meanwhile comes first, and a transfer
// to or from a character device fails as a device does (57).
Failure failureOfDosCall(std::uint16_t error, FileOperation operation, bool characterDevice,
                         const char* place);

// Which file a canonical name is: two 64-bit hashes of its bytes.
FileIdentity identityOfTrueName(std::string_view trueName);

}  // namespace feldo::dos
