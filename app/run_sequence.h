#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "io/console/console.h"
#include "io/failure.h"
#include "io/files/file_table.h"

namespace feldo {

// Exit statuses: a normal run or the usage screen asked for. A failure, in
// the trap or not caught, ends the program with its number (5 to 76), so
// that a script can tell a missing file list from a full disk; an interrupt
// ends it by its signal (endByInterrupt).
constexpr int kExitNormal = 0;

// What a run leaves to be done once the terminal is given back: the exit
// status, and the lines for standard error ("feldo: LIST.LST: File not
// found"), one for each failure.
struct RunOutcome {
  int status = kExitNormal;
  std::vector<std::string> errorLines;
};

// The line on standard error that says what a failure was about and why.
std::string errorLineFor(const Failure& failure);

// The program from its start to its ending: the banner, the command line,
// opening the two files, the conversion with its progress row, closing, and
// the usage screen shown for an empty command line or from the failure trap.
//
// Each step reports its failure as a value, and the run stops at the first
// one: the trap (the usage screen) for a failure of the steps it guards,
// the ending with the failure's text for one that comes before them or
// while the trap or the ending runs, the ending alone for an interrupt.
class RunSequence {
 public:
  RunSequence(Console& console, FileTable& files);

  // Runs the whole program for the command line (other than a request for
  // the version, which needs neither screen nor files).
  RunOutcome run(const CommandLine& commandLine);

 private:
  Status printBanner();
  // The steps the failure trap guards.
  Status runTrapped(const CommandLine& commandLine);
  Status showUsage();
  Status ending();
  void endUncaught(const Failure& failure);
  void endInterrupted();
  void addWarnings(RunOutcome& outcome) const;
  void endForLostOutput(RunOutcome& outcome);

  Console& console_;
  FileTable& files_;
  // What the conversion learnt of the file list, for a warning at the end.
  bool listLostItsCarriageReturns_ = false;
  std::string listName_;
};

}  // namespace feldo
