// Every check a save makes on a typed value is made when the value is typed, with
// the save's own reason: a value the engine took always saves, and a valid edit
// beside a refused one is saved. A pasted block that reaches past what a sheet
// of the format holds is refused whole, saying how many rows or columns do not fit.

#include "CellTextRenderer.h"
#include "PythonCheck.h"
#include "TypedInput.h"
#include "Workbook.h"
#include "ZipPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wb;

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(QUINDRO_TEST_FIXTURES) + u'/' + name;
}

// A copy of the fixture that a test may change, in dir; empty when it cannot be made.
QString writableCopy(const QTemporaryDir &dir, const QString &file)
{
    const QString path = dir.filePath(file.section(u'/', -1));
    if (!dir.isValid() || !QFile::copy(fixture(file), path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The cell at (row, col) of the first sheet of the file at path as another reader
// finds it (xlrd for .xls, openpyxl for .xlsx): "s|text|format" for a text,
// "n|value|format" for a number (a date as its serial); empty when the reader
// fails, with its message in *failure.
QString readerCell(const QString &path, int row, int col, QString *failure)
{
    const bool xls = path.endsWith(QLatin1String(".xls"));
    const QString script = xls
        ? QStringLiteral("import sys,xlrd\n"
                         "b=xlrd.open_workbook(sys.argv[1],formatting_info=True,logfile=open('/dev/null','w'))\n"
                         "c=b.sheet_by_index(0).cell(int(sys.argv[2])-1,int(sys.argv[3])-1)\n"
                         "f=b.format_map[b.xf_list[c.xf_index].format_key].format_str\n"
                         "v=('s|'+c.value) if c.ctype==xlrd.XL_CELL_TEXT else ('n|%g'%c.value)\n"
                         "print(v+'|'+f)\n")
        : QStringLiteral("import sys,datetime,openpyxl\n"
                         "c=openpyxl.load_workbook(sys.argv[1]).worksheets[0].cell(int(sys.argv[2]),int(sys.argv[3]))\n"
                         "v=c.value\n"
                         "if isinstance(v,datetime.datetime): v=(v-datetime.datetime(1899,12,30)).days\n"
                         "v=('s|'+v) if isinstance(v,str) else ('n|%g'%v)\n"
                         "print(v+'|'+c.number_format)\n");
    const PythonRun python = runPython(script, { path, QString::number(row), QString::number(col) });
    if (!python.ok()) {
        *failure = QStringLiteral("the reader failed: ") + python.failure();
        return QString();
    }
    return QString::fromUtf8(python.output).trimmed();
}

} // namespace

class TestWorkbookTypedSave : public QObject
{
    Q_OBJECT

private slots:
    void refusedWhenTyped_data();
    void refusedWhenTyped();
    void pasteThatDoesNotFit_data();
    void pasteThatDoesNotFit();
    void typedDateWithinTheStylesAFileHolds_data();
    void typedDateWithinTheStylesAFileHolds();
    void newCellTakesRowOrColumnStyle_data();
    void newCellTakesRowOrColumnStyle();
    void styleTheFileDoesNotHoldIsNotWritten_data();
    void styleTheFileDoesNotHoldIsNotWritten();
};

void TestWorkbookTypedSave::refusedWhenTyped_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken, and saved

    const QString xls = QStringLiteral("The file \"plain.xls\": sheet \"Products\", ");
    const QString xlsx = QStringLiteral("The file \"structures.xlsx\": sheet \"Structures\", ");
    const QString longText(kMaxCellText + 1, u'x');
    QTest::newRow("xls past the last row") << "xls/plain.xls" << 70000 << 1 << "x"
                                           << xls
            + "row 70000, column 1 lies beyond the 65,536 rows and 256 columns "
              "of an .xls workbook.";
    QTest::newRow("xls past the last column") << "xls/plain.xls" << 2 << 257 << "x"
                                              << xls
            + "row 2, column 257 lies beyond the 65,536 rows and 256 columns "
              "of an .xls workbook.";
    QTest::newRow("xls last cell") << "xls/plain.xls" << 65536 << 256 << "last" << QString();
    QTest::newRow("xls error value it cannot hold")
        << "xls/plain.xls" << 3 << 2 << "#GETTING_DATA"
        << xls + "row 3, column 2: \"#GETTING_DATA\" is not an error value an .xls workbook can hold.";
    QTest::newRow("xls error value it holds") << "xls/plain.xls" << 3 << 2 << "#N/A" << QString();
    QTest::newRow("xls text too long") << "xls/plain.xls" << 3 << 2 << longText
                                       << xls
            + "row 3, column 2: the text is longer than the 32,767 characters a "
              "cell can hold.";
    QTest::newRow("xls formula")
        << "xls/plain.xls" << 3 << 2 << "=1+1"
        << "This program does not compute formulas: type the value, or start with ' to keep "
           "the text";
    QTest::newRow("xls of Excel 95")
        << "oldxls/biff5.xls" << 2 << 1 << "x"
        << "The file \"biff5.xls\": it is an Excel 5.0/95 workbook, which this program cannot save into; "
           "save the "
           "workbook as .xls (Excel 97-2003) or .xlsx in the spreadsheet program first, then edit it here.";
    QTest::newRow("xlsx row 70000") << "workbook/structures.xlsx" << 70000 << 1 << "x" << QString();
    QTest::newRow("xlsx error value")
        << "workbook/structures.xlsx" << 10 << 2 << "#GETTING_DATA" << QString();
    QTest::newRow("xlsx text too long") << "workbook/structures.xlsx" << 10 << 2 << longText
                                        << xlsx
            + "row 10, column 2: the text is longer than the 32,767 characters a "
              "cell can hold.";
}

void TestWorkbookTypedSave::refusedWhenTyped()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    const QString path = writableCopy(dir, file);
    QVERIFY2(!path.isEmpty(), qPrintable(fixture(file)));

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    book.setActiveSheet(1);
    const QString before = book.cellText(1, row, col);
    QCOMPARE(book.typedRefusal(1, row, col, typed).english(), refusal);
    if (!refusal.isEmpty()) {
        QVERIFY(!book.setCellFromText(row, col, typed, &error));
        QCOMPARE(error.message, refusal);
        QCOMPARE(book.cellText(1, row, col), before);
        if (file.startsWith(u"oldxls/")) {
            // Nothing in such a file takes an edit, and nothing is saved into it.
            QCOMPARE(book.editRefusal(1, 1, 1).english(), refusal);
            QVERIFY(!book.isModified());
            return;
        }
    } else {
        QVERIFY2(book.setCellFromText(row, col, typed, &error), qPrintable(error.message));
    }
    // A valid edit beside the refused one is saved: the save does not fail.
    QVERIFY2(book.setCellFromText(2, 1, QStringLiteral("beside"), &error), qPrintable(error.message));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("beside"));
    QCOMPARE(again.cellText(1, row, col), refusal.isEmpty() ? typed : before);
}

void TestWorkbookTypedSave::pasteThatDoesNotFit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<QString>("refusal"); // empty: the block fits

    QTest::newRow("xls fits") << "xls/plain.xls" << 65536 << 256 << QString();
    QTest::newRow("xls rows")
        << "xls/plain.xls" << 65540 << 3
        << "The pasted block goes past row 65,536, the last a sheet of this workbook can have; "
           "rows that do not fit: 4";
    QTest::newRow("xls columns")
        << "xls/plain.xls" << 20 << 258
        << "The pasted block goes past column 256, the last a sheet of this workbook can "
           "have; columns that do not fit: 2";
    QTest::newRow("xls rows and columns") << "xls/plain.xls" << 65537 << 300
                                          << "The pasted block goes past row 65,536 and column 256, the last "
                                             "a sheet of this workbook can have; rows "
                                             "that do not fit: 1, columns: 44";
    QTest::newRow("xlsx fits") << "workbook/structures.xlsx" << 70000 << 200 << QString();
    QTest::newRow("xlsx rows")
        << "workbook/structures.xlsx" << 1048579 << 3
        << "The pasted block goes past row 1,048,576, the last a sheet of this workbook can "
           "have; rows that do not fit: 3";
    QTest::newRow("xlsx too large to show")
        << "workbook/structures.xlsx" << 20000 << 1000
        << "The pasted block would make the sheet \"Structures\" 20,000 rows by 1,000 columns, more than the "
           "16,777,216 cells a grid shows; rows that do not fit: 3,223";
}

void TestWorkbookTypedSave::pasteThatDoesNotFit()
{
    QFETCH(QString, file);
    QFETCH(int, lastRow);
    QFETCH(int, lastCol);
    QFETCH(QString, refusal);
    Workbook book;
    Error error;
    QVERIFY2(book.open(fixture(file), &error), qPrintable(error.message));
    QCOMPARE(book.pasteRefusal(1, lastRow, lastCol).english(), refusal);
    // Where the block fits, so does a value in its last cell.
    if (refusal.isEmpty())
        QCOMPARE(book.editRefusal(1, lastRow, lastCol).english(), QString());
}

// A typed date needs a date style the file may not have room for (an .xls holds
// 4,050): past the room the cell keeps its style and shows the value as the saved
// file will, rather than a date the save would drop.
void TestWorkbookTypedSave::typedDateWithinTheStylesAFileHolds_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("shown");
    QTest::newRow("room for a style") << 2 << "3/15/2024";
    QTest::newRow("no room") << 1 << "45366";
}

void TestWorkbookTypedSave::typedDateWithinTheStylesAFileHolds()
{
    QFETCH(int, capacity);
    QFETCH(QString, shown);
    WorkbookData data;
    data.sheets.resize(1);
    data.styleFormat = { 0 };
    data.fileStyleCount = 1;
    data.styleCapacity = quint64(capacity);
    SheetData &sheet = data.sheets[0];
    QVERIFY(TypedInput::apply(data, sheet, 2, 1, QStringLiteral("3/15/2024")));
    QCOMPARE(data.fileStyleCount + data.addedStyles.size(), size_t(capacity));
    CellTextRenderer renderer(data);
    QCOMPARE(renderer.text(*sheet.find(2, 1)), shown);
}

// A value typed where the file has no cell makes one with the style of its row
// (a formatted row) or else of its column, as the spreadsheet program does: it
// reads what is typed in that format, shows it so and is saved with that style.
void TestWorkbookTypedSave::newCellTakesRowOrColumnStyle_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved"); // as another reader finds it: kind|value|format

    for (const QString &file : { QStringLiteral("workbook/colstyles.xlsx"), QStringLiteral("xls/colstyles.xls") }) {
        const QString f = file.section(u'/', -1) + u' ';
        QTest::newRow(qPrintable(f + "text column keeps the zeros"))
            << file << 2 << 7 << "00123" << "00123" << "s|00123|@";
        QTest::newRow(qPrintable(f + "date in a text column stays a text"))
            << file << 3 << 7 << "3/4/2027" << "3/4/2027" << "s|3/4/2027|@";
        QTest::newRow(qPrintable(f + "text column range"))
            << file << 2 << 11 << "007" << "007" << "s|007|@";
        QTest::newRow(qPrintable(f + "date column reads day first"))
            << file << 3 << 8 << "3/4/2027" << "03/04/2027" << "n|46480|dd/mm/yyyy";
        QTest::newRow(qPrintable(f + "formatted row wins over the column"))
            << file << 6 << 7 << "00123" << "123.00" << "n|123|0.00";
        QTest::newRow(qPrintable(f + "formatted row, column without style"))
            << file << 6 << 9 << "2.5" << "2.50" << "n|2.5|0.00";
        QTest::newRow(qPrintable(f + "column without style stays General"))
            << file << 2 << 9 << "00123" << "123" << "n|123|General";
    }
}

void TestWorkbookTypedSave::newCellTakesRowOrColumnStyle()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, saved);

    QTemporaryDir dir;
    const QString path = writableCopy(dir, file);
    QVERIFY2(!path.isEmpty(), qPrintable(fixture(file)));

    Workbook book;
    book.setDisplayConventions(DisplayConventions::enUS());
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    book.setActiveSheet(1);
    QCOMPARE(book.cellText(1, row, col), QString());
    QVERIFY2(book.setCellFromText(row, col, typed, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(1, row, col), shown);
    QVERIFY2(book.save(&error), qPrintable(error.message));

    // The saved file shows what the grid showed.
    Workbook again;
    again.setDisplayConventions(DisplayConventions::enUS());
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, row, col), shown);
    QString failure;
    const QString read = readerCell(path, row, col, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(read, saved);
}

// A cell, row or column whose style lies past the file's style table gives a cell
// typed there the default style: the index is never written back, and the saved
// file shows what the grid showed. A style the table holds is kept.
void TestWorkbookTypedSave::styleTheFileDoesNotHoldIsNotWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("cell"); // the saved cell element
    QTest::addColumn<QString>("saved"); // as openpyxl finds it; empty where it cannot open the file

    const QString all = QStringLiteral("workbook/unknown_styles.xlsx");
    const QString cells = QStringLiteral("workbook/unknown_cell_styles.xlsx");
    QTest::newRow("column style 999999") << all << 5 << 3 << "2.5" << "2.5" << "<c r=\"C5\"><v>2.5</v></c>"
                                         << QString();
    QTest::newRow("row style 4294967295") << all << 2 << 2 << "2.5" << "2.5" << "<c r=\"B2\"><v>2.5</v></c>"
                                          << QString();
    QTest::newRow("column style the file holds") << all << 5 << 4 << "2.5" << "2.500"
                                                 << "<c r=\"D5\" s=\"1\"><v>2.5</v></c>" << QString();
    QTest::newRow("cell of style 77") << cells << 3 << 2 << "7" << "7" << "<c r=\"B3\"><v>7</v></c>"
                                      << "n|7|General";
    QTest::newRow("styled empty cell, text") << all << 3 << 5 << "x" << "x"
                                             << "<c r=\"E3\" t=\"inlineStr\"><is><t>x</t></is></c>" << QString();
    QTest::newRow("styled empty cell, date") << all << 3 << 5 << "2027-04-03" << "4/3/2027"
                                             << "<c r=\"E3\" s=\"2\"><v>46480</v></c>" << QString();
}

void TestWorkbookTypedSave::styleTheFileDoesNotHoldIsNotWritten()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, cell);
    QFETCH(QString, saved);

    QTemporaryDir dir;
    const QString path = writableCopy(dir, file);
    QVERIFY2(!path.isEmpty(), qPrintable(fixture(file)));
    Workbook book;
    book.setDisplayConventions(DisplayConventions::enUS());
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    book.setActiveSheet(1);
    QVERIFY2(book.setCellFromText(row, col, typed, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(1, row, col), shown);
    QVERIFY2(book.save(&error), qPrintable(error.message));

    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    ZipPackage zip;
    QVERIFY2(zip.open(written.readAll(), &error), qPrintable(error.message));
    QByteArray part;
    QVERIFY2(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), &part, &error), qPrintable(error.message));
    QVERIFY2(part.contains(cell.toUtf8()), part.constData());

    Workbook again;
    again.setDisplayConventions(DisplayConventions::enUS());
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, row, col), shown);
    if (!saved.isEmpty()) {
        // The one cell that named a style the file lacks was written again: a reader
        // that resolves every index opens the saved file.
        QString failure;
        QCOMPARE(readerCell(path, row, col, &failure), saved);
        QCOMPARE(failure, QString());
    }
}

QTEST_GUILESS_MAIN(TestWorkbookTypedSave)
#include "tst_workbook_typedsave.moc"
