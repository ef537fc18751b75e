#include "io/platform/dos/dos_errors.h"

#include "io/failure.h"

namespace feldo::dos {

namespace {

// 0 for a code without a row.
int rowFor(std::uint16_t error) {
  switch (error) {
    case 2: return kFileNotFound;
    case 3: return kPathNotFound;
    case 4: return kTooManyFiles;
    case 5:                                // access denied: a read-only file, a directory
    case 12:                               // an access code the file does not allow
    case 65: return kPathFileAccessError;  // refused by the network's server
    case 8: return kOutOfStringSpace;
    case 15:                             // no such drive
    case 20: return kDeviceUnavailable;  // unknown unit
    case 19: return kPermissionDenied;   // write-protected
    case 21:                             // not ready
    case 34: return kDiskNotReady;       // the disk was changed
    case 23:                             // data error (CRC)
    case 25:                             // seek error
    case 26:                             // not a DOS disk
    case 27: return kDiskMediaError;     // sector not found
    case 28: return kOutOfPaper;
    case 29: return kDeviceFault;       // write fault
    case 32:                            // sharing violation
    case 33:                            // lock violation
    case 36: return kPermissionDenied;  // the sharing buffer is full
    case 82: return kTooManyFiles;      // no directory entry to be had
  }
  return 0;
}

}  // namespace

int failureNumberForDosError(std::uint16_t error, FileOperation operation) {
  const int number = rowFor(error);
  return number != 0 ? number : defaultFailureFor(operation);
}

bool hasRowForDosError(std::uint16_t error) {
  return rowFor(error) != 0;
}

int failureNumberForCriticalError(std::uint8_t code, bool characterDevice) {
  switch (code) {
    case 0x00: return kPermissionDenied;   // write-protected
    case 0x01: return kDeviceUnavailable;  // unknown unit
    case 0x02: return characterDevice ? kDeviceTimeout : kDiskNotReady;
    case 0x04:  // data error (CRC)
    case 0x06:  // seek error
    case 0x07:  // unknown media type
    case 0x08:  // sector not found
    case 0x0B:  // read fault
      return characterDevice ? kDeviceIoError : kDiskMediaError;
    case 0x09: return kOutOfPaper;
    case 0x0A: return kDeviceFault;   // write fault
    case 0x0F: return kDiskNotReady;  // the disk was changed
  }
  return kDeviceIoError;
}

}  // namespace feldo::dos
