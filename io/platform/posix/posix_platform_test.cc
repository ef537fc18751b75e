#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/platform/command_tail.h"
#include "io/platform/memory_reserve.h"
#include "io/platform/safe_point.h"

namespace feldo {
namespace {

TEST(PosixPlatformTest, CommandIsTheShellsWordsAsGiven) {
  char program[] = "feldo", a[] = "in.lst", b[] = "two words", empty[] = "";
  char* none[] = {program, nullptr};
  char* args[] = {program, a, b, nullptr};
  // An empty argument still counts as a word: dropping it would make in.lst the first word instead
  // of the second.
  char* blankFirst[] = {program, empty, a, nullptr};
  EXPECT_TRUE(typedCommand(1, none).words.empty());
  EXPECT_EQ(typedCommand(3, args).words, (std::vector<std::string>{"in.lst", "two words"}));
  EXPECT_EQ(typedCommand(3, blankFirst).words, (std::vector<std::string>{"", "in.lst"}));
  EXPECT_EQ(typedCommand(3, args).syntax, CommandSyntax::shellArguments);
}

// The first time operator new finds no memory, the reserve goes and the run
// fails at its next safe point (once); the second time, the program ends
// at once with 14 and says why. Run in a child, which ends so.
TEST(PosixPlatformTest, MemoryRunningOutFailsTheRunThenEndsTheProgram) {
  int errorPipe[2];
  ASSERT_EQ(pipe(errorPipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(errorPipe[1], STDERR_FILENO);
    keepMemoryForFailures();
    const std::new_handler noMemory = std::get_new_handler();
    noMemory();  // what operator new calls, then tries again
    const Status failed = actAtSafePoint();
    if (failed.ok() || failed.failure().number() != kOutOfStringSpace) _exit(1);
    if (!actAtSafePoint().ok()) _exit(2);
    {
      // Where the caller reports a failure itself, no reserve is asked for.
      const FailingAllocationsGiveNull reported;
      if (std::get_new_handler() != nullptr) _exit(3);
    }
    if (std::get_new_handler() != noMemory) _exit(4);
    noMemory();
    _exit(5);
  }
  close(errorPipe[1]);
  std::string said;
  char bytes[256];
  for (ssize_t n; (n = read(errorPipe[0], bytes, sizeof bytes)) > 0;) said.append(bytes, n);
  close(errorPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kOutOfStringSpace);
  EXPECT_EQ(said, "feldo: Out of string space (memory ran out)\n");
}

}  // namespace
}  // namespace feldo
