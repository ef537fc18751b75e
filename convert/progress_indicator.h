#pragma once

#include <cstddef>
#include <string>

#include "io/console/console.h"

namespace feldo {

// The progress row: the label " working  " in light red, a star that steps
// one column to the right for every line read (columns 12 to 17, then back,
// the sixth pass blanking columns 17 to 49), and at the end the completion
// line "   Done!" in light green over the same row. When the console writes
// to standard output instead of a screen, the label and the completion line
// are written once each and nothing per line.
//
// A pass costs two counts: the row is drawn only when it is to be seen (a
// frame, a failure's usage screen, the end), as the cells those passes
// would have left, which follow from the counts alone. Once the terminal has
// been taken again (after a stop, or a resize), the row goes on where the
// console's print position then is, as if the label had just been printed
// there.
class ProgressIndicator : private KeptRow {
 public:
  explicit ProgressIndicator(Console& console);
  // Leaves the row as the passes so far drew it.
  ~ProgressIndicator();
  ProgressIndicator(const ProgressIndicator&) = delete;
  ProgressIndicator& operator=(const ProgressIndicator&) = delete;

  // Prints the label and fixes the progress row; both files are open.
  void start();
  // At the top of every pass, before its line is read: the star in the
  // pass's column and at once one column to the right.
  void drawStar() { ++starsDrawn_; }
  // At the end of every pass, after its catalog lines are printed.
  void advance() { ++passesDone_; }
  // As many whole passes (drawStar and advance) at once.
  void passes(std::size_t count) {
    starsDrawn_ += count;
    passesDone_ += count;
  }
  // Prints the completion line once all files are closed.
  void finish();

  // The column at which the next star drawing begins (11 to 16), and the
  // progress row.
  int spinnerColumn() const { return kFirstStarColumn + static_cast<int>(passesDone_ % kCycle); }
  int spinnerRow() const { return spinnerRow_; }

 private:
  static constexpr int kFirstStarColumn = 11;
  static constexpr int kLastStarColumn = 16;
  static constexpr int kCycle = kLastStarColumn - kFirstStarColumn + 1;
  static constexpr int kClearingLastColumn = 49;

  void bringUpToDate() override;
  void drawAgain() override;
  void keepRow();

  Console& console_;
  bool onScreen_;
  bool kept_ = false;
  int spinnerRow_ = 0;
  unsigned long long starsDrawn_ = 0;
  unsigned long long passesDone_ = 0;
  // The counts when the row began (at start, or drawn again), and when its
  // cells from column 11 on were last put.
  unsigned long long rowStars_ = 0;
  unsigned long long rowPasses_ = 0;
  unsigned long long starsShown_ = 0;
  unsigned long long passesShown_ = 0;
  std::string cells_;
};

}  // namespace feldo
