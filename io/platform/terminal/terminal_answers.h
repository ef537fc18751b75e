#pragma once

#include <string>

namespace feldo {

// Sorts the bytes a terminal sends after the two start-up questions, where
// its cursor is (ESC [ 6 n) and what it is (ESC [ c), into the answers,
// ESC [ row ; column R and ESC [ ? ... c, and everything else: keys the user
// typed meanwhile, which may come before, between or after them. Bytes are
// taken one at a time, as they are read, so that nothing past the answers
// need be read at all.
class TerminalAnswers {
 public:
  void take(char byte);
  // The bytes held because they may begin an answer become ordinary bytes:
  // no more will come.
  void endHolding();

  bool positionKnown() const { return positionKnown_; }
  int row() const { return row_; }
  int column() const { return column_; }
  // The device attributes came: a terminal sends that answer last, so
  // whatever follows is the user's.
  bool complete() const { return complete_; }
  // The bytes that belong to no answer, in the order they came; emptied.
  std::string takeOthers();
  bool hasOthers() const { return !others_.empty(); }

 private:
  enum class Fit { none, beginning, position, attributes };
  static Fit fitOf(const std::string& bytes);

  std::string held_;
  std::string others_;
  bool positionKnown_ = false;
  int row_ = 0;
  int column_ = 0;
  bool complete_ = false;
};

}  // namespace feldo
