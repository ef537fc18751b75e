#pragma once

// Whether the tests, and so the program they start, run under a user-mode
// emulator (qemu-user) rather than on a processor of their own
// architecture. A few things an emulator cannot give as the machine
// does; the tests of them skip there, saying why.

namespace feldo::e2e {

bool runsUnderAnEmulator();

// Whether the machine the tests are built for stores the high byte first.
constexpr bool kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

}  // namespace feldo::e2e
