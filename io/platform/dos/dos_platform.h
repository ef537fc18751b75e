#pragma once

// What the DOS backend's parts share.
namespace feldo::dos {

// Ctrl-C and Ctrl-Break end the run as SIGINT does where there are signals
// (status 130).
constexpr int kInterruptSignal = 2;

}  // namespace feldo::dos
