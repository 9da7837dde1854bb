// The save, checked against the open: every workbook under tests/fixtures (the
// real-world ones of tests/fixtures/corpus among them) that opens gets random
// edits (texts, numbers, dates, percentages, cleared cells, typed formulas, which
// are refused unless the cell is formatted as text; cells past the used range, at its edges and the sheet's
// limits, in merged areas, in shared formulas; those the engine refuses, such as
// the cells a merge covers, must keep what they showed), is saved, read again by a fresh
// engine and compared with what it showed before: each edited cell shows its new value, every other cell
// of every sheet its old one with its old kind, style and formula flag. Every
// zip entry (or compound-file stream) that holds no edit is byte for byte the
// same, and another reader finds the package sound. Two rounds per file, the
// second on the same open workbook after the first save.
//
// QUINDRO_ROUNDTRIP_SEED and QUINDRO_ROUNDTRIP_ROUNDS vary the edits;
// QUINDRO_ROUNDTRIP_KEEP=DIR keeps the saved files (to open them elsewhere).

#include "BiffRecord.h"
#include "CellReference.h"
#include "CellTextRenderer.h"
#include "OfficeCrypto.h"
#include "PythonCheck.h"
#include "Workbook.h"
#include "XlsBackend.h"
#include "XlsCipher.h"
#include "XlsOleFile.h"
#include "XlsReader.h"
#include "XlsxBackend.h"
#include "ZipPackage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <set>

using namespace wb;
namespace biff = wb::xls::biff;

namespace {

const QString kFixtures = QStringLiteral(QUINDRO_TEST_FIXTURES);
// The password each encrypted fixture was made with (scripts/fixtures/...); a
// workbook not listed is opened without one.
const std::map<QString, QString> kPasswords = {
    {QStringLiteral("workbook/encrypted_agile.xlsx"), QStringLiteral("Secret-1")},
    {QStringLiteral("workbook/encrypted_standard.xlsx"), QStringLiteral("Secret-1")},
    {QStringLiteral("xls/encrypted_rc4.xls"), QStringLiteral("secret")},
    {QStringLiteral("xls/encrypted_cryptoapi.xls"), QStringLiteral("secret")},
    {QStringLiteral("xls/encrypted_cryptoapi40.xls"), QStringLiteral("secret")},
};

// Fixtures left to the test made for them: encrypted_spin_limit.xlsx asks for the
// most password hashing rounds the format allows (seconds per open and per save);
// its round trip is encrypted_agile.xlsx's with a higher count, and
// tst_workbook_spincount opens and saves it.
const std::set<QString> kLeftOut = {QStringLiteral("workbook/encrypted_spin_limit.xlsx")};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList workbookFiles()
{
    QStringList files;
    QDirIterator it(kFixtures, {QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm"), QStringLiteral("*.xls")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// What a cell is, as far as the user and the file can tell.
struct CellState
{
    QString text;
    CellKind kind = CellKind::Blank;
    quint8 flags = 0;
    quint32 style = 0;
    bool operator==(const CellState &o) const
    {
        return text == o.text && kind == o.kind && flags == o.flags && style == o.style;
    }
};
using Position = std::pair<int, int>; // row, column
using SheetState = std::map<Position, CellState>;

std::vector<SheetState> snapshot(const Workbook &book)
{
    std::vector<SheetState> sheets;
    CellTextRenderer renderer(book.data());
    for (const SheetData &sheet : book.data().sheets) {
        SheetState state;
        sheet.forEachCell([&](const Cell &c) {
            state[{int(c.row), int(c.col)}] = {renderer.text(c), c.kind, quint8(c.flags), quint32(c.style)};
        });
        sheets.push_back(std::move(state));
    }
    return sheets;
}

QString describe(const CellState *c)
{
    if (!c)
        return QStringLiteral("(no cell)");
    return QStringLiteral("\"%1\" kind %2 flags %3 style %4").arg(c->text).arg(int(c->kind)).arg(c->flags).arg(c->style);
}

// One entry of a zip's central directory and the bytes of its local header and data.
struct ZipEntry
{
    QByteArray name;
    QByteArray local;   // local header, name, extra field and the compressed data
    QByteArray central; // the central record with its offset field zeroed
};

// A zip's entries, read by this test's own walk of the central directory
// (independent of the engine's); empty on ZIP64 or a directory it cannot read.
std::map<QByteArray, ZipEntry> zipEntries(const QByteArray &zip)
{
    auto le = [&](qint64 at, int n) {
        quint64 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | quint8(zip[at + i]);
        return v;
    };
    std::map<QByteArray, ZipEntry> entries;
    const qint64 end = zip.lastIndexOf(QByteArray("PK\5\6", 4));
    if (end < 0 || end + 22 > zip.size())
        return entries;
    const quint64 count = le(end + 10, 2);
    qint64 at = qint64(le(end + 16, 4));
    for (quint64 i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || zip.mid(at, 4) != QByteArray("PK\1\2", 4))
            return {};
        const qint64 nameLength = qint64(le(at + 28, 2));
        const qint64 length = 46 + nameLength + qint64(le(at + 30, 2)) + qint64(le(at + 32, 2));
        const quint64 packed = le(at + 20, 4);
        const quint64 offset = le(at + 42, 4);
        ZipEntry e;
        e.name = zip.mid(at + 46, nameLength);
        e.central = zip.mid(at, length);
        e.central.replace(42, 4, QByteArray(4, '\0'));
        const qint64 local = qint64(offset);
        if (local + 30 > zip.size())
            return {};
        e.local = zip.mid(local, 30 + qint64(le(local + 26, 2)) + qint64(le(local + 28, 2)) + qint64(packed));
        entries[e.name] = e;
        at += length;
    }
    return entries;
}

// The streams of a compound file, by path ("dir/name"), with their bytes.
void oleStreams(GsfInfile *dir, const QString &prefix, std::map<QString, QByteArray> *out)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        const QString name = prefix + QString::fromUtf8(gsf_infile_name_by_index(dir, i));
        GsfInput *child = gsf_infile_child_by_index(dir, i);
        if (!child)
            continue;
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            oleStreams(GSF_INFILE(child), name + u'/', out);
        } else {
            QByteArray bytes(qsizetype(gsf_input_size(child)), '\0');
            if (!bytes.isEmpty())
                gsf_input_read(child, size_t(bytes.size()), reinterpret_cast<guint8 *>(bytes.data()));
            (*out)[name] = bytes;
        }
        g_object_unref(child);
    }
}

std::map<QString, QByteArray> oleStreams(const QByteArray &file)
{
    std::map<QString, QByteArray> streams;
    gsf_init();
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    GsfInfile *root = input ? gsf_infile_msole_new(input, nullptr) : nullptr;
    if (root) {
        oleStreams(root, QString(), &streams);
        g_object_unref(root);
    }
    if (input)
        g_object_unref(input);
    return streams;
}

// The records of a BIFF8 workbook stream, in substreams (globals first): where
// each starts, and its records' ids and bodies.
struct Substream
{
    qint64 pos = 0;
    std::vector<std::pair<quint16, QByteArray>> records;
};
std::vector<Substream> substreams(const QByteArray &stream)
{
    std::vector<Substream> out;
    int depth = 0;
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const auto *p = reinterpret_cast<const uchar *>(stream.constData()) + at;
        const quint16 id = biff::u16(p);
        const quint16 length = biff::u16(p + 2);
        if (at + 4 + length > stream.size())
            break;
        if (id == biff::Bof && depth++ == 0)
            out.push_back({at, {}});
        if (!out.empty())
            out.back().records.emplace_back(id, stream.mid(at + 4, length));
        if (id == biff::Eof && depth > 0)
            --depth;
        at += 4 + length;
    }
    return out;
}

// Cells (1-based) of a range "B2:D4" or "B2", or none.
std::vector<Position> cellsOf(const QString &range)
{
    const QStringList ends = range.split(u':');
    int r1, c1, r2, c2;
    if (CellReference::parse(ends[0].toStdString(), &r1, &c1) != CellReference::Ok)
        return {};
    if (ends.size() < 2 || CellReference::parse(ends[1].toStdString(), &r2, &c2) != CellReference::Ok) {
        r2 = r1;
        c2 = c1;
    }
    std::vector<Position> cells;
    for (int r = r1; r <= std::min(r2, r1 + 50); ++r) {
        for (int c = c1; c <= std::min(c2, c1 + 20); ++c)
            cells.emplace_back(r, c);
    }
    return cells;
}

enum class Format { Xlsx, EncryptedXlsx, Xls, EncryptedXls };

struct Edit
{
    int sheet;
    Position at;
    QString typed;
    QString shown;     // as the engine showed it once typed
    CellKind kind;
};

struct Figures
{
    int files = 0;
    int opened = 0;
    int saved = 0;
    int refused = 0; // saves refused with the older formats' message
    int edits = 0;
    int sheetsCompared = 0;
    qint64 cellsCompared = 0;
    int entriesCompared = 0;
    QStringList kept; // saved files, for the other readers
};

Figures g_figures;

} // namespace

class TestWorkbookRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void cleanupTestCase();

private:
    QTemporaryDir m_keep;
};

void TestWorkbookRoundTrip::initTestCase()
{
    QVERIFY(m_keep.isValid());
}

void TestWorkbookRoundTrip::roundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password"); // empty: none is given
    for (const QString &f : workbookFiles()) {
        const QString name = QDir(kFixtures).relativeFilePath(f);
        if (kLeftOut.count(name))
            continue;
        const auto known = kPasswords.find(name);
        QTest::newRow(qPrintable(name)) << f << (known == kPasswords.end() ? QString() : known->second);
    }
}

void TestWorkbookRoundTrip::roundTrip()
{
    QFETCH(QString, path);
    QFETCH(QString, password);
    ++g_figures.files;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(path).fileName());
    QVERIFY(QFile::copy(path, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    // The fixture's own password, asked once; none for a workbook that has none.
    Workbook book;
    Error error;
    book.setPasswordProvider([password](QString *p) {
        *p = password;
        return !password.isEmpty();
    });
    const bool opened = book.open(copy, &error);
    if (!opened)
        QSKIP(qPrintable(QStringLiteral("not opened: ") + error.message));
    ++g_figures.opened;

    const QByteArray original = readFile(copy);
    Format format = Format::Xls;
    QString streamName;
    if (original.startsWith("PK"))
        format = Format::Xlsx;
    else if (book.isEncrypted())
        format = Format::EncryptedXlsx;
    else if (QByteArray stream; original.startsWith("\xD0\xCF\x11\xE0")
             && xls::XlsOleFile::readWorkbookStream(original, &stream, &streamName, &error)
             && !xls::XlsReader::filePass(stream).isNull())
        format = Format::EncryptedXls;
    const bool xlsx = format == Format::Xlsx || format == Format::EncryptedXlsx;

    quint32 seed = quint32(qHash(QFileInfo(path).fileName()));
    if (qEnvironmentVariableIsSet("QUINDRO_ROUNDTRIP_SEED"))
        seed ^= quint32(qEnvironmentVariableIntValue("QUINDRO_ROUNDTRIP_SEED"));
    QRandomGenerator random(seed);
    const int rounds = qEnvironmentVariableIsSet("QUINDRO_ROUNDTRIP_ROUNDS")
        ? qEnvironmentVariableIntValue("QUINDRO_ROUNDTRIP_ROUNDS")
        : 2;

    // The package inside (decrypted), the sheet parts and the special cells of each sheet.
    auto packageOf = [&](const QByteArray &file) {
        if (format != Format::EncryptedXlsx)
            return file;
        QByteArray package;
        OfficeCrypto::Params params;
        Error ignored;
        OfficeCrypto::decrypt(file, password, &package, &params, QString(), &ignored);
        return package;
    };
    XlsxBackend::Layout layout;
    std::vector<std::vector<Position>> special(book.sheetCount()); // merged areas, shared formulas
    std::vector<bool> holdsCells(size_t(book.sheetCount()), true);
    if (xlsx) {
        ZipPackage zip;
        const QByteArray package = packageOf(original);
        QVERIFY(zip.open(package, &error));
        QVERIFY(XlsxBackend::readLayout(zip, &layout, &error));
        static const QRegularExpression merged(QStringLiteral("<(?:\\w+:)?mergeCell ref=\"([A-Z0-9:]+)\""));
        static const QRegularExpression shared(
            QStringLiteral("<(?:\\w+:)?c r=\"([A-Z]+[0-9]+)\"[^>]*>(?:(?!</(?:\\w+:)?c>).)*?<(?:\\w+:)?f[^>]*t=\"shared\""));
        for (size_t s = 0; s < layout.sheets.size() && s < special.size(); ++s) {
            holdsCells[s] = !layout.sheets[s].part.isEmpty();
            QByteArray xml;
            if (!holdsCells[s] || !zip.read(layout.sheets[s].part, &xml, &error))
                continue;
            const QString text = QString::fromUtf8(xml);
            for (auto m = merged.globalMatch(text); m.hasNext();) {
                for (const Position &p : cellsOf(m.next().captured(1)))
                    special[s].push_back(p);
            }
            for (auto m = shared.globalMatch(text); m.hasNext();) {
                for (const Position &p : cellsOf(m.next().captured(1)))
                    special[s].push_back(p);
            }
        }
    } else if (original.startsWith("\xD0\xCF\x11\xE0")) {
        xls::XlsLayout xlsLayout;
        QString name;
        QVERIFY(xls::XlsOleFile::readWorkbookStream(original, &xlsLayout.stream, &name, &error));
        WorkbookData globals;
        if (format != Format::EncryptedXls && xls::XlsReader::read(&xlsLayout, globals, &error, false)) {
            for (size_t s = 0; s < xlsLayout.sheetBof.size() && s < holdsCells.size(); ++s)
                holdsCells[s] = xlsLayout.sheetBof[s] >= 0;
        }
    }
    const int maxRow = xlsx ? kMaxRows : 65536;
    const int maxColumn = xlsx ? kMaxColumns : 256;

    const QStringList texts = {
        QStringLiteral("edited text"), QStringLiteral("<&> \"quoted\" 'apostrophe'"), QStringLiteral("  spaced  "),
        QStringLiteral("line one\nline two"), QStringLiteral("ünïcödé – 中文 – \U0001F600"),
        QStringLiteral("'0123"), QStringLiteral("]]> <![CDATA[ x"), QStringLiteral("</row></sheetData>"),
        QString(300, u'x')};
    const QStringList numbers = {QStringLiteral("42"), QStringLiteral("-3.25"), QStringLiteral("1e10"),
                                 QStringLiteral("0.1"), QStringLiteral("1,234.5"), QStringLiteral("(7)")};
    const QStringList dates = {QStringLiteral("2024-03-15"), QStringLiteral("3/15/2024 10:30"),
                               QStringLiteral("1900-01-01"), QStringLiteral("14:45:30")};
    const QStringList percents = {QStringLiteral("12.5%"), QStringLiteral("100%"), QStringLiteral("-3%")};
    const QStringList others = {QStringLiteral("TRUE"), QStringLiteral("false"), QStringLiteral("#N/A"),
                                QStringLiteral("#DIV/0!")};
    const QStringList formulas = {QStringLiteral("=A1+1"), QStringLiteral("=SUM(A1:B2)&\"<x>\""),
                                  QStringLiteral("=IF(A1>0,\"yes\",\"no\")")};

    QByteArray before = original;
    std::vector<SheetState> was = snapshot(book);
    for (int round = 0; round < rounds; ++round) {
        std::vector<Edit> edits;
        std::map<std::pair<int, Position>, size_t> lastEdit;
        const int count = 6 + int(random.bounded(8));
        for (int i = 0; i < count; ++i) {
            std::vector<int> candidates;
            for (int s = 1; s <= book.sheetCount(); ++s) {
                if (holdsCells[size_t(s - 1)])
                    candidates.push_back(s);
            }
            if (candidates.empty())
                break;
            const int sheet = candidates[random.bounded(int(candidates.size()))];
            const SheetState &cells = was[size_t(sheet - 1)];
            const int lastRow = std::max(1, book.rowCount(sheet));
            const int lastColumn = std::max(1, book.colCount(sheet));
            Position at;
            switch (random.bounded(9)) {
            case 0: // a cell that holds something
            case 1:
                if (!cells.empty()) {
                    auto it = cells.begin();
                    std::advance(it, random.bounded(int(cells.size())));
                    at = it->first;
                } else {
                    at = {1, 1};
                }
                break;
            case 2: // the edges of the used range
                at = {random.bounded(2) ? 1 : lastRow, random.bounded(2) ? 1 : lastColumn};
                break;
            case 3: // past the used range
                at = {lastRow + 1 + int(random.bounded(3)), 1 + int(random.bounded(lastColumn + 2))};
                break;
            case 4:
                at = {1 + int(random.bounded(lastRow)), lastColumn + 1 + int(random.bounded(3))};
                break;
            case 5: // the sheet's last row or column
                at = random.bounded(2) ? Position{maxRow, 1 + int(random.bounded(3))}
                                       : Position{1 + int(random.bounded(3)), maxColumn};
                break;
            case 6: // a merged area or a cell of a shared formula
                if (!special[size_t(sheet - 1)].empty()) {
                    at = special[size_t(sheet - 1)][random.bounded(int(special[size_t(sheet - 1)].size()))];
                    break;
                }
                [[fallthrough]];
            case 7: { // a formula cell
                std::vector<Position> withFormula;
                for (const auto &[p, c] : cells) {
                    if (c.flags & CellHasFormula)
                        withFormula.push_back(p);
                }
                at = withFormula.empty() ? Position{1 + int(random.bounded(lastRow)), 1 + int(random.bounded(lastColumn))}
                                         : withFormula[random.bounded(int(withFormula.size()))];
                break;
            }
            default:
                at = {1 + int(random.bounded(lastRow + 1)), 1 + int(random.bounded(lastColumn + 1))};
                break;
            }
            at = {std::min(at.first, maxRow), std::min(at.second, maxColumn)};
            QString typed;
            switch (random.bounded(xlsx ? 7 : 6)) {
            case 0:
            case 1:
                typed = texts[random.bounded(int(texts.size()))];
                break;
            case 2:
                typed = numbers[random.bounded(int(numbers.size()))];
                break;
            case 3:
                typed = random.bounded(2) ? dates[random.bounded(int(dates.size()))]
                                          : percents[random.bounded(int(percents.size()))];
                break;
            case 4:
                typed = QString(); // cleared
                break;
            case 5:
                typed = others[random.bounded(int(others.size()))];
                break;
            default:
                typed = formulas[random.bounded(int(formulas.size()))];
                break;
            }
            QVERIFY(book.setActiveSheet(sheet));
            // A cell the workbook's structure owns (an array formula, a merge, a
            // pivot table, a table's column names), or one whose value would make
            // the sheet too large to show, is refused with its reason and keeps
            // what it showed.
            const QString shownBefore = book.cellText(sheet, at.first, at.second);
            if (const QString refusal = book.editRefusal(sheet, at.first, at.second).english(); !refusal.isEmpty()) {
                QVERIFY(!book.setCellFromText(at.first, at.second, typed, &error));
                QCOMPARE(error.message, refusal);
                QCOMPARE(book.cellText(sheet, at.first, at.second), shownBefore);
                continue;
            }
            if (!book.setCellFromText(at.first, at.second, typed, &error)) {
                // A formula is refused (the engine computes none) and the cell keeps
                // what it held, through the save too; one typed into a cell formatted
                // as text is a text.
                QCOMPARE(error.code, ErrorCode::FormulaRefused);
                QVERIFY(formulas.contains(typed));
                QCOMPARE(book.cellText(sheet, at.first, at.second), shownBefore);
                continue;
            }
            const SheetData &data = book.data().sheets[size_t(sheet - 1)];
            const Cell *cell = data.find(at.first, at.second);
            Edit e{sheet, at, typed, book.cellText(sheet, at.first, at.second),
                   cell ? CellKind(cell->kind) : CellKind::Blank};
            // The engine shows what was typed, the way it was typed where it is a text.
            if (e.kind == CellKind::String) {
                const QString expected = typed.startsWith(u'\'') ? typed.mid(1) : typed;
                if (e.shown != expected && !e.shown.contains(expected))
                    QFAIL(qPrintable(QStringLiteral("typed \"%1\" shows \"%2\"").arg(typed, e.shown)));
            }
            lastEdit[{sheet, at}] = edits.size();
            edits.push_back(e);
        }
        g_figures.edits += int(edits.size());

        Error saveError;
        const bool saved = book.save(&saveError);
        if (!saved) {
            // Only the older .xls formats may refuse, and they leave the file as it was;
            // every edit typed into them was refused as it was typed.
            QCOMPARE(readFile(copy), before);
            QVERIFY(!book.isModified());
            QVERIFY2(saveError.message.contains(QLatin1String("save the workbook as .xls")),
                     qPrintable(saveError.message));
            QCOMPARE(saveError.code, ErrorCode::WriteFailed);
            ++g_figures.refused;
            return;
        }
        ++g_figures.saved;
        QVERIFY(!book.isModified());
        QVERIFY2(book.checkFileUnchanged(&error), qPrintable(error.message));
        const QByteArray after = readFile(copy);

        // A fresh engine reads it again.
        Workbook again;
        again.setPasswordProvider([&](QString *p) {
            *p = password;
            return !password.isEmpty();
        });
        QVERIFY2(again.open(copy, &error), qPrintable(error.message));
        QCOMPARE(again.sheetCount(), book.sheetCount());
        for (int s = 1; s <= book.sheetCount(); ++s)
            QCOMPARE(again.sheetName(s), book.sheetName(s));
        QCOMPARE(again.fileActiveSheet(), book.fileActiveSheet());
        const std::vector<SheetState> now = snapshot(again);
        for (size_t s = 0; s < was.size(); ++s) {
            ++g_figures.sheetsCompared;
            std::set<Position> positions;
            for (const auto &[p, c] : was[s])
                positions.insert(p);
            for (const auto &[p, c] : now[s])
                positions.insert(p);
            for (const Position &p : positions) {
                ++g_figures.cellsCompared;
                const auto edited = lastEdit.find({int(s + 1), p});
                auto b = was[s].find(p);
                auto a = now[s].find(p);
                const CellState *old = b == was[s].end() ? nullptr : &b->second;
                const CellState *got = a == now[s].end() ? nullptr : &a->second;
                const QString where = QStringLiteral("round %1, sheet %2, %3")
                                          .arg(round + 1)
                                          .arg(s + 1)
                                          .arg(QString::fromStdString(CellReference::toString(p.first, p.second)));
                if (edited == lastEdit.end()) {
                    if (!(old && got && *old == *got) && (old || got))
                        QFAIL(qPrintable(QStringLiteral("%1 was %2, reads back %3").arg(where, describe(old), describe(got))));
                    continue;
                }
                const Edit &e = edits[edited->second];
                const QString text = got ? got->text : QString();
                const CellKind kind = got ? got->kind : CellKind::Blank;
                if (text != e.shown || kind != e.kind || (got && (got->flags & CellHasFormula)))
                    QFAIL(qPrintable(QStringLiteral("%1: typed \"%2\", showed \"%3\", reads back %4")
                                         .arg(where, e.typed, e.shown, describe(got))));
            }
        }
        // The next round starts from what the file holds.
        was = now;

        // Everything that holds no edit is byte for byte the same.
        if (xlsx) {
            std::set<QString> mayChange = {layout.sharedStrings.toLower(), layout.styles.toLower(),
                                           layout.calcChain.toLower(), layout.workbook.toLower()};
            for (const Edit &e : edits)
                mayChange.insert(layout.sheets[size_t(e.sheet - 1)].part.toLower());
            const auto old = zipEntries(packageOf(before));
            const auto fresh = zipEntries(packageOf(after));
            QVERIFY(!old.empty());
            QVERIFY2(!fresh.empty(), "the saved package's directory cannot be read");
            auto holdsChain = [&](const std::map<QByteArray, ZipEntry> &entries) {
                return !layout.calcChain.isEmpty() && std::any_of(entries.begin(), entries.end(), [&](const auto &e) {
                    return QString::fromUtf8(e.first).compare(layout.calcChain, Qt::CaseInsensitive) == 0;
                });
            };
            const bool chainDropped = holdsChain(old) && !holdsChain(fresh);
            if (chainDropped) {
                mayChange.insert(layout.workbookRels.toLower());
                mayChange.insert(QStringLiteral("[content_types].xml"));
            }
            for (const auto &[name, entry] : old) {
                const QString key = QString::fromUtf8(name).toLower().replace(u'\\', u'/');
                auto it = fresh.find(name);
                if (it == fresh.end()) {
                    QVERIFY2(chainDropped && key == layout.calcChain.toLower(), name.constData());
                    continue;
                }
                if (mayChange.count(key))
                    continue;
                ++g_figures.entriesCompared;
                QVERIFY2(it->second.local == entry.local, qPrintable(QStringLiteral("entry %1 changed").arg(QString::fromUtf8(name))));
                QVERIFY2(it->second.central == entry.central,
                         qPrintable(QStringLiteral("directory record of %1 changed").arg(QString::fromUtf8(name))));
            }
            QCOMPARE(fresh.size() + (chainDropped ? 1 : 0), old.size());
        }
        if (format == Format::EncryptedXlsx) {
            // The container keeps its other streams (the data-space descriptions).
            auto old = oleStreams(before);
            auto fresh = oleStreams(after);
            for (auto *streams : {&old, &fresh}) {
                streams->erase(QStringLiteral("EncryptionInfo"));
                streams->erase(QStringLiteral("EncryptedPackage"));
            }
            g_figures.entriesCompared += int(old.size());
            QVERIFY(old == fresh);
        } else if (!xlsx) {
            const auto old = oleStreams(before);
            const auto fresh = oleStreams(after);
            QVERIFY(!old.empty());
            QCOMPARE(fresh.size(), old.size());
            QString streamName;
            QByteArray oldStream, newStream;
            QVERIFY(xls::XlsOleFile::readWorkbookStream(before, &oldStream, &streamName, &error));
            QVERIFY(xls::XlsOleFile::readWorkbookStream(after, &newStream, &streamName, &error));
            for (const auto &[name, bytes] : old) {
                auto it = fresh.find(name);
                QVERIFY2(it != fresh.end(), qPrintable(name));
                if (name == streamName)
                    continue;
                ++g_figures.entriesCompared;
                QVERIFY2(it->second == bytes, qPrintable(QStringLiteral("stream %1 changed").arg(name)));
            }
            if (format == Format::EncryptedXls) {
                for (QByteArray *stream : {&oldStream, &newStream}) {
                    Message why;
                    auto cipher = xls::XlsCipher::fromFilePass(xls::XlsReader::filePass(*stream), &why);
                    QVERIFY(cipher);
                    if (!cipher->setPassword(xls::XlsCipher::defaultPassword(), &why))
                        QVERIFY(cipher->setPassword(password, &why));
                    cipher->cryptStream(*stream);
                }
            }
            // The sheets without edits keep every record (but the stream positions
            // in INDEX and DBCELL).
            xls::XlsLayout oldLayout;
            oldLayout.stream = oldStream;
            WorkbookData globals;
            QVERIFY2(xls::XlsReader::read(&oldLayout, globals, &error, false), qPrintable(error.message));
            std::set<qint64> editedSheets;
            for (const Edit &e : edits)
                editedSheets.insert(oldLayout.sheetBof[size_t(e.sheet - 1)]);
            const auto oldParts = substreams(oldStream);
            const auto newParts = substreams(newStream);
            QCOMPARE(newParts.size(), oldParts.size());
            // The globals keep every record but the string table, its index and
            // the recalculation mark; the sheet list changes in its stream
            // positions only, and new cell styles follow the file's own.
            auto globalRecords = [](const Substream &part, int keepXfs) {
                std::vector<std::pair<quint16, QByteArray>> kept;
                bool inTable = false;
                int xfs = 0;
                for (const auto &[id, body] : part.records) {
                    inTable = id == biff::Sst || (inTable && id == biff::Continue);
                    if (inTable || id == biff::ExtSst || id == biff::RecalcId || (id == biff::Xf && ++xfs > keepXfs))
                        continue;
                    kept.emplace_back(id, id == biff::BoundSheet ? body.mid(4) : body);
                }
                return kept;
            };
            const int oldXfs = int(std::count_if(oldParts[0].records.begin(), oldParts[0].records.end(),
                                                 [](const auto &r) { return r.first == biff::Xf; }));
            const auto oldGlobals = globalRecords(oldParts[0], oldXfs);
            const auto newGlobals = globalRecords(newParts[0], oldXfs);
            QCOMPARE(newGlobals.size(), oldGlobals.size());
            // The saved edits ask the spreadsheet program to recalculate on opening.
            const auto marks = std::count_if(newParts[0].records.begin(), newParts[0].records.end(), [](const auto &r) {
                return r.first == biff::RecalcId && r.second.size() == 8 && r.second.endsWith(QByteArray(4, '\0'));
            });
            QCOMPARE(marks, 1);
            for (size_t r = 0; r < oldGlobals.size(); ++r)
                QVERIFY2(newGlobals[r] == oldGlobals[r],
                         qPrintable(QStringLiteral("globals, record %1 (0x%2) changed").arg(r).arg(oldGlobals[r].first, 0, 16)));
            for (size_t i = 1; i < oldParts.size(); ++i) {
                if (editedSheets.count(oldParts[i].pos))
                    continue;
                const auto &o = oldParts[i].records;
                const auto &n = newParts[i].records;
                QCOMPARE(n.size(), o.size());
                for (size_t r = 0; r < o.size(); ++r) {
                    const quint16 id = o[r].first;
                    QCOMPARE(n[r].first, id);
                    if (id != biff::Index && id != biff::DbCell)
                        QVERIFY2(n[r].second == o[r].second,
                                 qPrintable(QStringLiteral("substream %1, record %2 (0x%3) changed")
                                                .arg(i).arg(r).arg(id, 0, 16)));
                }
            }
        }
        {
            const QString kept = m_keep.filePath(QStringLiteral("%1-r%2-%3")
                                                     .arg(g_figures.saved)
                                                     .arg(round + 1)
                                                     .arg(QFileInfo(path).fileName()));
            QFile::copy(copy, kept);
            g_figures.kept << kept;
        }
        before = after;
    }
}

void TestWorkbookRoundTrip::cleanupTestCase()
{
    // Another zip reader checks every entry against its CRC and parses every XML
    // part (expat with namespaces, as minidom parses, without building the tree,
    // which took most of the test's time); another compound-file reader reads
    // every stream.
    const QStringList files = g_figures.kept;
    if (!files.isEmpty()) {
        const PythonRun python = runPython(QStringLiteral("import sys, zipfile, xml.parsers.expat, olefile\n"
                                                          "bad = []\n"
                                                          "for p in sys.argv[1:]:\n"
                                                          "    try:\n"
                                                          "        if zipfile.is_zipfile(p):\n"
                                                          "            z = zipfile.ZipFile(p)\n"
                                                          "            if z.testzip() is not None: bad.append(p + ': CRC')\n"
                                                          "            for n in z.namelist():\n"
                                                          "                if n.endswith('.xml') or n.endswith('.rels'):\n"
                                                          "                    xml.parsers.expat.ParserCreate(namespace_separator=' ').Parse(z.read(n), True)\n"
                                                          "        else:\n"
                                                          "            o = olefile.OleFileIO(p)\n"
                                                          "            for s in o.listdir(): o.openstream(s).read()\n"
                                                          "    except Exception as e:\n"
                                                          "        bad.append(p + ': ' + repr(e))\n"
                                                          "print('\\n'.join(bad))\n"
                                                          "sys.exit(1 if bad else 0)\n"),
            files, 300000);
        QVERIFY2(python.missing.isEmpty() && python.finished, qPrintable(python.failure()));
        QVERIFY2(python.exitCode == 0, python.output.constData());
        const QString keep = qEnvironmentVariable("QUINDRO_ROUNDTRIP_KEEP");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            for (const QString &f : files)
                QFile::copy(f, QDir(keep).filePath(QFileInfo(f).fileName()));
        }
    }
    qInfo("round trip: %d files, %d opened, %d saves, %d refused (older formats), %d edits, "
          "%d sheets and %lld cells compared, %d unchanged entries compared byte for byte",
          g_figures.files, g_figures.opened, g_figures.saved, g_figures.refused, g_figures.edits,
          g_figures.sheetsCompared, g_figures.cellsCompared, g_figures.entriesCompared);
}

QTEST_GUILESS_MAIN(TestWorkbookRoundTrip)
#include "tst_workbook_roundtrip.moc"
