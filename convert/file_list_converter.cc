#include "convert/file_list_converter.h"

#include <string_view>

#include "convert/catalog_lines.h"
#include "io/failure.h"
#include "io/platform/safe_point.h"

namespace feldo {

namespace {

// The usual line's catalog lines are made in the catalog's buffer at once,
// any other's item by item.
void printCatalogLinesOf(std::string_view line, const TextFile& fileList, TextFile& catalog) {
  if (char* const to = catalog.roomInPlace(kUsualLinesRoom)) {
    if (char* const end = printUsualCatalogLines(to, line, fileList.readableEnd(line))) {
      catalog.madeInPlace(end);
      return;
    }
  }
  printCatalogLines(line, catalog);
}

}  // namespace

Status FileListConverter::convert(TextFile& fileList, TextFile& catalog,
                                  ProgressIndicator* progress) {
  for (;;) {
    // Between lines, so the catalog holds whole lines.
    if (Status status = actAtSafePoint(); !status.ok()) return status;
    if (progress != nullptr) progress->drawStar();
    std::string_view line;
    if (!fileList.readLine(line)) return fileList.takeFailure();
    printCatalogLinesOf(line, fileList, catalog);
    if (catalog.failed()) return catalog.takeFailure();
    if (progress != nullptr) progress->advance();
    if (fileList.atEnd()) return fileList.takeFailure();
  }
}

}  // namespace feldo
