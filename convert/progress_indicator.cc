#include "convert/progress_indicator.h"

namespace feldo {

namespace {

constexpr char kLabel[] = " working  ";
constexpr char kCompletion[] = "   Done!                         ";
constexpr int kWorkingColor = 12;  // light red
constexpr int kDoneColor = 10;     // light green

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
  if (onScreen_) {
    starPrinter_ = console_.overPrinter(spinnerRow_, kFirstStarColumn, kLastStarColumn,
                                        kStarLeft, kStarRight);
  }
  // The first read can wait (a slow pipe): show the label before it.
  console_.present();
}

void ProgressIndicator::finish() {
  console_.setColor(kDoneColor);
  if (onScreen_) console_.setCursor(spinnerRow_, 1);
  console_.printItem(kCompletion, ItemEnd::lineEnd);
  console_.printItem("", ItemEnd::lineEnd);
}

}  // namespace feldo
