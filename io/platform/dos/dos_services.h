#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// A thin layer over the MS-DOS (INT 21h) and BIOS (INT 10h, INT 16h)
// services and the colour text screen's memory, for the DOS backend. Every
// refused call comes back as a value: the carry flag's error code, never an
// exception.
namespace feldo::dos {

// The codes INT 21h gives in AX with the carry flag set (0: no error).
enum DosError : uint16_t {
  kNoError = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,  // also for a drive that does not exist
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kMemoryBlocksDestroyed = 7,
  kNotEnoughMemory = 8,
  kInvalidBlock = 9,
  kInvalidDrive = 15,
  kWriteProtected = 19,
  kDriveNotReady = 21,
  kSharingViolation = 32,
  kFileExists = 80,
  kFailedCriticalError = 83,  // the INT 24h handler answered Fail (see dos_hooks.h)
};

// What an INT 21h call gave: an error code, or its value (a handle, a byte
// count, a segment, the device information word).
struct Result {
  uint16_t error = kNoError;
  uint16_t value = 0;
  bool ok() const { return error == kNoError; }
};

// A real-mode address: what interrupt vectors, far memory and the screen
// are reached through.
struct FarAddress {
  uint16_t offset = 0;
  uint16_t segment = 0;
  bool operator==(const FarAddress& other) const {
    return offset == other.offset && segment == other.segment;
  }
};

// --- Files (INT 21h) ---

using Handle = uint16_t;
constexpr Handle kStandardInput = 0;
constexpr Handle kStandardOutput = 1;
constexpr Handle kStandardError = 2;

// The access part of AH=3Dh's mode byte.
enum class Access : uint8_t { read = 0, write = 1, readWrite = 2 };

// AH=3Dh: opens an existing file or device; the value is the handle.
Result openFile(const char* name, Access access);
// AH=3Ch: creates a file, or empties an existing one, for reading and
// writing; the value is the handle.
Result createFile(const char* name);
// AH=5Bh (DOS 3 and later): creates a file that does not exist yet, for
// reading and writing; kFileExists when one has the name. DOS 2 knows no
// such call and answers kInvalidFunction.
Result createNewFile(const char* name);
// AH=41h: deletes a file.
Result deleteFile(const char* name);
// AH=56h: renames a file, in its directory or to another on its drive; a
// file that has the new name already is not replaced, and is kAccessDenied.
Result renameFile(const char* from, const char* to);
// AX=4300h and AX=4301h: a file's attributes (read-only, hidden, system,
// archive); the value is them.
constexpr uint16_t kReadOnlyAttribute = 0x01;
constexpr uint16_t kDirectoryAttribute = 0x10;
constexpr uint16_t kArchiveAttribute = 0x20;
Result fileAttributes(const char* name);
Result setFileAttributes(const char* name, uint16_t attributes);
// AH=3Fh and AH=40h: the value is the bytes read (0 at the end) or written
// (fewer than asked: the disk is full).
Result readFile(Handle handle, void* buffer, uint16_t count);
Result writeFile(Handle handle, const void* bytes, uint16_t count);
// The same with the buffer beyond the data group.
Result readFileFar(Handle handle, FarAddress buffer, uint16_t count);
Result writeFileFar(Handle handle, FarAddress bytes, uint16_t count);
// AH=40h with no bytes: cuts the file at the current position.
Result truncateFile(Handle handle);
// AH=3Eh.
Result closeFile(Handle handle);

enum class SeekOrigin : uint8_t { start = 0, current = 1, end = 2 };
struct SeekResult {
  uint16_t error = kNoError;
  uint32_t position = 0;
  bool ok() const { return error == kNoError; }
};
// AH=42h: moves the file pointer; gives the new position from the start.
SeekResult seekFile(Handle handle, int32_t distance, SeekOrigin origin);

// AX=4400h: the device information word. Bit 7 set: a character device
// (then bit 0: standard input, bit 1: standard output, bit 2: NUL); clear:
// a disk file, whose bits 0-5 are its drive (0 = A:).
constexpr uint16_t kCharacterDevice = 0x80;
Result deviceInformation(Handle handle);

// AH=60h: a name's canonical form ("C:\BBS\FILES.LST"), at most 127
// characters and a NUL: what tells two names of one file apart from two
// files.
constexpr size_t kTrueNameBytes = 128;
Result trueName(const char* name, char (&canonical)[kTrueNameBytes]);

// Which disk file a handle reaches, as DOS's table of open files (the SFT)
// records it: the drive, the directory entry (DOS 3.1 and later) and the
// name in eight-plus-three form. Two handles opened on one file each have
// an entry of their own with the same key. Nothing for a device, a closed
// handle, or a DOS that has no such table to show (before 3.1).
struct OpenFileKey {
  uint8_t bytes[17] = {};
  bool operator==(const OpenFileKey& other) const;
};
std::optional<OpenFileKey> openFileKey(Handle handle);

// AH=19h: the current drive, 0 for A:.
uint8_t currentDrive();
// AH=47h: a drive's current directory, without drive or leading backslash
// ("BBS\FILES", empty at the root). Drive 0 is the current one, 1 is A:.
constexpr size_t kDirectoryBytes = 64;
Result currentDirectory(uint8_t drive, char (&directory)[kDirectoryBytes]);

// --- Memory (INT 21h) ---

// AH=48h: a block of paragraphs (16 bytes) beyond the program; the value is
// its segment, or with kNotEnoughMemory the most paragraphs to be had.
Result allocateMemory(uint16_t paragraphs);
// AH=49h.
Result freeMemory(uint16_t segment);

// --- The rest of DOS ---

// AH=35h and AH=25h.
FarAddress interruptVector(uint8_t number);
void setInterruptVector(uint8_t number, FarAddress handler);

// AH=4Ch at once, without the program's exit list (see exitProgram in
// dos_runtime.h for the ordinary way out).
[[noreturn]] void terminate(uint8_t status);

// --- The screen (INT 10h and screen memory) ---

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
// Colour text mode 3's memory: 80x25 cells of character and attribute.
constexpr uint16_t kTextSegment = 0xB800;
constexpr uint8_t kColourTextMode = 3;
// A monochrome adapter's text mode and memory.
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint8_t kMonochromeTextMode = 7;

struct VideoState {
  uint8_t mode = 0;
  uint8_t columns = 0;
  uint8_t page = 0;
};
// AH=0Fh.
VideoState videoState();
// AH=00h.
void setVideoMode(uint8_t mode);

// The cursor (rows and columns from 0) and its look: start and end scan
// lines in the high and low byte; kHiddenCursor puts it out of sight.
constexpr uint16_t kHiddenCursor = 0x2000;
struct Cursor {
  uint8_t row = 0;
  uint8_t column = 0;
  uint16_t shape = 0;
};
// AH=03h, AH=02h, AH=01h, on page 0.
Cursor cursor();
void placeCursor(uint8_t row, uint8_t column);
void setCursorShape(uint16_t shape);

// Screen memory, page 0, rows and columns from 0. A cell is the character
// in its low byte and the attribute (background in the high nibble) in its
// high one. Nothing is clipped: the callers keep to the screen, which is
// colour text mode's 80 columns at B800h until useTextScreen says other.
void useTextScreen(uint16_t segment, int columns);
inline uint16_t cell(char character, uint8_t attribute) {
  return static_cast<uint16_t>(static_cast<unsigned char>(character) | attribute << 8);
}
void putCells(int row, int column, const char* text, size_t count, uint8_t attribute);
void fillCells(int row, int column, size_t count, uint16_t value);
// Moves rows top+lines..bottom up by lines and fills the freed rows at the
// bottom with the value (a blank in the window's attribute).
void scrollRowsUp(int top, int bottom, int lines, uint16_t value);

// --- The keyboard (INT 16h) ---

// A key: its scan code in the high byte, its character in the low one.
constexpr uint16_t kCtrlCKey = 0x2E03;
// What the BIOS leaves in the buffer for Ctrl-Break.
constexpr uint16_t kCtrlBreakKey = 0x0000;
// AH=01h: the key waiting, if any, left in the buffer.
std::optional<uint16_t> peekKey();
// AH=00h: waits for a key and takes it.
uint16_t readKey();

}  // namespace feldo::dos
