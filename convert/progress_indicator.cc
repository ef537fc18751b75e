#include "convert/progress_indicator.h"

namespace feldo {

namespace {

constexpr char kLabel[] = " working  ";
// The label and blanks over the star's columns (11 to 17): a terminal
// taken again may still show a star there, where it was before.
constexpr char kLabelAgain[] = " working         ";
constexpr char kCompletion[] = "   Done!                         ";
constexpr int kWorkingColor = 12;  // light red
constexpr int kDoneColor = 10;     // light green

}  // namespace

ProgressIndicator::~ProgressIndicator() {
  if (cells_ != nullptr) console_.releaseRow();
}

Status ProgressIndicator::start() {
  if (Status status = console_.setColor(kWorkingColor); !status.ok()) return status;
  console_.printItem(kLabel, ItemEnd::lineEnd);
  // The label's line end left the print position on the row below it, or
  // scrolled the window so that the label stands just above it.
  spinnerRow_ = console_.cursorRow() - 1;
  spinnerColumn_ = kFirstStarColumn;
  if (console_.isScreen()) {
    // The star's drawings reach one column past the last one they begin
    // in, and the clearing text to column 49.
    KeptRowLayout layout;
    layout.firstCellColumn = kFirstStarColumn;
    layout.cellCount = kClearingLastColumn - kFirstStarColumn + 1;
    layout.pastColumn = kLastStarColumn + 2;
    layout.foreground = kWorkingColor;
    layout.again = kLabelAgain;
    cells_ = console_.keepRow(spinnerRow_, layout);
  }
  // The first read can wait (a slow pipe): show the label before it.
  console_.present();
  return Status();
}

Status ProgressIndicator::finish() {
  const bool onScreen = cells_ != nullptr;
  if (onScreen) {
    spinnerRow_ = console_.keptRow();
    console_.releaseRow();
    cells_ = nullptr;
  }
  if (Status status = console_.setColor(kDoneColor); !status.ok()) return status;
  if (onScreen) {
    if (Status status = console_.setCursor(spinnerRow_, 1); !status.ok()) return status;
  }
  console_.printItem(kCompletion, ItemEnd::lineEnd);
  console_.printItem("", ItemEnd::lineEnd);
  return Status();
}

}  // namespace feldo
