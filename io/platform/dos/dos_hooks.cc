#include "io/platform/dos/dos_hooks.h"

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

FarAddress handlerAddress(void (*handler)()) {
  uint16_t codeSegment;
  asm("movw %%cs, %0" : "=r"(codeSegment));
  return {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), codeSegment};
}

// The timer handler chains to its predecessor through a far pointer in the
// code segment, where it finds it with no DS of its own.
void setPreviousTimer(FarAddress vector) {
  uint32_t value = static_cast<uint32_t>(vector.segment) << 16 | vector.offset;
  asm volatile("movl %0, %%cs:__dos_previous_timer" : : "r"(value) : "memory");
}

FarAddress previousTimer() {
  uint32_t value;
  asm volatile("movl %%cs:__dos_previous_timer, %0" : "=r"(value));
  return {static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16)};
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
  setPreviousTimer(interruptVector(kTimerVector));
  setInterruptVector(kBreakKeyVector, handlerAddress(__dos_break_key_handler));
  setInterruptVector(kBreakVector, handlerAddress(__dos_break_handler));
  setInterruptVector(kCriticalVector, handlerAddress(__dos_critical_handler));
  setInterruptVector(kTimerVector, handlerAddress(__dos_timer_handler));
  installed = true;
  timerInstalled = true;
  setExitCleanup(removeHooks);
}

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

uint16_t timerTicks() {
  return __dos_timer_ticks;
}

void setTickMark(volatile void* mark) {
  __dos_tick_mark = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(mark));
}

bool takeBreak() {
  bool seen = __dos_break_seen != 0;
  __dos_break_seen = 0;
  // Keys typed ahead stay; a break key waiting is taken.
  std::optional<uint16_t> key = peekKey();
  if (key && (*key == kCtrlCKey || *key == kCtrlBreakKey)) {
    readKey();
    seen = true;
  }
  return seen;
}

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

CriticalError takeCriticalError() {
  if (__dos_critical_seen == 0) return {};
  __dos_critical_seen = 0;
  auto code = static_cast<uint8_t>(__dos_critical_code);
  return {criticalKind(code), code, __dos_critical_details};
}

}  // namespace feldo::dos
