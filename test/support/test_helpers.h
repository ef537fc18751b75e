#pragma once

#include <string>

#include "io/failure.h"
#include "io/files/full_name.h"
#include "io/files/letter_case.h"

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

}  // namespace feldo
