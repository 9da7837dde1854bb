// Edits that land on a cell the workbook's structure owns (an array formula, a
// merge, a pivot table's output and its report filters, a table's column names,
// the results of a data table) are refused with their reason, in .xlsx and .xls
// alike, and the file stays as it was; edits beside them still save, and leave
// the structures as the file had them.

#include "Workbook.h"
#include "ZipPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wb;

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

} // namespace

class TestWorkbookStructures : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
    void filtersAsListed();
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

    // Report filters: a pair of cells per filter (its field, the item chosen)
    // above the body, one blank row between, which takes edits as in Excel.
    const auto filter = [](const char *area) {
        return QStringLiteral("The cell is part of a pivot table's filter (%1); choose the filter in the "
                              "spreadsheet program")
            .arg(QLatin1String(area));
    };
    // LibreOffice's package: one filter over F4:G8, two over F15:G19.
    QTest::newRow("xlsx filter item") << "filters-pivot.xlsx" << 2 << 7 << "North" << filter("F2:G2");
    QTest::newRow("xlsx filter field") << "filters-pivot.xlsx" << 2 << 6 << "x" << filter("F2:G2");
    QTest::newRow("xlsx filter item cleared") << "filters-pivot.xlsx" << 2 << 7 << "" << filter("F2:G2");
    QTest::newRow("xlsx blank row under a filter") << "filters-pivot.xlsx" << 3 << 6 << "note" << QString();
    QTest::newRow("xlsx beside a filter") << "filters-pivot.xlsx" << 2 << 8 << "note" << QString();
    QTest::newRow("xlsx first of two filters")
        << "filters-pivot.xlsx" << 12 << 7 << "South" << filter("F12:G12");
    QTest::newRow("xlsx second of two filters")
        << "filters-pivot.xlsx" << 13 << 7 << "2024" << filter("F13:G13");
    QTest::newRow("xlsx above two filters") << "filters-pivot.xlsx" << 11 << 7 << "note" << QString();
    QTest::newRow("xlsx blank row under two filters")
        << "filters-pivot.xlsx" << 14 << 7 << "note" << QString();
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
        << "filters-across.xlsx" << 14 << 9 << "note" << QString();
    // The .xls twins: SXVIEW's count of filters, SXEX's layout.
    QTest::newRow("xls filter item") << "filters.xls" << 2 << 7 << "North" << filter("F2:G2");
    QTest::newRow("xls blank row under a filter") << "filters.xls" << 3 << 6 << "note" << QString();
    QTest::newRow("xls second of two filters") << "filters.xls" << 13 << 6 << "x" << filter("F13:G13");
    QTest::newRow("xls blank row under two filters") << "filters.xls" << 14 << 7 << "note" << QString();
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
    QCOMPARE(book.editRefusal(1, 14, 6).english(), QString());
    QCOMPARE(book.editRefusal(1, 10, 6).english(), QString());
    QCOMPARE(book.editRefusal(1, 11, 7).english(), QString());
}

QTEST_GUILESS_MAIN(TestWorkbookStructures)
#include "tst_workbook_structures.moc"
