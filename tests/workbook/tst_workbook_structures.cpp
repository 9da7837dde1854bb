// Edits that land on a cell the workbook's structure owns (an array formula, a
// merge, a pivot table's output, a table's column names) are refused with their
// reason, in .xlsx and .xls alike, and the file stays as it was; edits beside
// them still save, and leave the structures as the file had them.

#include "HostileFiles.h"
#include "Workbook.h"
#include "ZipPackage.h"

#include <QDir>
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
    QCOMPARE(book.sheetName(1), QStringLiteral("Structures"));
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
    for (int r = 1; r <= 9; ++r) {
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
