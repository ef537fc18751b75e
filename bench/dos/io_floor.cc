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

#include "tools/dos/program_support.h"

namespace {

using namespace feldo::dos;
using namespace feldo::dos::program;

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
  char* words[5] = {};
  const int count = commandWords(tail, words, 5);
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
