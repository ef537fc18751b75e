#pragma once

#include <string>

#include "io/platform/file_system.h"

namespace feldo {

// The one table from an errno value to a failure number. An error without a
// row gets the operation's default (defaultFailureFor). ENOENT gives
// kFileNotFound here; telling a missing directory (kPathNotFound) from a
// missing file needs the name, which the
// caller has.
int failureNumberForErrno(int error, FileOperation operation);

// The system's own words for an error ("Read-only file system"), as the
// reason of a failure; empty where they would only restate the failure's
// fixed text (a missing file, a full disk).
std::string reasonForErrno(int error);

}  // namespace feldo
