/*
 * Checks the errno table from both sides: an error with a row must give one number whatever the
 * operation, and an error without one must give a number that depends on the operation alone. The
 * expected numbers are written out here, so a row changed in the switch must be changed here too.
 */
#include "io/platform/posix/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "io/failure.h"

namespace feldo {
namespace {

// The row test covers just the operations listed here.
constexpr FileOperation kOperations[] = {FileOperation::openForReading,
                                         FileOperation::openForWriting, FileOperation::transfer};

TEST(PosixErrorsTest, EveryRowGivesItsNumberForEveryOperation) {
  struct {
    int error;
    int failure;
  } const rows[] = {
      {ENOENT, kFileNotFound},
      {ENOTDIR, kPathNotFound},
      {EACCES, kPathFileAccessError},
      {EPERM, kPathFileAccessError},
      {EISDIR, kPathFileAccessError},
      {EOVERFLOW, kPathFileAccessError},
      {EROFS, kPermissionDenied},
      {ETXTBSY, kPermissionDenied},
      {EBUSY, kPermissionDenied},
      {EAGAIN, kPermissionDenied},
      {ENOSPC, kDiskFull},
#ifdef EDQUOT
      {EDQUOT, kDiskFull},
#endif
      {EFBIG, kDiskFull},
      {EIO, kDeviceIoError},
      {EPIPE, kDeviceIoError},
      {EMFILE, kTooManyFiles},
      {ENFILE, kTooManyFiles},
      {ENAMETOOLONG, kBadFileName},
      {ELOOP, kBadFileName},
      {ENXIO, kDeviceUnavailable},
      {ENODEV, kDeviceUnavailable},
#ifdef ENOMEDIUM
      {ENOMEDIUM, kDiskNotReady},
#endif
#ifdef EMEDIUMTYPE
      {EMEDIUMTYPE, kDiskMediaError},
#endif
      {ETIMEDOUT, kDeviceTimeout},
      {ENOMEM, kOutOfStringSpace},
  };
  for (const auto& row : rows) {
    // A row must win over the default: ENOENT stays kFileNotFound for openForWriting, whose
    // default is kTooManyFiles.
    for (FileOperation operation : kOperations) {
      EXPECT_EQ(failureNumberForErrno(row.error, operation), row.failure)
          << std::strerror(row.error) << ", operation " << static_cast<int>(operation);
    }
  }
}

TEST(PosixErrorsTest, ErrorWithoutRowGetsTheOperationsDefault) {
  // None of these may gain a row in the switch, or the test fails; 0 stands for no error at all.
  for (int error : {EEXIST, EINVAL, EXDEV, 0}) {
    // Names the error in a failure's message, which the expectations below do not.
    SCOPED_TRACE(error);
    EXPECT_EQ(failureNumberForErrno(error, FileOperation::openForReading), kFileNotFound);
    EXPECT_EQ(failureNumberForErrno(error, FileOperation::openForWriting), kTooManyFiles);
    EXPECT_EQ(failureNumberForErrno(error, FileOperation::transfer), kDeviceIoError);
  }
}

}  // namespace
}  // namespace feldo
