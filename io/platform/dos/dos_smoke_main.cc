// TEMPORARY: a smoke program for the DOS layer, until the shared core builds
// for DOS and the backend stands on this layer (then it goes, and
// tools/test-dos.sh tests FELDO.EXE itself).
//
//   SMOKE status mode report [words]
//
// Exercises the run time and the layer, writes what it learnt to the report
// file as name=value lines for tools/test-dos.sh to check, and ends with the
// status as ERRORLEVEL. Modes:
//   all    the command tail, screen, files, far memory, C++ run time, hooks
//   break  the hooks in place, waits up to 10 s for Ctrl-C or Ctrl-Break
//   askbreak  the same, asking DOS each tick whether a key waits
//   fill   writes the file named by the next word until its disk is full
//   nomem  allocates far blocks until DOS has none left, then frees them
//   fatal  the hooks in place, asks for more memory than the heap has
// A check that fails ends the program with status 99 ("fail=..." in the
// report); anything unexpected before the report is open, with 98.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_hooks.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"

namespace {

using namespace feldo::dos;

constexpr int kFailedCheck = 99;
constexpr int kNoReport = 98;

// The command tail at PSP:80h: its length, then the bytes, then CR.
std::string commandTail() {
  char psp[0x80];
  copyFromFar(psp, {0x80, pspSegment()}, sizeof psp);
  auto length = static_cast<unsigned char>(psp[0]);
  if (length > 126) length = 126;
  std::string tail(psp + 1, length);
  size_t end = tail.find('\r');
  if (end != std::string::npos) tail.resize(end);
  return tail;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> result;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end > at) result.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return result;
}

std::string hex(uint32_t value, int digits) {
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = "0123456789ABCDEF"[value & 15];
  return text;
}

std::string decimal(uint32_t value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

uint16_t parseNumber(std::string_view text) {
  uint16_t value = 0;
  for (char c : text) value = static_cast<uint16_t>(value * 10 + (c - '0'));
  return value;
}

// The report: name=value lines, CR LF ended.
class Report {
 public:
  explicit Report(const char* name) {
    Result created = createFile(name);
    if (!created.ok()) terminate(kNoReport);
    handle_ = created.value;
  }
  void line(std::string_view name, std::string_view value) {
    std::string text(name);
    text += '=';
    text += value;
    text += "\r\n";
    writeFile(handle_, text.data(), static_cast<uint16_t>(text.size()));
  }
  void check(bool good, const char* what) {
    if (good) return;
    line("fail", what);
    failed_ = true;
  }
  bool failed() const { return failed_; }
  void close() { closeFile(handle_); }

 private:
  Handle handle_ = 0;
  bool failed_ = false;
};

// A virtual call and a static object with a constructor and a destructor.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual int corners() const = 0;
};
class Square : public Shape {
 public:
  int corners() const override { return 4; }
};
class Triangle : public Shape {
 public:
  int corners() const override { return 3; }
};

struct StaticMark {
  StaticMark() : built(0x5A) {}
  // The bottom right cell, once main has returned: the exit list ran.
  ~StaticMark() { fillCells(24, 79, 1, cell('$', 0x2F)); }
  int built;
};
StaticMark staticMark;

void checkRuntime(Report& report) {
  report.check(staticMark.built == 0x5A, "static constructor");

  std::vector<Shape*> shapes;
  Square square;
  Triangle triangle;
  for (int i = 0; i < 100; ++i)
    shapes.push_back(i % 2 == 0 ? static_cast<Shape*>(&square) : &triangle);
  int corners = 0;
  for (const Shape* shape : shapes) corners += shape->corners();
  report.check(corners == 350, "virtual calls");

  std::string text = "abc";
  for (int i = 0; i < 10; ++i) text += text;
  report.check(text.size() == 3072 && text.compare(3069, 3, "abc") == 0, "string growth");
  report.check(text.find("cab", 1000) == 1001, "string find");

  // 64-bit arithmetic through the run time's helpers; volatile keeps the
  // compiler from working it out itself.
  volatile uint64_t big = 0x123456789ABCDEF0ull;
  volatile uint64_t divisor = 1000;
  volatile uint64_t wide = 0x100000003ull;
  volatile int shift = 36;
  volatile int64_t negative = -1234567890123ll;
  report.check(big / divisor == 1311768467463790ull && big % divisor == 320, "64-bit division");
  report.check(big / wide == 0x12345678ull && big % wide == 0x9ABCDEF0ull - 0x12345678ull * 3,
               "64-bit division by a 33-bit divisor");
  report.check(negative / 1000 == -1234567890 && negative % 1000 == -123, "64-bit signed division");
  report.check((big << shift) == 0xABCDEF0000000000ull && (big >> shift) == 0x1234567ull,
               "64-bit shifts");
  report.check((negative >> shift) == -18, "64-bit arithmetic shift");

  // Overlapping moves both ways against a byte-by-byte model; the run
  // time's memcpy goes four bytes at a time, so odd lengths and offsets.
  char bytes[40];
  char model[40];
  for (int i = 0; i < 40; ++i) bytes[i] = model[i] = static_cast<char>(i);
  memmove(bytes + 3, bytes, 31);
  for (int i = 30; i >= 0; --i) model[i + 3] = model[i];
  memmove(bytes, bytes + 5, 29);
  for (int i = 0; i < 29; ++i) model[i] = model[i + 5];
  bool same = true;
  for (int i = 0; i < 40; ++i) same = same && bytes[i] == model[i];
  report.check(same, "memmove");
  int first = 0;
  while (model[first] != model[20]) ++first;
  report.check(memchr(bytes, 39, 40) == bytes + 39 && memchr(bytes, 99, 40) == nullptr &&
                   memchr(bytes, model[20], 40) == bytes + first,
               "memchr");
  report.check(memcmp("abcd", "abce", 4) < 0 && memcmp("abcd", "abcd", 4) == 0, "memcmp");

  size_t before = heapBytesUnused();
  { std::vector<char> block(20000); }
  report.check(heapBytesUnused() == before, "heap given back");
  report.line("heap", decimal(static_cast<uint32_t>(before)));
}

void checkScreen(Report& report, const std::string& tail) {
  VideoState video = videoState();
  report.line("video", decimal(video.mode) + " " + decimal(video.columns));
  Cursor start = cursor();
  report.line("cursor_start",
              decimal(start.row) + " " + decimal(start.column) + " " + hex(start.shape, 4));
  // Rows 1 to 24 are the text window: 24 rows written, then scrolled up by
  // two, so that row 1 holds what row 3 held and rows 23 and 24 are blank.
  for (int row = 1; row <= 24; ++row) {
    std::string text = "row " + decimal(static_cast<uint32_t>(row));
    putCells(row, 0, text.data(), text.size(), static_cast<uint8_t>(0x07 + row % 8));
  }
  scrollRowsUp(1, 24, 2, cell(' ', 0x1E));
  const char kBanner[] = "feldo smoke";
  putCells(0, 0, kBanner, sizeof kBanner - 1, 0x1F);
  putCells(0, 20, tail.data(), tail.size(), 0x4E);
  report.check(cellAt(0, 0) == cell('f', 0x1F), "cell read back");
  placeCursor(12, 34);
  Cursor placed = cursor();
  report.check(placed.row == 12 && placed.column == 34, "cursor placed");
  setCursorShape(0x0607);
}

void checkFiles(Report& report) {
  std::vector<unsigned char> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  Result created = createFile("DATA.OUT");
  report.check(created.ok(), "create");
  Handle out = created.value;
  Result written = writeFile(out, bytes.data(), 1000);
  report.check(written.ok() && written.value == 1000, "write");
  Result info = deviceInformation(out);
  report.line("file_info", hex(info.value, 4));
  SeekResult seek = seekFile(out, 600, SeekOrigin::start);
  report.check(seek.ok() && seek.position == 600, "seek");
  report.check(truncateFile(out).ok(), "cut");
  report.check(seekFile(out, 0, SeekOrigin::end).position == 600, "cut length");
  report.check(closeFile(out).ok(), "close");
  report.check(!closeFile(out).ok(), "closed handle refused");

  Result opened = openFile("data.out", Access::read);
  report.check(opened.ok(), "open");
  std::vector<unsigned char> back(700);
  Result read = readFile(opened.value, back.data(), 700);
  report.check(read.ok() && read.value == 600, "read");
  report.check(memcmp(back.data(), bytes.data(), 600) == 0, "bytes read back");
  Result atEnd = readFile(opened.value, back.data(), 700);
  report.check(atEnd.ok() && atEnd.value == 0, "read at the end");
  closeFile(opened.value);

  Result missing = openFile("NOSUCH.TXT", Access::read);
  report.line("missing", decimal(missing.error));
  Result noPath = openFile("NODIR\\X.TXT", Access::read);
  report.line("no_path", decimal(noPath.error));
  report.line("stdout_info", hex(deviceInformation(kStandardOutput).value, 4));
  Result nul = openFile("NUL", Access::write);
  report.line("nul_info", hex(deviceInformation(nul.value).value, 4));
  closeFile(nul.value);

  char canonical[kTrueNameBytes];
  report.check(trueName("data.out", canonical).ok(), "true name");
  report.line("true_name", canonical);
  report.line("drive", decimal(currentDrive()));
  char directory[kDirectoryBytes];
  report.check(currentDirectory(0, directory).ok(), "directory");
  report.line("directory", directory);
  DosVersion version = dosVersion();
  report.line("dos", decimal(version.major) + "." + decimal(version.minor));
}

void checkFarMemory(Report& report) {
  // A line buffer of 32,767 bytes and two file buffers, beyond the data
  // group.
  FarAllocation line = allocateFar(32767);
  FarAllocation input = allocateFar(32768);
  FarAllocation output = allocateFar(32768);
  report.check(line.ok() && input.ok() && output.ok(), "far blocks");
  report.check(line.block.segment > dataSegment() && input.block.segment != line.block.segment,
               "far blocks beyond the data group");
  fillFar(line.block.at(0), 'x', 32767);
  copyToFar(line.block.at(32760), "abcdefg", 7);
  char back[8] = {};
  copyFromFar(back, line.block.at(32759), 8);
  report.check(std::string_view(back, 8) == "xabcdefg", "far copies");
  report.check(findFar(line.block.at(100), 'c', 32667) == 32762, "far search");
  selectFar(line.block.segment);
  FarByte* bytes = farBytes(0);
  bytes[5] = 'Q';
  unsigned sum = 0;
  for (uint16_t i = 0; i < 32767; ++i) sum += bytes[i];
  report.check(sum == 32760u * 'x' + 'Q' - 'x' + ('a' + 'g') * 7 / 2, "far bytes through GS");

  // DOS reading and writing far buffers directly.
  Result created = createFile("FAR.OUT");
  report.check(writeFileFar(created.value, line.block.at(0), 32767).value == 32767, "far write");
  closeFile(created.value);
  Result opened = openFile("FAR.OUT", Access::read);
  report.check(readFileFar(opened.value, input.block.at(0), 32768).value == 32767, "far read");
  closeFile(opened.value);
  copyFromFar(back, input.block.at(32759), 8);
  report.check(std::string_view(back, 8) == "xabcdefg", "far read's bytes");
  freeFar(output.block);
  freeFar(input.block);
  freeFar(line.block);
}

// The vectors the hooks take, as found: the same in every run of a session
// unless a run left one of its own behind.
void reportVectors(Report& report) {
  std::string text;
  for (uint8_t number : {0x1C, 0x23, 0x24}) {
    FarAddress vector = interruptVector(number);
    text += hex(vector.segment, 4) + ":" + hex(vector.offset, 4) + " ";
  }
  text.pop_back();
  report.line("vectors", text);
}

// The hooks in place for 12 ticks (0.66 s), the screen drawn by
// checkScreen meanwhile; then the banner says the run is done.
void checkHooks(Report& report) {
  installHooks();
  report.check(hooksInstalled(), "hooks installed");
  // The BIOS tick count at 0040:006C against the hook's own.
  uint16_t biosStart;
  copyFromFar(&biosStart, {0x6C, 0x40}, 2);
  uint16_t biosNow = biosStart;
  while (static_cast<uint16_t>(biosNow - biosStart) < 12) copyFromFar(&biosNow, {0x6C, 0x40}, 2);
  report.check(timerTicks() >= 11, "timer ticks counted");
  report.check(!takeBreak(), "no break yet");
  report.check(takeCriticalError().kind == CriticalKind::none, "no critical error yet");
  // DOSBox raises no critical error of its own: the handler is called as
  // DOS would call it, with AH's allowed answers and the code in DI.
  struct Critical {
    uint8_t details;
    uint16_t code;
    uint8_t answer;
    CriticalKind kind;
  };
  // Fail allowed (bit 3): Fail; only Ignore (bit 5): Ignore; neither: Fail.
  const Critical kCriticals[] = {{0x39, 0x0002, 3, CriticalKind::driveNotReady},
                                 {0x21, 0x0000, 0, CriticalKind::writeProtected},
                                 {0x00, 0x000B, 3, CriticalKind::unreadableMedia}};
  for (const Critical& critical : kCriticals) {
    uint16_t ax = static_cast<uint16_t>(critical.details << 8);
    asm volatile("int $0x24" : "+a"(ax) : "D"(critical.code) : "memory");
    CriticalError taken = takeCriticalError();
    report.check(static_cast<uint8_t>(ax) == critical.answer, "critical error's answer");
    report.check(taken.kind == critical.kind && taken.code == critical.code &&
                     taken.details == critical.details,
                 "critical error noted");
  }
  report.check(takeCriticalError().kind == CriticalKind::none, "critical error taken once");
  report.check(criticalKind(0) == CriticalKind::writeProtected &&
                   criticalKind(2) == CriticalKind::driveNotReady &&
                   criticalKind(0x0B) == CriticalKind::unreadableMedia,
               "critical kinds");
  const char kDone[] = "smoke done ";
  putCells(0, 0, kDone, sizeof kDone - 1, 0x2F);
}

// Waits up to 10 s (182 ticks) for Ctrl-C or Ctrl-Break, and says how it
// came: as a key in the BIOS keyboard buffer ("key") or through INT 23h
// ("dos"). With `ask`, each tick also asks DOS whether a key waits
// (AH=0Bh), where DOS looks for Ctrl-C itself.
void waitForBreak(Report& report, bool ask) {
  installHooks();
  uint16_t lastTick = timerTicks();
  while (timerTicks() < 182) {
    std::optional<uint16_t> key = peekKey();
    bool breakKey = key && (*key == kCtrlCKey || *key == kCtrlBreakKey);
    if (takeBreak()) {
      report.line("break", breakKey ? "key" : "dos");
      return;
    }
    if (ask && timerTicks() != lastTick) {
      lastTick = timerTicks();
      asm volatile("int $0x21" : : "a"(0x0B00) : "memory");
    }
  }
  report.line("break", "none");
}

void fill(Report& report, const char* name) {
  Result created = createFile(name);
  report.check(created.ok(), "create on the full disk");
  std::vector<char> block(16384, 'F');
  uint32_t total = 0;
  Result written;
  do {
    written = writeFile(created.value, block.data(), 16384);
    total += written.value;
  } while (written.ok() && written.value == 16384);
  report.line("filled", decimal(total));
  report.line("fill_error", decimal(written.error));
  report.check(closeFile(created.value).ok(), "close on the full disk");
}

void exhaustFarMemory(Report& report) {
  std::vector<FarBlock> blocks;
  FarAllocation next;
  while ((next = allocateFar(32768)).ok()) blocks.push_back(next.block);
  report.line("far_blocks", decimal(static_cast<uint32_t>(blocks.size())));
  report.line("far_error", decimal(next.error));
  for (const FarBlock& block : blocks) freeFar(block);
  report.check(allocateFar(32768).ok(), "far memory given back");
}

}  // namespace

int main(int, char**) {
  std::string tail = commandTail();
  std::vector<std::string> arguments = words(tail);
  if (arguments.size() < 3) terminate(kNoReport);
  Report report(arguments[2].c_str());
  report.line("tail", "[" + tail + "]");
  reportVectors(report);
  const std::string& mode = arguments[1];
  if (mode == "all") {
    checkRuntime(report);
    checkScreen(report, tail);
    checkFiles(report);
    checkFarMemory(report);
    checkHooks(report);
  } else if (mode == "break" || mode == "askbreak") {
    waitForBreak(report, mode == "askbreak");
  } else if (mode == "fill" && arguments.size() > 3) {
    fill(report, arguments[3].c_str());
  } else if (mode == "nomem") {
    exhaustFarMemory(report);
  } else if (mode == "fatal") {
    // Out of memory with the hooks in place: the run time's end takes them
    // out.
    installHooks();
    report.close();
    std::vector<char> tooMuch;
    tooMuch.reserve(70000);
  } else {
    report.check(false, "mode");
  }
  report.line("end", "ok");
  report.close();
  // The hooks, if in place, go on the way out.
  return report.failed() ? kFailedCheck : parseNumber(arguments[0]);
}
