#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/run_sequence.h"
#include "io/console/console.h"
#include "io/failure.h"
#include "io/files/file_table.h"
#include "io/platform/command_tail.h"
#include "io/platform/console_device.h"
#include "io/platform/file_system.h"
#include "io/platform/memory_reserve.h"
#include "io/platform/safe_point.h"

namespace {

// The usual answer to --version, on a line of its own.
int printVersion(feldo::ConsoleDevice& device) {
  feldo::Status status = device.writeOutputLine("feldo " FELDO_VERSION);
  if (status.ok()) return feldo::kExitNormal;
  status.failure().setSubjectIfNone("standard output");
  device.writeErrorLine(feldo::errorLineFor(status.failure()));
  return status.failure().number();
}

}  // namespace

int main(int argc, char** argv) {
  feldo::reserveStandardStreams();
  feldo::keepMemoryForFailures();
  feldo::installInterruptHandlers();
  const feldo::CommandLine commandLine(feldo::typedCommand(argc, argv));
  const std::unique_ptr<feldo::ConsoleDevice> device = feldo::makeConsoleDevice();
  if (commandLine.request() == feldo::CommandLine::Request::version) return printVersion(*device);

  const std::unique_ptr<feldo::FileSystem> fileSystem = feldo::makeFileSystem();
  feldo::RunOutcome outcome;
  {
    feldo::Console console(*device);
    feldo::FileTable files(*fileSystem);
    outcome = feldo::RunSequence(console, files).run(commandLine);
  }
  // An interrupt that came after the last point that acts on one still ends
  // the run as an interrupted one, and says nothing more.
  const int signal = feldo::pendingInterrupt();
  if (signal != 0) return feldo::endByInterrupt(signal);
  // The screen has been given back: each line stands below it.
  for (const std::string& line : outcome.errorLines) device->writeErrorLine(line);
  return outcome.status;
}
