/*
 * Starts feldo.exe as a child process with chosen standard handles, waits for it under a time
 * guard and gives back its exit status, and for the capturing runs its output too. Three of the
 * public runners only build a command line and leave the rest to runProcess; runWithoutHandles
 * creates its process itself, since it passes on and captures nothing. Text crosses the interface
 * in UTF-8 and becomes UTF-16 at the system calls. The directory and file helpers let a test lay
 * out input and inspect what a run left behind.
 */
#include "test/win32/win32_run.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace feldo::e2e {

namespace {

// A guard against hangs, never a measurement.
constexpr DWORD kGuardMilliseconds = 60000;

// Cuts this program's own path after its last separator, so C:\t\e2e.exe gives C:\t\feldo.exe; the
// current directory plays no part.
std::wstring feldoBeside() {
  std::wstring self(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  self.resize(length);
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"feldo.exe";
}

// Closes its handle at the end of the scope. Null and INVALID_HANDLE_VALUE both count as empty,
// since Windows calls use either. Code that closes `h` early must put an empty value back, and an
// instance must not be copied, or the handle is closed twice.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};

}  // namespace

// The first call, without a buffer, measures; the second converts. Empty input returns early
// because the system call rejects a length of zero. With flags of 0, malformed UTF-8 becomes
// replacement characters instead of an error.
std::wstring wideOf(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string utf8Of(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

ScratchDir::ScratchDir() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0) throw std::runtime_error("no temporary directory");
  // The program refuses names with a part that holds two dots or starts
  // with one, so the directory's name has neither.
  for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
    std::wstring candidate = std::wstring(temp, length) + L"feldo-e2e-" + std::to_wstring(n);
    // Creation fails on an existing name, so success proves the directory is new and this object's
    // own to delete.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = utf8Of(candidate);
      return;
    }
    // Only a taken name is worth another number; a different error would likely recur for each one
    // and loop without end.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a directory");
  }
}

namespace {

// Removes `directory` and everything in it, however deep: through the
// literal prefix, which takes names past 259 characters. A test may have
// left a file read-only.
void removeTree(const std::wstring& directory) {
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // In a do-while, `continue` still evaluates the condition, so the search moves on. Following
      // these two entries would recurse without end or climb out of the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = directory + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        removeTree(path);
      } else {
        // DeleteFileW refuses a read-only file, so the attribute goes first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(directory.c_str());
}

}  // namespace

ScratchDir::~ScratchDir() {
  removeTree(L"\\\\?\\" + wideOf(path_));
}

void writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps "\n" from becoming CR LF. The wide path avoids a reading of the name in the
  // system's code page.
  std::ofstream out(std::filesystem::path(wideOf(path)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out errors still hidden by the buffer; a failed open or write also ends here,
  // as the stream stays failed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(std::filesystem::path(wideOf(path)), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) {
  return GetFileAttributesW(wideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::set<std::string> listing(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(wideOf(directory))) {
    names.insert(utf8Of(entry.path().filename().wstring()));
  }
  return names;
}

namespace {

// A new temporary file that child processes inherit, for one of their streams.
struct CapturedStream {
  CapturedStream() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    wchar_t temp[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // With 0 as its number this call creates the file to reserve the name, so the open below must
    // accept an existing file.
    GetTempFileNameW(temp, L"out", 0, name);
    path = name;
    handle.h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (handle.h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot capture a stream");
  }
  // What was written to it, once the writers are done.
  std::string take() {
    // The file was opened without delete sharing, so DeleteFileW needs this handle closed first.
    // The exchange leaves the destructor nothing to close.
    CloseHandle(std::exchange(handle.h, INVALID_HANDLE_VALUE));
    std::string bytes = readFile(utf8Of(path));
    DeleteFileW(path.c_str());
    return bytes;
  }

  std::wstring path;
  Handle handle;
};

RedirectedRun runProcess(const std::string& directory, std::wstring commandLine, Redirect to,
                         DWORD creationFlags = 0) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle input;
  input.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        OPEN_EXISTING, 0, nullptr);
  CapturedStream error;
  std::optional<CapturedStream> outputFile;
  Handle output;
  Handle reader;
  if (to == Redirect::file) {
    outputFile.emplace();
  } else {
    CreatePipe(&reader.h, &output.h, &inherit, 0);
    // The child gets only the writing end; the reading end stays in this process.
    SetHandleInformation(reader.h, HANDLE_FLAG_INHERIT, 0);
  }
  if (input.h == INVALID_HANDLE_VALUE || (!outputFile && output.h == INVALID_HANDLE_VALUE)) {
    throw std::runtime_error("cannot redirect standard output");
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.h;
  startup.hStdOutput = outputFile ? outputFile->handle.h : output.h;
  startup.hStdError = error.handle.h;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the mutable copy. Inheritance must be on
  // for the three standard handles to reach the child.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, creationFlags, nullptr,
                      wideOf(directory).c_str(), &startup, &process)) {
    throw std::runtime_error("cannot start " + utf8Of(commandLine));
  }
  CloseHandle(process.hThread);
  Handle child;
  child.h = process.hProcess;

  RedirectedRun run;
  if (to == Redirect::pipe) {
    // Reading ends only when no writing end is open; this process's own copy would keep the loop
    // below waiting forever.
    CloseHandle(std::exchange(output.h, INVALID_HANDLE_VALUE));
    char chunk[4096];
    DWORD count = 0;
    // Drained before the wait: a pipe holds little, and a child blocked on a full one would never
    // exit.
    while (::ReadFile(reader.h, chunk, sizeof chunk, &count, nullptr) && count > 0) {
      run.out.append(chunk, count);
    }
  }
  if (WaitForSingleObject(child.h, kGuardMilliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(child.h, 255);
    // Termination is asynchronous; this wait lets the child's handles close before the capture
    // files are read and deleted.
    WaitForSingleObject(child.h, INFINITE);
    run.timedOut = true;
  }
  DWORD status = 0;
  GetExitCodeProcess(child.h, &status);
  run.status = static_cast<int>(status);
  if (outputFile) run.out = outputFile->take();
  run.err = error.take();
  return run;
}

std::wstring quoted(const std::wstring& path) {
  return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

}  // namespace

// `tail` follows the closing quote directly, so it must bring its own leading blank, as in " a b".
RedirectedRun runFeldo(const std::string& directory, const std::string& tail, Redirect to) {
  return runProcess(directory, L"\"" + feldoBeside() + L"\"" + wideOf(tail), to);
}

RedirectedRun runWithoutConsole(const std::string& directory, const std::string& tail) {
  // Without a console, yet still with all three standard handles, unlike NoHandles::detached.
  return runProcess(directory, L"\"" + feldoBeside() + L"\"" + wideOf(tail), Redirect::file,
                    DETACHED_PROCESS);
}

int runWithoutHandles(const std::string& directory, const std::string& tail, NoHandles how) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = 0;
  HANDLE given = nullptr;
  switch (how) {
    case NoHandles::detached: flags = DETACHED_PROCESS; break;
    case NoHandles::null: given = nullptr; break;
    case NoHandles::invalid: given = INVALID_HANDLE_VALUE; break;
    // Nothing is inherited, so no value is open in the new process.
    case NoHandles::notOpen: given = reinterpret_cast<HANDLE>(ULONG_PTR{0x7ff0}); break;
  }
  if (how != NoHandles::detached) {
    // Without this flag CreateProcessW ignores the three handle fields.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = given;
  }
  std::wstring commandLine = L"\"" + feldoBeside() + L"\"" + wideOf(tail);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                      wideOf(directory).c_str(), &startup, &process)) {
    throw std::runtime_error("cannot start " + utf8Of(commandLine));
  }
  CloseHandle(process.hThread);
  Handle child;
  child.h = process.hProcess;
  if (WaitForSingleObject(child.h, kGuardMilliseconds) != WAIT_OBJECT_0) {
    TerminateProcess(child.h, 255);
    WaitForSingleObject(child.h, INFINITE);
    return -1;
  }
  DWORD status = 0;
  GetExitCodeProcess(child.h, &status);
  return static_cast<int>(status);
}

RedirectedRun runThroughCmd(const std::string& directory, const std::string& line) {
  std::wstring command = wideOf(line);
  const std::wstring placeholder = L"FELDO";
  for (std::size_t at = command.find(placeholder); at != std::wstring::npos;
       at = command.find(placeholder, at)) {
    const std::wstring feldo = quoted(feldoBeside());
    command.replace(at, placeholder.size(), feldo);
    // Resumes after the inserted path, so a directory named FELDO in it is not replaced again and
    // again.
    at += feldo.size();
  }
  wchar_t system[MAX_PATH + 1];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
  const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
  // With /s, cmd strips the first and last quote after /c and keeps the rest: ""C:\my
  // dir\feldo.exe" x > out" runs as "C:\my dir\feldo.exe" x > out.
  return runProcess(directory, quoted(cmd) + L" /s /c \"" + command + L"\"", Redirect::file);
}

}  // namespace feldo::e2e
