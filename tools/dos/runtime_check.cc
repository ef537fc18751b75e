// RTCHECK.EXE, the run time's own check for tools/test-dos.sh: what the DOS
// build's run time and libcalls give every program (static constructors
// and destructors, virtual calls, std::string and std::vector over the
// heap, the 64-bit helpers, the mem* functions) and the critical-error
// handler's answers, which FELDO.EXE's runs reach only in part.
//
//   RTCHECK REPORT
//
// Writes name=value lines to REPORT ("fail=..." for a check that fails, "end=ok"
// last) and ends with status 0, or 99 when a check failed.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/platform/dos/dos_far_memory.h"
#include "io/platform/dos/dos_hooks.h"
#include "io/platform/dos/dos_runtime.h"
#include "io/platform/dos/dos_services.h"
#include "tools/dos/program_support.h"

namespace {

using namespace feldo::dos;

constexpr int kFailedCheck = 99;
constexpr int kNoReport = 98;

std::string decimal(uint32_t value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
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

// The critical-error handler's answers by what DOS allows (INT 24h's AH),
// with the hooks in place.
void checkCriticalAnswers(Report& report) {
  installHooks();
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
  removeHooks();
}

}  // namespace

int main(int, char**) {
  char tail[128];
  char* words[1] = {};
  if (feldo::dos::program::commandWords(tail, words, 1) != 1) terminate(kNoReport);
  Report report(words[0]);
  checkRuntime(report);
  checkCriticalAnswers(report);
  report.line("end", "ok");
  report.close();
  return report.failed() ? kFailedCheck : 0;
}
