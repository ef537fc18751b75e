#pragma once

// Helpers shared by the feldo end-to-end tests: starting the binary in a
// scratch directory, the screen as it was before the run, the checks of what
// is on the screen afterwards, of the files a run leaves and of a catalog
// cut short, file lists whose catalogs have a chosen size, and FIFOs that
// the test fills or drains while the program runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test/e2e/feldo_expected.h"
#include "test/e2e/pty_terminal.h"
#include "test/e2e/scratch_dir.h"
#include "test/support/case_name.h"
#include "test/support/catalog_model.h"

namespace feldo::e2e {

// --- Starting the program -----------------------------------------------------

// The program, started in `dir` with `args`.
inline Launch feldoIn(const ScratchDir& dir, const std::vector<std::string>& args) {
  Launch launch({FELDO_BINARY});
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.cwd = dir.path();
  return launch;
}

// The usual command line: the file list LIST.LST into CATALOG.TXT.
inline const std::vector<std::string> kConvert = {"LIST.LST", "CATALOG.TXT"};

// One of the real file lists in test/fixtures/real.
inline std::string fixture(const std::string& name) {
  return readFile(std::string(FELDO_FIXTURES_DIR) + "/real/" + name);
}

// --- The screen before the run ------------------------------------------------

// An SGR sequence for a terminal colour index 0 to 15.
inline std::string sgr(int color) {
  return "\x1b[" + std::to_string(color < 8 ? 30 + color : 90 + color - 8) + "m";
}

inline std::string moveTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// What an earlier program left on the screen: "old line N" in colours on rows
// 1 to startRow - 1, a status text on the last row from column 40, and the
// cursor at (startRow, startCol) with default attributes.
constexpr int kStatusColumn = 40;
inline const std::string kStatusText = "status line";
inline std::string oldRowText(int row) {
  return "old line " + std::to_string(row);
}
inline int oldRowColor(int row) {
  return 1 + row % 6;
}

// Where the status text goes on a terminal made narrower since.
inline int statusColumn(const PtyTerminal& term) {
  return std::min(kStatusColumn, term.cols() + 1 - static_cast<int>(kStatusText.size()));
}

// Where most tests stand the cursor at the start, and the row where the
// label then shows.
constexpr int kStartRow = 3;
constexpr int kLabelRow = kStartRow + kBannerLines;

inline void prepareScreen(PtyTerminal& term, int startRow, int startCol = 1) {
  for (int row = 1; row < startRow && row < term.rows(); ++row) {
    term.feed(moveTo(row, 1) + sgr(oldRowColor(row)) + oldRowText(row));
  }
  term.feed(moveTo(term.rows(), kStatusColumn) + sgr(2) + kStatusText);
  term.feed("\x1b[0m" + moveTo(startRow, startCol));
}

// --- The screen afterwards ----------------------------------------------------

// The text at (row, col): every character as given; characters other than
// blanks in terminal colour `fg` on `bg` (black unless said), not blinking.
inline ::testing::AssertionResult shows(const PtyTerminal& term, int row, int col,
                                        const std::string& text, int fg, int bg = 0) {
  if (row < 1 || row > term.rows()) {
    return ::testing::AssertionFailure() << "row " << row << " is off the screen" << term.dump();
  }
  std::string shown = term.text(row, col, col + static_cast<int>(text.size()) - 1);
  if (shown != text) {
    return ::testing::AssertionFailure()
           << "row " << row << " column " << col << " shows \"" << shown << "\", expected \""
           << text << "\"" << term.dump();
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    Cell c = term.cell(row, col + static_cast<int>(i));
    if (c.fg != fg || c.bg != bg || c.blink) {
      return ::testing::AssertionFailure()
             << "row " << row << " column " << col + static_cast<int>(i) << " ('" << text[i]
             << "') has fg " << c.fg << " bg " << c.bg << (c.blink ? " blinking" : "")
             << ", expected fg " << fg << " on bg " << bg << term.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Lines number first, first + 1, ... of the flow show `lines`, each alone on
// its row.
inline void expectLines(const PtyTerminal& term, const Flow& flow, int first,
                        const std::vector<Line>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    int row = flow.rowOf(first + static_cast<int>(i));
    if (row == 0) continue;  // scrolled off the top
    SCOPED_TRACE("line \"" + lines[i].text + "\" expected on row " + std::to_string(row));
    EXPECT_EQ(term.rowText(row), lines[i].text) << term.dump();
    EXPECT_TRUE(shows(term, row, 1, lines[i].text, lines[i].color));
  }
}

// The old rows of prepareScreen, moved by the run's scrolling, in their own
// colours; the last row kept where it was.
inline void expectOldRowsKept(const PtyTerminal& term, const Flow& flow, int startRow) {
  for (int row = 1; row < startRow && row < term.rows(); ++row) {
    int now = flow.moved(row);
    if (now == 0) continue;
    EXPECT_TRUE(shows(term, now, 1, oldRowText(row), oldRowColor(row), kDefaultColor));
  }
  EXPECT_TRUE(shows(term, term.rows(), kStatusColumn, kStatusText, 2, kDefaultColor));
}

// The terminal is given back: the cursor shown (at row, col unless row is 0),
// text printed afterwards in default colours, and the scroll region the whole
// screen again. Needs the status text of prepareScreen on the last row.
// Writes to the screen, so it comes after the other checks.
inline void expectTerminalGivenBack(PtyTerminal& term, int row, int col) {
  EXPECT_TRUE(term.cursorVisible()) << term.dump();
  if (row > 0) {
    EXPECT_EQ(term.cursorRow(), row) << term.dump();
    EXPECT_EQ(term.cursorCol(), col) << term.dump();
  }
  int atRow = term.cursorRow();
  int atCol = term.cursorCol();
  term.feed("Z");
  Cell z = term.cell(atRow, atCol);
  EXPECT_EQ(z.ch, U'Z');
  EXPECT_EQ(z.fg, kDefaultColor) << "attributes not reset";
  EXPECT_EQ(z.bg, kDefaultColor) << "attributes not reset";
  EXPECT_FALSE(z.blink);
  // A line feed on the last row scrolls the whole screen only when the
  // scroll region has been reset to it.
  term.feed(moveTo(term.rows(), 1) + "\n");
  const int status = statusColumn(term);
  EXPECT_EQ(term.text(term.rows() - 1, status, status + static_cast<int>(kStatusText.size()) - 1),
            kStatusText)
      << "scroll region not reset" << term.dump();
}

// A failure's line on standard error, which the terminal shows where the
// cursor was given back, in the terminal's own colours; the terminal is
// then given back on the row below it.
inline void expectErrorLinesThenTerminalGivenBack(PtyTerminal& term, int row,
                                                  const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_EQ(term.rowText(row), line) << term.dump();
    EXPECT_TRUE(shows(term, row, 1, line, kDefaultColor, kDefaultColor));
    ++row;
  }
  expectTerminalGivenBack(term, row, 1);
}

inline bool anyRowShows(const PtyTerminal& term, const std::string& text) {
  for (int row = 1; row <= term.rows(); ++row) {
    if (term.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The status text of prepareScreen on the last row again, with the cursor
// and the attributes left as they were, for expectTerminalGivenBack after
// something has scrolled it away.
inline void putStatusTextBack(PtyTerminal& term) {
  term.feed(
      "\x1b"
      "7" +
      moveTo(term.rows(), statusColumn(term)) + kStatusText +
      "\x1b"
      "8");
}

// The program never clears the screen.
inline bool clearsScreen(const std::string& bytes) {
  return bytes.find("\x1b[2J") != std::string::npos || bytes.find("\x1b[3J") != std::string::npos ||
         bytes.find(
             "\x1b"
             "c") != std::string::npos;
}

// --- The files afterwards -----------------------------------------------------

// Every entry below `dir`, with its kind and, for files, its size: what a
// failed run must leave as it found it.
inline std::vector<std::string> treeOf(const std::string& dir) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::vector<fs::path> pending = {dir};
  while (!pending.empty()) {
    const fs::path at = pending.back();
    pending.pop_back();
    for (const fs::directory_entry& entry : fs::directory_iterator(at)) {
      std::string line = entry.path().lexically_relative(dir).string();
      const fs::file_status status = fs::symlink_status(entry.path());
      if (fs::is_symlink(status)) {
        line += " -> " + fs::read_symlink(entry.path()).string();
      } else if (fs::is_directory(status)) {
        line += "/";
        pending.push_back(entry.path());
      } else if (fs::is_regular_file(status)) {
        line += " " + std::to_string(fs::file_size(entry.path()));
      } else {
        line += fs::is_fifo(status) ? " (fifo)" : " (special)";
      }
      entries.push_back(line);
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// What stat says of a file that must stay as it was: which file it is, its
// size and when its content last changed.
inline std::string identityOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "missing";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " bytes, changed " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// --- File lists and their catalogs ---------------------------------------------

// The lines of the generated file list, enough of them for a catalog of at
// least `bytes` bytes.
inline std::string listWithCatalogOf(size_t bytes) {
  static const std::vector<std::string> lines = model::fileListLines(generatedList(40000));
  std::string list;
  size_t size = 0;
  for (const std::string& line : lines) {
    if (size >= bytes) break;
    list += line + "\r\n";
    size += model::catalogOf({line}).size();
  }
  return list;
}

// A file list whose catalog is exactly `bytes` bytes long: generated lines,
// then an entry line whose description makes up the rest.
inline std::string listWithCatalogOfExactly(size_t bytes) {
  std::string list = listWithCatalogOf(bytes - 200);
  const size_t size = model::catalogFor(list).size();
  // An entry line gives CR LF, the name, blanks to column 14, "- ", the
  // description and CR LF: 20 bytes and the description.
  std::string name = "PAD.ZIP";
  name.resize(12, ' ');
  list += name + std::string(22, '-') + std::string(bytes - size - 20, 'd') + "\r\n";
  return list;
}

// Whether a run that failed left `directory` as it found it: no catalog
// named `name` where there was none, and no new file it wrote beside one
// (".NAME.feldo-PID").
inline ::testing::AssertionResult noCatalogLeft(const std::string& directory,
                                                const std::string& name = "CATALOG.TXT") {
  if (exists(directory + "/" + name)) {
    return ::testing::AssertionFailure() << name << " was made";
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string found = entry.path().filename().string();
    if (found.rfind("." + name + ".feldo-", 0) == 0) {
      return ::testing::AssertionFailure() << found << " was left";
    }
  }
  return ::testing::AssertionSuccess();
}

// Whether `catalog` is the catalog of the first lines of `list`, as many as
// make up its length: whole lines, in order, none changed.
inline ::testing::AssertionResult isCatalogOfFirstLines(const std::string& catalog,
                                                        const std::string& list) {
  std::string expected;
  size_t lines = 0;
  for (const std::string& line : model::fileListLines(list)) {
    if (expected.size() >= catalog.size()) break;
    expected += model::catalogOf({line});
    ++lines;
  }
  if (expected == catalog) return ::testing::AssertionSuccess();
  const size_t at =
      std::mismatch(catalog.begin(), catalog.end(), expected.begin(), expected.end()).first -
      catalog.begin();
  return ::testing::AssertionFailure()
         << "the catalog (" << catalog.size() << " bytes) is not the catalog of the first " << lines
         << " lines (" << expected.size() << " bytes): they differ from byte " << at
         << (catalog.size() >= 2 && catalog.compare(catalog.size() - 2, 2, "\r\n") != 0
                 ? "; it does not end with CR LF"
                 : "");
}

// --- FIFOs --------------------------------------------------------------------

// A file list that is a FIFO, filled by the test while it watches the screen.
class FifoList {
 public:
  explicit FifoList(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
    // Open for reading too, so that opening never waits and the program sees
    // the end only when the test closes it.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + path);
  }
  ~FifoList() { closeWriter(); }
  FifoList(const FifoList&) = delete;
  FifoList& operator=(const FifoList&) = delete;

  // Writes what the pipe takes of `bytes` from `offset` on; the new offset.
  size_t feed(const std::string& bytes, size_t offset) {
    while (fd_ >= 0 && offset < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + offset, std::min<size_t>(bytes.size() - offset, 65536));
      if (n <= 0) break;  // full for now
      offset += static_cast<size_t>(n);
    }
    return offset;
  }
  // The end of the file list, once the program has read what is in the pipe.
  void closeWriter() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The other end of a FIFO, in a thread of the test: it writes `bytes` and
// closes, or reads everything (or only `keep` bytes) and closes. If the
// program never opens its end, the thread is let go when the peer is.
class FifoPeer {
 public:
  enum Role { kWriter, kReader };

  FifoPeer(std::string path, Role role, std::string bytes = "", size_t keep = SIZE_MAX)
      : path_(std::move(path)), role_(role) {
    signal(SIGPIPE, SIG_IGN);  // a program that leaves must not end the test
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
    thread_ = std::thread([this, bytes = std::move(bytes), keep] {
      int fd = open(path_.c_str(), (role_ == kWriter ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
      opened_ = true;
      if (fd < 0) return;
      if (role_ == kWriter) {
        size_t done = 0;
        while (done < bytes.size() && !released_) {
          ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          done += static_cast<size_t>(n);
        }
      } else {
        char buf[65536];
        while (received_.size() < keep) {
          ssize_t n = read(fd, buf, std::min(sizeof buf, keep - received_.size()));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          received_.append(buf, static_cast<size_t>(n));
        }
      }
      close(fd);
    });
  }
  ~FifoPeer() { finish(); }
  FifoPeer(const FifoPeer&) = delete;
  FifoPeer& operator=(const FifoPeer&) = delete;

  // Waits for the thread; what a reader received.
  const std::string& finish() {
    if (thread_.joinable()) {
      released_ = true;
      if (!opened_) {
        // Our own other end lets the blocked opening return.
        int fd = open(path_.c_str(), (role_ == kWriter ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
        thread_.join();
        if (fd >= 0) close(fd);
      } else {
        thread_.join();
      }
    }
    return received_;
  }

 private:
  std::string path_;
  Role role_;
  std::thread thread_;
  std::atomic<bool> opened_{false};
  std::atomic<bool> released_{false};
  std::string received_;
};

}  // namespace feldo::e2e
