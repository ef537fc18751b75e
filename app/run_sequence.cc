#include "app/run_sequence.h"

#include <string>

#include "app/command_line.h"
#include "convert/file_list_converter.h"
#include "convert/progress_indicator.h"
#include "io/files/text_reader.h"
#include "io/platform/file_system.h"
#include "io/platform/safe_point.h"

namespace feldo {

namespace {

constexpr int kFileListNumber = 1;
constexpr int kCatalogNumber = 2;

constexpr int kBrightWhite = 15;
constexpr int kLightCyan = 11;
constexpr int kLightBlue = 9;
constexpr int kLightGrey = 7;

struct BannerLine {
  int color;
  const char* text;
};
constexpr BannerLine kBanner[] = {
    {kBrightWhite, ""},
    {kBrightWhite, "Feldoplex! v1.0"},
    {kLightCyan, "- Converts a TriBBS binary file list to catalog format, for 3vuDuvadev"},
    {kLightBlue, "Free software: copy it, share it, enjoy it"},
    {kLightBlue, ""},
};

constexpr const char* kUsage[] = {
    "Syntax:",
    "        FELDO filelist catalog",
    "",
    "              where \"filelist\" is the name of the TriBBS file list",
    "                 and \"catalog\" is the name of your catalog.",
    "",
    "If \"filelist\" isn't specified, FILES.LST is assumed. Enter FELDO alone for help.",
    "",
};

constexpr const char* kModuleName = "FELDO";
constexpr const char* kKeyPrompt = "Hit any key to return to system";

// A name as a message shows it: as typed, but with control bytes escaped
// (a refused name may hold any), and in quotes when it is empty or begins
// or ends with a blank, which would not show.
std::string quotedForMessage(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xf];
    } else {
      shown += c;
    }
  }
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return '"' + shown + '"';
  return shown;
}

}  // namespace

RunSequence::RunSequence(Console& console, FileTable& files) : console_(console), files_(files) {}

RunOutcome RunSequence::run(const CommandLine& commandLine) {
  RunOutcome outcome;
  Status status = printBanner();
  if (status.ok()) {
    status = runTrapped(commandLine);
    if (!status.ok() && !status.failure().isInterrupt()) {
      // The trap: the usage screen, from wherever the failure left the screen.
      outcome.status = status.failure().number();
      outcome.errorLines.push_back(errorLineFor(status.failure()));
      status = showUsage();
    }
    if (status.ok()) status = ending();
  }
  if (status.ok()) {
    endForLostOutput(outcome);
    addWarnings(outcome);
    return outcome;
  }
  if (status.failure().isInterrupt()) {
    // main ends the run by the signal.
    endInterrupted();
    return RunOutcome{};
  }
  endUncaught(status.failure());
  // A failure the trap caught first is what ended the run; the same
  // failure again (standard output gone for the usage screen too) is said
  // once.
  if (outcome.status == kExitNormal) outcome.status = status.failure().number();
  const std::string line = errorLineFor(status.failure());
  if (outcome.errorLines.empty() || outcome.errorLines.back() != line) {
    outcome.errorLines.push_back(line);
  }
  endForLostOutput(outcome);
  addWarnings(outcome);
  return outcome;
}

// Standard output refused the console's text: the run went on without it
// (the catalog is the job), and it ends with that failure now, unless
// another one ended it.
void RunSequence::endForLostOutput(RunOutcome& outcome) {
  Status lost = console_.takeFailure();
  if (lost.ok()) return;
  if (outcome.status == kExitNormal) outcome.status = lost.failure().number();
  const std::string line = errorLineFor(lost.failure());
  if (outcome.errorLines.empty() || outcome.errorLines.back() != line) {
    outcome.errorLines.push_back(line);
  }
}

// A list whose line ends lost their CR converts as one line, with no
// failure: the likeliest trap where LF alone ends lines.
void RunSequence::addWarnings(RunOutcome& outcome) const {
  if (!listLostItsCarriageReturns_) return;
  outcome.errorLines.push_back("feldo: " + quotedForMessage(listName_) +
                               ": warning: no line ends with CR, so it was read as one line (" +
                               howToRestoreCarriageReturns() + ")");
}

Status RunSequence::printBanner() {
  for (const BannerLine& line : kBanner) {
    if (Status status = console_.setColor(line.color); !status.ok()) return status;
    console_.printItem(line.text, ItemEnd::lineEnd);
  }
  // Opening a file can wait (a pipe with no writer yet): show the banner first.
  console_.present();
  return Status();
}

Status RunSequence::runTrapped(const CommandLine& commandLine) {
  if (commandLine.request() == CommandLine::Request::usage) return showUsage();
  Expected<CommandLine::Names> names = commandLine.split();
  if (!names.ok()) return names.takeStatus();
  Expected<TextReader*> fileList = files_.openForReading(names->fileList, kFileListNumber);
  if (!fileList.ok()) return fileList.takeStatus();
  Expected<TextWriter*> catalog = files_.openForWriting(names->catalog, kCatalogNumber);
  if (!catalog.ok()) return catalog.takeStatus();
  ProgressIndicator progress(console_);
  if (Status status = progress.start(); !status.ok()) return status;
  Status converted = FileListConverter().convert(**fileList, **catalog, &progress);
  listLostItsCarriageReturns_ = (*fileList)->lostItsCarriageReturns();
  listName_ = names->fileList;
  if (!converted.ok()) return converted;
  if (Status status = files_.closeAll(); !status.ok()) return status;
  return progress.finish();
}

Status RunSequence::showUsage() {
  if (Status status = console_.setColor(kLightGrey); !status.ok()) return status;
  for (const char* line : kUsage) console_.printItem(line, ItemEnd::lineEnd);
  // Closing the files can wait (a slow device): show the screen first.
  console_.present();
  return Status();
}

// What is still open here belongs to a run that failed: a successful one
// closed its files before its completion line.
Status RunSequence::ending() {
  if (Status status = files_.abandonAll(); !status.ok()) return status;
  console_.giveBackScreen();
  console_.restoreCursor();
  return Status();
}

// Each step tries whatever the one before it met: what failed now is said
// on standard error, not again here.
void RunSequence::endUncaught(const Failure& failure) {
  console_.startLine();
  const std::string message =
      std::string(failure.text()) + " in module " + kModuleName + " at " + failure.place();
  console_.printItem(message, ItemEnd::lineEnd);
  console_.present();
  console_.promptForKey(kKeyPrompt);
  files_.abandonAll().ignore();
  console_.giveBackScreen();
  console_.restoreCursor();
}

void RunSequence::endInterrupted() {
  files_.abandonAll().ignore();
  console_.giveBackScreen();
  console_.restoreCursor();
}

std::string errorLineFor(const Failure& failure) {
  std::string line = "feldo: ";
  if (failure.hasSubject()) {
    line += quotedForMessage(failure.subject());
    if (failure.line() != 0) line += ":" + std::to_string(failure.line());
    line += ": ";
  }
  line += failure.text();
  if (!failure.reason().empty()) line += " (" + failure.reason() + ")";
  return line;
}

}  // namespace feldo
