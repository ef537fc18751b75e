#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace feldo {

// How failures travel. An operation that can fail returns its failure: a
// Status where it has nothing else to give, an Expected<T> where it gives a
// value; the caller passes it on, or handles it. Nothing throws.
//
// An object that goes on after a failure of its own and reports it later
// keeps it instead: the first one, given once by its takeFailure(), the
// only way to learn of it. The console is such an object: standard output
// that refuses its text ends nothing, and the run ends with that failure
// once its work is done.

// The failure numbers the channels report, each with a fixed text (failureText).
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
  // No number of the table: the run was asked to end (Ctrl-C, a request to
  // terminate, a hang-up), as a safe point reports it. It ends the run the
  // way a failure does, but is never shown.
  kInterrupted = -1,
};

// The fixed text of a failure number ("Disk full" for kDiskFull).
const char* failureText(int number);

// What an operation reports instead of completing. `place` names the
// operation; it is shown only when a failure goes uncaught. On its way out
// a failure may learn what it was about (the name of the file, as typed)
// and why, in the system's words or the program's ("Read-only file system",
// "the file list is empty"): what the one line on standard error says.
class Failure {
 public:
  Failure(int number, const char* place) : number_(number), place_(place) {}
  Failure(int number, const char* place, std::string reason)
      : number_(number), place_(place), reason_(std::move(reason)) {}

  int number() const { return number_; }
  const char* text() const { return failureText(number_); }
  const char* place() const { return place_; }
  bool isInterrupt() const { return number_ == kInterrupted; }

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
  // Adds what else the user should know to the reason, after a semicolon.
  void addToReason(std::string_view more) {
    if (!reason_.empty()) reason_ += "; ";
    reason_.append(more);
  }
  // The number of the file-list line the failure met (counted from 1 as the
  // lines are read), or 0 when it is no failure of a line.
  std::uint64_t line() const { return line_; }
  void setLine(std::uint64_t line) { line_ = line; }

 private:
  int number_;
  const char* place_;
  bool hasSubject_ = false;
  std::string subject_;
  std::string reason_;
  std::uint64_t line_ = 0;
};

// The catalog refused as the file standard output writes to already, from
// its own place (`> OUT.CAT`): the two would overwrite each other's bytes.
Failure sameFileAsStandardOutput(const char* place);

// What an operation that gives nothing back reports: success, or the
// failure that stopped it. Success costs a null pointer, so that it is
// cheap to return from every step; the failure lives on the heap.
//
//   if (Status status = file.close(); !status.ok()) return status;
class [[nodiscard]] Status {
 public:
  Status() = default;
  // Implicit, so that `return Failure(...)` reports it.
  Status(Failure failure) : failure_(std::make_unique<Failure>(std::move(failure))) {}

  bool ok() const { return failure_ == nullptr; }
  // The failure; only when not ok().
  Failure& failure() { return *failure_; }
  const Failure& failure() const { return *failure_; }
  // Marks a status seen where no one is to learn of it (a step of an
  // ending that must not stop the steps after it).
  void ignore() const {}

 private:
  std::unique_ptr<Failure> failure_;
};

// What an operation that gives a value back reports: the value, or the
// failure that stopped it.
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}
  Expected(Failure failure) : status_(std::move(failure)) {}
  // A status that is not ok().
  Expected(Status failed) : status_(std::move(failed)) {}

  bool ok() const { return status_.ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  Failure& failure() { return status_.failure(); }
  // The failure, to pass on.
  Status takeStatus() { return std::move(status_); }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace feldo
