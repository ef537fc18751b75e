#pragma once

#include "convert/progress_indicator.h"
#include "io/failure.h"
#include "io/files/text_reader.h"
#include "io/files/text_writer.h"

namespace feldo {

// Turns the file list into the catalog in one pass (catalog_lines.h has
// the lines it makes of each file-list line).
//
// The loop goes a line at a time: a safe point, the star, the line read,
// its catalog lines printed, the end-of-file test.
class FileListConverter {
 public:
  // Returns when the file list is exhausted, or with the failure that ended
  // the conversion, unchanged. `progress` may be null.
  Status convert(TextReader& fileList, TextWriter& catalog, ProgressIndicator* progress);
};

}  // namespace feldo
