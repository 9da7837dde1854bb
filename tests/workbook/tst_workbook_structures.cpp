// Edits that land on a cell the workbook's structure owns (an array formula, a
// merge, a pivot table's output, a table's column names) are refused with their
// reason, in .xlsx and .xls alike, and the file stays as it was; edits beside
// them still save, and leave the structures as the file had them.

#include "HostileFiles.h"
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

// A megabyte of blanks: small packed, large unpacked, so that each read of a
// part that holds it weighs on the package's unpacking budget.
QByteArray padding()
{
    return QByteArray(1 << 20, ' ');
}

} // namespace

class TestWorkbookStructures : public QObject
{
    Q_OBJECT

private slots:
    void edits_data();
    void edits();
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
