#pragma once

#include <exception>

namespace feldo {

// The failure numbers the channels raise, each with a fixed text (failureText).
enum FailureNumber : int {
  kIllegalFunctionCall = 5,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The fixed text of a failure number ("Disk full" for 61).
const char* failureText(int number);

// What an operation raises instead of completing. `place` names the
// operation that raised it; it is shown only when a failure goes uncaught.
class Failure : public std::exception {
 public:
  Failure(int number, const char* place) : number_(number), place_(place) {}

  int number() const { return number_; }
  const char* text() const { return failureText(number_); }
  const char* place() const { return place_; }
  const char* what() const noexcept override { return text(); }

 private:
  int number_;
  const char* place_;
};

}  // namespace feldo
