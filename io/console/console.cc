#include "io/console/console.h"

#include <algorithm>
#include <utility>

#include "io/console/vt_sequences.h"
#include "io/failure.h"
#include "io/interrupt.h"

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
  const std::optional<ConsoleDevice::Terminal> terminal = device_.openScreen();
  if (!terminal) {
    rows_ = kStandardRows;
    columns_ = kStandardColumns;
    windowBottom_ = rows_ - 1;
    return;
  }
  adopt(*terminal);
  setSafePointHandler(this);
}

// The terminal as it is before anything is sent to it.
void Console::adopt(const ConsoleDevice::Terminal& terminal) {
  rows_ = terminal.rows;
  columns_ = terminal.columns;
  windowBottom_ = rows_ - 1;
  colours_ = terminal.colours;
  row_ = std::clamp(terminal.cursorRow, 1, rows_);
  column_ = std::clamp(terminal.cursorColumn, 1, columns_);
  parkedRow_ = row_;
  scrollPendingAtStart_ = false;
  if (row_ == rows_) {
    // The last row never scrolls: start on the row above it, after one scroll.
    row_ = windowBottom_;
    scrollPendingAtStart_ = true;
  }
  screen_.emplace(rows_, columns_, colours_);
}

Console::~Console() {
  try {
    restoreCursor();
  } catch (...) {
    // The terminal is gone; nothing more can be given back.
  }
}

void Console::setColor(int foreground) {
  if (foreground < 0 || foreground > 31) throw Failure(kIllegalFunctionCall, "setColor");
  settleKeptRow();
  beginOutput();
  attribute_ = attributeOf(foreground);
}

void Console::setCursor(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) failIllegal("setCursor");
  settleKeptRow();
  beginOutput();
  row_ = row;
  column_ = column;
}

void Console::setCursor(int row, int column, int visible) {
  if (visible != 0 && visible != 1) failIllegal("setCursor");
  setCursor(row, column);
  cursorVisible_ = visible == 1;
}

int Console::cursorRow() const {
  if (column_ <= columns_) return row_;
  return row_ < windowBottom_ ? row_ + 1 : windowBottom_;
}

void Console::failIllegal(const char* place) {
  throw Failure(kIllegalFunctionCall, place);
}

void Console::keepRow(KeptRow* owner, int row, int pastColumn) {
  rowOwner_ = owner;
  keptRow_ = owner != nullptr ? row : 0;
  keptColumn_ = pastColumn;
}

void Console::putAt(int row, int column, std::string_view text, int foreground) {
  if (!started_) return;
  screen_->put(row, column, text.data(), static_cast<int>(text.size()), attributeOf(foreground));
}

void Console::settleKeptRow() {
  if (rowOwner_ == nullptr || settling_) return;
  settling_ = true;
  try {
    rowOwner_->bringUpToDate();
  } catch (...) {
    settling_ = false;
    throw;
  }
  settling_ = false;
}

long long Console::columnCounter() const {
  return isScreen() ? column_ - 1 : standardOutputColumn_;
}

void Console::printItem(std::string_view text, ItemEnd end) {
  settleKeptRow();
  beginOutput();
  const long long room = columns_ - columnCounter();
  if (columnCounter() > 0 && static_cast<long long>(text.size()) > room) lineEnd();
  writeBytes(text.data(), text.size());
  if (end == ItemEnd::zoneSeparator) {
    const long long c = columnCounter();
    const long long blanks = kZoneWidth - c % kZoneWidth;
    if (c + blanks + kZoneWidth <= columns_) {
      static const std::string kBlanks(kZoneWidth, ' ');
      writeBytes(kBlanks.data(), static_cast<size_t>(blanks));
    } else {
      lineEnd();
    }
  } else {
    lineEnd();
  }
}

void Console::startLine() {
  settleKeptRow();
  if (columnCounter() > 0) lineEnd();
}

void Console::promptForKey(std::string_view prompt) {
  if (!isScreen() || !device_.inputIsConsole()) return;
  settleKeptRow();
  printItem("", ItemEnd::lineEnd);
  writeBytes(prompt.data(), prompt.size());
  present();
  device_.waitForKey();
  lineEnd();
}

void Console::beginOutput() {
  if (started_ || !isScreen()) return;
  started_ = true;
  appendTakeOver();
  if (scrollPendingAtStart_) scrollWindow();
}

void Console::appendTakeOver() {
  if (withheld_) return;
  pending_ += vt::kHideCursor;
  vt::appendSetScrollRegion(pending_, 1, windowBottom_);
}

void Console::appendGiveBack() {
  if (givenBack_) return;  // and nothing has been drawn since
  settleKeptRow();
  if (withheld_) {
    appendWithheldRows();
    pending_ += vt::kResetAttributes;
    pending_ += vt::kShowCursor;
    return;
  }
  screen_->render(pending_);
  pending_ += vt::kResetScrollRegion;
  vt::appendMoveCursor(pending_, row_, std::min(column_, columns_));
  pending_ += vt::kResetAttributes;
  pending_ += vt::kShowCursor;
}

// The rows from the one the terminal's cursor stands on to the print
// position, as text from the cursor, which then stands at the print
// position: what a terminal too small for frames is shown.
void Console::appendWithheldRows() {
  // The whole screen scrolls, and the cursor stays where it is.
  pending_ += vt::kSaveCursor;
  pending_ += vt::kResetScrollRegion;
  pending_ += vt::kRestoreCursor;
  const int last = std::max(frozenRow_, row_);
  screen_->renderRowsAsText(frozenRow_, last, pending_);
  if (row_ < last) vt::appendCursorUp(pending_, last - row_);
  pending_ += '\r';
  const int column = std::min(column_, columns_);
  if (column > 1) vt::appendCursorRight(pending_, column - 1);
  frozenRow_ = row_;
}

void Console::suspend() {
  if (started_ && !restored_) {
    appendGiveBack();
    flushStandardOutput();
    givenBack_ = true;
  }
  device_.suspendProgram();
  // The shell may have written anything meanwhile.
  requestRetake();
}

void Console::takeAgain() {
  if (!isScreen() || restored_) return;
  // The run ends at once: the terminal given back for the stop stays as the
  // shell left it.
  if (givenBack_ && pendingInterrupt() != 0) return;
  // Lines printed while the terminal was too small are shown before it is
  // taken again; the kept row is drawn anew instead.
  if (withheld_ && !givenBack_ && rowOwner_ == nullptr) {
    appendWithheldRows();
    flushStandardOutput();
  }
  const std::optional<ConsoleDevice::Terminal> terminal = device_.takeAgain();
  if (!terminal) return;
  if (!started_) {
    // Nothing sent yet: the program starts where the cursor stands now.
    if (terminal->rows >= ConsoleDevice::kFewestRows &&
        terminal->columns >= ConsoleDevice::kFewestColumns) {
      adopt(*terminal);
    }
    return;
  }
  // What was made for the screen as it was is not sent.
  pending_.clear();
  const bool wasGivenBack = givenBack_;
  givenBack_ = false;
  if (terminal->rows < ConsoleDevice::kFewestRows ||
      terminal->columns < ConsoleDevice::kFewestColumns) {
    if (wasGivenBack) {
      // Nothing of the screen is known now: the rows go on, as text, from the
      // cursor's row (the next one when the cursor is not in column 1).
      screen_->forget();
      frozenRow_ = 1;
      row_ = terminal->cursorColumn > 1 ? 2 : 1;
      column_ = 1;
      keptRow_ = 0;
      withheld_ = true;
      if (KeptRow* owner = std::exchange(rowOwner_, nullptr)) owner->drawAgain();
    } else if (!withheld_) {
      // The frames stop; the cursor stays where the last one left it.
      withheld_ = true;
      frozenRow_ = parkedRow_;
    }
    return;
  }
  // Resized, the terminal has carried the cursor along with the kept row it
  // waited on: the row is drawn again there.
  const bool keptRowCarried = !wasGivenBack && keptRow_ > 0;
  const bool onKeptRow = keptRowCarried && terminal->cursorKnown;
  if (keptRowCarried && !terminal->cursorKnown) {
    // Where it went is not known (keys waited, so the terminal was not
    // asked): its drawing is blanked from the cursor, which waits on it, and
    // it goes on from the last row, as on a terminal that does not answer.
    pending_ += '\r';
    pending_.append(static_cast<size_t>(std::min(keptColumn_ - 1, columns_)), ' ');
  }
  withheld_ = false;
  rows_ = terminal->rows;
  columns_ = terminal->columns;
  windowBottom_ = rows_ - 1;
  screen_.emplace(rows_, columns_, colours_);
  keptRow_ = 0;
  row_ = std::clamp(terminal->cursorRow, 1, rows_);
  column_ = std::clamp(terminal->cursorColumn, 1, columns_);
  appendTakeOver();
  if (row_ == rows_) {
    if (onKeptRow) {
      // It went onto the last row, which stays out of the window: its
      // drawing is blanked there, and it goes on above.
      const std::string blanks(static_cast<size_t>(std::min(keptColumn_ - 1, columns_)), ' ');
      screen_->put(rows_, 1, blanks.data(), static_cast<int>(blanks.size()), attribute_);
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
  parkedRow_ = row_;
  if (KeptRow* owner = std::exchange(rowOwner_, nullptr)) owner->drawAgain();
  present();
}

void Console::writeBytes(const char* bytes, size_t count) {
  if (!isScreen()) {
    pending_.append(bytes, count);
    standardOutputColumn_ += static_cast<long long>(count);
    return;
  }
  while (count > 0) {
    if (column_ > columns_) lineEnd();
    const size_t room = static_cast<size_t>(columns_ + 1 - column_);
    const int chunk = static_cast<int>(std::min(count, room));
    screen_->put(row_, column_, bytes, chunk, attribute_);
    column_ += chunk;
    bytes += chunk;
    count -= static_cast<size_t>(chunk);
  }
}

void Console::lineEnd() {
  if (!isScreen()) {
    pending_ += "\r\n";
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
  if (withheld_) {
    // Only the model scrolls; the rows it moves are sent as text at the end.
    frozenRow_ = std::max(1, frozenRow_ - 1);
    std::string unsent;
    screen_->scrollUp(windowBottom_, attribute_, unsent);
    return;
  }
  screen_->scrollUp(windowBottom_, attribute_, pending_);
}

void Console::present() {
  if (!isScreen()) {
    flushStandardOutput();
    return;
  }
  if (!started_ || givenBack_) return;
  settleKeptRow();
  if (withheld_) {
    // A prompt is shown even so.
    if (cursorVisible_) {
      appendWithheldRows();
      pending_ += vt::kShowCursor;
      flushStandardOutput();
    }
    return;
  }
  screen_->render(pending_);
  if (cursorVisible_) {
    vt::appendMoveCursor(pending_, row_, std::min(column_, columns_));
    pending_ += vt::kShowCursor;
    parkedRow_ = row_;
  } else if (!pending_.empty()) {
    parkCursor();
  }
  flushStandardOutput();
}

// The hidden cursor waits on the kept row, past its drawing, else at the
// print position: a terminal that moves its rows when it is resized moves
// the cursor with them, and its place then tells where they went. (And a
// key the terminal echoes meanwhile, Ctrl-C's ^C among them, lands beside
// the drawing rather than on it.)
void Console::parkCursor() {
  if (keptRow_ > 0) {
    vt::appendMoveCursor(pending_, keptRow_, std::min(keptColumn_, columns_));
    parkedRow_ = keptRow_;
  } else {
    vt::appendMoveCursor(pending_, row_, std::min(column_, columns_));
    parkedRow_ = row_;
  }
}

void Console::flushStandardOutput() {
  if (pending_.empty()) return;
  // Bytes that the output refuses are lost; they are not sent again.
  std::string bytes;
  bytes.swap(pending_);
  try {
    device_.write(bytes);
  } catch (Failure& failure) {
    failure.setSubjectIfNone(kStandardOutput);
    bytes.clear();
    pending_.swap(bytes);
    throw;
  } catch (...) {
    bytes.clear();
    pending_.swap(bytes);
    throw;
  }
  bytes.clear();
  pending_.swap(bytes);
}

void Console::restoreCursor() {
  if (restored_) return;
  restored_ = true;
  struct ReleaseAtExit {
    ConsoleDevice& device;
    ~ReleaseAtExit() { device.release(); }
  } release{device_};
  if (isScreen()) setSafePointHandler(nullptr);
  if (isScreen() && started_) appendGiveBack();
  flushStandardOutput();
}

}  // namespace feldo
