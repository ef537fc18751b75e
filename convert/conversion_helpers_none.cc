#include "convert/conversion_helpers.h"

namespace feldo {

// A build without threads converts line by line and writes in place.
std::unique_ptr<ConversionHelpers> makeConversionHelpers(int) {
  return nullptr;
}

}  // namespace feldo
