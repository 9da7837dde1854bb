#include "XlsReader.h"

#include "BiffContinuedReader.h"
#include "BiffStream.h"
#include "CodePage.h"
#include "NumberFormat.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace wb::xls {

namespace {

using biff::u16;
using biff::u32;
using biff::Version;

struct SheetEntry
{
    QString name;
    quint32 bofPos;
    quint8 type; // 0 worksheet, 1 macro sheet, 2 chart, 6 module
};

double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// Short or long unicode string inside one record body: count (1 or 2 bytes),
// option byte, characters. Returns false when it does not fit.
bool plainString(const uchar *p, qint64 length, int countBytes, QString *out)
{
    if (length < countBytes + 1)
        return false;
    const quint32 count = countBytes == 1 ? p[0] : u16(p);
    const quint8 options = p[countBytes];
    qint64 at = countBytes + 1;
    if (options & 0x08)
        at += 2; // rich text runs count
    if (options & 0x04)
        at += 4; // phonetic size
    const qint64 bytes = qint64(count) * ((options & 0x01) ? 2 : 1);
    if (at + bytes > length)
        return false;
    if (options & 0x01) {
        out->resize(count);
        std::memcpy(out->data(), p + at, size_t(bytes));
    } else {
        *out = QString::fromLatin1(reinterpret_cast<const char *>(p + at), count);
    }
    return true;
}

// A BIFF2-BIFF5 byte string inside one record body: count (1 or 2 bytes), then
// the characters in the workbook's code page. Returns false when it does not fit.
bool byteString(const uchar *p, qint64 length, int countBytes, CodePage &codePage, QString *out)
{
    if (length < countBytes)
        return false;
    const quint32 count = countBytes == 1 ? p[0] : u16(p);
    if (countBytes + qint64(count) > length)
        return false;
    *out = codePage.decode(p + countBytes, count);
    return true;
}

// A string of a cell or sheet record in the form of the BIFF version.
bool recordString(Version version, const uchar *p, qint64 length, int countBytes, CodePage &codePage,
    QString *out)
{
    return version == Version::Biff8 ? plainString(p, length, countBytes, out)
                                     : byteString(p, length, countBytes, codePage, out);
}

// Whether the worksheet whose BOF record lies at bofPos is a dialog sheet: its
// sheet options (WSBOOL), which come before its cells, say so.
bool isDialogSheet(const QByteArray &stream, qint64 bofPos)
{
    BiffStream in(stream);
    in.seek(bofPos);
    BiffStream::Record r;
    if (!in.next(&r))
        return false;
    while (in.next(&r) && r.id != biff::Eof && r.id != biff::Dimensions && !biff::isBof(r.id)) {
        if (r.id == biff::WsBool)
            return r.length >= 1 && (r.body[0] & 0x10) != 0;
    }
    return false;
}

Message damaged(const Message &where, const Message &what)
{
    return fileDamaged(Message(MessageId::PlaceReason, { where, what }));
}

// The first record of a stream: a BOF of some BIFF version, with its version and
// substream type.
bool firstBof(const QByteArray &stream, Version *version, quint16 *type)
{
    BiffStream in(stream);
    BiffStream::Record r;
    if (!in.next(&r) || !biff::isBof(r.id) || r.length < 4)
        return false;
    switch (r.id) {
    case biff::Bof2: *version = Version::Biff2; break;
    case biff::Bof3: *version = Version::Biff3; break;
    case biff::Bof4: *version = Version::Biff4; break;
    default: *version = u16(r.body) >= biff::Biff8Version ? Version::Biff8 : Version::Biff5; break;
    }
    *type = u16(r.body + 2);
    return true;
}

// The code page the texts of a BIFF2-BIFF5 stream are written in: the CODEPAGE
// record of the globals (of the worksheet for BIFF2-BIFF4).
quint16 codePageOf(const QByteArray &stream)
{
    BiffStream in(stream);
    BiffStream::Record r;
    while (in.next(&r) && r.id != biff::Eof) {
        if (r.id == biff::CodePage && r.length >= 2)
            return u16(r.body);
    }
    return 1252;
}

// Reads the cell records of one sheet substream of any BIFF version.
class SheetParser
{
public:
    SheetParser(const QByteArray &stream, WorkbookData &data, SheetData &sheet, const Message &where,
        quint32 sstCount, Version version, CodePage &codePage, bool biff2AttributeFormats,
        const XlsLayout *sstOf = nullptr)
        : m_stream(stream)
        , m_data(data)
        , m_sheet(sheet)
        , m_where(where)
        , m_sstCount(sstCount)
        , m_version(version)
        , m_codePage(codePage)
        , m_attributeFormats(biff2AttributeFormats)
        , m_sstDamaged(sstOf && sstOf->sstDamaged)
        , m_sstAnnounced(sstOf ? sstOf->sstAnnounced : 0)
    { }

    bool parse(qint64 bofPos, Error *error);

private:
    // Where a cell record puts its cell, and the size of that part of the record.
    struct Place
    {
        quint32 row = 0;
        quint32 col = 0;
        quint32 xf = 0;
        qint32 size = 0;
    };
    // Row, column and XF index first: two bytes each, or in BIFF2 a three-byte
    // attribute block instead of the XF index.
    bool place(const uchar *b, qint32 n, Place *p) const
    {
        p->size = m_version == Version::Biff2 ? 7 : 6;
        if (n < p->size)
            return false;
        p->row = u16(b);
        p->col = u16(b + 2);
        if (m_version != Version::Biff2)
            p->xf = u16(b + 4);
        else if (m_attributeFormats) // no XF records: the number format is in the cell
            p->xf = b[5] & 0x3F;
        else
            p->xf = (b[4] & 0x3F) == 0x3F ? m_ixfe : (b[4] & 0x3Fu);
        return true;
    }
    // A lock over the 0-based rows and columns of a record, in any order.
    void addLock(CellLockKind kind, quint32 row1, quint32 row2, quint32 col1, quint32 col2)
    {
        if (std::max(row1, row2) >= biff::MaxRows || std::max(col1, col2) >= biff::MaxColumns)
            return;
        const CellArea area{int(std::min(row1, row2)) + 1, int(std::min(col1, col2)) + 1,
            int(std::max(row1, row2)) + 1, int(std::max(col1, col2)) + 1};
        if (kind == CellLockKind::MergedCells && area.single())
            return;
        m_sheet.locks.push_back(CellLock{kind, area, {}});
    }
    // MERGEDCELLS: a count and as many areas (first and last row, first and last
    // column, two bytes each); SXVIEW: the pivot table's body, the same way, and
    // at offset 28 the count of its report filters, which its SXPI lists (six
    // bytes each) and its SXEX lays out (rows and columns at offset 10 and 12,
    // filled over then down when bit 0 of offset 14 is set).
    void readLocks(const BiffStream::Record &r)
    {
        const uchar *b = r.body;
        if (r.id == biff::SxView) {
            lockPivotFilters(0, 0, false);
            if (r.length < 8)
                return;
            const size_t before = m_sheet.locks.size();
            addLock(CellLockKind::PivotTable, u16(b), u16(b + 2), u16(b + 4), u16(b + 6));
            if (m_sheet.locks.size() > before && r.length >= 30) {
                m_pivotBody = m_sheet.locks.back().area;
                m_pivotCounted = u16(b + 28);
            }
            return;
        }
        if (r.id == biff::SxPi) {
            // Only the filters listed count: the count alone could claim any number.
            m_pivotFilters = std::min(m_pivotCounted, r.length / 6);
            m_pivotCounted = 0;
            return;
        }
        if (r.id == biff::SxEx) {
            if (r.length >= 16)
                lockPivotFilters(u16(b + 10), u16(b + 12), (b[14] & 1) != 0);
            return;
        }
        if (r.length < 2)
            return;
        const qint32 count = std::min<qint32>(u16(b), (r.length - 2) / 8);
        for (qint32 i = 0; i < count; ++i) {
            const uchar *e = b + 2 + qint64(8) * i;
            addLock(CellLockKind::MergedCells, u16(e), u16(e + 2), u16(e + 4), u16(e + 6));
        }
    }
    // The report filters of the last pivot table read, once: as its SXEX lays
    // them out, or one below the other when it has none.
    void lockPivotFilters(int rows, int columns, bool overThenDown)
    {
        addPivotFilterLocks(m_sheet.locks, m_pivotBody, m_pivotFilters, rows, columns, overThenDown);
        m_pivotFilters = 0;
        m_pivotCounted = 0;
    }
    void add(const Place &at, CellKind kind, double number, quint32 string = 0, quint8 flags = 0)
    {
        add(at.row, at.col, at.xf, kind, number, string, flags);
    }
    void add(quint32 row, quint32 col, quint32 xf, CellKind kind, double number, quint32 string = 0,
        quint8 flags = 0)
    {
        // Past the cells of the largest grid shown, the sheet is refused (parse()).
        if (qint64(m_sheet.cells.size()) >= kMaxSheetCells) {
            m_tooManyCells = true;
            return;
        }
        Cell c;
        c.row = row + 1;
        c.col = quint16(col + 1);
        c.kind = kind;
        c.flags = flags;
        c.style = xf;
        if (kind == CellKind::String || kind == CellKind::Error)
            c.string = string;
        else
            c.number = number;
        m_sheet.cells.push_back(c);
    }
    quint32 errorString(quint8 code)
    {
        auto it = m_errors.constFind(code);
        if (it != m_errors.constEnd())
            return *it;
        QString text = XlsReader::errorText(code);
        if (text.isEmpty())
            text = QStringLiteral("#VALUE!");
        const quint32 index = m_data.addString(text);
        m_errors.insert(code, index);
        return index;
    }
    bool badColumn(quint32 col, Error *error)
    {
        if (col < biff::MaxColumns)
            return false;
        return !fail(error, ErrorCode::Damaged,
            damaged(m_where, Message(MessageId::XlsCellBeyondColumns, { col + 1 })));
    }
    // A formula's cached result (8 bytes at v); false when its text follows in a
    // STRING record.
    bool formulaResult(const Place &at, const uchar *v)
    {
        if (u16(v + 6) != 0xFFFF) {
            add(at, CellKind::Number, biff::f64(v), 0, CellHasFormula);
            return true;
        }
        switch (v[0]) {
        case 0: // text in the STRING record that follows
            add(at, CellKind::String, 0, m_data.addString(QString()), CellHasFormula);
            return false;
        case 1:
            add(at, CellKind::Boolean, v[2] ? 1 : 0, 0, CellHasFormula);
            break;
        case 2:
            add(at, CellKind::Error, 0, errorString(v[2]), CellHasFormula);
            break;
        case 3:
            add(at, CellKind::String, 0, m_data.addString(QString()), CellHasFormula);
            break;
        default:
            add(at, CellKind::Blank, 0, 0, CellHasFormula);
            break;
        }
        return true;
    }

    const QByteArray &m_stream;
    WorkbookData &m_data;
    SheetData &m_sheet;
    Message m_where;
    bool m_tooManyCells = false;
    QHash<quint8, quint32> m_errors;
    quint32 m_sstCount = 0;
    Version m_version;
    CodePage &m_codePage;
    bool m_attributeFormats;
    // The string table ends in a string that cannot be read; the count it gives.
    bool m_sstDamaged = false;
    quint32 m_sstAnnounced = 0;
    quint32 m_ixfe = 0;
    // The pivot table whose report filters wait for its SXPI and SXEX.
    CellArea m_pivotBody;
    int m_pivotCounted = 0;
    int m_pivotFilters = 0;
};

bool SheetParser::parse(qint64 bofPos, Error *error)
{
    BiffStream in(m_stream);
    in.seek(bofPos);
    BiffStream::Record r;
    if (!in.next(&r) || !biff::isBof(r.id))
        return fail(error, ErrorCode::Damaged,
            damaged(m_where, MessageId::SheetNotWhereSaid));
    // The smallest cell takes 6 bytes (in a MULRK): no count read from the file
    // may reserve more than that allows.
    const qint64 mostCells = (in.size() - bofPos) / 6 + 16;
    const bool biff2 = m_version == Version::Biff2;
    const bool biff8 = m_version == Version::Biff8;
    int depth = 1;
    qint64 pendingString = -1; // index of a formula cell whose text follows in STRING
    auto tooManyCells = [&] {
        return fail(error, ErrorCode::TooLarge,
                    fileTooLarge(Message(MessageId::XlsTooManyCells, { m_where, kMaxSheetCells })));
    };
    while (depth > 0) {
        if (m_tooManyCells)
            return tooManyCells();
        if (!in.next(&r)) {
            // An Excel 2.x-4.0 worksheet may end without its EOF; a sheet of a
            // workbook that does was cut off, and part of its cells are missing.
            if (m_version <= Version::Biff4)
                break;
            return fail(error, ErrorCode::Damaged,
                damaged(m_where, MessageId::StreamEndsBeforeSheet));
        }
        const uchar *b = r.body;
        const qint32 n = r.length;
        if (biff::isBof(r.id)) {
            ++depth;
            continue;
        }
        if (r.id == biff::Eof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        if (biff8
            && (r.id == biff::MergedCells || r.id == biff::SxView || r.id == biff::SxPi
                || r.id == biff::SxEx)) {
            readLocks(r);
            continue;
        }
        // The cell styles of formatted columns and rows, which cells made there
        // take (BIFF2 keeps them in records of its own).
        if (!biff2 && r.id == biff::ColInfo && n >= 8) {
            const quint32 first = u16(b);
            const quint32 last = std::min<quint32>(u16(b + 2), biff::MaxColumns - 1);
            const quint32 xf = u16(b + 6);
            if (xf != 0 && first <= last)
                m_sheet.columnStyles.push_back({ int(first + 1), int(last + 1), xf });
        }
        if (!biff2 && r.id == biff::Row && n >= 16
            && (u16(b + 12) & 0x0080)) // fGhostDirty: the row has a style
            m_sheet.rowStyles[int(u16(b)) + 1] = u16(b + 14) & 0x0FFF;
        // The ids of BIFF2 cells mean other things, or nothing, in later versions.
        quint16 id = r.id;
        if (!biff2 && id < 0x0100 && id != biff::Formula && id != biff::MulRk && id != biff::MulBlank
            && id != biff::RString && id != biff::LabelSst)
            id = 0xFFFF;
        Place at;
        switch (id) {
        case biff::Dimensions:
        case biff::Dimensions2: {
            if (biff2 != (id == biff::Dimensions2) || !m_sheet.cells.empty())
                break;
            // The declared size is a hint for the store, checked against the bytes.
            qint64 rows = 0, cols = 0;
            if (biff8 && n >= 12) {
                rows = qint64(u32(b + 4)) - qint64(u32(b));
                cols = qint64(u16(b + 10)) - qint64(u16(b + 8));
            } else if (!biff8 && n >= 8) {
                rows = qint64(u16(b + 2)) - qint64(u16(b));
                cols = qint64(u16(b + 6)) - qint64(u16(b + 4));
            }
            if (rows > 0 && cols > 0)
                m_sheet.cells.reserve(size_t(std::min(rows * cols, mostCells)));
            break;
        }
        case biff::Number:
        case biff::Number2:
        case biff::Integer2:
            if (place(b, n, &at) && n >= at.size + (id == biff::Integer2 ? 2 : 8)) {
                if (badColumn(at.col, error))
                    return false;
                const uchar *v = b + at.size;
                add(at, CellKind::Number, id == biff::Integer2 ? double(u16(v)) : biff::f64(v));
            }
            break;
        case biff::Rk:
            if (n >= 10) {
                if (badColumn(u16(b + 2), error))
                    return false;
                add(u16(b), u16(b + 2), u16(b + 4), CellKind::Number, rkValue(u32(b + 6)));
            }
            break;
        case biff::MulRk: {
            if (n < 6)
                break;
            const quint16 row = u16(b);
            const quint16 first = u16(b + 2);
            const qint32 count = (n - 6) / 6;
            if (count > 0 && badColumn(quint32(first) + quint32(count) - 1, error))
                return false;
            for (qint32 i = 0; i < count; ++i) {
                const uchar *e = b + 4 + qint64(6) * i;
                add(row, first + i, u16(e), CellKind::Number, rkValue(u32(e + 2)));
            }
            break;
        }
        case biff::LabelSst:
            if (n >= 10) {
                if (badColumn(u16(b + 2), error))
                    return false;
                const quint32 index = u32(b + 6);
                // The strings past a damaged one are not there: the table is at fault.
                if (index >= m_sstCount && m_sstDamaged)
                    return fail(error, ErrorCode::Damaged,
                        damaged(MessageId::PlaceSharedStringTable,
                            Message(MessageId::XlsSharedStringsPastDamage,
                                    { m_sstCount, m_sstAnnounced, u16(b) + 1, u16(b + 2) + 1, m_where, index })));
                if (index >= m_sstCount)
                    return fail(error, ErrorCode::Damaged,
                        damaged(m_where, Message(MessageId::XlsSharedStringOutOfRange,
                                                 { u16(b) + 1, u16(b + 2) + 1, index, m_sstCount })));
                add(u16(b), u16(b + 2), u16(b + 4), CellKind::String, 0, index);
            }
            break;
        case biff::Label:
        case biff::Label2:
        case biff::RString: {
            QString text;
            if (place(b, n, &at)
                && recordString(m_version, b + at.size, n - at.size, biff2 ? 1 : 2, m_codePage, &text)) {
                if (badColumn(at.col, error))
                    return false;
                add(at, CellKind::String, 0, m_data.addString(text));
            }
            break;
        }
        case biff::BoolErr:
        case biff::BoolErr2:
            if (place(b, n, &at) && n >= at.size + 2) {
                if (badColumn(at.col, error))
                    return false;
                const uchar *v = b + at.size;
                if (v[1])
                    add(at, CellKind::Error, 0, errorString(v[0]));
                else
                    add(at, CellKind::Boolean, v[0] ? 1 : 0);
            }
            break;
        case biff::Blank:
        case biff::Blank2:
            if (place(b, n, &at)) {
                if (badColumn(at.col, error))
                    return false;
                add(at, CellKind::Blank, 0);
            }
            break;
        case biff::MulBlank: {
            if (n < 6)
                break;
            const quint16 row = u16(b);
            const quint16 first = u16(b + 2);
            const qint32 count = (n - 6) / 2;
            if (count > 0 && badColumn(quint32(first) + quint32(count) - 1, error))
                return false;
            for (qint32 i = 0; i < count; ++i)
                add(row, first + i, u16(b + 4 + qint64(2) * i), CellKind::Blank, 0);
            break;
        }
        case biff::Formula:
        case biff::Formula3:
        case biff::Formula4: {
            // The result and the fields up to the formula's size: 2 more bytes in
            // BIFF2, 4 in BIFF3-4, 6 from BIFF5 on.
            const int fields = biff2 ? 2 : m_version <= Version::Biff4 ? 4 : 6;
            if (!place(b, n, &at) || n < at.size + 8 + fields)
                break;
            if (badColumn(at.col, error))
                return false;
            if (!formulaResult(at, b + at.size)) {
                pendingString = qint64(m_sheet.cells.size()) - 1;
                continue;
            }
            break;
        }
        case biff::String:
        case biff::String2:
            if (pendingString >= 0 && biff2 == (id == biff::String2)) {
                QString s;
                if (biff8) {
                    BiffContinuedReader text(in, r);
                    s = text.unicodeString(false);
                } else {
                    byteString(b, n, biff2 ? 1 : 2, m_codePage, &s);
                }
                m_data.strings[m_sheet.cells[size_t(pendingString)].string] = s;
                pendingString = -1;
            }
            continue;
        case biff::Array:
            // Its cells take no edit; an array formula of one cell is replaced
            // like any formula (the writer drops this record with it).
            if (n >= 6 && (u16(b) != u16(b + 2) || b[4] != b[5]))
                addLock(CellLockKind::ArrayFormula, u16(b), u16(b + 2), b[4], b[5]);
            continue; // belongs to the formula before; keep waiting for its STRING
        case biff::Table:
            // The results of a data table: the spreadsheet program computes them.
            if (n >= 6)
                addLock(CellLockKind::DataTable, u16(b), u16(b + 2), b[4], b[5]);
            continue; // belongs to the formula before; keep waiting for its STRING
        case biff::ShrFmla:
            continue; // belongs to the formula before; keep waiting for its STRING
        case biff::Ixfe2:
            if (n >= 2)
                m_ixfe = u16(b);
            continue;
        default:
            break;
        }
        pendingString = -1;
    }
    if (m_tooManyCells)
        return tooManyCells();
    lockPivotFilters(0, 0, false);
    m_sheet.normalize();
    return true;
}

} // namespace

QString XlsReader::errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return {};
    }
}

int XlsReader::errorCode(const QString &text)
{
    static const quint8 codes[] = { 0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A };
    for (quint8 c : codes) {
        if (errorText(c) == text)
            return c;
    }
    return -1;
}

Message XlsReader::formatName(Version version)
{
    switch (version) {
    case Version::Biff2: return Message(MessageId::FormatBiff2);
    case Version::Biff3: return Message(MessageId::FormatBiff3);
    case Version::Biff4: return Message(MessageId::FormatBiff4);
    case Version::Biff5: return Message(MessageId::FormatBiff5);
    case Version::Biff8: break;
    }
    return Message(MessageId::FormatBiff8);
}

bool XlsReader::checkBof(const QByteArray &stream, Version *version, Error *error)
{
    quint16 type = 0;
    if (!firstBof(stream, version, &type))
        return fail(error, ErrorCode::NotAWorkbook, MessageId::FileUnnamed, { MessageId::IsNotWorkbookNoStart });
    if (*version >= Version::Biff5) {
        if (type != biff::Globals)
            return fail(error, ErrorCode::Damaged, fileDamaged(MessageId::StreamNotStartWithGlobals));
        return true;
    }
    // Excel 2.x-4.0 keep one sheet per file.
    const QString excel = formatName(*version).english().section(u' ', 1, 2); // "Excel 4.0"
    if (type == biff::Workbook4)
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::FileUnnamed, { MessageId::IsExcel4Workbook });
    if (type == biff::Chart)
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::FileUnnamed,
                    { Message(MessageId::IsOldChart, { excel }) });
    if (type != biff::Worksheet && type != biff::MacroSheet)
        return fail(error, ErrorCode::Damaged, fileDamaged(Message(MessageId::OldFileNoWorksheet, { excel })));
    return true;
}

QByteArray XlsReader::filePass(const QByteArray &stream)
{
    BiffStream in(stream);
    BiffStream::Record r;
    while (in.next(&r) && r.id != biff::Eof) {
        if (r.id == biff::FilePass)
            return QByteArray(reinterpret_cast<const char *>(r.body), r.length);
    }
    return {};
}

bool XlsReader::read(XlsLayout *layout, WorkbookData &data, Error *error, bool cells)
{
    data.clear();
    const QByteArray &stream = layout->stream;
    Version version = Version::Biff8;
    if (!checkBof(stream, &version, error))
        return false;
    layout->version = version;
    const bool biff8 = version == Version::Biff8;
    // Excel 2.x-4.0 files are one worksheet whose stream holds what the workbook
    // globals hold in later versions (formats, styles, code page, date system).
    const bool worksheetFile = version <= Version::Biff4;
    CodePage codePage(biff8 ? 1252 : codePageOf(stream));
    BiffStream in(stream);
    BiffStream::Record r;
    in.next(&r); // BOF
    std::vector<SheetEntry> entries;
    QHash<quint16, QString> customFormats;
    quint16 formatCount = 0; // BIFF2-BIFF4 number their formats in order
    std::vector<quint16> xfFormat;
    int activeTab = -1;
    bool sawEof = false;
    int depth = 1; // a chart inside a BIFF2-BIFF4 worksheet has records of its own
    while (in.next(&r)) {
        const uchar *b = r.body;
        const qint32 n = r.length;
        if (worksheetFile && (biff::isBof(r.id) || depth > 1)) {
            depth += biff::isBof(r.id) ? 1 : r.id == biff::Eof ? -1 : 0;
            continue;
        }
        switch (r.id) {
        case biff::Eof:
            sawEof = true;
            layout->globalsEofPos = r.pos;
            break;
        case biff::BoundSheet: {
            QString name;
            if (worksheetFile)
                break;
            if (n < 6 || !recordString(version, b + 6, n - 6, 1, codePage, &name))
                return fail(error, ErrorCode::Damaged,
                    damaged(MessageId::PlaceGlobals, MessageId::SheetEntryTruncated));
            entries.push_back({ name, u32(b), b[5] });
            break;
        }
        case biff::DateMode:
            if (n >= 2)
                data.date1904 = u16(b) != 0;
            break;
        case biff::Window1:
            if (n >= 12 && activeTab < 0)
                activeTab = u16(b + 10);
            break;
        case biff::Format:
        case biff::Format2: {
            // BIFF8: id and a unicode string (maybe continued); BIFF5: id and a byte
            // string; BIFF4: two unused bytes and a byte string; BIFF2-3 (FORMAT2):
            // the byte string alone. Before BIFF5 the id is the record's place.
            QString code;
            quint16 id = 0;
            bool ok = false;
            if (biff8) {
                if (n < 2)
                    break;
                id = u16(b);
                BiffContinuedReader text(in, r);
                text.skip(2);
                code = text.unicodeString(false);
                ok = !text.failed();
            } else if (version == Version::Biff5) {
                id = n >= 2 ? u16(b) : 0;
                ok = n >= 2 && byteString(b + 2, n - 2, 1, codePage, &code);
            } else {
                id = formatCount++;
                const int skip = r.id == biff::Format ? 2 : 0;
                ok = n >= skip && byteString(b + skip, n - skip, 1, codePage, &code);
            }
            if (ok)
                customFormats.insert(id, code);
            break;
        }
        case biff::Xf:
        case biff::Xf2:
        case biff::Xf3:
        case biff::Xf4: {
            // The number format and whether it is a style XF, by version.
            int format = -1;
            bool style = false;
            if (r.id == biff::Xf && !worksheetFile && n >= 6) {
                format = u16(b + 2);
                style = u16(b + 4) & 0x0004;
            } else if (r.id == biff::Xf2 && version == Version::Biff2 && n >= 3) {
                format = b[2] & 0x3F;
            } else if ((r.id == biff::Xf3 || r.id == biff::Xf4) && worksheetFile && n >= 3) {
                format = b[1];
                style = b[2] & 0x04;
            }
            if (format >= 0) {
                xfFormat.push_back(quint16(format));
                layout->xfIsStyle.push_back(style);
                layout->xfPos.push_back(r.pos);
            }
            break;
        }
        case biff::Sst: {
            if (!biff8)
                break;
            layout->sstPos = r.pos;
            BiffContinuedReader sst(in, r);
            sst.skip(8);
            // The counts in the header are often wrong: read what is there. The
            // declared count only sizes the table, and no further than three
            // bytes (the smallest string) per string allow.
            const quint32 declared = n >= 8 ? u32(b + 4) : 0;
            data.strings.reserve(size_t(std::min<qint64>(declared, (in.pos() - r.pos) / 3 + 1)));
            layout->sstAnnounced = declared;
            while (!sst.atEnd()) {
                QString s = sst.unicodeString(true);
                if (sst.failed()) {
                    layout->sstDamaged = true;
                    break;
                }
                data.strings.push_back(std::move(s));
            }
            layout->sstCount = quint32(data.strings.size());
            break;
        }
        default:
            break;
        }
        if (sawEof)
            break;
    }
    if (!sawEof && !worksheetFile) // a worksheet may end without its EOF, as its cells do
        return fail(error, ErrorCode::Damaged,
            damaged(MessageId::PlaceGlobals, MessageId::StreamEndsBeforeGlobals));

    // An Excel 2.0 file has no XF records: each cell names its number format.
    const bool cellFormats = version == Version::Biff2 && xfFormat.empty();
    if (cellFormats) {
        for (quint16 i = 0; i < 64; ++i)
            xfFormat.push_back(i);
    }
    // Number formats of the cell styles.
    // (A hash, not a search of the list: a file may hold many thousands of codes.)
    data.styleFormat.reserve(xfFormat.size());
    QHash<quint16, quint32> formatIndex;
    QHash<QString, quint32> codeIndex;
    for (size_t i = 0; i < data.formatCodes.size(); ++i)
        codeIndex.insert(data.formatCodes[i], quint32(i));
    for (quint16 id : xfFormat) {
        auto it = formatIndex.constFind(id);
        if (it == formatIndex.constEnd()) {
            QString code = customFormats.value(id);
            // The built-in ids are those of BIFF5 on; before, every format is in the file.
            // One that shows the system's short date has an entry of its own.
            if (code.isEmpty() && !worksheetFile && NumberFormat::systemBuiltin(id) != 0) {
                it = formatIndex.insert(id, data.addBuiltinFormat(id));
                data.styleFormat.push_back(*it);
                continue;
            }
            if (code.isEmpty() && !worksheetFile)
                code = NumberFormat::builtinCode(id);
            if (code.isEmpty())
                code = QStringLiteral("General");
            auto known = codeIndex.constFind(code);
            if (known == codeIndex.constEnd()) {
                known = codeIndex.insert(code, quint32(data.formatCodes.size()));
                data.formatCodes.push_back(code);
            }
            it = formatIndex.insert(id, *known);
        }
        data.styleFormat.push_back(*it);
    }
    // Styles the engine adds for typed dates and percentages come after these.
    data.fileStyleCount = quint32(xfFormat.size());
    // A cell that names a style XF is saved with the default cell style: an edit
    // takes that style at once, so that the cell shows what is saved.
    data.stylesCellsMayNotUse = layout->xfIsStyle;
    data.defaultStyle = layout->defaultCellXf();
    // The writer adds styles for typed input up to the format's most.
    data.styleCapacity = biff::MaxXfs;

    if (worksheetFile) {
        // The one sheet, named after the file by the caller.
        data.sheets.emplace_back();
        data.sheets.back().name = QStringLiteral("Sheet1");
        layout->sheetBof.push_back(0);
        data.fileActiveSheet = 1;
        if (!cells)
            return true;
        SheetParser parser(stream, data, data.sheets.back(), Message(MessageId::PlaceWorksheet), 0, version, codePage,
            cellFormats);
        return parser.parse(0, error);
    }

    int tab = 0;
    data.fileActiveSheet = 1;
    QSet<quint32> seen;
    for (const SheetEntry &e : entries) {
        const bool isActive = tab++ == activeTab;
        // Worksheets (and dialog sheets, filed as such), macro sheets and charts are
        // tabs of the workbook; the macro, chart and dialog sheets show no cells. Excel 5.0
        // modules of Visual Basic code are not tabs of a later version.
        if (e.type > 2)
            continue;
        const Message where(MessageId::PlaceSheet, { e.name });
        bool hasCells = e.type == 0;
        if (hasCells) {
            if (qint64(e.bofPos) + 8 > stream.size())
                return fail(error, ErrorCode::Damaged,
                    damaged(where, MessageId::SheetBeyondStream));
            // The globals are no sheet: a sheet said to start among them is lost.
            if (layout->globalsEofPos >= 0 && qint64(e.bofPos) <= layout->globalsEofPos)
                return fail(error, ErrorCode::Damaged,
                    damaged(where, MessageId::SheetInsideGlobals));
            BiffStream probe(stream);
            probe.seek(e.bofPos);
            if (!probe.next(&r) || r.id != biff::Bof || r.length < 4)
                return fail(error, ErrorCode::Damaged,
                    damaged(where, MessageId::SheetNotWhereSaid));
            const quint16 type = u16(r.body + 2);
            if (type != biff::Worksheet && type != biff::Chart && type != biff::MacroSheet)
                continue; // a module filed as a worksheet
            hasCells = type == biff::Worksheet && !isDialogSheet(stream, e.bofPos);
        }
        if (hasCells) {
            // Two sheets on one set of records would multiply the cells in memory.
            if (seen.contains(e.bofPos))
                return fail(error, ErrorCode::Damaged,
                    damaged(where, MessageId::SheetSharesRecords));
            seen.insert(e.bofPos);
        }
        if (isActive)
            data.fileActiveSheet = int(data.sheets.size()) + 1;
        data.sheets.emplace_back();
        data.sheets.back().name = e.name;
        data.sheets.back().holdsCells = hasCells;
        layout->sheetBof.push_back(hasCells ? qint64(e.bofPos) : -1);
        if (!cells || !hasCells)
            continue;
        SheetParser parser(
            stream, data, data.sheets.back(), where, layout->sstCount, version, codePage, false, layout);
        if (!parser.parse(e.bofPos, error))
            return false;
    }
    if (data.sheets.empty())
        return fail(error, ErrorCode::Damaged, fileDamaged(MessageId::WorkbookHasNoWorksheet));
    return true;
}

} // namespace wb::xls
