#pragma once

#include <cstddef>
#include <cstdint>

// The DOS build's own run-time support (dos_start.S, dos_runtime.cc,
// dos_libcalls.cc): what start-up learnt, the heap in the data group, and the
// ways the program ends.
namespace feldo::dos {

// The exit statuses of the run time's own ends.
constexpr int kExitOutOfMemory = 14;     // the heap or a std::string's size ran out
constexpr int kExitInternalError = 255;  // a pure virtual call, an abort, a bad index

// The program's PSP (its command tail at offset 80h) and its data group.
uint16_t pspSegment();
uint16_t dataSegment();

// Runs what ends the program (the static destructors in reverse order, then
// the function set by setExitCleanup) and returns to DOS with the status,
// which batch files read as ERRORLEVEL (0-255).
[[noreturn]] void exitProgram(int status);

// Writes "feldo: " and the message to standard error and ends the program
// with the status, as exitProgram does.
[[noreturn]] void fatal(const char* message, int status);

// One function that every way out through exitProgram runs last (the
// interrupt hooks' removal: DOS does not restore INT 1Ch when a program
// ends). Nullptr for none.
void setExitCleanup(void (*cleanup)());

// The heap: from the end of the bss up to the stack's reserve at the top of
// the data group, which is 64 KB when DOS has that much. The bytes it has
// not handed out at its top.
size_t heapBytesUnused();

}  // namespace feldo::dos
