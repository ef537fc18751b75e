// The functions the compiler calls by name: memory and string primitives
// and the 64-bit arithmetic the 386 has no instruction for. Debian's i386
// libgcc and compiler-rt are 32-bit code that misexecutes in real mode, so
// the DOS build has its own. This file is built without LTO: the calls to
// these functions appear only when LTO's code generator runs, after it would
// have dropped their definitions as unused.
//
// ES equals DS throughout the program, so the string instructions work on
// plain pointers; every offset is below 64 KB, so the 16-bit SI/DI/CX the
// real-mode forms use hold the whole pointer.

#include <cstddef>
#include <cstdint>

// The names the compiler calls.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* result = destination;
  size_t rest = count & 3;
  count >>= 2;
  asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
               : "+D"(destination), "+S"(source), "+c"(count)
               : "r"(rest)
               : "memory");
  return result;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to <= from || to >= from + count) return memcpy(destination, source, count);
  // Overlapping with the destination above: backwards, a byte at a time.
  to += count - 1;
  from += count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* result = destination;
  uint32_t pattern = static_cast<unsigned char>(value) * 0x01010101u;
  size_t rest = count & 3;
  count >>= 2;
  asm volatile("rep stosl\n\tmovl %3, %%ecx\n\trep stosb"
               : "+D"(destination), "+c"(count)
               : "a"(pattern), "r"(rest)
               : "memory");
  return result;
}

int memcmp(const void* left, const void* right, size_t count) {
  if (count == 0) return 0;
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  // After REPE CMPSB both point one past the first pair that differs (or
  // the last pair).
  asm volatile("repe cmpsb" : "+S"(a), "+D"(b), "+c"(count) : : "memory", "cc");
  return static_cast<int>(a[-1]) - static_cast<int>(b[-1]);
}

// What the optimizer makes of memcmp(...) == 0 on a Linux target.
int bcmp(const void* left, const void* right, size_t count) {
  return memcmp(left, right, count);
}

void* memchr(const void* block, int value, size_t count) {
  if (count == 0) return nullptr;
  const auto* p = static_cast<const unsigned char*>(block);
  bool found;
  asm volatile("repne scasb"
               : "+D"(p), "+c"(count), "=@ccz"(found)
               : "a"(static_cast<unsigned char>(value))
               : "memory");
  return found ? const_cast<unsigned char*>(p - 1) : nullptr;
}

size_t strlen(const char* text) {
  const char* p = text;
  size_t count = 0xFFFF;
  asm volatile("repne scasb" : "+D"(p), "+c"(count) : "a"(0) : "memory", "cc");
  return static_cast<size_t>(p - text) - 1;
}

char* strchr(const char* text, int value) {
  for (;; ++text) {
    if (*text == static_cast<char>(value)) return const_cast<char*>(text);
    if (*text == '\0') return nullptr;
  }
}

int strcmp(const char* left, const char* right) {
  while (*left != '\0' && *left == *right) {
    ++left;
    ++right;
  }
  return static_cast<unsigned char>(*left) - static_cast<unsigned char>(*right);
}

char* strcpy(char* to, const char* from) {
  return static_cast<char*>(memcpy(to, from, strlen(from) + 1));
}

char* strcat(char* to, const char* from) {
  memcpy(to + strlen(to), from, strlen(from) + 1);
  return to;
}

// 64-bit division: two DIVs when the divisor fits 32 bits (file sizes and
// counts divided by small numbers), else shift and subtract.
static uint64_t divideUnsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  auto high = static_cast<uint32_t>(dividend >> 32);
  auto low = static_cast<uint32_t>(dividend);
  if ((divisor >> 32) == 0) {
    auto d = static_cast<uint32_t>(divisor);
    uint32_t quotientHigh = high / d;
    uint32_t rest = high % d;
    uint32_t quotientLow;
    asm("divl %[d]" : "=a"(quotientLow), "+d"(rest) : "a"(low), [d] "rm"(d) : "cc");
    if (remainder != nullptr) *remainder = rest;
    return (static_cast<uint64_t>(quotientHigh) << 32) | quotientLow;
  }
  uint64_t quotient = 0;
  uint64_t rest = 0;
  for (int bit = 0; bit < 64; ++bit) {
    rest = (rest << 1) | (dividend >> 63);
    dividend <<= 1;
    quotient <<= 1;
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= 1;
    }
  }
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}

uint64_t __udivdi3(uint64_t a, uint64_t b) {
  return divideUnsigned(a, b, nullptr);
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
  uint64_t rest;
  divideUnsigned(a, b, &rest);
  return rest;
}

static uint64_t magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

int64_t __divdi3(int64_t a, int64_t b) {
  uint64_t quotient = divideUnsigned(magnitude(a), magnitude(b), nullptr);
  return static_cast<int64_t>((a < 0) != (b < 0) ? 0 - quotient : quotient);
}

int64_t __moddi3(int64_t a, int64_t b) {
  uint64_t rest;
  divideUnsigned(magnitude(a), magnitude(b), &rest);
  return static_cast<int64_t>(a < 0 ? 0 - rest : rest);
}

// Shifts by a variable count, written on the 32-bit halves (a 64-bit shift
// here would call these very functions).
union Halves {
  uint64_t whole;
  struct {
    uint32_t low;
    uint32_t high;
  } part;
};

uint64_t __ashldi3(uint64_t value, int count) {
  Halves h{value};
  if (count >= 32) {
    h.part.high = h.part.low << (count - 32);
    h.part.low = 0;
  } else if (count != 0) {
    h.part.high = (h.part.high << count) | (h.part.low >> (32 - count));
    h.part.low <<= count;
  }
  return h.whole;
}

uint64_t __lshrdi3(uint64_t value, int count) {
  Halves h{value};
  if (count >= 32) {
    h.part.low = h.part.high >> (count - 32);
    h.part.high = 0;
  } else if (count != 0) {
    h.part.low = (h.part.low >> count) | (h.part.high << (32 - count));
    h.part.high >>= count;
  }
  return h.whole;
}

int64_t __ashrdi3(int64_t value, int count) {
  Halves h{static_cast<uint64_t>(value)};
  auto high = static_cast<int32_t>(h.part.high);
  if (count >= 32) {
    h.part.low = static_cast<uint32_t>(high >> (count - 32));
    h.part.high = static_cast<uint32_t>(high >> 31);
  } else if (count != 0) {
    h.part.low = (h.part.low >> count) | (h.part.high << (32 - count));
    h.part.high = static_cast<uint32_t>(high >> count);
  }
  return static_cast<int64_t>(h.whole);
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
