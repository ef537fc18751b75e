#pragma once

#include <windows.h>

#include <string>

#include "io/platform/file_system.h"

// A full quota is a full disk; the compiler's headers may lack its code.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace feldo {

// The one table from a Windows error code (GetLastError) to a failure
// number. An error without a row gets the operation's default
// (defaultFailureFor).
int failureNumberForWindowsError(unsigned long error, FileOperation operation);

// The system's own words for an error, in UTF-8 as names are, as the
// reason of a failure; empty where they would only restate the failure's
// fixed text (a missing file, a full disk).
std::string reasonForWindowsError(unsigned long error);

}  // namespace feldo
