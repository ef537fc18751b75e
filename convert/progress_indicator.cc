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

ProgressIndicator::ProgressIndicator(Console& console)
    : console_(console), onScreen_(console.isScreen()) {}

ProgressIndicator::~ProgressIndicator() {
  if (onScreen_) console_.keepRow(0, 1, nullptr, nullptr);
}

void ProgressIndicator::start() {
  console_.setColor(kWorkingColor);
  console_.printItem(kLabel, ItemEnd::lineEnd);
  spinnerColumn_ = kFirstStarColumn;
  // The label's line end left the print position on the row below it, or
  // scrolled the window so that the label stands just above it.
  spinnerRow_ = console_.cursorRow() - 1;
  keepRow();
  // The first read can wait (a slow pipe): show the label before it.
  console_.present();
}

void ProgressIndicator::keepRow() {
  if (!onScreen_) return;
  // The star's drawings reach one column past the last one they begin in.
  console_.keepRow(
      spinnerRow_, kLastStarColumn + 2,
      [](void* progress) { static_cast<ProgressIndicator*>(progress)->drawRowAgain(); }, this);
}

// The star goes on in its column; it is drawn again by the next pass.
void ProgressIndicator::drawRowAgain() {
  console_.setColor(kWorkingColor);
  console_.printItem(kLabelAgain, ItemEnd::lineEnd);
  spinnerRow_ = console_.cursorRow() - 1;
  starRow_ = nullptr;  // the console's cells are new
  keepRow();
}

void ProgressIndicator::drawFirstStar() {
  console_.printOverAt(spinnerRow_, spinnerColumn_, 0, kStarLeft, kStarRight);
  // The later steps store their cells themselves, where the whole clearing
  // text fits in the row.
  if (console_.columns() < kClearingColumn + kClearingLength - 1) return;
  starRow_ = console_.repeatableRow(spinnerRow_);
  starCells_[0] = console_.cellOf(kStarRight[0]);
  starCells_[1] = console_.cellOf(kStarRight[1]);
  for (int i = 0; i < kClearingLength; ++i) clearingCells_[i] = console_.cellOf(kClearing[i]);
}

void ProgressIndicator::advanceAny() {
  ++spinnerColumn_;
  if (spinnerColumn_ > kLastStarColumn) clearAndWrap();
  spinnerRow_ = console_.cursorRow() - 1;
}

void ProgressIndicator::clearAndWrap() {
  console_.printLineAt(spinnerRow_, kClearingColumn, kClearing);
  spinnerColumn_ = kFirstStarColumn;
}

void ProgressIndicator::finish() {
  if (onScreen_) console_.keepRow(0, 1, nullptr, nullptr);
  console_.setColor(kDoneColor);
  if (onScreen_) console_.setCursor(spinnerRow_, 1);
  console_.printItem(kCompletion, ItemEnd::lineEnd);
  console_.printItem("", ItemEnd::lineEnd);
}

}  // namespace feldo
