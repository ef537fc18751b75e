#pragma once

#include <cstring>

#include "io/console/console.h"
#include "io/failure.h"

namespace feldo {

// The progress row: the label " working  " in light red, a star that steps
// one column to the right for every line read (columns 12 to 17, then back,
// the sixth pass blanking columns 17 to 49), and at the end the completion
// line "   Done!" in light green over the same row. When the console writes
// to standard output instead of a screen, the label and the completion line
// are written once each and nothing per line.
//
// The passes draw the star into the cells of the row the console keeps
// (Console::keepRow), which reach the screen only when it is to be seen: a
// pass costs a few stores. Once a changed terminal has been taken again
// (after a stop, or a resize), the console begins the row anew at its print
// position, the label printed again, and the passes go on there.
class ProgressIndicator {
 public:
  explicit ProgressIndicator(Console& console) : console_(console) {}
  // Leaves the row as the passes so far drew it.
  ~ProgressIndicator();
  ProgressIndicator(const ProgressIndicator&) = delete;
  ProgressIndicator& operator=(const ProgressIndicator&) = delete;

  // Prints the label and fixes the progress row; both files are open.
  Status start();
  // At the top of every pass, before its line is read: the star in the
  // pass's column and at once one column to the right.
  void drawStar() {
    if (cells_ == nullptr) return;
    cells_[spinnerColumn_ - kFirstStarColumn] = ' ';
    cells_[spinnerColumn_ + 1 - kFirstStarColumn] = '*';
  }
  // At the end of every pass, after its catalog lines are printed: the
  // next column, and after the last one the clearing text over columns 17
  // to 49 (the star's among them) and back to the first.
  void advance() {
    if (++spinnerColumn_ <= kLastStarColumn) return;
    if (cells_ != nullptr) {
      std::memset(cells_ + (spinnerColumn_ - kFirstStarColumn), ' ',
                  kClearingLastColumn - spinnerColumn_ + 1);
    }
    spinnerColumn_ = kFirstStarColumn;
  }
  // Prints the completion line once all files are closed.
  Status finish();

  // The column at which the next star drawing begins (11 to 16), and the
  // progress row.
  int spinnerColumn() const { return spinnerColumn_; }
  int spinnerRow() const { return cells_ != nullptr ? console_.keptRow() : spinnerRow_; }

 private:
  static constexpr int kFirstStarColumn = 11;
  static constexpr int kLastStarColumn = 16;
  static constexpr int kClearingLastColumn = 49;

  Console& console_;
  int spinnerRow_ = 0;
  int spinnerColumn_ = kFirstStarColumn;
  // The kept row's cells, from column 11 to 49; null in standard-output
  // mode, where nothing is drawn per line.
  char* cells_ = nullptr;
};

}  // namespace feldo
