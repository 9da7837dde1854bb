#pragma once

#include "WorkbookBackend.h"

namespace wb {

// .xlsx / .xlsm (Office Open XML workbook in a zip package): streaming read of
// the sheets, surgical write of the sheets that hold edited cells.
class XlsxBackend : public WorkbookBackend
{
public:
    bool read(const QByteArray &file, const ReadContext &context, WorkbookData &data,
              Error *error) override;
    bool write(const QByteArray &file, const WorkbookData &data, QByteArray *out,
               Error *error) override;
};

} // namespace wb
