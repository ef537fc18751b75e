#include "app/run_sequence.h"
#include "io/console.h"
#include "io/file_table.h"
#include "io/interrupt.h"
#include "io/platform.h"

int main(int argc, char** argv) {
  feldo::installInterruptHandlers();
  const std::unique_ptr<feldo::ConsoleDevice> device = feldo::makeConsoleDevice();
  const std::unique_ptr<feldo::FileSystem> fileSystem = feldo::makeFileSystem();
  feldo::Console console(*device);
  feldo::FileTable files(*fileSystem);
  feldo::RunSequence run(console, files);
  const int status = run.run(feldo::commandTail(argc, argv));
  // An interrupt that came after the last point that acts on one still ends
  // the run as an interrupted one.
  const int signal = feldo::pendingInterrupt();
  return signal != 0 ? feldo::kExitSignalBase + signal : status;
}
