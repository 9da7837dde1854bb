// Feeds arbitrary bytes to the .xls reader. Input starting with the OLE
// signature goes through the compound-file layer; anything else is taken as a
// bare workbook stream, so that the record parser is reached without the
// fuzzer having to build a valid compound file first. A workbook that opens
// is also saved once after an edit, and its displayed texts are computed.

#include "CellTextRenderer.h"
#include "SheetTexts.h"
#include "XlsBackend.h"
#include "XlsOleFile.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    wb::xls::XlsBackend backend;
    wb::ReadContext context;
    int asked = 0;
    context.passwords = [&asked](QString *password) {
        *password = QStringLiteral("secret");
        return ++asked < 3;
    };
    wb::WorkbookData book;
    wb::Error error;
    const bool compound = wb::xls::XlsOleFile::isCompoundFile(bytes);
    const bool ok = compound ? backend.read(bytes, context, book, &error)
                             : backend.readStream(bytes, context, book, &error);
    if (!ok)
        return 0;
    wb::CellTextRenderer renderer(book);
    for (const wb::SheetData &sheet : book.sheets) {
        SheetTexts texts;
        renderer.fill(sheet, texts);
    }
    if (compound && !book.sheets.empty()) {
        wb::SheetData &sheet = book.sheets.front();
        wb::CellEdit edit;
        edit.kind = wb::CellKind::String;
        edit.text = QStringLiteral("fuzz");
        wb::Cell &cell = sheet.insert(3, 2);
        cell.kind = wb::CellKind::String;
        cell.string = book.addString(edit.text);
        sheet.edits[wb::SheetData::key(3, 2)] = edit;
        QByteArray saved;
        backend.write(bytes, book, &saved, &error);
    }
    return 0;
}
