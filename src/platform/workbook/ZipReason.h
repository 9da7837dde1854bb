#pragma once

#include "WorkbookMessage.h"

namespace wb {

// The zip library's reason for a failure, as a message of the engine's own in
// both languages: zipCode is its error code (ZIP_ER_...), systemType says what
// systemCode is (ZIP_ET_SYS: an errno value, told as the system tells it;
// ZIP_ET_ZLIB: a zlib error code).
Message zipReason(int zipCode, int systemType = 0, int systemCode = 0);

} // namespace wb
