#include "io/platform/win32/win32_terminal.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/platform/safe_point.h"
#include "io/platform/terminal/vt_sequences.h"
#include "io/platform/win32/win32_errors.h"
#include "io/platform/win32/win32_platform.h"
#include "io/platform/win32/win32_text.h"

namespace feldo {

namespace {

// The console gets a new frame at most this often.
constexpr DWORD kFrameIntervalMilliseconds = 40;
// The brief pause before waiting for a key, so that a key already on its way
// is not taken for the answer.
constexpr DWORD kPauseBeforeKeyMilliseconds = 300;
// Older consoles refuse very large writes.
constexpr std::size_t kLargestWrite = 32 * 1024;

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
constexpr DWORD ENABLE_VIRTUAL_TERMINAL_PROCESSING = 0x0004;
#endif

bool isModifierKey(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL ||
         key == VK_NUMLOCK || key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

// Escape sequences address the window onto the buffer, not the buffer.
ConsoleDevice::Screen terminalOf(const CONSOLE_SCREEN_BUFFER_INFO& buffer) {
  const SMALL_RECT& window = buffer.srWindow;
  ConsoleDevice::Screen terminal;
  terminal.rows = window.Bottom - window.Top + 1;
  terminal.columns = window.Right - window.Left + 1;
  terminal.cursorRow = buffer.dwCursorPosition.Y - window.Top + 1;
  terminal.cursorColumn = buffer.dwCursorPosition.X - window.Left + 1;
  return terminal;
}

// Whether a person can see the console, and so answer it: its window is
// shown, on a window station with a desktop to show it on (a service's has
// none, nor has a task's that runs whether the user is logged on or not).
// A console made without a window has none to show. A pseudo console
// (Windows Terminal, VS Code) keeps a hidden window of its own: the
// terminal at its other end is what the person sees. The calls are
// user32's, which the program does without otherwise: loaded from the
// system's folder only to ask; when they cannot be had, no one is taken to
// be there.
bool someoneSeesTheConsole() {
  const HWND window = GetConsoleWindow();
  if (window == nullptr) return false;
  const HMODULE user = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (user == nullptr) return false;
  const auto call = [user](const char* name) {
    return reinterpret_cast<void (*)()>(GetProcAddress(user, name));
  };
  using StationCall = HWINSTA(WINAPI*)();
  using InformationCall = BOOL(WINAPI*)(HANDLE, int, PVOID, DWORD, LPDWORD);
  using VisibleCall = BOOL(WINAPI*)(HWND);
  using ClassNameCall = int(WINAPI*)(HWND, LPWSTR, int);
  const auto windowStation = reinterpret_cast<StationCall>(call("GetProcessWindowStation"));
  const auto objectInformation =
      reinterpret_cast<InformationCall>(call("GetUserObjectInformationW"));
  const auto isVisible = reinterpret_cast<VisibleCall>(call("IsWindowVisible"));
  const auto className = reinterpret_cast<ClassNameCall>(call("GetClassNameW"));
  bool seen = false;
  if (windowStation != nullptr && objectInformation != nullptr && isVisible != nullptr &&
      className != nullptr) {
    USEROBJECTFLAGS flags{};
    DWORD size = 0;
    const HWINSTA station = windowStation();
    const bool interactive = station != nullptr &&
                             objectInformation(station, UOI_FLAGS, &flags, sizeof flags, &size) &&
                             (flags.dwFlags & WSF_VISIBLE) != 0;
    wchar_t name[32] = L"";
    const bool pseudoConsole =
        className(window, name, 32) > 0 && std::wstring_view(name) == L"PseudoConsoleWindow";
    seen = interactive && (pseudoConsole || isVisible(window));
  }
  return seen;
}

// Whether a standard handle is one: a process may be started with none (a
// service, a scheduler, DETACHED_PROCESS), a null one, or a value that is no
// open handle in it.
bool isOpenHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() != ERROR_INVALID_HANDLE;
}

// NO_COLOR set and not empty: no colours. (Windows keeps no empty variables.)
bool coloursWanted() {
  wchar_t value[2];
  return GetEnvironmentVariableW(L"NO_COLOR", value, 2) == 0;
}

}  // namespace

// Runs on a thread of the timer queue. Acted on at the next safe point,
// which a read that waits long reaches too.
VOID CALLBACK Win32Terminal::onFrameTimer(PVOID device, BOOLEAN) {
  static_cast<Win32Terminal*>(device)->noticeResize();
  requestFrame();
  cutShortWait(true);
}

// The console reports a resize as an event among the keys in its input, to
// programs that ask for it; the size is looked at instead, so that the
// input stays the user's.
void Win32Terminal::noticeResize() {
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  if (!GetConsoleScreenBufferInfo(output_, &buffer)) return;
  const ConsoleDevice::Screen now = terminalOf(buffer);
  if (now.rows == windowRows_ && now.columns == windowColumns_) return;
  windowRows_ = now.rows;
  windowColumns_ = now.columns;
  requestRetake();
}

namespace {
// The console whose screen the program holds, for endForLackOfMemory.
const Win32Terminal* screenHeld = nullptr;
}  // namespace

Win32Terminal::Win32Terminal()
    : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      outputExists_(isOpenHandle(output_)) {}

Win32Terminal::~Win32Terminal() {
  release();
}

void Win32Terminal::giveBackAtOnce() const {
  if (!screen_) return;
  // Then the cursor and the mode as they were.
  DWORD written = 0;
  WriteFile(output_, vt::kGiveBackAtOnce, sizeof vt::kGiveBackAtOnce - 1, &written, nullptr);
  if (cursorSaved_) SetConsoleCursorInfo(output_, &savedCursor_);
  if (modeChanged_) SetConsoleMode(output_, savedMode_);
}

void endForLackOfMemory() {
  if (screenHeld != nullptr) screenHeld->giveBackAtOnce();
  static constexpr char kLine[] = "feldo: Out of string space (memory ran out)\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
  ExitProcess(kOutOfStringSpace);
}

std::optional<ConsoleDevice::Screen> Win32Terminal::openScreen() {
  DWORD mode = 0;
  // Fails on a file or a pipe; a character device that is no console (NUL)
  // fails too.
  if (!GetConsoleMode(output_, &mode)) return std::nullopt;
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  if (!GetConsoleScreenBufferInfo(output_, &buffer)) return std::nullopt;

  const ConsoleDevice::Screen terminal = terminalOf(buffer);
  if (!ConsoleDevice::fits(terminal)) return std::nullopt;
  colours_ = coloursWanted();
  windowRows_ = terminal.rows;
  windowColumns_ = terminal.columns;

  // A console that takes no escape sequences (before Windows 10) gets plain
  // lines, as a file does.
  if (!SetConsoleMode(output_,
                      mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return std::nullopt;
  }
  modeChanged_ = true;
  savedMode_ = mode;
  cursorSaved_ = GetConsoleCursorInfo(output_, &savedCursor_) != 0;
  screen_ = true;
  screenHeld = this;
  startFrameClock();
  return terminal;
}

std::optional<ConsoleDevice::Screen> Win32Terminal::takeAgain() {
  if (!screen_) return std::nullopt;
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  if (!GetConsoleScreenBufferInfo(output_, &buffer)) return std::nullopt;
  const ConsoleDevice::Screen terminal = terminalOf(buffer);
  windowRows_ = terminal.rows;
  windowColumns_ = terminal.columns;
  return terminal;
}

Status Win32Terminal::write(std::string_view bytes) {
  // With no standard output, the text goes nowhere: the run is the job.
  if (!outputExists_) return Status();
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    DWORD count = 0;
    const DWORD asked = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (!WriteFile(output_, data, asked, &count, nullptr)) {
      const DWORD error = GetLastError();
      return Failure(failureNumberForWindowsError(error, FileOperation::transfer), "write",
                     reasonForWindowsError(error));
    }
    if (count == 0) return Failure(kDiskFull, "write");
    data += count;
    size -= count;
  }
  return Status();
}

Status Win32Terminal::writeOutputLine(std::string_view line) {
  return write(std::string(line) + "\r\n");
}

// The line's names are UTF-8 (win32_text.h). A console is handed the
// characters themselves, whatever its code page. A file or a pipe gets the
// console's output code page, as the shell's own commands write to one, so
// that `type` and `more` show it as the console would, and a character that
// code page lacks as '?'; with no console at all, UTF-8.
void Win32Terminal::writeErrorLine(std::string_view line) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::wstring wide = wideFromUtf8(std::string(line) + "\r\n");
  DWORD mode = 0;
  DWORD count = 0;
  if (GetConsoleMode(error, &mode)) {
    WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr);
    return;
  }
  const UINT codePage = GetConsoleOutputCP();
  const std::string bytes = bytesInCodePage(wide, codePage != 0 ? codePage : CP_UTF8);
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
}

bool Win32Terminal::inputIsConsole() {
  DWORD mode = 0;
  return screen_ && GetConsoleMode(input_, &mode) != 0 && someoneSeesTheConsole();
}

void Win32Terminal::waitForKey() {
  stopFrameClock();
  Sleep(kPauseBeforeKeyMilliseconds);
  // Keys typed before the prompt are left for whatever reads next, and the
  // program does not wait.
  if (keyWaiting()) return;
  // Waits in short steps, so that an interrupt ends the wait too.
  while (pendingInterrupt() == 0) {
    const DWORD ready = WaitForSingleObject(input_, 100);
    if (ready == WAIT_TIMEOUT) continue;
    if (ready != WAIT_OBJECT_0) return;
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, &record, 1, &count)) return;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      return;
    }
  }
}

// A key pressed waits in the console's input; looked at, not taken.
bool Win32Terminal::keyWaiting() {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &count) || count == 0) return false;
  std::vector<INPUT_RECORD> records(count);
  DWORD seen = 0;
  if (!PeekConsoleInputW(input_, records.data(), count, &seen)) return false;
  for (DWORD i = 0; i < seen; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
      return true;
    }
  }
  return false;
}

void Win32Terminal::startFrameClock() {
  if (frameTimer_ != nullptr) return;
  if (!CreateTimerQueueTimer(&frameTimer_, nullptr, onFrameTimer, this, kFrameIntervalMilliseconds,
                             kFrameIntervalMilliseconds, WT_EXECUTEINTIMERTHREAD)) {
    frameTimer_ = nullptr;
  }
}

void Win32Terminal::stopFrameClock() {
  if (frameTimer_ == nullptr) return;
  // Waits for a tick under way to finish.
  DeleteTimerQueueTimer(nullptr, frameTimer_, INVALID_HANDLE_VALUE);
  frameTimer_ = nullptr;
}

void Win32Terminal::release() {
  if (screenHeld == this) screenHeld = nullptr;
  stopFrameClock();
  // The cursor's size and visibility as they were at the start: the escape
  // sequences that came before give back its place.
  if (cursorSaved_) {
    SetConsoleCursorInfo(output_, &savedCursor_);
    cursorSaved_ = false;
  }
  if (modeChanged_) {
    SetConsoleMode(output_, savedMode_);
    modeChanged_ = false;
  }
}

}  // namespace feldo
