#pragma once

#include <string>

#include "io/failure.h"
#include "io/full_name.h"
#include "io/letter_case.h"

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
inline TypedName typedName(const std::string& typed) { return TypedName{upperCased(typed), typed}; }

}  // namespace feldo
