// IOFLOOR.EXE, the floor of the DOS benchmark (bench/dos/run.sh): reads a
// file and writes as many bytes, through INT 21h with one buffer of the
// given size beyond the data group, as often as asked, and nothing else:
// what converting a list of that size cannot beat.
//
//   IOFLOOR IN OUT BUFFER REPEAT REPORT
//
// REPORT gets "ticks=N bytes=M": the BIOS timer ticks (18.2 a second) all
// the rounds took and the bytes each one moved. OUT may be NUL, for reading
// alone. Exit status 0, or 1 for a bad command tail or a refused call.

#include <cstring>

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"

namespace {

using namespace feldo::dos;

uint32_t number(const char* text) {
  uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint32_t>(*text++ - '0');
  return value;
}

char* decimal(uint32_t value, char* end) {
  *--end = '\0';
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

uint32_t biosTicks() {
  uint32_t ticks;
  copyFromFar(&ticks, {0x6C, 0x40}, 4);
  return ticks;
}

// One round: the bytes moved, or nothing when a call was refused.
bool copyOnce(const char* in, const char* out, FarBlock buffer, uint16_t size, uint32_t& bytes) {
  Result source = openFile(in, Access::read);
  if (!source.ok()) return false;
  Result target = createFile(out);
  if (!target.ok()) return false;
  bytes = 0;
  for (;;) {
    Result read = readFileFar(source.value, buffer.at(0), size);
    if (!read.ok()) return false;
    if (read.value == 0) break;
    Result written = writeFileFar(target.value, buffer.at(0), read.value);
    if (!written.ok() || written.value != read.value) return false;
    bytes += read.value;
  }
  return closeFile(target.value).ok() && closeFile(source.value).ok();
}

}  // namespace

int main(int, char**) {
  char tail[128];
  copyFromFar(tail, {0x80, pspSegment()}, sizeof tail);
  size_t length = static_cast<unsigned char>(tail[0]);
  if (length > 126) length = 126;
  char* words[5] = {};
  int count = 0;
  char* at = tail + 1;
  char* end = at + length;
  while (at < end && count < 5) {
    while (at < end && (*at == ' ' || *at == '\r')) *at++ = '\0';
    if (at < end) words[count++] = at;
    while (at < end && *at != ' ' && *at != '\r') ++at;
  }
  *at = '\0';
  if (count != 5) return 1;
  uint32_t size = number(words[2]);
  uint32_t rounds = number(words[3]);
  if (size == 0 || size > 0xFFF0) return 1;
  FarAllocation buffer = allocateFar(size);
  if (!buffer.ok()) return 1;

  uint32_t bytes = 0;
  uint32_t start = biosTicks();
  for (uint32_t round = 0; round < rounds; ++round) {
    if (!copyOnce(words[0], words[1], buffer.block, static_cast<uint16_t>(size), bytes)) return 1;
  }
  uint32_t ticks = biosTicks() - start;

  char line[64] = "ticks=";
  char digits[12];
  strcat(line, decimal(ticks, digits + sizeof digits));
  strcat(line, " bytes=");
  strcat(line, decimal(bytes, digits + sizeof digits));
  strcat(line, "\r\n");
  Result report = createFile(words[4]);
  if (!report.ok()) return 1;
  writeFile(report.value, line, static_cast<uint16_t>(strlen(line)));
  closeFile(report.value);
  return 0;
}
