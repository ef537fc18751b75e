#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace feldo {

// The system calls on a path that the POSIX file system makes, for a path
// of any length. The system takes fewer than PATH_MAX bytes in one call; a
// longer full name (in a directory deeper than that) is reached a stretch
// at a time, each directory on the way opened from the one before as the
// kernel walks a path, and the call made on the rest from there. Each
// gives what the system call gives, with errno set as it sets it, or as the
// opening of a directory on the way set it.
int openPath(const std::string& path, int flags, mode_t mode = 0);
int statPath(const std::string& path, struct stat& status);
// The same without following a symbolic link at the end.
int linkStatPath(const std::string& path, struct stat& status);
int renamePath(const std::string& from, const std::string& to);
int unlinkPath(const std::string& path);
DIR* openDirectoryPath(const std::string& path);
// What a symbolic link holds; empty when it cannot be read.
std::string readLinkPath(const std::string& path);

}  // namespace feldo
