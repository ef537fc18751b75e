// SCRDUMP.EXE, the screen's witness for tools/test-dos.sh:
//
//   SCRDUMP FILE                    the screen now: B800:0000's cells (4000
//                                   bytes for 80x25, 8000 for 80x50, as the
//                                   BIOS data area says; B000:0000's in the
//                                   monochrome text mode), then the cursor's
//                                   row, column (a byte each) and shape (a
//                                   word), into FILE
//   SCRDUMP /T ROWS                 colour text mode with 25 rows, or with
//                                   50 (the 8x8 font), the screen cleared;
//                                   on a monochrome card its text mode
//   SCRDUMP /C ROW                  the cursor to column 0 of ROW (from 0)
//   SCRDUMP /R TICKS [KEYTICKS [B|K]] stays resident: TICKS timer ticks on
//                                   (18.2 a second), in whatever program runs
//                                   then, copies the screen and cursor; after
//                                   KEYTICKS puts Ctrl-C into the keyboard
//                                   buffer, or with B signals Ctrl-Break, or
//                                   with K puts Enter there
//   SCRDUMP /W FILE                 writes the resident copy to FILE and
//                                   takes the resident part out of memory
//   SCRDUMP /V FILE                 appends the vectors of INT 1Bh, 1Ch, 23h
//                                   and 24h to FILE, a line of them
//   SCRDUMP /P KEYS                 puts KEYS into the keyboard buffer now,
//                                   as if typed ahead: ~ for Enter, ^C for
//                                   Ctrl-C, ^Z for Ctrl-Z (15 keys at most)
//   SCRDUMP /K FILE                 takes the keys waiting and writes their
//                                   characters to FILE
//
// Exit status 0, or 1 for a bad command tail, 2 when no resident part is
// found (or it took no copy yet), 3 when FILE cannot be written.

#include <cstring>

#include "tools/dos/program_support.h"

// The names the linker script and the assembly code give.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
void __scrdump_timer();
extern char __scrdump_signature[8];
extern uint32_t __scrdump_previous_timer;
extern uint16_t __scrdump_copy_ticks;
extern uint16_t __scrdump_key_ticks;
extern uint16_t __scrdump_key;
extern uint16_t __scrdump_copied;
extern unsigned char __scrdump_copy[4004];
}

// NOLINTEND(readability-identifier-naming)
namespace {

using namespace feldo::dos;
using namespace feldo::dos::program;

constexpr int kBadTail = 1;
constexpr int kNoCopy = 2;
constexpr int kNotWritten = 3;
constexpr size_t kCopyBytes = 4004;
constexpr uint16_t kEnterKey = 0x1C0D;
constexpr uint16_t kCtrlZKey = 0x2C1A;

int writeCopy(const char* name, const unsigned char* bytes, uint16_t count = kCopyBytes) {
  Result created = createFile(name);
  if (!created.ok()) return kNotWritten;
  Result written = writeFile(created.value, bytes, count);
  closeFile(created.value);
  return written.ok() && written.value == count ? 0 : kNotWritten;
}

int dumpNow(const char* name) {
  // The screen's size from the BIOS data area: columns at 4Ah, the last
  // row at 84h (0 before the EGA, whose screens have 25).
  uint16_t columns;
  uint8_t lastRow;
  copyFromFar(&columns, {0x4A, 0x40}, 2);
  copyFromFar(&lastRow, {0x84, 0x40}, 1);
  const uint16_t cells = static_cast<uint16_t>(columns * (lastRow != 0 ? lastRow + 1 : 25));
  // On the heap, which going resident does not keep.
  constexpr size_t kLargest = 132 * 60 * 2 + 4;
  if (cells * 2 + 4 > kLargest) return kNotWritten;
  unsigned char* copy = new unsigned char[kLargest];
  const bool monochrome = videoState().mode == kMonochromeTextMode;
  copyFromFar(copy, {0, monochrome ? kMonochromeSegment : kTextSegment},
              static_cast<uint16_t>(cells * 2));
  Cursor now = cursor();
  unsigned char* at = copy + cells * 2;
  at[0] = now.row;
  at[1] = now.column;
  memcpy(at + 2, &now.shape, 2);
  return writeCopy(name, copy, static_cast<uint16_t>(cells * 2 + 4));
}

int setRows(uint16_t rows) {
  if (rows != 25 && rows != 50) return kBadTail;
  if (videoState().mode == kMonochromeTextMode) {
    if (rows != 25) return kBadTail;
    setVideoMode(kMonochromeTextMode);
    return 0;
  }
  setVideoMode(kColourTextMode);
  // The 8x8 font of the EGA and VGA makes 50 rows of 400 lines.
  if (rows == 50) asm volatile("int $0x10" : : "a"(0x1112), "b"(0) : "memory", "cx", "dx");
  return 0;
}

[[noreturn]] void goResident(uint16_t copyTicks, uint16_t keyTicks, uint16_t key) {
  __scrdump_copy_ticks = copyTicks;
  __scrdump_key_ticks = keyTicks;
  __scrdump_key = key;
  FarAddress previous = interruptVector(0x1C);
  // The handler's far pointer to its predecessor is in the code segment:
  // written through CS.
  uint32_t chained = static_cast<uint32_t>(previous.segment) << 16 | previous.offset;
  asm volatile("movl %0, %%cs:__scrdump_previous_timer" : : "r"(chained) : "memory");
  setInterruptVector(0x1C, {offsetOf(reinterpret_cast<void*>(__scrdump_timer)), codeSegment()});
  // The handler runs on the interrupted program's stack: the program's own
  // memory is all it keeps.
  stayResident(programParagraphs());
}

// The resident part is the handler INT 1Ch leads to, if it carries this
// program's signature at this program's offset.
int writeResident(const char* name) {
  const FarAddress vector = interruptVector(0x1C);
  if (!leadsToResident(vector, __scrdump_timer, __scrdump_signature, "SCRDUMP1")) return kNoCopy;
  const uint16_t residentData = residentDataSegment(vector);
  uint16_t copied;
  copyFromFar(&copied, {offsetOf(&__scrdump_copied), residentData}, 2);
  static unsigned char copy[kCopyBytes];
  copyFromFar(copy, {offsetOf(__scrdump_copy), residentData}, kCopyBytes);
  uint32_t previous;
  copyFromFar(&previous, {offsetOf(&__scrdump_previous_timer), vector.segment}, 4);
  takeOutResident(0x1C, vector, previous);
  if (copied == 0) return kNoCopy;
  return writeCopy(name, copy);
}

char hexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 15];
}

int appendVectors(const char* name) {
  char line[4 * 10 + 2];
  char* at = line;
  for (uint8_t number : {0x1B, 0x1C, 0x23, 0x24}) {
    const FarAddress vector = interruptVector(number);
    for (uint16_t word : {vector.segment, vector.offset}) {
      for (int shift = 12; shift >= 0; shift -= 4) *at++ = hexDigit(word >> shift);
      *at++ = word == vector.segment ? ':' : ' ';
    }
  }
  at[-1] = '\r';
  *at++ = '\n';
  return appendToFile(name, line, static_cast<uint16_t>(at - line)) ? 0 : kNotWritten;
}

// The keys as the keyboard gives them: scan code high, character low.
// `typed` moves past what the key took.
uint16_t keyFor(const char*& typed) {
  const char first = *typed++;
  if (first == '~') return kEnterKey;
  if (first == '^' && *typed == 'C') {
    ++typed;
    return kCtrlCKey;
  }
  if (first == '^' && *typed == 'Z') {
    ++typed;
    return kCtrlZKey;
  }
  return static_cast<unsigned char>(first);
}

int putKeys(const char* typed) {
  while (*typed != '\0') {
    // INT 16h AH=05h: AL 1 when the buffer is full.
    uint16_t full = 0x0500;
    asm volatile("int $0x16" : "+a"(full) : "c"(keyFor(typed)) : "memory");
    if ((full & 0xFF) != 0) return kBadTail;
  }
  return 0;
}

int writeKeys(const char* name) {
  char keys[32];
  uint16_t count = 0;
  while (peekKey() && count < sizeof keys) keys[count++] = static_cast<char>(readKey());
  return writeCopy(name, reinterpret_cast<const unsigned char*>(keys), count);
}

}  // namespace

int main(int, char**) {
  char tail[128];
  char* words[4] = {};
  const int count = commandWords(tail, words, 4);
  if (count == 0) return kBadTail;
  if (strcmp(words[0], "/R") == 0 && count >= 2) {
    uint16_t key = kCtrlCKey;
    if (count >= 4 && strcmp(words[3], "B") == 0) key = kCtrlBreakKey;
    if (count >= 4 && strcmp(words[3], "K") == 0) key = kEnterKey;
    goResident(static_cast<uint16_t>(number(words[1])),
               count >= 3 ? static_cast<uint16_t>(number(words[2])) : 0, key);
  }
  if (strcmp(words[0], "/W") == 0 && count == 2) return writeResident(words[1]);
  if (strcmp(words[0], "/V") == 0 && count == 2) return appendVectors(words[1]);
  if (strcmp(words[0], "/P") == 0 && count == 2) return putKeys(words[1]);
  if (strcmp(words[0], "/K") == 0 && count == 2) return writeKeys(words[1]);
  if (strcmp(words[0], "/T") == 0 && count == 2)
    return setRows(static_cast<uint16_t>(number(words[1])));
  if (strcmp(words[0], "/C") == 0 && count == 2) {
    placeCursor(static_cast<uint8_t>(number(words[1])), 0);
    return 0;
  }
  if (count == 1 && words[0][0] != '/') return dumpNow(words[0]);
  return kBadTail;
}
