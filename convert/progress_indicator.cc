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
  if (!kept_) return;
  bringUpToDate();
  console_.keepRow(nullptr, 0, 1);
}

void ProgressIndicator::start() {
  console_.setColor(kWorkingColor);
  console_.printItem(kLabel, ItemEnd::lineEnd);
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
  console_.keepRow(this, spinnerRow_, kLastStarColumn + 2);
  kept_ = true;
}

// The cells the passes on this row leave from column 11 on. A pass draws
// "* " and then " *" from its column, so after the passes of a cycle its
// columns are blank and the star stands one column past the last; the sixth
// pass's star, in column 17, goes with the blanking of columns 17 to 49.
// Until a blanking the columns beyond the star keep what they held.
void ProgressIndicator::bringUpToDate() {
  if (starsDrawn_ == starsShown_ && passesDone_ == passesShown_) return;
  starsShown_ = starsDrawn_;
  passesShown_ = passesDone_;
  if (starsDrawn_ == rowStars_) return;
  const bool blanked = passesDone_ / kCycle > rowPasses_ / kCycle;
  const int star = kFirstStarColumn + 1 + static_cast<int>((starsDrawn_ - 1) % kCycle);
  const bool starBlanked = passesDone_ == starsDrawn_ && passesDone_ % kCycle == 0;
  const int last = blanked ? kClearingLastColumn : star;
  cells_.assign(static_cast<std::size_t>(last - kFirstStarColumn + 1), ' ');
  if (!starBlanked) cells_[static_cast<std::size_t>(star - kFirstStarColumn)] = '*';
  console_.putAt(spinnerRow_, kFirstStarColumn, cells_, kWorkingColor);
}

// The row begins anew: the star goes on in its column, drawn by the next
// pass.
void ProgressIndicator::drawAgain() {
  console_.setColor(kWorkingColor);
  console_.printItem(kLabelAgain, ItemEnd::lineEnd);
  spinnerRow_ = console_.cursorRow() - 1;
  rowStars_ = starsShown_ = starsDrawn_;
  rowPasses_ = passesShown_ = passesDone_;
  keepRow();
}

void ProgressIndicator::finish() {
  if (kept_) {
    bringUpToDate();
    console_.keepRow(nullptr, 0, 1);
    kept_ = false;
  }
  console_.setColor(kDoneColor);
  if (onScreen_) console_.setCursor(spinnerRow_, 1);
  console_.printItem(kCompletion, ItemEnd::lineEnd);
  console_.printItem("", ItemEnd::lineEnd);
}

}  // namespace feldo
