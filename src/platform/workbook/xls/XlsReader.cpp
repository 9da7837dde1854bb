#include "XlsReader.h"

#include "BiffContinuedReader.h"
#include "BiffStream.h"
#include "NumberFormat.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace wb::xls {

namespace {

using biff::u16;
using biff::u32;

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

QString damaged(const QString &where, const QString &what)
{
    return QStringLiteral("the file is damaged: %1: %2").arg(where, what);
}

class SheetParser
{
public:
    SheetParser(const QByteArray &stream, WorkbookData &data, SheetData &sheet, const QString &where,
        quint32 sstCount)
        : m_stream(stream)
        , m_data(data)
        , m_sheet(sheet)
        , m_where(where)
        , m_sstCount(sstCount)
    { }

    bool parse(qint64 bofPos, Error *error);

private:
    void add(quint32 row, quint32 col, quint16 xf, CellKind kind, double number, quint32 string = 0,
        quint8 flags = 0)
    {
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
    quint32 emptyString()
    {
        if (m_empty == UINT32_MAX)
            m_empty = m_data.addString(QString());
        return m_empty;
    }
    bool badColumn(quint32 col, Error *error)
    {
        if (col < biff::MaxColumns)
            return false;
        return !fail(error, ErrorCode::Damaged,
            damaged(m_where,
                QStringLiteral("a cell lies in column %1, beyond the 256 columns of the format")
                    .arg(col + 1)));
    }

    const QByteArray &m_stream;
    WorkbookData &m_data;
    SheetData &m_sheet;
    QString m_where;
    QHash<quint8, quint32> m_errors;
    quint32 m_sstCount = 0;
    quint32 m_empty = UINT32_MAX;
};

bool SheetParser::parse(qint64 bofPos, Error *error)
{
    BiffStream in(m_stream);
    in.seek(bofPos);
    BiffStream::Record r;
    if (!in.next(&r) || r.id != biff::Bof)
        return fail(error, ErrorCode::Damaged,
            damaged(m_where, QStringLiteral("the sheet does not start where the workbook says")));
    // The smallest cell takes 6 bytes (in a MULRK): no count read from the file
    // may reserve more than that allows.
    const qint64 mostCells = (in.size() - bofPos) / 6 + 16;
    int depth = 1;
    qint64 pendingString = -1; // index of a formula cell whose text follows in STRING
    while (depth > 0) {
        if (!in.next(&r))
            break; // a missing EOF at the end of the stream is tolerated
        const uchar *b = r.body;
        const qint32 n = r.length;
        if (r.id == biff::Bof) {
            ++depth;
            continue;
        }
        if (r.id == biff::Eof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        switch (r.id) {
        case biff::Dimensions:
            // The declared size is a hint for the store, checked against the bytes.
            if (n >= 12 && m_sheet.cells.empty()) {
                const qint64 rows = qint64(u32(b + 4)) - qint64(u32(b));
                const qint64 cols = qint64(u16(b + 10)) - qint64(u16(b + 8));
                if (rows > 0 && cols > 0)
                    m_sheet.cells.reserve(size_t(std::min(rows * cols, mostCells)));
            }
            break;
        case biff::Number:
            if (n >= 14) {
                if (badColumn(u16(b + 2), error))
                    return false;
                add(u16(b), u16(b + 2), u16(b + 4), CellKind::Number, biff::f64(b + 6));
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
                quint32 index = u32(b + 6);
                if (index >= m_sstCount) // a reference past the table shows as empty text
                    index = emptyString();
                add(u16(b), u16(b + 2), u16(b + 4), CellKind::String, 0, index);
            }
            break;
        case biff::Label:
        case biff::RString: {
            QString text;
            if (n >= 6 && plainString(b + 6, n - 6, 2, &text)) {
                if (badColumn(u16(b + 2), error))
                    return false;
                add(u16(b), u16(b + 2), u16(b + 4), CellKind::String, 0, m_data.addString(text));
            }
            break;
        }
        case biff::BoolErr:
            if (n >= 8) {
                if (badColumn(u16(b + 2), error))
                    return false;
                if (b[7])
                    add(u16(b), u16(b + 2), u16(b + 4), CellKind::Error, 0, errorString(b[6]));
                else
                    add(u16(b), u16(b + 2), u16(b + 4), CellKind::Boolean, b[6] ? 1 : 0);
            }
            break;
        case biff::Blank:
            if (n >= 6) {
                if (badColumn(u16(b + 2), error))
                    return false;
                add(u16(b), u16(b + 2), u16(b + 4), CellKind::Blank, 0);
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
        case biff::Formula: {
            if (n < 20)
                break;
            if (badColumn(u16(b + 2), error))
                return false;
            const quint16 row = u16(b), col = u16(b + 2), xf = u16(b + 4);
            const uchar *v = b + 6;
            if (u16(v + 6) != 0xFFFF) {
                add(row, col, xf, CellKind::Number, biff::f64(v), 0, CellHasFormula);
            } else {
                switch (v[0]) {
                case 0: // text in the STRING record that follows
                    add(row, col, xf, CellKind::String, 0, m_data.addString(QString()), CellHasFormula);
                    pendingString = qint64(m_sheet.cells.size()) - 1;
                    continue;
                case 1:
                    add(row, col, xf, CellKind::Boolean, v[2] ? 1 : 0, 0, CellHasFormula);
                    break;
                case 2:
                    add(row, col, xf, CellKind::Error, 0, errorString(v[2]), CellHasFormula);
                    break;
                case 3:
                    add(row, col, xf, CellKind::String, 0, m_data.addString(QString()), CellHasFormula);
                    break;
                default:
                    add(row, col, xf, CellKind::Blank, 0, 0, CellHasFormula);
                    break;
                }
            }
            break;
        }
        case biff::String:
            if (pendingString >= 0) {
                BiffContinuedReader text(in, r);
                const QString s = text.unicodeString(false);
                m_data.strings[m_sheet.cells[size_t(pendingString)].string] = s;
                pendingString = -1;
            }
            continue;
        case biff::ShrFmla:
        case biff::Array:
        case biff::Table:
            continue; // belong to the formula before; keep waiting for its STRING
        default:
            break;
        }
        pendingString = -1;
    }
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

bool XlsReader::checkBof(const QByteArray &stream, Error *error)
{
    BiffStream in(stream);
    BiffStream::Record r;
    if (!in.next(&r) || (r.id & 0x00FF) != 0x09)
        return fail(error, ErrorCode::NotAWorkbook,
            QStringLiteral("the file is not a workbook (the workbook stream has no start record)"));
    if (r.id != biff::Bof || r.length < 4 || u16(r.body) < biff::Biff8Version) {
        return fail(error, ErrorCode::UnsupportedFormat,
            QStringLiteral("the file is an Excel 5.0/95 or older workbook; only Excel 97-2003 (.xls) "
                           "and later workbooks can be opened"));
    }
    if (u16(r.body + 2) != biff::Globals)
        return fail(error, ErrorCode::Damaged,
            QStringLiteral(
                "the file is damaged: the workbook stream does not start with the workbook globals"));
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
    if (!checkBof(stream, error))
        return false;
    BiffStream in(stream);
    BiffStream::Record r;
    in.next(&r); // BOF
    std::vector<SheetEntry> entries;
    QHash<quint16, QString> customFormats;
    std::vector<quint16> xfFormat;
    int activeTab = -1;
    bool sawEof = false;
    while (in.next(&r)) {
        const uchar *b = r.body;
        const qint32 n = r.length;
        switch (r.id) {
        case biff::Eof:
            sawEof = true;
            layout->globalsEofPos = r.pos;
            break;
        case biff::BoundSheet: {
            QString name;
            if (n < 6 || !plainString(b + 6, n - 6, 1, &name))
                return fail(error, ErrorCode::Damaged,
                    damaged(
                        QStringLiteral("workbook globals"), QStringLiteral("a sheet entry is truncated")));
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
        case biff::Format: {
            if (n < 2)
                break;
            const quint16 id = u16(b);
            BiffContinuedReader text(in, r);
            text.skip(2);
            const QString code = text.unicodeString(false);
            if (!text.failed())
                customFormats.insert(id, code);
            break;
        }
        case biff::Xf:
            if (n >= 6) {
                xfFormat.push_back(u16(b + 2));
                layout->xfIsStyle.push_back(u16(b + 4) & 0x0004);
                layout->xfPos.push_back(r.pos);
            }
            break;
        case biff::Sst: {
            layout->sstPos = r.pos;
            BiffContinuedReader sst(in, r);
            sst.skip(8);
            // The counts in the header are often wrong: read what is there. The
            // declared count only sizes the table, and no further than three
            // bytes (the smallest string) per string allow.
            const quint32 declared = n >= 8 ? u32(b + 4) : 0;
            data.strings.reserve(size_t(std::min<qint64>(declared, (in.pos() - r.pos) / 3 + 1)));
            while (!sst.atEnd()) {
                QString s = sst.unicodeString(true);
                if (sst.failed())
                    break;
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
    if (!sawEof)
        return fail(error, ErrorCode::Damaged,
            damaged(QStringLiteral("workbook globals"),
                QStringLiteral("the stream ends before the workbook globals end")));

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
            if (code.isEmpty())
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

    int tab = 0;
    data.fileActiveSheet = 1;
    QSet<quint32> seen;
    for (const SheetEntry &e : entries) {
        const bool isActive = tab++ == activeTab;
        if (e.type != 0)
            continue;
        const QString where = QStringLiteral("sheet \"%1\"").arg(e.name);
        // Two sheets on one set of records would multiply the cells in memory.
        if (seen.contains(e.bofPos))
            return fail(error, ErrorCode::Damaged,
                damaged(where, QStringLiteral("it shares its records with another sheet")));
        seen.insert(e.bofPos);
        if (qint64(e.bofPos) + 8 > stream.size())
            return fail(error, ErrorCode::Damaged,
                damaged(where, QStringLiteral("it lies beyond the end of the workbook stream")));
        BiffStream probe(stream);
        probe.seek(e.bofPos);
        if (!probe.next(&r) || r.id != biff::Bof || r.length < 4)
            return fail(error, ErrorCode::Damaged,
                damaged(where, QStringLiteral("the sheet does not start where the workbook says")));
        if (u16(r.body + 2) != biff::Worksheet)
            continue; // a chart or macro sheet filed as a worksheet
        if (isActive)
            data.fileActiveSheet = int(data.sheets.size()) + 1;
        data.sheets.emplace_back();
        data.sheets.back().name = e.name;
        layout->sheetBof.push_back(e.bofPos);
        if (!cells)
            continue;
        SheetParser parser(stream, data, data.sheets.back(), where, layout->sstCount);
        if (!parser.parse(e.bofPos, error))
            return false;
    }
    if (data.sheets.empty())
        return fail(
            error, ErrorCode::Damaged, QStringLiteral("the file is damaged: the workbook has no worksheet"));
    return true;
}

} // namespace wb::xls
