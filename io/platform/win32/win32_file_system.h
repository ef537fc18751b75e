#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/platform/file_system.h"

namespace feldo {

// The file system of Windows, through the wide-character calls: drives with
// a current directory each, network shares, names matched by the file
// system (without regard to letter case), and the reserved device names
// (NUL, CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9) opened as the character
// devices they are, NUL told apart as the null device. The console's input
// (CON) ends at a Ctrl-Z, as `copy con` reads it. Errors are turned into
// failure numbers by the table in win32_errors.h.
class Win32FileSystem : public FileSystem {
 public:
  NameRules nameRules() const override { return NameRules::drives; }
  // Names are UTF-8 here (win32_text.h); the system's path limit counts
  // their UTF-16 units.
  std::size_t lengthOf(std::string_view path) const override;
  // Where the system's policy enables long paths (the program's manifest
  // declares it aware of them).
  bool takesLongNames() const override;
  // On a drive or a network share (\\server\share\...).
  std::optional<std::string> currentDirectory() override;
  std::optional<std::string> driveDirectory(char letter) override;
  // The one entry the file system matches, in its own spelling: its long
  // name, also when `part` is its short one.
  Expected<std::vector<std::string>> entriesFor(const std::string& directory,
                                                const std::string& part) override;
  std::optional<FileIdentity> identityOf(const std::string& path) override;
  std::optional<FileIdentity> standardOutputFile() override;
  // Shares reading and writing with others, so that the catalog's opening
  // can reach the check of file identity when it names the file list.
  Expected<std::unique_ptr<FileHandle>> openForReading(const std::string& path) override;
  // A device, a pipe or a file other names share is written itself; a disk
  // file's catalog goes to ".NAME.feldo-PID" beside it, made with the old
  // one's attributes, which MoveFileExW puts in its place at commit().
  Expected<std::unique_ptr<FileHandle>> openForWriting(const std::string& path) override;
};

}  // namespace feldo
