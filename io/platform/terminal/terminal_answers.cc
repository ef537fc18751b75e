#include "io/platform/terminal/terminal_answers.h"

namespace feldo {

namespace {

// Longer answers are taken for something else.
constexpr size_t kLongestNumber = 5;
constexpr size_t kLongestAttributes = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

TerminalAnswers::Fit TerminalAnswers::fitOf(const std::string& bytes) {
  if (bytes[0] != '\x1b') return Fit::none;
  if (bytes.size() == 1) return Fit::beginning;
  if (bytes[1] != '[') return Fit::none;
  if (bytes.size() == 2) return Fit::beginning;
  if (bytes[2] == '?') {
    // ESC [ ? digits and semicolons c
    if (bytes.size() > kLongestAttributes) return Fit::none;
    for (size_t i = 3; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == 'c' && i + 1 == bytes.size() && i > 3) return Fit::attributes;
      if (!isDigit(c) && c != ';') return Fit::none;
    }
    return Fit::beginning;
  }
  // ESC [ digits ; digits R
  size_t i = 2;
  for (int part = 0; part < 2; ++part) {
    const size_t first = i;
    while (i < bytes.size() && isDigit(bytes[i])) ++i;
    if (i - first > kLongestNumber) return Fit::none;
    if (i == bytes.size()) return Fit::beginning;
    if (i == first) return Fit::none;
    if (bytes[i] != (part == 0 ? ';' : 'R')) return Fit::none;
    ++i;
  }
  return i == bytes.size() ? Fit::position : Fit::none;
}

void TerminalAnswers::take(char byte) {
  if (complete_) {
    others_ += byte;
    return;
  }
  held_ += byte;
  while (!held_.empty()) {
    switch (fitOf(held_)) {
      case Fit::beginning: return;
      case Fit::position: {
        // The last report before the attributes is the terminal's; one
        // before it may have been a key that looks like one.
        const size_t semicolon = held_.find(';');
        row_ = std::stoi(held_.substr(2, semicolon - 2));
        column_ = std::stoi(held_.substr(semicolon + 1));
        positionKnown_ = true;
        held_.clear();
        return;
      }
      case Fit::attributes:
        complete_ = true;
        held_.clear();
        return;
      case Fit::none:
        // The first byte begins no answer; the ones after it still may.
        others_ += held_[0];
        held_.erase(0, 1);
        break;
    }
  }
}

void TerminalAnswers::endHolding() {
  others_ += held_;
  held_.clear();
}

std::string TerminalAnswers::takeOthers() {
  std::string others;
  others.swap(others_);
  return others;
}

}  // namespace feldo
