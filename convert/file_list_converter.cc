#include "convert/file_list_converter.h"

#include <string_view>

#include "convert/catalog_lines.h"
#include "io/failure.h"
#include "io/platform/safe_point.h"

namespace feldo {

Status FileListConverter::convert(TextFile& fileList, TextFile& catalog,
                                  ProgressIndicator* progress) {
  if (helpers_ != nullptr) {
    helpers_->writeBehind(catalog);
    Expected<ConversionHelpers::Ahead> ahead = helpers_->convertAhead(fileList, catalog, progress);
    if (!ahead.ok()) return ahead.takeStatus();
    if (ahead->done) return Status();
    // The end-of-file test of the pass that converted the last line.
    if (ahead->anyLine && fileList.atEnd()) return fileList.takeFailure();
  }
  for (;;) {
    // Between lines, so the catalog holds whole lines.
    if (Status status = actAtSafePoint(); !status.ok()) return status;
    if (progress != nullptr) progress->drawStar();
    std::string_view line;
    if (!fileList.readLine(line)) return fileList.takeFailure();
    printCatalogLines(line, catalog);
    if (catalog.failed()) return catalog.takeFailure();
    if (progress != nullptr) progress->advance();
    if (fileList.atEnd()) return fileList.takeFailure();
  }
}

}  // namespace feldo
