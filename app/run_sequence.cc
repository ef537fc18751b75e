#include "app/run_sequence.h"

#include <string>

#include "app/command_line.h"
#include "convert/file_list_converter.h"
#include "convert/progress_indicator.h"

namespace feldo {

namespace {

constexpr int kFileListNumber = 1;
constexpr int kCatalogNumber = 2;

constexpr int kBrightWhite = 15;
constexpr int kLightCyan = 11;
constexpr int kLightBlue = 9;
constexpr int kLightGrey = 7;

constexpr const char* kTitle = "Feldoplex! v1.0";
constexpr const char* kPurpose =
    "- Converts a TriBBS binary file list to catalog format, for 3vuDuvadev";
constexpr const char* kNotice = "Free software: copy it, share it, enjoy it";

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

// Runs a step of an ending that must not stop the steps after it.
template <typename Step>
void bestEffort(Step step) {
  try {
    step();
  } catch (...) {
  }
}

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

RunSequence::RunSequence(Console& console, FileTable& files, int conversionHelpers)
    : console_(console), files_(files), conversionHelpers_(conversionHelpers) {}

RunOutcome RunSequence::run(const CommandLine& commandLine) {
  RunOutcome outcome;
  try {
    printBanner();
    try {
      runTrapped(commandLine);
    } catch (const Failure& failure) {
      // The trap: the usage screen, from wherever the failure left the screen.
      outcome.status = failure.number();
      outcome.errorLines.push_back(errorLineFor(failure));
      showUsage();
    }
    ending();
  } catch (const Failure& failure) {
    endUncaught(failure);
    // A failure the trap caught first is what ended the run; the same
    // failure again (standard output gone for the usage screen too) is
    // said once.
    if (outcome.status == kExitNormal) outcome.status = failure.number();
    const std::string line = errorLineFor(failure);
    if (outcome.errorLines.empty() || outcome.errorLines.back() != line) {
      outcome.errorLines.push_back(line);
    }
  } catch (const Interrupted& interrupted) {
    endInterrupted();
    return RunOutcome{kExitSignalBase + interrupted.signal, {}};
  }
  return outcome;
}

void RunSequence::printBanner() {
  console_.setColor(kBrightWhite);
  console_.printItem("", ItemEnd::lineEnd);
  console_.printItem(kTitle, ItemEnd::lineEnd);
  console_.setColor(kLightCyan);
  console_.printItem(kPurpose, ItemEnd::lineEnd);
  console_.setColor(kLightBlue);
  console_.printItem(kNotice, ItemEnd::lineEnd);
  console_.printItem("", ItemEnd::lineEnd);
  // Opening a file can wait (a pipe with no writer yet): show the banner first.
  console_.present();
}

void RunSequence::runTrapped(const CommandLine& commandLine) {
  if (commandLine.request() == CommandLine::Request::usage) {
    showUsage();
    return;
  }
  const CommandLine::Names names = commandLine.split();
  TextFile& fileList = files_.openForReading(names.fileList, kFileListNumber);
  TextFile& catalog = files_.openForWriting(names.catalog, kCatalogNumber);
  ProgressIndicator progress(console_);
  progress.start();
  FileListConverter converter(conversionHelpers_);
  converter.convert(fileList, catalog, &progress);
  files_.closeAll();
  progress.finish();
}

void RunSequence::showUsage() {
  console_.setColor(kLightGrey);
  for (const char* line : kUsage) console_.printItem(line, ItemEnd::lineEnd);
  // Closing the files can wait (a slow device): show the screen first.
  console_.present();
}

void RunSequence::ending() {
  files_.closeAll();
  console_.restoreCursor();
}

void RunSequence::endUncaught(const Failure& failure) {
  bestEffort([&] {
    console_.startLine();
    const std::string message =
        std::string(failure.text()) + " in module " + kModuleName + " at " + failure.place();
    console_.printItem(message, ItemEnd::lineEnd);
    console_.present();
    console_.promptForKey(kKeyPrompt);
  });
  bestEffort([&] { files_.closeAll(); });
  bestEffort([&] { console_.restoreCursor(); });
}

void RunSequence::endInterrupted() {
  bestEffort([&] { files_.closeAll(); });
  bestEffort([&] { console_.restoreCursor(); });
}

std::string errorLineFor(const Failure& failure) {
  std::string line = "feldo: ";
  if (failure.hasSubject()) line += quotedForMessage(failure.subject()) + ": ";
  line += failure.text();
  if (!failure.reason().empty()) line += " (" + failure.reason() + ")";
  return line;
}

}  // namespace feldo
