// Overflows that a hardened build must stop, each run on its own:
//   hardening_probe copy      a fortified copy past the end of an array
//   hardening_probe stack     a write past a local array, found on return
//   hardening_probe in-bounds the same calls within bounds, which must pass
// The sizes pass through opaque() so that the compiler cannot prove the
// overflow: it would warn, or leave the check out.
#include <cstdio>
#include <cstring>

namespace {

std::size_t opaque(std::size_t n) {
  asm volatile("" : "+r"(n));
  return n;
}

// Makes the bytes count, so that the copy into them is kept.
void use(const char* bytes) {
  asm volatile("" : : "r"(bytes) : "memory");
}

__attribute__((noinline)) void copyInto8(std::size_t n) {
  static const char source[64] = {};
  char target[8];
  std::memcpy(target, source, opaque(n));
  use(target);
}

__attribute__((noinline)) void fill(char* to, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<char>(opaque(i));
}

__attribute__((noinline)) void fillLocal8(std::size_t n) {
  char local[8];
  fill(local, opaque(n));
  use(local);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::size_t overflow = 64;
  if (std::strcmp(argv[1], "copy") == 0) {
    copyInto8(overflow);
  } else if (std::strcmp(argv[1], "stack") == 0) {
    fillLocal8(overflow);
  } else if (std::strcmp(argv[1], "in-bounds") == 0) {
    copyInto8(8);
    fillLocal8(8);
  } else {
    return 2;
  }
  std::puts("not stopped");
  return 0;
}
