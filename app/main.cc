#include <algorithm>

#include "app/command_line.h"
#include "app/run_sequence.h"
#include "io/console/console.h"
#include "io/files/file_table.h"
#include "io/interrupt.h"
#include "io/platform/platform.h"

namespace {

// The usual answer to --version, on a line of its own.
int printVersion(feldo::ConsoleDevice& device) {
  try {
    device.writeOutputLine("feldo " FELDO_VERSION);
    return feldo::kExitNormal;
  } catch (const feldo::Failure& failure) {
    feldo::Failure report = failure;
    report.setSubjectIfNone("standard output");
    device.writeErrorLine(feldo::errorLineFor(report));
    return failure.number();
  }
}

// Threads that convert the file list's blocks beside the main thread, which
// commits them, and the one that writes the catalog: a few, where there
// are processors to spare.
int conversionHelpers() {
  constexpr int kMostHelpers = 8;
  return std::clamp(feldo::availableProcessors() - 1, 0, kMostHelpers);
}

}  // namespace

int main(int argc, char** argv) {
  feldo::installInterruptHandlers();
  const feldo::CommandLine commandLine(feldo::commandTail(argc, argv), feldo::commandSyntax());
  const std::unique_ptr<feldo::ConsoleDevice> device = feldo::makeConsoleDevice();
  if (commandLine.request() == feldo::CommandLine::Request::version) return printVersion(*device);

  const std::unique_ptr<feldo::FileSystem> fileSystem = feldo::makeFileSystem();
  feldo::RunOutcome outcome;
  {
    feldo::Console console(*device);
    feldo::FileTable files(*fileSystem);
    outcome = feldo::RunSequence(console, files, conversionHelpers()).run(commandLine);
  }
  // An interrupt that came after the last point that acts on one still ends
  // the run as an interrupted one, and says nothing more.
  const int signal = feldo::pendingInterrupt();
  if (signal != 0) return feldo::kExitSignalBase + signal;
  // The terminal has been given back: each line stands below the screen.
  for (const std::string& line : outcome.errorLines) device->writeErrorLine(line);
  return outcome.status;
}
