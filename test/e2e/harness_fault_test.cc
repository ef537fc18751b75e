// The parts of the harness that the disk, signal, pipe and terminal tests
// use, checked against shell stand-ins: job control, keys typed ahead and
// what a job leaves unread, a resized terminal, standard input from a pipe,
// a hung-up terminal and small disks.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "test/e2e/pty_terminal.h"
#include "test/e2e/scratch_dir.h"
#include "test/e2e/tmpfs_disk.h"

namespace feldo::e2e {
namespace {

Launch shell(const std::string& script) {
  return Launch({"/bin/sh", "-c", script});
}

TEST(JobControl, ReportsAStopAndGoesOnAfterSigcont) {
  PtyTerminal term;
  Launch launch = shell("printf before; kill -TSTP $$; printf ' after'; exit 3");
  launch.jobControl = true;

  term.start(launch);
  EXPECT_EQ(term.waitForStop(), SIGTSTP) << "a job's own stop request is not ignored";
  EXPECT_TRUE(term.pumpUntil([&] { return term.rowText(1) == "before"; })) << term.dump();
  term.sendSignal(SIGCONT);
  EXPECT_TRUE(term.waitForContinue());
  EXPECT_EQ(term.wait(), 3);
  EXPECT_EQ(term.rowText(1), "before after");
}

TEST(JobControl, ReportsAJobThatEndsWithoutStopping) {
  PtyTerminal term;
  Launch launch = shell("exit 4");
  launch.jobControl = true;

  term.start(launch);
  EXPECT_EQ(term.waitForStop(), 0);
  EXPECT_EQ(term.wait(), 4);
}

// A job in the background that asks the terminal to change its mode is
// stopped by the system, as it is after `&` at a shell.
TEST(JobControl, BackgroundJobThatSetsTheTerminalModeIsStopped) {
  PtyTerminal term;
  Launch launch = shell("stty -echo; exit 0");
  launch.jobControl = true;
  launch.background = true;

  term.start(launch);
  EXPECT_EQ(term.waitForStop(), SIGTTOU);
  term.sendSignal(SIGKILL);
  EXPECT_EQ(term.wait(), 128 + SIGKILL);
}

// Keys typed before the job starts wait for it; what it leaves unread (a
// line begun, an escape sequence) is what the shell finds afterwards.
TEST(JobControl, KeysTypedAheadWaitAndWhatIsLeftIsReported) {
  PtyTerminal term;
  Launch launch = shell("read line; printf 'got:%s' \"$line\"");
  launch.jobControl = true;
  launch.typedAhead = "one\rtwo\x1b[A";

  EXPECT_EQ(term.run(launch), 0);

  EXPECT_EQ(term.rowText(1), "one") << "echoed as typed" << term.dump();
  EXPECT_EQ(term.rowText(2), "two^[[Agot:one") << term.dump();
  EXPECT_EQ(term.unreadInput(), "two\x1b[A");
}

TEST(JobControl, InputTheJobTookIsNotReported) {
  PtyTerminal term;
  Launch launch = shell("read line");
  launch.jobControl = true;
  launch.typedAhead = "x\r";

  EXPECT_EQ(term.run(launch), 0);
  EXPECT_EQ(term.unreadInput(), "");
  EXPECT_EQ(term.received(), "x\r\n") << "nothing but the echo";
}

TEST(PtyTerminal, ResizingChangesTheScreenAndSignalsTheProgram) {
  PtyTerminal term(25, 80);
  term.start(shell("trap 'stty size; exit 0' WINCH; printf ready; while :; do sleep 0.02; done"));
  EXPECT_TRUE(term.pumpUntil([&] { return term.rowText(1) == "ready"; })) << term.dump();
  term.resize(30, 100);

  EXPECT_EQ(term.wait(), 0);
  EXPECT_EQ(term.rows(), 30);
  EXPECT_EQ(term.cols(), 100);
  EXPECT_EQ(term.rowText(1), "ready30 100") << term.dump();
}

TEST(RunRedirected, GivesTheInputThroughAPipe) {
  Launch launch = shell("test -p /dev/stdin && cat");
  launch.input = std::string(300000, 'i') + "end";  // more than a pipe holds

  RedirectedRun run = runRedirected(launch);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == *launch.input) << run.out.size() << " bytes";
}

TEST(RunRedirected, ChildStartsWithOnlyItsStandardDescriptors) {
  RedirectedRun run = runRedirected(shell("ls /proc/self/fd"));
  // The three and the one that ls opens to list them.
  EXPECT_EQ(run.out, "0\n1\n2\n3\n") << run.err;
}

TEST(PtyTerminal, HangingUpSendsSighup) {
  PtyTerminal term;
  term.start(shell("trap 'exit 9' HUP; printf ready; while :; do sleep 0.05; done"));
  EXPECT_TRUE(term.pumpUntil([&] { return term.rowText(1) == "ready"; }));
  term.hangUp();
  EXPECT_EQ(term.wait(), 9);
  EXPECT_FALSE(term.timedOut());
}

TEST(TmpfsDisk, HasTheSizeAskedForAndBecomesReadOnly) {
  ScratchDir dir;
  TmpfsDisk disk(dir / "DISK", 64);
  if (!disk.mounted()) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(disk.error()) << ")";
  }
  EXPECT_EQ(disk.capacity(), 64u * 1024u);
  disk.fill("F", 10000);
  EXPECT_EQ(disk.freeBytes(), 64u * 1024u - 12288u);  // whole pages
  ASSERT_TRUE(disk.makeReadOnly());
  EXPECT_THROW(writeFile(disk / "G", "x"), std::runtime_error);
}

}  // namespace
}  // namespace feldo::e2e
