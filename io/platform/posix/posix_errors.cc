/*
 * Translates an errno value into a failure number and a reason text. Neither function reads errno
 * itself, so the caller must copy it before another call can overwrite it.
 */
#include "io/platform/posix/posix_errors.h"

#include <cerrno>
#include <cstring>

#include "io/failure.h"

namespace feldo {

int failureNumberForErrno(int error, FileOperation operation) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EOVERFLOW: return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:  // a mandatory lock held by another program
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    // Where both names share one value, as on Linux, a second label would be a duplicate case and
    // not compile.
    case EWOULDBLOCK:
#endif
      return kPermissionDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG: return kDiskFull;
    case EIO:
    case EPIPE: return kDeviceIoError;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENAMETOOLONG:
    case ELOOP: return kBadFileName;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return kDiskNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE: return kDiskMediaError;
#endif
    case ETIMEDOUT: return kDeviceTimeout;
    case ENOMEM: return kOutOfStringSpace;
  }
  // Reached by 0 as well, which no case lists.
  return defaultFailureFor(operation);
}

std::string reasonForErrno(int error) {
  // Error 0 is caught here too, as strerror would give it words of its own.
  if (error == 0 || error == ENOENT || error == ENOSPC) return "";
  // The system's words, "Value too large for defined data type", say
  // nothing to a user.
  if (error == EOVERFLOW) return "a size, position or number too large for the system's calls";
  // The returned string is a copy, so a later strerror call cannot change it.
  return std::strerror(error);
}

}  // namespace feldo
