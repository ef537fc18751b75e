#pragma once

#include <optional>

#include "io/console.h"

namespace feldo {

// The progress row: the label " working  " in light red, a star that steps
// one column to the right for every line read (columns 12 to 17, then back),
// and at the end the completion line "   Done!" in light green over the same
// row. When the console writes to standard output instead of a screen, the
// label and the completion line are written once each and nothing per line.
class ProgressIndicator {
 public:
  explicit ProgressIndicator(Console& console);

  // Prints the label and fixes the progress row; both files are open.
  void start();
  // At the top of every pass, before its line is read. Inline, as it runs
  // once per line read.
  void drawStar() {
    // On standard output a star per line would fill the user's log, and its
    // row arithmetic has no screen to stand on.
    // The star in this column and at once one column to the right: the
    // cursor hidden, "* " and then " *" over it.
    if (starPrinter_ && starPrinter_->row() == spinnerRow_) {
      starPrinter_->print(spinnerColumn_);
    } else if (onScreen_) {
      console_.printOverAt(spinnerRow_, spinnerColumn_, 0, kStarLeft, kStarRight);
    }
  }
  // At the end of every pass, after its catalog lines are printed.
  void advance() {
    if (!onScreen_) return;
    ++spinnerColumn_;
    if (spinnerColumn_ > kLastStarColumn) {
      console_.printLineAt(spinnerRow_, kClearingColumn, kClearing);
      spinnerColumn_ = kFirstStarColumn;
    }
    spinnerRow_ = console_.cursorRow() - 1;
  }
  // Prints the completion line once all files are closed.
  void finish();

  int spinnerColumn() const { return spinnerColumn_; }
  int spinnerRow() const { return spinnerRow_; }

 private:
  static constexpr const char* kStarLeft = "* ";
  static constexpr const char* kStarRight = " *";
  static constexpr const char* kClearing = "                                 ";  // columns 17 to 49
  static constexpr int kFirstStarColumn = 11;
  static constexpr int kLastStarColumn = 16;
  static constexpr int kClearingColumn = 17;

  Console& console_;
  bool onScreen_;
  // The star's drawing, made ready for the progress row.
  std::optional<Console::OverPrinter> starPrinter_;
  int spinnerColumn_ = 0;
  int spinnerRow_ = 0;
};

}  // namespace feldo
