// The C++ run time of the DOS build: the heap behind operator new, the exit
// list behind static destructors, the ends of the error paths libstdc++'s
// headers call (this build has no exceptions: each ends the program), and
// std::string's members, which libstdc++'s headers leave to its library.

#include "io/platform/dos/dos_runtime.h"

#include <new>
#include <string>

// Laid out by dos_program.ld and dos_start.S.
// The names the linker script and the assembly code give.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
extern char __dos_heap_start[];
// Set by start-up: below the stack, at the data group's top.
extern char* __dos_heap_limit;
extern uint16_t __dos_psp_segment;
// In the code segment: read through CS.
extern uint16_t __dos_data_segment;
}

// NOLINTEND(readability-identifier-naming)
namespace feldo::dos {

namespace {

void (*exitCleanup)() = nullptr;

// Static destructors, registered by __cxa_atexit as constructors finish.
struct ExitEntry {
  void (*function)(void*);
  void* argument;
};
constexpr int kMostExitEntries = 32;
ExitEntry exitEntries[kMostExitEntries];
int exitEntryCount = 0;
bool exiting = false;

void writeError(const char* text, size_t length) {
  uint16_t ignored;
  asm volatile("int $0x21"
               : "=a"(ignored)
               : "a"(uint16_t{0x4000}), "b"(uint16_t{2}), "c"(static_cast<uint16_t>(length)),
                 "d"(text)
               : "memory", "cc");
}

// A first-fit heap of blocks, each led by its size in bytes (header
// included, a multiple of 4) with bit 0 set while in use. Free neighbours
// merge as a search walks over them; the top block given back lowers the
// top, so that memory freed in reverse order is whole again.
constexpr uint32_t kUsed = 1;
constexpr size_t kHeader = sizeof(uint32_t);
char* heapTop = __dos_heap_start;

uint32_t& sizeField(char* block) {
  return *reinterpret_cast<uint32_t*>(block);
}

void* allocate(size_t bytes) {
  if (bytes > 0xFFF0) return nullptr;
  uint32_t need = static_cast<uint32_t>((bytes + kHeader + 3) & ~size_t{3});
  for (char* block = __dos_heap_start; block < heapTop;) {
    uint32_t size = sizeField(block);
    if ((size & kUsed) == 0) {
      for (char* next = block + size; next < heapTop && (sizeField(next) & kUsed) == 0;
           next = block + size) {
        size += sizeField(next);
      }
      if (block + size == heapTop) {
        // A free run up to the top: the top comes down to its start.
        heapTop = block;
        break;
      }
      if (size >= need) {
        if (size - need >= 2 * kHeader) {
          sizeField(block + need) = size - need;
          size = need;
        }
        sizeField(block) = size | kUsed;
        return block + kHeader;
      }
      sizeField(block) = size;
    }
    block += size & ~kUsed;
  }
  if (static_cast<size_t>(__dos_heap_limit - heapTop) < need) return nullptr;
  char* block = heapTop;
  sizeField(block) = need | kUsed;
  heapTop += need;
  return block + kHeader;
}

void release(void* pointer) {
  if (pointer == nullptr) return;
  char* block = static_cast<char*>(pointer) - kHeader;
  uint32_t size = sizeField(block) & ~kUsed;
  if (block + size == heapTop) {
    heapTop = block;
  } else {
    sizeField(block) = size;
  }
}

void* allocateOrEnd(size_t bytes) {
  void* pointer = allocate(bytes);
  if (pointer == nullptr) fatal("out of memory", kExitOutOfMemory);
  return pointer;
}

}  // namespace

uint16_t pspSegment() {
  return __dos_psp_segment;
}

uint16_t dataSegment() {
  uint16_t segment;
  asm("movw %%cs:__dos_data_segment, %0" : "=r"(segment));
  return segment;
}

void setExitCleanup(void (*cleanup)()) {
  exitCleanup = cleanup;
}

void exitProgram(int status) {
  // A destructor that ends the program itself skips the rest of the list.
  if (!exiting) {
    exiting = true;
    while (exitEntryCount > 0) {
      const ExitEntry& entry = exitEntries[--exitEntryCount];
      entry.function(entry.argument);
    }
  }
  if (exitCleanup != nullptr) {
    void (*cleanup)() = exitCleanup;
    exitCleanup = nullptr;
    cleanup();
  }
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | (status & 0xFF))));
  __builtin_unreachable();
}

void fatal(const char* message, int status) {
  writeError("feldo: ", 7);
  writeError(message, __builtin_strlen(message));
  writeError("\r\n", 2);
  exitProgram(status);
}

size_t heapBytesUnused() {
  return static_cast<size_t>(__dos_heap_limit - heapTop);
}

}  // namespace feldo::dos

using feldo::dos::fatal;
using feldo::dos::kExitInternalError;
using feldo::dos::kExitOutOfMemory;

// The C++ ABI's names.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

void* __dso_handle = nullptr;

// Clang's own calls to the C++ ABI (this one, for each static object with a
// destructor) pass their arguments on the stack whatever -mregparm says;
// the functions it hands over take theirs as the rest of the program does.
__attribute__((regparm(0))) int __cxa_atexit(void (*function)(void*), void* argument,
                                             void* /*dso*/) {
  using feldo::dos::exitEntries;
  using feldo::dos::exitEntryCount;
  if (exitEntryCount == feldo::dos::kMostExitEntries) return -1;
  exitEntries[exitEntryCount++] = {function, argument};
  return 0;
}

void __cxa_pure_virtual() {
  fatal("pure virtual call", kExitInternalError);
}

void abort() {
  fatal("aborted", kExitInternalError);
}

}  // extern "C"

// NOLINTEND(readability-identifier-naming)
void* operator new(size_t bytes) {
  return feldo::dos::allocateOrEnd(bytes);
}
void* operator new[](size_t bytes) {
  return feldo::dos::allocateOrEnd(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return feldo::dos::allocate(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
  return feldo::dos::allocate(bytes);
}
void operator delete(void* pointer) noexcept {
  feldo::dos::release(pointer);
}
void operator delete[](void* pointer) noexcept {
  feldo::dos::release(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
  feldo::dos::release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
  feldo::dos::release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
  feldo::dos::release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
  feldo::dos::release(pointer);
}

// Where libstdc++'s headers would throw, by libstdc++'s names.
// NOLINTBEGIN(readability-identifier-naming)
namespace std {
// The tag of the forms of new that give nullptr; the library defines it.
const nothrow_t nothrow{};

void __throw_bad_alloc() {
  fatal("out of memory", kExitOutOfMemory);
}
void __throw_bad_array_new_length() {
  fatal("out of memory", kExitOutOfMemory);
}
void __throw_length_error(const char*) {
  fatal("out of memory", kExitOutOfMemory);
}
void __throw_logic_error(const char* what) {
  fatal(what, kExitInternalError);
}
void __throw_out_of_range(const char* what) {
  fatal(what, kExitInternalError);
}
void __throw_out_of_range_fmt(const char* what, ...) {
  fatal(what, kExitInternalError);
}
void __throw_invalid_argument(const char* what) {
  fatal(what, kExitInternalError);
}
void __throw_bad_function_call() {
  fatal("bad function call", kExitInternalError);
}
}  // namespace std

// NOLINTEND(readability-identifier-naming)
// libstdc++'s headers declare these members extern, for its library.
template class std::basic_string<char>;
