#pragma once

#include "convert/progress_indicator.h"
#include "io/files/text_file.h"

namespace feldo {

// Turns the file list into the catalog in one pass, a line at a time. An
// entry line (first byte not a blank, or an empty line) gives an empty line
// and a name line: the name field (columns 1-12), blanks to the next print
// zone, "- " and the description (column 35 on). A continuation line gives
// sixteen blanks and its description.
class FileListConverter {
 public:
  // Returns when the file list is exhausted; every failure passes out
  // unchanged. `progress` may be null.
  void convert(TextFile& fileList, TextFile& catalog, ProgressIndicator* progress);
};

}  // namespace feldo
