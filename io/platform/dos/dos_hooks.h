#pragma once

#include <cstdint>

// The program's interrupt hooks: the BIOS timer (INT 1Ch) for timed frames,
// Ctrl-C and Ctrl-Break (INT 23h, and the BIOS's INT 1Bh) and critical
// errors (INT 24h). Each handler only notes what came, for the program to
// take at its safe points. installHooks puts all four in place and has
// exitProgram take them out again, on every way out through it: DOS does
// not restore INT 1Ch or 1Bh when a program ends, and a program that left
// its handler there would take the machine down with it.
namespace feldo::dos {

void installHooks();
// Puts back the vectors installHooks found; nothing for those not in place.
void removeHooks();
// Puts back the timer's alone, once no frame is wanted.
void removeTimerHook();

// Timer ticks (18.2 a second) since installHooks, wrapping at 65,536.
uint16_t timerTicks();
// Each tick also stores 1 in the 32-bit word at `mark` (in the data group;
// null for none), where the program's safe points look.
void setTickMark(volatile void* mark);

// Whether Ctrl-C or Ctrl-Break came since the last call: through INT 23h
// or INT 1Bh, or (what DOS does not see while the program makes no console
// calls, and DOSBox not at all) as a key waiting in the BIOS keyboard
// buffer, before or after other keys typed ahead, which is then taken out
// of it; the other keys stay.
bool takeBreak();

// The last critical error since the last call: DOS's code (what the INT 21h
// call that failed with kFailedCriticalError ran into) and its kind.
enum class CriticalKind : uint8_t {
  none,
  writeProtected,   // code 0
  driveNotReady,    // code 2
  unreadableMedia,  // codes 4 (CRC), 6 (seek), 7 (media type), 8 (sector), 0Bh (read fault)
  other,            // unknown unit or command, write fault, general failure, ...
};
struct CriticalError {
  CriticalKind kind = CriticalKind::none;
  uint8_t code = 0;
  // INT 24h's AH: bit 0 set for a write, bits 1-2 the area of the disk,
  // bit 7 set for a character device or a bad FAT.
  uint8_t details = 0;
};
CriticalError takeCriticalError();
CriticalKind criticalKind(uint8_t code);

}  // namespace feldo::dos
