/*
 * Text goes one of two ways, settled in the constructor: if the device opens a screen, bytes are
 * put into a grid of cells at a tracked row and column; otherwise they are queued as they are and
 * sent at each line end. Both ways gather output in pending_, which one flush hands to the device.
 * The terminal is taken over by the first output, not by construction, and is given back once, at
 * the latest by the destructor.
 */
#include "io/console.h"

#include <algorithm>

#include "io/failure.h"
#include "io/interrupt.h"
#include "io/vt_sequences.h"

namespace feldo {

namespace {

// In standard-output mode the console keeps the PC screen's size for its
// print position and its fit test.
constexpr int kStandardRows = 25;
constexpr int kStandardColumns = 80;

// What a failure of the console's output is about.
constexpr const char* kStandardOutput = "standard output";

// Colours 16 to 31 keep their low four bits and set the top one: 20 gives 0x84.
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
  rows_ = terminal->rows;
  columns_ = terminal->columns;
  windowBottom_ = rows_ - 1;
  row_ = std::clamp(terminal->cursorRow, 1, rows_);
  column_ = std::clamp(terminal->cursorColumn, 1, columns_);
  if (row_ == rows_) {
    // The last row never scrolls: start on the row above it, after one scroll.
    row_ = windowBottom_;
    // The scroll waits for beginOutput, so a run that prints nothing leaves the screen as it was.
    scrollPendingAtStart_ = true;
  }
  screen_.emplace(rows_, columns_);
  // Both handlers hold a bare pointer to this object; restoreCursor clears them before it dies.
  setSuspendHandler([](void* console) { static_cast<Console*>(console)->suspend(); }, this);
  setFrameHandler([](void* console) { static_cast<Console*>(console)->present(); }, this);
}

Console::~Console() {
  try {
    restoreCursor();
  } catch (...) {
    // The terminal is gone; nothing more can be given back.
  }
}

void Console::setColor(int foreground) {
  // Checked before beginOutput, so a bad colour does not take over the terminal.
  if (foreground < 0 || foreground > 31) throw Failure(kIllegalFunctionCall, "setColor");
  beginOutput();
  attribute_ = attributeOf(foreground);
}

void Console::failIllegal(const char* place) { throw Failure(kIllegalFunctionCall, place); }

// Counts from 0. On a screen it can equal columns_, since a full row leaves column_ one past the
// edge.
long long Console::columnCounter() const {
  return isScreen() ? column_ - 1 : standardOutputColumn_;
}

void Console::printAnyItem(std::string_view text, ItemEnd end) {
  beginOutput();
  const long long room = columns_ - columnCounter();
  if (columnCounter() > 0 && static_cast<long long>(text.size()) > room) lineEnd();
  writeBytes(text.data(), text.size());
  if (end == ItemEnd::zoneSeparator) {
    const long long c = columnCounter();
    // Between 1 and kZoneWidth blanks, a whole zone if c is already on a boundary. With zones of
    // 14 on 80 columns, 12 gets 2 blanks, but 60 would move to 70, where no full zone fits, so the
    // line ends.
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
  if (columnCounter() > 0) lineEnd();
}

void Console::promptForKey(std::string_view prompt) {
  if (!isScreen() || !device_.inputIsConsole()) return;
  printItem("", ItemEnd::lineEnd);
  writeBytes(prompt.data(), prompt.size());
  // Without this the prompt would still be unsent while the program waits.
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
  pending_ += vt::kHideCursor;
  vt::appendSetScrollRegion(pending_, 1, windowBottom_);
}

void Console::appendGiveBack() {
  screen_->render(pending_);
  // Reset before the cursor is placed, because a change of scroll region moves the cursor to the
  // home position.
  pending_ += vt::kResetScrollRegion;
  vt::appendMoveCursor(pending_, row_, std::min(column_, columns_));
  pending_ += vt::kResetAttributes;
  pending_ += vt::kShowCursor;
}

void Console::suspend() {
  if (!started_ || restored_) {
    device_.suspendProgram();
    return;
  }
  appendGiveBack();
  flushStandardOutput();
  device_.suspendProgram();
  // The shell has written on the screen meanwhile: take it again and send
  // every cell of the program's once more.
  appendTakeOver();
  screen_->forgetShown();
  present();
}

void Console::writeBytes(const char* bytes, size_t count) {
  if (!isScreen()) {
    pending_.append(bytes, count);
    standardOutputColumn_ += static_cast<long long>(count);
    return;
  }
  while (count > 0) {
    // The wrap waits for a further byte, so text that exactly fills a row does not scroll yet. On
    // 80 columns, 10 bytes at column 75 put 6 here and 4 on the next row.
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

void Console::scrollWindow() { screen_->scrollUp(windowBottom_, attribute_, pending_); }

void Console::present() {
  if (!isScreen()) {
    flushStandardOutput();
    return;
  }
  if (!started_) return;
  screen_->render(pending_);
  if (cursorVisible_) {
    vt::appendMoveCursor(pending_, row_, std::min(column_, columns_));
    pending_ += vt::kShowCursor;
  }
  flushStandardOutput();
}

void Console::flushStandardOutput() {
  if (pending_.empty()) return;
  // Bytes that the output refuses are lost; they are not sent again.
  std::string bytes;
  // Emptied before the write, so a throw leaves nothing queued; swapping the cleared string back
  // afterwards keeps its capacity for reuse.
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
  // Set first, so that if the flush throws, the destructor does not try again; the guard below
  // releases the device even then.
  restored_ = true;
  struct ReleaseAtExit {
    ConsoleDevice& device;
    ~ReleaseAtExit() { device.release(); }
  } release{device_};
  setSuspendHandler(nullptr, nullptr);
  setFrameHandler(nullptr, nullptr);
  if (isScreen() && started_) appendGiveBack();
  flushStandardOutput();
}

}  // namespace feldo
