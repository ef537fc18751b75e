#pragma once

#include "io/failure.h"

namespace feldo {

// What a failed system call was doing; it decides the failure number of an
// error that the platform's error table has no row for.
enum class FileOperation { openForReading, openForWriting, transfer };

// That number: kFileNotFound for opening for reading, kTooManyFiles for
// opening for writing, kDeviceIoError for a transfer.
constexpr int defaultFailureFor(FileOperation operation) {
  switch (operation) {
    case FileOperation::openForReading: return kFileNotFound;
    case FileOperation::openForWriting: return kTooManyFiles;
    case FileOperation::transfer: return kDeviceIoError;
  }
  return kDeviceIoError;
}

}  // namespace feldo
