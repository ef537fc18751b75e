/*
 * Checks the mapping from Windows error codes to failure numbers from both sides: codes that have
 * a row, and codes that fall through to the operation's default. The expected rows are written out
 * a second time here, so a changed row in the table must be changed here as well. The texts that
 * go with the errors are not checked.
 */
#include "io/platform/win32/win32_errors.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "io/failure.h"

namespace feldo {
namespace {

// The table test runs each row through all of these, so a row that began to depend on the
// operation would show up. An operation added to the enumeration has to be added here by hand.
constexpr FileOperation kOperations[] = {FileOperation::openForReading,
                                         FileOperation::openForWriting, FileOperation::transfer};

// A row missing from the switch would give the operation's default instead. As the three defaults
// differ, at least two of the three operations would then fail here, even where the expected
// number happens to equal one of the defaults.
TEST(Win32ErrorsTest, EveryRowGivesItsNumberForEveryOperation) {
  struct {
    DWORD error;
    int failure;
  } const rows[] = {
      {ERROR_FILE_NOT_FOUND, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, kPathNotFound},
      {ERROR_BAD_NETPATH, kPathNotFound},
      {ERROR_BAD_NET_NAME, kPathNotFound},
      {ERROR_DIRECTORY, kPathNotFound},
      {ERROR_ACCESS_DENIED, kPathFileAccessError},
      {ERROR_NETWORK_ACCESS_DENIED, kPathFileAccessError},
      {ERROR_CANT_ACCESS_FILE, kPathFileAccessError},
      {ERROR_INVALID_ACCESS, kPathFileAccessError},
      {ERROR_SHARING_VIOLATION, kPermissionDenied},
      {ERROR_LOCK_VIOLATION, kPermissionDenied},
      {ERROR_LOCK_FAILED, kPermissionDenied},
      {ERROR_DRIVE_LOCKED, kPermissionDenied},
      {ERROR_PATH_BUSY, kPermissionDenied},
      {ERROR_BUSY, kPermissionDenied},
      {ERROR_USER_MAPPED_FILE, kPermissionDenied},
      {ERROR_WRITE_PROTECT, kPermissionDenied},
      {ERROR_HANDLE_DISK_FULL, kDiskFull},
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_DISK_QUOTA_EXCEEDED, kDiskFull},
      {ERROR_FILE_TOO_LARGE, kDiskFull},
      {ERROR_NOT_READY, kDiskNotReady},
      {ERROR_NO_MEDIA_IN_DRIVE, kDiskNotReady},
      {ERROR_MEDIA_CHANGED, kDiskNotReady},
      {ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles},
      {ERROR_CANNOT_MAKE, kTooManyFiles},
      {ERROR_INVALID_DRIVE, kDeviceUnavailable},
      {ERROR_BAD_UNIT, kDeviceUnavailable},
      {ERROR_DEV_NOT_EXIST, kDeviceUnavailable},
      {ERROR_DEVICE_NOT_CONNECTED, kDeviceUnavailable},
      {ERROR_NOT_DOS_DISK, kDiskMediaError},
      {ERROR_WRONG_DISK, kDiskMediaError},
      {ERROR_UNRECOGNIZED_MEDIA, kDiskMediaError},
      {ERROR_WRITE_FAULT, kDeviceFault},
      {ERROR_OUT_OF_PAPER, kOutOfPaper},
      {ERROR_SEM_TIMEOUT, kDeviceTimeout},
      {ERROR_CRC, kDeviceIoError},
      {ERROR_SEEK, kDeviceIoError},
      {ERROR_SECTOR_NOT_FOUND, kDeviceIoError},
      {ERROR_READ_FAULT, kDeviceIoError},
      {ERROR_GEN_FAILURE, kDeviceIoError},
      {ERROR_IO_DEVICE, kDeviceIoError},
      {ERROR_BROKEN_PIPE, kDeviceIoError},
      {ERROR_NO_DATA, kDeviceIoError},
      {ERROR_INVALID_NAME, kBadFileName},
      {ERROR_BAD_PATHNAME, kBadFileName},
      {ERROR_FILENAME_EXCED_RANGE, kBadFileName},
      {ERROR_NOT_ENOUGH_MEMORY, kOutOfStringSpace},
      {ERROR_OUTOFMEMORY, kOutOfStringSpace},
  };
  for (const auto& row : rows) {
    for (FileOperation operation : kOperations) {
      // EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows; the
      // message names the error and operation, which the row's values alone would not show.
      EXPECT_EQ(failureNumberForWindowsError(row.error, operation), row.failure)
          << "error " << row.error << ", operation " << static_cast<int>(operation);
    }
  }
}

// These codes must stay without a row. If one of them is given a row, it has to leave this list,
// or the three differing expectations below cannot all hold.
TEST(Win32ErrorsTest, ErrorWithoutRowGetsTheOperationsDefault) {
  for (DWORD error : {DWORD{ERROR_SUCCESS}, DWORD{ERROR_INVALID_PARAMETER},
                      DWORD{ERROR_NOT_SUPPORTED}, DWORD{ERROR_ALREADY_EXISTS}}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(failureNumberForWindowsError(error, FileOperation::openForReading), kFileNotFound);
    EXPECT_EQ(failureNumberForWindowsError(error, FileOperation::openForWriting), kTooManyFiles);
    EXPECT_EQ(failureNumberForWindowsError(error, FileOperation::transfer), kDeviceIoError);
  }
}

}  // namespace
}  // namespace feldo
