#include "convert/file_list_converter.h"

#include <optional>
#include <string_view>

#include "convert/catalog_lines.h"
#include "io/failure.h"
#include "io/platform/safe_point.h"

namespace feldo {

namespace {

// Where the catalog's buffer has room for the most that the line's catalog
// lines can take, they are made there at once, with no check of each item;
// otherwise item by item.
Status printCatalogLinesOf(std::string_view line, TextWriter& catalog) {
  if (std::optional<PrintRoom> room =
          catalog.roomFor(line.size() + kMostCatalogBytesBeyondTheLine)) {
    printCatalogLines(line, *room).ignore();  // room never fails
    catalog.printedInRoom(*room);
    return Status();
  }
  return printCatalogLines(line, catalog);
}

}  // namespace

Status FileListConverter::convert(TextReader& fileList, TextWriter& catalog,
                                  ProgressIndicator* progress) {
  for (;;) {
    // Between lines, so the catalog holds whole lines.
    if (Status status = actAtSafePoint(); !status.ok()) return status;
    if (progress != nullptr) progress->drawStar();
    Expected<std::string_view> line = fileList.readLine();
    if (!line.ok()) return line.takeStatus();
    if (Status status = printCatalogLinesOf(*line, catalog); !status.ok()) return status;
    if (progress != nullptr) progress->advance();
    Expected<bool> atEnd = fileList.atEnd();
    if (!atEnd.ok()) return atEnd.takeStatus();
    if (*atEnd) return Status();
  }
}

}  // namespace feldo
