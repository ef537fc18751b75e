#pragma once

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
  // At the top of every pass, before its line is read.
  void drawStar();
  // At the end of every pass, after its catalog lines are printed.
  void advance();
  // Prints the completion line once all files are closed.
  void finish();

  int spinnerColumn() const { return spinnerColumn_; }
  int spinnerRow() const { return spinnerRow_; }

 private:
  Console& console_;
  bool onScreen_;
  int spinnerColumn_ = 0;
  int spinnerRow_ = 0;
};

}  // namespace feldo
