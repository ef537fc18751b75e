#include "io/platform/terminal/terminal_console_device.h"

#include <algorithm>
#include <utility>

#include "io/platform/terminal/vt_sequences.h"

namespace feldo {

std::optional<ConsoleDevice::Screen> TerminalConsoleDevice::openScreen() {
  const std::optional<Screen> screen = terminal_.openScreen();
  if (!screen) return std::nullopt;
  colours_ = terminal_.colours();
  startAgain(*screen);
  return screen;
}

std::optional<ConsoleDevice::Screen> TerminalConsoleDevice::takeAgain() {
  const std::optional<Screen> screen = terminal_.takeAgain();
  if (screen) pending_.clear();
  return screen;
}

void TerminalConsoleDevice::startAgain(const Screen& screen) {
  rows_ = screen.rows;
  columns_ = screen.columns;
  screen_.emplace(rows_, columns_, colours_);
  withheld_ = false;
  parkedRow_ = std::clamp(screen.cursorRow, 1, rows_);
}

void TerminalConsoleDevice::takeScreen(int windowBottom) {
  windowBottom_ = windowBottom;
  if (withheld_) return;
  pending_ += vt::kHideCursor;
  vt::appendSetScrollRegion(pending_, 1, windowBottom);
}

void TerminalConsoleDevice::putCells(int row, int column, std::string_view bytes,
                                     std::uint8_t attribute) {
  screen_->put(row, column, bytes.data(), static_cast<int>(bytes.size()), attribute);
}

void TerminalConsoleDevice::scrollWindow(int bottom, std::uint8_t attribute) {
  if (withheld_) {
    // Only the model scrolls; the rows it moves are sent as text at the end.
    frozenRow_ = std::max(1, frozenRow_ - 1);
    std::string unsent;
    screen_->scrollUp(bottom, attribute, unsent);
    return;
  }
  screen_->scrollUp(bottom, attribute, pending_);
}

Status TerminalConsoleDevice::present(int row, int column) {
  if (withheld_) return Status();
  screen_->render(pending_);
  if (!pending_.empty()) {
    // A terminal that moves its rows when it is resized moves the waiting
    // cursor with them, and its place then tells where they went.
    vt::appendMoveCursor(pending_, row, column);
    parkedRow_ = row;
  }
  return send();
}

void TerminalConsoleDevice::giveBackScreen(int row, int column) {
  if (withheld_) {
    appendWithheldRows(row, column);
    return;
  }
  screen_->render(pending_);
  pending_ += vt::kResetScrollRegion;
}

Status TerminalConsoleDevice::restoreCursor(int row, int column) {
  if (!withheld_) vt::appendMoveCursor(pending_, row, column);
  pending_ += vt::kResetAttributes;
  pending_ += vt::kShowCursor;
  return send();
}

void TerminalConsoleDevice::withholdFrames() {
  withheld_ = true;
  frozenRow_ = parkedRow_;
}

Status TerminalConsoleDevice::showWithheldRows(int row, int column) {
  appendWithheldRows(row, column);
  return send();
}

void TerminalConsoleDevice::blankCursorRow(int count) {
  pending_ += '\r';
  pending_.append(static_cast<std::size_t>(count), ' ');
}

void TerminalConsoleDevice::appendWithheldRows(int row, int column) {
  // The whole screen scrolls, and the cursor stays where it is.
  pending_ += vt::kSaveCursor;
  pending_ += vt::kResetScrollRegion;
  pending_ += vt::kRestoreCursor;
  const int last = std::max(frozenRow_, row);
  screen_->renderRowsAsText(frozenRow_, last, pending_);
  if (row < last) vt::appendCursorUp(pending_, last - row);
  pending_ += '\r';
  if (column > 1) vt::appendCursorRight(pending_, column - 1);
  frozenRow_ = row;
}

// Bytes that the terminal refuses are lost; they are not sent again.
Status TerminalConsoleDevice::send() {
  if (pending_.empty()) return Status();
  std::string bytes;
  bytes.swap(pending_);
  Status status = terminal_.write(bytes);
  // The buffer keeps its memory for the next frame.
  bytes.clear();
  pending_.swap(bytes);
  return status;
}

std::unique_ptr<ConsoleDevice> makeTerminalConsoleDevice(std::unique_ptr<Terminal> terminal) {
  struct Owning : TerminalConsoleDevice {
    explicit Owning(std::unique_ptr<Terminal> owned)
        : TerminalConsoleDevice(*owned), terminal(std::move(owned)) {}
    std::unique_ptr<Terminal> terminal;
  };
  return std::make_unique<Owning>(std::move(terminal));
}

}  // namespace feldo
