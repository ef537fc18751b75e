#pragma once

#include "convert/conversion_helpers.h"
#include "convert/progress_indicator.h"
#include "io/failure.h"
#include "io/files/text_file.h"

namespace feldo {

// Turns the file list into the catalog in one pass (catalog_lines.h has
// the lines it makes of each file-list line).
//
// The loop goes a line at a time: a safe point, the star, the line read,
// its catalog lines printed, the end-of-file test. Where there are helper
// threads, a disk file list of some size is converted by them instead,
// block by block ahead of the loop, which commits each block's lines as
// that many passes of the same loop would: the same catalog bytes, the same
// star, a safe point between blocks; from the first block they cannot
// convert on their own, the loop goes on line by line, so that every
// failure is met where it is.
class FileListConverter {
 public:
  // `helpers` may be null: no helper threads.
  explicit FileListConverter(ConversionHelpers* helpers = nullptr) : helpers_(helpers) {}

  // Returns when the file list is exhausted, or with the failure that ended
  // the conversion, unchanged. `progress` may be null.
  Status convert(TextFile& fileList, TextFile& catalog, ProgressIndicator* progress);

 private:
  ConversionHelpers* helpers_;
};

}  // namespace feldo
