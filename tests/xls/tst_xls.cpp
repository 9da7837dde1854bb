/*
 * Exercises the .xls reader and writer (XlsBackend) and the Workbook front end. The inputs are
 * fixture files and workbook streams built record by record in memory. Helpers in the anonymous
 * namespace assemble little-endian BIFF records, wrap a stream in a compound file through libgsf,
 * list the streams of a compound file, and check the record positions a saved stream must keep
 * right. The test slots read these bytes, edit cells through setEdit or Workbook::setCellFromText,
 * save, read the result again and compare cell texts, styles and raw bytes. Some checks run
 * Python's xlrd and msoffcrypto on saved files as independent readers.
 */
#include "BiffRecord.h"
#include "CellTextRenderer.h"
#include "ExpectedTexts.h"
#include "HostileFiles.h"
#include "PythonCheck.h"
#include "SheetTexts.h"
#include "Workbook.h"
#include "XlsBackend.h"
#include "XlsOleFile.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace wb;
using namespace wb::xls;

namespace {

// The name is appended to the directory set by the XLS_FIXTURES build macro. Nothing checks that
// the file exists; a missing fixture shows up later as empty bytes or a failed open.
QString fixture(const QString &name)
{
    return QStringLiteral(XLS_FIXTURES "/") + name;
}

// An unreadable or missing file gives an empty array, not an error. Callers that need content test
// isEmpty, as saveRoundTrip and saveMarksRecalculation do.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Succeeds only when the file opens for writing and every byte is written; a short write counts as
// a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Little-endian record builder for hand-made workbook streams.
class Biff
{
public:
    // Appends one record: a 4-byte header, the 16-bit record id and then the 16-bit body length,
    // followed by the body. It returns the builder so records chain, as in Biff().rec(a, x).rec(b,
    // y).data(). The length field has 16 bits, so a body is expected to stay within 65535 bytes.
    Biff &rec(quint16 id, const QByteArray &body)
    {
        QByteArray h(4, '\0');
        biff::put16(reinterpret_cast<uchar *>(h.data()), id);
        biff::put16(reinterpret_cast<uchar *>(h.data()) + 2, quint32(body.size()));
        m_data += h + body;
        return *this;
    }
    // The stream length so far, which is also the offset where the next record will start.
    // Builders save it before writing a sheet entry or a BOF, so that positions can be patched in
    // later.
    qint64 size() const { return m_data.size(); }
    // Returns a mutable reference, so callers can overwrite fields in place after writing, such as
    // a sheet entry's stream position.
    QByteArray &data() { return m_data; }

    static QByteArray u16(quint32 v)
    {
        QByteArray b(2, '\0');
        biff::put16(reinterpret_cast<uchar *>(b.data()), v);
        return b;
    }
    static QByteArray u32(quint32 v)
    {
        QByteArray b(4, '\0');
        biff::put32(reinterpret_cast<uchar *>(b.data()), v);
        return b;
    }
    // Copies the eight bytes of the double as they lie in memory, to be used as the 8-byte number
    // field of NUMBER and FORMULA records.
    static QByteArray f64(double d)
    {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &d, 8);
        return b;
    }
    // A 16-byte BOF body: the version, then the substream type, then twelve zero bytes. The
    // version is 0x0600 unless a caller passes another; the Excel 5.0/95 builders pass 0x0500.
    static QByteArray bof(quint16 type, quint16 version = 0x0600)
    {
        return u16(version) + u16(type) + QByteArray(12, '\0');
    }
    // The six bytes that open every cell record built here: zero-based row, zero-based column and
    // XF index. The default XF 15 is the one cell style among the sixteen XFs the stream builders
    // write. Tests pass 0 to reach a style record, or 999 to name an index past the table.
    static QByteArray cell(quint32 row, quint32 col, quint32 xf = 15)
    {
        return u16(row) + u16(col) + u16(xf);
    }

private:
    // Every record appended so far, headers included, in stream order.
    QByteArray m_data;
};

// A minimal workbook stream: globals (given records, 16 XFs, one sheet
// entry) and one worksheet holding the given cell records.
QByteArray workbookStream(
    const QList<QPair<quint16, QByteArray>> &globals, const QList<QPair<quint16, QByteArray>> &cells)
{
    // Builds the globals first, because the sheet's stream position is only known once the globals
    // end.
    Biff g;
    g.rec(biff::Bof, Biff::bof(biff::Globals));
    for (const auto &r : globals)
        g.rec(r.first, r.second);
    // Indexes 0 to 14 get one type field and index 15 another. Tests expect cells to read back
    // with style 15, the cell style, while the first fifteen act as style records. Any extra XF
    // passed in globals comes first and shifts all sixteen up by one.
    for (int i = 0; i < 16; ++i)
        g.rec(biff::Xf,
            Biff::u16(0) + Biff::u16(0) + Biff::u16(i < 15 ? 0xFFF5 : 0x0001) + QByteArray(14, '\0'));
    // The entry's first body field is the stream position of the sheet's BOF: the four bytes right
    // after the 4-byte record header. It is written as 0 here and patched once the BOF is placed.
    const qint64 sheetEntry = g.size();
    // The entry body: the position placeholder, two zero bytes, a name-length byte (2) and an
    // option byte, then the name S1.
    g.rec(biff::BoundSheet, Biff::u32(0) + QByteArray("\0\0", 2) + QByteArray("\x02\x00", 2) + "S1");
    g.rec(biff::Eof, {});
    // The sheet's BOF follows the globals EOF directly. With no extra globals that offset is 20
    // (BOF) + 16 × 24 (XFs) + 14 (sheet entry) + 4 (EOF) = 422.
    const qint64 bof = g.size();
    // Writes the BOF offset into the entry's position field, at entry start + 4.
    biff::put32(reinterpret_cast<uchar *>(g.data().data()) + sheetEntry + 4, quint32(bof));
    g.rec(biff::Bof, Biff::bof(biff::Worksheet));
    for (const auto &r : cells)
        g.rec(r.first, r.second);
    g.rec(biff::Eof, {});
    return g.data();
}

// A minimal Excel 5.0/95 stream: globals (code page, given records, 16 XFs, one
// sheet entry "S1") and one worksheet holding the given cell records.
QByteArray biff5Stream(
    const QList<QPair<quint16, QByteArray>> &globals, const QList<QPair<quint16, QByteArray>> &cells)
{
    // Same layout as workbookStream, with the version set to 0x0500 in both BOF records.
    Biff g;
    g.rec(biff::Bof, Biff::bof(biff::Globals, 0x0500));
    for (const auto &r : globals)
        g.rec(r.first, r.second);
    for (int i = 0; i < 16; ++i)
        g.rec(biff::Xf, Biff::u16(0) + Biff::u16(0) + Biff::u16(i < 15 ? 0xFFF5 : 0x0001) + QByteArray(10, '\0'));
    const qint64 sheetEntry = g.size();
    // This entry has only a length byte before the name. The 97-2003 entry above also has an
    // option byte.
    g.rec(biff::BoundSheet, Biff::u32(0) + QByteArray("\0\0", 2) + QByteArray("\x02", 1) + "S1");
    g.rec(biff::Eof, {});
    // Patches the position in one step: the current size, taken just after the globals EOF, is
    // where the worksheet's BOF is about to go.
    biff::put32(reinterpret_cast<uchar *>(g.data().data()) + sheetEntry + 4, quint32(g.size()));
    g.rec(biff::Bof, Biff::bof(biff::Worksheet, 0x0500));
    for (const auto &r : cells)
        g.rec(r.first, r.second);
    g.rec(biff::Eof, {});
    return g.data();
}

// The displayed text of a cell of data, as the engine renders it.
QString shown(const WorkbookData &data, int sheet, int row, int col)
{
    const Cell *c = data.sheets[size_t(sheet - 1)].find(row, col);
    if (!c)
        return QStringLiteral("<none>");
    // The renderer is built from the whole workbook data, so the cell's style, number format and
    // the date system all take part in the text.
    CellTextRenderer renderer(data);
    return renderer.text(*c);
}

QString oldFixture(const QString &name)
{
    return QStringLiteral(OLDXLS_FIXTURES "/") + name;
}

// Feeds a bare workbook stream, with no compound file around it, to XlsBackend::readStream. The
// context path is fixed to test.xls. The password callback is passed through as given.
bool readStream(
    const QByteArray &stream, WorkbookData &data, Error *error, std::function<bool(QString *)> passwords = {})
{
    XlsBackend backend;
    ReadContext context;
    context.path = QStringLiteral("test.xls");
    context.passwords = std::move(passwords);
    return backend.readStream(stream, context, data, error);
}

QString text(const WorkbookData &data, int sheet, int row, int col)
{
    // Returns raw stored values rather than formatted ones: this is what tests compare when
    // checking how records decode and what a save wrote.
    const SheetData &s = data.sheets[size_t(sheet - 1)];
    const Cell *c = s.find(row, col);
    if (!c)
        return QStringLiteral("<none>");
    switch (c->kind) {
    case CellKind::Blank:
        return QString();
    case CellKind::Number:
        // Seventeen significant digits print any double exactly enough to read back. For example
        // 1e6 prints as 1000000 and 2.5 as 2.5.
        return QString::number(c->number, 'g', 17);
    case CellKind::Boolean:
        // A boolean keeps its value in the number field; any non-zero value reads as TRUE.
        return c->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::String:
    case CellKind::Error:
        // Text and error cells both hold an index into the workbook's string table, so an error
        // cell reads back as its text, such as #N/A.
        return data.strings[c->string];
    }
    return {};
}

// The names and contents of every stream of a compound file, by path.
std::map<QString, QByteArray> oleStreams(const QByteArray &file)
{
    // Returns an empty map when the bytes are not a compound file, because the walk below runs
    // only when gsf could open one.
    std::map<QString, QByteArray> out;
    // gsf_init is called before any other gsf call.
    gsf_init();
    GsfInput *in
        = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    GsfInfile *ole = gsf_infile_msole_new(in, nullptr);
    // Declared as a std::function so the lambda can call itself for nested storages.
    std::function<void(GsfInfile *, const QString &)> walk = [&](GsfInfile *dir, const QString &prefix) {
        for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
            GsfInput *child = gsf_infile_child_by_index(dir, i);
            const QString name = prefix + QString::fromUtf8(gsf_infile_name_by_index(dir, i));
            // gsf_infile_num_children returns -1 for a plain stream, so a non-negative count marks
            // a storage. Its children are walked with the name prefix "storage/".
            if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
                walk(GSF_INFILE(child), name + u'/');
            } else {
                // Each stream is read whole into a buffer of its reported size.
                QByteArray data(qsizetype(gsf_input_size(child)), '\0');
                gsf_input_read(child, size_t(data.size()), reinterpret_cast<guint8 *>(data.data()));
                out[name] = data;
            }
            // Each child is released after it is read or walked, so the loop holds one child at a
            // time.
            g_object_unref(child);
        }
    };
    if (ole) {
        walk(ole, QString());
        g_object_unref(ole);
    }
    g_object_unref(in);
    return out;
}

// A compound file holding only the given workbook stream (or one of another name).
QByteArray compoundFile(const QByteArray &stream, const char *name = "Workbook")
{
    // The writer is a memory sink wrapped in an OLE outfile with a single child stream. The
    // default name "Workbook" is the stream the .xls reader looks for; notWorkbooksSaySo passes
    // another name to build a non-workbook document.
    gsf_init();
    GsfOutput *sink = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    // FALSE makes the child a stream rather than a storage.
    GsfOutput *book = gsf_outfile_new_child(ole, name, FALSE);
    gsf_output_write(book, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    // The child is closed before the outfile, and the outfile is closed before the sink's bytes
    // are read: the compound file is complete only after the outer close.
    gsf_output_close(book);
    g_object_unref(book);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    // The bytes are copied out before the sink is released, since the memory belongs to the sink.
    const QByteArray out(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
        qsizetype(gsf_output_size(sink)));
    g_object_unref(sink);
    return out;
}

// Checks every stream position the writer must keep right: sheet entries point
// at BOF records, INDEX at DBCELL records, DBCELL at the first ROW of its
// block and at the first cell record of each row.
QString checkOffsets(const QByteArray &stream)
{
    // Returns an empty string when every check passes, otherwise a description of the first
    // problem found.
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    const qint64 size = stream.size();
    std::map<qint64, quint16> ids;
    // First pass: maps each record's start offset to its id by hopping from header to header. If
    // the stream ends inside a record, the hops stop and the last record keeps its entry.
    for (qint64 pos = 0; pos + 4 <= size;) {
        ids[pos] = biff::u16(p + pos);
        pos += 4 + biff::u16(p + pos + 2);
    }
    // Looks up the record id at an offset; -1 means no record starts there. This is how a stored
    // position is checked to land exactly on a record.
    auto idAt = [&](qint64 pos) {
        auto it = ids.find(pos);
        return it == ids.end() ? -1 : int(it->second);
    };
    for (const auto &[pos, id] : ids) {
        const uchar *b = p + pos + 4;
        const int len = biff::u16(p + pos + 2);
        // A sheet entry's first body field must be the offset of a BOF record.
        if (id == biff::BoundSheet && idAt(biff::u32(b)) != biff::Bof)
            return QStringLiteral("sheet entry at %1 does not point at a BOF").arg(pos);
        if (id == biff::ExtSst) {
            // Each bucket names a string start: its record (SST or CONTINUE)
            // lies cbOffset bytes before it; the first one opens the table.
            for (int at = 2; at + 8 <= len; at += 8) {
                // EXTSST buckets follow a two-byte bucket size and take eight bytes each: the
                // string's stream position, its offset within its record, and two unused bytes.
                const qint64 ib = biff::u32(b + at);
                const int cb = biff::u16(b + at + 4);
                const int rid = idAt(ib - cb);
                // An in-record offset under 4 would put the string inside the record header, so it
                // is rejected whatever lies there.
                if (cb < 4 || (rid != biff::Sst && rid != biff::Continue))
                    return QStringLiteral("EXTSST bucket %1 does not point into the string table")
                        .arg((at - 2) / 8);
                // The first bucket, when it lies in the SST record, must point just past the
                // 4-byte header and the two 4-byte counts: offset 12. For an SST at 500, that
                // means a string at 512.
                if (at == 2 && rid == biff::Sst && cb != 12)
                    return QStringLiteral("EXTSST does not start at the first string");
            }
        }
        if (id == biff::Index) {
            // INDEX lists its DBCELL positions after a 16-byte fixed part, four bytes each, and
            // each one must land on a DBCELL.
            for (int at = 16; at + 4 <= len; at += 4) {
                if (idAt(biff::u32(b + at)) != biff::DbCell)
                    return QStringLiteral("INDEX entry %1 does not point at a DBCELL").arg((at - 16) / 4);
            }
        }
        // A DBCELL's first field is the distance back to the first ROW record of its block. A zero
        // distance is not checked.
        if (id == biff::DbCell && biff::u32(b) != 0) {
            const qint64 row = pos - biff::u32(b);
            if (idAt(row) != biff::Row)
                return QStringLiteral("DBCELL at %1 does not point at a ROW").arg(pos);
            // The walk starts just past the first ROW record, and each two-byte offset moves it
            // forward. For example, with a ROW at 1000 holding a 16-byte body, the start is 1020;
            // offsets 40 and 30 then give 1060 and 1090. Each of these must be a cell record, not
            // a ROW or DBCELL.
            qint64 target = row + 4 + biff::u16(p + row + 2);
            for (int at = 4; at + 2 <= len; at += 2) {
                target += biff::u16(b + at);
                const int cid = idAt(target);
                if (cid < 0 || cid == biff::Row || cid == biff::DbCell)
                    return QStringLiteral("DBCELL at %1, row %2 does not point at a cell record")
                        .arg(pos)
                        .arg((at - 4) / 2);
            }
        }
        // A formula that points at a shared formula finds its anchor: a
        // FORMULA at that cell followed by the SHRFMLA record.
        if (id == biff::Formula && len >= 27 && biff::u16(b + 20) == 5 && b[22] == 0x01) {
            // The condition above picks a FORMULA whose token list is five bytes long and starts
            // with byte 0x01 at body offset 22. The two fields after that byte name the anchor
            // cell.
            const quint16 row = biff::u16(b + 23), col = biff::u16(b + 25);
            bool found = false;
            // Only the first FORMULA found at the anchor's row and column is examined. The record
            // right after it must be SHRFMLA, ARRAY or TABLE.
            for (const auto &[apos, aid] : ids) {
                const uchar *ab = p + apos + 4;
                if (aid == biff::Formula && biff::u16(ab) == row && biff::u16(ab + 2) == col) {
                    const qint64 next = apos + 4 + biff::u16(p + apos + 2);
                    found = idAt(next) == biff::ShrFmla || idAt(next) == biff::Array
                        || idAt(next) == biff::Table;
                    break;
                }
            }
            // The message gives 1-based rows and columns, so a zero-based anchor at 1,1 is
            // reported as row 2, column 2.
            if (!found)
                return QStringLiteral(
                    "formula at row %1, column %2 refers to a shared formula at row %3, column %4 "
                    "that is not there")
                    .arg(biff::u16(b) + 1)
                    .arg(biff::u16(b + 2) + 1)
                    .arg(row + 1)
                    .arg(col + 1);
        }
    }
    return {};
}

bool readFile(const QString &path, WorkbookData &data, Error *error, const QString &password = {},
    int *asked = nullptr, const QStringList &answers = {})
{
    XlsBackend backend;
    ReadContext context;
    context.path = path;
    int calls = 0;
    // With no answers list, every prompt gets the single password. Otherwise the n-th prompt gets
    // the n-th answer, and prompts past the list get an empty one. An empty answer returns false,
    // which the reader treats as a cancelled prompt.
    context.passwords = [&](QString *pw) {
        const QString answer
            = answers.isEmpty() ? password : (calls < answers.size() ? answers[calls] : QString());
        ++calls;
        *pw = answer;
        return !answer.isEmpty();
    };
    // The whole file is passed as bytes. A file that cannot be read arrives as an empty array and
    // fails as not a workbook.
    const bool ok = backend.read(readAll(path), context, data, error);
    // Reports how many times the reader asked. passwordPrompt relies on this to prove a wrong
    // password ends the open after one prompt.
    if (asked)
        *asked = calls;
    return ok;
}

void setEdit(WorkbookData &data, int sheet, int row, int col, const CellEdit &e)
{
    SheetData &s = data.sheets[size_t(sheet - 1)];
    // insert gives the cell at that place, and every field that matters is then overwritten.
    Cell &c = s.insert(row, col);
    c.kind = e.kind;
    // Flags are cleared, so nothing from the cell's old record carries over.
    c.flags = 0;
    if (e.kind == CellKind::String || e.kind == CellKind::Error)
        c.string = data.addString(e.text);
    else
        c.number = e.number;
    // The edit is also recorded in the sheet's edit map under the packed row and column key, next
    // to the changed cell.
    s.edits[SheetData::key(quint32(row), quint32(col))] = e;
}

// Answers every password prompt with the fixtures' password.
ReadContext secretContext()
{
    ReadContext context;
    // Returns true on every call, so repeated prompts all get the same password.
    context.passwords = [](QString *pw) {
        *pw = QStringLiteral("secret");
        return true;
    };
    return context;
}

CellEdit numberEdit(double v)
{
    CellEdit e;
    e.kind = CellKind::Number;
    e.number = v;
    return e;
}

CellEdit textEdit(const QString &t)
{
    CellEdit e;
    e.kind = CellKind::String;
    e.text = t;
    return e;
}

// Reads original (password "secret"), sets one cell of the first sheet and saves.
bool editAndSave(XlsBackend &backend, const QByteArray &original, int row, int col, const CellEdit &edit,
    QByteArray *saved, Error *error)
{
    WorkbookData data;
    // Reads with secretContext, so encrypted fixtures open as well as plain ones. Sheet 1 is the
    // one edited.
    if (!backend.read(original, secretContext(), data, error))
        return false;
    setEdit(data, 1, row, col, edit);
    return backend.write(original, data, saved, error);
}

// The records of the globals of a workbook stream, in order: (id, position).
std::vector<std::pair<quint16, qint64>> globalRecords(const QByteArray &stream)
{
    std::vector<std::pair<quint16, qint64>> out;
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    // Walks headers from the start and stops after the first EOF, which is included. That covers
    // the globals substream only.
    for (qint64 pos = 0; pos + 4 <= stream.size(); pos += 4 + biff::u16(p + pos + 2)) {
        out.emplace_back(biff::u16(p + pos), pos);
        if (out.back().first == biff::Eof)
            break;
    }
    return out;
}

// The lengths of the records of the shared string table (SST, then CONTINUE).
QList<int> stringTableRecords(const QByteArray &stream)
{
    QList<int> lengths;
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    for (const auto &[id, pos] : globalRecords(stream)) {
        // A CONTINUE counts only once the SST has been seen. The first other record after the
        // table ends the list, so CONTINUE records elsewhere in the globals are not included.
        if (id == biff::Sst || (id == biff::Continue && !lengths.isEmpty()))
            lengths << biff::u16(p + pos + 2);
        else if (!lengths.isEmpty())
            break;
    }
    return lengths;
}

// The workbook stream of a compound file, or empty.
QByteArray workbookStreamOf(const QByteArray &file)
{
    QByteArray stream;
    QString name;
    Error error;
    // Returns empty when the compound file has no workbook stream or cannot be read; the stream
    // name and error are discarded.
    return XlsOleFile::readWorkbookStream(file, &stream, &name, &error) ? stream : QByteArray();
}

// What xlrd, a reader written apart from this one, finds in the given cells
// (1-based) of the first sheet of the file at path, one line each; a failure
// gives its message.
QString xlrdTexts(const QString &path, const QList<QPair<int, int>> &cells)
{
    // Cells are passed as "row,col" arguments after the path.
    QStringList args { path };
    for (const auto &[row, col] : cells)
        args << QStringLiteral("%1,%2").arg(row).arg(col);
    // The script turns each cell into zero-based indexes and prints str() of the value. xlrd gives
    // numbers as floats, so a number cell 7 prints as 7.0. The log goes to /dev/null, which
    // assumes a POSIX system.
    const PythonRun xlrd = runPython(
        QStringLiteral("import sys,xlrd\n"
                       "s=xlrd.open_workbook(sys.argv[1],logfile=open('/dev/null','w')).sheet_by_index(0)\n"
                       "for a in sys.argv[2:]:\n"
                       "    r,c=map(int,a.split(','))\n"
                       "    sys.stdout.buffer.write((str(s.cell_value(r-1,c-1))+'\\n').encode('utf-8'))\n"),
        args);
    // A failed run returns its reason as text, so a comparison against expected output fails with
    // the message shown.
    if (!xlrd.ok())
        return QStringLiteral("xlrd failed: ") + xlrd.failure();
    return QString::fromUtf8(xlrd.output);
}

// A workbook stream of the given sheets (name, BOF type), the one at index
// dialog (0-based) a dialog sheet; every sheet but a chart or dialog sheet holds
// its place (1-based) in A1.
QByteArray sheetsStream(const QList<QPair<QByteArray, quint16>> &sheets, int dialog = -1)
{
    using B = Biff;
    Biff g;
    // Same globals as workbookStream, without extra records, followed by one entry per given
    // sheet.
    g.rec(biff::Bof, B::bof(biff::Globals));
    for (int i = 0; i < 16; ++i)
        g.rec(biff::Xf, B::u16(0) + B::u16(0) + B::u16(i < 15 ? 0xFFF5 : 0x0001) + QByteArray(14, '\0'));
    QList<qint64> entries;
    for (const auto &[name, type] : sheets) {
        entries << g.size();
        // The type byte of the entry: 2 for a chart, 1 for a macro sheet, 0 otherwise. A dialog
        // sheet is typed 0 and told apart only by its WSBOOL record.
        const char dt = type == biff::Chart ? 2 : type == biff::MacroSheet ? 1 : 0;
        // The name length is held in a single byte, so names are expected to stay under 256 bytes;
        // the option byte is 0.
        g.rec(biff::BoundSheet, B::u32(0) + '\0' + dt + char(name.size()) + '\0' + name);
    }
    g.rec(biff::Eof, {});
    for (int i = 0; i < sheets.size(); ++i) {
        // Each entry gets the offset of its own BOF, taken just before that BOF is written.
        biff::put32(reinterpret_cast<uchar *>(g.data().data()) + entries[i] + 4, quint32(g.size()));
        g.rec(biff::Bof, B::bof(sheets[i].second));
        if (i == dialog)
            g.rec(biff::WsBool, B::u16(0x0411)); // a dialog sheet, outline symbols shown
        else if (sheets[i].second != biff::Chart)
            g.rec(biff::Number, B::cell(0, 0) + B::f64(i + 1));
        g.rec(biff::Eof, {});
    }
    return g.data();
}

// A workbook of three sheets: worksheets "One" (A1 = 1) and "Two" (A1 = 3)
// around "Odd", a sheet of the given kind ("chart", "macro" or "dialog") that
// cannot hold cells; .xls or .xlsm.
QByteArray workbookWithOddSheet(const QString &kind, bool xlsm)
{
    if (xlsm) {
        // The .xlsm branch builds three worksheets through HostileFiles and then rewrites the
        // second into a sheet of the wanted kind.
        const QByteArray one = HostileFiles::worksheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
        const QByteArray two = HostileFiles::worksheet(R"(<row r="1"><c r="A1"><v>3</v></c></row>)");
        std::vector<HostileFiles::Part> parts = HostileFiles::workbook({ { "One", one }, { "Odd", {} }, { "Two", two } });
        const bool macro = kind == QLatin1String("macro");
        // A macro sheet needs its own relationship type and a root element in the second
        // namespace. A chart or dialog sheet uses the kind name in the standard relationship type.
        const QByteArray type = macro
            ? QByteArray("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet")
            : QByteArray("http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + kind.toLatin1() + "sheet");
        // The part moves to xl/<kind>sheets/sheet1.xml, for example xl/chartsheets/sheet1.xml.
        const QByteArray target = kind.toLatin1() + "sheets/sheet1.xml";
        const QByteArray root = macro ? QByteArray("xm:macrosheet") : QByteArray(kind.toLatin1() + "sheet");
        for (HostileFiles::Part &part : parts) {
            // The second sheet's part gets a new name and a body with only empty sheetData.
            if (part.name == "xl/worksheets/sheet2.xml") {
                part.name = "xl/" + target;
                part.data = "<?xml version=\"1.0\"?><" + root
                    + " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><sheetData/></"
                    + root + ">";
            }
            // The replace must match the relationship text exactly as HostileFiles writes it. If
            // that text differed, the replace would leave the data unchanged and Odd would stay a
            // worksheet.
            if (part.name == "xl/_rels/workbook.xml.rels")
                part.data.replace("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                  "worksheet\" Target=\"worksheets/sheet2.xml\"",
                    QByteArray("Type=\"" + type + "\" Target=\"" + target + "\""));
        }
        return HostileFiles::zip(parts);
    }
    // A dialog sheet keeps the worksheet BOF type; the dialog index passed to sheetsStream marks
    // it instead.
    const quint16 oddType = kind == QLatin1String("chart") ? biff::Chart
        : kind == QLatin1String("macro")                   ? biff::MacroSheet
                                                           : biff::Worksheet;
    return compoundFile(sheetsStream({ { "One", biff::Worksheet }, { "Odd", oddType }, { "Two", biff::Worksheet } },
        kind == QLatin1String("dialog") ? 1 : -1));
}

} // namespace

// Each slot ending in _data supplies the rows for the QtTest slot of the same name without it.
class TestXls : public QObject
{
    Q_OBJECT

private slots:
    void displayedTexts_data();
    void displayedTexts();
    void sheetsAndActiveTab();
    void passwordPrompt_data();
    void passwordPrompt();
    void recordDecoding_data();
    void recordDecoding();
    void sharedStringSplits();
    void usedRangeFromCells();
    void damagedStreams_data();
    void damagedStreams();
    void saveRoundTrip_data();
    void saveRoundTrip();
    void saveCellKinds_data();
    void saveCellKinds();
    void saveKeepsOtherStreams();
    void saveWritesOnlyStylesTheFileHolds_data();
    void saveWritesOnlyStylesTheFileHolds();
    void styleRecordOfACellGivesWayWhenTyped();
    void saveFillsStringTableRecords_data();
    void saveFillsStringTableRecords();
    void saveMarksRecalculation_data();
    void saveMarksRecalculation();
    void saveEncryptedStaysEncrypted_data();
    void saveEncryptedStaysEncrypted();
    void saveRefusesFormula();
    void saveRefusesOverlappingSheets();
    void saveRefusesCellsOutOfOrder_data();
    void saveRefusesCellsOutOfOrder();
    void workbookOpensAndSavesXls();
    void workbookEncryptedXls();
    void workbookTypedFormats_data();
    void workbookTypedFormats();
    void workbookSavesTwice_data();
    void workbookSavesTwice();
    void workbookFormulaSaveLeavesFileAlone_data();
    void workbookFormulaSaveLeavesFileAlone();
    void corpus();
    void olderFormatsAgreeWithLibreOffice_data();
    void olderFormatsAgreeWithLibreOffice();
    void olderFormatsSheets();
    void olderFormatsRefuseSaving_data();
    void olderFormatsRefuseSaving();
    void biff2CellFormats();
    void biff5Records_data();
    void biff5Records();
    void chartSheetsListedWithoutCells();
    void sheetsWithoutCellsRefuseEdits_data();
    void sheetsWithoutCellsRefuseEdits();
    void generalTextSection();
    void notWorkbooksSaySo_data();
    void notWorkbooksSaySo();
};

void TestXls::displayedTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("password");
    // Cells where LibreOffice shows something else than the file holds, by
    // sheet and column: it stores 0 as the cached result of text formulas
    // (Calc, columns C and F) and recomputes them when it loads the file, and it
    // shows the booleans xlwt writes (Products, column H) as 1 and 0, where a
    // spreadsheet program shows TRUE and FALSE, as the engine does.
    QTest::addColumn<QStringList>("differ");
    // Each entry is Sheet!C<column number>, matching the column part of a difference line: C3 is
    // column C, C6 is column F.
    const QStringList textFormulas { "Calc!C3", "Calc!C6" };
    // A differ entry holds for the whole column of that sheet, so every row of Products column 8
    // (H) is excused.
    QTest::newRow("xlwt values and formats") << "plain.xls"
                                             << "plain" << QString() << QStringList { "Products!C8" };
    QTest::newRow("1904 dates") << "date1904.xls"
                                << "date1904" << QString() << QStringList();
    QTest::newRow("formula results, long strings") << "formulas.xls"
                                                   << "formulas" << QString() << textFormulas;
    QTest::newRow("RC4") << "encrypted_rc4.xls"
                         << "formulas"
                         << "secret" << textFormulas;
    QTest::newRow("RC4 CryptoAPI") << "encrypted_cryptoapi.xls"
                                   << "formulas"
                                   << "secret" << textFormulas;
    QTest::newRow("RC4 CryptoAPI 40-bit") << "encrypted_cryptoapi40.xls"
                                          << "formulas"
                                          << "secret" << textFormulas;
}

void TestXls::displayedTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QFETCH(QString, password);
    QFETCH(QStringList, differ);
    Workbook book;
    // An empty password makes the provider return false, so an encrypted file would fail as
    // cancelled. Plain files never prompt.
    book.setPasswordProvider([password](QString *pw) {
        *pw = password;
        return !password.isEmpty();
    });
    Error error;
    QVERIFY2(book.open(fixture(file), &error), qPrintable(error.message));
    int compared = 0;
    // Compares every rendered text against the expected texts stored under the fixture name and
    // counts the sheets compared.
    QStringList differences = ExpectedTexts::compare(book, QStringLiteral(XLS_FIXTURES), expected, &compared);
    // Each sheet of the workbook must have had expected texts.
    QCOMPARE(compared, book.sheetCount());
    differences.removeIf([&differ](const QString &line) {
        // "Sheet!R12C3: ..." against "Sheet!C3"
        const QString place = line.section(u':', 0, 0);
        const QString sheet = place.section(u'!', 0, 0);
        // The search for C starts at the '!', so a C in the sheet name is skipped. Calc!R3C6
        // yields C6, the column F entry above.
        const QString column = place.mid(place.indexOf(u'C', place.indexOf(u'!')));
        return differ.contains(sheet + u'!' + column);
    });
    // Only the first ten differences go into the failure message.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(u'\n')));
}

void TestXls::sheetsAndActiveTab()
{
    WorkbookData data;
    Error error;
    QVERIFY2(readFile(fixture(QStringLiteral("plain.xls")), data, &error), qPrintable(error.message));
    QCOMPARE(data.sheets.size(), size_t(3));
    QCOMPARE(data.sheets[0].name, QStringLiteral("Products"));
    QCOMPARE(data.sheets[1].name, QStringLiteral("Second"));
    QCOMPARE(data.sheets[2].name, QStringLiteral("Empty"));
    // The file's active tab is the third sheet, Empty, counted from 0.
    QCOMPARE(data.fileActiveSheet, 2);
    // lastRow and lastColumn are 1-based and come from the cells read; an empty sheet gives 0.
    QCOMPARE(data.sheets[0].lastRow(), 21);
    QCOMPARE(data.sheets[0].lastColumn(), 11);
    QCOMPARE(data.sheets[2].lastRow(), 0);
    QVERIFY(!data.date1904);
    // D2 of Products carries a style whose number format is a percentage.
    QCOMPARE(data.formatCodeOfStyle(data.sheets[0].find(2, 4)->style), QStringLiteral("0.00%"));

    WorkbookData dates;
    QVERIFY2(readFile(fixture(QStringLiteral("date1904.xls")), dates, &error), qPrintable(error.message));
    QVERIFY(dates.date1904);
}

void TestXls::passwordPrompt_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("answers"); // "" = cancel
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("asked");
    for (const char *f : { "encrypted_rc4.xls", "encrypted_cryptoapi.xls", "encrypted_cryptoapi40.xls" }) {
        const QString file = QLatin1String(f);
        // One correct answer opens the file after a single prompt.
        QTest::addRow("%s right", f) << file << QStringList { "secret" } << true << int(ErrorCode::None) << 1;
        // A wrong password ends the open: the prompt is not shown again.
        QTest::addRow("%s wrong", f)
            << file << QStringList { "Secret", "secret" } << false << int(ErrorCode::WrongPassword) << 1;
        // An empty answer makes readFile's callback return false, which must end as
        // PasswordCancelled after one prompt.
        QTest::addRow("%s cancelled", f)
            << file << QStringList { "" } << false << int(ErrorCode::PasswordCancelled) << 1;
    }
}

void TestXls::passwordPrompt()
{
    QFETCH(QString, file);
    QFETCH(QStringList, answers);
    QFETCH(bool, opens);
    QFETCH(int, code);
    QFETCH(int, asked);
    WorkbookData data;
    Error error;
    int calls = 0;
    // The single-password argument is empty, so only the answers list drives the prompts.
    QCOMPARE(readFile(fixture(file), data, &error, {}, &calls, answers), opens);
    QCOMPARE(int(error.code), code);
    QCOMPARE(calls, asked);
    if (opens)
        QCOMPARE(text(data, 1, 1, 1), QStringLiteral("Value"));
    else
        QVERIFY(error.message.contains(file));
    if (code == int(ErrorCode::WrongPassword))
        QVERIFY2(error.message.contains(QLatin1String("the password is not correct")), qPrintable(error.message));
}

void TestXls::recordDecoding_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("value");
    using B = Biff;
    // Wraps one cell record into the single worksheet of a minimal stream.
    auto one = [](quint16 id, const QByteArray &body) { return workbookStream({}, { { id, body } }); };
    // The low two bits of an RK value are flags: bit 1 marks an integer held in the upper 30 bits,
    // and bit 0 divides the value by 100. (1234 << 2) | 2 = 4938 reads as 1234.
    QTest::newRow("RK integer") << one(biff::Rk, B::cell(0, 0) + B::u32((1234u << 2) | 2)) << 1 << 1
                                << "1234";
    // The shift is done on the signed value, so the upper 30 bits hold -5 in two's complement; the
    // reader must shift arithmetically to get -5 back.
    QTest::newRow("RK negative integer")
        << one(biff::Rk, B::cell(0, 0) + B::u32(quint32(-5 << 2) | 2)) << 1 << 1 << "-5";
    // The same integer with bit 0 set as well, so 1234 / 100 = 12.34.
    QTest::newRow("RK integer / 100")
        << one(biff::Rk, B::cell(0, 0) + B::u32((1234u << 2) | 3)) << 1 << 1 << "12.34";
    // With bit 1 clear, the 32 bits are the upper half of a double with its lower half zero;
    // 0x3FF80000 is the upper half of 1.5.
    QTest::newRow("RK float") << one(biff::Rk, B::cell(0, 0) + B::u32(0x3FF80000)) << 1 << 1 << "1.5";
    // 0x40590000 is the upper half of 100.0; with bit 0 set it is divided by 100, giving 1.
    QTest::newRow("RK float / 100") << one(biff::Rk, B::cell(0, 0) + B::u32(0x40590001)) << 1 << 1 << "1";
    // Zero-based row 4 and column 2 read as row 5, column 3.
    QTest::newRow("NUMBER") << one(biff::Number, B::cell(4, 2) + B::f64(-0.125)) << 5 << 3 << "-0.125";
    // MULRK: row 3, first column 1, three (XF, RK) pairs for 7, 8 and 9, then last column 3. That
    // covers B4 to D4, so column 2 holds 7 and column 4 holds 9.
    const QByteArray mulrk = B::u16(3) + B::u16(1) + B::u16(15) + B::u32((7u << 2) | 2) + B::u16(15)
        + B::u32((8u << 2) | 2) + B::u16(15) + B::u32((9u << 2) | 2) + B::u16(3);
    QTest::newRow("MULRK first") << one(biff::MulRk, mulrk) << 4 << 2 << "7";
    QTest::newRow("MULRK last") << one(biff::MulRk, mulrk) << 4 << 4 << "9";
    // LABEL: character count, option byte 0 for one byte per character, then the characters.
    QTest::newRow("LABEL compressed")
        << one(biff::Label, B::cell(0, 0) + B::u16(3) + '\0' + "abc") << 1 << 1 << "abc";
    // Option byte 1: two bytes per character, little-endian UTF-16.
    QTest::newRow("LABEL wide") << one(
        biff::Label, B::cell(0, 0) + B::u16(2) + '\1' + QByteArray("\x2d\x4e\xe9\x00", 4))
                                << 1 << 1 << QString::fromUtf8("中é");
    // A text's own U+FEFF at its start is a character of the text.
    QTest::newRow("LABEL wide, leading mark") << one(
        biff::Label, B::cell(0, 0) + B::u16(3) + '\1' + QByteArray("\xff\xfe" "a\0b\0", 6))
                                              << 1 << 1 << QStringLiteral("\uFEFFab");
    // BOOLERR: the value byte, then a flag byte; 0 means a boolean, 1 an error code.
    QTest::newRow("BOOLERR true") << one(biff::BoolErr, B::cell(0, 0) + '\1' + '\0') << 1 << 1 << "TRUE";
    QTest::newRow("BOOLERR #N/A") << one(biff::BoolErr, B::cell(0, 0) + '\x2A' + '\1') << 1 << 1 << "#N/A";
    QTest::newRow("BOOLERR #DIV/0!") << one(biff::BoolErr, B::cell(0, 0) + '\x07' + '\1') << 1 << 1
                                     << "#DIV/0!";
    // The eight result bytes end in 0xFFFF, which marks a result that is not a number, and their
    // first byte gives its kind. Kind 0 means a text, carried by the STRING record that follows.
    // After them come the flags, a four-byte field and an empty token list.
    const QByteArray formulaText
        = B::cell(0, 0) + QByteArray("\0\0\0\0\0\0\xff\xff", 8) + B::u16(0) + B::u32(0) + B::u16(0);
    QTest::newRow("FORMULA text result") << workbookStream(
        {}, { { biff::Formula, formulaText }, { biff::String, B::u16(5) + '\0' + "hello" } })
                                         << 1 << 1 << "hello";
    QTest::newRow("FORMULA text result, leading mark") << workbookStream(
        {}, { { biff::Formula, formulaText }, { biff::String, B::u16(2) + '\1' + QByteArray("\xff\xfeo\0", 4) } })
                                                        << 1 << 1 << QStringLiteral("\uFEFFo");
    // A SHRFMLA between the FORMULA and its STRING must be skipped, not taken for the end of the
    // formula.
    QTest::newRow("FORMULA text result after SHRFMLA") << workbookStream({},
        { { biff::Formula, formulaText }, { biff::ShrFmla, QByteArray(10, '\0') },
            { biff::String, B::u16(2) + '\0' + "ok" } })
                                                       << 1 << 1 << "ok";
    // A plain double in the result bytes is the cached number.
    QTest::newRow("FORMULA number") << one(
        biff::Formula, B::cell(0, 0) + B::f64(2.5) + B::u16(0) + B::u32(0) + B::u16(0))
                                    << 1 << 1 << "2.5";
    // Result kind 1 is a boolean; the third byte holds its value.
    QTest::newRow("FORMULA boolean") << one(biff::Formula,
        B::cell(0, 0) + QByteArray("\1\0\1\0\0\0\xff\xff", 8) + B::u16(0) + B::u32(0) + B::u16(0))
                                     << 1 << 1 << "TRUE";
    // Result kind 2 is an error; the third byte holds its code.
    QTest::newRow("FORMULA error") << one(biff::Formula,
        B::cell(0, 0) + QByteArray("\2\0\x17\0\0\0\xff\xff", 8) + B::u16(0) + B::u32(0) + B::u16(0))
                                   << 1 << 1 << "#REF!";
    // Result kind 3 is an empty text, with no STRING record following.
    QTest::newRow("FORMULA empty text") << one(biff::Formula,
        B::cell(0, 0) + QByteArray("\3\0\0\0\0\0\xff\xff", 8) + B::u16(0) + B::u32(0) + B::u16(0))
                                        << 1 << 1 << "";
    QTest::newRow("MULBLANK") << one(
        biff::MulBlank, B::u16(0) + B::u16(0) + B::u16(15) + B::u16(15) + B::u16(1))
                              << 1 << 2 << "";
    // Records a chart substream nested in the sheet holds are not cells.
    QTest::newRow("nested chart") << workbookStream({},
        { { biff::Bof, B::bof(biff::Chart) }, { biff::Number, B::cell(0, 0) + B::f64(9) }, { biff::Eof, {} },
            { biff::Number, B::cell(0, 1) + B::f64(1) } })
                                  << 1 << 1 << "<none>";
}

void TestXls::recordDecoding()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, value);
    WorkbookData data;
    Error error;
    QVERIFY2(readStream(stream, data, &error), qPrintable(error.message));
    QCOMPARE(text(data, 1, row, col), value);
}

void TestXls::sharedStringSplits()
{
    using B = Biff;
    // Three strings. The second starts compressed in the SST record and goes on
    // in a CONTINUE as two-byte characters; the third is rich text whose runs
    // are split by the next CONTINUE; a header at the very end of a record has
    // its characters in the next one, after an option byte.
    QByteArray sst = B::u32(4) + B::u32(4);
    // Both counts are 4. The first string, "ab", has count 2 and option 0, one byte per character.
    sst += B::u16(2) + '\0' + "ab";
    // The second string announces 4 characters but this record holds only two of them.
    sst += B::u16(4) + '\0' + "cd";
    // The CONTINUE begins with a new option byte, 0x01, and the remaining two characters follow as
    // two bytes each.
    QByteArray cont1 = QByteArray("\x01", 1) + QByteArray("\x2d\x4e\xe9\x00", 4);
    // Third string: count 3, option 0x08 (rich text), two formatting runs, the characters, one
    // full 4-byte run, then only the first half of the second run.
    cont1 += B::u16(3) + '\x08' + B::u16(2) + "xyz" + B::u32(0) + B::u16(1);
    // The rest of the second run comes first, with no option byte, because runs are not
    // characters. The fourth string's header, count 1 and option 0, then closes the record.
    QByteArray cont2 = B::u16(5) + B::u16(1) + '\0';
    // The fourth string's characters open the next CONTINUE after their own option byte.
    QByteArray cont3 = QByteArray("\x00", 1) + "q";
    QList<QPair<quint16, QByteArray>> globals { { biff::Sst, sst }, { biff::Continue, cont1 },
        { biff::Continue, cont2 }, { biff::Continue, cont3 } };
    QList<QPair<quint16, QByteArray>> cells;
    // LABELSST cells A1 to A4 point at strings 0 to 3 in order.
    for (int i = 0; i < 4; ++i)
        cells.append({ biff::LabelSst, B::cell(quint32(i), 0) + B::u32(quint32(i)) });
    WorkbookData data;
    Error error;
    QVERIFY2(readStream(workbookStream(globals, cells), data, &error), qPrintable(error.message));
    QCOMPARE(text(data, 1, 1, 1), QStringLiteral("ab"));
    QCOMPARE(text(data, 1, 2, 1), QString::fromUtf8("cd中é"));
    QCOMPARE(text(data, 1, 3, 1), QStringLiteral("xyz"));
    QCOMPARE(text(data, 1, 4, 1), QStringLiteral("q"));
}

void TestXls::usedRangeFromCells()
{
    using B = Biff;
    // DIMENSIONS claims the whole sheet; a number and a formatted blank are there.
    const QByteArray stream = workbookStream({},
        { { biff::Dimensions, B::u32(0) + B::u32(65536) + B::u16(0) + B::u16(256) + B::u16(0) },
            { biff::Number, B::cell(2, 4) + B::f64(1) }, { biff::Blank, B::cell(6, 1) } });
    WorkbookData data;
    Error error;
    QVERIFY2(readStream(stream, data, &error), qPrintable(error.message));
    // Only the number and the blank are cells; DIMENSIONS adds none.
    QCOMPARE(data.sheets[0].cells.size(), size_t(2));
    QCOMPARE(data.sheets[0].lastRow(), 3); // blank cells do not extend the used range
    // The number lies in zero-based column 4, so the last column is 5. The blank in column 1 would
    // not raise it in any case.
    QCOMPARE(data.sheets[0].lastColumn(), 5);
}

void TestXls::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    using B = Biff;
    // A stream holding only an Excel 5.0/95 globals BOF ends before any EOF.
    QTest::newRow("BIFF5 globals cut short") << (Biff().rec(biff::Bof, B::bof(biff::Globals, 0x0500)).data())
                                             << int(ErrorCode::Damaged) << "ends before";
    // A FILEPASS in Excel 5.0/95 globals is refused as an unsupported format.
    QTest::newRow("BIFF5 password") << biff5Stream({ { biff::FilePass, B::u16(0x1234) + B::u16(0x5678) } }, {})
                                    << int(ErrorCode::UnsupportedFormat) << "Excel 5.0/95 workbook protected";
    // An Excel 4.0 BOF whose type is a workbook of several sheets is refused by name.
    QTest::newRow("Excel 4.0 workbook")
        << (Biff().rec(biff::Bof4, B::u16(0) + B::u16(biff::Workbook4) + B::u16(0)).rec(biff::Eof, {}).data())
        << int(ErrorCode::UnsupportedFormat) << "Excel 4.0 workbook (several sheets";
    QTest::newRow("Excel 3.0 chart")
        << (Biff().rec(biff::Bof3, B::u16(0) + B::u16(biff::Chart) + B::u16(0)).rec(biff::Eof, {}).data())
        << int(ErrorCode::UnsupportedFormat) << "Excel 3.0 chart";
    // An Excel 2.x BOF whose type field the reader does not take for a worksheet counts as
    // damaged.
    QTest::newRow("Excel 2.x worksheet of no kind")
        << (Biff().rec(biff::Bof2, B::u16(2) + B::u16(0x0077)).rec(biff::Eof, {}).data())
        << int(ErrorCode::Damaged) << "does not start with a worksheet";
    QTest::newRow("no BOF") << QByteArray(64, 'x') << int(ErrorCode::NotAWorkbook) << "not a workbook";
    // A FILEPASS whose first field is 0 is refused as unsupported, with XOR in the message.
    QTest::newRow("XOR obfuscation") << workbookStream(
        { { biff::FilePass, B::u16(0) + B::u16(0x1234) + B::u16(0x5678) } }, {})
                                     << int(ErrorCode::UnsupportedFormat) << "XOR";
    // A FILEPASS of type 1 whose body is too short for its header is refused as truncated.
    QTest::newRow("truncated FILEPASS")
        << workbookStream({ { biff::FilePass, B::u16(1) + B::u16(1) + B::u16(1) } }, {})
        << int(ErrorCode::UnsupportedFormat) << "truncated";
    // A column in a record beyond the 256 columns a sheet has; zero-based 300 is reported as
    // column 301.
    QTest::newRow("column beyond 256")
        << workbookStream({}, { { biff::Number, B::cell(0, 300) + B::f64(1) } }) << int(ErrorCode::Damaged)
        << "column 301";
    // The .xlsx reader refuses the same fault: the cell would show nothing.
    QTest::newRow("LABELSST beyond the table")
        << workbookStream({}, { { biff::LabelSst, B::cell(0, 0) + B::u32(99) } }) << int(ErrorCode::Damaged)
        << "refers to shared string 99, but the table holds 0";
    // A string of the table that cannot be read: the cell that refers to it, or
    // past it, names the damaged table, not an index past a short one.
    const auto damagedTable = [](const QByteArray &first) {
        return workbookStream({ { biff::Sst, B::u32(27) + B::u32(27) + first + B::u16(2) + '\0' + "cd" } },
            { { biff::LabelSst, B::cell(0, 0) + B::u32(0) } });
    };
    const QString tableSays = QStringLiteral("damaged: shared string table: string 0 (of the 27 it announces) cannot "
                                             "be read, nor any after it; the cell in row 1, column 1 of ");
    // 65535 formatting runs of four bytes each cannot fit in the record, so string 0 cannot be
    // read.
    QTest::newRow("SST rich-run count 65535")
        << damagedTable(B::u16(2) + '\x08' + B::u16(0xFFFF) + "ab") << int(ErrorCode::Damaged) << tableSays;
    // A phonetic block claiming 0xFFFFFFFF bytes cannot be read either.
    QTest::newRow("SST phonetic block of 0xFFFFFFFF bytes")
        << damagedTable(B::u16(2) + '\x04' + B::u32(0xFFFFFFFF) + "ab") << int(ErrorCode::Damaged) << tableSays;
    // A wide string of two characters with only three bytes of data.
    QTest::newRow("SST half a UTF-16 character")
        << workbookStream({ { biff::Sst, B::u32(27) + B::u32(27) + B::u16(2) + '\x01' + QByteArray("a\0b", 3) } },
               { { biff::LabelSst, B::cell(0, 0) + B::u32(0) } })
        << int(ErrorCode::Damaged) << tableSays;
    // MULRK starting at zero-based column 255 with two values reaches 256, reported 1-based as
    // column 257.
    QTest::newRow("MULRK past column 256") << workbookStream({},
        { { biff::MulRk,
            B::u16(0) + B::u16(255) + B::u16(15) + B::u32(2) + B::u16(15) + B::u32(2) + B::u16(256) } })
                                           << int(ErrorCode::Damaged) << "column 257";
    // An empty sheet, used for the position test below.
    QByteArray badSheet = workbookStream({}, {});
    QByteArray wrongPos = badSheet;
    // The sheet entry's position points past the end of the stream.
    const qint64 entry = wrongPos.indexOf(QByteArray("\x85\x00", 2));
    // Overwrites the entry's position field, four bytes after its header start, with an offset far
    // past the end.
    biff::put32(reinterpret_cast<uchar *>(wrongPos.data()) + entry + 4, 0x7FFFFFF0);
    QTest::newRow("sheet beyond the stream") << wrongPos << int(ErrorCode::Damaged) << "beyond the end";
    // Two sheet entries on the same records.
    QByteArray twice = workbookStream(
        { { biff::BoundSheet, B::u32(0) + QByteArray("\0\0", 2) + QByteArray("\x02\x00", 2) + "S0" } },
        { { biff::Number, B::cell(0, 0) + B::f64(1) } });
    {
        const auto *p = reinterpret_cast<const uchar *>(twice.constData());
        qint64 sheetBof = -1;
        // The scan starts after the globals BOF, so the first BOF it meets is the worksheet's.
        for (qint64 pos = 4 + biff::u16(p + 2); pos + 4 <= twice.size(); pos += 4 + biff::u16(p + pos + 2)) {
            if (biff::u16(p + pos) == biff::Bof) {
                sheetBof = pos;
                break;
            }
        }
        // Every sheet entry before that BOF is pointed at it, so S0 and S1 share one substream.
        for (qint64 pos = 0; pos + 4 <= sheetBof; pos += 4 + biff::u16(p + pos + 2)) {
            if (biff::u16(p + pos) == biff::BoundSheet)
                biff::put32(reinterpret_cast<uchar *>(twice.data()) + pos + 4, quint32(sheetBof));
        }
    }
    QTest::newRow("two sheets on one set of records")
        << twice << int(ErrorCode::Damaged) << "shares its records";
    QByteArray noEof = workbookStream({}, {});
    // Cutting the stream where the sheet entry begins drops the entry and the globals EOF with it.
    noEof.truncate(noEof.indexOf(QByteArray("\x85\x00", 2)));
    QTest::newRow("globals cut short") << noEof << int(ErrorCode::Damaged) << "ends before";
    // Counts that promise far more than the bytes hold.
    QTest::newRow("SST count lies") << workbookStream(
        { { biff::Sst, B::u32(0xFFFFFFFF) + B::u32(0xFFFFFFFF) + B::u16(0xFFFF) + '\1' + "ab" } }, {})
                                    << int(ErrorCode::None) << "";
}

void TestXls::damagedStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, code);
    QFETCH(QString, says);
    WorkbookData data;
    Error error;
    // The password callback refuses. For the FILEPASS rows the outcome then depends on the header,
    // not on an answer.
    const bool ok = readStream(stream, data, &error, [](QString *) { return false; });
    QCOMPARE(int(error.code), code);
    // Success is expected exactly for the rows whose code is None.
    QCOMPARE(ok, code == int(ErrorCode::None));
    QVERIFY2(error.message.contains(says), qPrintable(error.message));
}

void TestXls::saveRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QString>("value");
    // plain.xls: xlwt writes one record per cell; formulas.xls: LibreOffice
    // writes MULRK/MULBLANK, INDEX/DBCELL row blocks and formula records.
    QTest::newRow("replace text") << "plain.xls" << 1 << 2 << 2 << true << "Neuer Name";
    // Replaces a number cell with a text that has non-Latin characters, so the text must go into
    // the string table as two-byte characters.
    QTest::newRow("replace number by text")
        << "plain.xls" << 1 << 2 << 3 << true << QString::fromUtf8("€ 5 中");
    QTest::newRow("replace text by number") << "plain.xls" << 1 << 1 << 1 << false << "42.5";
    QTest::newRow("new cell in existing row") << "plain.xls" << 1 << 2 << 20 << true << "new";
    QTest::newRow("new cell in new row") << "plain.xls" << 1 << 15 << 3 << false << "-1";
    // A cell far past the used range, so the sheet's dimensions and row blocks must grow to hold
    // it.
    QTest::newRow("new cell past the used range") << "plain.xls" << 1 << 300 << 30 << true << "last";
    QTest::newRow("cell of an empty sheet") << "plain.xls" << 3 << 1 << 1 << true << "first";
    QTest::newRow("formula cell") << "formulas.xls" << 1 << 3 << 2 << false << "7";
    QTest::newRow("text formula cell") << "formulas.xls" << 1 << 3 << 3 << true << "plain now";
    // Editing a cell that anchors a shared formula; checkOffsets then confirms every formula that
    // refers to an anchor still finds one.
    QTest::newRow("first cell of a shared formula") << "formulas.xls" << 1 << 2 << 2 << true << "anchor gone";
    QTest::newRow("two first cells of shared formulas") << "formulas.xls" << 1 << 2 << 3 << false << "12";
    QTest::newRow("value in a row block") << "formulas.xls" << 1 << 40 << 1 << false << "0.5";
    QTest::newRow("new cell before a block") << "formulas.xls" << 1 << 70 << 7 << true << "side";
    // 20000 + 5000 characters make a string far longer than one record, so it must be continued
    // across CONTINUE records.
    QTest::newRow("long text") << "formulas.xls" << 2 << 5 << 1 << true
                               << QString(20000, u'ö') + QString(5000, u'中');
    QTest::newRow("encrypted RC4") << "encrypted_rc4.xls" << 1 << 2 << 1 << true << "geheim";
    QTest::newRow("encrypted CryptoAPI") << "encrypted_cryptoapi.xls" << 1 << 100 << 2 << false << "3.25";
}

void TestXls::saveRoundTrip()
{
    QFETCH(QString, file);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, isText);
    QFETCH(QString, value);
    const QByteArray original = readAll(fixture(file));
    QVERIFY(!original.isEmpty());

    XlsBackend backend;
    const ReadContext context = secretContext();
    WorkbookData data;
    Error error;
    QVERIFY2(backend.read(original, context, data, &error), qPrintable(error.message));
    // A copy taken before the edits, used to check that every other cell comes back unchanged.
    const WorkbookData before = data;
    setEdit(data, sheet, row, col, isText ? textEdit(value) : numberEdit(value.toDouble()));
    // A second edit in the same sheet, on another record kind.
    setEdit(data, sheet, row, col + 1, numberEdit(1e6));
    QByteArray saved;
    QVERIFY2(backend.write(original, data, &saved, &error), qPrintable(error.message));

    XlsBackend again;
    WorkbookData reread;
    QVERIFY2(again.read(saved, context, reread, &error), qPrintable(error.message));
    // An encrypted input must be saved encrypted, and a plain one plain.
    QCOMPARE(again.isEncrypted(), backend.isEncrypted());
    QCOMPARE(text(reread, sheet, row, col), value);
    QCOMPARE(text(reread, sheet, row, col + 1), QStringLiteral("1000000"));
    // Every other cell is as it was, with its style.
    for (size_t s = 0; s < before.sheets.size(); ++s) {
        for (const Cell &c : before.sheets[s].cells) {
            // The two edited cells are skipped; every other cell must keep its place, style, flags
            // and text.
            if (int(s) + 1 == sheet && int(c.row) == row && (int(c.col) == col || int(c.col) == col + 1))
                continue;
            const Cell *now = reread.sheets[s].find(int(c.row), int(c.col));
            QVERIFY2(now, qPrintable(QStringLiteral("cell %1,%2 lost").arg(c.row).arg(c.col)));
            QCOMPARE(now->style, c.style);
            QCOMPARE(now->flags, c.flags);
            QCOMPARE(text(reread, int(s) + 1, int(c.row), int(c.col)),
                text(before, int(s) + 1, int(c.row), int(c.col)));
        }
        // The cell count rises only on the edited sheet, and only by the cells the edits added to
        // data. For example, two new cells give before + 2, while two replaced cells give before +
        // 0.
        QCOMPARE(reread.sheets[s].cellCount(),
            before.sheets[s].cellCount()
                + (int(s) + 1 == sheet ? data.sheets[s].cellCount() - before.sheets[s].cellCount() : 0));
    }
    // The edited cell keeps the style it had.
    if (const Cell *old = before.sheets[size_t(sheet - 1)].find(row, col))
        QCOMPARE(reread.sheets[size_t(sheet - 1)].find(row, col)->style, old->style);

    // The positions of an encrypted stream cannot be walked without decrypting it, so they are
    // checked only for plain files.
    if (!backend.isEncrypted()) {
        QByteArray stream;
        QString name;
        QVERIFY(XlsOleFile::readWorkbookStream(saved, &stream, &name, &error));
        const QString problem = checkOffsets(stream);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestXls::saveCellKinds_data()
{
    using B = Biff;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("neighbours"); // texts of (row, col - 1) and (row, col + 1) after saving
    // Row 1: MULRK over columns B-E (7, 8, 9, 10); row 2: MULBLANK over B-D;
    // row 3: a text in A from the shared string table.
    QByteArray mulrk = B::u16(0) + B::u16(1);
    // MULRK: row 0, first column 1, four (XF, RK) pairs for 7 to 10, then last column 4. That
    // covers B1 to E1.
    for (quint32 v : { 7u, 8u, 9u, 10u })
        mulrk += B::u16(15) + B::u32((v << 2) | 2);
    mulrk += B::u16(4);
    // DIMENSIONS covers rows 0 to 3 and columns 0 to 5. MULBLANK fills B2 to D2, and LABELSST puts
    // string 0, "old", in A3.
    const QByteArray withSst
        = workbookStream({ { biff::Sst, B::u32(1) + B::u32(1) + B::u16(3) + '\0' + "old" } },
            { { biff::Dimensions, B::u32(0) + B::u32(3) + B::u16(0) + B::u16(5) + B::u16(0) },
                { biff::MulRk, mulrk },
                { biff::MulBlank, B::u16(1) + B::u16(1) + B::u16(15) + B::u16(15) + B::u16(15) + B::u16(3) },
                { biff::LabelSst, B::cell(2, 0) + B::u32(0) } });
    const int number = int(CellKind::Number), text = int(CellKind::String), boolean = int(CellKind::Boolean),
              err = int(CellKind::Error), blank = int(CellKind::Blank);
    // The value changes in the middle of a MULRK and both neighbours keep their values, so the
    // writer must split the record around the edit.
    QTest::newRow("MULRK middle") << withSst << 1 << 3 << number << "2.5"
                                  << "7|9";
    QTest::newRow("MULRK first") << withSst << 1 << 2 << text << "head"
                                 << "<none>|8";
    QTest::newRow("MULRK last") << withSst << 1 << 5 << boolean << "TRUE"
                                << "9|<none>";
    QTest::newRow("MULRK second of four") << withSst << 1 << 3 << err << "#N/A"
                                          << "7|9";
    QTest::newRow("MULBLANK middle") << withSst << 2 << 3 << text << "filled"
                                     << "|";
    // A text replaced by a blank still counts as a cell and reads back as an empty string.
    QTest::newRow("cleared text") << withSst << 3 << 1 << blank << ""
                                  << "<none>|<none>";
    QTest::newRow("new cell after the table") << withSst << 9 << 9 << number << "-4"
                                              << "<none>|<none>";
    QTest::newRow("new cell before the table") << withSst << 1 << 1 << text << "A1"
                                               << "<none>|7";
    // Without a shared string table the writer makes one.
    const QByteArray noSst = workbookStream({}, { { biff::Number, B::cell(0, 0) + B::f64(1) } });
    QTest::newRow("first text of the workbook") << noSst << 1 << 2 << text << "hello"
                                                << "1|<none>";
}

void TestXls::saveCellKinds()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, neighbours);
    // The stream is wrapped in a compound file because XlsBackend::read and write take whole
    // files.
    const QByteArray file = compoundFile(stream);
    XlsBackend backend;
    WorkbookData data;
    Error error;
    QVERIFY2(backend.read(file, {}, data, &error), qPrintable(error.message));
    CellEdit edit;
    edit.kind = CellKind(kind);
    // An error edit carries its text, such as #N/A. A boolean edit stores 1, which reads back as
    // TRUE.
    if (edit.kind == CellKind::String || edit.kind == CellKind::Error)
        edit.text = value;
    else if (edit.kind == CellKind::Boolean)
        edit.number = 1;
    else
        edit.number = value.toDouble();
    setEdit(data, 1, row, col, edit);
    QByteArray saved;
    QVERIFY2(backend.write(file, data, &saved, &error), qPrintable(error.message));
    XlsBackend again;
    WorkbookData reread;
    QVERIFY2(again.read(saved, {}, reread, &error), qPrintable(error.message));
    QCOMPARE(text(reread, 1, row, col), value);
    const QStringList around = neighbours.split(u'|');
    // Column 1 has no left neighbour, so the marker is compared directly rather than looking up
    // column 0.
    QCOMPARE(col > 1 ? text(reread, 1, row, col - 1) : QStringLiteral("<none>"), around[0]);
    QCOMPARE(text(reread, 1, row, col + 1), around[1]);
    // The number of cells read back equals the number in the edited data, so no cell was lost or
    // added by splitting records.
    QCOMPARE(reread.sheets[0].cellCount(), data.sheets[0].cellCount());
    const Cell *cell = reread.sheets[0].find(row, col);
    QVERIFY(cell);
    QCOMPARE(cell->style, quint32(15)); // the cell style, never a style record
}

// A cell whose XF is a style record (here one of percent format) is saved with the
// default cell style: a value typed into it takes that style at once, so that the
// cell shows before the save what the saved file shows.
void TestXls::styleRecordOfACellGivesWayWhenTyped()
{
    using B = Biff;
    // XF 0: a style record of format 9 (0%); the 16 usual XFs follow it (1 to 16).
    const QByteArray stream = workbookStream(
        { { biff::Xf, B::u16(0) + B::u16(9) + B::u16(0xFFF5) + QByteArray(14, '\0') } },
        { { biff::Number, B::cell(0, 0, 0) + B::f64(0.25) } });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("percent-style.xls"));
    QVERIFY(writeFile(path, compoundFile(stream)));
    Workbook book;
    Error error;
    // The cell A1 uses XF 0, the percent style record, so it shows the value as a percentage
    // before the edit.
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    book.setActiveSheet(1);
    QVERIFY2(book.setCellFromText(1, 1, QStringLiteral("0.5"), &error), qPrintable(error.message));
    // The text is taken before saving, to compare with what the saved file shows.
    const QString shown = book.cellText(1, 1, 1);
    QVERIFY2(book.save(&error), qPrintable(error.message));
    XlsBackend again;
    WorkbookData reread;
    QVERIFY2(again.read(readAll(path), {}, reread, &error), qPrintable(error.message));
    QCOMPARE(text(reread, 1, 1, 1), shown);
    QCOMPARE(shown, QStringLiteral("0.5"));
}

// A value typed into a cell, row or column whose style lies past the file's
// style records, or names a style record rather than a cell style, is saved with
// the default cell style: an index the file cannot resolve is never written.
void TestXls::saveWritesOnlyStylesTheFileHolds_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("cell of style 999") << 1 << 1;
    QTest::newRow("cell of a style record") << 2 << 1;
    QTest::newRow("column of style 999") << 3 << 3;
    QTest::newRow("row of style 999") << 5 << 2;
}

void TestXls::saveWritesOnlyStylesTheFileHolds()
{
    QFETCH(int, row);
    QFETCH(int, col);
    using B = Biff;
    // COLINFO gives column C (zero-based 2) XF 999. The ROW record gives row 5 (zero-based 4) XF
    // 999 in its last field. A1 names XF 999 and A2 names XF 0, a style record.
    const QByteArray stream = workbookStream({},
        { { biff::ColInfo, B::u16(2) + B::u16(2) + B::u16(2560) + B::u16(999) + B::u16(0) + B::u16(0) },
          { biff::Row, B::u16(4) + B::u16(0) + B::u16(0) + B::u16(255) + B::u16(0) + B::u16(0) + B::u16(0x0180)
                  + B::u16(999) },
          { biff::Number, B::cell(0, 0, 999) + B::f64(1) },
          { biff::Number, B::cell(1, 0, 0) + B::f64(2) } });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("styles.xls"));
    QVERIFY(writeFile(path, compoundFile(stream)));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    book.setActiveSheet(1);
    // Typing into C3 or B5 takes the column's or the row's style, which is also 999.
    QVERIFY2(book.setCellFromText(row, col, QStringLiteral("7"), &error), qPrintable(error.message));
    QCOMPARE(book.cellText(1, row, col), QStringLiteral("7"));
    QVERIFY2(book.save(&error), qPrintable(error.message));

    XlsBackend again;
    WorkbookData reread;
    QVERIFY2(again.read(readAll(path), {}, reread, &error), qPrintable(error.message));
    const Cell *cell = reread.sheets[0].find(row, col);
    QVERIFY(cell);
    QCOMPARE(text(reread, 1, row, col), QStringLiteral("7"));
    QCOMPARE(cell->style, quint32(15)); // the default cell style
    // The cells not typed into keep what the file gave them.
    QCOMPARE(reread.sheets[0].find(1, 1)->style, quint32(row == 1 && col == 1 ? 15 : 999));
    // Another reader opens the file once no cell names a style it lacks: only when
    // the typed cell was the one that did (the others keep theirs, as the file had it).
    if (row == 1 && col == 1)
        QCOMPARE(xlrdTexts(path, { { row, col } }), QStringLiteral("7.0\n"));
}

void TestXls::saveKeepsOtherStreams()
{
    // LibreOffice's encrypted file carries summary information and OLE streams.
    const QByteArray original = readAll(fixture(QStringLiteral("encrypted_rc4.xls")));
    XlsBackend backend;
    const ReadContext context = secretContext();
    Error error;
    QByteArray saved;
    QVERIFY2(editAndSave(backend, original, 1, 1, textEdit(QStringLiteral("changed")), &saved, &error),
        qPrintable(error.message));
    const auto before = oleStreams(original);
    const auto after = oleStreams(saved);
    // The encrypted fixture holds at least four streams, so there are several non-workbook streams
    // to compare.
    QVERIFY(before.size() >= 4);
    QCOMPARE(after.size(), before.size());
    for (const auto &[name, bytes] : before) {
        QVERIFY2(after.count(name), qPrintable(name));
        // Every stream but Workbook must come back byte for byte.
        if (name != QLatin1String("Workbook"))
            QVERIFY2(after.at(name) == bytes, qPrintable(name));
    }
    QVERIFY(after.at(QStringLiteral("Workbook")) != before.at(QStringLiteral("Workbook")));

    // Without edits the workbook stream comes back byte for byte.
    XlsBackend fresh;
    WorkbookData untouched;
    QVERIFY(fresh.read(original, context, untouched, &error));
    QVERIFY(fresh.write(original, untouched, &saved, &error));
    QVERIFY(oleStreams(saved) == before);
}

void TestXls::saveFillsStringTableRecords_data()
{
    using B = Biff;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("value");
    const QList<QPair<quint16, QByteArray>> cells { { biff::Number, B::cell(0, 0) + B::f64(1) } };
    // An SST with zero strings and an EXTSST of bucket size 8 with no buckets: a table whose
    // records hold only headers.
    const QByteArray emptyTable = compoundFile(
        workbookStream({ { biff::Sst, B::u32(0) + B::u32(0) }, { biff::ExtSst, B::u16(8) } }, cells));
    // The same cells with no string table at all.
    const QByteArray noTable = compoundFile(workbookStream({}, cells));
    QTest::newRow("empty table, short text") << emptyTable << "hello";
    QTest::newRow("empty table, text longer than a record") << emptyTable << QString(20000, u'ö');
    QTest::newRow("empty table, wide text longer than a record")
        << emptyTable << QString(6000, u'中') + QStringLiteral("end");
    QTest::newRow("no table, text longer than a record") << noTable << QString(9000, u'x');
    QTest::newRow("LibreOffice without a table, long text") << readAll(fixture(QStringLiteral("numbers.xls")))
                                                            << QString(9000, u'n');
    QTest::newRow("xlwt table without index, long text") << readAll(fixture(QStringLiteral("plain.xls")))
                                                         << QString(10000, u'y');
    QTest::newRow("LibreOffice table over several records")
        << readAll(fixture(QStringLiteral("formulas.xls"))) << QString(9000, u'z') + u'中';
}

// New strings fill the record the table ends in, then CONTINUE records, each
// to the limit: readers that take a record holding only the table's header
// for a damaged table (xlrd) read them.
void TestXls::saveFillsStringTableRecords()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, value);
    XlsBackend backend;
    WorkbookData data;
    Error error;
    QVERIFY2(backend.read(file, {}, data, &error), qPrintable(error.message));
    const QByteArray original = workbookStreamOf(file);
    // How many records the table spans before saving: 0 when there is no table.
    const int before = int(stringTableRecords(original).size());
    // Counts EXTSST records in the globals.
    auto indexes = [](const QByteArray &stream) {
        const auto records = globalRecords(stream);
        return std::count_if(
            records.begin(), records.end(), [](const auto &r) { return r.first == biff::ExtSst; });
    };
    // Two new texts in row 200, past every fixture's cells, so the strings are appended to the
    // table.
    setEdit(data, 1, 200, 2, textEdit(value));
    setEdit(data, 1, 200, 3, textEdit(QStringLiteral("second")));
    QByteArray saved;
    QVERIFY2(backend.write(file, data, &saved, &error), qPrintable(error.message));

    XlsBackend again;
    WorkbookData reread;
    QVERIFY2(again.read(saved, {}, reread, &error), qPrintable(error.message));
    QCOMPARE(text(reread, 1, 200, 2), value);
    QCOMPARE(text(reread, 1, 200, 3), QStringLiteral("second"));
    QCOMPARE(text(reread, 1, 1, 1), text(data, 1, 1, 1));

    const QByteArray stream = workbookStreamOf(saved);
    const QString problem = checkOffsets(stream); // the index points at the strings
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A file without a table gets exactly one EXTSST; otherwise the count stays as it was.
    QCOMPARE(indexes(stream), before == 0 ? 1 : indexes(original));
    const QList<int> lengths = stringTableRecords(stream);
    QVERIFY(lengths.size() >= std::max(1, before));
    // More than the 8 bytes of counts: the SST record itself holds string data.
    QVERIFY2(lengths.first() > 8, "the first string is not in the SST record");
    // From the record the old table ended in onward, every record but the last is filled to within
    // 4 bytes of the record limit.
    for (int i = std::max(0, before - 1); i + 1 < lengths.size(); ++i)
        QVERIFY2(lengths[i] >= biff::MaxRecordData - 4,
            qPrintable(QStringLiteral("record %1 of the table holds %2 bytes").arg(i).arg(lengths[i])));
    QVERIFY(lengths.last() <= biff::MaxRecordData);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.xls"));
    QVERIFY(writeFile(path, saved));
    // xlrd must read both new texts.
    QCOMPARE(xlrdTexts(path, { { 200, 2 }, { 200, 3 } }), value + QStringLiteral("\nsecond\n"));
}

void TestXls::saveMarksRecalculation_data()
{
    using B = Biff;
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("LibreOffice, with an engine mark") << readAll(fixture(QStringLiteral("formulas.xls")));
    QTest::newRow("xlwt, without one") << readAll(fixture(QStringLiteral("plain.xls")));
    QTest::newRow("LibreOffice, without strings") << readAll(fixture(QStringLiteral("numbers.xls")));
    QTest::newRow("without a string table")
        << compoundFile(workbookStream({}, { { biff::Number, B::cell(0, 0) + B::f64(1) } }));
}

// Formulas may depend on an edited cell: a saved edit tells the spreadsheet
// program to recalculate the workbook on opening it (RECALCID naming engine 0,
// before the pictures and the string table). Without an edit the file stays.
void TestXls::saveMarksRecalculation()
{
    QFETCH(QByteArray, file);
    QVERIFY(!file.isEmpty());
    XlsBackend backend;
    WorkbookData data;
    Error error;
    QVERIFY2(backend.read(file, {}, data, &error), qPrintable(error.message));
    QByteArray saved;
    QVERIFY2(backend.write(file, data, &saved, &error), qPrintable(error.message));
    // A write with no edits returns the input file unchanged.
    QVERIFY(saved == file);

    setEdit(data, 1, 150, 1, numberEdit(2));
    QVERIFY2(backend.write(file, data, &saved, &error), qPrintable(error.message));
    const QByteArray stream = workbookStreamOf(saved);
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    int marks = 0;
    qint64 mark = -1, lastSheet = -1, table = -1, index = -1;
    // Finds every RECALCID, the last sheet entry, and the first SST and EXTSST in the globals.
    for (const auto &[id, pos] : globalRecords(stream)) {
        if (id == biff::RecalcId) {
            ++marks;
            mark = pos;
        }
        if (id == biff::BoundSheet)
            lastSheet = pos;
        if (id == biff::Sst && table < 0)
            table = pos;
        if (id == biff::ExtSst && index < 0)
            index = pos;
    }
    // Exactly one mark, including in the fixture that already had one: the existing one is
    // replaced, not doubled.
    QCOMPARE(marks, 1);
    // The body is eight bytes, and its first field repeats the record id.
    QCOMPARE(int(biff::u16(p + mark + 2)), 8);
    QCOMPARE(int(biff::u16(p + mark + 4)), int(biff::RecalcId));
    // The last four bytes name engine 0.
    QCOMPARE(biff::u32(p + mark + 8), 0u);
    // The mark must come after the last sheet entry and before the string table and its index,
    // when they exist.
    QVERIFY(mark > lastSheet);
    QVERIFY(table < 0 || mark < table);
    QVERIFY(index < 0 || mark < index);
    const QString problem = checkOffsets(stream);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    XlsBackend again;
    WorkbookData reread;
    QVERIFY2(again.read(saved, {}, reread, &error), qPrintable(error.message));
    QCOMPARE(text(reread, 1, 150, 1), QStringLiteral("2"));

    // Through the workbook: an unedited save keeps the file byte for byte.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QVERIFY(writeFile(path, file));
    Workbook book;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    // The file on disk is still byte for byte the original after Workbook::save.
    QVERIFY(readAll(path) == file);
}

void TestXls::saveEncryptedStaysEncrypted_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("RC4") << "encrypted_rc4.xls";
    QTest::newRow("RC4 CryptoAPI") << "encrypted_cryptoapi.xls";
    QTest::newRow("RC4 CryptoAPI 40-bit") << "encrypted_cryptoapi40.xls";
}

void TestXls::saveEncryptedStaysEncrypted()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    const QByteArray original = readAll(fixture(file));
    XlsBackend backend;
    Error error;
    QByteArray saved;
    QVERIFY2(
        editAndSave(backend, original, 5, 3, textEdit(QStringLiteral("edited in place")), &saved, &error),
        qPrintable(error.message));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(saved);
    out.close();

    WorkbookData cancelled;
    // With no password the provider returns false, so the read ends as PasswordCancelled. This
    // shows the saved file still asks for one.
    QVERIFY(!readFile(path, cancelled, &error));
    QCOMPARE(error.code, ErrorCode::PasswordCancelled);
    WorkbookData reread;
    QVERIFY2(readFile(path, reread, &error, QStringLiteral("secret")), qPrintable(error.message));
    QCOMPARE(text(reread, 1, 5, 3), QStringLiteral("edited in place"));

    // An independent implementation decrypts what was written.
    const PythonRun check = runPython(QStringLiteral("import io,sys,msoffcrypto\n"
                                                     "f=msoffcrypto.OfficeFile(open(sys.argv[1],'rb'))\n"
                                                     "f.load_key(password='secret')\n"
                                                     "print(f.is_encrypted())\n"),
        { path });
    QVERIFY2(check.ok(), qPrintable(check.failure()));
    QCOMPARE(check.output.trimmed(), QByteArray("True"));
}

void TestXls::saveRefusesFormula()
{
    const QByteArray original = readAll(fixture(QStringLiteral("plain.xls")));
    XlsBackend backend;
    WorkbookData data;
    Error error;
    QVERIFY(backend.read(original, {}, data, &error));
    CellEdit formula;
    formula.kind = CellKind::String;
    formula.text = QStringLiteral("A1+1");
    // A formula edit; the writer refuses it at save time.
    formula.formula = true;
    setEdit(data, 1, 3, 3, formula);
    QByteArray saved;
    QVERIFY(!backend.write(original, data, &saved, &error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(QLatin1String("formula")), qPrintable(error.message));
    // The message names the cell 1-based, row 3, column 3.
    QVERIFY(error.message.contains(QLatin1String("row 3, column 3")));
}

void TestXls::saveRefusesOverlappingSheets()
{
    using B = Biff;
    // The second sheet's records lie inside the first sheet's substream.
    Biff g;
    g.rec(biff::Bof, B::bof(biff::Globals));
    for (int i = 0; i < 16; ++i)
        g.rec(biff::Xf, B::u16(0) + B::u16(0) + B::u16(i < 15 ? 0xFFF5 : 0x0001) + QByteArray(14, '\0'));
    // Sheet S1's BOF is placed first, and S2's whole substream is then nested before S1's EOF.
    const qint64 first = g.size();
    g.rec(biff::BoundSheet, B::u32(0) + QByteArray("\0\0\x02\x00", 4) + "S1");
    const qint64 second = g.size();
    g.rec(biff::BoundSheet, B::u32(0) + QByteArray("\0\0\x02\x00", 4) + "S2");
    g.rec(biff::Eof, {});
    const qint64 outer = g.size();
    g.rec(biff::Bof, B::bof(biff::Worksheet)).rec(biff::Number, B::cell(0, 0) + B::f64(1));
    const qint64 inner = g.size();
    g.rec(biff::Bof, B::bof(biff::Worksheet)).rec(biff::Number, B::cell(0, 0) + B::f64(2)).rec(biff::Eof, {});
    g.rec(biff::Eof, {});
    // Each entry points at its own BOF: S1 at the outer one, S2 at the inner one.
    biff::put32(reinterpret_cast<uchar *>(g.data().data()) + first + 4, quint32(outer));
    biff::put32(reinterpret_cast<uchar *>(g.data().data()) + second + 4, quint32(inner));
    const QByteArray file = compoundFile(g.data());

    XlsBackend backend;
    WorkbookData data;
    Error error;
    // Reading accepts the nesting and gives each sheet its own A1. Only the write refuses it.
    QVERIFY2(backend.read(file, {}, data, &error), qPrintable(error.message));
    QCOMPARE(text(data, 1, 1, 1), QStringLiteral("1"));
    QCOMPARE(text(data, 2, 1, 1), QStringLiteral("2"));
    setEdit(data, 1, 1, 1, numberEdit(10));
    setEdit(data, 2, 1, 1, numberEdit(20));
    QByteArray saved;
    QVERIFY(!backend.write(file, data, &saved, &error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(QLatin1String("overlap")), qPrintable(error.message));
}

void TestXls::saveRefusesCellsOutOfOrder_data()
{
    using B = Biff;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("shown"); // before the edit
    // The reader takes the last record of a cell; the writer replaced the first one
    // it met, and the old value came back when the file was read again.
    QTest::newRow("a cell given twice") << compoundFile(workbookStream({},
        { { biff::Number, B::cell(0, 0) + B::f64(1) }, { biff::Number, B::cell(0, 0) + B::f64(2) } }))
                                        << 1 << 1 << "2";
    // Row 5 is stored before row 3.
    QTest::newRow("rows out of order") << compoundFile(workbookStream({},
        { { biff::Number, B::cell(4, 0) + B::f64(5) }, { biff::Number, B::cell(2, 0) + B::f64(3) } }))
                                       << 3 << 1 << "3";
}

void TestXls::saveRefusesCellsOutOfOrder()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, shown);
    XlsBackend backend;
    WorkbookData data;
    Error error;
    QVERIFY2(backend.read(file, {}, data, &error), qPrintable(error.message));
    QCOMPARE(text(data, 1, row, col), shown);
    setEdit(data, 1, row, col, numberEdit(10));
    QByteArray saved;
    // If the write succeeds the test still fails, and the message reports what the edited cell
    // reads back.
    if (backend.write(file, data, &saved, &error)) {
        XlsBackend again;
        WorkbookData reread;
        QVERIFY2(again.read(saved, {}, reread, &error), qPrintable(error.message));
        QFAIL(qPrintable(QStringLiteral("saved; the cell reads back \"%1\"").arg(text(reread, 1, row, col))));
    }
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    // The refusal must come as WriteFailed with this wording.
    QVERIFY2(error.message.contains(QLatin1String("not stored in row and column order")), qPrintable(error.message));
}

namespace {
// A writable copy of a fixture under another name.
QString copyFixture(const QTemporaryDir &dir, const QString &fixtureName, const QString &as)
{
    const QString path = dir.filePath(as);
    // QFile::copy does not overwrite an existing file, and the result is not checked; each test
    // uses a fresh temporary directory.
    QFile::copy(fixture(fixtureName), path);
    // The copy is made writable by its owner, so later saves can replace it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
} // namespace

void TestXls::workbookOpensAndSavesXls()
{
    QTemporaryDir dir;
    // The format comes from the content: this .xls is named .xlsx.
    const QString path = copyFixture(dir, QStringLiteral("plain.xls"), QStringLiteral("catalogue.xlsx"));
    {
        Workbook book;
        Error error;
        QVERIFY2(book.open(path, &error), qPrintable(error.message));
        QCOMPARE(book.sheetCount(), 3);
        QCOMPARE(book.activeSheet(), 2);
        // Row 2, column 3 of sheet 1, shown with its thousands separator format.
        QCOMPARE(book.cellText(1, 2, 3), QStringLiteral("1,234.50"));
        QVERIFY(book.setActiveSheet(1));
        QVERIFY(book.setCellFromText(2, 2, QStringLiteral("Stuhl, Eiche"), &error));
        QVERIFY(book.setCellFromText(2, 3, QStringLiteral("99.5"), &error));
        QVERIFY(book.setCellFromText(30, 1, QStringLiteral("new row"), &error));
        // A text that starts with U+FEFF must keep that character through the save.
        QVERIFY(book.setCellFromText(31, 1, QStringLiteral("\uFEFFBOM dentro"), &error));
        QVERIFY2(book.save(&error), qPrintable(error.message));
        QVERIFY(!book.isModified());
    }
    Workbook again;
    Error error;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 2), QStringLiteral("Stuhl, Eiche"));
    // The number typed into the formatted cell keeps the cell's format, so 99.5 shows as 99.50.
    QCOMPARE(again.cellText(1, 2, 3), QStringLiteral("99.50")); // keeps its "#,##0.00"
    QCOMPARE(again.cellText(1, 30, 1), QStringLiteral("new row"));
    QCOMPARE(again.cellText(1, 31, 1), QStringLiteral("\uFEFFBOM dentro"));
    QCOMPARE(again.cellText(1, 3, 2), QString::fromUtf8("日本語テキスト"));
    // The new text in row 31 extends the row count to 31.
    QCOMPARE(again.rowCount(1), 31);
}

void TestXls::workbookEncryptedXls()
{
    QTemporaryDir dir;
    const QString path
        = copyFixture(dir, QStringLiteral("encrypted_cryptoapi.xls"), QStringLiteral("book.xls"));
    int asked = 0;
    // Counts prompts, to show the file is still encrypted after saving.
    auto provider = [&asked](QString *pw) {
        *pw = QStringLiteral("secret");
        ++asked;
        return true;
    };
    {
        Workbook book;
        book.setPasswordProvider(provider);
        Error error;
        QVERIFY2(book.open(path, &error), qPrintable(error.message));
        QCOMPARE(asked, 1);
        QVERIFY(book.setCellFromText(7, 1, QStringLiteral("0.25"), &error));
        QVERIFY2(book.save(&error), qPrintable(error.message));
    }
    Workbook again;
    again.setPasswordProvider(provider);
    Error error;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    // Reopening prompts a second time, so the saved file is still encrypted.
    QCOMPARE(asked, 2); // still protected
    QCOMPARE(again.cellText(1, 7, 1), QStringLiteral("0.25"));
}

void TestXls::workbookTypedFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlwt") << "plain.xls";
    QTest::newRow("LibreOffice, string table index") << "formulas.xls";
}

void TestXls::workbookTypedFormats()
{
    // A typed date or percentage gets a style of its own; saving appends it to
    // the file's styles, so the cell shows the same after reopening.
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = copyFixture(dir, file, QStringLiteral("book.xls"));
    QStringList shown;
    const QStringList typed { QStringLiteral("2024-03-15"), QStringLiteral("12.5%"), QStringLiteral("text"),
        QStringLiteral("08:45"), QStringLiteral("6:00 PM"), QStringLiteral("1,234.5"), QStringLiteral("2.5e3") };
    {
        Workbook book;
        Error error;
        QVERIFY2(book.open(path, &error), qPrintable(error.message));
        QVERIFY(book.setActiveSheet(1));
        for (int i = 0; i < typed.size(); ++i) {
            // Each typed text goes to column B from row 60 down, on the active sheet 1. The shown
            // text is captured right after typing.
            QVERIFY(book.setCellFromText(60 + i, 2, typed[i], &error));
            shown << book.cellText(60 + i, 2);
        }
        QVERIFY2(book.save(&error), qPrintable(error.message));
    }
    // 45366 is the 1900-system serial of 2024-03-15; showing it would mean the date style was
    // lost.
    QVERIFY(shown[0] != QLatin1String("45366")); // shown as a date, not a serial
    QCOMPARE(shown[4], QStringLiteral("6:00 PM"));
    QCOMPARE(shown[5], QStringLiteral("1,234.50"));
    // 2.5e3 is shown in scientific format with two decimals.
    QCOMPARE(shown[6], QStringLiteral("2.50E+03"));
    Workbook again;
    Error error;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    for (int i = 0; i < typed.size(); ++i)
        QCOMPARE(again.cellText(1, 60 + i, 2), shown[i]);
    QByteArray stream;
    QString name;
    QVERIFY(XlsOleFile::readWorkbookStream(readAll(path), &stream, &name, &error));
    // The styles added by the save must leave the stored record positions valid.
    const QString problem = checkOffsets(stream);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestXls::workbookSavesTwice_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "plain.xls";
    QTest::newRow("RC4") << "encrypted_rc4.xls";
}

void TestXls::workbookSavesTwice()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = copyFixture(dir, file, QStringLiteral("book.xls"));
    auto provider = [](QString *pw) {
        *pw = QStringLiteral("secret");
        return true;
    };
    Workbook book;
    book.setPasswordProvider(provider);
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setActiveSheet(1));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("first save"), &error));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    // The second save starts from the file the first one wrote, so the writer must handle its own
    // output, encrypted or plain.
    QVERIFY(book.setCellFromText(3, 1, QStringLiteral("second save"), &error));
    QVERIFY(book.setCellFromText(50, 2, QStringLiteral("77"), &error));
    QVERIFY2(book.save(&error), qPrintable(error.message));

    Workbook again;
    again.setPasswordProvider(provider);
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("first save"));
    QCOMPARE(again.cellText(1, 3, 1), QStringLiteral("second save"));
    QCOMPARE(again.cellText(1, 50, 2), QStringLiteral("77"));
}

void TestXls::workbookFormulaSaveLeavesFileAlone_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why"); // in the message, besides the file's name
    QTest::newRow("formula") << "=C2*2" << "formula";
    // 40000 characters exceed the 32,767 a cell text may hold.
    QTest::newRow("text too long for a cell") << QString(40000, QLatin1Char('x')) << "32,767";
}

// What the save would refuse is refused as it is typed, and says which workbook it
// is about: a project may hold several whose sheets have the same names. The file
// is left as it was.
void TestXls::workbookFormulaSaveLeavesFileAlone()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = copyFixture(dir, QStringLiteral("plain.xls"), QStringLiteral("book.xls"));
    const QByteArray before = readAll(path);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setActiveSheet(1));
    // Formulas are refused with their own code, FormulaRefused. Over-long texts are refused as
    // WriteFailed, like a failed save.
    if (typed.startsWith(u'=')) {
        // Refused as it is typed: nothing is left for a save to write.
        const QString shown = book.cellText(3, 3);
        QVERIFY(!book.setCellFromText(3, 3, typed, &error));
        QCOMPARE(error.code, ErrorCode::FormulaRefused);
        QCOMPARE(book.cellText(3, 3), shown);
        QVERIFY(!book.isModified());
        QCOMPARE(readAll(path), before);
        return;
    }
    const QString shown = book.cellText(3, 3);
    QVERIFY(!book.setCellFromText(3, 3, typed, &error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(why), qPrintable(error.message));
    // The message opens with the file's name, so it can be told apart from another workbook with
    // the same sheet names.
    QVERIFY2(error.message.startsWith(QLatin1String("The file \"book.xls\": ")), qPrintable(error.message));
    QCOMPARE(book.cellText(3, 3), shown);
    QVERIFY(!book.isModified());
    QCOMPARE(readAll(path), before);
}

void TestXls::corpus()
{
    // The .xls files of the real-world workbooks in tests/fixtures/corpus: each is
    // read and its texts rendered, or refused with a reason.
    const QDir dir(QStringLiteral(CORPUS_FIXTURES));
    // Sorted by name, so the run order and log lines stay stable.
    const QStringList files = dir.entryList({ QStringLiteral("*.xls") }, QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= 30, qPrintable(QStringLiteral("%1 .xls files in %2").arg(files.size()).arg(dir.path())));
    int opened = 0;
    for (const QString &name : files) {
        WorkbookData data;
        Error error;
        // No password is given, so encrypted files in the corpus end as cancelled and count as
        // refused.
        if (readFile(dir.filePath(name), data, &error)) {
            ++opened;
            CellTextRenderer renderer(data);
            for (const SheetData &s : data.sheets) {
                SheetTexts texts;
                // Rendering every sheet checks that the renderer copes with each file's cells and
                // formats. Only success counts here; no text is compared.
                renderer.fill(s, texts);
            }
        } else {
            QVERIFY2(!error.message.isEmpty() && error.code != ErrorCode::None, qPrintable(name));
            qInfo("%s: %s", qPrintable(name), qPrintable(error.message));
            // Only old formats and truly broken files may be refused.
            if (!name.contains(QLatin1String("biff5")) && !name.startsWith(QLatin1String("too_small")))
                QVERIFY2(error.code == ErrorCode::UnsupportedFormat || error.code == ErrorCode::Damaged
                        || error.code == ErrorCode::NotAWorkbook,
                    qPrintable(name + QStringLiteral(": ") + error.message));
        }
    }
    // More than half of the corpus must open.
    QVERIFY(opened > files.size() / 2);
}

// Excel 5.0/95 and Excel 2.x-4.0 files made record by record
// (scripts/fixtures/xls/make_old_fixtures.py): the texts agree with LibreOffice's,
// but where Excel shows otherwise (tests/fixtures/oldxls-excel.tsv).
void TestXls::olderFormatsAgreeWithLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    // The number of sheets with expected texts. The Excel 5.0/95 fixture has four because its
    // chart and macro sheets are listed too.
    QTest::addColumn<int>("sheets"); // with texts to compare
    QTest::newRow("Excel 5.0/95, code page 1252") << "biff5" << 4;
    QTest::newRow("Excel 5.0/95, code page 1251, 1904 dates") << "biff5_1251_1904" << 1;
    QTest::newRow("Excel 4.0, code page 1250") << "biff4" << 1;
    QTest::newRow("Excel 3.0") << "biff3" << 1;
    QTest::newRow("Excel 2.x") << "biff2" << 1;
}

void TestXls::olderFormatsAgreeWithLibreOffice()
{
    QFETCH(QString, file);
    QFETCH(int, sheets);
    Workbook book;
    Error error;
    QVERIFY2(book.open(oldFixture(file + QStringLiteral(".xls")), &error), qPrintable(error.message));
    int compared = 0;
    const QStringList differences
        = ExpectedTexts::compare(book, QStringLiteral(OLDXLS_FIXTURES), file, &compared);
    // Every listed sheet must have been compared.
    QCOMPARE(compared, sheets);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
}

void TestXls::olderFormatsSheets()
{
    Workbook book;
    Error error;
    QVERIFY2(book.open(oldFixture(QStringLiteral("biff5.xls")), &error), qPrintable(error.message));
    // The chart and the macro sheet are tabs too, without cells.
    QCOMPARE(book.sheetCount(), 4);
    const QStringList names { book.sheetName(1), book.sheetName(2), book.sheetName(3), book.sheetName(4) };
    QCOMPARE(names, (QStringList { QString::fromUtf8("Données"), "Diagramm", "Makro", "Zweite" }));
    // The fourth tab is the one the file marks active.
    QCOMPARE(book.fileActiveSheet(), 4);
    QCOMPARE(book.rowCount(2), 0);
    QCOMPARE(book.rowCount(3), 0);
    QCOMPARE(book.cellText(1, 2, 2), QString::fromUtf8("Größe € café"));
    QCOMPARE(book.cellText(1, 2, 8), QStringLiteral("rich text")); // RSTRING
    QCOMPARE(book.cellText(1, 3, 4), QStringLiteral("from formula"));
    QCOMPARE(book.cellText(1, 4, 1), QStringLiteral("shown as written"));
    QVERIFY(!book.data().date1904);

    // The same Workbook object is reused; each open replaces what was loaded before.
    QVERIFY2(book.open(oldFixture(QStringLiteral("biff5_1251_1904.xls")), &error), qPrintable(error.message));
    QVERIFY(book.data().date1904);
    QCOMPARE(book.sheetName(1), QString::fromUtf8("Лист1"));
    QCOMPARE(book.cellText(1, 1, 1), QString::fromUtf8("Привет, мир"));
    QCOMPARE(book.cellText(1, 2, 1), QStringLiteral("1904-01-01"));

    // An Excel 2.x-4.0 file is one sheet, named after the file.
    QVERIFY2(book.open(oldFixture(QStringLiteral("biff4.xls")), &error), qPrintable(error.message));
    QCOMPARE(book.sheetCount(), 1);
    QCOMPARE(book.sheetName(1), QStringLiteral("biff4"));
    QCOMPARE(book.cellText(1, 1, 1), QString::fromUtf8("Łódź"));

    // An Excel 4.0 workbook is refused by name.
    QVERIFY(!book.open(oldFixture(QStringLiteral("biff4_workbook.xls")), &error));
    QCOMPARE(error.code, ErrorCode::UnsupportedFormat);
    QVERIFY2(error.message.contains(QLatin1String("biff4_workbook.xls"))
            && error.message.contains(QLatin1String("Excel 4.0 workbook")),
        qPrintable(error.message));
}

void TestXls::olderFormatsRefuseSaving_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::newRow("Excel 5.0/95") << "biff5.xls" << "an Excel 5.0/95 workbook";
    QTest::newRow("Excel 4.0") << "biff4.xls" << "an Excel 4.0 worksheet";
    QTest::newRow("Excel 3.0") << "biff3.xls" << "an Excel 3.0 worksheet";
    QTest::newRow("Excel 2.x") << "biff2.xls" << "an Excel 2.x worksheet";
}

void TestXls::olderFormatsRefuseSaving()
{
    QFETCH(QString, file);
    QFETCH(QString, format);
    QTemporaryDir dir;
    // The path is relative to the .xls fixtures directory, which reaches the older-format fixtures
    // one level up.
    const QString path = copyFixture(dir, QStringLiteral("../oldxls/") + file, file);
    const QByteArray before = readAll(path);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // Refused as it is typed, with the reason the save gives: no save fails for it.
    QVERIFY(!book.setCellFromText(1, 1, QStringLiteral("changed"), &error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    const QString typing = error.message;
    QVERIFY(!book.isModified());
    QVERIFY(!book.save(&error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    // Both the typing refusal and the save refusal must name the file and its format and suggest
    // saving as .xls or .xlsx.
    for (const QString &message : { typing, error.message })
        QVERIFY2(message.contains(file) && message.contains(format)
                && message.contains(QLatin1String("save the workbook as .xls (Excel 97-2003) or .xlsx")),
            qPrintable(message));
    QCOMPARE(readAll(path), before);
    // The directory holds only the copied file: the refused save left nothing behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { file }); // no stray temp file
}

// Excel 2.x: without XF records a cell names its number format; with them it
// names its XF, through an IXFE record when the index does not fit in six bits.
void TestXls::biff2CellFormats()
{
    using B = Biff;
    // An Excel 2.x cell header: row, column, a byte holding the XF index, a byte holding the
    // number format index, and a third byte of zero.
    auto cell = [](quint32 row, quint32 col, quint8 xf, quint8 format) -> QByteArray {
        return B::u16(row) + B::u16(col) + QByteArray(1, char(xf)) + QByteArray(1, char(format)) + '\0';
    };
    // The three FORMAT records get indexes 0, 1 and 2 in order: General, 0.00 and yyyy-mm-dd.
    auto stream = [](bool withXfs, const QList<QPair<quint16, QByteArray>> &cells) -> QByteArray {
        Biff b;
        b.rec(biff::Bof2, B::u16(2) + B::u16(biff::Worksheet));
        for (const char *code : { "General", "0.00", "yyyy-mm-dd" })
            b.rec(biff::Format2, QByteArray(1, char(qstrlen(code))) + code);
        // 66 XFs: number 64 shows dates, number 65 two decimals, the rest General.
        for (int i = 0; withXfs && i < 66; ++i)
            b.rec(biff::Xf2, QByteArray(2, '\0') + char(i == 64 ? 2 : i == 65 ? 1 : 0) + '\0');
        for (const auto &r : cells)
            b.rec(r.first, r.second);
        b.rec(biff::Eof, {});
        return b.data();
    };
    WorkbookData data;
    Error error;
    // Without XFs each cell's format byte decides: 1 gives 0.00, 2 gives the date format, and 0
    // leaves the label as it is.
    QVERIFY2(readStream(stream(false,
                            { { biff::Number2, cell(0, 0, 0, 1) + B::f64(3.14159) },
                                { biff::Integer2, cell(0, 1, 0, 2) + B::u16(45000) },
                                { biff::Label2, cell(0, 2, 0, 0) + '\3' + "abc" } }),
                 data, &error),
        qPrintable(error.message));
    QCOMPARE(shown(data, 1, 1, 1), QStringLiteral("3.14"));
    // The INTEGER record holds 45000, shown with format 2 as 2023-03-15.
    QCOMPARE(shown(data, 1, 1, 2), QStringLiteral("2023-03-15"));
    QCOMPARE(shown(data, 1, 1, 3), QStringLiteral("abc"));

    WorkbookData indexed;
    // An XF byte of 63, the largest six-bit value, makes the reader take the index from the IXFE
    // record before the cell: 64 for the date, 65 for two decimals.
    QVERIFY2(readStream(stream(true,
                            { { biff::Ixfe2, B::u16(64) }, { biff::Number2, cell(0, 0, 63, 0) + B::f64(45000) },
                                { biff::Ixfe2, B::u16(65) }, { biff::Number2, cell(1, 0, 63, 0) + B::f64(2.5) },
                                { biff::Number2, cell(2, 0, 1, 2) + B::f64(2.5) } }),
                 indexed, &error),
        qPrintable(error.message));
    QCOMPARE(shown(indexed, 1, 1, 1), QStringLiteral("2023-03-15"));
    QCOMPARE(shown(indexed, 1, 2, 1), QStringLiteral("2.50"));
    // The format byte 2 would show a date, but XF 1 names General, and the XF takes precedence
    // when XFs are present.
    QCOMPARE(shown(indexed, 1, 3, 1), QStringLiteral("2.5")); // XF 1 is General: the XF decides
}

// Excel 5.0/95 records whose strings are bytes in the workbook's code page.
void TestXls::biff5Records_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("value");
    using B = Biff;
    // The two-byte body of a CODEPAGE record for code page 1251.
    const QByteArray cp1251 = B::u16(1251);
    const QByteArray formulaText = B::cell(0, 0) + QByteArray("\0\0\0\0\0\0\xff\xff", 8) + B::u16(0) + B::u32(0)
        + B::u16(0);
    // With no CODEPAGE record, byte 0xE9 must decode as in code page 1252.
    QTest::newRow("LABEL, code page 1252 by default")
        << biff5Stream({}, { { biff::Label, B::cell(0, 0) + B::u16(4) + "caf\xe9" } }) << QString::fromUtf8("café");
    QTest::newRow("LABEL, code page 1251")
        << biff5Stream({ { biff::CodePage, cp1251 } },
               { { biff::Label, B::cell(0, 0) + B::u16(3) + "\xcc\xe8\xf0" } })
        << QString::fromUtf8("Мир");
    // Code page 10000, the Mac Roman one, applied to two bytes.
    QTest::newRow("LABEL, Mac Roman")
        << biff5Stream({ { biff::CodePage, B::u16(10000) } }, { { biff::Label, B::cell(0, 0) + B::u16(2) + "\x8e\xdb" } })
        << QString::fromUtf8("é€");
    QTest::newRow("code page after the sheet entry")
        << [&] {
               QByteArray s = biff5Stream({}, { { biff::Label, B::cell(0, 0) + B::u16(1) + "\xe4" } });
               // A CODEPAGE record right before the EOF of the globals.
               const qint64 eof = s.indexOf(QByteArray("\x0a\x00\x00\x00\x09\x08", 6));
               // A CODEPAGE record is 4 header bytes plus a 2-byte body, so 6 bytes are inserted
               // ahead of the globals EOF.
               s.insert(eof, QByteArray("\x42\x00\x02\x00", 4) + cp1251);
               const qint64 entry = s.indexOf(QByteArray("\x85\x00", 2));
               // The insertion moves the sheet's BOF 6 bytes later, so its entry's position field
               // is raised by 6 to keep pointing at it.
               biff::put32(reinterpret_cast<uchar *>(s.data()) + entry + 4,
                   biff::u32(reinterpret_cast<const uchar *>(s.constData()) + entry + 4) + 6);
               return s;
           }()
        << QString::fromUtf8("д");
    // RSTRING: a byte-counted text in the code page, then a run count byte of 1 and one run.
    QTest::newRow("RSTRING") << biff5Stream({}, { { biff::RString, B::cell(0, 0) + B::u16(2) + "ab" + '\1' + B::u16(0) } })
                             << "ab";
    // In Excel 5.0/95 the STRING record has a count and code-page bytes, with no option byte.
    QTest::newRow("FORMULA text in STRING")
        << biff5Stream({ { biff::CodePage, cp1251 } },
               { { biff::Formula, formulaText }, { biff::String, B::u16(2) + "\xe0\xe1" } })
        << QString::fromUtf8("аб");
    // A FORMAT record with index 164 and a one-byte length, and an XF of type 1 naming format 164.
    // A1 uses XF 0, which is that XF.
    QTest::newRow("FORMAT and XF") << biff5Stream({ { biff::Format, B::u16(164) + '\x0a' + "yyyy-mm-dd" },
                                                        { biff::Xf, B::u16(0) + B::u16(164) + B::u16(1) + QByteArray(10, '\0') } },
                                          { { biff::Rk, B::cell(0, 0, 0) + B::u32((45000u << 2) | 2) } })
                                   << "2023-03-15";
    // An XF naming built-in format 10, with no FORMAT record, must still show 0.125 as 12.50%.
    QTest::newRow("built-in format without FORMAT")
        << biff5Stream({ { biff::Xf, B::u16(0) + B::u16(10) + B::u16(1) + QByteArray(10, '\0') } },
               { { biff::Number, B::cell(0, 0, 0) + B::f64(0.125) } })
        << "12.50%";
    QTest::newRow("BOOLERR") << biff5Stream({}, { { biff::BoolErr, B::cell(0, 0) + '\x17' + '\1' } }) << "#REF!";
    // A DATEMODE of 1 makes serial 0 the first day of 1904, shown through built-in format 14.
    QTest::newRow("1904 dates")
        << biff5Stream({ { biff::DateMode, B::u16(1) },
                           { biff::Xf, B::u16(0) + B::u16(14) + B::u16(1) + QByteArray(10, '\0') } },
               { { biff::Number, B::cell(0, 0, 0) + B::f64(0) } })
        << "1/1/1904";
}

void TestXls::biff5Records()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, value);
    WorkbookData data;
    Error error;
    QVERIFY2(readStream(stream, data, &error), qPrintable(error.message));
    QCOMPARE(data.sheets.size(), size_t(1));
    QCOMPARE(data.sheets[0].name, QStringLiteral("S1"));
    QCOMPARE(shown(data, 1, 1, 1), value);
}

// An Excel 97-2003 workbook with a chart sheet and a macro sheet between two
// worksheets: all four are listed, the chart and macro sheets without cells, and
// an edit into one of them is refused without touching the file.
void TestXls::chartSheetsListedWithoutCells()
{
    const QByteArray stream = sheetsStream({ { "One", biff::Worksheet }, { "Chart", biff::Chart },
        { "Macro", biff::MacroSheet }, { "Two", biff::Worksheet } });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheets.xls"));
    QVERIFY(writeFile(path, compoundFile(stream)));
    const QByteArray before = readAll(path);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.sheetCount(), 4);
    QCOMPARE(book.sheetName(2), QStringLiteral("Chart"));
    QCOMPARE(book.sheetName(3), QStringLiteral("Macro"));
    QCOMPARE(book.cellText(1, 1, 1), QStringLiteral("1"));
    QCOMPARE(book.rowCount(3), 0); // the macro sheet's cells are not shown
    QCOMPARE(book.cellText(4, 1, 1), QStringLiteral("4"));
    QVERIFY(book.setActiveSheet(2));
    // Typing into the chart sheet is refused with this exact message and leaves the book
    // unmodified.
    QVERIFY(!book.setCellFromText(1, 1, QStringLiteral("x"), &error));
    QCOMPARE(error.message, QStringLiteral("The sheet \"Chart\" cannot hold cells."));
    QVERIFY(!book.isModified());
    // A save with no edits writes the same bytes back.
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QCOMPARE(readAll(path), before);
    // An edit of a worksheet after them goes where it belongs.
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QVERIFY(again.setActiveSheet(4));
    // Called without an error argument; it must succeed.
    QVERIFY(again.setCellFromText(1, 2, QStringLiteral("7")));
    QVERIFY2(again.save(&error), qPrintable(error.message));
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(4, 1, 2), QStringLiteral("7"));
    // The edit landed only on the fourth sheet; B1 of the first stays empty.
    QCOMPARE(again.cellText(1, 1, 2), QString());
}

void TestXls::sheetsWithoutCellsRefuseEdits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("xlsm");
    for (const char *kind : { "chart", "macro", "dialog" }) {
        QTest::addRow(".xls, %s sheet", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow(".xlsm, %s sheet", kind) << QString::fromLatin1(kind) << true;
    }
}

// A chart, macro or dialog sheet is listed but cannot hold cells: an edit of it
// is refused when it is made, and the edits of the other sheets still save.
void TestXls::sheetsWithoutCellsRefuseEdits()
{
    QFETCH(QString, kind);
    QFETCH(bool, xlsm);
    QTemporaryDir dir;
    const QString path = dir.filePath(xlsm ? QStringLiteral("book.xlsm") : QStringLiteral("book.xls"));
    QVERIFY(writeFile(path, workbookWithOddSheet(kind, xlsm)));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.sheetCount(), 3);
    QCOMPARE(book.sheetName(2), QStringLiteral("Odd"));
    // holdsCells is false only for the odd sheet.
    QVERIFY(book.holdsCells(1));
    QVERIFY(!book.holdsCells(2));
    QVERIFY(book.holdsCells(3));
    QCOMPARE(book.rowCount(2), 0);
    QVERIFY(book.setActiveSheet(2));
    QVERIFY(!book.setCellFromText(1, 1, QStringLiteral("x"), &error));
    QCOMPARE(error.message, QStringLiteral("The sheet \"Odd\" cannot hold cells."));
    QVERIFY(!book.isModified());
    QVERIFY(book.setActiveSheet(3));
    // Edits to the sheets on either side of the odd one must save, and read back on the right
    // sheets.
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("saved"), &error));
    QVERIFY(book.setActiveSheet(1));
    QVERIFY(book.setCellFromText(1, 2, QStringLiteral("7"), &error));
    QVERIFY2(book.save(&error), qPrintable(error.message));

    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 1, 1), QStringLiteral("1"));
    QCOMPARE(again.cellText(1, 1, 2), QStringLiteral("7"));
    QCOMPARE(again.cellText(3, 1, 1), QStringLiteral("3"));
    QCOMPARE(again.cellText(3, 2, 1), QStringLiteral("saved"));
    QVERIFY(!again.holdsCells(2));
}

// A text section of "General" shows the cell's text, in .xls as in .xlsx.
void TestXls::generalTextSection()
{
    using B = Biff;
    for (const QByteArray &code : { QByteArray("0;-0;0;General"), QByteArray("0;-0;0;[Red]General\" kg\"") }) {
        // A FORMAT record for index 164: a two-byte character count, option byte 0, then the code.
        const QByteArray format = B::u16(164) + B::u16(quint32(code.size())) + '\0' + code;
        // The XF type field is 1 and it names format 164. Both cells use XF 0, so both take the
        // format.
        const QByteArray stream = workbookStream(
            { { biff::Format, format }, { biff::Xf, B::u16(0) + B::u16(164) + B::u16(1) + QByteArray(14, '\0') } },
            { { biff::Label, B::cell(0, 0, 0) + B::u16(3) + '\0' + "abc" },
                { biff::Number, B::cell(0, 1, 0) + B::f64(-5) } });
        WorkbookData data;
        Error error;
        QVERIFY2(readStream(stream, data, &error), qPrintable(error.message));
        // The text section shows the text itself, and its [Red] colour and literal " kg" suffix
        // apply when present.
        QCOMPARE(shown(data, 1, 1, 1), code.endsWith("kg\"") ? QStringLiteral("abc kg") : QStringLiteral("abc"));
        // -5 uses the second section "-0", which adds its own minus to the value's size, giving
        // -5.
        QCOMPARE(shown(data, 1, 1, 2), QStringLiteral("-5"));
    }
}

// Files that are no workbook are refused as such, whatever they are named.
void TestXls::notWorkbooksSaySo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty") << QByteArray() << int(ErrorCode::NotAWorkbook) << "is not a workbook";
    QTest::newRow("text") << QByteArray("Attachment not found!\n") << int(ErrorCode::NotAWorkbook)
                          << "is not a workbook";
    // A compound file whose only stream is WordDocument: an Office document with no workbook
    // stream.
    QTest::newRow("Word document") << compoundFile(QByteArray(600, 'w'), "WordDocument")
                                   << int(ErrorCode::NotAWorkbook) << "is an Office document but not a workbook";
    // A start record of the old formats but nothing sensible after it.
    QTest::newRow("old start record, then junk")
        << QByteArray("\x09\x02\x06\x00\x00\x00\x10\x00\x00\x00", 10) + QByteArray(100, '\xff')
        << int(ErrorCode::None) << "";
}

void TestXls::notWorkbooksSaySo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QVERIFY(writeFile(path, bytes));
    Workbook book;
    Error error;
    // Every row uses the name book.xls, so the messages can be checked for the quoted name.
    const bool opened = book.open(path, &error);
    QCOMPARE(int(error.code), code);
    QCOMPARE(opened, code == int(ErrorCode::None));
    if (!opened)
        QVERIFY2(error.message.contains(QLatin1String("\"book.xls\" ") + says), qPrintable(error.message));
    else
        QCOMPARE(book.rowCount(1), 0); // read as an empty worksheet
}

// Runs the tests with a core application only, no GUI. The moc include supplies the Q_OBJECT code
// for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
