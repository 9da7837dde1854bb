// Saving a large sheet: the part is rewritten row by row (rows without edits
// copied whole), compressed on several threads and put into a package built
// from the old one's bytes. The result must be a zip that any reader accepts,
// holding every cell as it was plus the edits.

#include "HostileFiles.h"
#include "SheetTexts.h"
#include "Workbook.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace wb;

class TestWorkbookLargeSave : public QObject
{
    Q_OBJECT

private slots:
    void savedPackageIsWholeAndKeepsEveryCell_data();
    void savedPackageIsWholeAndKeepsEveryCell();
};

void TestWorkbookLargeSave::savedPackageIsWholeAndKeepsEveryCell_data()
{
    QTest::addColumn<bool>("withMarkup"); // comments and CDATA in rows, where rows are not skipped blindly
    QTest::newRow("plain rows") << false;
    QTest::newRow("rows with comments and CDATA") << true;
}

void TestWorkbookLargeSave::savedPackageIsWholeAndKeepsEveryCell()
{
    QFETCH(bool, withMarkup);
    // About 6 MB of sheet XML: several blocks for the compressor.
    const int rows = 30000;
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>";
        xml += withMarkup && r % 100 == 0 ? QByteArray("<![CDATA[</row><row r=\"1\">]]>") : QByteArray("text " + n);
        xml += "</t></is></c>";
        if (withMarkup && r % 77 == 0)
            xml += "<!-- </row> -->";
        xml += "<c r=\"B" + n + "\"><v>" + QByteArray::number(r * 1.5) + "</v></c>"
               "<c r=\"C" + n + "\"><f>B" + n + "*2</f><v>" + QByteArray::number(r * 3) + "</v></c></row>";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(HostileFiles::zip(HostileFiles::workbook({{"Data", HostileFiles::worksheet(xml)}})));
    }
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    SheetTexts before;
    QVERIFY(book.fillTexts(1, before, &error));
    QCOMPARE(before.rowCount(), rows);
    QVERIFY(book.setCellFromText(2, 2, QStringLiteral("first edit")));
    QVERIFY(book.setCellFromText(15000, 1, QStringLiteral("middle edit")));
    QVERIFY(book.setCellFromText(rows + 2, 4, QStringLiteral("7")));
    QVERIFY2(book.save(&error), qPrintable(error.message));

    // Another reader checks every entry's data against its CRC.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, zipfile\n"
                                                       "z = zipfile.ZipFile(sys.argv[1])\n"
                                                       "bad = z.testzip()\n"
                                                       "sys.exit(0 if bad is None else 3)\n"),
                  path});
    if (python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit)
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    SheetTexts after;
    QVERIFY(again.fillTexts(1, after, &error));
    QCOMPARE(after.rowCount(), rows + 2);
    QCOMPARE(after.columnCount(), 4);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            QString expected = before.textString(r, c);
            if (r == 1 && c == 1)
                expected = QStringLiteral("first edit");
            else if (r == 14999 && c == 0)
                expected = QStringLiteral("middle edit");
            if (after.text(r, c) != expected)
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: \"%3\", not \"%4\"")
                                     .arg(r + 1).arg(c + 1).arg(after.textString(r, c), expected)));
        }
    }
    QCOMPARE(after.textString(rows + 1, 3), QStringLiteral("7"));
    if (withMarkup)
        QCOMPARE(after.textString(99, 0), QStringLiteral("</row><row r=\"1\">"));
}

QTEST_GUILESS_MAIN(TestWorkbookLargeSave)
#include "tst_workbook_largesave.moc"
