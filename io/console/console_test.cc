/*
 * Drives a Console against a recording device and checks two results: the cells in the device's
 * model of the screen, and the bytes sent to standard output. On a screen, the model shows printed
 * text at once, while its bytes wait for a frame, a scroll to a given-back screen or the end, so a
 * test that looks at bytes first calls present() or restoreCursor(), or requests something and
 * runs actAtSafePoint(). Requests only take effect at that safe point, where the console draws a
 * frame, takes a changed terminal again or stops the program. The later tests start from a fixture
 * that has already sent two lines, and look only at what follows.
 */
#include "io/console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/failure.h"
#include "io/platform/safe_point.h"
#include "io/platform/terminal/terminal_screen.h"
#include "test/support/recording_console_device.h"
#include "test/support/test_helpers.h"

namespace feldo {
namespace {

// A 25 by 80 terminal with the cursor at (row, 1).
ConsoleDevice::Screen pcScreen(int row = 1) {
  // In order: rows, columns, cursor row, cursor column. The cursor is in column 1, so printing
  // starts on this very row, except on row 25, which lies outside the text window.
  return {25, 80, row, 1};
}

// The cells of `row` of a screen `columns` wide as the terminal's model
// holds them; '.' for a cell never written.
std::string rowText(const RecordingConsoleDevice& device, int row, int columns = 80) {
  // Reads the model, not the sent bytes, so no frame is needed first. Blanks that were written
  // come back as spaces, while cells never written become dots and are cut from the end; an
  // expected value with trailing spaces therefore proves that those cells were blanked.
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    const TerminalScreen::Cell& cell = device.screen().cell(row, column);
    text += cell.known ? cell.character : '.';
  }
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// After 80 characters the print position stands in column 81, one past the last, still on row 1.
// The line end then moves it to row 2; wrapping as soon as the row was full would leave row 2
// empty and put "next" on row 3.
TEST(ConsoleTest, EightyCharactersAndLineEndFillOneRow) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.printItem(std::string(80, 'x'), ItemEnd::lineEnd);
  console.printItem("next", ItemEnd::lineEnd);
  EXPECT_EQ(rowText(device, 1), std::string(80, 'x'));
  EXPECT_EQ(rowText(device, 2), "next");
  EXPECT_EQ(console.cursorRow(), 3);
}

// The window is rows 1 to 24. A line end on row 25 scrolls only those rows and leaves the print
// position on row 24, so text on the last row stays where it was written.
TEST(ConsoleTest, LineEndOnRow24ScrollsTheWindowButNotTheLastRow) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  EXPECT_TRUE(console.setCursor(1, 1).ok());
  console.printItem("top", ItemEnd::lineEnd);
  EXPECT_TRUE(console.setCursor(25, 1).ok());
  console.printItem("bottom", ItemEnd::lineEnd);  // written on row 25, then one scroll
  EXPECT_EQ(rowText(device, 25), "bottom");
  EXPECT_EQ(rowText(device, 1), "") << "\"top\" scrolled away";
  EXPECT_EQ(console.cursorRow(), 24);

  EXPECT_TRUE(console.setColor(12).ok());
  EXPECT_TRUE(console.setCursor(24, 1).ok());
  console.printItem("window", ItemEnd::lineEnd);
  // The first scroll had blanked row 24, so the 6 letters are followed by 74 written spaces. This
  // line end scrolls again and carries the row up to 23.
  EXPECT_EQ(rowText(device, 23), "window" + std::string(74, ' '));
  EXPECT_EQ(rowText(device, 24), std::string(80, ' '));
  EXPECT_EQ(device.screen().cell(24, 1).attribute, 12);  // blanked in the current colour
  EXPECT_EQ(rowText(device, 25), "bottom");
}

TEST(ConsoleTest, StartOnLastRowPrintsFirstLineOnRow24AfterOneScroll) {
  RecordingConsoleDevice device(pcScreen(25));
  Console console(device);
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_TRUE(console.setColor(15).ok());
  console.printItem("first", ItemEnd::lineEnd);
  // Printed on row 24, the row the start scroll blanked; its line end scrolled once more.
  EXPECT_EQ(rowText(device, 23), "first" + std::string(75, ' '));
  EXPECT_EQ(rowText(device, 24), std::string(80, ' '));
  // This row was row 24's neighbour above before the last scroll, and the console never wrote it:
  // its cells are unknown and rowText cuts them all.
  EXPECT_EQ(rowText(device, 22), "");
  EXPECT_EQ(console.cursorRow(), 24);
}

TEST(ConsoleTest, ColoursStayWithTheTextPrintedInThem) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  EXPECT_TRUE(console.setColor(11).ok());
  console.printItem("cyan", ItemEnd::lineEnd);
  EXPECT_TRUE(console.setColor(20).ok());  // blinking red
  console.printItem("blink", ItemEnd::lineEnd);
  EXPECT_EQ(device.screen().cell(1, 1).attribute, 11);
  // Colour 20 is 16 + 4: the 16 becomes the blink bit 0x80 and the low four bits keep the
  // foreground 4, which gives 0x84.
  EXPECT_EQ(device.screen().cell(2, 1).attribute, 0x80 | 4);
}

TEST(ConsoleTest, OutOfRangeArgumentsFailWithIllegalFunctionCall) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  const struct {
    const char* what;
    std::function<Status()> action;
  } cases[] = {
      {"colour 32", [&] { return console.setColor(32); }},
      {"row 0", [&] { return console.setCursor(0, 1); }},
      {"row 26", [&] { return console.setCursor(26, 1); }},
      {"column 0", [&] { return console.setCursor(1, 0); }},
      {"column 81", [&] { return console.setCursor(1, 81); }},
  };
  // failureOf gives the failure's number, or 0 for success. The name of the case goes into the
  // message because the loop goes on after a mismatch.
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.action()), kIllegalFunctionCall) << c.what;
  }
  // The highest values still accepted. Row 25 is a valid place for the cursor although it lies
  // outside the scrolling window.
  EXPECT_EQ(failureOf(console.setColor(31)), 0);
  EXPECT_EQ(failureOf(console.setCursor(25, 80)), 0);
}

// Print zones are 14 columns wide. After 60 characters no further zone fits in 80 columns, so the
// row ends. After 20 characters, 8 blanks lead to column 28, the end of the second zone; 52
// columns are then left, too few for 60 characters, so the last item starts on row 3.
TEST(ConsoleTest, ItemThatDoesNotFitStartsOnTheNextRow) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.printItem(std::string(60, 'a'), ItemEnd::zoneSeparator);  // ends in column 60
  EXPECT_EQ(console.cursorRow(), 2)
      << "a text ending in column 56 or later is followed by a line end";
  console.printItem(std::string(20, 'b'), ItemEnd::zoneSeparator);  // blanks to column 28
  console.printItem(std::string(60, 'c'), ItemEnd::lineEnd);        // does not fit after it
  EXPECT_EQ(rowText(device, 2), std::string(20, 'b') + std::string(8, ' '));
  EXPECT_EQ(rowText(device, 3), std::string(60, 'c'));
}

TEST(ConsoleTest, FramesCarryOnlyWhatChangedAndWaitForTheClock) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  EXPECT_TRUE(console.setColor(12).ok());
  console.printItem("abc", ItemEnd::lineEnd);
  console.printItem("def", ItemEnd::lineEnd);
  console.printItem("ghi", ItemEnd::lineEnd);
  EXPECT_EQ(device.terminal.writes, 0) << "nothing is sent before a frame is due";

  // The request alone sends nothing; the safe point does, and it gathers all three lines into a
  // single write.
  requestFrame();
  EXPECT_TRUE(actAtSafePoint().ok());
  EXPECT_EQ(device.terminal.writes, 1);
  EXPECT_NE(device.terminal.output.find("abc"), std::string::npos);
  EXPECT_NE(device.terminal.output.find("ghi"), std::string::npos);
  EXPECT_EQ(device.terminal.output.find("\x1b[2J"), std::string::npos)
      << "the screen is never cleared";

  // Writing the same cells again sends nothing new.
  EXPECT_TRUE(console.setCursor(1, 1).ok());
  console.printItem("abc", ItemEnd::lineEnd);
  // The colour is still 12, so the cells match in character and attribute. The print position has
  // moved from row 4 to row 2, yet a frame without changed cells does not even move the hidden
  // cursor.
  const size_t before = device.terminal.output.size();
  console.present();
  EXPECT_EQ(device.terminal.output.size(), before);
}

TEST(ConsoleTest, FrameClockRequestIsSentAtTheNextSafePoint) {
  RecordingConsoleDevice device(pcScreen(6));
  Console console(device);
  EXPECT_TRUE(console.setColor(12).ok());
  console.printItem(" working  ", ItemEnd::lineEnd);
  KeptRowLayout layout;
  // The printed text takes columns 1 to 10, so the owner's two cells are columns 11 and 12, and
  // the cursor waits in column 13.
  layout.firstCellColumn = 11;
  layout.cellCount = 2;
  layout.pastColumn = 13;
  layout.foreground = 12;
  char* const cells = console.keepRow(6, layout);
  cells[0] = ' ';  // the kept row's drawing checks no clock itself
  cells[1] = '*';
  EXPECT_EQ(device.terminal.writes, 0);
  requestFrame();
  EXPECT_TRUE(actAtSafePoint().ok());
  // The frame picks up the stored cells itself: the two trailing blanks, the blank in cell 0 and
  // the star in cell 1 go out as one run.
  EXPECT_EQ(device.terminal.writes, 1);
  EXPECT_NE(device.terminal.output.find(" working   *"), std::string::npos);
  // Giving the screen back is the second write. The frame requested after it must add none, so the
  // count stays at 2.
  console.restoreCursor();
  requestFrame();
  EXPECT_TRUE(actAtSafePoint().ok());  // a console given back takes no more frames
  EXPECT_EQ(device.terminal.writes, 2);
}

TEST(ConsoleTest, ScrollReachesTheTerminalAfterTheTextBeforeIt) {
  RecordingConsoleDevice device(pcScreen(24));
  Console console(device);
  console.printItem("before", ItemEnd::lineEnd);  // on row 24: its line end scrolls
  console.printItem("after", ItemEnd::lineEnd);
  console.present();
  const size_t before = device.terminal.output.find("before");
  // A scroll is sent as a line feed on the window's bottom row. It has to follow the text that was
  // on the screen when it happened: sent earlier, it would leave "before" on row 24, where "after"
  // belongs.
  const size_t scroll = device.terminal.output.find("\x1b[24;1H\n");
  const size_t after = device.terminal.output.find("after");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(scroll, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(before, scroll);
  EXPECT_LT(scroll, after);
}

TEST(ConsoleTest, RestoreGivesTheTerminalBack) {
  RecordingConsoleDevice device(pcScreen(3));
  Console console(device);
  EXPECT_TRUE(console.setColor(10).ok());
  console.printItem("done", ItemEnd::lineEnd);
  console.restoreCursor();
  const std::string& out = device.terminal.output;
  // Searching backwards from position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u) << "the cursor is hidden from the first print";
  EXPECT_NE(out.find("\x1b[1;24r"), std::string::npos) << "the last row stays out of the window";
  // The order matters: resetting the scroll region moves a terminal's cursor to the top left, so
  // the cursor is placed afterwards, on row 4 below the printed line. Then the colours are reset
  // and the cursor is shown.
  const std::string ending = "\x1b[r\x1b[4;1H\x1b[0m\x1b[?25h";
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  EXPECT_EQ(device.terminal.releases, 1);
  console.restoreCursor();
  EXPECT_EQ(device.terminal.releases, 1);
}

TEST(ConsoleTest, OtherScreenSizesUseEveryRowButTheLast) {
  // With 30 rows the window ends at row 29. The full line is printed there and its line end
  // scrolls it to row 28, while row 30 can still be reached by setCursor.
  RecordingConsoleDevice device({30, 100, 29, 1});
  Console console(device);
  console.printItem(std::string(100, 'w'), ItemEnd::lineEnd);  // row 29 is the window's bottom
  EXPECT_EQ(rowText(device, 28, 100), std::string(100, 'w'));
  EXPECT_EQ(console.cursorRow(), 29);
  EXPECT_EQ(failureOf(console.setCursor(30, 100)), 0);
  EXPECT_EQ(failureOf(console.setCursor(31, 1)), kIllegalFunctionCall);
}

TEST(ConsoleTest, StandardOutputModeWritesLinesWithCrLf) {
  // A device made without a screen puts the console in standard-output mode. Colour and cursor
  // calls still succeed but send nothing, and "two" is padded with 11 blanks to the end of its
  // 14-column zone.
  RecordingConsoleDevice device;
  Console console(device);
  EXPECT_FALSE(console.isScreen());
  EXPECT_TRUE(console.setColor(12).ok());
  EXPECT_TRUE(console.setCursor(7, 3).ok());
  console.printItem("one", ItemEnd::lineEnd);
  console.printItem("", ItemEnd::lineEnd);
  console.printItem("two", ItemEnd::zoneSeparator);
  console.printItem("three", ItemEnd::lineEnd);
  console.restoreCursor();
  EXPECT_EQ(device.terminal.output, "one\r\n\r\ntwo" + std::string(11, ' ') + "three\r\n");
  EXPECT_EQ(console.cursorRow(), 7) << "printing does not move the print position";
}

TEST(ConsoleTest, StandardOutputModeFitTestCountsBytesSinceTheLineEnd) {
  RecordingConsoleDevice device;
  Console console(device);
  console.printItem(std::string(56, 'a'), ItemEnd::zoneSeparator);  // 56 + 14 + 14 > 80: line end
  console.printItem(std::string(30, 'b'), ItemEnd::zoneSeparator);  // 12 blanks, to column 43
  console.printItem(std::string(40, 'c'), ItemEnd::lineEnd);        // 40 > 80 - 42: new line first
  // Read without present() or restoreCursor(): in this mode the text has reached the device by the
  // time the last line end returns. The 12 zone blanks were already part of the line when the
  // third item turned out not to fit, so they stay before its CR LF.
  EXPECT_EQ(device.terminal.output, std::string(56, 'a') + "\r\n" + std::string(30, 'b') +
                                        std::string(12, ' ') + "\r\n" + std::string(40, 'c') +
                                        "\r\n");
}

// --- The terminal taken again (after a stop, or a resize) -------------------

// The SGR sequences in `bytes`, in order.
std::vector<std::string> sgrSequences(const std::string& bytes) {
  std::vector<std::string> found;
  // From each escape introducer, digits and semicolons are skipped and the byte after them
  // decides: "0;5" followed by 'm' is kept. Cursor moves end in another letter, and "?25l" stops
  // at the question mark, so neither is collected.
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') {
      found.push_back(bytes.substr(at, end + 1 - at));
    }
  }
  return found;
}

// A console that has printed two lines from row 3 and sent them.
class ConsoleTakenAgainTest : public ::testing::Test {
 protected:
  // Leaves the print position on row 5, column 1, in colour 15. The output is cleared so that
  // tests see only later bytes; the model keeps its cells.
  ConsoleTakenAgainTest() : device_(pcScreen(3)), console_(device_) {
    EXPECT_TRUE(console_.setColor(15).ok());
    console_.printItem("first", ItemEnd::lineEnd);
    console_.printItem("second", ItemEnd::lineEnd);
    console_.present();
    device_.terminal.output.clear();
  }
  void takeAgainAs(ConsoleDevice::Screen terminal) {
    // The answer the device will give must be set before the safe point runs, since the console
    // asks for it there.
    device_.terminal.changed = terminal;
    requestRetake();
    EXPECT_TRUE(actAtSafePoint().ok());
  }

  // Declared before the console, which holds a reference to it: it is built first and destroyed
  // last.
  RecordingConsoleDevice device_;
  Console console_;
};

TEST_F(ConsoleTakenAgainTest, GoesOnAtTheCursorAndDrawsNothingOld) {
  takeAgainAs({40, 120, 12, 1});
  EXPECT_EQ(console_.cursorRow(), 12);
  EXPECT_EQ(rowText(device_, 3), "") << "what was shown is not known any more";
  const std::string& out = device_.terminal.output;
  EXPECT_NE(out.find("\x1b[?25l\x1b[1;39r"), std::string::npos) << "the window for the new size";
  EXPECT_EQ(out.find("first"), std::string::npos);
  console_.printItem("third", ItemEnd::lineEnd);
  console_.present();
  // The colour set before the change still holds: 15 is sent as 97, bright white, on black. `out`
  // is a reference, so it also shows bytes sent after it was bound.
  EXPECT_NE(out.find("\x1b[12;1H\x1b[0;97;40mthird"), std::string::npos) << out;
  console_.printItem(std::string(120, 'w'), ItemEnd::lineEnd);
  // "third" ended row 12, and the 120 characters exactly fill row 13.
  EXPECT_EQ(console_.cursorRow(), 14) << "the rows are 120 columns wide";
}

TEST_F(ConsoleTakenAgainTest, GoesOnAtTheCursorAfterAResizeAndOnANewRowAfterAStop) {
  const struct {
    const char* what;
    bool stopped;  // continued after a stop, else resized
    ConsoleDevice::Screen terminal;
    int row;
  } cases[] = {
      {"resized, cursor inside a row: there", false, {25, 80, 9, 7}, 9},
      {"stopped, cursor in column 1: that row", true, {25, 80, 9, 1}, 9},
      {"stopped, cursor inside a row: the next row", true, {25, 80, 9, 7}, 10},
      // The last row stays out of the window: the window scrolls once.
      {"resized, cursor on the last row", false, {25, 80, 25, 1}, 24},
      {"stopped, cursor on the last row", true, {25, 80, 25, 1}, 24},
      {"stopped, cursor inside the window's bottom row: one scroll", true, {25, 80, 24, 3}, 24},
  };
  // The cases share one console. Each retake starts from the terminal reported for it, so the row
  // left by the case before does not matter.
  for (const auto& c : cases) {
    if (c.stopped) {
      device_.terminal.changed = c.terminal;
      // A stop needs no separate retake request: the same safe point suspends the program and then
      // takes the terminal again.
      requestSuspend();
      EXPECT_TRUE(actAtSafePoint().ok());
    } else {
      takeAgainAs(c.terminal);
    }
    EXPECT_EQ(console_.cursorRow(), c.row) << c.what;
  }
  device_.terminal.output.clear();
  takeAgainAs({25, 80, 25, 1});
  EXPECT_NE(device_.terminal.output.find("\x1b[24;1H\n"), std::string::npos)
      << device_.terminal.output;
}

TEST_F(ConsoleTakenAgainTest, TheKeptRowIsDrawnAgainWhereTheCursorWaitedOrBelowTheShell) {
  // A row kept in place, which begins anew with "kept".
  KeptRowLayout layout;
  // One past the four letters of "kept". The row has no owner's cells here, so only the text
  // printed to begin it anew is at work.
  layout.pastColumn = 5;
  layout.foreground = 15;
  layout.again = "kept";
  console_.printItem("kept", ItemEnd::lineEnd);
  console_.keepRow(4, layout);
  console_.present();
  // Between frames the hidden cursor waits on the kept row, past its drawing.
  const std::string park = "\x1b[4;5H";
  EXPECT_EQ(device_.terminal.output.substr(device_.terminal.output.size() - park.size()), park);

  // Resized: the terminal carried the cursor, and the row is drawn again
  // where it is now, at its start.
  takeAgainAs({25, 80, 15, 5});
  EXPECT_EQ(console_.keptRow(), 15);
  EXPECT_EQ(rowText(device_, 15), "kept");
  EXPECT_NE(device_.terminal.output.find("\x1b[15;1H\x1b[0;97;40mkept"), std::string::npos)
      << "sent at once";
  // Continued after a stop: on a new row at the cursor, not over the shell's.
  requestSuspend();
  // Setting the answer after the request is early enough, because nothing happens before the safe
  // point.
  device_.terminal.changed = ConsoleDevice::Screen{25, 80, 20, 3};
  EXPECT_TRUE(actAtSafePoint().ok());
  EXPECT_EQ(console_.keptRow(), 21);
  EXPECT_EQ(rowText(device_, 21), "kept");
  // Carried onto the last row, outside the window: blanked there, and drawn
  // again above it.
  takeAgainAs({25, 80, 25, 5});
  // Row 25 is outside the window, so one scroll puts the print position on row 24. The row is
  // begun there, and its line end scrolls it up once more, to 23.
  EXPECT_EQ(console_.keptRow(), 23);
  // Columns 1 to 4 are blanked, those before the waiting cursor's column 5, so no second copy of
  // the row stays behind.
  EXPECT_EQ(rowText(device_, 25), "    ");
  EXPECT_EQ(rowText(device_, 23), "kept" + std::string(76, ' '));  // a row the scroll blanked
  // Resized while keys wait, so that where the row went is not asked: it is
  // blanked from the cursor, which waits on it, and goes on from the last row.
  console_.present();
  device_.terminal.output.clear();
  ConsoleDevice::Screen unasked{30, 80, 30, 1};
  unasked.cursorKnown = false;
  takeAgainAs(unasked);
  EXPECT_EQ(console_.keptRow(), 28);
  // With the row unknown no absolute move can reach the old drawing. A carriage return and four
  // blanks clear it relative to the cursor, and this must come before the window is set, which
  // moves the cursor.
  EXPECT_EQ(device_.terminal.output.rfind("\r    \x1b[?25l\x1b[1;29r", 0), 0u)
      << device_.terminal.output;
  EXPECT_EQ(rowText(device_, 28), "kept" + std::string(76, ' '));
}

TEST_F(ConsoleTakenAgainTest, FramesParkTheHiddenCursorAtThePrintPosition) {
  console_.printItem("third", ItemEnd::lineEnd);
  console_.present();
  const std::string park = "\x1b[6;1H";
  ASSERT_GE(device_.terminal.output.size(), park.size());
  EXPECT_EQ(device_.terminal.output.substr(device_.terminal.output.size() - park.size()), park);
  const size_t before = device_.terminal.output.size();
  console_.present();
  EXPECT_EQ(device_.terminal.output.size(), before) << "a frame with nothing to draw sends nothing";
}

TEST_F(ConsoleTakenAgainTest, TooSmallStopsTheFramesAndEndsWithTheRowsAsText) {
  // 40 columns are fewer than kFewestColumns, 49, so the terminal is not used as a screen for now.
  // Printing goes on and is held back.
  takeAgainAs({25, 40, 5, 1});
  EXPECT_TRUE(console_.setColor(10).ok());
  console_.printItem("done", ItemEnd::lineEnd);
  console_.present();
  EXPECT_EQ(device_.terminal.output, "") << "no frame for a terminal too small";
  // In the expected bytes the cursor is saved and restored around the region reset, which would
  // otherwise move it. The literal is split after each "\x1b" because a hex escape takes every hex
  // digit that follows, and the 7 or 8 would become part of it.
  console_.restoreCursor();
  // From the cursor, left at the print position (row 5) by the last frame:
  // the whole screen scrolling again, then the row as text, then the next.
  EXPECT_EQ(device_.terminal.output,
            "\x1b"
            "7\x1b[r\x1b"
            "8\r\x1b[0;92;40mdone\r\n\r\x1b[0m\x1b[?25h");
}

TEST_F(ConsoleTakenAgainTest, BigEnoughAgainTakesTheTerminalAtTheCursor) {
  takeAgainAs({25, 40, 5, 1});
  console_.printItem("unsent", ItemEnd::lineEnd);
  takeAgainAs({25, 80, 7, 1});
  EXPECT_EQ(console_.cursorRow(), 7);
  // The line printed meanwhile is sent as text from the cursor first.
  const std::string& out = device_.terminal.output;
  const size_t text = out.find("unsent");
  const size_t window = out.find("\x1b[1;24r");
  ASSERT_NE(text, std::string::npos) << out;
  ASSERT_NE(window, std::string::npos) << out;
  // The text starts at the terminal's cursor, and setting the window moves that cursor, so the
  // held-back line has to go out first.
  EXPECT_LT(text, window);
}

TEST_F(ConsoleTakenAgainTest, AStopGivesTheTerminalBackAndTakesItAgainAfter) {
  device_.terminal.changed = ConsoleDevice::Screen{25, 80, 20, 1};
  requestSuspend();
  EXPECT_TRUE(actAtSafePoint().ok());
  EXPECT_EQ(device_.terminal.suspensions, 1);
  EXPECT_EQ(device_.terminal.retakes, 1);
  EXPECT_EQ(console_.cursorRow(), 20);
  const std::string& out = device_.terminal.output;
  // Before the stop the shell gets the whole screen scrolling, the cursor on row 5 at the print
  // position, and its colours and cursor back. Hiding the cursor and setting the window again
  // belong after the program is continued.
  const size_t givenBack = out.find("\x1b[r\x1b[5;1H\x1b[0m\x1b[?25h");
  const size_t taken = out.find("\x1b[?25l\x1b[1;24r");
  ASSERT_NE(givenBack, std::string::npos) << out;
  ASSERT_NE(taken, std::string::npos) << out;
  EXPECT_LT(givenBack, taken);
}

TEST(ConsoleTest, WithoutColoursSendsNoneAndTheSameText) {
  RecordingConsoleDevice device(pcScreen(3), false);
  Console console(device);
  EXPECT_TRUE(console.setColor(12).ok());
  console.printItem("red", ItemEnd::lineEnd);
  EXPECT_TRUE(console.setColor(10).ok());
  console.printItem("green", ItemEnd::lineEnd);
  EXPECT_TRUE(console.setColor(26).ok());
  console.printItem("blinking", ItemEnd::lineEnd);
  console.restoreCursor();
  // Going from 12 to 10 changes only the colour, so nothing is sent between "red" and "green".
  // Colour 26 is 16 + 10: its blinking is still sent, as 5, without the green.
  EXPECT_EQ(sgrSequences(device.terminal.output),
            (std::vector<std::string>{"\x1b[0m", "\x1b[0;5m", "\x1b[0m"}))
      << "one reset before the text, blinking, and the end";
  EXPECT_NE(device.terminal.output.find("red\x1b[4;1Hgreen"), std::string::npos)
      << device.terminal.output;
  EXPECT_EQ(device.screen().cell(3, 1).attribute, 12) << "the model keeps the colours";
}

}  // namespace
}  // namespace feldo
