// Edits that land on a cell the workbook's structure owns (an array formula, a
// merge, a pivot table's output and its report filters, a table's column names,
// the results of a data table) are refused with their reason, in .xlsx and .xls
// alike, and the file stays as it was; edits beside them still save, and leave
// the structures as the file had them.

#include "HostileFiles.h"
#include "PythonCheck.h"
#include "Workbook.h"
#include "ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace wb;

Q_DECLARE_METATYPE(std::vector<wb::CellLock>)

namespace {

const QString kWorkbookFixtures = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES);
const QString kXlsFixtures = QStringLiteral(QUINDRO_XLS_FIXTURES);

QString fixture(const QString &name)
{
    return (name.endsWith(QLatin1String(".xls")) ? kXlsFixtures : kWorkbookFixtures) + u'/' + name;
}

QString firstSheetOf(const QString &file)
{
    if (file.startsWith(QLatin1String("filters")))
        return QStringLiteral("Filters");
    if (file.startsWith(QLatin1String("datatable")))
        return QStringLiteral("What-if");
    if (file.startsWith(QLatin1String("arrays")))
        return QStringLiteral("Arrays");
    return QStringLiteral("Structures");
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parts of a package, each with its bytes.
std::map<QString, QByteArray> partsOf(const QByteArray &file)
{
    std::map<QString, QByteArray> parts;
    ZipPackage zip;
    Error error;
    if (!zip.open(file, &error))
        return parts;
    for (const QString &name : zip.partNames()) {
        QByteArray bytes;
        if (zip.read(name, &bytes, &error))
            parts[name] = bytes;
    }
    return parts;
}

// Every cell of the first sheet of the file at path as another reader finds it
// (xlrd for .xls, openpyxl for .xlsx, which also names the area of an array
// formula after its formula), by row and column from 1; empty cells are left
// out. A failure gives its message in *failure.
std::map<std::pair<int, int>, QString> readerCells(const QString &path, QString *failure)
{
    const bool xls = path.endsWith(QLatin1String(".xls"));
    const QString script = xls
        ? QStringLiteral("import sys,xlrd\n"
                         "s=xlrd.open_workbook(sys.argv[1],logfile=open('/dev/null','w')).sheet_by_index(0)\n"
                         "for r in range(s.nrows):\n"
                         "  for c in range(s.ncols):\n"
                         "    v=s.cell_value(r,c)\n"
                         "    print(r+1,c+1,('%g'%v) if isinstance(v,float) else v,sep='\\t')\n")
        : QStringLiteral("import sys,openpyxl\n"
                         "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                         "for row in s.iter_rows():\n"
                         "  for c in row:\n"
                         "    a=s.formula_attributes.get(c.coordinate,{})\n"
                         "    v='' if c.value is None else str(c.value)\n"
                         "    if a.get('t')=='array': v+=' {'+a.get('ref','')+'}'\n"
                         "    print(c.row,c.column,v,sep='\\t')\n");
    const PythonRun python = runPython(script, { path });
    std::map<std::pair<int, int>, QString> cells;
    if (!python.ok()) {
        *failure = QStringLiteral("the reader failed: ") + python.failure();
        return cells;
    }
    for (const QString &line : QString::fromUtf8(python.output).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() == 3 && !f.at(2).isEmpty())
            cells[{ f.at(0).toInt(), f.at(1).toInt() }] = f.at(2);
    }
    return cells;
}

// The lock lockAt must name, found by looking at every lock: of those that own
// the cell, the one starting on the lowest row, of those the last listed.
const CellLock *lockByScan(const std::vector<CellLock> &locks, int row, int col)
{
    const CellLock *found = nullptr;
    for (const CellLock &lock : locks) {
        const CellArea &a = lock.area;
        if (!a.contains(row, col))
            continue;
        if (lock.kind == CellLockKind::MergedCells && row == a.firstRow && col == a.firstColumn)
            continue;
        if (!found || a.firstRow >= found->area.firstRow)
            found = &lock;
    }
    return found;
}

CellLock lock(CellLockKind kind, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    return CellLock { kind, CellArea { firstRow, firstColumn, lastRow, lastColumn }, {} };
}

// Locks of many shapes in a small area, overlapping at random.
std::vector<CellLock> randomLocks(unsigned seed, int count, int rows, int columns)
{
    std::mt19937 random(seed);
    const CellLockKind kinds[] = { CellLockKind::MergedCells, CellLockKind::MergedCells,
        CellLockKind::ArrayFormula, CellLockKind::PivotTable, CellLockKind::TableHeader };
    std::vector<CellLock> locks;
    for (int i = 0; i < count; ++i) {
        const int r1 = 1 + int(random() % unsigned(rows));
        const int c1 = 1 + int(random() % unsigned(columns));
        // Mostly small, now and then as tall or as wide as the area.
        const int height = random() % 8 == 0 ? rows : 1 + int(random() % 4);
        const int width = random() % 8 == 0 ? columns : 1 + int(random() % 3);
        locks.push_back(lock(
            kinds[random() % 5], r1, c1, std::min(rows, r1 + height - 1), std::min(columns, c1 + width - 1)));
    }
    return locks;
}

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray kRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A megabyte of blanks: small packed, large unpacked, so that each read of a
// part that holds it weighs on the package's unpacking budget.
QByteArray padding()
{
    return QByteArray(1 << 20, ' ');
}

// A workbook of two sheets: the first holds A1:B3 and relates to each of
// related (a target beside the sheet part, and the relationship's kind), the
// second holds 42 in A1; extra parts added as they are. Both sheets are padded:
// the second cannot be read once the first's relationships used up the budget.
QString relatedWorkbook(const QTemporaryDir &dir, const std::vector<std::pair<QByteArray, QByteArray>> &related,
                        const std::vector<HostileFiles::Part> &extra)
{
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Item</t></is></c><c r=\"B1\" "
                            "t=\"inlineStr\"><is><t>Cost</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c>"
                            "<c r=\"B2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>4</v>"
                            "</c></row>";
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook(
        {{"First", HostileFiles::worksheet(rows + padding())},
         {"Second", HostileFiles::worksheet("<row r=\"1\"><c r=\"A1\"><v>42</v></c></row>" + padding())}});
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < related.size(); ++i)
        rels += "<Relationship Id=\"rId" + QByteArray::number(qulonglong(i + 1)) + "\" Type=\"" + kRelationship + "/"
              + related[i].second + "\" Target=\"" + related[i].first + "\"/>";
    parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels", rels + "</Relationships>"});
    parts.insert(parts.end(), extra.begin(), extra.end());
    const QString path = dir.filePath(QStringLiteral("related.xlsx"));
    return HostileFiles::write(path, parts) ? path : QString();
}

QByteArray tablePart(int id, const QByteArray &name, const QByteArray &ref, const QByteArray &inside = {})
{
    return "<?xml version=\"1.0\"?><table xmlns=\"" + kMain + "\" id=\"" + QByteArray::number(id) + "\" name=\""
         + name + "\" displayName=\"" + name + "\" ref=\"" + ref + "\">" + inside + "</table>";
}

} // namespace

class TestWorkbookStructures : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void oneCellArray_data();
    void oneCellArray();
    void lockAt_data();
    void lockAt();
    void filtersAsListed();
    void partNamedOftenIsReadOnce_data();
    void partNamedOftenIsReadOnce();
    void manyRelatedPartsEachLockTheirCells();
    void readerLeftEarlyLeavesNothingOpen();
};

void TestWorkbookStructures::edits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: the edit is taken and saved

    const QString array = QStringLiteral("The cell is part of an array formula (B1:B5); change it in the spreadsheet "
                                         "program");
    const QString merge = QStringLiteral("The cell is covered by the merged cells D1:E2; only their first cell, D1, "
                                         "holds a value");
    const QString pivot = QStringLiteral("The cell is part of a pivot table (M5:N8); change it in the spreadsheet "
                                         "program");
    const QString header = QStringLiteral("The cell holds a column name of the table \"Prices\" (G3:H3); rename the "
                                          "column in the spreadsheet program");
    const QString tooLarge = QStringLiteral("A value in row 1048576, column 16384 would make the sheet \"Structures\" "
                                            "too large to show (1048576 rows by 16384 columns)");

    // xlsxwriter's package: array formula, merge, table.
    QTest::newRow("xlsx array member") << "structures.xlsx" << 2 << 2 << "5" << array;
    QTest::newRow("xlsx array first cell") << "structures.xlsx" << 1 << 2 << "5" << array;
    QTest::newRow("xlsx array cleared") << "structures.xlsx" << 5 << 2 << "" << array;
    QTest::newRow("xlsx merge covered") << "structures.xlsx" << 1 << 5 << "x" << merge;
    QTest::newRow("xlsx merge below") << "structures.xlsx" << 2 << 4 << "x" << merge;
    QTest::newRow("xlsx merge first cell") << "structures.xlsx" << 1 << 4 << "Joined" << QString();
    QTest::newRow("xlsx table header") << "structures.xlsx" << 3 << 8 << "Cost" << header;
    QTest::newRow("xlsx table data") << "structures.xlsx" << 4 << 8 << "1.75" << QString();
    QTest::newRow("xlsx last cell") << "structures.xlsx" << 1048576 << 16384 << "x" << tooLarge;
    QTest::newRow("xlsx beside") << "structures.xlsx" << 9 << 1 << "8" << QString();
    // LibreOffice's package: the same with a pivot table.
    QTest::newRow("xlsx pivot") << "structures-pivot.xlsx" << 6 << 14 << "9" << pivot;
    QTest::newRow("xlsx pivot corner") << "structures-pivot.xlsx" << 5 << 13 << "x" << pivot;
    QTest::newRow("xlsx pivot's table header") << "structures-pivot.xlsx" << 3 << 7 << "x" << header;
    QTest::newRow("xlsx pivot beside") << "structures-pivot.xlsx" << 9 << 13 << "x" << QString();
    // The .xls twin: ARRAY, MERGEDCELLS and SXVIEW records.
    QTest::newRow("xls array member") << "structures.xls" << 3 << 2 << "5" << array;
    QTest::newRow("xls array first cell") << "structures.xls" << 1 << 2 << "5" << array;
    QTest::newRow("xls merge covered") << "structures.xls" << 2 << 5 << "x" << merge;
    QTest::newRow("xls merge first cell") << "structures.xls" << 1 << 4 << "Joined" << QString();
    QTest::newRow("xls pivot") << "structures.xls" << 8 << 14 << "1" << pivot;
    QTest::newRow("xls beside") << "structures.xls" << 9 << 1 << "8" << QString();
    // An array formula of one cell is replaced like any formula, in both formats;
    // a larger one still refuses each of its cells.
    const QString bigArray = QStringLiteral("The cell is part of an array formula (D1:D5); change it in the "
                                            "spreadsheet program");
    for (const QString &file : { QStringLiteral("arrays.xlsx"), QStringLiteral("arrays.xls") }) {
        const QByteArray format = file.endsWith(QLatin1String(".xls")) ? "xls" : "xlsx";
        QTest::addRow("%s one-cell array", format.constData()) << file << 1 << 2 << "5" << QString();
        QTest::addRow("%s one-cell array cleared", format.constData()) << file << 3 << 2 << "" << QString();
        QTest::addRow("%s one-cell array to text", format.constData())
            << file << 1 << 2 << "nuovo" << QString();
        QTest::addRow("%s larger array, first cell", format.constData()) << file << 1 << 4 << "5" << bigArray;
        QTest::addRow("%s larger array, member", format.constData()) << file << 3 << 4 << "5" << bigArray;
    }

    // Report filters: a pair of cells per filter (its field, the item chosen)
    // above the body, and the blank row between, which a spreadsheet program
    // clears when it lays the report out again.
    const auto filter = [](const char *area) {
        return QStringLiteral("The cell is part of a pivot table's filter (%1); choose the filter in the "
                              "spreadsheet program")
            .arg(QLatin1String(area));
    };
    const auto pivotGap = [](const char *area) {
        return QStringLiteral("The cell is part of a pivot table (%1); change it in the spreadsheet program")
            .arg(QLatin1String(area));
    };
    // LibreOffice's package: one filter over F4:G8, two over F15:G19.
    QTest::newRow("xlsx filter item") << "filters-pivot.xlsx" << 2 << 7 << "North" << filter("F2:G2");
    QTest::newRow("xlsx filter field") << "filters-pivot.xlsx" << 2 << 6 << "x" << filter("F2:G2");
    QTest::newRow("xlsx filter item cleared") << "filters-pivot.xlsx" << 2 << 7 << "" << filter("F2:G2");
    QTest::newRow("xlsx blank row under a filter") << "filters-pivot.xlsx" << 3 << 6 << "note" << pivotGap("F3:G3");
    QTest::newRow("xlsx beside a filter") << "filters-pivot.xlsx" << 2 << 8 << "note" << QString();
    QTest::newRow("xlsx first of two filters")
        << "filters-pivot.xlsx" << 12 << 7 << "South" << filter("F12:G12");
    QTest::newRow("xlsx second of two filters")
        << "filters-pivot.xlsx" << 13 << 7 << "2024" << filter("F13:G13");
    QTest::newRow("xlsx above two filters") << "filters-pivot.xlsx" << 11 << 7 << "note" << QString();
    QTest::newRow("xlsx blank row under two filters")
        << "filters-pivot.xlsx" << 14 << 7 << "note" << pivotGap("F14:G14");
    QTest::newRow("xlsx beside the blank row") << "filters-pivot.xlsx" << 14 << 8 << "note" << QString();
    QTest::newRow("xlsx body under two filters")
        << "filters-pivot.xlsx" << 15 << 6 << "x"
        << QStringLiteral(
               "The cell is part of a pivot table (F15:G19); change it in the spreadsheet program");
    // The same two filters side by side, as Excel lays them out over then down:
    // and where LibreOffice puts them back, one below the other.
    QTest::newRow("xlsx filters across, first")
        << "filters-across.xlsx" << 13 << 7 << "South" << filter("F13:G13");
    QTest::newRow("xlsx filters across, second")
        << "filters-across.xlsx" << 13 << 10 << "2024" << filter("I13:J13");
    QTest::newRow("xlsx filters across, second's field")
        << "filters-across.xlsx" << 13 << 9 << "x" << filter("I13:J13");
    QTest::newRow("xlsx filters across, between") << "filters-across.xlsx" << 13 << 8 << "note" << QString();
    QTest::newRow("xlsx filters across, beyond") << "filters-across.xlsx" << 13 << 11 << "note" << QString();
    QTest::newRow("xlsx filters across, as LibreOffice lays them")
        << "filters-across.xlsx" << 12 << 7 << "x" << filter("F12:G12");
    QTest::newRow("xlsx filters across, blank row")
        << "filters-across.xlsx" << 14 << 9 << "note" << pivotGap("F14:J14");
    QTest::newRow("xlsx filters across, beside the blank row")
        << "filters-across.xlsx" << 14 << 11 << "note" << QString();
    // The .xls twins: SXVIEW's count of filters, SXEX's layout.
    QTest::newRow("xls filter item") << "filters.xls" << 2 << 7 << "North" << filter("F2:G2");
    QTest::newRow("xls blank row under a filter") << "filters.xls" << 3 << 6 << "note" << pivotGap("F3:G3");
    QTest::newRow("xls second of two filters") << "filters.xls" << 13 << 6 << "x" << filter("F13:G13");
    QTest::newRow("xls blank row under two filters")
        << "filters.xls" << 14 << 7 << "note" << pivotGap("F14:G14");
    QTest::newRow("xls filters across, second")
        << "filters-across.xls" << 13 << 10 << "2024" << filter("I13:J13");
    QTest::newRow("xls filters across, between") << "filters-across.xls" << 13 << 8 << "note" << QString();
    QTest::newRow("xls filters across, as LibreOffice lays them")
        << "filters-across.xls" << 12 << 6 << "x" << filter("F12:G12");

    // What-if data tables: their results are computed, their inputs are typed.
    const auto results = [](const char *area) {
        return QStringLiteral(
            "The cell is a result of the data table %1, which the spreadsheet program computes "
            "itself; change the values it is computed from")
            .arg(QLatin1String(area));
    };
    QTest::newRow("xlsx data table result") << "datatable.xlsx" << 3 << 5 << "111" << results("E2:E4");
    QTest::newRow("xlsx data table first result") << "datatable.xlsx" << 2 << 5 << "111" << results("E2:E4");
    QTest::newRow("xlsx two-variable result") << "datatable.xlsx" << 3 << 9 << "" << results("H2:I3");
    QTest::newRow("xlsx two-variable first result") << "datatable.xlsx" << 2 << 8 << "1" << results("H2:I3");
    QTest::newRow("xlsx data table input cell") << "datatable.xlsx" << 1 << 2 << "0.2" << QString();
    QTest::newRow("xlsx data table input value") << "datatable.xlsx" << 3 << 4 << "0.15" << QString();
    QTest::newRow("xlsx two-variable input value") << "datatable.xlsx" << 1 << 9 << "300" << QString();
    QTest::newRow("xlsx data table below") << "datatable.xlsx" << 5 << 5 << "note" << QString();
    QTest::newRow("xls data table result") << "datatable.xls" << 4 << 5 << "111" << results("E2:E4");
    QTest::newRow("xls two-variable result") << "datatable.xls" << 3 << 8 << "1" << results("H2:I3");
    QTest::newRow("xls data table input cell") << "datatable.xls" << 2 << 2 << "120" << QString();
    QTest::newRow("xls data table input value") << "datatable.xls" << 2 << 4 << "0.15" << QString();
}

void TestWorkbookStructures::oneCellArray_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");

    for (const QString &file : { QStringLiteral("arrays.xlsx"), QStringLiteral("arrays.xls") }) {
        const QByteArray format = file.endsWith(QLatin1String(".xls")) ? "xls" : "xlsx";
        QTest::addRow("%s number", format.constData()) << file << 1 << "5";
        QTest::addRow("%s text", format.constData()) << file << 1 << "nuovo";
        QTest::addRow("%s cleared", format.constData()) << file << 3 << "";
        QTest::addRow("%s the other one", format.constData()) << file << 3 << "12";
    }
}

// The edit of an array formula of one cell (in column B) is saved as the value
// alone; another reader finds it, and every other cell as it was: the other
// one-cell array and the larger one keep their formulas.
void TestWorkbookStructures::oneCellArray()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, typed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    QVERIFY2(QFile::copy(fixture(file), path), qPrintable(fixture(file)));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QString failure;
    const auto before = readerCells(path, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(before.count({ row, 2 }));

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    const int other = row == 1 ? 3 : 1;
    QVERIFY(book.data().sheets[0].find(row, 2)->flags & CellHasFormula);
    QVERIFY2(book.setCellFromText(row, 2, typed, &error), qPrintable(error.message));
    QVERIFY2(book.save(&error), qPrintable(error.message));

    auto after = readerCells(path, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(after[std::make_pair(row, 2)], typed);
    after.erase({ row, 2 });
    auto expected = before;
    expected.erase({ row, 2 });
    QCOMPARE(after, expected);

    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, row, 2), typed);
    const Cell *edited = again.data().sheets[0].find(row, 2);
    QVERIFY(!edited || !(edited->flags & CellHasFormula));
    QVERIFY(again.data().sheets[0].find(other, 2)->flags & CellHasFormula);
    QCOMPARE(again.cellText(1, other, 2), book.cellText(1, other, 2));
    QVERIFY(!again.editRefusal(1, 2, 4).isEmpty());
    // The other one-cell array takes its edit in the saved file as well.
    QVERIFY2(again.setCellFromText(other, 2, QStringLiteral("1"), &error), qPrintable(error.message));
    QVERIFY2(again.save(&error), qPrintable(error.message));
    Workbook third;
    QVERIFY2(third.open(path, &error), qPrintable(error.message));
    QCOMPARE(third.cellText(1, other, 2), QStringLiteral("1"));
    QCOMPARE(third.cellText(1, row, 2), typed);
}

void TestWorkbookStructures::edits()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    QVERIFY2(QFile::copy(fixture(file), path), qPrintable(fixture(file)));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = readFile(path);

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.sheetName(1), firstSheetOf(file));
    const QString before = book.cellText(1, row, col);
    QCOMPARE(book.editRefusal(1, row, col).english(), refusal);

    if (!refusal.isEmpty()) {
        QVERIFY(!book.setCellFromText(row, col, typed, &error));
        QCOMPARE(error.message, refusal);
        QCOMPARE(error.code, ErrorCode::WriteFailed);
        QCOMPARE(book.cellText(1, row, col), before);
        QVERIFY(!book.isModified());
        // The save writes nothing of the refused edit: the file stays as it was.
        QVERIFY2(book.save(&error), qPrintable(error.message));
        Workbook again;
        QVERIFY2(again.open(path, &error), qPrintable(error.message));
        QCOMPARE(again.cellText(1, row, col), before);
        if (!file.endsWith(QLatin1String(".xls"))) {
            QCOMPARE(partsOf(readFile(path)), partsOf(original));
        } else {
            QCOMPARE(readFile(path), original);
        }
        return;
    }

    QVERIFY2(book.setCellFromText(row, col, typed, &error), qPrintable(error.message));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, row, col), typed);
    // The structures are those of the file: every refusal of the original
    // workbook is there still, and every other cell shows what it showed.
    for (int r = 1; r <= 22; ++r) {
        for (int c = 1; c <= 14; ++c) {
            QCOMPARE(again.editRefusal(1, r, c).english(), book.editRefusal(1, r, c).english());
            if (r != row || c != col)
                QCOMPARE(again.cellText(1, r, c), book.cellText(1, r, c));
        }
    }
    if (!file.endsWith(QLatin1String(".xls"))) {
        // Only the edited sheet (and the strings) changed: the table and the pivot
        // table keep their parts byte for byte.
        const auto saved = partsOf(readFile(path));
        const auto was = partsOf(original);
        QCOMPARE(saved.size(), was.size());
        for (const auto &[name, bytes] : was) {
            if (name.startsWith(QLatin1String("xl/tables/")) || name.startsWith(QLatin1String("xl/pivot")))
                QVERIFY2(saved.at(name) == bytes, qPrintable(name));
        }
    }
}

void TestWorkbookStructures::lockAt_data()
{
    QTest::addColumn<std::vector<CellLock>>("locks");
    QTest::addColumn<int>("firstRow"); // the cells asked, with one more row and column each side
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastColumn");

    using K = CellLockKind;
    const int M = kMaxRows, C = kMaxColumns;
    std::vector<CellLock> label { lock(K::MergedCells, 1, 1, 400, 1) };
    for (int r = 1; r <= 400; ++r)
        label.push_back(lock(K::MergedCells, r, 2, r, 3));
    QTest::newRow("tall merge beside a merge a row") << label << 1 << 1 << 400 << 4;
    std::vector<CellLock> labelLast(label.begin() + 1, label.end());
    labelLast.push_back(label.front());
    QTest::newRow("tall merge listed last") << labelLast << 1 << 1 << 400 << 4;
    std::vector<CellLock> columns;
    for (int c = 1; c <= 40; ++c)
        columns.push_back(lock(c % 2 ? K::MergedCells : K::ArrayFormula, c, c, 300 - c, c));
    QTest::newRow("tall locks side by side, each starting lower") << columns << 1 << 1 << 300 << 40;
    std::vector<CellLock> nested;
    for (int i = 0; i < 30; ++i)
        nested.push_back(lock(i % 3 ? K::MergedCells : K::PivotTable, 1 + i, 1 + i % 4, 200 - i, 12 - i % 5));
    QTest::newRow("nested") << nested << 1 << 1 << 200 << 12;
    QTest::newRow("merges inside a pivot table") << std::vector<CellLock> { lock(K::PivotTable, 3, 2, 30, 6),
        lock(K::MergedCells, 5, 2, 9, 2), lock(K::MergedCells, 3, 3, 3, 5),
        lock(K::MergedCells, 10, 2, 30, 2), lock(K::TableHeader, 1, 8, 1, 9) }
                                                 << 1 << 1 << 30 << 9;
    QTest::newRow("same first row: the last listed") << std::vector<CellLock> {
        lock(K::PivotTable, 2, 1, 9, 9), lock(K::ArrayFormula, 2, 3, 4, 4), lock(K::MergedCells, 2, 3, 3, 6)
    } << 1 << 1 << 9 << 9;
    QTest::newRow("one-cell merge and lone cells") << std::vector<CellLock> {
        lock(K::MergedCells, 2, 2, 2, 2), lock(K::ArrayFormula, 4, 4, 4, 4), lock(K::MergedCells, 5, 1, 5, 3)
    } << 1 << 1 << 5 << 4;
    QTest::newRow("at the sheet's limits")
        << std::vector<CellLock> { lock(K::MergedCells, 1, 1, M, C), lock(K::MergedCells, M - 2, C - 2, M, C),
               lock(K::ArrayFormula, M, 1, M, 3), lock(K::PivotTable, 1, C, 2, C) }
        << M - 3 << C - 3 << M << C;
    QTest::newRow("whole sheet, corner")
        << std::vector<CellLock> { lock(K::MergedCells, 1, 1, M, C), lock(K::MergedCells, 1, 1, M, C) } << 1
        << 1 << 3 << 3;
    QTest::newRow("none") << std::vector<CellLock> {} << 1 << 1 << 3 << 3;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const int count = seed <= 3 ? 40 : 300;
        QTest::addRow("random %u", seed) << randomLocks(seed, count, 60, 14) << 1 << 1 << 60 << 14;
    }
}

void TestWorkbookStructures::lockAt()
{
    QFETCH(std::vector<CellLock>, locks);
    QFETCH(int, firstRow);
    QFETCH(int, firstColumn);
    QFETCH(int, lastRow);
    QFETCH(int, lastColumn);

    SheetData sheet;
    sheet.locks = locks;
    auto compare = [&] {
        for (int r = std::max(1, firstRow - 1); r <= std::min(kMaxRows, lastRow + 1); ++r) {
            for (int c = std::max(1, firstColumn - 1); c <= std::min(kMaxColumns, lastColumn + 1); ++c) {
                const CellLock *expected = lockByScan(sheet.locks, r, c);
                const CellLock *found = sheet.lockAt(r, c);
                if (found != expected) {
                    const auto where = [&](const CellLock *l) {
                        return l ? QString::number(l - sheet.locks.data()) + u' ' + l->area.text()
                                 : QStringLiteral("none");
                    };
                    QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3, expected %4")
                                         .arg(r)
                                         .arg(c)
                                         .arg(where(found), where(expected))));
                }
            }
        }
    };
    compare();
    if (QTest::currentTestFailed())
        return;
    // Locks added after a question are looked at as well.
    sheet.locks.push_back(
        lock(CellLockKind::PivotTable, lastRow, firstColumn, std::min(kMaxRows, lastRow + 1), lastColumn));
    compare();
}

void TestWorkbookStructures::filtersAsListed()
{
    // A pivot table's SXVIEW that claims the most report filters a count holds,
    // while its SXPI lists two: only the two listed are locked, not every row
    // above the body.
    QByteArray bytes = readFile(fixture(QStringLiteral("filters.xls")));
    const QByteArray second = QByteArray::fromHex("b0003a000e00120005000600");
    const qsizetype at = bytes.indexOf(second);
    QVERIFY(at > 0);
    QCOMPARE(bytes.mid(at + 4 + 28, 2), QByteArray::fromHex("0200"));
    bytes[at + 4 + 28] = char(0xFF);
    bytes[at + 4 + 29] = char(0xFF);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("claims.xls"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(!book.editRefusal(1, 12, 6).isEmpty());
    QVERIFY(!book.editRefusal(1, 13, 7).isEmpty());
    QVERIFY(book.editRefusal(1, 14, 6).english().startsWith(QLatin1String("The cell is part of a pivot table (")));
    QCOMPARE(book.editRefusal(1, 10, 6).english(), QString());
    QCOMPARE(book.editRefusal(1, 11, 7).english(), QString());
}

void TestWorkbookStructures::partNamedOftenIsReadOnce_data()
{
    // Thousands of relationships of the first sheet to one part, large unpacked:
    // read for each of them, the part would use up the package's unpacking budget
    // and the second sheet could not be read.
    QTest::addColumn<QByteArray>("target"); // beside the sheet part
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("times");
    QTest::addColumn<QByteArray>("part"); // the target's content, empty: a part the workbook has already
    QTest::addColumn<QString>("refusalA1");
    QTest::addColumn<QString>("refusalE2");

    const QString header = QStringLiteral("The cell holds a column name of the table \"Prices\" (A1:B1); rename the "
                                          "column in the spreadsheet program");
    const QString pivot = QStringLiteral("The cell is part of a pivot table (D1:E3); change it in the spreadsheet "
                                         "program");
    QTest::newRow("table") << QByteArray("../tables/table1.xml") << QByteArray("table") << 5000
                           << tablePart(1, "Prices", "A1:B3", padding()) << header << QString();
    QTest::newRow("pivot table") << QByteArray("../pivotTables/pivotTable1.xml") << QByteArray("pivotTable") << 5000
                                 << "<?xml version=\"1.0\"?><pivotTableDefinition xmlns=\"" + kMain
                                        + "\" name=\"Pivot\" cacheId=\"1\"><location ref=\"D1:E3\" "
                                          "firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
                                        + padding() + "</pivotTableDefinition>"
                                 << QString() << pivot;
    QTest::newRow("the sheet's own relationships") << QByteArray("_rels/sheet1.xml.rels") << QByteArray("table")
                                                   << 6000 << QByteArray() << QString() << QString();
    QTest::newRow("the sheet itself") << QByteArray("sheet1.xml") << QByteArray("table") << 5000 << QByteArray()
                                      << QString() << QString();
    QTest::newRow("the other sheet") << QByteArray("sheet2.xml") << QByteArray("pivotTable") << 5000 << QByteArray()
                                     << QString() << QString();
}

void TestWorkbookStructures::partNamedOftenIsReadOnce()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, kind);
    QFETCH(int, times);
    QFETCH(QByteArray, part);
    QFETCH(QString, refusalA1);
    QFETCH(QString, refusalE2);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::vector<HostileFiles::Part> extra;
    if (!part.isEmpty())
        extra.push_back({QDir::cleanPath(QStringLiteral("xl/worksheets/") + QString::fromUtf8(target)).toUtf8(), part});
    // Written in other letter cases too: one part all the same.
    std::vector<std::pair<QByteArray, QByteArray>> related;
    for (int i = 0; i < times; ++i)
        related.emplace_back(i % 3 == 1 ? target.toUpper() : target, kind);
    const QString path = relatedWorkbook(dir, related, extra);
    QVERIFY(!path.isEmpty());

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(1, 1, 2), QStringLiteral("Cost"));
    QCOMPARE(book.cellText(1, 3, 2), QStringLiteral("4"));
    QCOMPARE(book.cellText(2, 1, 1), QStringLiteral("42"));
    QCOMPARE(book.editRefusal(1, 1, 1).english(), refusalA1);
    QCOMPARE(book.editRefusal(1, 2, 5).english(), refusalE2);
    QCOMPARE(book.editRefusal(1, 2, 1).english(), QString());
    // One lock, whatever the count of relationships that name its part.
    QCOMPARE(book.data().sheets.front().locks.size(), size_t(refusalA1.isEmpty() && refusalE2.isEmpty() ? 0 : 1));
    QVERIFY(book.data().sheets.back().locks.empty());
}

void TestWorkbookStructures::manyRelatedPartsEachLockTheirCells()
{
    // A sheet related to thousands of one-cell tables, each in a part of its own.
    const int count = 3000;
    std::vector<std::pair<QByteArray, QByteArray>> related;
    std::vector<HostileFiles::Part> extra;
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        related.emplace_back("../tables/table" + n + ".xml", "table");
        extra.push_back({"xl/tables/table" + n + ".xml", tablePart(i, "T" + n, "D" + n + ":D" + n)});
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = relatedWorkbook(dir, related, extra);
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.data().sheets.front().locks.size(), size_t(count));
    for (int row : {1, 2, 1500, count}) {
        QCOMPARE(book.editRefusal(1, row, 4).english(),
                 QStringLiteral("The cell holds a column name of the table \"T%1\" (D%1); rename the column in "
                                "the spreadsheet program")
                     .arg(row));
        QCOMPARE(book.editRefusal(1, row, 5).english(), QString());
    }
    QCOMPARE(book.cellText(2, 1, 1), QStringLiteral("42"));
}

void TestWorkbookStructures::readerLeftEarlyLeavesNothingOpen()
{
    // A part looked into and left keeps no stream (nor inflate state) open until
    // the package closes; a reader read to its end closes its own at once.
    std::vector<HostileFiles::Part> parts;
    for (int i = 0; i < 3; ++i)
        parts.push_back({"part" + QByteArray::number(i) + ".xml", "<a>" + padding() + "</a>"});
    const QByteArray file = HostileFiles::zip(parts);
    ZipPackage zip;
    Error error;
    QVERIFY2(zip.open(file, &error), qPrintable(error.message));
    char buf[64];
    {
        XmlScanner::Reader first = zip.reader(QStringLiteral("part0.xml"), &error);
        XmlScanner::Reader second = zip.reader(QStringLiteral("part1.xml"), &error);
        QVERIFY(first && second);
        QCOMPARE(first(buf, 3), qint64(3));
        QCOMPARE(QByteArray(buf, 3), QByteArray("<a>"));
        QCOMPARE(zip.openReaders(), qsizetype(2));
        {
            // A copy reads on where the reader stands, and keeps the stream.
            const XmlScanner::Reader copy = first;
            first = nullptr;
            QCOMPARE(zip.openReaders(), qsizetype(2));
            QCOMPARE(copy(buf, 1), qint64(1));
            QCOMPARE(buf[0], ' ');
        }
        QCOMPARE(zip.openReaders(), qsizetype(1));
        QCOMPARE(second(buf, 3), qint64(3));
    }
    QCOMPARE(zip.openReaders(), qsizetype(0));
    // Read whole, and the same part again: each read its own, from the start.
    for (int i = 0; i < 2; ++i) {
        QByteArray bytes;
        QVERIFY2(zip.read(QStringLiteral("part2.xml"), &bytes, &error), qPrintable(error.message));
        QCOMPARE(bytes.size(), (1 << 20) + 7);
        QCOMPARE(zip.openReaders(), qsizetype(0));
    }
}

QTEST_GUILESS_MAIN(TestWorkbookStructures)
#include "tst_workbook_structures.moc"
