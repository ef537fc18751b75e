#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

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

// The fixed text of a failure number ("Disk full" for kDiskFull).
const char* failureText(int number);

// What an operation raises instead of completing. `place` names the
// operation that raised it; it is shown only when a failure goes uncaught.
// On its way out a failure may learn what it was about (the name of the
// file, as typed) and why, in the system's words or the program's
// ("Read-only file system", "the file list is empty"): what the one line on
// standard error says.
class Failure : public std::exception {
 public:
  Failure(int number, const char* place) : number_(number), place_(place) {}
  Failure(int number, const char* place, std::string reason)
      : number_(number), place_(place), reason_(std::move(reason)) {}

  int number() const { return number_; }
  const char* text() const { return failureText(number_); }
  const char* place() const { return place_; }
  const char* what() const noexcept override { return text(); }

  // The name the failure is about, once someone who knows has said.
  bool hasSubject() const { return hasSubject_; }
  const std::string& subject() const { return subject_; }
  // Sets the subject unless one is set already: the nearest owner knows best.
  void setSubjectIfNone(std::string_view subject) {
    if (hasSubject_) return;
    subject_.assign(subject);
    hasSubject_ = true;
  }
  // Why, beyond the fixed text; empty when nothing more is known.
  const std::string& reason() const { return reason_; }
  void setReasonIfNone(std::string_view reason) {
    if (reason_.empty()) reason_.assign(reason);
  }

 private:
  int number_;
  const char* place_;
  bool hasSubject_ = false;
  std::string subject_;
  std::string reason_;
};

}  // namespace feldo
