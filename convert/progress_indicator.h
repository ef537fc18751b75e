#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>

#include "io/console/console.h"

namespace feldo {

// The progress row: the label " working  " in light red, a star that steps
// one column to the right for every line read (columns 12 to 17, then back),
// and at the end the completion line "   Done!" in light green over the same
// row. When the console writes to standard output instead of a screen, the
// label and the completion line are written once each and nothing per line.
// Once the terminal has been taken again (after a stop, or a resize), the
// row goes on where the console's print position then is, as if the label
// had just been printed there.
class ProgressIndicator {
 public:
  explicit ProgressIndicator(Console& console);
  ~ProgressIndicator();
  ProgressIndicator(const ProgressIndicator&) = delete;
  ProgressIndicator& operator=(const ProgressIndicator&) = delete;

  // Prints the label and fixes the progress row; both files are open.
  void start();
  // At the top of every pass, before its line is read. Inline, as it runs
  // once per line read.
  void drawStar() {
    // The star in this column and at once one column to the right: the
    // cursor hidden, "* " and then " *" over it. Once that has been drawn
    // on the progress row, the same step again is the store of the two
    // cells, as only this indicator prints on the console from start to
    // finish (the conversion prints to the catalog).
    if (starRow_ != nullptr) {
      std::memcpy(starRow_ + (spinnerColumn_ - 1), starCells_, sizeof starCells_);
      return;
    }
    // On standard output a star per line would fill the user's log, and its
    // row arithmetic has no screen to stand on.
    if (onScreen_) drawFirstStar();
  }
  // At the end of every pass, after its catalog lines are printed.
  void advance() {
    if (starRow_ != nullptr) {
      if (++spinnerColumn_ > kLastStarColumn) {
        // The clearing text, stored as the star's cells are.
        std::memcpy(starRow_ + (kClearingColumn - 1), clearingCells_, sizeof clearingCells_);
        spinnerColumn_ = kFirstStarColumn;
      }
      // The star's drawings and the clearing text end with the print
      // position in column 1 of the row below the progress row, so the
      // progress row taken again (cursorRow minus 1) is the one it was.
      assert(console_.standsBelow(spinnerRow_));
      return;
    }
    if (onScreen_) advanceAny();
  }
  // Prints the completion line once all files are closed.
  void finish();

  int spinnerColumn() const { return spinnerColumn_; }
  int spinnerRow() const { return spinnerRow_; }

 private:
  static constexpr const char* kStarLeft = "* ";
  static constexpr const char* kStarRight = " *";
  static constexpr char kClearing[] = "                                 ";  // columns 17 to 49
  static constexpr int kClearingLength = sizeof kClearing - 1;
  static constexpr int kFirstStarColumn = 11;
  static constexpr int kLastStarColumn = 16;
  static constexpr int kClearingColumn = 17;

  // The step as the Console's statements make it, the first time and
  // wherever the star's cells cannot be stored directly.
  void drawFirstStar();
  void advanceAny();
  void clearAndWrap();
  void keepRow();
  void drawRowAgain();

  Console& console_;
  bool onScreen_;
  int spinnerColumn_ = 0;
  int spinnerRow_ = 0;
  // The progress row's cells once the first star is drawn (null before, and
  // in standard-output mode), and the cells of " *" and of the clearing text
  // in its colour.
  std::uint16_t* starRow_ = nullptr;
  std::uint16_t starCells_[2] = {};
  std::uint16_t clearingCells_[kClearingLength] = {};
};

}  // namespace feldo
