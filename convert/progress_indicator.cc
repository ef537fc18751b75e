#include "convert/progress_indicator.h"

#include <algorithm>

namespace feldo {

namespace {

constexpr char kLabel[] = " working  ";
// The label and blanks over the star's columns (11 to 17): a terminal
// taken again may still show a star there, where it was before.
constexpr char kLabelAgain[] = " working         ";
constexpr char kCompletion[] = "   Done!                         ";
constexpr int kWorkingColor = 12;  // light red
constexpr int kDoneColor = 10;     // light green
constexpr int kCycle = 6;          // passes from one blanking to the next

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
  spinnerColumn_ = kFirstStarColumn;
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

// The sixth pass blanks columns 17 to 49, its own star with them.
void ProgressIndicator::passes(std::size_t count) {
  if (count == 0) return;
  // The passes since the last blanking, once these are done; a blanking
  // among them leaves the row blank but for the star after it.
  const std::size_t since = static_cast<std::size_t>(spinnerColumn_ - kFirstStarColumn) + count;
  spinnerColumn_ = kFirstStarColumn + static_cast<int>(since % kCycle);
  if (since >= kCycle) blanked_ = true;
  star_ = spinnerColumn_ > kFirstStarColumn ? spinnerColumn_ : 0;
}

// The cells the passes on this row left from column 11 on. Until the first
// star on a row nothing is put, so that a row drawn again shows the star
// where the next pass draws it.
void ProgressIndicator::bringUpToDate() {
  if (star_ == kNoStarYet || (star_ == shownStar_ && blanked_ == shownBlanked_)) return;
  shownStar_ = star_;
  shownBlanked_ = blanked_;
  const int last = blanked_ ? kClearingLastColumn : star_;
  cells_.assign(static_cast<std::size_t>(last - kFirstStarColumn + 1), ' ');
  if (star_ != 0) cells_[static_cast<std::size_t>(star_ - kFirstStarColumn)] = '*';
  console_.putAt(spinnerRow_, kFirstStarColumn, cells_, kWorkingColor);
}

// The row begins anew: the star goes on in its column, drawn by the next
// pass.
void ProgressIndicator::drawAgain() {
  console_.setColor(kWorkingColor);
  console_.printItem(kLabelAgain, ItemEnd::lineEnd);
  spinnerRow_ = console_.cursorRow() - 1;
  star_ = shownStar_ = kNoStarYet;
  blanked_ = shownBlanked_ = false;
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
