#include "io/console/console.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "io/failure.h"
#include "io/platform/safe_point.h"

namespace feldo {

namespace {

// In standard-output mode the console keeps the PC screen's size for its
// print position and its fit test.
constexpr int kStandardRows = 25;
constexpr int kStandardColumns = 80;

// What a failure of the console's output is about.
constexpr const char* kStandardOutput = "standard output";

std::uint8_t attributeOf(int foreground) {
  // The background is black for the whole run.
  return static_cast<std::uint8_t>((foreground & 0x0f) | (foreground >= 16 ? 0x80 : 0));
}

}  // namespace

Console::Console(ConsoleDevice& device) : device_(device) {
  const std::optional<ConsoleDevice::Screen> screen = device_.openScreen();
  if (!screen) {
    rows_ = kStandardRows;
    columns_ = kStandardColumns;
    windowBottom_ = rows_ - 1;
    return;
  }
  screen_ = true;
  adopt(*screen);
  setSafePointHandler(this);
}

// The screen as it is before anything is drawn on it.
void Console::adopt(const ConsoleDevice::Screen& screen) {
  rows_ = screen.rows;
  columns_ = screen.columns;
  windowBottom_ = rows_ - 1;
  row_ = std::clamp(screen.cursorRow, 1, rows_);
  column_ = std::clamp(screen.cursorColumn, 1, columns_);
  scrollPendingAtStart_ = false;
  if (row_ == rows_) {
    // The last row never scrolls: start on the row above it, after one scroll.
    row_ = windowBottom_;
    scrollPendingAtStart_ = true;
  }
}

Console::~Console() {
  // Nothing more can be given back than these try.
  restoreCursor();
}

Status Console::takeFailure() {
  Status lost = std::move(lostOutput_);
  lostOutput_ = Status();
  return lost;
}

void Console::lose(Status status) {
  if (status.ok() || outputLost_) return;
  status.failure().setSubjectIfNone(kStandardOutput);
  lostOutput_ = std::move(status);
  outputLost_ = true;
}

Status Console::setColor(int foreground) {
  if (foreground < 0 || foreground > 31) return Failure(kIllegalFunctionCall, "setColor");
  putKeptCells();
  beginOutput();
  attribute_ = attributeOf(foreground);
  return Status();
}

Status Console::setCursor(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    return Failure(kIllegalFunctionCall, "setCursor");
  }
  putKeptCells();
  beginOutput();
  row_ = row;
  column_ = column;
  return Status();
}

int Console::cursorRow() const {
  if (column_ <= columns_) return row_;
  return row_ < windowBottom_ ? row_ + 1 : windowBottom_;
}

char* Console::keepRow(int row, const KeptRowLayout& layout) {
  keeping_ = true;
  keptRow_ = row;
  layout_ = layout;
  layout_.cellCount = std::min(layout.cellCount, kMostKeptCells);
  std::memset(keptCells_, kUndrawn, sizeof keptCells_);
  std::memset(putCells_, kUndrawn, sizeof putCells_);
  return keptCells_;
}

void Console::releaseRow() {
  putKeptCells();
  keeping_ = false;
  keptRow_ = 0;
}

// Each run of drawn cells that changed since they were last put.
void Console::putKeptCells() {
  if (!keeping_ || keptRow_ == 0 || !started_) return;
  const std::uint8_t attribute = attributeOf(layout_.foreground);
  int cell = 0;
  while (cell < layout_.cellCount) {
    if (keptCells_[cell] == kUndrawn || keptCells_[cell] == putCells_[cell]) {
      ++cell;
      continue;
    }
    const int first = cell;
    while (cell < layout_.cellCount && keptCells_[cell] != kUndrawn &&
           keptCells_[cell] != putCells_[cell]) {
      putCells_[cell] = keptCells_[cell];
      ++cell;
    }
    device_.putCells(keptRow_, layout_.firstCellColumn + first,
                     std::string_view(keptCells_ + first, static_cast<std::size_t>(cell - first)),
                     attribute);
  }
}

// As a line at the print position, in the row's colour, which stays the
// console's.
void Console::drawKeptRowAgain() {
  attribute_ = attributeOf(layout_.foreground);
  printItem(layout_.again, ItemEnd::lineEnd);
  keptRow_ = cursorRow() - 1;
  std::memset(keptCells_, kUndrawn, sizeof keptCells_);
  std::memset(putCells_, kUndrawn, sizeof putCells_);
}

long long Console::columnCounter() const {
  return screen_ ? column_ - 1 : standardOutputColumn_;
}

void Console::printItem(std::string_view text, ItemEnd end) {
  putKeptCells();
  beginOutput();
  const long long room = columns_ - columnCounter();
  if (columnCounter() > 0 && static_cast<long long>(text.size()) > room) lineEnd();
  writeBytes(text.data(), text.size());
  if (end == ItemEnd::zoneSeparator) {
    const long long c = columnCounter();
    const int blanks = blanksToNextZone(static_cast<unsigned>(c));
    if (c + blanks + kZoneWidth <= columns_) {
      writeBytes(kBlanks, static_cast<size_t>(blanks));
    } else {
      lineEnd();
    }
  } else {
    lineEnd();
  }
}

void Console::startLine() {
  putKeptCells();
  if (columnCounter() > 0) lineEnd();
}

void Console::promptForKey(std::string_view prompt) {
  if (!screen_ || !device_.inputIsConsole()) return;
  printItem("", ItemEnd::lineEnd);
  writeBytes(prompt.data(), prompt.size());
  present();
  // No one sees a prompt that standard output did not take.
  if (outputLost_) return;
  device_.waitForKey();
  lineEnd();
}

void Console::beginOutput() {
  if (started_ || !screen_) return;
  started_ = true;
  device_.takeScreen(windowBottom_);
  if (scrollPendingAtStart_) scrollWindow();
}

// The hidden cursor waits on the kept row, past its drawing, else at the
// print position: a terminal that moves its rows when it is resized moves
// the cursor with them, and its place then tells where they went. (And a
// key the terminal echoes meanwhile, Ctrl-C's ^C among them, lands beside
// the drawing rather than on it.)
int Console::waitingRow() const {
  return keptRow_ > 0 ? keptRow_ : row_;
}

int Console::waitingColumn() const {
  return std::min(keptRow_ > 0 ? layout_.pastColumn : column_, columns_);
}

void Console::presentFrame() {
  present();
}

void Console::suspend() {
  if (started_ && !restored_ && !givenBack_) {
    putKeptCells();
    const int column = std::min(column_, columns_);
    device_.giveBackScreen(row_, column);
    if (!outputLost_) lose(device_.restoreCursor(row_, column));
    givenBack_ = true;
  }
  device_.suspendProgram();
  // The shell may have written anything meanwhile.
  requestRetake();
}

void Console::takeAgain() {
  if (!screen_ || restored_) return;
  // The run ends at once: the screen given back for the stop stays as the
  // shell left it.
  if (givenBack_ && pendingInterrupt() != 0) return;
  // Lines printed while the screen was too small are shown before it is
  // taken again; the kept row is drawn anew instead.
  if (device_.withholding() && !givenBack_ && !keeping_ && !outputLost_) {
    lose(device_.showWithheldRows(row_, std::min(column_, columns_)));
  }
  const std::optional<ConsoleDevice::Screen> screen = device_.takeAgain();
  if (!screen) return;
  if (!started_) {
    // Nothing drawn yet: the program starts where the cursor stands now.
    if (ConsoleDevice::fits(*screen)) {
      device_.startAgain(*screen);
      adopt(*screen);
    }
    return;
  }
  const bool wasGivenBack = givenBack_;
  givenBack_ = false;
  if (!ConsoleDevice::fits(*screen)) {
    if (wasGivenBack) {
      // Nothing of the screen is known now: the rows go on, as text, from the
      // cursor's row (the next one when the cursor is not in column 1).
      device_.startAgain({rows_, columns_, 1, 1, true});
      device_.withholdFrames();
      row_ = screen->cursorColumn > 1 ? 2 : 1;
      column_ = 1;
      keptRow_ = 0;
      if (keeping_) drawKeptRowAgain();
    } else if (!device_.withholding()) {
      // The frames stop; the cursor stays where the last one left it.
      device_.withholdFrames();
    }
    return;
  }
  // Resized, the terminal has carried the cursor along with the kept row it
  // waited on: the row is drawn again there.
  const bool keptRowCarried = !wasGivenBack && keptRow_ > 0;
  const bool onKeptRow = keptRowCarried && screen->cursorKnown;
  if (keptRowCarried && !screen->cursorKnown) {
    // Where it went is not known (keys waited, so the terminal was not
    // asked): its drawing is blanked from the cursor, which waits on it, and
    // it goes on from the last row, as on a terminal that does not answer.
    device_.blankCursorRow(std::min(layout_.pastColumn - 1, columns_));
  }
  rows_ = screen->rows;
  columns_ = screen->columns;
  windowBottom_ = rows_ - 1;
  device_.startAgain(*screen);
  keptRow_ = 0;
  row_ = std::clamp(screen->cursorRow, 1, rows_);
  column_ = std::clamp(screen->cursorColumn, 1, columns_);
  device_.takeScreen(windowBottom_);
  if (row_ == rows_) {
    if (onKeptRow) {
      // It went onto the last row, which stays out of the window: its
      // drawing is blanked there, and it goes on above.
      const std::string blanks(static_cast<size_t>(std::min(layout_.pastColumn - 1, columns_)),
                               ' ');
      device_.putCells(rows_, 1, blanks, attribute_);
    }
    // As at the start: the last row never scrolls; the row above it is made
    // free for the print position.
    row_ = windowBottom_;
    column_ = 1;
    scrollWindow();
  } else if (onKeptRow) {
    column_ = 1;
  } else if (wasGivenBack && column_ > 1) {
    lineEnd();
  }
  if (keeping_) drawKeptRowAgain();
  present();
}

void Console::writeBytes(const char* bytes, size_t count) {
  if (!screen_) {
    pending_.append(bytes, count);
    standardOutputColumn_ += static_cast<long long>(count);
    return;
  }
  while (count > 0) {
    if (column_ > columns_) lineEnd();
    const size_t room = static_cast<size_t>(columns_ + 1 - column_);
    const size_t chunk = std::min(count, room);
    device_.putCells(row_, column_, std::string_view(bytes, chunk), attribute_);
    column_ += static_cast<int>(chunk);
    bytes += chunk;
    count -= chunk;
  }
}

void Console::lineEnd() {
  if (!screen_) {
    pending_.append(kLineEndBytes.data(), kLineEndBytes.size());
    standardOutputColumn_ = 0;
    flushStandardOutput();
    return;
  }
  column_ = 1;
  if (row_ > windowBottom_) row_ = windowBottom_;
  if (row_ < windowBottom_) {
    ++row_;
  } else {
    scrollWindow();
  }
}

void Console::scrollWindow() {
  if (keptRow_ > 0) --keptRow_;
  device_.scrollWindow(windowBottom_, attribute_);
}

void Console::present() {
  if (!screen_) {
    flushStandardOutput();
    return;
  }
  if (outputLost_ || !started_ || givenBack_ || screenGivenBack_) return;
  putKeptCells();
  lose(device_.present(waitingRow(), waitingColumn()));
}

void Console::flushStandardOutput() {
  if (pending_.empty()) return;
  if (outputLost_) {
    pending_.clear();
    return;
  }
  // Bytes that the output refuses are lost; they are not sent again.
  std::string bytes;
  bytes.swap(pending_);
  lose(device_.write(bytes));
  bytes.clear();
  pending_.swap(bytes);
}

void Console::giveBackScreen() {
  if (!screen_ || screenGivenBack_) return;
  screenGivenBack_ = true;
  setSafePointHandler(nullptr);
  // Given back for a stop, the screen stays as the shell left it.
  if (!started_ || givenBack_) return;
  putKeptCells();
  device_.giveBackScreen(row_, std::min(column_, columns_));
}

void Console::restoreCursor() {
  if (restored_) return;
  restored_ = true;
  if (screen_) {
    giveBackScreen();
    // Given back for a stop, the screen stays as the shell left it.
    if (started_ && !givenBack_ && !outputLost_) {
      lose(device_.restoreCursor(row_, std::min(column_, columns_)));
    }
  } else {
    flushStandardOutput();
  }
  device_.release();
}

}  // namespace feldo
