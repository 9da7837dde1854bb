#include "TypedInput.h"

namespace wb {

CellEdit TypedInput::interpret(const QString &text)
{
    CellEdit e;
    if (text.isEmpty())
        return e;
    e.kind = CellKind::String;
    e.text = text;
    return e;
}

void TypedInput::apply(WorkbookData &data, SheetData &sheet, int row, int col, const QString &text)
{
    const CellEdit e = interpret(text);
    Cell &c = sheet.insert(row, col);
    c.kind = e.kind;
    c.flags = 0;
    if (e.kind == CellKind::String)
        c.string = data.addString(e.text);
    sheet.edits[SheetData::key(quint32(row), quint32(col))] = e;
}

double TypedInput::parseDate(const QString &)
{
    return -1;
}

} // namespace wb
