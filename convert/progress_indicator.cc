#include "convert/progress_indicator.h"

namespace feldo {

namespace {

constexpr char kLabel[] = " working  ";
constexpr char kStarLeft[] = "* ";
constexpr char kStarRight[] = " *";
constexpr char kClearing[] = "                                 ";  // 33 blanks, columns 17 to 49
constexpr char kCompletion[] = "   Done!                         ";
constexpr int kWorkingColor = 12;  // light red
constexpr int kDoneColor = 10;     // light green
constexpr int kFirstStarColumn = 11;
constexpr int kLastStarColumn = 16;
constexpr int kClearingColumn = 17;

}  // namespace

ProgressIndicator::ProgressIndicator(Console& console)
    : console_(console), onScreen_(console.isScreen()) {}

void ProgressIndicator::start() {
  console_.setColor(kWorkingColor);
  console_.printItem(kLabel, ItemEnd::lineEnd);
  spinnerColumn_ = kFirstStarColumn;
  // The label's line end left the print position on the row below it, or
  // scrolled the window so that the label stands just above it.
  spinnerRow_ = console_.cursorRow() - 1;
  // The first read can wait (a slow pipe): show the label before it.
  console_.present();
}

void ProgressIndicator::drawStar() {
  // On standard output a star per line would fill the user's log, and its row
  // arithmetic has no screen to stand on.
  if (!onScreen_) return;
  console_.setCursor(spinnerRow_, spinnerColumn_, 0);
  console_.printItem(kStarLeft, ItemEnd::lineEnd);
  console_.printLineAt(spinnerRow_, spinnerColumn_, kStarRight);
}

void ProgressIndicator::advance() {
  if (!onScreen_) return;
  ++spinnerColumn_;
  if (spinnerColumn_ > kLastStarColumn) {
    console_.printLineAt(spinnerRow_, kClearingColumn, kClearing);
    spinnerColumn_ = kFirstStarColumn;
  }
  spinnerRow_ = console_.cursorRow() - 1;
}

void ProgressIndicator::finish() {
  console_.setColor(kDoneColor);
  if (onScreen_) console_.setCursor(spinnerRow_, 1);
  console_.printItem(kCompletion, ItemEnd::lineEnd);
  console_.printItem("", ItemEnd::lineEnd);
}

}  // namespace feldo
