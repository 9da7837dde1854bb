#include "XlsxBackend.h"

namespace wb {

bool XlsxBackend::read(const QByteArray &, const ReadContext &, WorkbookData &, Error *error)
{
    return fail(error, ErrorCode::UnsupportedFormat, QStringLiteral("Not yet readable."));
}

bool XlsxBackend::write(const QByteArray &, const WorkbookData &, QByteArray *, Error *error)
{
    return fail(error, ErrorCode::WriteFailed, QStringLiteral("Not yet writable."));
}

} // namespace wb
