/*
 * Maps failure numbers to fixed texts, and builds the refusal that FileTable reports both before
 * opening a catalog and after, so the two read alike.
 */
#include "io/failure.h"

namespace feldo {

// Returns string literals, so the pointer stays valid for the whole run and nobody frees it.
const char* failureText(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOutOfStringSpace: return "Out of string space";
    case kDeviceTimeout: return "Device timeout";
    case kDeviceFault: return "Device fault";
    case kOutOfPaper: return "Out of paper";
    case kBadFileNameOrNumber: return "Bad file name or number";
    case kFileNotFound: return "File not found";
    case kFileAlreadyOpen: return "File already open";
    case kDeviceIoError: return "Device I/O error";
    case kDiskFull: return "Disk full";
    case kInputPastEndOfFile: return "Input past end of file";
    case kBadFileName: return "Bad file name";
    case kTooManyFiles: return "Too many files";
    case kDeviceUnavailable: return "Device unavailable";
    case kPermissionDenied: return "Permission denied";
    case kDiskNotReady: return "Disk not ready";
    case kDiskMediaError: return "Disk-media error";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
  }
  // Reached by a number without a case: kInterrupted (-1), or 54, for example.
  return "Unprintable error";
}

Failure sameFileAsStandardOutput(const char* place) {
  // Failure keeps the `place` pointer without copying the text, so it must outlive the failure;
  // callers pass literals.
  return Failure(kFileAlreadyOpen, place, "the same file as standard output");
}

}  // namespace feldo
