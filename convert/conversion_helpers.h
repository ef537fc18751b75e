#pragma once

#include <memory>

#include "convert/progress_indicator.h"
#include "io/failure.h"
#include "io/files/text_file.h"

namespace feldo {

// What helper threads take off the main thread, where the build has them
// (convert/parallel/): the catalog's writes, behind the conversion, and a
// disk file list's conversion, block by block ahead of the loop, which
// commits each block as that many passes of the loop. The program is the
// same without them, line by line.
class ConversionHelpers {
 public:
  virtual ~ConversionHelpers() = default;

  // How far the blocks went: the whole list, or up to the line from which
  // the file list reads on, and whether a line came before it.
  struct Ahead {
    bool done = false;
    bool anyLine = false;
  };
  // Converts a disk file list of some size in blocks and commits them to the
  // catalog and the progress row (which may be null) in order, up to the
  // first block the helpers cannot convert on their own (a line too long,
  // the end of the content in view, a failed read), so that every failure
  // is met by the loop, where it is; the file list then reads on from that
  // block's first line. A failure of the catalog's, or a safe point's, ends
  // it.
  // The blocks' catalog lines go to a writer behind, where a processor is
  // to spare for it, else to the catalog as they are, without a copy.
  virtual Expected<Ahead> convertAhead(TextFile& fileList, TextFile& catalog,
                                       ProgressIndicator* progress) = 0;

  // From now on, as the loop converts, the catalog's full buffers are
  // written by a helper, where it is a disk file, a processor is to spare
  // and a thread can be had, once the catalog shows itself large.
  virtual void writeBehind(TextFile& catalog) = 0;
};

// The helpers of this build, for a program that may use `processors`
// processors: none (null) where the build has no threads.
std::unique_ptr<ConversionHelpers> makeConversionHelpers(int processors);

}  // namespace feldo
