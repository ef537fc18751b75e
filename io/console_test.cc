/*
 * Checks Console against a recording device in both its modes: a device given a terminal makes it
 * keep a screen of cells, one given none makes it pass the text on as lines. Tests of layout print
 * and then read the console's own cells, while tests of frames, scrolling and restoring look at
 * the bytes the device collected. In screen mode those bytes are asked for by present, by
 * restoreCursor, or by requestFrame followed by checkInterrupt, which sends the frame that is due.
 */
#include "io/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/failure.h"
#include "io/interrupt.h"
#include "io/recording_console_device.h"
#include "io/test_helpers.h"

namespace feldo {
namespace {

// A 25 by 80 terminal with the cursor at (row, 1).
ConsoleDevice::Terminal pcScreen(int row = 1) { return {25, 80, row, 1}; }

// A cell the console never wrote reads as '.', and trailing dots are cut, so an untouched row
// gives "" while a row blanked by a scroll gives a full row of spaces. The tests rely on that
// difference; a printed text ending in a full stop would lose it here.
std::string rowText(const Console& console, int row) {
  std::string text;
  for (int column = 1; column <= console.columns(); ++column) {
    const TerminalScreen::Cell& cell = console.screen().cell(row, column);
    text += cell.known ? cell.character : '.';
  }
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Filling column 80 must not itself move to the next row, or the line end would add a second move
// and "next" would land on row 3.
TEST(ConsoleTest, EightyCharactersAndLineEndFillOneRow) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.printItem(std::string(80, 'x'), ItemEnd::lineEnd);
  console.printItem("next", ItemEnd::lineEnd);
  EXPECT_EQ(rowText(console, 1), std::string(80, 'x'));
  EXPECT_EQ(rowText(console, 2), "next");
  EXPECT_EQ(console.cursorRow(), 3);
}

TEST(ConsoleTest, LineEndOnRow24ScrollsTheWindowButNotTheLastRow) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.setCursor(1, 1);
  console.printItem("top", ItemEnd::lineEnd);
  console.setCursor(25, 1);
  console.printItem("bottom", ItemEnd::lineEnd);  // written on row 25, then one scroll
  EXPECT_EQ(rowText(console, 25), "bottom");
  // Row 1 now holds what row 2 held, which was never written, hence "" and not spaces.
  EXPECT_EQ(rowText(console, 1), "") << "\"top\" scrolled away";
  EXPECT_EQ(console.cursorRow(), 24);

  console.setColor(12);
  console.setCursor(24, 1);
  console.printItem("window", ItemEnd::lineEnd);
  // The scroll before this had blanked row 24, so "window" lies over known spaces: 6 characters
  // and 74 blanks move up together.
  EXPECT_EQ(rowText(console, 23), "window" + std::string(74, ' '));
  EXPECT_EQ(rowText(console, 24), std::string(80, ' '));
  EXPECT_EQ(console.screen().cell(24, 1).attribute, 12);  // blanked in the current colour
  EXPECT_EQ(rowText(console, 25), "bottom");
}

// Row 25 lies outside the scrolling window, so a console starting there scrolls once and takes row
// 24 as its print row.
TEST(ConsoleTest, StartOnLastRowPrintsFirstLineOnRow24AfterOneScroll) {
  RecordingConsoleDevice device(pcScreen(25));
  Console console(device);
  EXPECT_EQ(console.cursorRow(), 24);
  console.setColor(15);
  console.printItem("first", ItemEnd::lineEnd);
  // Printed on row 24, the row the start scroll blanked; its line end scrolled once more.
  EXPECT_EQ(rowText(console, 23), "first" + std::string(75, ' '));
  EXPECT_EQ(rowText(console, 24), std::string(80, ' '));
  // Two scrolls brought the terminal's original row 24 here; its content is unknown to the
  // console, so it reads as empty.
  EXPECT_EQ(rowText(console, 22), "");
  EXPECT_EQ(console.cursorRow(), 24);
}

TEST(ConsoleTest, ColoursStayWithTheTextPrintedInThem) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.setColor(11);
  console.printItem("cyan", ItemEnd::lineEnd);
  console.setColor(20);  // blinking red
  console.printItem("blink", ItemEnd::lineEnd);
  EXPECT_EQ(console.screen().cell(1, 1).attribute, 11);
  // Colour 20 is 16 + 4: the 16 that asks for blinking becomes the attribute's top bit, and the 4
  // stays as the colour.
  EXPECT_EQ(console.screen().cell(2, 1).attribute, 0x80 | 4);
}

TEST(ConsoleTest, OutOfRangeArgumentsFailWithIllegalFunctionCall) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  const struct {
    const char* what;
    std::function<void()> action;
  } cases[] = {
      {"colour 32", [&] { console.setColor(32); }},
      {"row 0", [&] { console.setCursor(0, 1); }},
      {"row 26", [&] { console.setCursor(26, 1); }},
      {"column 0", [&] { console.setCursor(1, 0); }},
      {"column 81", [&] { console.setCursor(1, 81); }},
      {"visibility 2", [&] { console.setCursor(1, 1, 2); }},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.action), kIllegalFunctionCall) << c.what;
  // The highest colour and the last cell of the screen are still accepted, so the limits are
  // inclusive; failureOf gives 0 when the action raises nothing.
  EXPECT_EQ(failureOf([&] { console.setColor(31); }), 0);
  EXPECT_EQ(failureOf([&] { console.setCursor(25, 80, 0); }), 0);
}

TEST(ConsoleTest, ItemThatDoesNotFitStartsOnTheNextRow) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.printItem(std::string(60, 'a'), ItemEnd::zoneSeparator);  // ends in column 60
  EXPECT_EQ(console.cursorRow(), 2) << "a text ending in column 56 or later is followed by a line end";
  console.printItem(std::string(20, 'b'), ItemEnd::zoneSeparator);  // blanks to column 28
  // Zones are 14 columns wide, so the blanks end at column 28 and leave 52 columns, too few for 60
  // characters.
  console.printItem(std::string(60, 'c'), ItemEnd::lineEnd);        // does not fit after it
  EXPECT_EQ(rowText(console, 2), std::string(20, 'b') + std::string(8, ' '));
  EXPECT_EQ(rowText(console, 3), std::string(60, 'c'));
}

TEST(ConsoleTest, FramesCarryOnlyWhatChangedAndWaitForTheClock) {
  RecordingConsoleDevice device(pcScreen());
  Console console(device);
  console.setColor(12);
  console.printItem("abc", ItemEnd::lineEnd);
  console.printItem("def", ItemEnd::lineEnd);
  console.printItem("ghi", ItemEnd::lineEnd);
  EXPECT_EQ(device.writes, 0) << "nothing is sent before a frame is due";

  // The request only marks a frame as due; checkInterrupt is the point where it is sent, with all
  // three lines in a single write.
  requestFrame();
  checkInterrupt();
  EXPECT_EQ(device.writes, 1);
  EXPECT_NE(device.output.find("abc"), std::string::npos);
  EXPECT_NE(device.output.find("ghi"), std::string::npos);
  EXPECT_EQ(device.output.find("\x1b[2J"), std::string::npos) << "the screen is never cleared";

  // Writing the same cells again sends nothing new.
  console.setCursor(1, 1);
  console.printItem("abc", ItemEnd::lineEnd);
  const size_t before = device.output.size();
  // present needs no request, yet the colour is still 12 and the characters are the same, so no
  // cell differs from what was sent.
  console.present();
  EXPECT_EQ(device.output.size(), before);
}

TEST(ConsoleTest, FrameClockRequestIsSentAtTheNextSafePoint) {
  RecordingConsoleDevice device(pcScreen(6));
  Console console(device);
  console.setColor(12);
  console.printItem(" working  ", ItemEnd::lineEnd);
  console.printOverAt(6, 11, 0, "* ", " *");  // the progress step checks no clock itself
  EXPECT_EQ(device.writes, 0);
  requestFrame();
  checkInterrupt();
  EXPECT_EQ(device.writes, 1);
  // The item's ten characters end in column 10, and the step leaves a blank in column 11 and the
  // star in column 12, which makes three blanks before the star.
  EXPECT_NE(device.output.find(" working   *"), std::string::npos);
  console.restoreCursor();
  requestFrame();
  checkInterrupt();  // a console given back takes no more frames
  // The second write is the one that gives the terminal back; the request after it adds none.
  EXPECT_EQ(device.writes, 2);
}

TEST(ConsoleTest, ScrollReachesTheTerminalAfterTheTextBeforeIt) {
  RecordingConsoleDevice device(pcScreen(24));
  Console console(device);
  console.printItem("before", ItemEnd::lineEnd);  // on row 24: its line end scrolls
  console.printItem("after", ItemEnd::lineEnd);
  console.present();
  const size_t before = device.output.find("before");
  // A line feed on the window's bottom row is what scrolls the terminal. Were it sent ahead of
  // "before", that text would end up one row too low.
  const size_t scroll = device.output.find("\x1b[24;1H\n");
  const size_t after = device.output.find("after");
  ASSERT_NE(before, std::string::npos);
  ASSERT_NE(scroll, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  EXPECT_LT(before, scroll);
  EXPECT_LT(scroll, after);
}

TEST(ConsoleTest, RestoreGivesTheTerminalBack) {
  RecordingConsoleDevice device(pcScreen(3));
  Console console(device);
  console.setColor(10);
  console.printItem("done", ItemEnd::lineEnd);
  console.restoreCursor();
  const std::string& out = device.output;
  EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u) << "the cursor is hidden from the first print";
  EXPECT_NE(out.find("\x1b[1;24r"), std::string::npos) << "the last row stays out of the window";
  // The order matters: resetting the scrolling window also moves a terminal's cursor to the top,
  // so the move to row 4, just below "done", has to follow it. Then the colours are reset and the
  // cursor is shown again.
  const std::string ending = "\x1b[r\x1b[4;1H\x1b[0m\x1b[?25h";
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  EXPECT_EQ(device.releases, 1);
  // A second call must do nothing, so giving the console back twice releases the device once.
  console.restoreCursor();
  EXPECT_EQ(device.releases, 1);
}

TEST(ConsoleTest, OtherScreenSizesUseEveryRowButTheLast) {
  RecordingConsoleDevice device({30, 100, 29, 1});
  Console console(device);
  console.printItem(std::string(100, 'w'), ItemEnd::lineEnd);  // row 29 is the window's bottom
  // The full row of 100 characters and its line end cause one scroll, not two, so the text stands
  // just above the bottom row.
  EXPECT_EQ(rowText(console, 28), std::string(100, 'w'));
  EXPECT_EQ(console.cursorRow(), 29);
  EXPECT_EQ(failureOf([&] { console.setCursor(30, 100); }), 0);
  EXPECT_EQ(failureOf([&] { console.setCursor(31, 1); }), kIllegalFunctionCall);
}

TEST(ConsoleTest, StandardOutputModeWritesLinesWithCrLf) {
  RecordingConsoleDevice device;
  Console console(device);
  EXPECT_FALSE(console.isScreen());
  console.setColor(12);
  console.setCursor(7, 3);
  console.printItem("one", ItemEnd::lineEnd);
  console.printItem("", ItemEnd::lineEnd);
  console.printItem("two", ItemEnd::zoneSeparator);
  console.printItem("three", ItemEnd::lineEnd);
  console.restoreCursor();
  // Colour and cursor calls leave no bytes in this mode, the empty item gives a bare line end, and
  // "two" is filled up to the 14 columns of a zone.
  EXPECT_EQ(device.output, "one\r\n\r\ntwo" + std::string(11, ' ') + "three\r\n");
  EXPECT_EQ(console.cursorRow(), 7) << "printing does not move the print position";
}

TEST(ConsoleTest, StandardOutputModeFitTestCountsBytesSinceTheLineEnd) {
  RecordingConsoleDevice device;
  Console console(device);
  console.printItem(std::string(56, 'a'), ItemEnd::zoneSeparator);  // 56 + 14 + 14 > 80: line end
  // Here 30 + 14 + 14 is 58, which still fits in 80, so the separator is blanks up to the zone's
  // end at 42 instead of a line end.
  console.printItem(std::string(30, 'b'), ItemEnd::zoneSeparator);  // 12 blanks, to column 43
  console.printItem(std::string(40, 'c'), ItemEnd::lineEnd);        // 40 > 80 - 42: new line first
  EXPECT_EQ(device.output, std::string(56, 'a') + "\r\n" + std::string(30, 'b') +
                               std::string(12, ' ') + "\r\n" + std::string(40, 'c') + "\r\n");
}

}  // namespace
}  // namespace feldo
