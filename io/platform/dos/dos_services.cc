#include "io/platform/dos/dos_services.h"

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_runtime.h"

// Each call states what the service reads and writes. DOS and the BIOS keep
// every register they do not answer in, and DS = ES holds throughout the
// program; a call that needs another DS or ES sets it and puts it back.

namespace feldo::dos {

namespace {

// INT 21h with AX, BX, CX, DX in and the carry flag and AX out.
Result call21(uint16_t ax, uint16_t bx, uint16_t cx, const void* dx) {
  bool carry;
  uint16_t value;
  asm volatile("int $0x21"
               : "=a"(value), "=@ccc"(carry), "+b"(bx), "+c"(cx)
               : "a"(ax), "d"(dx)
               : "memory");
  // AX has two meanings: the error code with carry set, otherwise the answer. Splitting them here
  // keeps a handle such as 5 from being taken for error 5.
  if (carry) return {value, 0};
  return {kNoError, value};
}

// The same with DS:DX beyond the data group (reads and writes of far
// buffers).
Result call21Far(uint16_t ax, uint16_t bx, uint16_t cx, FarAddress dx) {
  bool carry;
  uint16_t value;
  // The segment and offset are held in registers because DS no longer reaches the program's
  // variables once it is loaded. POP leaves the flags alone, so the carry read afterwards is still
  // the one DOS set.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "=a"(value), "=@ccc"(carry), "+b"(bx), "+c"(cx)
      : "a"(ax), "d"(dx.offset), [segment] "r"(dx.segment)
      : "memory");
  if (carry) return {value, 0};
  return {kNoError, value};
}

}  // namespace

Result openFile(const char* name, Access access) {
  // The access goes into AL beside the function number: readWrite gives AX = 3D02h.
  return call21(static_cast<uint16_t>(0x3D00 | static_cast<uint8_t>(access)), 0, 0, name);
}

Result createFile(const char* name) {
  // CX = 0 asks for a file with no special attributes.
  return call21(0x3C00, 0, 0, name);
}

Result createNewFile(const char* name) {
  return call21(0x5B00, 0, 0, name);
}

Result deleteFile(const char* name) {
  return call21(0x4100, 0, 0, name);
}

Result renameFile(const char* from, const char* to) {
  // DS:DX the old name, ES:DI the new one (ES = DS here).
  bool carry;
  uint16_t ax;
  asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry) : "a"(0x5600), "d"(from), "D"(to) : "memory");
  if (carry) return {ax, 0};
  return {};
}

Result fileAttributes(const char* name) {
  bool carry;
  uint16_t ax;
  uint16_t cx = 0;
  asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry), "+c"(cx) : "a"(0x4300), "d"(name));
  if (carry) return {ax, 0};
  return {kNoError, cx};
}

Result setFileAttributes(const char* name, uint16_t attributes) {
  return call21(0x4301, 0, attributes, name);
}

Result readFile(Handle handle, void* buffer, uint16_t count) {
  return call21(0x3F00, handle, count, buffer);
}

Result writeFile(Handle handle, const void* bytes, uint16_t count) {
  return call21(0x4000, handle, count, bytes);
}

Result readFileFar(Handle handle, FarAddress buffer, uint16_t count) {
  return call21Far(0x3F00, handle, count, buffer);
}

Result writeFileFar(Handle handle, FarAddress bytes, uint16_t count) {
  return call21Far(0x4000, handle, count, bytes);
}

Result truncateFile(Handle handle) {
  return call21(0x4000, handle, 0, nullptr);
}

Result closeFile(Handle handle) {
  return call21(0x3E00, handle, 0, nullptr);
}

SeekResult seekFile(Handle handle, int32_t distance, SeekOrigin origin) {
  bool carry;
  uint16_t low;
  // DOS takes the distance in CX:DX, so the high half is split off here while the low half goes in
  // as the lower 16 bits of EDX. For 100000 (186A0h) CX is 1 and DX is 86A0h; for -1 both are
  // FFFFh, which keeps the sign.
  uint16_t high = static_cast<uint16_t>(static_cast<uint32_t>(distance) >> 16);
  asm volatile("int $0x21"
               : "=a"(low), "=@ccc"(carry), "+c"(high), "+d"(distance)
               : "a"(static_cast<uint16_t>(0x4200 | static_cast<uint8_t>(origin))), "b"(handle)
               : "memory");
  // CX:DX in, DX:AX out.
  if (carry) return {low, 0};
  // DX now holds the position's high word, and the cast drops whatever the upper half of EDX still
  // has from the distance.
  return {kNoError, static_cast<uint32_t>(static_cast<uint16_t>(distance)) << 16 | low};
}

Result deviceInformation(Handle handle) {
  bool carry;
  uint16_t ax;
  uint16_t dx;
  asm volatile("int $0x21" : "=a"(ax), "=d"(dx), "=@ccc"(carry) : "a"(0x4400), "b"(handle));
  if (carry) return {ax, 0};
  return {kNoError, dx};
}

Result trueName(const char* name, char (&canonical)[kTrueNameBytes]) {
  bool carry;
  uint16_t ax;
  // DOS writes the result through ES:DI, so this relies on ES being equal to DS. On success only
  // the buffer matters and the value stays 0.
  asm volatile("int $0x21"
               : "=a"(ax), "=@ccc"(carry)
               : "a"(0x6000), "S"(name), "D"(canonical)
               : "memory");
  if (carry) return {ax, 0};
  return {};
}

bool OpenFileKey::operator==(const OpenFileKey& other) const {
  for (size_t i = 0; i < sizeof bytes; ++i) {
    if (bytes[i] != other.bytes[i]) return false;
  }
  return true;
}

std::optional<OpenFileKey> openFileKey(Handle handle) {
  // AH=30h: AL the major version, AH the minor one.
  uint16_t version = 0x3000;
  asm volatile("int $0x21" : "+a"(version) : : "bx", "cx");
  const uint8_t major = static_cast<uint8_t>(version);
  const uint8_t minor = static_cast<uint8_t>(version >> 8);
  if (major < 3 || (major == 3 && minor < 10)) return std::nullopt;
  // The handle's entry in the program's handle table (PSP:34h points to
  // it) is the number of its SFT entry, 0FFh for a closed handle.
  FarAddress table;
  copyFromFar(&table, {0x34, pspSegment()}, sizeof table);
  uint8_t entry = 0xFF;
  copyFromFar(&entry, {static_cast<uint16_t>(table.offset + handle), table.segment}, 1);
  if (entry == 0xFF) return std::nullopt;
  // INT 2Fh AX=1216h: ES:DI the SFT entry. DOSBox clears the carry for
  // entries it does not fill, so DI must also have moved off its mark.
  uint16_t segment;
  uint16_t offset = 0xFFFF;
  uint16_t ax = 0x1216;
  bool carry;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x2f\n\t"
      "movw %%es, %[segment]\n\t"
      "popw %%es"
      : "+D"(offset), "+a"(ax), "=@ccc"(carry), [segment] "=r"(segment)
      : "b"(static_cast<uint16_t>(entry))
      : "memory");
  if (carry || offset == 0xFFFF) return std::nullopt;
  uint8_t sft[0x2B];
  copyFromFar(sft, {offset, segment}, sizeof sft);
  // The device information word (05h): bit 7 a device, bits 0-5 the drive.
  const uint8_t information = sft[0x05];
  if ((information & kCharacterDevice) != 0) return std::nullopt;
  // From 1Bh on, DOS 4 and later keep the directory entry's sector (four
  // bytes), its number in the sector (1Fh) and the name (20h to 2Ah); DOS 3
  // keeps the sector from 1Dh (two bytes), after a cluster that changes
  // as the file is read.
  const size_t from = major >= 4 ? 0x1B : 0x1D;
  OpenFileKey key;
  key.bytes[0] = information & 0x3F;
  for (size_t i = from; i < sizeof sft; ++i) key.bytes[1 + i - 0x1B] = sft[i];
  return key;
}

uint8_t currentDrive() {
  uint16_t ax;
  asm volatile("int $0x21" : "=a"(ax) : "a"(0x1900));
  return static_cast<uint8_t>(ax);
}

Result currentDirectory(uint8_t drive, char (&directory)[kDirectoryBytes]) {
  bool carry;
  uint16_t ax;
  asm volatile("int $0x21"
               : "=a"(ax), "=@ccc"(carry)
               : "a"(0x4700), "d"(drive), "S"(directory)
               : "memory");
  if (carry) return {ax, 0};
  return {};
}

Result allocateMemory(uint16_t paragraphs) {
  bool carry;
  uint16_t ax;
  // BX is both the request and, on a refusal, the answer, hence the read-write operand.
  asm volatile("int $0x21" : "=a"(ax), "=@ccc"(carry), "+b"(paragraphs) : "a"(0x4800));
  // With an error, BX is the largest block there is.
  if (carry) return {ax, paragraphs};
  return {kNoError, ax};
}

Result freeMemory(uint16_t segment) {
  bool carry;
  uint16_t ax;
  // ES must name the block by the segment that allocateMemory gave for it.
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "=a"(ax), "=@ccc"(carry)
      : "a"(0x4900), [segment] "r"(segment));
  if (carry) return {ax, 0};
  return {};
}

FarAddress interruptVector(uint8_t number) {
  FarAddress vector;
  // The vector comes back in ES:BX, so ES has to be copied out before the POP restores the
  // program's own.
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %[segment]\n\t"
      "popw %%es"
      : "=b"(vector.offset), [segment] "=r"(vector.segment)
      : "a"(static_cast<uint16_t>(0x3500 | number)));
  return vector;
}

void setInterruptVector(uint8_t number, FarAddress handler) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | number)),
        "d"(handler.offset), [segment] "r"(handler.segment)
      : "memory");
}

void terminate(uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)));
  __builtin_unreachable();
}

VideoState videoState() {
  uint16_t ax;
  uint16_t bx;
  asm volatile("int $0x10" : "=a"(ax), "=b"(bx) : "a"(0x0F00));
  return {static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8), static_cast<uint8_t>(bx >> 8)};
}

void setVideoMode(uint8_t mode) {
  // AH=00h with the mode in AL. Some BIOSes lose BP and SI in a mode set.
  uint16_t call = mode;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(call)
               :
               : "bx", "cx", "dx", "si", "di", "memory");
}

Cursor cursor() {
  uint16_t cx;
  uint16_t dx;
  // BH = 0 selects page 0. The position comes back packed in DX: 0C22h is row 12, column 34.
  asm volatile("int $0x10" : "=c"(cx), "=d"(dx) : "a"(0x0300), "b"(0) : "memory");
  return {static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx), cx};
}

void placeCursor(uint8_t row, uint8_t column) {
  asm volatile("int $0x10" : : "a"(0x0200), "b"(0), "d"(static_cast<uint16_t>(row << 8 | column)));
}

void setCursorShape(uint16_t shape) {
  asm volatile("int $0x10" : : "a"(0x0100), "c"(shape));
}

namespace {

uint16_t screenSegment = kTextSegment;
int screenColumns = kScreenColumns;

uint16_t cellOffset(int row, int column) {
  // Each cell takes two bytes, so with 80 columns row 24, column 79 lies at (24 * 80 + 79) * 2 =
  // 3998.
  return static_cast<uint16_t>((row * screenColumns + column) * 2);
}

}  // namespace

void useTextScreen(uint16_t segment, int columns) {
  screenSegment = segment;
  screenColumns = columns;
}

void putCells(int row, int column, const char* text, size_t count, uint8_t attribute) {
  // LOOP decrements CX before testing it, so a count of 0 would wrap round and write 65536 cells.
  if (count == 0) return;
  uint16_t offset = cellOffset(row, column);
  // AH holds the attribute, LODSB brings each character into AL.
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "1:\n\t"
      "lodsb\n\t"
      "stosw\n\t"
      "loop 1b\n\t"
      "popw %%es"
      : "+S"(text), "+D"(offset), "+c"(count)
      : "a"(static_cast<uint16_t>(attribute << 8)), [segment] "r"(screenSegment)
      : "memory");
}

void fillCells(int row, int column, size_t count, uint16_t value) {
  uint16_t offset = cellOffset(row, column);
  // REP tests CX before the first store, so a count of 0 writes nothing and needs no check.
  asm volatile(
      "pushw %%es\n\t"
      "movw %[segment], %%es\n\t"
      "rep stosw\n\t"
      "popw %%es"
      : "+D"(offset), "+c"(count)
      : "a"(value), [segment] "r"(screenSegment)
      : "memory");
}

void scrollRowsUp(int top, int bottom, int lines, uint16_t value) {
  if (lines <= 0 || bottom < top) return;
  int rows = bottom - top + 1;
  // With lines equal to rows nothing is moved and the whole window is filled.
  if (lines > rows) lines = rows;
  uint16_t to = cellOffset(top, 0);
  uint16_t from = cellOffset(top + lines, 0);
  // Two bytes a cell, moved four at a time: 40 doublewords an 80-column row.
  uint16_t moved = static_cast<uint16_t>((rows - lines) * screenColumns / 2);
  uint16_t cleared = static_cast<uint16_t>(lines * screenColumns);
  // The copy runs upwards in memory from a higher address to a lower one, so overlapping rows are
  // read before they are overwritten. It leaves DI at the first freed row, where the fill goes on.
  // For rows 1 to 24 and two lines at 80 columns, 880 doublewords go from offset 480 to 160, DI
  // ends at 3680, the start of row 23, and 160 cells are filled.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %[segment], %%ds\n\t"
      "movw %[segment], %%es\n\t"
      "rep movsl\n\t"
      "movw %[cleared], %%cx\n\t"
      "rep stosw\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+D"(to), "+S"(from), "+c"(moved)
      : "a"(value), [cleared] "r"(cleared), [segment] "r"(screenSegment)
      : "memory");
}

std::optional<uint16_t> peekKey() {
  bool none;
  uint16_t key;
  // The BIOS answers in the zero flag, set when no key waits; AX means something only when it is
  // clear.
  asm volatile("int $0x16" : "=a"(key), "=@ccz"(none) : "a"(0x0100));
  if (none) return std::nullopt;
  return key;
}

uint16_t readKey() {
  uint16_t key;
  // A key that peekKey has reported is still in the buffer, so this takes it without waiting.
  asm volatile("int $0x16" : "=a"(key) : "a"(0x0000));
  return key;
}

}  // namespace feldo::dos
