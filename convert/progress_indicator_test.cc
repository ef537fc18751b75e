#include "convert/progress_indicator.h"

#include <gtest/gtest.h>

#include <string>

#include "io/platform/safe_point.h"
#include "io/platform/terminal/terminal_screen.h"
#include "test/support/recording_console_device.h"

namespace feldo {
namespace {

// A 25 by 80 screen with the cursor in column 1 of `row`.
class ProgressIndicatorTest : public ::testing::Test {
 protected:
  explicit ProgressIndicatorTest(int row = 6) : device_({25, 80, row, 1}), console_(device_) {}

  // What the terminal shows, once a frame has been sent: the row is drawn
  // when it is to be seen.
  const TerminalScreen& shown() {
    console_.present();
    return device_.screen();
  }
  char at(int row, int column) {
    const TerminalScreen::Cell& cell = shown().cell(row, column);
    return cell.known ? cell.character : '.';
  }
  std::string columns(int row, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) text += at(row, c);
    return text;
  }
  // Where the star stands on the row, 0 when there is none.
  int starColumn(int row) {
    for (int c = 1; c <= 80; ++c) {
      if (at(row, c) == '*') return c;
    }
    return 0;
  }

  RecordingConsoleDevice device_;
  Console console_;
};

TEST_F(ProgressIndicatorTest, StarStepsThroughColumns12To17AndWraps) {
  ProgressIndicator progress(console_);
  EXPECT_TRUE(progress.start().ok());
  ASSERT_EQ(progress.spinnerRow(), 6);
  EXPECT_EQ(columns(6, 1, 10), " working  ");
  EXPECT_EQ(shown().cell(6, 2).attribute, 12);

  for (int pass = 1; pass <= 13; ++pass) {
    const int column = 12 + (pass - 1) % 6;
    EXPECT_EQ(progress.spinnerColumn(), column - 1) << "pass " << pass;
    progress.drawStar();
    EXPECT_EQ(starColumn(6), column) << "pass " << pass;
    EXPECT_EQ(at(6, 11), ' ') << "pass " << pass;
    EXPECT_EQ(shown().cell(6, column).attribute, 12);
    progress.advance();
    if (pass % 6 == 0) {
      EXPECT_EQ(starColumn(6), 0) << "the sixth pass blanks its own star";
      EXPECT_EQ(columns(6, 17, 49), std::string(33, ' '));
      EXPECT_EQ(at(6, 50), '.');
    }
    EXPECT_EQ(progress.spinnerRow(), 6);
    EXPECT_EQ(console_.cursorRow(), 7);
  }
}

TEST_F(ProgressIndicatorTest, FinishWritesTheCompletionLineOverTheRow) {
  ProgressIndicator progress(console_);
  EXPECT_TRUE(progress.start().ok());
  progress.drawStar();
  progress.advance();
  EXPECT_TRUE(progress.finish().ok());
  EXPECT_EQ(columns(6, 1, 33), "   Done!                         ");
  EXPECT_EQ(shown().cell(6, 4).attribute, 10);
  EXPECT_EQ(at(7, 1), '.') << "the row between is not written";
  EXPECT_EQ(console_.cursorRow(), 8);
}

TEST_F(ProgressIndicatorTest, TextLeftOnTheRowGivesWayOnlyWhereTheDisplayWrites) {
  EXPECT_TRUE(console_.setCursor(6, 1).ok());
  console_.printItem(std::string(80, 'x'), ItemEnd::lineEnd);
  EXPECT_TRUE(console_.setCursor(6, 1).ok());
  ProgressIndicator progress(console_);
  EXPECT_TRUE(progress.start().ok());
  for (int pass = 1; pass <= 6; ++pass) {
    progress.drawStar();
    progress.advance();
  }
  EXPECT_TRUE(progress.finish().ok());
  EXPECT_EQ(columns(6, 1, 49), "   Done!" + std::string(41, ' '));
  EXPECT_EQ(columns(6, 50, 80), std::string(31, 'x'));
}

// Taken again at another place (the terminal resized, or continued after a
// stop), the row goes on where the print position is, at whatever point of
// a pass that happens: the label again with the star's columns blank, the
// star going on from its column, the completion line there.
TEST_F(ProgressIndicatorTest, GoesOnAtThePrintPositionOnceTheTerminalIsTakenAgain) {
  for (int at = 0; at < 2; ++at) {  // between passes, and between drawStar and advance
    RecordingConsoleDevice device({25, 80, 6, 1});
    Console console(device);
    ProgressIndicator progress(console);
    EXPECT_TRUE(progress.start().ok());
    for (int pass = 1; pass <= 8; ++pass) {
      progress.drawStar();
      if (pass == 3 && at == 1) {
        device.terminal.changed = ConsoleDevice::Screen{30, 100, 15, 1};
        requestRetake();
        EXPECT_TRUE(actAtSafePoint().ok());
      }
      progress.advance();
      if (pass == 3 && at == 0) {
        device.terminal.changed = ConsoleDevice::Screen{30, 100, 15, 1};
        requestRetake();
        EXPECT_TRUE(actAtSafePoint().ok());
      }
      if (pass == 3) {
        EXPECT_EQ(progress.spinnerRow(), 15);
        console.present();
        const TerminalScreen& screen = device.screen();
        std::string row;
        for (int c = 1; c <= 17; ++c) row += screen.cell(15, c).character;
        EXPECT_EQ(row, " working         ") << "at " << at;
        EXPECT_EQ(console.cursorRow(), 16);
      }
    }
    // Pass 8 leaves its star in column 12 + (8 - 1) mod 6, on the new row.
    console.present();
    EXPECT_EQ(device.screen().cell(15, 13).character, '*') << "at " << at;
    EXPECT_TRUE(progress.finish().ok());
    EXPECT_EQ(device.screen().cell(15, 4).character, 'D');
    EXPECT_EQ(console.cursorRow(), 17);
  }
}

class ProgressOnBottomRowTest : public ProgressIndicatorTest {
 protected:
  ProgressOnBottomRowTest() : ProgressIndicatorTest(24) {}
};

TEST_F(ProgressOnBottomRowTest, LabelOnTheBottomRowScrollsOnceAndStaysPut) {
  ProgressIndicator progress(console_);
  EXPECT_TRUE(progress.start().ok());
  EXPECT_EQ(progress.spinnerRow(), 23);
  EXPECT_EQ(columns(23, 1, 10), " working  ");
  for (int pass = 1; pass <= 20; ++pass) {
    progress.drawStar();
    progress.advance();
    ASSERT_EQ(progress.spinnerRow(), 23) << "nothing scrolls during the conversion";
  }
  EXPECT_TRUE(progress.finish().ok());
  // The final line end scrolls once more: the completion line stands two rows above.
  EXPECT_EQ(columns(22, 1, 8), "   Done!");
  EXPECT_EQ(console_.cursorRow(), 24);
}

TEST(ProgressStandardOutputTest, LabelAndCompletionLineOnceEachAndNothingPerLine) {
  RecordingConsoleDevice device;  // standard output is not a screen
  Console console(device);
  ProgressIndicator progress(console);
  EXPECT_TRUE(progress.start().ok());
  for (int pass = 0; pass < 1000; ++pass) {
    progress.drawStar();
    progress.advance();
  }
  EXPECT_TRUE(progress.finish().ok());
  console.restoreCursor();
  EXPECT_EQ(device.terminal.output, " working  \r\n   Done!                         \r\n\r\n");
}

}  // namespace
}  // namespace feldo
