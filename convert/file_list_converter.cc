#include "convert/file_list_converter.h"

#include "io/interrupt.h"

namespace feldo {

namespace {

constexpr size_t kNameFieldLength = 12;
constexpr size_t kDescriptionColumn = 35;
constexpr char kNameLineMark[] = "- ";
constexpr char kTextLineIndent[] = "  ";

std::string_view descriptionOf(std::string_view line) {
  return line.size() < kDescriptionColumn ? std::string_view() : line.substr(kDescriptionColumn - 1);
}

}  // namespace

void FileListConverter::convert(TextFile& fileList, TextFile& catalog,
                                ProgressIndicator* progress) {
  for (;;) {
    checkInterrupt();  // between lines, so the catalog holds whole lines
    if (progress != nullptr) progress->drawStar();
    const std::string_view line = fileList.readLine();
    const std::string_view description = descriptionOf(line);
    if (line.empty() || line[0] != ' ') {  // an entry line
      catalog.printItem("", ItemEnd::lineEnd);
      catalog.printItem(line.substr(0, kNameFieldLength), ItemEnd::zoneSeparator);
      catalog.printItem(kNameLineMark, description, ItemEnd::lineEnd);
    } else {
      catalog.printItem("", ItemEnd::zoneSeparator);
      catalog.printItem(kTextLineIndent, description, ItemEnd::lineEnd);
    }
    if (progress != nullptr) progress->advance();
    if (fileList.atEnd()) return;
  }
}

}  // namespace feldo
