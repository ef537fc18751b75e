#include "io/platform/dos/dos_hooks.h"

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"

// dos_hooks.S: the handlers, in the code segment, and what they note, in the
// data group.
// The names the linker script and the assembly code give.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
void __dos_timer_handler();
void __dos_break_handler();
void __dos_break_key_handler();
void __dos_critical_handler();
extern volatile uint16_t __dos_timer_ticks;
extern volatile uint8_t __dos_break_seen;
extern volatile uint8_t __dos_critical_seen;
extern volatile uint16_t __dos_critical_code;
extern volatile uint8_t __dos_critical_details;
extern volatile uint16_t __dos_tick_mark;
}

// NOLINTEND(readability-identifier-naming)
namespace feldo::dos {

namespace {

constexpr uint8_t kBreakKeyVector = 0x1B;
constexpr uint8_t kTimerVector = 0x1C;
constexpr uint8_t kBreakVector = 0x23;
constexpr uint8_t kCriticalVector = 0x24;

bool installed = false;
bool timerInstalled = false;
FarAddress previousBreakKey;
FarAddress previousBreak;
FarAddress previousCritical;

// A function pointer here is only an offset, so CS supplies the segment that a vector also needs.
FarAddress handlerAddress(void (*handler)()) {
  uint16_t codeSegment;
  asm("movw %%cs, %0" : "=r"(codeSegment));
  return {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), codeSegment};
}

// The timer handler chains to its predecessor through a far pointer in the
// code segment, where it finds it with no DS of its own.
void setPreviousTimer(FarAddress vector) {
  // Offset in the low word, segment in the high, as a far pointer lies in memory: 1234h:0056h
  // becomes 12340056h.
  uint32_t value = static_cast<uint32_t>(vector.segment) << 16 | vector.offset;
  asm volatile("movl %0, %%cs:__dos_previous_timer" : : "r"(value) : "memory");
}

FarAddress previousTimer() {
  uint32_t value;
  asm volatile("movl %%cs:__dos_previous_timer, %0" : "=r"(value));
  return {static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16)};
}

// The BIOS keyboard buffer in its data area: the offsets of its first key
// and of the place after its last (40:1Ah, 40:1Ch), in a ring of 16 keys
// from 40:1Eh, which 40:80h and 40:82h bound.
struct KeyBuffer {
  uint16_t head;
  uint16_t tail;
  uint16_t keys[16];
};
constexpr FarAddress kKeyBuffer{0x1A, 0x40};
constexpr FarAddress kKeyBufferBounds{0x80, 0x40};
constexpr uint16_t kFirstKey = 0x1E;
constexpr uint16_t kPastKeys = 0x3E;

uint16_t nextKeyAt(uint16_t offset) {
  return offset + 2 == kPastKeys ? kFirstKey : static_cast<uint16_t>(offset + 2);
}

// A Ctrl-C or Ctrl-Break key waiting anywhere among the keys typed ahead
// (DIR, Enter, then Ctrl-C) is taken out, the keys after it moved up in
// its place: the others stay, in their order, for the shell. With the
// keyboard's interrupt held off, so that no key comes in meanwhile.
bool takeBreakKeyTypedAhead() {
  uint16_t bounds[2];
  copyFromFar(bounds, kKeyBufferBounds, sizeof bounds);
  // A buffer the BIOS keeps elsewhere: only its first key is looked at.
  if (bounds[0] != kFirstKey || bounds[1] != kPastKeys) {
    const std::optional<uint16_t> key = peekKey();
    if (!key || (*key != kCtrlCKey && *key != kCtrlBreakKey)) return false;
    readKey();
    return true;
  }
  KeyBuffer buffer;
  bool found = false;
  asm volatile("cli" ::: "memory");
  copyFromFar(&buffer, kKeyBuffer, sizeof buffer);
  for (uint16_t at = buffer.head; at != buffer.tail; at = nextKeyAt(at)) {
    const uint16_t key = buffer.keys[(at - kFirstKey) / 2];
    if (!found && key != kCtrlCKey && key != kCtrlBreakKey) continue;
    found = true;
    const uint16_t next = nextKeyAt(at);
    if (next == buffer.tail) {
      buffer.tail = at;
      break;
    }
    buffer.keys[(at - kFirstKey) / 2] = buffer.keys[(next - kFirstKey) / 2];
  }
  if (found) copyToFar(kKeyBuffer, &buffer, sizeof buffer);
  asm volatile("sti" ::: "memory");
  return found;
}

}  // namespace

void installHooks() {
  if (installed) return;
  __dos_timer_ticks = 0;
  __dos_break_seen = 0;
  __dos_critical_seen = 0;
  previousBreakKey = interruptVector(kBreakKeyVector);
  previousBreak = interruptVector(kBreakVector);
  previousCritical = interruptVector(kCriticalVector);
  // Must come before the timer's vector is set below: a tick may arrive at once, and the handler
  // chains through this pointer.
  setPreviousTimer(interruptVector(kTimerVector));
  setInterruptVector(kBreakKeyVector, handlerAddress(__dos_break_key_handler));
  setInterruptVector(kBreakVector, handlerAddress(__dos_break_handler));
  setInterruptVector(kCriticalVector, handlerAddress(__dos_critical_handler));
  setInterruptVector(kTimerVector, handlerAddress(__dos_timer_handler));
  installed = true;
  timerInstalled = true;
  setExitCleanup(removeHooks);
}

// Clearing the flag keeps a later removeHooks from writing the timer's vector a second time.
void removeTimerHook() {
  if (!timerInstalled) return;
  setInterruptVector(kTimerVector, previousTimer());
  timerInstalled = false;
}

void removeHooks() {
  if (!installed) return;
  removeTimerHook();
  setInterruptVector(kCriticalVector, previousCritical);
  setInterruptVector(kBreakVector, previousBreak);
  setInterruptVector(kBreakKeyVector, previousBreakKey);
  installed = false;
  setExitCleanup(nullptr);
}

// pollRequests compares ticks only for inequality, so the wrap from 65,535 to 0 still counts as a
// new tick.
uint16_t timerTicks() {
  return __dos_timer_ticks;
}

void setTickMark(volatile void* mark) {
  __dos_tick_mark = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(mark));
}

bool takeBreak() {
  bool seen = __dos_break_seen != 0;
  __dos_break_seen = 0;
  return takeBreakKeyTypedAhead() || seen;
}

// Never gives none, so even code 0 stays distinct from no error at all.
CriticalKind criticalKind(uint8_t code) {
  switch (code) {
    case 0x00: return CriticalKind::writeProtected;
    case 0x02: return CriticalKind::driveNotReady;
    case 0x04:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x0B: return CriticalKind::unreadableMedia;
    default: return CriticalKind::other;
  }
}

// File calls also use this before a DOS call, dropping the result, so that an older error is not
// blamed on the new call.
CriticalError takeCriticalError() {
  if (__dos_critical_seen == 0) return {};
  __dos_critical_seen = 0;
  auto code = static_cast<uint8_t>(__dos_critical_code);
  return {criticalKind(code), code, __dos_critical_details};
}

}  // namespace feldo::dos
