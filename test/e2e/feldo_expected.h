#pragma once

// What feldo shows, as the tests expect it: the texts of its lines with their
// colours, how its program's PC colours appear on a terminal, and where lines
// printed one after another end up on a screen whose text window is every row
// but the last.

#include <cctype>
#include <string>
#include <vector>

namespace feldo::e2e {

// The terminal colour index of a PC colour index: PC blue is 1 and red 4,
// the terminal has them the other way round; the bright half stays.
constexpr int terminalColor(int pc) {
  return ((pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2) + (pc & 8);
}

constexpr int kBrightWhite = terminalColor(15);
constexpr int kLightCyan = terminalColor(11);
constexpr int kLightBlue = terminalColor(9);
constexpr int kLightRed = terminalColor(12);
constexpr int kLightGreen = terminalColor(10);
constexpr int kLightGrey = terminalColor(7);

struct Line {
  std::string text;
  int color;  // terminal colour index of the text
};

inline std::vector<Line> bannerLines() {
  return {
      {"", kBrightWhite},
      {"Feldoplex! v1.0", kBrightWhite},
      {"- Converts a TriBBS binary file list to catalog format, for 3vuDuvadev", kLightCyan},
      {"Free software: copy it, share it, enjoy it", kLightBlue},
      {"", kLightBlue},
  };
}

inline std::vector<Line> usageLines() {
  return {
      {"Syntax:", kLightGrey},
      {"        FELDO filelist catalog", kLightGrey},
      {"", kLightGrey},
      {"              where \"filelist\" is the name of the TriBBS file list", kLightGrey},
      {"                 and \"catalog\" is the name of your catalog.", kLightGrey},
      {"", kLightGrey},
      {"If \"filelist\" isn't specified, FILES.LST is assumed. Enter FELDO alone for help.",
       kLightGrey},
      {"", kLightGrey},
  };
}

inline const std::string kLabel = " working  ";
inline const std::string kDone = "   Done!                         ";  // 33 characters

// The banner's lines come first; the label's line follows them, and the
// completion line takes its place.
constexpr int kBannerLines = 5;
constexpr int kProgressLine = kBannerLines;

// A file list of `count` lines in the file list's column layout, CR LF
// ended: every third line an entry line, the others continuation lines.
inline std::string generatedList(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    if (i % 3 == 0) {
      std::string name = "F" + number + ".ZIP";
      name.resize(12, ' ');
      out += name + "    12345  01-02-94      " + "Entry number " + number + "\r\n";
    } else {
      out += std::string(34, ' ') + "more text for line " + number + "\r\n";
    }
  }
  return out;
}

// A line too long to be read: the pass that reads it fails after drawing
// its star.
inline const std::string kUnreadableLine = std::string(40000, 'L') + "\r\n";

// The real file lists of test/fixtures/real.
inline const std::vector<std::string> kRealFileLists = {
    "expanding_your_bbs-1995.lst", "night_owl_7-1992.lst", "clipart_area-unknown1.lst",
    "gus_archive-toastednet.lst", "aminet_cd_10-1996.lst"};

// A test's name made of a file's: its name without the directory, up to the
// first dot, with every character but letters and digits made '_'.
inline std::string fileTestName(std::string path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

inline std::vector<Line> concat(std::vector<Line> a, const std::vector<Line>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A completed run: the banner, the label, the completion line over it and
// an empty line.
inline std::vector<Line> completedRunLines() {
  return concat(bannerLines(), {{kLabel, kLightRed}, {kDone, kLightGreen}, {"", kLightGreen}});
}

// Lines as standard output receives them: each text followed by CR LF.
inline std::string asStdout(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) out += line.text + "\r\n";
  return out;
}

// What standard output receives from a run that fails before the
// conversion, from one that fails during it or while closing, and from a
// completed run.
inline std::string usageOnly() {
  return asStdout(concat(bannerLines(), usageLines()));
}
inline std::string usageAfterLabel() {
  return asStdout(concat(concat(bannerLines(), {{kLabel, kLightRed}}), usageLines()));
}
inline std::string completed() {
  return asStdout(completedRunLines());
}

// Where lines printed one after another end up. The text window is rows 1 to
// rows - 1: a line end on its bottom row scrolls it up by one; the last row
// never moves. A start on the last row counts as a start on the row above it
// after one scroll.
class Flow {
 public:
  Flow(int rows, int startRow) : bottom_(rows - 1), row_(startRow) {
    if (row_ > bottom_) {
      row_ = bottom_;
      ++scrolls_;
    }
  }

  // Prints `count` lines, each with its line end.
  Flow& print(int count = 1) {
    for (int i = 0; i < count; ++i) {
      printedRow_.push_back(row_);
      scrollsBefore_.push_back(scrolls_);
      if (row_ < bottom_) {
        ++row_;
      } else {
        ++scrolls_;
      }
    }
    return *this;
  }

  // The final row of the line printed as number `line` (from 0); 0 when it
  // has scrolled off the top.
  int rowOf(int line) const {
    int row = printedRow_.at(line) - (scrolls_ - scrollsBefore_.at(line));
    return row < 1 ? 0 : row;
  }

  // The final row of what stood on `row` before the run; 0 when gone.
  int moved(int row) const {
    if (row > bottom_) return row;
    return row - scrolls_ < 1 ? 0 : row - scrolls_;
  }

  int printRow() const { return row_; }
  int scrolls() const { return scrolls_; }

 private:
  int bottom_;
  int row_;
  int scrolls_ = 0;
  std::vector<int> printedRow_;
  std::vector<int> scrollsBefore_;
};

}  // namespace feldo::e2e
