#pragma once

#include <string_view>

#include "io/console.h"
#include "io/failure.h"
#include "io/file_table.h"
#include "io/interrupt.h"

namespace feldo {

// Exit statuses: a normal run or the usage screen asked for; a failure that
// reached the failure trap, or one that the trap did not catch. After an
// interrupt the status is 128 plus the signal.
constexpr int kExitNormal = 0;
constexpr int kExitFailure = 1;
constexpr int kExitSignalBase = 128;

// The program from its start to its ending: the banner, the command line,
// opening the two files, the conversion with its progress row, closing, and
// the usage screen shown for an empty command line or from the failure trap.
class RunSequence {
 public:
  RunSequence(Console& console, FileTable& files);

  // Runs the whole program for the command tail; returns the exit status.
  int run(std::string_view commandTail);

 private:
  void printBanner();
  // The steps the failure trap guards.
  void runTrapped(std::string_view commandTail);
  void showUsage();
  void ending();
  int endUncaught(const Failure& failure);
  int endInterrupted(const Interrupted& interrupted);

  Console& console_;
  FileTable& files_;
};

}  // namespace feldo
