// feldo interrupted: signals in the middle of a conversion and while an
// opening waits, signals the caller chose to ignore, a catalog on a slow
// device, a terminal that hangs up, and job control (stopped with Ctrl-Z,
// then continued or ended). The real program on a pseudo-terminal, its file
// list mostly a FIFO the test fills; the catalog on a disk always ends on a
// whole line, and the terminal is given back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "test/e2e/emulation.h"
#include "test/e2e/feldo_checks.h"

namespace feldo::e2e {
namespace {

using cases::operator<<;

// --- Signals in the middle of a conversion --------------------------------------

struct SignalCase {
  const char* name;
  int sig;
  // Whether the program is busy converting when the signal comes (the test
  // keeps the pipe full), or waiting for the rest of a line.
  bool busy;
};

class InterruptedConversion : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedConversion, NoCatalogIsLeftAndTerminalIsGivenBack) {
  const SignalCase& c = GetParam();
  if (c.sig == SIGQUIT && runsUnderAnEmulator()) {
    GTEST_SKIP() << "under an emulator (qemu-user), which writes a line of its own on the "
                    "terminal when SIGQUIT ends a program";
  }
  // SIGQUIT's default action dumps a core, which no one needs here.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  // A stream of lines, and for the waiting case half a line after them.
  const std::string list = c.busy ? generatedList(400000) : generatedList(600) + "HALF.ZIP    ";
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  term.start(feldoIn(dir, kConvert));
  size_t sent = 0;
  const size_t enough = c.busy ? 4 * 1024 * 1024 : list.size();
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent >= enough && term.text(kLabelRow, 1, 10) == kLabel;
  })) << term.dump();
  term.sendSignal(c.sig);
  EXPECT_EQ(term.wait(), 128 + c.sig);
  EXPECT_EQ(term.endingSignal(), c.sig) << "the caller sees a death by the signal";
  EXPECT_FALSE(term.timedOut());

  EXPECT_TRUE(noCatalogLeft(dir.path()));
  EXPECT_TRUE(shows(term, kLabelRow, 1, kLabel, kLightRed));
  EXPECT_FALSE(anyRowShows(term, "Done!")) << term.dump();
  EXPECT_FALSE(anyRowShows(term, "Syntax:")) << "an interrupt is no failure" << term.dump();
  expectTerminalGivenBack(term, kLabelRow + 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedConversion,
                         ::testing::Values(SignalCase{"SigintWhileBusy", SIGINT, true},
                                           SignalCase{"SigtermWhileBusy", SIGTERM, true},
                                           SignalCase{"SighupWhileBusy", SIGHUP, true},
                                           SignalCase{"SigintInsideALine", SIGINT, false},
                                           SignalCase{"SigtermInsideALine", SIGTERM, false},
                                           SignalCase{"SighupInsideALine", SIGHUP, false},
                                           SignalCase{"SigquitWhileBusy", SIGQUIT, true}),
                         CaseName());

// Ctrl-C typed while a bash script's loop converts one list after another stops
// the loop, as it does for cat or cp: the shell sees the program die by the
// signal, and goes on with neither the next list nor what follows the loop.
TEST(InterruptedScript, CtrlCStopsTheLoopThatRunsTheProgram) {
  ScratchDir dir;
  FifoList fifo(dir / "A.LST");
  writeFile(dir / "B.LST", generatedList(10));
  const std::string list = generatedList(600) + "HALF.ZIP    ";
  PtyTerminal term;
  prepareScreen(term, kStartRow);
  Launch loop({"/bin/bash", "-c", "for l in A B; do \"$0\" $l.LST $l.CAT; done; echo after loop",
               FELDO_BINARY});
  loop.cwd = dir.path();

  term.start(loop);
  size_t sent = 0;
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent >= list.size() && term.text(kLabelRow, 1, 10) == kLabel;
  })) << term.dump();
  term.type("\x03");  // the terminal sends SIGINT to its foreground job
  term.wait();
  EXPECT_EQ(term.endingSignal(), SIGINT) << "the shell ended by the signal too";
  EXPECT_FALSE(term.timedOut());
  EXPECT_TRUE(noCatalogLeft(dir.path(), "A.CAT"));
  EXPECT_FALSE(exists(dir / "B.CAT")) << "the loop went on";
  EXPECT_FALSE(anyRowShows(term, "after loop")) << term.dump();
}

// A file list of endless NUL bytes (a device, or a damaged file of zeros)
// makes one line that never ends, as NULs are dropped: an interrupt must
// still end the run.
class InterruptedEndlessLine : public ::testing::TestWithParam<bool> {};

TEST_P(InterruptedEndlessLine, EndsBySignal) {
  const bool onDisk = GetParam();
  ScratchDir dir;
  std::string list = "/dev/zero";
  if (onDisk) {
    // A terabyte of zeros that take no room: far more than can be read
    // before the signal comes.
    list = "ZEROS.LST";
    writeFile(dir / list, "");
    if (truncate((dir / list).c_str(), off_t{1} << 40) != 0) {
      GTEST_SKIP() << "this file system holds no sparse file of a terabyte";
    }
  }
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  term.start(feldoIn(dir, {list, "CATALOG.TXT"}));
  EXPECT_TRUE(term.pumpUntil([&] { return term.text(kLabelRow, 1, 10) == kLabel; })) << term.dump();
  term.sendSignal(SIGINT);
  EXPECT_EQ(term.wait(Millis(10000)), 128 + SIGINT);
  EXPECT_EQ(term.endingSignal(), SIGINT) << "the caller sees a death by the signal";
  EXPECT_FALSE(term.timedOut()) << "the interrupt was not acted on";

  EXPECT_TRUE(noCatalogLeft(dir.path()));
  EXPECT_FALSE(anyRowShows(term, "Syntax:")) << term.dump();
  expectTerminalGivenBack(term, kLabelRow + 1, 1);
}

INSTANTIATE_TEST_SUITE_P(Lists, InterruptedEndlessLine, ::testing::Bool(), [](const auto& p) {
  return std::string(p.param ? "SparseFileOfZeros" : "DevZero");
});

// The terminal itself goes away (its window closed): the program gets
// SIGHUP and can no longer write to it, and leaves no catalog behind.
TEST(HungUpTerminal, EndsWithSighupAndLeavesNoCatalog) {
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = generatedList(400000);
  PtyTerminal term;

  term.start(feldoIn(dir, kConvert));
  size_t sent = 0;
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent >= 2 * 1024 * 1024 && anyRowShows(term, "working");
  })) << term.dump();
  term.hangUp();
  EXPECT_EQ(term.wait(), 128 + SIGHUP);
  EXPECT_EQ(term.endingSignal(), SIGHUP) << "the caller sees a death by the signal";
  EXPECT_FALSE(term.timedOut());

  EXPECT_TRUE(noCatalogLeft(dir.path()));
}

// --- Signals the caller chose to ignore --------------------------------------------

struct IgnoredCase {
  const char* name;
  int sig;
  const char* trapName;  // the signal as sh's trap names it
};

class IgnoredSignal : public ::testing::TestWithParam<IgnoredCase> {};

// A signal that whoever started the program set to be ignored (`trap ''
// INT` in a script, nohup for SIGHUP, a job started in the background)
// stays ignored: it comes in the middle of the conversion, which goes on
// to its end as if it had not come.
TEST_P(IgnoredSignal, LeavesTheConversionToGoOnToItsEnd) {
  const IgnoredCase& c = GetParam();
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = generatedList(20000);
  PtyTerminal term;
  prepareScreen(term, kStartRow);
  Launch launch({"/bin/sh", "-c",
                 std::string("trap '' ") + c.trapName + "; exec \"$0\" LIST.LST CATALOG.TXT",
                 FELDO_BINARY});
  launch.cwd = dir.path();

  term.start(launch);
  size_t sent = 0;
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent >= list.size() / 2 && term.text(kLabelRow, 1, 10) == kLabel;
  })) << term.dump();
  term.sendSignal(c.sig);
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent == list.size();
  })) << term.dump();
  fifo.closeWriter();
  EXPECT_EQ(term.wait(), 0);
  EXPECT_FALSE(term.timedOut());
  EXPECT_TRUE(readFile(dir / "CATALOG.TXT") == model::catalogFor(list)) << "the catalog is cut";
  EXPECT_TRUE(anyRowShows(term, "Done!")) << term.dump();
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignal,
                         ::testing::Values(IgnoredCase{"Sigint", SIGINT, "INT"},
                                           IgnoredCase{"Sighup", SIGHUP, "HUP"},
                                           IgnoredCase{"Sigterm", SIGTERM, "TERM"},
                                           IgnoredCase{"Sigquit", SIGQUIT, "QUIT"}),
                         CaseName());

// --- An interrupt acted on between two lines ------------------------------------

// A terminal of the test's own as the catalog: a device, which the program
// writes a byte at a time, and so slowly, and which a thread of the test
// reads as the bytes come, raw, so that the program never waits for it.
class CatalogTerminal {
 public:
  CatalogTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal for the catalog");
    }
    path_ = ptsname(master_);
    // Held open, so that reading never meets the end while the program
    // has not opened it yet or has closed it.
    slave_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    reader_ = std::thread([this] {
      char piece[4096];
      while (!stop_) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        const ssize_t n = read(master_, piece, sizeof piece);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.append(piece, static_cast<size_t>(n));
      }
    });
  }
  ~CatalogTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  CatalogTerminal(const CatalogTerminal&) = delete;
  CatalogTerminal& operator=(const CatalogTerminal&) = delete;

  const std::string& path() const { return path_; }
  // What the program wrote so far.
  std::string bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string bytes_;
  std::thread reader_;
};

// The conversion is interrupted after the line under way, not when it next
// refills the file list's buffer: with the catalog on a slow device, what
// reaches it after the signal is at most what the device held unread when
// the signal came and the rest of one line, far less than what the rest of
// a buffer of the list would give.
TEST(InterruptedOnASlowDevice, StopsWithinALineOfTheSignal) {
  ScratchDir dir;
  const std::string list = generatedList(20000);
  writeFile(dir / "LIST.LST", list);
  CatalogTerminal catalog;
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  term.start(feldoIn(dir, {"LIST.LST", catalog.path()}));
  EXPECT_TRUE(term.pumpUntil([&] { return catalog.bytes().size() >= 16 * 1024; })) << term.dump();
  const size_t beforeSignal = catalog.bytes().size();
  term.sendSignal(SIGINT);
  EXPECT_EQ(term.wait(), 128 + SIGINT);
  EXPECT_FALSE(term.timedOut());
  // What the device still held reaches the reader within a moment.
  std::this_thread::sleep_for(Millis(200));
  const std::string received = catalog.bytes();

  // The device and the reader's read may hold a few KiB between them.
  constexpr size_t kHeldUnread = 8 * 1024;
  constexpr size_t kLongestCatalogLine = 200;
  EXPECT_LE(received.size() - beforeSignal, kHeldUnread + kLongestCatalogLine)
      << "the conversion went on after the signal";
  // A write the signal cut short may end it inside a line.
  EXPECT_TRUE(model::catalogFor(list).compare(0, received.size(), received) == 0)
      << "what the device got is no beginning of the catalog";
}

// --- Stopped and continued (Ctrl-Z at the shell) ------------------------------------

// Ctrl-Z: the terminal is given back while the program is stopped, the shell
// writes on it, and `fg` (SIGCONT) lets the program go on below the shell's
// lines; or the program is ended while stopped.

enum class AfterStop { resume, terminate };

class StoppedConversion : public ::testing::TestWithParam<AfterStop> {};

TEST_P(StoppedConversion, GivesTheTerminalBackWhileStopped) {
  ScratchDir dir;
  FifoList fifo(dir / "LIST.LST");
  const std::string list = generatedList(60000);
  const size_t firstPart = list.size() / 3;
  PtyTerminal term;
  prepareScreen(term, kStartRow);
  Launch launch = feldoIn(dir, kConvert);
  launch.jobControl = true;

  term.start(launch);
  size_t sent = 0;
  EXPECT_TRUE(term.pumpUntil([&] {
    sent = fifo.feed(list, sent);
    return sent >= firstPart && term.text(kLabelRow, 1, 10) == kLabel;
  })) << term.dump();
  EXPECT_FALSE(term.cursorVisible());

  term.sendSignal(SIGTSTP);
  ASSERT_EQ(term.waitForStop(), SIGTSTP) << "the program did not stop" << term.dump();
  // Whatever it sent before it stopped: the last of it shows the cursor.
  EXPECT_TRUE(term.pumpUntil([&] { return term.cursorVisible(); }, Millis(10000)))
      << "stopped with the cursor hidden" << term.dump();
  EXPECT_TRUE(shows(term, kLabelRow, 1, kLabel, kLightRed));
  // Default attributes, whole-screen scrolling, the cursor where the next
  // line goes: the shell can write its lines. (This scrolls the screen.)
  expectTerminalGivenBack(term, kLabelRow + 1, 1);

  // The shell writes its lines meanwhile (`echo A; echo B`, then `fg`), from
  // the cursor on the last row: the whole screen scrolls.
  const std::vector<std::string> shell = {"$ echo A; echo B", "A", "B", "$ fg",
                                          "feldo LIST.LST CATALOG.TXT"};
  for (const std::string& line : shell) term.feed(line + "\r\n");
  const int shellEnd = term.rows() - 1;  // the row of the last line
  const size_t sentBeforeGoingOn = term.received().size();

  if (GetParam() == AfterStop::terminate) term.sendSignal(SIGTERM);  // waits while stopped
  term.sendSignal(SIGCONT);

  if (GetParam() == AfterStop::resume) {
    EXPECT_TRUE(term.waitForContinue()) << term.dump();
    EXPECT_TRUE(term.pumpUntil([&] { return !term.cursorVisible(); }, Millis(10000)))
        << "the terminal was not taken again" << term.dump();
    EXPECT_TRUE(term.pumpUntil([&] {
      sent = fifo.feed(list, sent);
      return sent == list.size();
    })) << term.dump();
    fifo.closeWriter();
    EXPECT_EQ(term.wait(), 0);
    EXPECT_FALSE(term.timedOut());
    const std::string catalog = readFile(dir / "CATALOG.TXT");
    EXPECT_TRUE(catalog == model::catalogFor(list))
        << "the catalog is not complete and right (" << catalog.size() << " bytes)";
    // Taken again, the program goes on from the cursor, below the shell's
    // lines, as it starts on the last row: the progress row, then the
    // completion line over it and an empty line. Nothing is drawn over the
    // shell's lines.
    Flow after(term.rows(), term.rows());
    after.print().print();
    for (size_t i = 0; i < shell.size(); ++i) {
      const int row = after.moved(shellEnd - static_cast<int>(shell.size() - 1 - i));
      EXPECT_EQ(term.rowText(row), shell[i]) << term.dump();
    }
    const int done = after.rowOf(0);
    EXPECT_EQ(done, after.moved(shellEnd) + 1);
    EXPECT_TRUE(shows(term, done, 1, kDone, kLightGreen));
    EXPECT_EQ(term.rowText(done + 1), "") << term.dump();
    putStatusTextBack(term);
    expectTerminalGivenBack(term, after.printRow(), 1);
  } else {
    EXPECT_EQ(term.wait(), 128 + SIGTERM);
    EXPECT_EQ(term.endingSignal(), SIGTERM) << "the caller sees a death by the signal";
    EXPECT_FALSE(term.timedOut());
    EXPECT_TRUE(noCatalogLeft(dir.path()));
    EXPECT_FALSE(anyRowShows(term, "Done!")) << term.dump();
    // Ended before it went on: the terminal stays as it was given back, with
    // the cursor where the shell left it.
    EXPECT_EQ(term.received().substr(sentBeforeGoingOn), "");
    putStatusTextBack(term);
    expectTerminalGivenBack(term, term.rows(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(JobControl, StoppedConversion,
                         ::testing::Values(AfterStop::resume, AfterStop::terminate),
                         [](const auto& p) {
                           return std::string(p.param == AfterStop::resume
                                                  ? "ContinuedGoesOnUnharmed"
                                                  : "TerminatedWhileStopped");
                         });

// --- Signals while an opening waits ----------------------------------------------

// Whether the process is inside the system call that opens a file (waiting
// for the other end of a FIFO); nothing when the system does not tell.
std::optional<bool> blockedInOpen(pid_t pid) {
  std::string call;
  try {
    call = readFile("/proc/" + std::to_string(pid) + "/syscall");
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  return call.rfind(std::to_string(SYS_openat) + " ", 0) == 0;
}

struct OpeningCase {
  const char* name;
  bool listIsFifo;  // else the catalog is a FIFO that no one reads
  int sig;
};

class InterruptedOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(InterruptedOpening, EndsBySignalBelowTheBanner) {
  const OpeningCase& c = GetParam();
  if (runsUnderAnEmulator()) {
    GTEST_SKIP() << "under an emulator (qemu-user), /proc/PID/syscall shows the host's system "
                    "calls, not the program's";
  }
  ScratchDir dir;
  const std::string list = generatedList(20);
  if (c.listIsFifo) {
    ASSERT_EQ(mkfifo((dir / "LIST.LST").c_str(), 0600), 0);
  } else {
    writeFile(dir / "LIST.LST", list);
    ASSERT_EQ(mkfifo((dir / "CATALOG.TXT").c_str(), 0600), 0);
  }
  const std::vector<std::string> before = treeOf(dir.path());
  PtyTerminal term;
  prepareScreen(term, kStartRow);

  term.start(feldoIn(dir, kConvert));
  std::optional<bool> blocked;
  term.pumpUntil([&] {
    blocked = blockedInOpen(term.childPid());
    return !blocked || *blocked;
  });
  if (!blocked) GTEST_SKIP() << "the system does not tell which call a process is in";
  ASSERT_TRUE(*blocked) << term.dump();
  term.sendSignal(c.sig);
  EXPECT_EQ(term.wait(), 128 + c.sig);
  EXPECT_EQ(term.endingSignal(), c.sig) << "the caller sees a death by the signal";
  EXPECT_FALSE(term.timedOut()) << "the opening went on waiting";

  Flow flow(term.rows(), kStartRow);
  flow.print(kBannerLines);
  expectLines(term, flow, 0, bannerLines());
  EXPECT_FALSE(anyRowShows(term, "working")) << term.dump();
  EXPECT_FALSE(anyRowShows(term, "Syntax:")) << "an interrupt is no failure" << term.dump();
  EXPECT_EQ(treeOf(dir.path()), before) << "nothing is created or replaced";
  if (!c.listIsFifo) {
    EXPECT_EQ(readFile(dir / "LIST.LST"), list);
  }
  expectTerminalGivenBack(term, flow.printRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedOpening,
    ::testing::Values(OpeningCase{"SigintWhileTheFileListWaitsForAWriter", true, SIGINT},
                      OpeningCase{"SigtermWhileTheFileListWaitsForAWriter", true, SIGTERM},
                      OpeningCase{"SigintWhileTheCatalogWaitsForAReader", false, SIGINT},
                      OpeningCase{"SighupWhileTheCatalogWaitsForAReader", false, SIGHUP}),
    CaseName());

}  // namespace
}  // namespace feldo::e2e
