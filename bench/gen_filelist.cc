// gen_filelist: writes a made-up BBS file list of a given size to standard output.
//
//   gen_filelist SIZE SEED > out.lst
//
// SIZE is a byte count, optionally followed by K, M or G (powers of 1024; a trailing
// "B" or "iB" is accepted too: 10M, 10MB, 10MiB). SEED is an unsigned integer; the
// same SIZE and SEED always give the same bytes. The output is exactly SIZE bytes.
//
// Layout of every line, by column:
//   entry line:        name left-justified in 1-12 (8.3 names), size right-justified
//                      ending in column 22, date MM-DD-YY in 25-32, description from 35
//   continuation line: 34 blanks, then more description from column 35
// About a third of the entries are followed by one to three continuation lines. Lines
// are at most 79 bytes before their CR LF; there is no Ctrl-Z, no NUL, no tab, and
// every byte is printable ASCII.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and good enough to make varied text.
struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n), n > 0 (the bias is far too small to matter here).
  std::uint32_t below(std::uint32_t n) {
    return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
  }
};

struct Word {
  const char* text;
  std::size_t len;
};

std::vector<Word> makeWords(const char* const* list, std::size_t n) {
  std::vector<Word> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back({list[i], std::strlen(list[i])});
  return out;
}

const char* const kSyllables[] = {
    "AR",  "BA",  "BIT", "BLU", "CAL", "CAT", "CHK", "COM", "CY",  "DAT",  "DE",   "DIR",
    "DOS", "DR",  "ED",  "EGA", "FAX", "FIX", "FON", "GA",  "GIF", "HD",   "HEX",  "KEY",
    "KO",  "LAB", "LO",  "MA",  "MEM", "MOD", "NET", "NO",  "OR",  "PAK",  "PC",   "PIX",
    "QU",  "RA",  "RIP", "SAV", "SCR", "SH",  "SOL", "SPK", "TAG", "TE",   "TRI",  "TX",
    "UN",  "VGA", "VIR", "WIN", "WO",  "XE",  "ZAP", "ZO",  "BBS", "DOOR", "MENU", "TREK",
};

// Extensions with weights: archives dominate a file area.
struct Ext {
  const char* text;
  int weight;
};
const Ext kExts[] = {
    {"ZIP", 60}, {"ARJ", 8}, {"LZH", 5}, {"EXE", 6}, {"TXT", 7}, {"COM", 2},
    {"DOC", 3},  {"GIF", 4}, {"ZOO", 1}, {"PAK", 1}, {"LST", 1}, {"1ST", 1},
};

const char* const kWords[] = {
    "a",         "and",         "for",       "with",        "of",          "the",
    "to",        "in",          "on",        "by",          "or",          "v1.0",
    "v2.1",      "v3.5",        "1.12",      "4.0",         "-",           "-",
    "/",         "utility",     "program",   "game",        "door",        "editor",
    "viewer",    "shell",       "menu",      "system",      "BBS",         "sysop",
    "users",     "online",      "offline",   "mail",        "QWK",         "packets",
    "ANSI",      "RIP",         "VGA",       "EGA",         "CGA",         "SVGA",
    "Hercules",  "mono",        "color",     "graphics",    "sound",       "Sound",
    "Blaster",   "AdLib",       "speaker",   "MIDI",        "MOD",         "music",
    "player",    "disk",        "floppy",    "hard",        "drive",       "cache",
    "memory",    "XMS",         "EMS",       "TSR",         "pop-up",      "hot",
    "key",       "mouse",       "joystick",  "keyboard",    "printer",     "laser",
    "dot",       "matrix",      "labels",    "fonts",       "screen",      "saver",
    "text",      "files",       "file",      "archive",     "archives",    "compressor",
    "tester",    "scanner",     "virus",     "signatures",  "update",      "shareware",
    "freeware",  "registered",  "version",   "demo",        "episode",     "levels",
    "players",   "multi-node",  "FOSSIL",    "required",    "needs",       "386",
    "286",       "486",         "8086",      "640K",        "1 MB",        "2 MB",
    "4 MB",      "coprocessor", "modem",     "2400",        "9600",        "14.4k",
    "28.8k",     "baud",        "terminal",  "dialer",      "scripts",     "ZMODEM",
    "protocol",  "transfer",    "upload",    "download",    "ratio",       "time",
    "bank",      "trivia",      "quiz",      "chess",       "checkers",    "poker",
    "blackjack", "solitaire",   "space",     "trading",     "adventure",   "role-playing",
    "dungeon",   "arcade",      "shooter",   "puzzle",      "blocks",      "strategy",
    "war",       "empire",      "league",    "inter-BBS",   "scores",      "bulletin",
    "daily",     "weekly",      "news",      "statistics",  "callers",     "report",
    "generator", "log",         "analyzer",  "database",    "search",      "sort",
    "index",     "catalog",     "directory", "tree",        "lister",      "copy",
    "move",      "delete",      "undelete",  "recover",     "lost",        "clusters",
    "backup",    "restore",     "format",    "diagnostics", "benchmark",   "test",
    "info",      "setup",       "install",   "config",      "batch",       "tools",
    "library",   "source",      "code",      "Pascal",      "C",           "assembler",
    "BASIC",     "routines",    "examples",  "docs",        "tutorial",    "guide",
    "hints",     "tips",        "FAQ",       "list",        "collection",  "recipes",
    "jokes",     "taglines",    "clip",      "art",         "images",      "pictures",
    "slide",     "show",        "paint",     "draw",        "fractal",     "Mandelbrot",
    "3D",        "calendar",    "planner",   "address",     "book",        "checkbook",
    "finance",   "loan",        "tax",       "spelling",    "checker",     "dictionary",
    "thesaurus", "word",        "processor", "outline",     "notes",       "pad",
    "clock",     "alarm",       "timer",     "scheduler",   "events",      "maintenance",
    "fast",      "small",       "tiny",      "full-screen", "menu-driven", "easy",
    "new",       "improved",    "fixed",     "bugs",        "patch",       "support",
    "great",     "classic",     "deluxe",    "plus",        "pro",
};

const char* const kMonths[] = {"01", "02", "03", "04", "05", "06",
                               "07", "08", "09", "10", "11", "12"};

class Generator {
 public:
  Generator(std::uint64_t seed, std::FILE* out)
      : rng_{seed},
        out_(out),
        words_(makeWords(kWords, sizeof kWords / sizeof *kWords)),
        syll_(makeWords(kSyllables, sizeof kSyllables / sizeof *kSyllables)) {
    for (const Ext& e : kExts) extTotal_ += e.weight;
    buf_.resize(kBufSize);
  }

  // Writes exactly `size` bytes; returns false on a write error.
  bool run(std::uint64_t size) {
    std::uint64_t left = size;
    int pendingCont = 0;
    // Normal lines are at most 81 bytes; stop them while there is room to end well.
    while (left > 120) {
      std::size_t n;
      if (pendingCont > 0) {
        n = contLine(kMaxDesc);
        --pendingCont;
      } else {
        n = entryLine(kMaxDesc);
        std::uint32_t r = rng_.below(300);  // a third get continuation lines
        pendingCont = r < 60 ? 1 : r < 90 ? 2 : r < 100 ? 3 : 0;
      }
      left -= n;
      if (!flushIfFull()) return false;
    }
    finishExactly(static_cast<std::size_t>(left), pendingCont > 0);
    return flush();
  }

 private:
  static constexpr std::size_t kBufSize = 8u << 20;
  static constexpr std::size_t kMaxDesc = 45;  // description ends by column 79

  char* at() { return buf_.data() + used_; }

  bool flushIfFull() { return used_ + 4096 <= kBufSize || flush(); }

  bool flush() {
    if (used_ == 0) return true;
    std::size_t w = std::fwrite(buf_.data(), 1, used_, out_);
    bool ok = w == used_;
    used_ = 0;
    return ok;
  }

  void put(const char* s, std::size_t n) {
    std::memcpy(at(), s, n);
    used_ += n;
  }
  void blanks(std::size_t n) {
    std::memset(at(), ' ', n);
    used_ += n;
  }

  // Description of length in [lo, hi] (hi <= kMaxDesc) from the word list, exact when
  // exact is set (padded with a blank-free filler word at the end). Returns its length.
  // An entry's description starts with a capital, half of the time with a product
  // name ("Zapdir 2.3 - ..."); a continuation line's just goes on in lower case.
  std::size_t description(std::size_t lo, std::size_t hi, bool exact, bool entry) {
    std::size_t target = lo + rng_.below(static_cast<std::uint32_t>(hi - lo + 1));
    std::size_t len = 0;
    char* d = at();
    bool capital = entry;
    if (entry && target >= 24 && rng_.below(2) == 0) {
      for (int k = 0, parts = 2 + static_cast<int>(rng_.below(2)); k < parts; ++k) {
        const Word& s = syll_[rng_.below(static_cast<std::uint32_t>(syll_.size()))];
        for (std::size_t i = 0; i < s.len; ++i, ++len)
          d[len] = static_cast<char>(len == 0 || s.text[i] < 'A' ? s.text[i] : s.text[i] + 32);
      }
      if (rng_.below(3) != 0) {
        d[len++] = ' ';
        d[len++] = static_cast<char>('1' + rng_.below(5));
        d[len++] = '.';
        d[len++] = static_cast<char>('0' + rng_.below(10));
      }
      std::memcpy(d + len, " -", 2);
      len += 2;
      capital = false;
    }
    for (int misses = 0; misses < 4;) {
      const Word& w = words_[rng_.below(static_cast<std::uint32_t>(words_.size()))];
      std::size_t need = (len ? 1 : 0) + w.len;
      if (len + need > target) {
        ++misses;
        continue;
      }
      if (len) d[len++] = ' ';
      std::memcpy(d + len, w.text, w.len);
      if (capital && d[len] >= 'a' && d[len] <= 'z') d[len] -= 32;
      capital = false;
      len += w.len;
    }
    if (len == 0 || exact) {
      // Fill up to the target with a made-up product name, so lengths come out exact.
      while (len < target) {
        if (len && len + 1 < target) d[len++] = ' ';
        const Word& s = syll_[rng_.below(static_cast<std::uint32_t>(syll_.size()))];
        std::size_t n = s.len < target - len ? s.len : target - len;
        std::memcpy(d + len, s.text, n);
        len += n;
      }
    }
    used_ += len;
    return len;
  }

  void crlf() {
    char* p = at();
    p[0] = '\r';
    p[1] = '\n';
    used_ += 2;
  }

  // The 34 bytes of columns 1 to 34 of an entry line.
  void entryFields() {
    char* p = at();
    std::memset(p, ' ', 34);
    // Name: 3 to 8 characters from syllables and digits, a dot, an extension.
    std::size_t baseLen = 3 + rng_.below(6);
    std::size_t n = 0;
    while (n < baseLen) {
      if (n >= 2 && rng_.below(4) == 0) {
        p[n++] = static_cast<char>('0' + rng_.below(10));
        continue;
      }
      const Word& s = syll_[rng_.below(static_cast<std::uint32_t>(syll_.size()))];
      for (std::size_t i = 0; i < s.len && n < baseLen; ++i) p[n++] = s.text[i];
    }
    const char* ext = kExts[0].text;
    int r = static_cast<int>(rng_.below(static_cast<std::uint32_t>(extTotal_)));
    for (const Ext& e : kExts) {
      if (r < e.weight) {
        ext = e.text;
        break;
      }
      r -= e.weight;
    }
    p[n++] = '.';
    std::memcpy(p + n, ext, 3);
    // Size: log-spread from about 200 bytes to a few megabytes, ending in column 22.
    std::uint64_t size = 200 + rng_.below(800);
    for (std::uint32_t k = rng_.below(5); k > 0; --k) size = size * (4 + rng_.below(7));
    if (size > 99999999) size = 99999999;
    char* q = p + 22;
    do {
      *--q = static_cast<char>('0' + size % 10);
      size /= 10;
    } while (size);
    // Date MM-DD-YY in columns 25 to 32, 1985 to 1999.
    char* dt = p + 24;
    std::memcpy(dt, kMonths[rng_.below(12)], 2);
    unsigned day = 1 + rng_.below(28), year = 85 + rng_.below(15);
    dt[2] = '-';
    dt[3] = static_cast<char>('0' + day / 10);
    dt[4] = static_cast<char>('0' + day % 10);
    dt[5] = '-';
    dt[6] = static_cast<char>('0' + year / 10);
    dt[7] = static_cast<char>('0' + year % 10);
    used_ += 34;
  }

  std::size_t entryLine(std::size_t maxDesc, bool exact = false, std::size_t minDesc = 12) {
    entryFields();
    std::size_t d = description(minDesc, maxDesc, exact, true);
    crlf();
    return 34 + d + 2;
  }

  std::size_t contLine(std::size_t maxDesc, bool exact = false, std::size_t minDesc = 8) {
    blanks(34);
    std::size_t d = description(minDesc, maxDesc, exact, false);
    crlf();
    return 34 + d + 2;
  }

  // Ends the output with lines that make up exactly `left` bytes (left <= 120).
  void finishExactly(std::size_t left, bool contAllowed) {
    if (left == 0) return;
    if (left < 37) {
      // Too short for a full entry line: the start of one, cut to fit, with CR LF.
      if (left == 1) {
        put("X", 1);
        return;
      }
      std::size_t start = used_;
      entryFields();
      used_ = start + (left - 2);
      crlf();
      return;
    }
    if (left <= 81) {
      std::size_t d = left - 36;
      if (contAllowed)
        contLine(d, true, d);
      else
        entryLine(d, true, d);
      return;
    }
    // 82 to 120 bytes: an entry line and one continuation line.
    std::size_t both = left - 72, a = (both + 1) / 2, b = both - a;
    entryLine(a, true, a);
    contLine(b, true, b);
  }

  Rng rng_;
  std::FILE* out_;
  std::vector<Word> words_;
  std::vector<Word> syll_;
  int extTotal_ = 0;
  std::vector<char> buf_;
  std::size_t used_ = 0;
};

bool parseSize(const char* s, std::uint64_t* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (errno || end == s || *s == '-') return false;
  std::string suf(end);
  for (char& c : suf) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  unsigned shift = 0;
  if (!suf.empty()) {
    switch (suf[0]) {
      case 'K': shift = 10; break;
      case 'M': shift = 20; break;
      case 'G': shift = 30; break;
      case 'B': shift = 0; break;
      default: return false;
    }
    std::string rest = suf.substr(suf[0] == 'B' ? 0 : 1);
    if (!(rest.empty() || rest == "B" || rest == "IB")) return false;
  }
  if (shift && v > (~0ull >> shift)) return false;
  *out = static_cast<std::uint64_t>(v) << shift;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t size = 0;
  char* end = nullptr;
  if (argc != 3 || !parseSize(argv[1], &size)) {
    std::fprintf(stderr, "usage: gen_filelist SIZE[K|M|G] SEED > out.lst\n");
    return 2;
  }
  errno = 0;
  std::uint64_t seed = std::strtoull(argv[2], &end, 10);
  if (errno || end == argv[2] || *end || argv[2][0] == '-') {
    std::fprintf(stderr, "gen_filelist: SEED must be an unsigned integer\n");
    return 2;
  }
  Generator g(seed, stdout);
  if (!g.run(size) || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "gen_filelist: write error\n");
    return 1;
  }
  return 0;
}
