#pragma once

#include "WorkbookError.h"

#include <QByteArray>
#include <QString>

namespace wb::xls {

// The OLE compound file around a workbook: finds the BIFF8 "Workbook" stream
// (any letter case) and writes the file back with that stream replaced and every
// other stream and storage copied as it was.
class XlsOleFile
{
public:
    // Reads the workbook stream of the compound file held in fileBytes.
    static bool readWorkbookStream(
        const QByteArray &fileBytes, QByteArray *stream, QString *streamName, Error *error);

    // Builds a copy of the compound file in fileBytes with the stream named
    // streamName (at the root) replaced by stream.
    static bool replaceWorkbookStream(const QByteArray &fileBytes, const QString &streamName,
        const QByteArray &stream, QByteArray *result, Error *error);

    // True when the bytes start like an OLE compound file.
    static bool isCompoundFile(const QByteArray &fileBytes);
};

} // namespace wb::xls
