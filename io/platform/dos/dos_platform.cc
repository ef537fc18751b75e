// The platform functions of io/platform/ on MS-DOS: the command tail from
// the PSP, the interrupt hooks as the safe points' requests, the console
// device and the file system.

#include "io/platform/dos/dos_platform.h"

#include <cstring>
#include <memory>

#include "io/failure.h"
#include "io/platform/command_tail.h"
#include "io/platform/console_device.h"
#include "io/platform/dos/dos_console_device.h"
#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_file_system.h"
#include "io/platform/dos/dos_hooks.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/file_system.h"
#include "io/platform/memory_reserve.h"
#include "io/platform/safe_point.h"

namespace feldo {

namespace {

// The command tail in the PSP: a length byte at 80h, then the bytes typed
// (the shell has taken redirections out), ended by CR.
constexpr dos::FarAddress kCommandTail{0x81, 0};
constexpr std::size_t kCommandTailBytes = 127;

uint16_t lastTick = 0;

// At the safe point after a tick: Ctrl-C or Ctrl-Break ends the run, and
// the tick asks for a frame, so at most 18.2 a second.
void pollRequests() {
  if (dos::takeBreak()) requestInterrupt(dos::kInterruptSignal);
  const uint16_t tick = dos::timerTicks();
  if (tick != lastTick) {
    lastTick = tick;
    requestFrame();
  }
}

// Every way out through the run time, its own ends (out of memory) too: the
// cursor as it was, the hooks taken out.
void cleanUp() {
  dos::giveCursorBack();
  dos::removeHooks();
}

}  // namespace

TypedCommand typedCommand(int, char**) {
  char tail[kCommandTailBytes];
  dos::copyFromFar(tail, {kCommandTail.offset, dos::pspSegment()}, sizeof tail);
  TypedCommand typed;
  typed.syntax = CommandSyntax::dosCommandTail;
  const void* end = std::memchr(tail, '\r', sizeof tail);
  typed.tail.assign(tail, end != nullptr ? static_cast<const char*>(end) - tail : sizeof tail);
  return typed;
}

void installInterruptHandlers() {
  dos::installHooks();
  dos::setExitCleanup(cleanUp);
  setRequestPoll(pollRequests);
  dos::setTickMark(&detail::requestPending);
}

// Not done here: DOS starts a program with the handles of the program that
// started it, as a rule COMMAND.COM's five standard ones.
void reserveStandardStreams() {}

// The run time ends the program with 14 when memory runs out where no
// failure can be returned, and its exit cleanup gives the cursor back; its
// nothrow new gives nullptr of itself.
void keepMemoryForFailures() {}
FailingAllocationsGiveNull::FailingAllocationsGiveNull() = default;
FailingAllocationsGiveNull::~FailingAllocationsGiveNull() = default;

// DOS has no death by a signal: the exit status, 130 for Ctrl-C or
// Ctrl-Break, is what a batch file's ERRORLEVEL reads.
// The status tells a batch file; the line tells the user, whose screen
// would otherwise show a run that stopped with nothing said.
int endByInterrupt(int signal) {
  static constexpr char kLine[] =
      "feldo: Interrupted by Ctrl-C or Ctrl-Break (the catalog is as it was)\r\n";
  dos::writeFile(dos::kStandardError, kLine, sizeof kLine - 1);
  return exitStatusForInterrupt(signal);
}

std::unique_ptr<ConsoleDevice> makeConsoleDevice() {
  return std::make_unique<dos::DosConsoleDevice>();
}

std::unique_ptr<FileSystem> makeFileSystem() {
  return std::make_unique<dos::DosFileSystem>();
}

// DOS has no tool of its own for it: the list is mended where it came from.
const char* howToRestoreCarriageReturns() {
  return "unix2dos, where the list came from, gives its lines CR LF ends";
}

}  // namespace feldo
