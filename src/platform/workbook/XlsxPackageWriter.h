#pragma once

#include "WorkbookData.h"
#include "WorkbookError.h"

#include <QByteArray>

namespace wb {

// Writes the edits of a workbook into its .xlsx package: the sheet parts with
// edited cells, the shared strings when new texts go there, the calc chain
// without the overwritten formula cells and the workbook part asking for a
// recalculation on load; every other entry is copied unchanged.
class XlsxPackageWriter
{
public:
    static bool write(const QByteArray &file, const WorkbookData &data, QByteArray *out, Error *error);
};

} // namespace wb
