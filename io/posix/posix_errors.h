#pragma once

#include "io/file_operation.h"

namespace feldo {

// The one table from an errno value to a failure number. An error without a
// row gets the operation's default: 53 for opening for reading, 67 for
// opening for writing, 57 for a transfer. ENOENT gives 53 here; telling a
// missing directory (76) from a missing file needs the name, which the
// caller has.
int failureNumberForErrno(int error, FileOperation operation);

}  // namespace feldo
