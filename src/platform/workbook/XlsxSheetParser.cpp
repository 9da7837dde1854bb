#include "XlsxSheetParser.h"

#include "CellReference.h"
#include "OoxmlText.h"
#include "PieceScan.h"
#include "Utf8Text.h"
#include "XmlScanner.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace wb {

namespace {
bool parseUInt(std::string_view raw, quint64 limit, quint64 *value)
{
    if (raw.empty())
        return false;
    quint64 v = 0;
    for (char c : raw) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
        if (v > limit)
            return false;
    }
    *value = v;
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Appends the character data of one text token to out, keeping out within
// kMaxCellTextSource bytes (and one more, so that a cut can be told): a text
// longer than a cell holds is cut when the file is read, and a file that asks
// for gigabytes of text gets only what a cell shows. False on a malformed
// character reference.
bool appendWithin(std::string_view raw, bool cdata, std::string *out)
{
    if (qsizetype(out->size()) > kMaxCellTextSource)
        return true;
    const size_t room = size_t(kMaxCellTextSource) + 1 - out->size();
    if (raw.size() > room) {
        raw = raw.substr(0, room);
        // Not inside a character reference ("&#x1F600;" takes at most 12 bytes).
        const size_t amp = raw.rfind('&');
        if (!cdata && amp != std::string_view::npos && raw.size() - amp < 16
            && raw.find(';', amp) == std::string_view::npos)
            raw = raw.substr(0, amp);
    }
    if (cdata) {
        XmlScanner::appendText(raw, out);
        return true;
    }
    return XmlScanner::decodeUtf8(raw, out);
}
} // namespace

bool XlsxSheetParser::parseNumber(std::string_view raw, double *value)
{
    raw = trimmed(raw);
    if (!raw.empty() && raw.front() == '+')
        raw.remove_prefix(1);
    if (raw.empty())
        return false;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), *value);
    return ec == std::errc() && end == raw.data() + raw.size();
}

bool XlsxSheetParser::parseIsoDate(std::string_view raw, bool date1904, double *serial)
{
    QString s = QString::fromLatin1(raw.data(), qsizetype(raw.size())).trimmed();
    const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
    double days = 0;
    if (date.isValid()) {
        const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        days = double(base.daysTo(date));
        // The 1900 system counts a 29 February 1900 that never was.
        if (!date1904 && date < QDate(1900, 3, 1))
            days -= 1;
    }
    qsizetype t = s.indexOf(u'T');
    if (!date.isValid()) {
        // A time alone ("10:30:00") is a time of day 0.
        if (t > 0 || !s.contains(u':'))
            return false;
        s = u'T' + s;
        t = 0;
    }
    if (t >= 0) {
        QString timePart = s.mid(t + 1);
        if (timePart.endsWith(u'Z'))
            timePart.chop(1);
        const QTime time = QTime::fromString(timePart, Qt::ISODateWithMs);
        if (!time.isValid())
            return false;
        days += time.msecsSinceStartOfDay() / 86400000.0;
    }
    *serial = days;
    return true;
}

bool XlsxSheetParser::readRichText(XmlScanner &xml, QString *text, Message *problem)
{
    text->clear();
    int depth = 1;
    int phonetic = 0; // inside <rPh> or <phoneticPr>
    bool inT = false;
    std::string bytes;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Start:
            ++depth;
            if (xml.name() == "rPh")
                ++phonetic;
            else if (xml.name() == "t" && phonetic == 0)
                inT = true;
            break;
        case XmlScanner::End:
            --depth;
            if (xml.name() == "rPh" && phonetic > 0)
                --phonetic;
            else if (xml.name() == "t")
                inT = false;
            if (depth == 0) {
                *text = Utf8Text(bytes);
                OoxmlText::unescape(text);
                return true;
            }
            break;
        case XmlScanner::Text:
            if (inT && !appendWithin(xml.text(), xml.isCData(), &bytes)) {
                *problem = Message(MessageId::MalformedReferenceInText);
                return false;
            }
            break;
        case XmlScanner::Eof:
            *problem = Message(MessageId::XmlEndsInText);
            return false;
        case XmlScanner::Error:
            *problem = xml.error();
            return false;
        }
    }
}

Message XlsxSheetParser::tooManyCells(const QString &where, qint64 maxCells)
{
    if (maxCells < kMaxSheetCells)
        return fileTooLarge(Message(MessageId::SheetsHoldTooManyCells, { where, kMaxWorkbookCells }));
    return fileTooLarge(Message(MessageId::SheetHoldsTooManyCells, { where, maxCells }));
}

namespace {

// Where a scan of sheet XML stands between two pieces of it.
struct ScanState
{
    bool inSheetData = false;
    int row = 0;
    bool rowKnown = true; // false at the start of a piece: until a row names its number
    bool inCell = false;
    int inValue = 0;
    bool unsure = false;  // met something only a scan of the whole part decides
    bool inRow = false;
    bool rowNumbered = false; // the row element names its number
    bool rowHasCells = false;
    bool outOfOrder = false; // a cell outside a row element, or naming another row than its row's,
                             // or a row element not after the one before it
    // The numbers of the first and the last row element (0: none yet): the writer
    // puts edits between rows by their numbers, which must grow from one to the next.
    int firstRowElement = 0;
    int lastRowElement = 0;
    bool stopAtRow = false;   // stop at a row element after the scan's start, before reading it
    bool stopped = false;     // ... and the scan did
};

// The area a lock names in its ref attribute, when it names one within the sheet.
bool lockArea(const XmlScanner &xml, CellArea *area)
{
    bool found = false;
    const std::string_view ref = xml.attribute("ref", &found);
    return found && CellArea::parse(ref, area);
}

// The style a <col> element gives its columns, when it gives one.
void readColumnStyle(const XmlScanner &xml, std::vector<ColumnStyle> &columnStyles)
{
    quint64 first = 0;
    quint64 last = 0;
    quint64 style = 0;
    bool ok = true;
    xml.forEachAttribute([&](std::string_view attr, std::string_view v) {
        if (attr == "min")
            ok = ok && parseUInt(v, 0xFFFFFFFFu, &first);
        else if (attr == "max")
            ok = ok && parseUInt(v, 0xFFFFFFFFu, &last);
        else if (attr == "style")
            ok = ok && parseUInt(v, 0xFFFFFFFFu, &style);
    });
    if (!ok || style == 0 || first == 0 || first > last || first > quint64(kMaxColumns))
        return;
    columnStyles.push_back({ int(first), int(std::min<quint64>(last, kMaxColumns)),
        quint32(std::min<quint64>(style, kMaxStyle)) });
}

// The style of a row element that formats its row.
void readRowStyle(const XmlScanner &xml, int row, std::map<int, quint32> &rowStyles)
{
    std::string_view style;
    bool customFormat = false;
    xml.forEachAttribute([&](std::string_view attr, std::string_view v) {
        if (attr == "s")
            style = v;
        else if (attr == "customFormat")
            customFormat = v == "1" || v == "true";
    });
    quint64 s = 0;
    if (customFormat)
        rowStyles[row] = parseUInt(style, 0xFFFFFFFFu, &s) ? quint32(std::min<quint64>(s, kMaxStyle)) : 0;
}

// The cells of sheet XML, in file order, to addCell (false: stop, *error set);
// texts of the sheet to addText, which gives their index in the store; the
// areas of its multi-cell array formulas, data tables and merges to addLock; the
// styles of its formatted columns to columnStyles and of its formatted rows to
// rowStyles.
template <class AddCell, class AddText, class AddLock>
bool scanSheet(XmlScanner &xml, ScanState &state, quint32 sharedStrings, const QString &where, bool date1904,
    AddCell addCell, AddText addText, AddLock addLock, std::vector<ColumnStyle> &columnStyles,
    std::map<int, quint32> &rowStyles, Error *error)
{
    auto damaged = [&](const Message &what) {
        return fail(error, ErrorCode::Damaged,
                    fileDamaged(Message(MessageId::SheetByteDamage, { where, xml.offset(), what })));
    };
    bool &inSheetData = state.inSheetData;
    int &row = state.row;
    int col = 0;
    std::string_view type;
    std::string typeBuf;
    enum { None, InV, InF };
    int &inValue = state.inValue;
    std::string value;
    Cell cell;
    bool &inCell = state.inCell;
    bool haveValue = false;
    bool haveInline = false;
    QString inlineText;

    auto unsure = [&] {
        state.unsure = true;
        return false;
    };
    for (;;) {
        const XmlScanner::Token tok = xml.next();
        if (tok == XmlScanner::Eof)
            break;
        if (tok == XmlScanner::Error)
            return damaged(xml.error());
        const std::string_view name = xml.name();
        if (tok == XmlScanner::Start) {
            if (!inSheetData) {
                CellArea area;
                if (name == "sheetData")
                    inSheetData = true;
                else if (name == "mergeCell" && lockArea(xml, &area) && !area.single())
                    addLock(CellLock{CellLockKind::MergedCells, area, {}});
                else if (name == "col")
                    readColumnStyle(xml, columnStyles);
                continue;
            }
            if (name == "c") {
                if (!state.rowKnown)
                    return unsure();
                ++col;
                cell = Cell();
                typeBuf.clear();
                bool ok = true;
                int refRow = 0;
                int refCol = 0;
                bool hasRef = false;
                CellReference::Result refResult = CellReference::Ok;
                xml.forEachAttribute([&](std::string_view attr, std::string_view v) {
                    if (attr == "r") {
                        hasRef = true;
                        refResult = CellReference::parse(v, &refRow, &refCol);
                    } else if (attr == "s") {
                        quint64 s;
                        if (v.empty()) // written by some producers for "no style"
                            cell.style = 0;
                        else if (parseUInt(v, 0xFFFFFFFFu, &s))
                            cell.style = std::min<quint64>(s, kMaxStyle);
                        else
                            ok = false;
                    } else if (attr == "t") {
                        typeBuf.assign(v);
                    }
                });
                if (!ok)
                    return damaged(MessageId::CellBadStyleIndex);
                if (hasRef) {
                    if (refResult == CellReference::OutOfRange)
                        return damaged(MessageId::CellRefBeyondLimits);
                    if (refResult != CellReference::Ok)
                        return damaged(MessageId::CellRefMalformed);
                    col = refCol;
                    // The first cell of a row without a number may name the row,
                    // after the row before it.
                    if (refRow != row && (state.rowNumbered || state.rowHasCells))
                        state.outOfOrder = true;
                    else if (refRow != row && state.inRow && refRow <= state.lastRowElement)
                        state.outOfOrder = true;
                    row = refRow;
                }
                if (!state.inRow)
                    state.outOfOrder = true;
                state.rowHasCells = true;
                if (row == 0)
                    row = 1;
                if (col > kMaxColumns || row > kMaxRows)
                    return damaged(MessageId::CellBeyondLimits);
                cell.row = quint32(row);
                cell.col = quint16(col);
                type = typeBuf;
                inCell = true;
                haveValue = false;
                haveInline = false;
                value.clear();
                inlineText.clear();
            } else if (name == "v" && inCell) {
                inValue = InV;
                value.clear();
            } else if (name == "f" && inCell) {
                cell.flags |= CellHasFormula;
                inValue = InF;
                // An array formula of one cell is replaced like any formula; the
                // results of a data table, one or many, are the table's.
                CellArea area;
                const std::string_view kind = xml.attribute("t");
                if (kind == "array" && lockArea(xml, &area) && !area.single())
                    addLock(CellLock{CellLockKind::ArrayFormula, area, {}});
                else if (kind == "dataTable" && lockArea(xml, &area))
                    addLock(CellLock{CellLockKind::DataTable, area, {}});
            } else if (name == "is" && inCell) {
                Message problem;
                if (!XlsxSheetParser::readRichText(xml, &inlineText, &problem))
                    return damaged(problem);
                haveInline = true;
            } else if (name == "row") {
                if (state.stopAtRow && xml.offset() > 0) {
                    state.stopped = true;
                    return true;
                }
                bool found = false;
                const std::string_view r = xml.attribute("r", &found);
                if (found) {
                    quint64 v;
                    if (!parseUInt(r, quint64(kMaxRows) + 1, &v) || v == 0)
                        return damaged(MessageId::RowNumberMalformed);
                    if (v > quint64(kMaxRows))
                        return damaged(MessageId::RowBeyondLimits);
                    row = int(v);
                    if (row <= state.lastRowElement)
                        state.outOfOrder = true;
                } else {
                    if (!state.rowKnown)
                        return unsure();
                    ++row;
                    if (row > kMaxRows)
                        return damaged(MessageId::RowBeyondLimits);
                }
                state.rowKnown = true;
                // A formatted row's style is what its cells yet to be made take.
                // Few rows are: the tag is searched before its attributes are read.
                if (xml.rawTag().find("customFormat") != std::string_view::npos)
                    readRowStyle(xml, row, rowStyles);
                if (state.firstRowElement == 0)
                    state.firstRowElement = row;
                state.inRow = true;
                state.rowNumbered = found;
                state.rowHasCells = false;
                col = 0;
            }
        } else if (tok == XmlScanner::Text) {
            if (inValue == InV) {
                if (!appendWithin(xml.text(), xml.isCData(), &value))
                    return damaged(MessageId::MalformedReferenceInValue);
                haveValue = true;
            }
        } else { // End
            if (name == "v" || name == "f") {
                inValue = None;
            } else if (name == "c" && inCell) {
                inCell = false;
                if (haveInline && (type == "inlineStr" || !haveValue)) {
                    cell.kind = CellKind::String;
                    cell.string = addText(inlineText);
                } else if (!haveValue) {
                    cell.kind = CellKind::Blank;
                } else if (type.empty() || type == "n") {
                    if (!XlsxSheetParser::parseNumber(value, &cell.number))
                        return damaged(Message(MessageId::CellNotANumber,
                                               { QString::fromStdString(CellReference::toString(row, col)),
                                                 QString::fromUtf8(value.data(), qsizetype(std::min<size_t>(value.size(), 40))) }));
                    cell.kind = CellKind::Number;
                } else if (type == "s") {
                    quint64 idx;
                    if (!parseUInt(trimmed(value), 0xFFFFFFFFu, &idx) || idx >= sharedStrings)
                        return damaged(Message(MessageId::CellSharedStringOutOfRange,
                                               { QString::fromStdString(CellReference::toString(row, col)),
                                                 QString::fromUtf8(value.data(), qsizetype(std::min<size_t>(value.size(), 20))),
                                                 sharedStrings }));
                    cell.kind = CellKind::String;
                    cell.string = quint32(idx);
                } else if (type == "str" || type == "inlineStr") {
                    QString s = Utf8Text(value);
                    OoxmlText::unescape(&s);
                    cell.kind = CellKind::String;
                    cell.string = addText(s);
                } else if (type == "b") {
                    cell.kind = CellKind::Boolean;
                    const std::string_view v = trimmed(value);
                    cell.number = (v == "1" || v == "true") ? 1 : 0;
                } else if (type == "e") {
                    cell.kind = CellKind::Error;
                    cell.string = addText(QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed());
                } else if (type == "d") {
                    if (!XlsxSheetParser::parseIsoDate(value, date1904, &cell.number))
                        return damaged(MessageId::DateCellMalformed);
                    cell.kind = CellKind::Number;
                } else {
                    return damaged(Message(MessageId::CellUnknownType,
                                           { QString::fromUtf8(type.data(), qsizetype(std::min<size_t>(type.size(), 20))) }));
                }
                if (!addCell(cell))
                    return false;
            } else if (name == "row") {
                state.inRow = false;
                state.lastRowElement = std::max(state.lastRowElement, row);
            } else if (name == "sheetData") {
                inSheetData = false;
            }
        }
    }
    return true;
}

} // namespace

bool XlsxSheetParser::parse(XmlScanner &xml, quint32 sharedStrings, const QString &where, bool date1904,
                            std::vector<QString> &texts, quint32 firstText, qint64 maxCells, SheetData &sheet,
                            Error *error)
{
    auto addText = [&](const QString &text) {
        texts.push_back(text);
        return quint32(firstText + texts.size() - 1);
    };
    auto addCell = [&](const Cell &cell) {
        if (qint64(sheet.cells.size()) >= maxCells)
            return fail(error, ErrorCode::TooLarge, tooManyCells(where, maxCells));
        sheet.cells.push_back(cell);
        return true;
    };
    auto addLock = [&](CellLock lock) { sheet.locks.push_back(std::move(lock)); };
    ScanState state;
    if (!scanSheet(xml, state, sharedStrings, where, date1904, addCell, addText, addLock, sheet.columnStyles,
            sheet.rowStyles, error))
        return false;
    sheet.inFileOrder = !state.outOfOrder;
    sheet.normalize();
    return true;
}

namespace {

constexpr qsizetype kPiece = 512 << 10;       // bytes of XML a piece holds, at the least
constexpr quint32 kPieceText = 0x80000000u;   // a cell's text index local to its piece
constexpr qsizetype kHead = 64 << 10;         // where a part's <dimension> is looked for
// Bytes of XML a cell takes: at the least ("<c r="A1" s="1"/>"), which bounds
// what a dimension may promise; and as most files write them, for a part
// without a dimension.
constexpr qint64 kLeastCellBytes = 16;
constexpr qint64 kCellBytes = 30;

// A stretch of whole rows of a sheet part and what its scan found.
struct SheetPiece : PieceBase
{
    std::vector<Cell> cells;
    std::vector<QString> texts; // the piece's own texts; their cells hold kPieceText | index
    std::vector<CellLock> locks;
    std::vector<ColumnStyle> columnStyles;
    std::map<int, quint32> rowStyles;
    CellRun run;
    bool outOfOrder = false;
    int firstRowElement = 0;
    int lastRowElement = 0;
    int lastRow = 0; // the row the scan stood in at the piece's end

    void clear()
    {
        PieceBase::clear();
        cells.clear();
        texts.clear();
        locks.clear();
        columnStyles.clear();
        rowStyles.clear();
        run = CellRun();
        outOfOrder = false;
        firstRowElement = 0;
        lastRowElement = 0;
        lastRow = 0;
    }
};

// Scans the pieces of a sheet part and moves their cells into the store in file
// order as they are scanned, checking their order on the way.
class SheetPieces
{
public:
    SheetPieces(qint64 partSize, quint32 sharedStrings, const QString &where, bool date1904,
                std::vector<QString> &texts, quint32 firstText, qint64 maxCells, SheetData &sheet)
        : m_partSize(partSize), m_sharedStrings(sharedStrings), m_where(where), m_date1904(date1904), m_texts(texts),
          m_firstText(firstText), m_maxCells(maxCells), m_sheet(sheet), m_stored(qint64(sheet.cells.size())),
          m_cellsBefore(sheet.cells.size()), m_textsBefore(texts.size())
    {
    }

    void scan(SheetPiece &piece) const
    {
        XmlScanner xml(piece.text());
        ScanState state;
        state.inSheetData = !piece.first;
        state.rowKnown = piece.first || piece.resumed;
        // After a stream, which stored every row before: none is stored meanwhile.
        if (piece.resumed)
            state.row = m_lastRow;
        auto addText = [&piece](const QString &text) {
            piece.texts.push_back(text);
            return quint32(piece.texts.size() - 1) | kPieceText;
        };
        auto addCell = [&piece](const Cell &cell) {
            piece.cells.push_back(cell);
            return true;
        };
        auto addLock = [&piece](CellLock lock) { piece.locks.push_back(std::move(lock)); };
        piece.cells.reserve(size_t(piece.size / kCellBytes));
        Error ignored;
        // A piece other than the last must end between rows, inside the cell table.
        piece.ok = scanSheet(xml, state, m_sharedStrings, m_where, m_date1904, addCell, addText, addLock,
                       piece.columnStyles, piece.rowStyles, &ignored)
            && !state.unsure && piece.texts.size() < kPieceText
            && (piece.last || (state.inSheetData && !state.inCell && state.inValue == 0));
        piece.outOfOrder = state.outOfOrder;
        piece.firstRowElement = state.firstRowElement;
        piece.lastRowElement = state.lastRowElement;
        piece.lastRow = state.row;
        // Measured here, on many threads, while the cells are at hand.
        if (piece.ok)
            piece.run = CellRun::of(piece.cells.data(), piece.cells.data() + piece.cells.size());
    }

    // One piece at a time, in file order; false past the cell limit.
    bool store(SheetPiece &piece)
    {
        m_stored += qint64(piece.cells.size());
        if (m_stored > m_maxCells)
            return false;
        m_merged += piece.size;
        if (!piece.texts.empty()) {
            const quint32 base = m_firstText + quint32(m_texts.size());
            for (Cell &c : piece.cells) {
                if ((c.kind == CellKind::String || c.kind == CellKind::Error) && (c.string & kPieceText))
                    c.string = base + (c.string & ~kPieceText);
            }
            const size_t need = m_texts.size() + piece.texts.size();
            if (need > m_texts.capacity())
                m_texts.reserve(need + size_t(std::min(rest(need - m_textsBefore), m_maxCells)));
            m_texts.insert(m_texts.end(), std::make_move_iterator(piece.texts.begin()),
                           std::make_move_iterator(piece.texts.end()));
        }
        const size_t need = m_sheet.cells.size() + piece.cells.size();
        if (need > m_sheet.cells.capacity())
            m_sheet.cells.reserve(size_t(std::min(qint64(need) + rest(need - m_cellsBefore),
                                                  std::max(qint64(need), m_maxCells))));
        m_sheet.cells.insert(m_sheet.cells.end(), piece.cells.begin(), piece.cells.end());
        m_sheet.locks.insert(m_sheet.locks.end(), std::make_move_iterator(piece.locks.begin()),
                             std::make_move_iterator(piece.locks.end()));
        m_sheet.columnStyles.insert(
            m_sheet.columnStyles.end(), piece.columnStyles.begin(), piece.columnStyles.end());
        for (const auto &[row, style] : piece.rowStyles)
            m_sheet.rowStyles[row] = style;
        m_run.append(piece.run);
        m_outOfOrder = m_outOfOrder || piece.outOfOrder
            || (piece.firstRowElement > 0 && piece.firstRowElement <= m_lastRowElement);
        m_lastRowElement = std::max(m_lastRowElement, piece.lastRowElement);
        m_lastRow = piece.lastRow;
        return true;
    }

    // The part from a piece on (first: from its start), read as a stream once the
    // pieces before are stored, its cells stored as they come, up to the next row
    // element (left in *left) or the part's end: the row of a row element without
    // a number follows the stored pieces' last.
    bool readOn(const std::function<qint64(char *, qint64)> &rest, bool first, std::string *left)
    {
        XmlScanner xml(rest);
        xml.splitLongTexts();
        ScanState state;
        state.inSheetData = !first;
        state.row = m_lastRow;
        state.stopAtRow = true;
        state.lastRowElement = m_lastRowElement;
        const size_t before = m_sheet.cells.size();
        auto addText = [this](const QString &text) {
            m_texts.push_back(text);
            return quint32(m_firstText + m_texts.size() - 1);
        };
        auto addCell = [this](const Cell &cell) {
            if (++m_stored > m_maxCells)
                return false;
            m_sheet.cells.push_back(cell);
            return true;
        };
        auto addLock = [this](CellLock lock) { m_sheet.locks.push_back(std::move(lock)); };
        Error ignored;
        if (!scanSheet(xml, state, m_sharedStrings, m_where, m_date1904, addCell, addText, addLock,
                m_sheet.columnStyles, m_sheet.rowStyles, &ignored)
            || state.unsure)
            return false;
        m_run.append(CellRun::of(m_sheet.cells.data() + before, m_sheet.cells.data() + m_sheet.cells.size()));
        m_outOfOrder = m_outOfOrder || state.outOfOrder
            || (state.firstRowElement > 0 && state.firstRowElement <= m_lastRowElement);
        m_lastRowElement = std::max(m_lastRowElement, state.lastRowElement);
        m_lastRow = state.row;
        if (state.stopped)
            left->assign(xml.unscanned());
        return true;
    }

    const CellRun &run() const { return m_run; }
    bool outOfOrder() const { return m_outOfOrder; }

private:
    // More room than the room set aside is needed (the part's size and dimension
    // promised fewer cells, or texts came): what the rest of the part holds at the
    // density of count in the bytes merged so far, rather than twice the store.
    qint64 rest(size_t count) const
    {
        if (m_partSize <= m_merged || m_merged <= 0)
            return 0;
        return qint64(double(count) / double(m_merged) * double(m_partSize - m_merged) * 1.1);
    }

    const qint64 m_partSize;
    const quint32 m_sharedStrings;
    const QString m_where;
    const bool m_date1904;
    std::vector<QString> &m_texts;
    const quint32 m_firstText;
    const qint64 m_maxCells;
    SheetData &m_sheet;
    // The storing thread's:
    qint64 m_stored;
    qint64 m_merged = 0; // bytes of XML
    const size_t m_cellsBefore; // in the store and texts before the part's
    const size_t m_textsBefore;
    CellRun m_run;
    bool m_outOfOrder = false;
    int m_lastRowElement = 0;
    int m_lastRow = 0;
};

// The room to set aside for the cells of a part of partSize bytes, whose start is
// head: what its <dimension> spans when the part can hold that many cells, else
// what the part's size suggests; never more than maxCells.
qint64 cellsToReserve(std::string_view head, qint64 partSize, qint64 maxCells)
{
    if (partSize <= 0)
        return 0;
    qint64 cells = partSize / kCellBytes;
    const qint64 spanned = XlsxSheetParser::dimensionCells(head);
    if (spanned > 0)
        cells = std::max(cells, std::min(spanned, partSize / kLeastCellBytes));
    return std::min(cells, maxCells);
}

} // namespace

bool XlsxSheetParser::parseInPieces(const std::function<qint64(char *, qint64)> &reader, qint64 partSize,
                                    quint32 sharedStrings, const QString &where, bool date1904,
                                    std::vector<QString> &texts, quint32 firstText, qint64 maxCells,
                                    SheetData &sheet)
{
    SheetPieces sheetPieces(partSize, sharedStrings, where, date1904, texts, firstText, maxCells, sheet);
    PieceScan<SheetPiece> pieces(
        std::clamp(int(std::thread::hardware_concurrency()) - 2, 1, 6), kPiece,
        [&sheetPieces](SheetPiece &piece) { sheetPieces.scan(piece); },
        [&sheetPieces](SheetPiece &piece) { return sheetPieces.store(piece); });
    // The store is sized before any piece is stored, from the part's start.
    const auto sizeStore = [&](std::string_view head) {
        const qint64 room = cellsToReserve(head.substr(0, size_t(kHead)), partSize, maxCells);
        sheet.cells.reserve(sheet.cells.size() + size_t(room));
    };
    const auto readOn = [&sheetPieces](const std::function<qint64(char *, qint64)> &rest, bool first,
                                       std::string *left) { return sheetPieces.readOn(rest, first, left); };
    if (!pieces.run(reader, partSize, "row", sizeStore, readOn))
        return false;
    sheet.inFileOrder = !sheetPieces.outOfOrder();
    sheet.normalize(sheetPieces.run());
    return true;
}

qint64 XlsxSheetParser::dimensionCells(std::string_view head)
{
    XmlScanner xml(head);
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Start: {
            if (xml.name() == "sheetData")
                return -1;
            if (xml.name() != "dimension")
                break;
            const std::string_view ref = xml.attribute("ref");
            const size_t colon = ref.find(':');
            int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
            if (CellReference::parse(ref.substr(0, colon), &row1, &col1) != CellReference::Ok)
                return -1;
            if (colon == std::string_view::npos) {
                row2 = row1;
                col2 = col1;
            } else if (CellReference::parse(ref.substr(colon + 1), &row2, &col2) != CellReference::Ok) {
                return -1;
            }
            return qint64(std::abs(row2 - row1) + 1) * (std::abs(col2 - col1) + 1);
        }
        case XmlScanner::Eof:
        case XmlScanner::Error:
            return -1;
        default:
            break;
        }
    }
}

qint64 XlsxSheetParser::readOnto(std::string &pending, const std::function<qint64(char *, qint64)> &reader,
                                 qint64 size)
{
    const size_t had = pending.size();
    pending.resize(had + size_t(size));
    const qint64 n = reader(pending.data() + had, size);
    pending.resize(had + size_t(std::max<qint64>(n, 0)));
    return n;
}

qsizetype XlsxSheetParser::lastRowStart(std::string_view text)
{
    return lastStartTag(text, "row");
}

qsizetype XlsxSheetParser::lastStartTag(std::string_view text, std::string_view wanted)
{
    const char *begin = text.data();
    const char *stop = begin + text.size();
    for (const char *end = stop; end > begin;) {
        const void *lt = ::memrchr(begin, '<', size_t(end - begin));
        if (!lt)
            return -1;
        const char *p = static_cast<const char *>(lt);
        const char *n = p + 1;
        while (n < stop && *n != ' ' && *n != '>' && *n != '/' && *n != '\t' && *n != '\n' && *n != '\r')
            ++n;
        if (n < stop) { // the whole name is there
            std::string_view name(p + 1, size_t(n - p - 1));
            const size_t colon = name.rfind(':');
            if (colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            if (name == wanted)
                return qsizetype(p - begin);
        }
        end = p;
    }
    return -1;
}

} // namespace wb
