#include "WorkbookBackend.h"

namespace wb {

// Built when the .xls backend is not part of the build.
std::unique_ptr<WorkbookBackend> createXlsBackend()
{
    return nullptr;
}

bool isBareXlsStream(const QByteArray &)
{
    return false;
}

} // namespace wb
