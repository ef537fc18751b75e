#include "io/platform/dos/dos_console_device.h"

#include <string>

#include "io/failure.h"
#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_file_system.h"
#include "io/platform/dos/dos_hooks.h"
#include "io/platform/dos/dos_platform.h"
#include "io/platform/dos/dos_services.h"
#include "io/platform/safe_point.h"

namespace feldo::dos {

namespace {

// The BIOS data area: the screen's columns, its last row (EGA and later;
// 0 before them, whose screens have 25), the timer's tick count.
constexpr FarAddress kBiosColumns{0x4A, 0x40};
constexpr FarAddress kBiosLastRow{0x84, 0x40};
constexpr FarAddress kBiosTicks{0x6C, 0x40};

// IOCTL's device information: a character device that is the console's
// input (bit 0) or output (bit 1).
constexpr uint16_t kConsoleInput = 0x01;
constexpr uint16_t kConsoleOutput = 0x02;

// DOS's echo of typed keys: light grey on black.
constexpr uint8_t kTypedAttribute = 0x07;

// The pause before the key prompt waits, in timer ticks (about 0.3 s).
constexpr uint16_t kPauseTicks = 6;

uint16_t startShape = 0;
bool taken = false;
uint8_t screenLastRow = kScreenRows - 1;

// Keys typed as the file list (the list read from CON) echo on the rows
// below the drawing, one line under the other as COPY CON shows them:
// where the next key typed goes (row 0 until one is; DOS may be asked for
// one key at a time), and where the console's hidden cursor waited
// meanwhile.
Cursor typing;
Cursor waiting;
bool monochrome = false;

// A monochrome card (MDA, Hercules) shows foreground 1 (blue) underlined:
// there every colour is shown as normal or bright, by its intensity bit,
// and blinks as it did.
uint8_t shownAttribute(uint8_t attribute) {
  return monochrome ? static_cast<uint8_t>((attribute & 0x88) | 0x07) : attribute;
}

template <typename T>
T biosValue(FarAddress at) {
  T value = 0;
  copyFromFar(&value, at, sizeof value);
  return value;
}

bool isConsole(Handle handle, uint16_t which) {
  const Result information = deviceInformation(handle);
  return information.ok() && (information.value & kCharacterDevice) != 0 &&
         (information.value & which) != 0;
}

// Writes all of it to the handle: DOS's error, or a disk that took no
// more bytes (full), is its failure. A device that refuses a write (a serial
// line, a printer) fails as a device does, whatever code DOS gave.
Status writeAll(Handle handle, std::string_view bytes) {
  const bool device = (deviceInformation(handle).value & kCharacterDevice) != 0;
  while (!bytes.empty()) {
    const auto count = static_cast<uint16_t>(bytes.size() > 0xFFF0 ? 0xFFF0 : bytes.size());
    takeCriticalError();
    const Result written = writeFile(handle, bytes.data(), count);
    if (!written.ok())
      return failureOfDosCall(written.error, FileOperation::transfer, device, "write");
    if (written.value == 0) return Failure(device ? kDeviceIoError : kDiskFull, "write");
    bytes.remove_prefix(written.value);
  }
  return Status();
}

}  // namespace

void giveCursorBack() {
  if (!taken) return;
  setCursorShape(startShape);
  taken = false;
}

std::optional<ConsoleDevice::Screen> DosConsoleDevice::openScreen() {
  if (!isConsole(kStandardOutput, kConsoleOutput)) return std::nullopt;
  const VideoState video = videoState();
  uint16_t segment = 0;
  if (video.mode <= kColourTextMode) {
    segment = kTextSegment;
  } else if (video.mode == kMonochromeTextMode) {
    segment = kMonochromeSegment;
    monochrome = true;
  } else {
    // A graphics mode has no cells: DOS writes the text there.
    return std::nullopt;
  }
  Screen screen;
  screen.columns = biosValue<uint16_t>(kBiosColumns);
  const uint8_t lastRow = biosValue<uint8_t>(kBiosLastRow);
  screen.rows = lastRow != 0 ? lastRow + 1 : kScreenRows;
  screenLastRow = static_cast<uint8_t>(screen.rows - 1);
  if (!fits(screen)) return std::nullopt;
  const Cursor start = cursor();
  screen.cursorRow = start.row + 1;
  screen.cursorColumn = start.column + 1;
  startShape = start.shape;
  useTextScreen(segment, screen.columns);
  return screen;
}

void DosConsoleDevice::takeScreen(int) {
  taken = true;
  setCursorShape(kHiddenCursor);
}

void DosConsoleDevice::putCells(int row, int column, std::string_view bytes,
                                std::uint8_t attribute) {
  dos::putCells(row - 1, column - 1, bytes.data(), bytes.size(), shownAttribute(attribute));
}

void DosConsoleDevice::scrollWindow(int bottom, std::uint8_t attribute) {
  scrollRowsUp(0, bottom - 1, 1, cell(' ', shownAttribute(attribute)));
}

Status DosConsoleDevice::present(int row, int column) {
  placeCursor(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
  return Status();
}

void DosConsoleDevice::giveBackScreen(int, int) {}

Status DosConsoleDevice::restoreCursor(int row, int column) {
  // Below the lines typed, should they reach further down than the drawing.
  if (typing.row >= row) {
    row = typing.row + 1;
    column = 1;
  }
  placeCursor(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
  giveCursorBack();
  return Status();
}

Status DosConsoleDevice::write(std::string_view bytes) {
  return writeAll(kStandardOutput, bytes);
}

Status DosConsoleDevice::writeOutputLine(std::string_view line) {
  return writeAll(kStandardOutput, std::string(line) + "\r\n");
}

void DosConsoleDevice::writeErrorLine(std::string_view line) {
  writeAll(kStandardError, std::string(line) + "\r\n").ignore();
}

bool DosConsoleDevice::inputIsConsole() {
  return isConsole(kStandardInput, kConsoleInput);
}

// Keys typed before the prompt stay where they are, and then it does not
// wait; Ctrl-C or Ctrl-Break, before or during the wait, ends it as an
// interrupt.
void DosConsoleDevice::waitForKey() {
  const uint16_t start = biosValue<uint16_t>(kBiosTicks);
  while (static_cast<uint16_t>(biosValue<uint16_t>(kBiosTicks) - start) < kPauseTicks) {
  }
  if (takeBreak()) {
    requestInterrupt(kInterruptSignal);
    return;
  }
  if (peekKey()) return;
  while (pendingInterrupt() == 0) {
    if (takeBreak()) {
      requestInterrupt(kInterruptSignal);
      return;
    }
    if (peekKey()) {
      readKey();
      return;
    }
    // Idle: a multitasker (Windows, DESQview, OS/2) runs the others
    // meanwhile; plain DOS returns at once.
    uint16_t call = 0x1680;
    asm volatile("int $0x2f" : "+a"(call) : : "memory");
  }
}

void beginTypedLine() {
  if (!taken) return;
  waiting = cursor();
  if (typing.row <= waiting.row) typing = {static_cast<uint8_t>(waiting.row + 1), 0, 0};
  // A line end on the last row would scroll the whole screen, the drawing
  // with it: the typed lines scroll above that row instead.
  if (typing.row >= screenLastRow) {
    scrollRowsUp(waiting.row + 1, screenLastRow - 1, 1, cell(' ', kTypedAttribute));
    typing.row = static_cast<uint8_t>(screenLastRow - 1);
  }
  placeCursor(typing.row, typing.column);
  setCursorShape(startShape);
}

void endTypedLine() {
  if (!taken) return;
  typing = cursor();
  setCursorShape(kHiddenCursor);
  placeCursor(waiting.row, waiting.column);
}

void DosConsoleDevice::release() {
  removeTimerHook();
}

}  // namespace feldo::dos
