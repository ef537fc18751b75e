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
// The passes draw the star into the row this keeps (Console::keepRow),
// which reaches the console's screen only when it is to be seen (a frame, a
// failure's usage screen, the end): a pass costs a few stores. Once a
// changed terminal has been taken again (after a stop, or a resize), the
// row goes on where the console's print position then is, as if the label
// had just been printed there.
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
  void drawStar() { star_ = spinnerColumn_ + 1; }
  // At the end of every pass, after its catalog lines are printed: the
  // next column, and after the last one columns 17 to 49 blanked (the
  // star's among them) and back to the first.
  void advance() {
    if (++spinnerColumn_ > kLastStarColumn) {
      spinnerColumn_ = kFirstStarColumn;
      if (star_ != kNoStarYet) star_ = 0;
      blanked_ = true;
    }
  }
  // As many whole passes (drawStar and advance) at once.
  void passes(std::size_t count);
  // Prints the completion line once all files are closed.
  void finish();

  // The column at which the next star drawing begins (11 to 16), and the
  // progress row.
  int spinnerColumn() const { return spinnerColumn_; }
  int spinnerRow() const { return spinnerRow_; }

 private:
  static constexpr int kFirstStarColumn = 11;
  static constexpr int kLastStarColumn = 16;
  static constexpr int kClearingLastColumn = 49;

  void bringUpToDate() override;
  void drawAgain() override;
  void keepRow();

  Console& console_;
  bool onScreen_;
  bool kept_ = false;
  int spinnerRow_ = 0;
  int spinnerColumn_ = kFirstStarColumn;
  // The row as the passes drew it since it began (at start, or drawn
  // again): the star's column (0 when the last pass blanked it), and
  // whether columns 17 to 49 were blanked. Every cell from column 11 to the
  // star, or to column 49 once blanked, is blank but the star's; the cells
  // beyond keep what they held. Before the row's first star nothing of it
  // is drawn.
  static constexpr int kNoStarYet = -1;
  int star_ = kNoStarYet;
  bool blanked_ = false;
  // The same as the console last got them.
  int shownStar_ = kNoStarYet;
  bool shownBlanked_ = false;
  std::string cells_;
};

}  // namespace feldo
