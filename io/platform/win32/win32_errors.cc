/*
 * Turns a Windows error code into the two halves of a failure: a number chosen by a fixed table,
 * and a text taken from the system. The two functions share no state and can be called in either
 * order. Both take the code as an argument, so the caller must fetch it with GetLastError before
 * another system call replaces it.
 */
#include "io/platform/win32/win32_errors.h"

#include <windows.h>

#include "io/failure.h"
#include "io/platform/win32/win32_text.h"

namespace feldo {

// A row's answer does not depend on the operation, which matters only after the switch, for an
// error without a row. Error 0 has no row either, so it too gets the operation's default: call
// this only once something has failed.
int failureNumberForWindowsError(unsigned long error, FileOperation operation) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_INVALID_ACCESS: return kPathFileAccessError;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_LOCK_FAILED:
    case ERROR_DRIVE_LOCKED:
    case ERROR_PATH_BUSY:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:  // cutting a file that another program has mapped
    case ERROR_WRITE_PROTECT: return kPermissionDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
    case ERROR_FILE_TOO_LARGE: return kDiskFull;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_MEDIA_CHANGED: return kDiskNotReady;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_CANNOT_MAKE: return kTooManyFiles;  // also a full root directory
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED: return kDeviceUnavailable;
    case ERROR_NOT_DOS_DISK:
    case ERROR_WRONG_DISK:
    case ERROR_UNRECOGNIZED_MEDIA: return kDiskMediaError;
    case ERROR_WRITE_FAULT: return kDeviceFault;
    case ERROR_OUT_OF_PAPER: return kOutOfPaper;
    case ERROR_SEM_TIMEOUT: return kDeviceTimeout;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return kDeviceIoError;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return kBadFileName;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return kOutOfStringSpace;
  }
  return defaultFailureFor(operation);
}

std::string reasonForWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "";
  }
  wchar_t text[512];
  // No arguments are passed for placeholders such as %1, so they must be left as they stand. If
  // the call fails, also because the text does not fit, the length is 0 and the error's number
  // serves as the reason below.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, static_cast<DWORD>(sizeof text / sizeof text[0]), nullptr);
  // The view borrows the local buffer, so it has to become a string before the return. "Access is
  // denied." and its line end come out as "Access is denied".
  std::wstring_view reason(text, length);
  // The system ends its sentence with a full stop and a line end.
  while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' ||
                             reason.back() == L' ' || reason.back() == L'.')) {
    reason.remove_suffix(1);
  }
  if (reason.empty()) return "error " + std::to_string(error);
  return utf8FromWide(reason);
}

}  // namespace feldo
