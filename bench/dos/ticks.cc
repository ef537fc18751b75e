// TICKS.EXE, the DOS benchmark's clock (bench/dos/run.sh): appends the BIOS
// timer's tick count (0040:006Ch, 18.2 a second since midnight) to a file,
// so that a batch file can time the program it runs between two calls.
//
//   TICKS FILE
//
// Exit status 0, or 1 when FILE cannot be written.

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"

namespace {

using namespace feldo::dos;

}  // namespace

int main(int, char**) {
  char tail[128];
  copyFromFar(tail, {0x80, pspSegment()}, sizeof tail);
  size_t length = static_cast<unsigned char>(tail[0]);
  if (length > 126) length = 126;
  char* name = tail + 1;
  char* end = name + length;
  while (name < end && *name == ' ') ++name;
  char* stop = name;
  while (stop < end && *stop != ' ' && *stop != '\r') ++stop;
  *stop = '\0';
  uint32_t ticks;
  copyFromFar(&ticks, {0x6C, 0x40}, 4);
  char line[16];
  char* at = line + sizeof line;
  *--at = '\n';
  *--at = '\r';
  do {
    *--at = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  } while (ticks != 0);
  Result file = openFile(name, Access::write);
  if (!file.ok()) file = createFile(name);
  if (!file.ok()) return 1;
  seekFile(file.value, 0, SeekOrigin::end);
  writeFile(file.value, at, static_cast<uint16_t>(line + sizeof line - at));
  closeFile(file.value);
  return 0;
}
