#include "io/platform/win32/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "io/failure.h"
#include "io/files/letter_case.h"
#include "io/platform/safe_point.h"
#include "io/platform/win32/win32_errors.h"
#include "io/platform/win32/win32_platform.h"
#include "io/platform/win32/win32_text.h"
#include "io/text_format.h"

namespace feldo {

namespace {

// The most one ReadFile or WriteFile is handed.
constexpr std::size_t kLargestTransfer = 1 << 30;

// "C:/WORK/X" (or "//SERVER/SHARE/X") as the system spells it. A full name
// longer than the system's usual limit gets the literal prefix, which
// takes it up to 32,767 units wherever long paths are not enabled too; the
// system then no longer drops the blanks and dots at the end of the name,
// so they are dropped here.
std::wstring systemPath(const std::string& path) {
  std::wstring wide = wideFromUtf8(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  if (wide.size() < MAX_PATH) return wide;
  while (wide.back() == L' ' || wide.back() == L'.') wide.pop_back();
  const bool network = wide.compare(0, 2, L"\\\\") == 0;
  return network ? L"\\\\?\\UNC" + wide.substr(1) : L"\\\\?\\" + wide;
}

// A directory as the system gives it (c:\work\ or \\server\share\work) in
// the form of paths here ("C:/WORK", "//server/share/work"); nothing unless
// it is on a drive or a network share.
std::optional<std::string> pathFromSystem(std::wstring_view wide) {
  // The system's literal prefix, which GetFullPathNameW may keep.
  constexpr std::wstring_view kLiteral = L"\\\\?\\";
  constexpr std::wstring_view kLiteralNetwork = L"\\\\?\\UNC\\";
  std::wstring plain;
  if (wide.substr(0, kLiteralNetwork.size()) == kLiteralNetwork) {
    plain = L"\\\\" + std::wstring(wide.substr(kLiteralNetwork.size()));
  } else if (wide.substr(0, kLiteral.size()) == kLiteral) {
    plain = wide.substr(kLiteral.size());
  } else {
    plain = wide;
  }
  const bool drive = plain.size() >= 3 && plain[1] == L':' && plain[2] == L'\\';
  const bool network = plain.size() >= 5 && plain[0] == L'\\' && plain[1] == L'\\';
  if (!drive && !network) return std::nullopt;
  std::string path = utf8FromWide(plain);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() > 3 && path.back() == '/') path.pop_back();
  if (drive) path.front() = upperCased(path.front());
  return path;
}

// The kind of device a handle is open on, as the system's volume
// information tells it (FILE_DEVICE_NULL for NUL, whatever its spelling or
// directory); 0 when it does not tell.
unsigned long deviceTypeOf(HANDLE handle) {
  struct IoStatus {
    void* pointer;
    ULONG_PTR information;
  };
  struct DeviceInformation {
    ULONG deviceType;
    ULONG characteristics;
  };
  using QueryVolume = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  constexpr int kDeviceInformationClass = 4;
  static const auto query = reinterpret_cast<QueryVolume>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryVolumeInformationFile")));
  if (query == nullptr) return 0;
  IoStatus status{};
  DeviceInformation information{};
  if (query(handle, &status, &information, sizeof information, kDeviceInformationClass) != 0) {
    return 0;
  }
  return information.deviceType;
}

constexpr unsigned long kNullDeviceType = 0x15;

FileKind kindOf(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: return FileKind::diskFile;
    case FILE_TYPE_CHAR:
      return deviceTypeOf(handle) == kNullDeviceType ? FileKind::nullDevice : FileKind::device;
  }
  return FileKind::pipe;
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return FileIdentity{
      information.dwVolumeSerialNumber,
      static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

class Win32FileHandle : public FileHandle {
 public:
  explicit Win32FileHandle(HANDLE handle) : handle_(handle), kind_(kindOf(handle)) {
    DWORD mode = 0;
    console_ = kind_ == FileKind::device && GetConsoleMode(handle, &mode);
    LARGE_INTEGER size{};
    if (kind_ == FileKind::diskFile && GetFileSizeEx(handle, &size)) {
      size_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    const std::optional<FileIdentity> identity =
        kind_ == FileKind::diskFile ? identityOfHandle(handle) : std::nullopt;
    if (identity) {
      identity_ = *identity;
    } else {
      // A file that cannot tell which it is is the same as no other: the
      // handle stands for it, as no two open handles are alike.
      identity_.device = ~std::uint64_t{0};
      identity_.inode = reinterpret_cast<std::uintptr_t>(handle);
    }
  }
  ~Win32FileHandle() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Win32FileHandle(const Win32FileHandle&) = delete;
  Win32FileHandle& operator=(const Win32FileHandle&) = delete;

  FileKind kind() const override { return kind_; }
  FileIdentity identity() const override { return identity_; }
  std::uint64_t sizeAtOpen() const override { return size_; }

  Expected<std::size_t> read(char* buffer, std::size_t size) override {
    if (endedAtMark_) return std::size_t{0};
    const DWORD asked = static_cast<DWORD>(std::min(size, kLargestTransfer));
    while (true) {
      DWORD count = 0;
      BOOL done = FALSE;
      DWORD error = ERROR_SUCCESS;
      bool cutShort = false;
      {
        // A console's read is never cut short for a frame: the line typed
        // so far would be lost.
        const InterruptibleWait wait(!console_);
        done = ReadFile(handle_, buffer, asked, &count, nullptr);
        if (!done) error = GetLastError();
        cutShort = wait.cutShort();
      }
      if (done && count > 0 && console_) return upToMark(buffer, count);
      // Nothing read from a wait cut short is no end of the file: the next
      // read tells.
      if (done && (count > 0 || !cutShort)) return std::size_t{count};
      // A pipe whose writer has gone is at its end.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return std::size_t{0};
      if (!done && error != ERROR_OPERATION_ABORTED && !cutShort) {
        return transferFailure(error, "read");
      }
      // Cut short for an interrupt or a frame that is due: acted on, once
      // the wait is over, and the read goes on.
      if (Status status = actAtSafePoint(); !status.ok()) return status;
    }
  }

  // Typed input ends at a Ctrl-Z, as `copy con` ends, and the rest of its
  // line (the Enter that sent it) goes with it, so that the shell does not
  // get it as a command. (The console may report the end itself, as no
  // bytes, when a read begins with the Ctrl-Z.)
  std::size_t upToMark(const char* buffer, DWORD count) {
    const void* mark = std::memchr(buffer, kEndOfFileMark, count);
    if (mark == nullptr) return count;
    endedAtMark_ = true;
    const std::size_t kept = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer);
    const bool lineEnded = std::memchr(mark, '\n', count - kept) != nullptr;
    DWORD mode = 0;
    // A line typed is in the console's input whole, Enter and all: reading
    // its rest does not wait.
    if (!lineEnded && GetConsoleMode(handle_, &mode) && (mode & ENABLE_LINE_INPUT) != 0) {
      char byte = 0;
      DWORD got = 0;
      while (ReadFile(handle_, &byte, 1, &got, nullptr) && got == 1 && byte != '\n') {
      }
    }
    return kept;
  }

  Written writeOnce(const char* data, std::size_t size) override {
    DWORD count = 0;
    const DWORD asked = static_cast<DWORD>(std::min(size, kLargestTransfer));
    if (WriteFile(handle_, data, asked, &count, nullptr)) return {count, Status()};
    return {count, transferFailure(GetLastError(), "write")};
  }

  // Only a disk file has a length to cut; a pipe or a device has none.
  Status truncate() override {
    if (kind_ != FileKind::diskFile) return Status();
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      return transferFailure(GetLastError(), "truncate");
    }
    return Status();
  }

  // The handle is released even when closing reports an error, so it is
  // never closed twice.
  Status close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status();
    if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) {
      return transferFailure(GetLastError(), "close");
    }
    return Status();
  }

 protected:
  Failure transferFailure(DWORD error, const char* place) const {
    return FileHandle::transferFailure(failureNumberForWindowsError(error, FileOperation::transfer),
                                       place, reasonForWindowsError(error));
  }

 private:
  HANDLE handle_;
  const FileKind kind_;
  bool console_ = false;
  bool endedAtMark_ = false;  // a console's input has ended at a Ctrl-Z
  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

// A new file beside the catalog it is to replace: deleted at close(), and
// moved over the catalog at commit(), in one step, so that the catalog is
// the old one or the new one, whole. It is the catalog's identity that the
// same-file tests see.
class ReplacementHandle : public Win32FileHandle {
 public:
  ReplacementHandle(HANDLE handle, std::wstring path, std::wstring target,
                    std::optional<FileIdentity> targetIdentity)
      : Win32FileHandle(handle),
        path_(std::move(path)),
        target_(std::move(target)),
        targetIdentity_(targetIdentity) {}
  ~ReplacementHandle() override { close().ignore(); }
  ReplacementHandle(const ReplacementHandle&) = delete;
  ReplacementHandle& operator=(const ReplacementHandle&) = delete;

  FileIdentity identity() const override {
    return targetIdentity_ ? *targetIdentity_ : Win32FileHandle::identity();
  }
  bool writesInPlaceOfAnother() const override { return true; }

  Status close() override {
    if (done_) return Status();
    done_ = true;
    Win32FileHandle::close().ignore();
    DeleteFileW(path_.c_str());
    return Status();
  }

  Status commit() override {
    if (done_) return Status();
    if (Status closed = Win32FileHandle::close(); !closed.ok()) {
      close().ignore();
      return closed;
    }
    if (!MoveFileExW(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      const DWORD error = GetLastError();
      close().ignore();
      return transferFailure(error, "close");
    }
    done_ = true;
    return Status();
  }

 private:
  const std::wstring path_;
  const std::wstring target_;
  const std::optional<FileIdentity> targetIdentity_;
  bool done_ = false;
};

// Whether the last part of `path` names the console: CON, CONIN$ or
// CONOUT$, in any letter case, with any extension.
bool namesTheConsole(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  const std::wstring last = path.substr(separator == std::wstring::npos ? 0 : separator + 1);
  const std::string base = upperCased(utf8FromWide(last.substr(0, last.find(L'.'))));
  return base == "CON" || base == "CONIN$" || base == "CONOUT$";
}

Failure openingFailure(DWORD error, FileOperation operation, const char* place,
                       const std::wstring& path) {
  // The console's names open nothing in a process that has no console.
  if (error == ERROR_INVALID_HANDLE && namesTheConsole(path)) {
    return Failure(kDeviceUnavailable, place, "there is no console");
  }
  return Failure(failureNumberForWindowsError(error, operation), place,
                 reasonForWindowsError(error));
}

// The file a catalog's name leads to, whose place the new catalog takes:
// through a symbolic link (which stays) to its target; the name itself
// otherwise.
std::wstring linkTarget(const std::wstring& path, HANDLE opened) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return path;
  }
  std::wstring target(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetFinalPathNameByHandleW(opened, target.data(), static_cast<DWORD>(target.size()), 0);
    if (length == 0) return path;
    if (length < target.size()) {
      target.resize(length);
      return target;
    }
    target.resize(length);
  }
}

// The name of the new file beside `target`, in the same directory, for the
// `attempt`-th try: ".NAME.feldo-PID", so that a user who finds one after
// the program was ended from outside knows it, or ".feldo-PID" where a name
// that long is refused.
std::wstring besideName(const std::wstring& target, int attempt, bool shortName) {
  const std::size_t separator = target.find_last_of(L"\\/");
  const std::size_t start = separator == std::wstring::npos ? 0 : separator + 1;
  std::wstring beside = target.substr(0, start) + L".";
  if (!shortName) beside += target.substr(start) + L".";
  beside += L"feldo-" + std::to_wstring(GetCurrentProcessId());
  if (attempt > 0) beside += L"-" + std::to_wstring(attempt);
  return beside;
}

// Makes the new file that is to replace `target`, with the old catalog's
// attributes (`old`; nothing when there is no catalog yet).
Expected<std::unique_ptr<FileHandle>> createBeside(const std::wstring& target,
                                                   const BY_HANDLE_FILE_INFORMATION* old) {
  static constexpr const char* kPlace = "openForWriting";
  constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD attributes = old != nullptr && (old->dwFileAttributes & kKeptAttributes) != 0
                               ? old->dwFileAttributes & kKeptAttributes
                               : FILE_ATTRIBUTE_NORMAL;
  bool shortName = false;
  for (int attempt = 0;; ++attempt) {
    std::wstring path = besideName(target, attempt, shortName);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Another run's file, or one that a run ended from outside left:
      // never touched.
      if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && attempt < 100) continue;
      if (error == ERROR_FILENAME_EXCED_RANGE && !shortName) {
        shortName = true;
        attempt = -1;
        continue;
      }
      return openingFailure(error, FileOperation::openForWriting, kPlace, path);
    }
    std::optional<FileIdentity> identity;
    if (old != nullptr) {
      identity =
          FileIdentity{old->dwVolumeSerialNumber,
                       static_cast<std::uint64_t>(old->nFileIndexHigh) << 32 | old->nFileIndexLow};
    }
    return std::unique_ptr<FileHandle>(
        std::make_unique<ReplacementHandle>(handle, std::move(path), target, identity));
  }
}

Expected<std::unique_ptr<FileHandle>> openFile(const std::string& path, DWORD access, DWORD sharing,
                                               DWORD disposition, FileOperation operation,
                                               const char* place) {
  const std::wstring name = systemPath(path);
  const HANDLE handle = CreateFileW(name.c_str(), access, sharing, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // A directory is refused with "access denied", as no text file can be
  // read from or written to it.
  if (handle == INVALID_HANDLE_VALUE) return openingFailure(GetLastError(), operation, place, name);
  return std::unique_ptr<FileHandle>(std::make_unique<Win32FileHandle>(handle));
}

}  // namespace

std::optional<std::string> Win32FileSystem::currentDirectory() {
  std::wstring directory(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
    if (length == 0) return std::nullopt;
    if (length < directory.size()) {
      directory.resize(length);
      return pathFromSystem(directory);
    }
    directory.resize(length);
  }
}

std::optional<std::string> Win32FileSystem::driveDirectory(char letter) {
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  // "D:" alone is the drive's current directory.
  const wchar_t drive[] = {root[0], L':', L'\0'};
  std::wstring directory(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetFullPathNameW(drive, static_cast<DWORD>(directory.size()), directory.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < directory.size()) {
      directory.resize(length);
      return pathFromSystem(directory);
    }
    directory.resize(length);
  }
}

Expected<std::vector<std::string>> Win32FileSystem::entriesFor(const std::string& directory,
                                                               const std::string& part) {
  const std::string path = directory.back() == '/' ? directory + part : directory + '/' + part;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileExW(systemPath(path).c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::vector<std::string>();
  FindClose(search);
  return std::vector<std::string>{utf8FromWide(entry.cFileName)};
}

std::size_t Win32FileSystem::lengthOf(std::string_view path) const {
  return wideLength(path);
}

// Windows 10 1607 and later tell whether long paths are enabled, by the
// system's policy, for a program whose manifest declares it aware of them.
bool Win32FileSystem::takesLongNames() const {
  using Query = BOOLEAN(WINAPI*)();
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlAreLongPathsEnabled")));
  return query != nullptr && query() != 0;
}

std::optional<FileIdentity> Win32FileSystem::identityOf(const std::string& path) {
  const HANDLE handle = CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity =
      GetFileType(handle) == FILE_TYPE_DISK ? identityOfHandle(handle) : std::nullopt;
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> Win32FileSystem::standardOutputFile() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return std::nullopt;
  if (GetFileType(output) != FILE_TYPE_DISK) return std::nullopt;
  return identityOfHandle(output);
}

Expected<std::unique_ptr<FileHandle>> Win32FileSystem::openForReading(const std::string& path) {
  return openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                  FileOperation::openForReading, "openForReading");
}

Expected<std::unique_ptr<FileHandle>> Win32FileSystem::openForWriting(const std::string& path) {
  static constexpr const char* kPlace = "openForWriting";
  constexpr FileOperation kOperation = FileOperation::openForWriting;
  // The catalog itself, opened for writing but never cut: what refuses it
  // (a directory, a read-only file, another program's lock) refuses the
  // run before anything is made.
  const std::wstring name = systemPath(path);
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return openingFailure(error, kOperation, kPlace, name);
    return createBeside(name, nullptr);
  }
  BY_HANDLE_FILE_INFORMATION old;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &old) ||
      old.nNumberOfLinks > 1) {
    // A device, a pipe, or a file other names share: written itself, as
    // replacing the last would part it from its other names.
    return std::unique_ptr<FileHandle>(std::make_unique<Win32FileHandle>(handle));
  }
  const std::wstring target = linkTarget(name, handle);
  CloseHandle(handle);
  return createBeside(target, &old);
}

}  // namespace feldo
