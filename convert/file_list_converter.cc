/*
 * Takes one file-list line per pass from the reader to the catalog, until the end-of-file test
 * succeeds or a step fails.
 */
#include "convert/file_list_converter.h"

#include <string_view>

#include "convert/catalog_lines.h"
#include "io/failure.h"
#include "io/platform/safe_point.h"

namespace feldo {

Status FileListConverter::convert(TextReader& fileList, TextWriter& catalog,
                                  ProgressIndicator* progress) {
  for (;;) {
    // Between lines, so the catalog holds whole lines.
    if (Status status = actAtSafePoint(); !status.ok()) return status;
    if (progress != nullptr) progress->drawStar();
    // The read comes before the first end-of-file test, so an empty file list fails here rather
    // than giving an empty catalog.
    Expected<std::string_view> line = fileList.readLine();
    if (!line.ok()) return line.takeStatus();
    if (Status status = printCatalogLines(*line, catalog); !status.ok()) return status;
    if (progress != nullptr) progress->advance();
    Expected<bool> atEnd = fileList.atEnd();
    if (!atEnd.ok()) return atEnd.takeStatus();
    if (*atEnd) return Status();
  }
}

}  // namespace feldo
