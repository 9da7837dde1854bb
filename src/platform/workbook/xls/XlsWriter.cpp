#include "XlsWriter.h"

#include "BiffContinuedReader.h"
#include "BiffStream.h"
#include "XlsReader.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace wb::xls {

namespace {

using biff::put16;
using biff::put32;
using biff::u16;
using biff::u32;


// A value to write into one cell (0-based position).
struct NewCell
{
    quint32 row = 0;
    quint32 col = 0;
    quint16 xf = 0;
    CellKind kind = CellKind::Blank;
    double number = 0;
    quint32 sst = 0; // String: index in the shared string table
    quint8 error = 0; // Error: BIFF code
    bool hadRecord = false;
};

void appendRecord(QByteArray &out, quint16 id, const QByteArray &body)
{
    uchar h[4];
    put16(h, id);
    put16(h + 2, quint32(body.size()));
    out.append(reinterpret_cast<const char *>(h), 4);
    out.append(body);
}

QByteArray cellHead(quint32 row, quint32 col, quint16 xf, int size)
{
    QByteArray b(size, '\0');
    auto *p = reinterpret_cast<uchar *>(b.data());
    put16(p, row);
    put16(p + 2, col);
    put16(p + 4, xf);
    return b;
}

void appendCell(QByteArray &out, const NewCell &c)
{
    switch (c.kind) {
    case CellKind::Blank:
        appendRecord(out, biff::Blank, cellHead(c.row, c.col, c.xf, 6));
        break;
    case CellKind::Number: {
        QByteArray b = cellHead(c.row, c.col, c.xf, 14);
        quint64 bits;
        std::memcpy(&bits, &c.number, sizeof bits);
        for (int i = 0; i < 8; ++i)
            b[6 + i] = char(bits >> (8 * i));
        appendRecord(out, biff::Number, b);
        break;
    }
    case CellKind::String: {
        QByteArray b = cellHead(c.row, c.col, c.xf, 10);
        put32(reinterpret_cast<uchar *>(b.data()) + 6, c.sst);
        appendRecord(out, biff::LabelSst, b);
        break;
    }
    case CellKind::Boolean:
    case CellKind::Error: {
        QByteArray b = cellHead(c.row, c.col, c.xf, 8);
        b[6] = char(c.kind == CellKind::Error ? c.error : (c.number != 0 ? 1 : 0));
        b[7] = char(c.kind == CellKind::Error ? 1 : 0);
        appendRecord(out, biff::BoolErr, b);
        break;
    }
    }
}

bool isCellRecord(quint16 id)
{
    switch (id) {
    case biff::Number:
    case biff::Rk:
    case biff::MulRk:
    case biff::LabelSst:
    case biff::Label:
    case biff::RString:
    case biff::BoolErr:
    case biff::Blank:
    case biff::MulBlank:
    case biff::Formula:
        return true;
    default:
        return false;
    }
}

bool isCellTableRecord(quint16 id)
{
    return isCellRecord(id) || id == biff::Row || id == biff::DbCell || id == biff::String
        || id == biff::ShrFmla || id == biff::Array || id == biff::Table;
}

// Columns a cell record covers; false when it is too short to say.
bool cellSpan(const BiffStream::Record &r, quint32 *row, quint32 *first, quint32 *last)
{
    if (r.length < 6)
        return false;
    *row = u16(r.body);
    *first = u16(r.body + 2);
    if (r.id == biff::MulRk || r.id == biff::MulBlank) {
        const qint32 count = (r.length - 6) / (r.id == biff::MulRk ? 6 : 2);
        if (count <= 0)
            return false;
        *last = *first + quint32(count) - 1;
    } else {
        *last = *first;
    }
    return true;
}

// Whether an ARRAY record spans the one cell (row, col) alone: first and last
// row, then first and last column (a byte each).
bool oneCellArray(const BiffStream::Record &r, quint32 row, quint32 col)
{
    return r.length >= 6 && u16(r.body) == row && u16(r.body + 2) == row && r.body[4] == col
        && r.body[5] == col;
}

// Old record position -> new record position, filled in stream order.
class PositionMap
{
public:
    void add(qint64 oldPos, qint64 newPos)
    {
        if (m_old.empty() || oldPos > m_old.back()) {
            m_old.push_back(oldPos);
            m_new.push_back(newPos);
        }
    }
    bool map(qint64 oldPos, qint64 *newPos) const
    {
        auto it = std::lower_bound(m_old.begin(), m_old.end(), oldPos);
        if (it == m_old.end() || *it != oldPos)
            return false;
        *newPos = m_new[size_t(it - m_old.begin())];
        return true;
    }

private:
    std::vector<qint64> m_old;
    std::vector<qint64> m_new;
};

class Rewriter
{
public:
    Rewriter(const XlsLayout &layout, const WorkbookData &data)
        : m_layout(layout)
        , m_data(data)
        , m_in(layout.stream)
    { }
    bool run(QByteArray *out, Error *error);

private:
    struct Fixup
    {
        quint16 id;
        qint64 oldPos;
        qint64 newPos;
    };

    bool prepareEdits(Error *error);
    quint16 cellXf(const SheetData &sheet, quint32 row, quint32 col, int recordXf) const;
    void copyRecord(const BiffStream::Record &r);
    void writeSst(const BiffStream::Record &r);
    void writeNewSstRecord();
    void appendStrings(qint64 lastRecord);
    void writeExtSst();
    void writeRecalcId(const BiffStream::Record *found);
    bool rewriteSheet(size_t sheet, Error *error);
    void splitMulRecord(const BiffStream::Record &r, const std::vector<const NewCell *> &cells);
    void applyFixups();

    const XlsLayout &m_layout;
    const WorkbookData &m_data;
    BiffStream m_in;
    QByteArray m_out;
    PositionMap m_map;
    std::vector<Fixup> m_fixups;
    std::vector<std::vector<NewCell>> m_cells; // per sheet, sorted by row, column
    std::vector<QString> m_newStrings;
    quint32 m_stringCells = 0;
    qint64 m_newSstPos = -1;
    quint16 m_defaultXf = 0;
    size_t m_addedXfs = 0; // styles added for typed input, written after the file's XFs
};

bool Rewriter::prepareEdits(Error *error)
{
    const auto &isStyle = m_layout.xfIsStyle;
    m_defaultXf = m_layout.defaultCellXf();
    if (!m_layout.xfPos.empty() && m_data.fileStyleCount == m_layout.xfPos.size()) {
        m_addedXfs = std::min(
            m_data.addedStyles.size(), biff::MaxXfs - std::min(biff::MaxXfs, m_layout.xfPos.size()));
    }
    QHash<QString, quint32> added;
    m_cells.resize(m_data.sheets.size());
    for (size_t s = 0; s < m_data.sheets.size() && s < m_layout.sheetBof.size(); ++s) {
        const SheetData &sheet = m_data.sheets[s];
        if (!sheet.edits.empty() && m_layout.sheetBof[s] < 0)
            return fail(error, ErrorCode::WriteFailed, MessageId::SheetCannotHoldCellsLower, { sheet.name });
        for (const auto &[key, edit] : sheet.edits) {
            const auto row = quint32(key >> 16);
            const auto col = quint32(key & 0xFFFF);
            if (const Message refusal = XlsWriter::editRefusal(sheet, int(row), int(col), &edit);
                !refusal.isEmpty())
                return fail(error, ErrorCode::WriteFailed, refusal);
            NewCell c;
            c.row = row - 1;
            c.col = col - 1;
            c.kind = edit.kind;
            switch (edit.kind) {
            case CellKind::Blank:
                break;
            case CellKind::Number:
            case CellKind::Boolean:
                c.number = edit.number;
                break;
            case CellKind::Error:
                c.error = quint8(XlsReader::errorCode(edit.text));
                break;
            case CellKind::String: {
                auto it = added.constFind(edit.text);
                if (it == added.constEnd()) {
                    it = added.insert(edit.text, m_layout.sstCount + quint32(m_newStrings.size()));
                    m_newStrings.push_back(edit.text);
                }
                c.sst = *it;
                ++m_stringCells;
                break;
            }
            }
            m_cells[s].push_back(c);
        }
    }
    return true;
}

quint16 Rewriter::cellXf(const SheetData &sheet, quint32 row, quint32 col, int recordXf) const
{
    const auto &isStyle = m_layout.xfIsStyle;
    if (const Cell *c = sheet.find(int(row + 1), int(col + 1))) {
        if (c->style < isStyle.size() && !isStyle[c->style])
            return quint16(c->style);
        if (c->style >= isStyle.size() && c->style < isStyle.size() + m_addedXfs)
            return quint16(c->style); // a style added for typed input
    }
    // The record's own style, when the file holds it as a cell style: an index
    // past the file's table, or one of a named style, is never written back.
    if (recordXf >= 0 && size_t(recordXf) < isStyle.size() && !isStyle[size_t(recordXf)])
        return quint16(recordXf);
    return m_defaultXf;
}

void Rewriter::copyRecord(const BiffStream::Record &r)
{
    m_map.add(r.pos, m_out.size());
    m_out.append(reinterpret_cast<const char *>(r.body) - 4, r.length + 4);
}

bool Rewriter::run(QByteArray *out, Error *error)
{
    if (!prepareEdits(error))
        return false;
    const bool anyEdit
        = std::any_of(m_cells.begin(), m_cells.end(), [](const auto &v) { return !v.empty(); });
    if (!anyEdit) {
        *out = m_layout.stream;
        return true;
    }
    m_out.reserve(m_layout.stream.size() + m_layout.stream.size() / 8 + 4096);
    BiffStream::Record r;
    // Workbook globals. Added styles go right after the file's XF records, a
    // recalculation mark may be added before the string table: the table's
    // index of stream positions is written anew.
    const qint64 lastXf = m_layout.xfPos.empty() ? -1 : m_layout.xfPos.back();
    const bool newTable = m_layout.sstPos < 0 && !m_newStrings.empty();
    bool recalcMarked = false;
    while (m_in.pos() <= m_layout.globalsEofPos && m_in.next(&r)) {
        // The saved results of formulas may depend on the edited cells: the
        // spreadsheet program is told to work them all out again when it opens
        // the file, by a recalculation engine older than any of its own.
        if (!recalcMarked) {
            if (r.id == biff::RecalcId) {
                m_map.add(r.pos, m_out.size());
                writeRecalcId(&r);
                recalcMarked = true;
                continue;
            }
            if (r.id == biff::HfPicture || r.id == biff::MsoDrawingGroup || r.id == biff::Sst
                || r.id == biff::ExtSst || r.id == biff::Eof) {
                writeRecalcId(nullptr); // where the format has it: before the pictures and strings
                recalcMarked = true;
            }
        }
        // A workbook without a string table gets one where the format puts it,
        // before its index (which a workbook without one gets too).
        if (newTable && m_newSstPos < 0 && (r.id == biff::ExtSst || r.id == biff::Eof)) {
            writeNewSstRecord();
            if (r.id == biff::Eof)
                writeExtSst();
        }
        if (r.id == biff::Sst) {
            writeSst(r);
            continue;
        }
        if (r.pos == lastXf) {
            copyRecord(r);
            for (size_t i = 0; i < m_addedXfs; ++i) {
                const AddedStyle &added = m_data.addedStyles[i];
                qint64 from = m_layout.xfPos[m_defaultXf];
                if (added.base < m_layout.xfPos.size() && !m_layout.xfIsStyle[added.base])
                    from = m_layout.xfPos[added.base];
                const auto *p = reinterpret_cast<const uchar *>(m_layout.stream.constData()) + from;
                QByteArray body(reinterpret_cast<const char *>(p) + 4, u16(p + 2));
                put16(reinterpret_cast<uchar *>(body.data()) + 2, quint32(added.numFmtId));
                appendRecord(m_out, biff::Xf, body);
            }
            continue;
        }
        if (r.id == biff::ExtSst && m_newSstPos >= 0) {
            m_map.add(r.pos, m_out.size());
            writeExtSst();
            continue;
        }
        if (r.id == biff::BoundSheet)
            m_fixups.push_back({ r.id, r.pos, m_out.size() });
        copyRecord(r);
    }
    // Sheet substreams and whatever else follows.
    QHash<qint64, size_t> editedSheets; // BOF position -> sheet
    for (size_t sheet = 0; sheet < m_layout.sheetBof.size() && sheet < m_cells.size(); ++sheet) {
        if (!m_cells[sheet].empty())
            editedSheets.insert(m_layout.sheetBof[sheet], sheet);
    }
    qsizetype rewritten = 0;
    while (m_in.next(&r)) {
        if (r.id == biff::Bof && editedSheets.contains(r.pos)) {
            m_in.seek(r.pos);
            if (!rewriteSheet(editedSheets.value(r.pos), error))
                return false;
            ++rewritten;
            continue;
        }
        if (r.id == biff::Index || r.id == biff::DbCell)
            m_fixups.push_back({ r.id, r.pos, m_out.size() });
        copyRecord(r);
    }
    // A sheet whose records lie inside another one's would lose its edits.
    if (rewritten != editedSheets.size())
        return fail(error, ErrorCode::WriteFailed, MessageId::SheetsOverlap);
    // Bytes after the last whole record (padding) stay as they were.
    if (m_in.pos() < m_in.size())
        m_out.append(m_layout.stream.constData() + m_in.pos(), m_in.size() - m_in.pos());
    applyFixups();
    *out = std::move(m_out);
    return true;
}

void Rewriter::writeSst(const BiffStream::Record &first)
{
    m_newSstPos = m_out.size();
    copyRecord(first);
    qint64 last = m_newSstPos;
    BiffStream::Record r;
    while (m_in.peek(&r) && r.id == biff::Continue) {
        m_in.next(&r);
        last = m_out.size();
        copyRecord(r);
    }
    auto *head = reinterpret_cast<uchar *>(m_out.data()) + m_newSstPos + 4;
    if (first.length >= 8 && !m_newStrings.empty()) {
        put32(head, u32(head) + m_stringCells);
        put32(head + 4, m_layout.sstCount + quint32(m_newStrings.size()));
    }
    appendStrings(last);
}

void Rewriter::writeNewSstRecord()
{
    m_newSstPos = m_out.size();
    QByteArray head(8, '\0');
    put32(reinterpret_cast<uchar *>(head.data()), m_stringCells);
    put32(reinterpret_cast<uchar *>(head.data()) + 4, quint32(m_newStrings.size()));
    appendRecord(m_out, biff::Sst, head);
    appendStrings(m_newSstPos);
}

// Appends the new strings to the table whose last record (SST or CONTINUE)
// starts at lastRecord. Each record is filled up to the size limit before a
// CONTINUE record takes the rest: a string's header (length and option byte)
// stays in one record, its characters may go on in the next after a fresh
// option byte.
void Rewriter::appendStrings(qint64 lastRecord)
{
    qint64 recordStart = lastRecord;
    auto room = [&] { return biff::MaxRecordData - (m_out.size() - recordStart - 4); };
    auto startRecord = [&] {
        put16(reinterpret_cast<uchar *>(m_out.data()) + recordStart + 2, quint32(m_out.size() - recordStart - 4));
        recordStart = m_out.size();
        m_out.append("\x3C\x00\x00\x00", 4);
    };
    for (const QString &s : m_newStrings) {
        const bool wide = std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
        const int unit = wide ? 2 : 1;
        if (room() < 3 + unit)
            startRecord();
        uchar h[3];
        put16(h, quint32(s.size()));
        h[2] = wide ? 1 : 0;
        m_out.append(reinterpret_cast<const char *>(h), 3);
        qsizetype done = 0;
        while (done < s.size()) {
            if (room() < unit) {
                startRecord();
                m_out.append(char(wide ? 1 : 0));
            }
            const qsizetype n = std::min<qsizetype>(s.size() - done, room() / unit);
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t ch = s[done + i].unicode();
                m_out.append(char(ch & 0xFF));
                if (wide)
                    m_out.append(char(ch >> 8));
            }
            done += n;
        }
    }
    put16(reinterpret_cast<uchar *>(m_out.data()) + recordStart + 2, quint32(m_out.size() - recordStart - 4));
}

// The string table index: every dsst-th string's stream position and its offset
// in the record that holds it, read back from the table just written.
void Rewriter::writeExtSst()
{
    const quint32 total = m_layout.sstCount + quint32(m_newStrings.size());
    const quint32 perBucket = std::max<quint32>(8, (total + 127) / 128);
    QByteArray body(2, '\0');
    put16(reinterpret_cast<uchar *>(body.data()), perBucket);
    if (m_newSstPos >= 0) {
        BiffStream in(m_out); // m_out does not change until the walk is over
        in.seek(m_newSstPos);
        BiffContinuedReader sst(in);
        sst.skip(8);
        for (quint32 i = 0; i < total && !sst.atEnd() && !sst.failed(); ++i) {
            if (i % perBucket == 0) {
                uchar e[8] = {};
                const qint64 pos = sst.streamPos();
                put32(e, quint32(pos));
                put16(e + 4, quint32(pos - sst.recordPos()));
                body.append(reinterpret_cast<const char *>(e), 8);
            }
            sst.unicodeString(true);
        }
    }
    appendRecord(m_out, biff::ExtSst, body);
}

// The file's RECALCID record (found), or a new one, naming engine 0: the
// spreadsheet program recalculates every formula of a workbook last calculated
// by an engine older than its own right after loading it.
void Rewriter::writeRecalcId(const BiffStream::Record *found)
{
    QByteArray body(8, '\0');
    put16(reinterpret_cast<uchar *>(body.data()), biff::RecalcId); // the record repeats its number
    if (found && found->length >= 4)
        std::memcpy(body.data(), found->body, 4);
    appendRecord(m_out, biff::RecalcId, body);
}

bool Rewriter::rewriteSheet(size_t sheetIndex, Error *error)
{
    const SheetData &sheet = m_data.sheets[sheetIndex];
    std::vector<NewCell> &cells = m_cells[sheetIndex];
    std::sort(cells.begin(), cells.end(),
        [](const NewCell &a, const NewCell &b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });

    // The records of the substream, up to its EOF.
    std::vector<BiffStream::Record> records;
    std::vector<int> depth;
    BiffStream::Record r;
    int level = 0;
    while (m_in.next(&r)) {
        if (r.id == biff::Bof)
            ++level;
        records.push_back(r);
        depth.push_back(level);
        if (r.id == biff::Eof && --level == 0)
            break;
    }

    // Where each edit goes: onto the record that holds the cell, or before the
    // record it must precede.
    std::map<size_t, std::vector<const NewCell *>> onRecord;
    std::map<size_t, std::vector<const NewCell *>> beforeRecord;
    std::vector<bool> dropped(records.size(), false);
    std::map<quint32, std::pair<quint32, quint32>> rowColumns; // row -> new first/last column
    qint64 lastTable = -1, dimensions = -1, window2 = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        if (depth[i] != 1)
            continue;
        if (isCellTableRecord(records[i].id))
            lastTable = qint64(i);
        if (records[i].id == biff::Dimensions && dimensions < 0)
            dimensions = qint64(i);
        if (records[i].id == biff::Window2 && window2 < 0)
            window2 = qint64(i);
    }
    size_t scan = 0;
    bool pastLastCell = false; // once a cell lies after every record, so do the next ones
    for (NewCell &c : cells) {
        // Cells are sorted, so the search goes on from the last place.
        size_t target = records.size();
        bool covered = false;
        for (size_t i = pastLastCell ? records.size() : scan; i < records.size(); ++i) {
            quint32 row, first, last;
            if (depth[i] != 1 || !isCellRecord(records[i].id) || !cellSpan(records[i], &row, &first, &last))
                continue;
            if (row == c.row && first <= c.col && c.col <= last) {
                target = i;
                covered = true;
                break;
            }
            if (row > c.row || (row == c.row && first > c.col)) {
                target = i;
                break;
            }
            scan = i;
        }
        if (covered) {
            const BiffStream::Record &rec = records[target];
            int recordXf;
            if (rec.id == biff::MulRk)
                recordXf = u16(rec.body + 4 + qint64(6) * (c.col - u16(rec.body + 2)));
            else if (rec.id == biff::MulBlank)
                recordXf = u16(rec.body + 4 + qint64(2) * (c.col - u16(rec.body + 2)));
            else
                recordXf = u16(rec.body + 4);
            c.xf = cellXf(sheet, c.row, c.col, recordXf);
            c.hadRecord = true;
            onRecord[target].push_back(&c);
            if (rec.id == biff::Formula) {
                // Drop the text result that belongs to the replaced formula.
                for (size_t j = target + 1; j < records.size(); ++j) {
                    const quint16 id = records[j].id;
                    if (id == biff::String)
                        dropped[j] = true;
                    if (id != biff::ShrFmla && id != biff::Array && id != biff::Table)
                        break;
                }
            }
            continue;
        }
        if (target == records.size())
            pastLastCell = true;
        if (c.kind == CellKind::Blank)
            continue; // clearing a cell that has no record: nothing to write
        c.xf = cellXf(sheet, c.row, c.col, -1);
        if (target == records.size()) {
            if (lastTable >= 0)
                target = size_t(lastTable) + 1;
            else if (dimensions >= 0)
                target = size_t(dimensions) + 1;
            else if (window2 >= 0)
                target = size_t(window2);
            else
                target = records.size() - 1;
        }
        beforeRecord[target].push_back(&c);
        auto [it, inserted] = rowColumns.try_emplace(c.row, c.col, c.col + 1);
        if (!inserted) {
            it->second.first = std::min(it->second.first, c.col);
            it->second.second = std::max(it->second.second, c.col + 1);
        }
    }

    // A replaced formula that anchors a shared formula hands the SHRFMLA record
    // on to the next formula of the group that stays, so that the other cells
    // of the group keep their formulas. An array formula of one cell goes with
    // its formula, as any formula does. Larger arrays and table formulas cannot
    // be split that way: editing their first cell is refused.
    std::map<size_t, QByteArray> patched; // record -> new body
    std::map<size_t, std::vector<size_t>> moveAfter; // record -> records to emit after it
    auto expAnchor = [&](size_t i, quint32 *row, quint32 *col) {
        const BiffStream::Record &f = records[i];
        if (f.id != biff::Formula || depth[i] != 1 || f.length < 27 || u16(f.body + 20) != 5
            || f.body[22] != 0x01)
            return false;
        *row = u16(f.body + 23);
        *col = u16(f.body + 25);
        return true;
    };
    // The formulas that point at each shared-formula anchor, in stream order.
    std::map<std::pair<quint32, quint32>, std::vector<size_t>> groups;
    if (std::any_of(onRecord.begin(), onRecord.end(),
            [&](const auto &e) { return records[e.first].id == biff::Formula; })) {
        for (size_t j = 0; j < records.size(); ++j) {
            quint32 row, col;
            if (expAnchor(j, &row, &col))
                groups[{ row, col }].push_back(j);
        }
    }
    for (const auto &[index, edits] : onRecord) {
        if (records[index].id != biff::Formula || index + 1 >= records.size())
            continue;
        const quint16 next = records[index + 1].id;
        const quint32 anchorRow = u16(records[index].body), anchorCol = u16(records[index].body + 2);
        if (next == biff::Array && oneCellArray(records[index + 1], anchorRow, anchorCol)
            && groups[{ anchorRow, anchorCol }] == std::vector<size_t>{ index }) {
            dropped[index + 1] = true;
            continue;
        }
        if (next == biff::Array || next == biff::Table) {
            return fail(error, ErrorCode::WriteFailed, MessageId::XlsArrayFormula,
                        { Message(MessageId::SheetRowColumn, { sheet.name, anchorRow + 1, anchorCol + 1 }) });
        }
        if (next != biff::ShrFmla)
            continue;
        const size_t shared = index + 1;
        dropped[shared] = true;
        const std::vector<size_t> &group = groups[{ anchorRow, anchorCol }];
        size_t heir = records.size();
        for (size_t j : group) {
            if (j > shared && !onRecord.count(j)) {
                heir = j;
                break;
            }
        }
        if (heir == records.size())
            continue; // no formula of the group is left
        const quint32 heirRow = u16(records[heir].body), heirCol = u16(records[heir].body + 2);
        for (size_t j : group) {
            if (j < heir || onRecord.count(j))
                continue;
            QByteArray body(reinterpret_cast<const char *>(records[j].body), records[j].length);
            put16(reinterpret_cast<uchar *>(body.data()) + 23, heirRow);
            put16(reinterpret_cast<uchar *>(body.data()) + 25, heirCol);
            patched[j] = body;
        }
        QByteArray range(reinterpret_cast<const char *>(records[shared].body), records[shared].length);
        if (range.size() >= 6) {
            auto *p = reinterpret_cast<uchar *>(range.data());
            if (p[4] == p[5] && heirCol == p[4] && heirRow >= u16(p) && heirRow <= u16(p + 2))
                put16(p, heirRow); // a column range starts at its new first cell
            else if (u16(p) == u16(p + 2) && heirRow == u16(p) && heirCol >= p[4] && heirCol <= p[5])
                p[4] = uchar(heirCol);
        }
        patched[shared] = range;
        moveAfter[heir].push_back(shared);
    }
    auto emitRecord = [&](size_t i) {
        const BiffStream::Record &rec = records[i];
        auto it = patched.find(i);
        if (it != patched.end())
            appendRecord(m_out, rec.id, it->second);
        else
            m_out.append(reinterpret_cast<const char *>(rec.body) - 4, rec.length + 4);
        if (auto moved = moveAfter.find(i); moved != moveAfter.end()) {
            for (size_t k : moved->second)
                appendRecord(m_out, records[k].id, patched[k]);
        }
    };

    for (size_t i = 0; i < records.size(); ++i) {
        const BiffStream::Record &rec = records[i];
        m_map.add(rec.pos, m_out.size());
        if (auto it = beforeRecord.find(i); it != beforeRecord.end()) {
            for (const NewCell *c : it->second)
                appendCell(m_out, *c);
        }
        if (dropped[i])
            continue;
        if (auto it = onRecord.find(i); it != onRecord.end()) {
            if (rec.id == biff::MulRk || rec.id == biff::MulBlank)
                splitMulRecord(rec, it->second);
            else
                appendCell(m_out, *it->second.front());
            continue;
        }
        const qint64 at = m_out.size();
        emitRecord(i);
        auto *body = reinterpret_cast<uchar *>(m_out.data()) + at + 4;
        if (depth[i] != 1)
            continue;
        if ((rec.id == biff::Index || rec.id == biff::DbCell))
            m_fixups.push_back({ rec.id, rec.pos, at });
        if (rec.id == biff::Dimensions && rec.length >= 12 && !rowColumns.empty()) {
            quint32 rowFirst = u32(body), rowEnd = u32(body + 4);
            quint32 colFirst = u16(body + 8), colEnd = u16(body + 10);
            const bool empty = rowEnd == 0 || colEnd == 0;
            for (const auto &[row, cols] : rowColumns) {
                rowFirst = empty && row == rowColumns.begin()->first ? row : std::min(rowFirst, row);
                rowEnd = std::max(rowEnd, row + 1);
                colFirst
                    = empty && row == rowColumns.begin()->first ? cols.first : std::min(colFirst, cols.first);
                colEnd = std::max(colEnd, cols.second);
            }
            put32(body, rowFirst);
            put32(body + 4, rowEnd);
            put16(body + 8, colFirst);
            put16(body + 10, colEnd);
        }
        if (rec.id == biff::Index && rec.length >= 12 && !rowColumns.empty()) {
            const quint32 rowFirst = u32(body + 4), rowEnd = u32(body + 8);
            const bool empty = rowEnd == 0;
            put32(
                body + 4, empty ? rowColumns.begin()->first : std::min(rowFirst, rowColumns.begin()->first));
            put32(body + 8, std::max(rowEnd, rowColumns.rbegin()->first + 1));
        }
        if (rec.id == biff::Row && rec.length >= 6) {
            auto it = rowColumns.find(u16(body));
            if (it != rowColumns.end()) {
                const quint32 first = u16(body + 2), end = u16(body + 4);
                const bool empty = end <= first;
                put16(body + 2, empty ? it->second.first : std::min(first, it->second.first));
                put16(body + 4, std::max(end, it->second.second));
            }
        }
    }
    return true;
}

// A MULRK or MULBLANK with some of its cells edited: the untouched runs stay
// MULRK/MULBLANK (RK/BLANK when a single cell is left), the edited cells are
// written on their own, in column order.
void Rewriter::splitMulRecord(const BiffStream::Record &r, const std::vector<const NewCell *> &cells)
{
    const bool rk = r.id == biff::MulRk;
    const int entry = rk ? 6 : 2;
    const quint32 row = u16(r.body);
    const quint32 first = u16(r.body + 2);
    const auto count = quint32((r.length - 6) / entry);
    auto entryAt = [&](quint32 col) { return r.body + 4 + qint64(entry) * (col - first); };
    auto flush = [&](quint32 from, quint32 to) { // [from, to)
        if (from >= to)
            return;
        if (to - from == 1) {
            QByteArray b = cellHead(row, from, u16(entryAt(from)), rk ? 10 : 6);
            if (rk)
                std::memcpy(b.data() + 6, entryAt(from) + 2, 4);
            appendRecord(m_out, rk ? biff::Rk : biff::Blank, b);
            return;
        }
        QByteArray b = cellHead(row, from, 0, 4);
        b.append(reinterpret_cast<const char *>(entryAt(from)), qsizetype(entry) * (to - from));
        uchar last[2];
        put16(last, to - 1);
        b.append(reinterpret_cast<const char *>(last), 2);
        appendRecord(m_out, r.id, b);
    };
    quint32 runStart = first;
    size_t next = 0;
    for (quint32 col = first; col < first + count; ++col) {
        if (next < cells.size() && cells[next]->col == col) {
            flush(runStart, col);
            appendCell(m_out, *cells[next]);
            ++next;
            runStart = col + 1;
        }
    }
    flush(runStart, first + count);
}

void Rewriter::applyFixups()
{
    const auto *old = reinterpret_cast<const uchar *>(m_layout.stream.constData());
    auto *out = reinterpret_cast<uchar *>(m_out.data());
    for (const Fixup &f : m_fixups) {
        const qint32 length = u16(old + f.oldPos + 2);
        const uchar *ob = old + f.oldPos + 4;
        uchar *nb = out + f.newPos + 4;
        qint64 mapped;
        if (f.id == biff::BoundSheet) {
            if (length >= 4 && m_map.map(u32(ob), &mapped))
                put32(nb, quint32(mapped));
        } else if (f.id == biff::Index) {
            if (length < 16)
                continue;
            if (m_map.map(u32(ob + 12), &mapped))
                put32(nb + 12, quint32(mapped));
            for (qint32 at = 16; at + 4 <= length; at += 4) {
                if (m_map.map(u32(ob + at), &mapped))
                    put32(nb + at, quint32(mapped));
            }
        } else if (f.id == biff::DbCell) {
            if (length < 4 || u32(ob) == 0 || u32(ob) > f.oldPos)
                continue;
            const qint64 oldRow = f.oldPos - u32(ob);
            qint64 newRow;
            if (!m_map.map(oldRow, &newRow))
                continue;
            put32(nb, quint32(f.newPos - newRow));
            // Cell offsets: the first from the end of the first ROW record, each
            // next one from the cell the previous one points at.
            qint64 oldBase = oldRow + 4 + u16(old + oldRow + 2);
            qint64 newBase;
            if (!m_map.map(oldBase, &newBase))
                continue;
            for (qint32 at = 4; at + 2 <= length; at += 2) {
                const qint64 oldTarget = oldBase + u16(ob + at);
                qint64 newTarget;
                if (!m_map.map(oldTarget, &newTarget) || newTarget < newBase || newTarget - newBase > 0xFFFF)
                    break;
                put16(nb + at, quint32(newTarget - newBase));
                oldBase = oldTarget;
                newBase = newTarget;
            }
        }
    }
}

} // namespace

Message XlsWriter::editRefusal(const SheetData &sheet, int row, int col, const CellEdit *edit)
{
    // Edits replace the record of their cell or go before the first record after
    // it: the records must be in order, each cell once.
    if (!sheet.inFileOrder)
        return Message(MessageId::XlsCellsOutOfOrder, { sheet.name });
    // Asked for every cell the grid paints: the message is made only for a refusal.
    const auto where = [&] { return Message(MessageId::SheetRowColumn, { sheet.name, row, col }); };
    if (row < 1 || row > int(biff::MaxRows) || col < 1 || col > int(biff::MaxColumns))
        return Message(MessageId::XlsBeyondLimits, { where() });
    if (!edit)
        return {};
    if (edit->formula)
        return Message(MessageId::XlsNoFormulas, { where() });
    if (edit->kind == CellKind::Error && XlsReader::errorCode(edit->text) < 0)
        return Message(MessageId::XlsBadErrorValue, { where(), edit->text });
    if (edit->kind == CellKind::String && edit->text.size() > kMaxCellText)
        return Message(MessageId::TextTooLong, { where() });
    return {};
}

bool XlsWriter::write(const XlsLayout &layout, const WorkbookData &data, QByteArray *stream, Error *error)
{
    Rewriter rewriter(layout, data);
    return rewriter.run(stream, error);
}

} // namespace wb::xls
