#pragma once

#include <cstdint>

#include "io/platform/file_system.h"

// The one table from what MS-DOS reports to a failure number: the error
// codes INT 21h gives with the carry flag set, and the critical errors that
// INT 24h was told of (which the call then reports as failed, code 83).
// Plain code, so that the host's tests read it too.
namespace feldo::dos {

// An error code without a row gets the operation's default
// (defaultFailureFor).
int failureNumberForDosError(std::uint16_t error, FileOperation operation);
bool hasRowForDosError(std::uint16_t error);

// A critical error by INT 24h's code (DI's low byte): drive not ready 71,
// write-protected 70, a disk the drive cannot read 72; on a character
// device (a printer, a serial line) not ready is a timeout (24), and the
// printer's own errors are its own numbers.
int failureNumberForCriticalError(std::uint8_t code, bool characterDevice);

}  // namespace feldo::dos
