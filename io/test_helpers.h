#pragma once

#include <string>

#include "io/failure.h"
#include "io/full_name.h"

namespace feldo {

// The number of the failure that `action` raises, or 0 when it completes.
template <typename Action>
int failureOf(Action&& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

// A name as the command line hands it over: letters a to z upper-cased,
// beside the spelling typed.
inline TypedName typedName(const std::string& typed) {
  std::string text = typed;
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return TypedName{text, typed};
}

}  // namespace feldo
