#pragma once

// Helpers shared by the feldo end-to-end tests: starting the binary in a
// scratch directory, generated file lists, the screen as it was before the
// run, and the checks of what is on the screen afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/e2e/feldo_expected.h"
#include "test/e2e/pty_terminal.h"
#include "test/e2e/scratch_dir.h"

namespace e2e {

inline Launch Feldo(const ScratchDir& dir, const std::vector<std::string>& args) {
  Launch launch({FELDO_BINARY});
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  launch.cwd = dir.path();
  return launch;
}

inline std::string Fixture(const std::string& name) {
  return ReadFile(std::string(FELDO_FIXTURES_DIR) + "/real/" + name);
}

// An SGR sequence for a terminal colour index 0 to 15.
inline std::string Sgr(int color) {
  return "\x1b[" + std::to_string(color < 8 ? 30 + color : 90 + color - 8) + "m";
}

inline std::string MoveTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// What an earlier program left on the screen: "old line N" in colours on rows
// 1 to start_row - 1, a status text on the last row from column 40, and the
// cursor at (start_row, start_col) with default attributes.
constexpr int kStatusColumn = 40;
inline const std::string kStatusText = "status line";
inline std::string OldRowText(int row) {
  return "old line " + std::to_string(row);
}
inline int OldRowColor(int row) {
  return 1 + row % 6;
}

inline void PrepareScreen(PtyTerminal& term, int start_row, int start_col = 1) {
  for (int row = 1; row < start_row && row < term.rows(); ++row) {
    term.feed(MoveTo(row, 1) + Sgr(OldRowColor(row)) + OldRowText(row));
  }
  term.feed(MoveTo(term.rows(), kStatusColumn) + Sgr(2) + kStatusText);
  term.feed("\x1b[0m" + MoveTo(start_row, start_col));
}

// The text at (row, col): every character as given; characters other than
// blanks in terminal colour `fg` on `bg` (black unless said), not blinking.
inline ::testing::AssertionResult Shows(const PtyTerminal& term, int row, int col,
                                        const std::string& text, int fg, int bg = 0) {
  if (row < 1 || row > term.rows()) {
    return ::testing::AssertionFailure() << "row " << row << " is off the screen" << term.dump();
  }
  std::string shown = term.text(row, col, col + static_cast<int>(text.size()) - 1);
  if (shown != text) {
    return ::testing::AssertionFailure()
           << "row " << row << " column " << col << " shows \"" << shown << "\", expected \""
           << text << "\"" << term.dump();
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    Cell c = term.cell(row, col + static_cast<int>(i));
    if (c.fg != fg || c.bg != bg || c.blink) {
      return ::testing::AssertionFailure()
             << "row " << row << " column " << col + static_cast<int>(i) << " ('" << text[i]
             << "') has fg " << c.fg << " bg " << c.bg << (c.blink ? " blinking" : "")
             << ", expected fg " << fg << " on bg " << bg << term.dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Lines number first, first + 1, ... of the flow show `lines`, each alone on
// its row.
inline void ExpectLines(const PtyTerminal& term, const Flow& flow, int first,
                        const std::vector<Line>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    int row = flow.row_of(first + static_cast<int>(i));
    if (row == 0) continue;  // scrolled off the top
    SCOPED_TRACE("line \"" + lines[i].text + "\" expected on row " + std::to_string(row));
    EXPECT_EQ(term.row_text(row), lines[i].text) << term.dump();
    EXPECT_TRUE(Shows(term, row, 1, lines[i].text, lines[i].color));
  }
}

// The old rows of PrepareScreen, moved by the run's scrolling, in their own
// colours; the last row kept where it was.
inline void ExpectOldRowsKept(const PtyTerminal& term, const Flow& flow, int start_row) {
  for (int row = 1; row < start_row && row < term.rows(); ++row) {
    int now = flow.moved(row);
    if (now == 0) continue;
    EXPECT_TRUE(Shows(term, now, 1, OldRowText(row), OldRowColor(row), kDefaultColor));
  }
  EXPECT_TRUE(Shows(term, term.rows(), kStatusColumn, kStatusText, 2, kDefaultColor));
}

// The terminal is given back: the cursor shown (at row, col unless row is 0),
// text printed afterwards in default colours, and the scroll region the whole
// screen again. Needs the status text of PrepareScreen on the last row.
// Writes to the screen, so it comes after the other checks.
inline void ExpectTerminalGivenBack(PtyTerminal& term, int row, int col) {
  EXPECT_TRUE(term.cursor_visible()) << term.dump();
  if (row > 0) {
    EXPECT_EQ(term.cursor_row(), row) << term.dump();
    EXPECT_EQ(term.cursor_col(), col) << term.dump();
  }
  int at_row = term.cursor_row();
  int at_col = term.cursor_col();
  term.feed("Z");
  Cell z = term.cell(at_row, at_col);
  EXPECT_EQ(z.ch, U'Z');
  EXPECT_EQ(z.fg, kDefaultColor) << "attributes not reset";
  EXPECT_EQ(z.bg, kDefaultColor) << "attributes not reset";
  EXPECT_FALSE(z.blink);
  // A line feed on the last row scrolls the whole screen only when the
  // scroll region has been reset to it.
  term.feed(MoveTo(term.rows(), 1) + "\n");
  EXPECT_EQ(term.text(term.rows() - 1, kStatusColumn,
                      kStatusColumn + static_cast<int>(kStatusText.size()) - 1),
            kStatusText)
      << "scroll region not reset" << term.dump();
}

// A failure's line on standard error, which the terminal shows where the
// cursor was given back, in the terminal's own colours; the terminal is
// then given back on the row below it.
inline void ExpectErrorLinesThenTerminalGivenBack(PtyTerminal& term, int row,
                                                  const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_EQ(term.row_text(row), line) << term.dump();
    EXPECT_TRUE(Shows(term, row, 1, line, kDefaultColor, kDefaultColor));
    ++row;
  }
  ExpectTerminalGivenBack(term, row, 1);
}

// The program never clears the screen.
inline bool ClearsScreen(const std::string& bytes) {
  return bytes.find("\x1b[2J") != std::string::npos || bytes.find("\x1b[3J") != std::string::npos ||
         bytes.find(
             "\x1b"
             "c") != std::string::npos;
}

}  // namespace e2e
