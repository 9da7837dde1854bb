/*
 * Qt Test cases for the workbook engine, run against fixture files and against files built in
 * memory with HostileFiles. They cover how opening fails, what texts cells show (compared with
 * LibreOffice's exports and per locale), how typed text is read, and what an edit and a save leave
 * in the file. Most cases copy a fixture into a QTemporaryDir, open it with a Workbook, edit it
 * through setCellFromText, save, and then open the result with a fresh Workbook, inspecting parts
 * through part() and partNames(). initTestCase sets the default locale to C, and cases that change
 * it restore C from a destructor. readOnlyFileRefusesEdits replaces the access check through
 * setAccessCheck and resets it with a scope guard.
 */
#include "CellTextRenderer.h"
#include "ExpectedTexts.h"
#include "HostileFiles.h"
#include "NumberFormat.h"
#include "PasswordMemory.h"
#include "PrefetchReader.h"
#include "ProgramText.h"
#include "SaveFile.h"
#include "PythonCheck.h"
#include "SheetTexts.h"
#include "TypedInput.h"
#include "Workbook.h"
#include "ZipPackage.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace wb;

// QTest::addColumn and QFETCH need registered metatypes, so the enum columns of the _data
// functions depend on these declarations.
Q_DECLARE_METATYPE(wb::ErrorCode)
Q_DECLARE_METATYPE(wb::CellKind)

namespace {
// The folder of fixture files, taken from a compile-time macro. Some cases reach sibling folders
// through "../xls" and "../workspace".
const QString kFixtures = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES);

// The name is appended as given, so it may hold "../" to reach a sibling folder, as
// "../xls/date1904.xls" does.
QString fixture(const QString &name)
{
    return kFixtures + u'/' + name;
}

// A copy of a fixture in dir that the test may change; empty when it cannot be made.
QString writableCopy(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!QFile::copy(fixture(name), path))
        return QString();
    // The copy is made readable and writable for its owner whatever rights it got, because saving
    // cases need a writable file. readOnlyFileRefusesEdits shows that an unwritable one refuses
    // every edit.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Reads one part of a zip-based workbook. An unreadable file gives an empty array. An archive or
// part that cannot be read gives "<missing>", so a part missing from both files still compares
// equal, while a missing part differs from an empty one.
QByteArray part(const QString &file, const QString &name)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    ZipPackage zip;
    Error error;
    QByteArray out;
    // Either failure, of the archive or of the part, returns the same marker.
    if (!zip.open(bytes, &error) || !zip.read(name, &out, &error))
        return QByteArrayLiteral("<missing>");
    return out;
}

// Part names of the archive, sorted, or an empty list when the file or archive cannot be read.
QStringList partNames(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    ZipPackage zip;
    Error error;
    if (!zip.open(bytes, &error))
        return {};
    QStringList names = zip.partNames();
    // Sorting makes two archives compare equal when they hold the same parts in another order.
    names.sort();
    return names;
}
} // namespace

// QTest pairs each slot with its name + "_data" slot whatever the declaration order, and calls
// initTestCase before all of them.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openErrors_data();
    void openErrors();
    void failedOpenLeavesEmptyWorkbook();
    void sheetsAndActiveSheet();
    void textsAgreeWithLibreOffice_data();
    void textsAgreeWithLibreOffice();
    void readsOddForms_data();
    void readsOddForms();
    void fillTextsMatchesCellText();
    void fillTextsOfLargeSheet();
    void typedInput_data();
    void typedInput();
    void setCellShowsAndCounts();
    void saveKeepsEverythingElse();
    void saveMovesSharedFormula();
    void saveStartsSharedRangeAtNewFirstCell();
    void saveTwiceKeepsBothEdits();
    void typedDatesAndPercentagesGetAFormat();
    void typedValuesShowAsTyped_data();
    void formulaTextsGoThroughTheFormat();
    void textCellsKeepWhatIsTyped_data();
    void textCellsKeepWhatIsTyped();
    void numbersTypedAsShownStayNumbers_data();
    void numbersTypedAsShownStayNumbers();
    void typedValuesShowAsTyped();
    void dayOrMonthFirst_data();
    void dayOrMonthFirst();
    void typedInLocaleShownAsSaved_data();
    void typedInLocaleShownAsSaved();
    void typedEntriesPerLocale_data();
    void typedEntriesPerLocale();
    void shownInTheSystemsConventions_data();
    void shownInTheSystemsConventions();
    void workbookShownInTheSystemsConventions();
    void typedDatesInThe1904System_data();
    void typedDatesInThe1904System();
    void saveWithPrefixesAndInlineStrings();
    void typedMarkIsKept_data();
    void typedMarkIsKept();
    void readOnlyFileRefusesEdits_data();
    void readOnlyFileRefusesEdits();
    void largeStringTableWithSheetTexts();
    void prefetchKeepsBytesAndEnd_data();
    void prefetchKeepsBytesAndEnd();
    void prefetchStopsWhenAbandoned();
    void saveRefusesFileChangedSinceOpen();
    void saveRefusesTextLongerThanACellHolds();
    void resetGivesEmptyBook();
    void encryptedOpen_data();
    void encryptedOpen();
    void encryptedSaveStaysEncrypted_data();
    void encryptedSaveStaysEncrypted();
    void passwordMemoryAsksOncePerFile();
    void passwordMemoryAsksAgainWhenRefused_data();
    void passwordMemoryAsksAgainWhenRefused();
};

// Each row gives the path, the expected ErrorCode and a piece of the message. Most paths are
// fixture names, but some are special: an absolute path is used as it is and "<pipe>" is created
// at run time.
void TestWorkbook::openErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<wb::ErrorCode>("code");
    QTest::addColumn<QString>("message");
    // "missing" stands for any path that does not exist. The next three rows exist but are not
    // regular files, and they report NotFound with a message saying what they are.
    QTest::newRow("missing") << "no_such_file.xlsx" << ErrorCode::NotFound << "was not found";
    // There, but no file: said to be what it is.
    QTest::newRow("a folder") << "corpus-expected" << ErrorCode::NotFound
                              << "is not a file but a folder: no workbook can be read from it.";
    // Created as a FIFO in the temporary folder by openErrors.
    QTest::newRow("a pipe") << "<pipe>" << ErrorCode::NotFound
                            << "is not a file but a pipe (FIFO): no workbook can be read from it.";
    // A character device, given as an absolute path.
    QTest::newRow("a device") << "/dev/null" << ErrorCode::NotFound
                              << "is not a file but a device: no workbook can be read from it.";
    QTest::newRow("text file") << "not_a_workbook.xlsx" << ErrorCode::NotAWorkbook << "is not a workbook";
    QTest::newRow("plain zip") << "plain_zip.xlsx" << ErrorCode::NotAWorkbook << "zip archive but not a workbook";
    QTest::newRow("truncated zip") << "truncated.xlsx" << ErrorCode::Damaged << "is damaged";
    QTest::newRow("DTD") << "bad_dtd.xlsx" << ErrorCode::Damaged << "document type declaration";
    QTest::newRow("unknown entity") << "bad_entity.xlsx" << ErrorCode::Damaged << "character reference";
    QTest::newRow("column beyond limit") << "bad_ref.xlsx" << ErrorCode::Damaged << "beyond the sheet's limits";
    QTest::newRow("row beyond limit") << "bad_row.xlsx" << ErrorCode::Damaged << "beyond the sheet's limits";
    QTest::newRow("string index") << "bad_sst_index.xlsx" << ErrorCode::Damaged << "the table holds 1";
    QTest::newRow("bad number") << "bad_number.xlsx" << ErrorCode::Damaged << "not a number";
    QTest::newRow("declared bomb") << "bomb.xlsx" << ErrorCode::TooLarge << "once unpacked";
    QTest::newRow("lying bomb") << "bomb_liar.xlsx" << ErrorCode::Damaged << "more than its declared size";
    QTest::newRow("binary workbook") << "binary.xlsb" << ErrorCode::UnsupportedFormat
                                     << "Excel binary workbook (.xlsb), which is not supported";
    QTest::newRow("OpenDocument") << "spreadsheet.ods" << ErrorCode::UnsupportedFormat
                                  << "OpenDocument spreadsheet (.ods), which is not supported";
}

// Every row expects open() to fail with its code, a message containing the row's text, and the
// file's own name in the message.
void TestWorkbook::openErrors()
{
    QFETCH(QString, file);
    QFETCH(wb::ErrorCode, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path = fixture(file);
    // Absolute paths bypass the fixture folder.
    if (file.startsWith(u'/')) {
        path = file;
    } else if (file == QLatin1String("<pipe>")) {
        path = dir.filePath(QStringLiteral("pipe.xlsx"));
        // A FIFO with no writer blocks a plain open for reading, so this row only finishes if the
        // pipe is recognised before it is read.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    Workbook book;
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, code);
    QVERIFY2(error.message.contains(message), qPrintable(error.message));
    // The message names the file.
    QVERIFY2(error.message.contains(QFileInfo(path).fileName()), qPrintable(error.message));
}

// A failed open does not keep the workbook read before it: afterwards there is one empty "Sheet1"
// with no rows and no file name.
void TestWorkbook::failedOpenLeavesEmptyWorkbook()
{
    Workbook book;
    QVERIFY(book.open(fixture(QStringLiteral("formats.xlsx"))));
    QVERIFY(!book.open(fixture(QStringLiteral("bad_ref.xlsx"))));
    // The state after the failure matches what reset() gives in resetGivesEmptyBook.
    QCOMPARE(book.sheetCount(), 1);
    QCOMPARE(book.sheetName(1), QStringLiteral("Sheet1"));
    QCOMPARE(book.rowCount(), 0);
    QVERIFY(book.fileName().isEmpty());
}

// Sheets are numbered from 1. fileActiveSheet is the tab the file marks as active and does not
// follow setActiveSheet. rowCount, colCount and the two-argument cellText work on the active
// sheet.
void TestWorkbook::sheetsAndActiveSheet()
{
    Workbook book;
    Error error;
    QVERIFY2(book.open(fixture(QStringLiteral("handmade.xlsx")), &error), qPrintable(error.message));
    QCOMPARE(book.sheetCount(), 2);
    QCOMPARE(book.sheetName(1), QStringLiteral("First"));
    QCOMPARE(book.sheetName(2), QStringLiteral("Second"));
    QCOMPARE(book.sheetName(3), QString());
    QCOMPARE(book.fileActiveSheet(), 2);
    QCOMPARE(book.activeSheet(), 2);
    QCOMPARE(book.rowCount(), 2);
    QCOMPARE(book.colCount(), 2);
    QCOMPARE(book.cellText(2, 2), QStringLiteral("2"));
    // Sheet numbers outside 1..sheetCount are refused and the active sheet stays 2.
    QVERIFY(!book.setActiveSheet(0));
    QVERIFY(!book.setActiveSheet(3));
    QVERIFY(book.setActiveSheet(1));
    QCOMPARE(book.activeSheet(), 1);
    QCOMPARE(book.fileActiveSheet(), 2);
    QCOMPARE(book.rowCount(), 7);
    QCOMPARE(book.colCount(), 6); // D7 holds only a style and does not count
    // A sheet's name keeps a U+FEFF at its start.
    Workbook marked;
    QVERIFY2(marked.open(fixture(QStringLiteral("bom.xlsx")), &error), qPrintable(error.message));
    QCOMPARE(marked.sheetName(1), QStringLiteral("Testi"));
    QCOMPARE(marked.sheetName(2), QStringLiteral("\uFEFFSecondo"));
}

void TestWorkbook::textsAgreeWithLibreOffice_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"formats", "date1904", "handmade", "prefixed", "edit"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWorkbook::textsAgreeWithLibreOffice()
{
    QFETCH(QString, file);
    Workbook book;
    Error error;
    QVERIFY2(book.open(fixture(file + QStringLiteral(".xlsx")), &error), qPrintable(error.message));
    int compared = 0;
    const QStringList differences = ExpectedTexts::compare(book, fixture(QStringLiteral("expected")), file, &compared);
    // A comparison that found no file for any sheet would pass with no difference, so at least one
    // compared sheet is required.
    QVERIFY(compared > 0);
    // Only the first 20 differences go into the failure message.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 20).join(u'\n')));
}

// Each row gives file, sheet, row, column (all from 1) and the text cellText must give.
void TestWorkbook::readsOddForms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    const QString h = QStringLiteral("handmade.xlsx");
    QTest::newRow("shared string") << h << 1 << 1 << 1 << "shared";
    QTest::newRow("rich runs joined, phonetic left out") << h << 1 << 1 << 2 << "rich runs";
    QTest::newRow("escapes and entities") << h << 1 << 1 << 3 << QStringLiteral("line\r\nbreak & <esc> \u00e9");
    QTest::newRow("inline string") << h << 1 << 2 << 1 << "inline";
    QTest::newRow("inline rich") << h << 1 << 2 << 2 << "inline rich";
    QTest::newRow("inline CDATA") << h << 1 << 2 << 3 << "cdata <text>";
    QTest::newRow("formula string") << h << 1 << 3 << 1 << "xy";
    QTest::newRow("boolean") << h << 1 << 3 << 2 << "TRUE";
    QTest::newRow("error") << h << 1 << 3 << 3 << "#REF!";
    QTest::newRow("exponent") << h << 1 << 3 << 4 << "1500";
    QTest::newRow("row without r") << h << 1 << 4 << 1 << "10";
    QTest::newRow("cell without r") << h << 1 << 4 << 2 << "11";
    QTest::newRow("cell after r") << h << 1 << 4 << 6 << "15";
    // A cell missing between the cells of a row reads as an empty text.
    QTest::newRow("gap") << h << 1 << 4 << 3 << "";
    QTest::newRow("iso date") << h << 1 << 7 << 2 << "45366.5";
    // Far beyond the used range: an empty text and no error.
    QTest::newRow("outside") << h << 1 << 100 << 100 << "";
    QTest::newRow("prefixed names") << QStringLiteral("prefixed.xlsx") << 1 << 1 << 1 << "prefixed";
    QTest::newRow("prefixed number") << QStringLiteral("prefixed.xlsx") << 1 << 1 << 2 << "3";
    QTest::newRow("1904 dates") << QStringLiteral("date1904.xlsx") << 1 << 1 << 1 << "2024-03-15";
    QTest::newRow("1904 zero") << QStringLiteral("date1904.xlsx") << 1 << 3 << 1 << "1904-01-01";
    // What Excel shows of texts and dates that the XML spells in odd ways.
    const QString d = QStringLiteral("displayed.xlsx");
    QTest::newRow("General text section, shared string") << d << 1 << 1 << 1 << "shared text";
    QTest::newRow("General text section, inline string") << d << 1 << 1 << 2 << "inline text";
    QTest::newRow("General text section, number") << d << 1 << 1 << 3 << "-5";
    QTest::newRow("[Red]General, text") << d << 1 << 1 << 4 << "shared text";
    QTest::newRow("1904 beside an extension's workbookPr") << d << 1 << 2 << 1 << "1904-01-01";
    QTest::newRow("1904 serial") << d << 1 << 2 << 2 << "2021-09-23";
    QTest::newRow("CR LF written in the XML") << d << 1 << 3 << 1 << "a\nb";
    QTest::newRow("CR as a character reference") << d << 1 << 3 << 2 << "a\r\nb";
    QTest::newRow("CR LF in a shared string") << d << 1 << 3 << 3 << "c\nd";
    QTest::newRow("lone CR") << d << 1 << 3 << 4 << "x\ny";
    QTest::newRow("CR LF in CDATA") << d << 1 << 3 << 5 << "p\nq";
    QTest::newRow("formula text of references") << d << 1 << 3 << 6 << "u\r\nv";
    // A text's own U+FEFF at its start is a character of the text.
    const QString b = QStringLiteral("bom.xlsx");
    QTest::newRow("mark, shared string") << b << 1 << 1 << 1 << QStringLiteral("\uFEFFBOM dentro");
    QTest::newRow("two marks, shared string") << b << 1 << 1 << 2 << QStringLiteral("\uFEFF\uFEFF due");
    QTest::newRow("mark, rich runs") << b << 1 << 1 << 3 << QStringLiteral("\uFEFFricco grassetto");
    QTest::newRow("mark, character reference") << b << 1 << 1 << 4 << QStringLiteral("\uFEFFentit\u00E0");
    QTest::newRow("mark, inline string") << b << 1 << 2 << 1 << QStringLiteral("\uFEFFin linea");
    QTest::newRow("mark, formula text") << b << 1 << 2 << 2 << QStringLiteral("\uFEFFformula");
    QTest::newRow("mark inside") << b << 1 << 2 << 3 << QStringLiteral("a\uFEFFb");
}

// Each row's cell is checked twice: through cellText and through the grid that fillTexts fills.
void TestWorkbook::readsOddForms()
{
    QFETCH(QString, file);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    Workbook book;
    Error error;
    QVERIFY2(book.open(fixture(file), &error), qPrintable(error.message));
    QCOMPARE(book.cellText(sheet, row, col), text);
    // The grid's texts are the same.
    SheetTexts texts;
    book.fillTexts(sheet, texts);
    // The grid only covers the used range, so cells outside it (the "outside" row) are checked
    // through cellText alone. Grid indices start at 0.
    if (row <= texts.rowCount() && col <= texts.columnCount())
        QCOMPARE(texts.textString(row - 1, col - 1), text);
}

// The grid's size equals rowCount and colCount of each sheet, and every cell in it equals
// cellText.
void TestWorkbook::fillTextsMatchesCellText()
{
    Workbook book;
    QVERIFY(book.open(fixture(QStringLiteral("formats.xlsx"))));
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SheetTexts texts;
        book.fillTexts(s, texts);
        QCOMPARE(texts.rowCount(), book.rowCount(s));
        QCOMPARE(texts.columnCount(), book.colCount(s));
        for (int r = 1; r <= texts.rowCount(); ++r) {
            for (int c = 1; c <= texts.columnCount(); ++c)
                QCOMPARE(texts.textString(r - 1, c - 1), book.cellText(s, r, c));
        }
    }
}

void TestWorkbook::fillTextsOfLargeSheet()
{
    // Large enough to be rendered by several threads: every text must land in
    // its own cell whatever thread wrote it.
    Workbook book;
    // reset() gives an empty book with no file, so every cell comes from setCellFromText.
    book.reset();
    const int rows = 1800;
    const int cols = 24;
    // The column decides what is typed, by c % 6: 0 nothing, 1 a text, 2 a number, 3 a percentage
    // or nothing, 4 an ISO date, 5 TRUE or #N/A. Column 3 is empty where (r + c) % 7 == 0, for
    // example r = 4, c = 3.
    auto typed = [](int r, int c) -> QString {
        switch (c % 6) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("text %1/%2").arg(r).arg(c);
        case 2:
            return QString::number(r * 1.5 + c);
        case 3:
            return (r + c) % 7 ? QStringLiteral("%1%").arg(r % 100) : QString();
        case 4:
            return QStringLiteral("2024-03-%1").arg(1 + r % 28);
        default:
            return r % 2 ? QStringLiteral("TRUE") : QStringLiteral("#N/A");
        }
    };
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const QString t = typed(r, c);
            if (!t.isEmpty())
                QVERIFY(book.setCellFromText(r, c, t));
        }
    }
    SheetTexts texts;
    book.fillTexts(1, texts);
    QCOMPARE(texts.rowCount(), rows);
    // Column 24 has 24 % 6 == 0 and stays empty, so the used range ends at column 23. Column 1
    // holds text in every row, so all 1800 rows count.
    QCOMPARE(texts.columnCount(), cols - 1);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            const QStringView shown = texts.text(r - 1, c - 1);
            switch (c % 6) {
            case 0:
                QVERIFY(shown.isEmpty());
                break;
            case 1:
            case 2:
            case 5:
                QCOMPARE(shown, typed(r, c));
                break;
            // Percentages and dates are formatted, so only rows where r % 37 == 0, plus the last
            // row, are compared with cellText. The other rows only need some text wherever
            // something was typed.
            default:
                // Formatted cells: checked against the one-cell path on a sample.
                if (r % 37 == 0 || r == rows)
                    QCOMPARE(shown.toString(), book.cellText(r, c));
                else
                    QVERIFY(!shown.isEmpty() || typed(r, c).isEmpty());
            }
        }
    }
}

// interpret is called without conventions here, so it reads in the default locale's, which
// initTestCase set to C.
void TestWorkbook::typedInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<wb::CellKind>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("formula");
    QTest::newRow("empty") << "" << CellKind::Blank << 0.0 << "" << false;
    QTest::newRow("integer") << "42" << CellKind::Number << 42.0 << "" << false;
    QTest::newRow("negative decimal") << "-1.5" << CellKind::Number << -1.5 << "" << false;
    QTest::newRow("exponent") << "2.5e3" << CellKind::Number << 2500.0 << "" << false;
    QTest::newRow("thousands") << "1,234.5" << CellKind::Number << 1234.5 << "" << false;
    QTest::newRow("percent") << "12%" << CellKind::Number << 0.12 << "" << false;
    QTest::newRow("parentheses") << "(7)" << CellKind::Number << -7.0 << "" << false;
    QTest::newRow("spaces around") << "  8 " << CellKind::Number << 8.0 << "" << false;
    QTest::newRow("bad grouping is text") << "1,23" << CellKind::String << 0.0 << "1,23" << false;
    QTest::newRow("comma decimal is text") << "1,5" << CellKind::String << 0.0 << "1,5" << false;
    QTest::newRow("iso date") << "2024-03-15" << CellKind::Number << 45366.0 << "" << false;
    QTest::newRow("us date") << "3/15/2024" << CellKind::Number << 45366.0 << "" << false;
    QTest::newRow("date and time") << "2024-03-15 12:00" << CellKind::Number << 45366.5 << "" << false;
    // In the 1900 date system serial 60 is the 29 February 1900 it counts, so 28 February is 59
    // and 1 March is 61.
    QTest::newRow("before leap bug") << "1900-02-28" << CellKind::Number << 59.0 << "" << false;
    QTest::newRow("after leap bug") << "1900-03-01" << CellKind::Number << 61.0 << "" << false;
    QTest::newRow("impossible date") << "2024-02-30" << CellKind::String << 0.0 << "2024-02-30" << false;
    // Times are fractions of a day: 18:00 is 18 / 24 = 0.75, whether written in 24-hour form or
    // with PM.
    QTest::newRow("time") << "18:00" << CellKind::Number << 0.75 << "" << false;
    QTest::newRow("time pm") << "6:00 PM" << CellKind::Number << 0.75 << "" << false;
    QTest::newRow("true") << "true" << CellKind::Boolean << 1.0 << "" << false;
    QTest::newRow("FALSE") << "FALSE" << CellKind::Boolean << 0.0 << "" << false;
    // Error values are stored in upper case: "#n/a" becomes "#N/A".
    QTest::newRow("error") << "#n/a" << CellKind::Error << 0.0 << "#N/A" << false;
    QTest::newRow("formula") << "=SUM(A1:A3)" << CellKind::String << 0.0 << "SUM(A1:A3)" << true;
    QTest::newRow("lone equals is text") << "=" << CellKind::String << 0.0 << "=" << false;
    QTest::newRow("apostrophe keeps text") << "'0042" << CellKind::String << 0.0 << "0042" << false;
    QTest::newRow("text") << "hello world" << CellKind::String << 0.0 << "hello world" << false;
    QTest::newRow("code with letters") << "A-1234" << CellKind::String << 0.0 << "A-1234" << false;
    QTest::newRow("lone dot") << "." << CellKind::String << 0.0 << "." << false;
    QTest::newRow("infinity is text") << "inf" << CellKind::String << 0.0 << "inf" << false;
}

// Numbers and booleans are checked by their value (booleans carry 1 or 0), and every other kind by
// its stored text.
void TestWorkbook::typedInput()
{
    QFETCH(QString, text);
    QFETCH(wb::CellKind, kind);
    QFETCH(double, number);
    QFETCH(QString, stored);
    QFETCH(bool, formula);
    const CellEdit e = TypedInput::interpret(text);
    QCOMPARE(e.kind, kind);
    QCOMPARE(e.formula, formula);
    // A tolerance of 1e-9 absorbs rounding in parsed decimals; on failure the value is printed
    // with 17 digits.
    if (kind == CellKind::Number || kind == CellKind::Boolean)
        QVERIFY2(qAbs(e.number - number) < 1e-9, qPrintable(QString::number(e.number, 'g', 17)));
    else
        QCOMPARE(e.text, stored);
}

// The used range follows the non-blank cells. A cell at row 20, column 6 widens it to 20 × 6, and
// clearing that cell gives back the fixture's 10 × 4.
void TestWorkbook::setCellShowsAndCounts()
{
    Workbook book;
    QVERIFY(book.open(fixture(QStringLiteral("edit.xlsx"))));
    QCOMPARE(book.rowCount(), 10);
    QVERIFY(!book.isModified());
    QVERIFY(book.setCellFromText(20, 6, QStringLiteral("far away")));
    QVERIFY(book.isModified());
    QCOMPARE(book.cellText(20, 6), QStringLiteral("far away"));
    QCOMPARE(book.rowCount(), 20);
    QCOMPARE(book.colCount(), 6);
    QVERIFY(book.setCellFromText(20, 6, QString()));
    QCOMPARE(book.cellText(20, 6), QString());
    QCOMPARE(book.rowCount(), 10);
    QCOMPARE(book.colCount(), 4);
    Error error;
    // Row 0 and a column past kMaxColumns are outside the sheet and are refused. The second
    // refusal must fill the error message.
    QVERIFY(!book.setCellFromText(0, 1, QStringLiteral("x"), &error));
    QVERIFY(!book.setCellFromText(1, kMaxColumns + 1, QStringLiteral("x"), &error));
    QVERIFY(!error.message.isEmpty());
}

// Edits of several kinds on sheet 1 of edit.xlsx, some refused. After the save, parts without an
// edit are byte for byte the original's, the edits read back, and the calc chain and string table
// are updated.
void TestWorkbook::saveKeepsEverythingElse()
{
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // cellText and setCellFromText without a sheet number act on the active sheet, so sheet 1 is
    // made active first.
    QVERIFY(book.setActiveSheet(1));
    QVERIFY(book.setCellFromText(2, 2, QStringLiteral("99.5")));           // styled number
    QVERIFY(book.setCellFromText(3, 4, QStringLiteral("no formula")));     // formula overwritten
    QVERIFY(book.setCellFromText(2, 3, QString()));                        // cleared
    QVERIFY(book.setCellFromText(12, 6, QStringLiteral("new <&> text")));  // new row past the end
    QVERIFY(!book.setCellFromText(4, 7, QStringLiteral("=B4*2"), &error)); // no formula taken
    QCOMPARE(error.code, ErrorCode::FormulaRefused);
    QVERIFY(!book.setCellFromText(3, 2, QStringLiteral("=1+1"), &error));   // nor over a number
    QCOMPARE(book.cellText(3, 2), QStringLiteral("2.50"));
    QVERIFY(book.setCellFromText(1, 1, QStringLiteral("name")));           // text already in the table
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QVERIFY(!book.isModified());

    // Every part that holds no edit is byte for byte the same.
    const QString original = fixture(QStringLiteral("edit.xlsx"));
    // The save neither adds nor drops parts.
    QCOMPARE(partNames(path), partNames(original));
    const QStringList changed = {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml"),
                                 QStringLiteral("xl/calcChain.xml"), QStringLiteral("xl/workbook.xml")};
    // Only the four parts in changed may differ: the edited sheet, the string table, the calc
    // chain and workbook.xml.
    for (const QString &name : partNames(original)) {
        if (!changed.contains(name))
            QVERIFY2(part(path, name) == part(original, name), qPrintable(name));
    }
    // The edits read back; untouched cells keep their texts and styles.
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 2), QStringLiteral("99.50")); // kept its "#,##0.00" style
    QCOMPARE(again.cellText(1, 3, 4), QStringLiteral("no formula"));
    QCOMPARE(again.cellText(1, 2, 3), QString());
    QCOMPARE(again.cellText(1, 12, 6), QStringLiteral("new <&> text"));
    QCOMPARE(again.cellText(1, 3, 2), QStringLiteral("2.50"));
    QCOMPARE(again.cellText(1, 1, 1), QStringLiteral("name"));
    QCOMPARE(again.cellText(2, 1, 1), QStringLiteral("untouched"));
    QCOMPARE(again.rowCount(1), 12);
    const QByteArray sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The refused formula for G4 left no cell in the file.
    QVERIFY2(!sheet.contains("r=\"G4\""), sheet.constData());
    QVERIFY(sheet.contains("<f>B5*C5</f>")); // another formula untouched
    // The overwritten formula left the calc chain; the others stay, each naming its sheet.
    const QByteArray chain = part(path, QStringLiteral("xl/calcChain.xml"));
    // An entry without i takes the sheet of the entry before it, so the entries that stay must
    // still name their sheet: D4 is expected with i="1" once D3 has left.
    QVERIFY(!chain.contains("r=\"D3\""));
    QVERIFY2(chain.contains("<c i=\"1\" r=\"D4\"/>"), chain.constData());
    QVERIFY(chain.contains("<c r=\"A2\" i=\"2\"/>"));
    // The engine computes no formulas, so the saved workbook asks to be recalculated in full when
    // it is opened.
    QVERIFY(part(path, QStringLiteral("xl/workbook.xml")).contains("fullCalcOnLoad=\"1\""));
    // New texts went into the shared string table, counted.
    const QByteArray sst = part(path, QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY(sst.contains("<si><t>new &lt;&amp;&gt; text</t></si>"));
    QVERIFY(QFileInfo(path).permissions().testFlag(QFile::ReadOwner));
    // After a successful save the folder holds only the workbook, with no temporary or backup file
    // beside it.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 1); // no temporary file left behind
}

// A8 is the first cell of the shared formula over A8:A10. Overwriting it makes A9 the cell that
// carries the formula text and starts the range, while A10 stays a member of group si 0.
void TestWorkbook::saveMovesSharedFormula()
{
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    QVERIFY(book.setActiveSheet(1));
    // A8 holds the text of the formula A8:A10 share.
    QVERIFY(book.setCellFromText(8, 1, QStringLiteral("5")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    // The formula text moves to A9 as seen from A9 ("B3*10"). Either order of the ref and t
    // attributes is accepted.
    const QByteArray sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(sheet.contains("<c r=\"A8\"><v>5</v></c>"), sheet.constData());
    QVERIFY2(sheet.contains("<f t=\"shared\" ref=\"A9:A10\" si=\"0\">B3*10</f>")
                 || sheet.contains("<f ref=\"A9:A10\" t=\"shared\" si=\"0\">B3*10</f>"),
             sheet.constData());
    QVERIFY(sheet.contains("<c r=\"A10\"><f t=\"shared\" si=\"0\"/>"));
    const QByteArray chain = part(path, QStringLiteral("xl/calcChain.xml"));
    QVERIFY(!chain.contains("r=\"A8\""));
    QVERIFY(chain.contains("r=\"A9\""));
}

// The first cell of a shared formula overwritten: the group's next cell takes
// the formula over and the range starts there; a range over several rows keeps
// the columns its later rows reach.
void TestWorkbook::saveStartsSharedRangeAtNewFirstCell()
{
    // Row 1 holds 1..7 in A..G, row 2 the shared formula A1*2 over A2:G2 (si 0), and rows 4–5 the
    // shared formula A1+1 over A4:C5 (si 1), each cell with its cached value.
    QByteArray rows = "<row r=\"1\">";
    for (int c = 0; c < 7; ++c)
        rows += "<c r=\"" + QByteArray(1, char('A' + c)) + "1\"><v>" + QByteArray::number(c + 1) + "</v></c>";
    rows += "</row><row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:G2\" si=\"0\">A1*2</f><v>2</v></c>";
    for (int c = 1; c < 7; ++c)
        rows += "<c r=\"" + QByteArray(1, char('A' + c)) + "2\"><f t=\"shared\" si=\"0\"/><v>"
            + QByteArray::number(2 * (c + 1)) + "</v></c>";
    rows += "</row><row r=\"4\"><c r=\"A4\"><f t=\"shared\" ref=\"A4:C5\" si=\"1\">A1+1</f><v>2</v></c>"
            "<c r=\"B4\"><f t=\"shared\" si=\"1\"/><v>3</v></c><c r=\"C4\"><f t=\"shared\" si=\"1\"/><v>4</v></c></row>"
            "<row r=\"5\"><c r=\"A5\"><f t=\"shared\" si=\"1\"/><v>3</v></c>"
            "<c r=\"B5\"><f t=\"shared\" si=\"1\"/><v>5</v></c><c r=\"C5\"><f t=\"shared\" si=\"1\"/><v>7</v></c></row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Data", HostileFiles::worksheet(rows)}})));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // Both groups lose their first cell: A2 and A4.
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("5")));
    QVERIFY(book.setCellFromText(4, 1, QStringLiteral("6")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    const QByteArray sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Takes the XML of one cell, from `<c r="X"` up to its `</c>`, or an empty array when none is
    // found. The closing quote in the search keeps "B2" from matching "B20".
    auto formulaOf = [&](const QByteArray &cell) {
        const qsizetype at = sheet.indexOf(QByteArray("<c r=\"" + cell + "\""));
        const qsizetype end = sheet.indexOf("</c>", at);
        return at < 0 || end < 0 ? QByteArray() : sheet.mid(at, end - at);
    };
    const QByteArray b2 = formulaOf("B2");
    // B2 now carries the formula, with A1*2 moved one column right to B1*2, and the range starts
    // at B2.
    QVERIFY2(b2.contains("ref=\"B2:G2\"") && b2.contains(">B1*2</f>"), b2.constData());
    const QByteArray b4 = formulaOf("B4");
    // B4 carries the formula (A1+1 seen from B4 is B1+1), but the range stays A4:C5 because A5 in
    // the row below still belongs to the group.
    QVERIFY2(b4.contains("ref=\"A4:C5\"") && b4.contains(">B1+1</f>"), b4.constData());
    QVERIFY2(!sheet.contains("A2:G2"), sheet.constData());
    QVERIFY2(formulaOf("C2").contains("<f t=\"shared\" si=\"0\"/>"), sheet.constData());
    QVERIFY2(formulaOf("A5").contains("<f t=\"shared\" si=\"1\"/>"), sheet.constData());
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    // The cell texts come from the cached values in the file: G2 is 7 × 2 = 14 and A5 keeps 3.
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("5"));
    QCOMPARE(again.cellText(1, 2, 7), QStringLiteral("14"));
    QCOMPARE(again.cellText(1, 5, 1), QStringLiteral("3"));
}

void TestWorkbook::saveTwiceKeepsBothEdits()
{
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    QVERIFY(book.setCellFromText(3, 1, QStringLiteral("first")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(4, 1, QStringLiteral("second")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY(again.open(path, &error));
    QCOMPARE(again.cellText(1, 3, 1), QStringLiteral("first"));
    QCOMPARE(again.cellText(1, 4, 1), QStringLiteral("second"));
    // A cell neither save touched keeps its text.
    QCOMPARE(again.cellText(1, 5, 1), QStringLiteral("item 4"));
}

// Dates and percentages typed into General cells give those cells a number format, and cells typed
// the same way share that style. A cell that already has a number format keeps it, and a second
// save adds a format to what the first one wrote.
void TestWorkbook::typedDatesAndPercentagesGetAFormat()
{
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    QVERIFY(book.setCellFromText(2, 3, QStringLiteral("2024-03-15")));   // a General cell
    QVERIFY(book.setCellFromText(3, 3, QStringLiteral("15%")));
    QVERIFY(book.setCellFromText(4, 3, QStringLiteral("3/15/2024")));    // same style as C2's new one
    QVERIFY(book.setCellFromText(5, 2, QStringLiteral("12.5")));         // keeps "#,##0.00"
    QCOMPARE(book.cellText(2, 3), QStringLiteral("3/15/2024"));
    QCOMPARE(book.cellText(3, 3), QStringLiteral("15%"));
    QCOMPARE(book.cellText(5, 2), QStringLiteral("12.50"));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    // A second round adds to what the first one wrote.
    QVERIFY(book.setCellFromText(6, 3, QStringLiteral("18:30")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 3), QStringLiteral("3/15/2024"));
    QCOMPARE(again.cellText(1, 3, 3), QStringLiteral("15%"));
    QCOMPARE(again.cellText(1, 4, 3), QStringLiteral("3/15/2024"));
    QCOMPARE(again.cellText(1, 6, 3), QStringLiteral("18:30"));
    QCOMPARE(again.cellText(1, 5, 2), QStringLiteral("12.50"));
    QCOMPARE(again.cellText(1, 2, 2), QStringLiteral("1.25")); // untouched
}

// A workbook of one empty sheet whose style 1 shows numbers and texts through code.
static wb::WorkbookData bookWithStyle(const QString &code)
{
    // Style 0 keeps number format 0 (General) and style 1 gets the added code. fileStyleCount is
    // set to the two styles listed, and the one sheet is empty.
    wb::WorkbookData data;
    data.styleFormat = {0, data.addFormatCode(code)};
    data.fileStyleCount = 2;
    data.sheets.resize(1);
    return data;
}

// A cell formatted as text ("@") takes what is typed as a text, as the spreadsheet
// program does: codes keep their leading zeros, nothing becomes a number, a date or a
// formula, not even a number typed as the cell would show it.
void TestWorkbook::textCellsKeepWhatIsTyped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("leading zeros") << "en_US" << "00123";
    QTest::newRow("long code") << "en_US" << "8012345020010";
    QTest::newRow("whole number") << "en_US" << "123";
    QTest::newRow("decimal number") << "en_US" << "1234.5";
    QTest::newRow("it_IT decimal number") << "it_IT" << "1234,5";
    QTest::newRow("it_IT negative number") << "it_IT" << "-123,456";
    QTest::newRow("date") << "en_US" << "3/15/2024";
    QTest::newRow("percent") << "en_US" << "15%";
    QTest::newRow("boolean") << "en_US" << "TRUE";
    QTest::newRow("error") << "en_US" << "#N/A";
    QTest::newRow("formula") << "en_US" << "=A1+1";
}

// The cell at 2,3 gets style 1 ("@") before typing, so the text is read under that format and the
// conventions of the row's locale.
void TestWorkbook::textCellsKeepWhatIsTyped()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const wb::DisplayConventions conventions = wb::DisplayConventions::fromLocale(QLocale(locale));
    wb::WorkbookData data = bookWithStyle(QStringLiteral("@"));
    wb::SheetData &sheet = data.sheets[0];
    sheet.insert(2, 3).style = 1;
    TypedInput::apply(data, sheet, 2, 3, text, conventions);
    const wb::Cell *cell = sheet.find(2, 3);
    QVERIFY(cell);
    QCOMPARE(cell->kind, CellKind::String);
    // No flags are set, so even "=A1+1" gives no formula cell.
    QCOMPARE(cell->flags, quint64(0));
    QCOMPARE(cell->style, quint64(1));
    // The string table holds exactly what was typed, with leading zeros, separators and "=" kept.
    QCOMPARE(data.strings[cell->string], text);
    wb::CellTextRenderer renderer(data, conventions);
    QCOMPARE(renderer.text(*cell), text);
    // A General cell still reads a number.
    sheet.insert(2, 4);
    // Same text as the "leading zeros" row, but the General cell reads it as a number. The "@"
    // format is what keeps it a text.
    TypedInput::apply(data, sheet, 2, 4, QStringLiteral("00123"), conventions);
    QCOMPARE(sheet.find(2, 4)->kind, CellKind::Number);
}

// A formula's text result is shown through the cell's text section like any text;
// a formula the user types is refused (the engine computes none): the cell keeps
// what it held and no edit is recorded.
void TestWorkbook::formulaTextsGoThroughTheFormat()
{
    // Style 1 shows a text as "Code: " followed by it. A1 is a formula result "abc", and B1 an
    // ordinary text "xyz".
    wb::WorkbookData data = bookWithStyle(QStringLiteral("\"Code: \"@"));
    wb::SheetData &sheet = data.sheets[0];
    wb::Cell &result = sheet.insert(1, 1);
    result.kind = CellKind::String;
    result.flags = wb::CellHasFormula;
    result.style = 1;
    result.string = data.addString(QStringLiteral("abc"));
    wb::Cell &old = sheet.insert(1, 2);
    old.style = 1;
    old.kind = CellKind::String;
    old.string = data.addString(QStringLiteral("xyz"));
    // apply returns false for the typed formula, and records no edit.
    QVERIFY(!TypedInput::apply(data, sheet, 1, 2, QStringLiteral("=A1")));
    QVERIFY(sheet.edits.empty());
    // Built without conventions. Both the one-cell path and fill() must pass texts through the
    // text section.
    wb::CellTextRenderer renderer(data);
    QCOMPARE(renderer.text(*sheet.find(1, 1)), QStringLiteral("Code: abc"));
    QCOMPARE(renderer.text(*sheet.find(1, 2)), QStringLiteral("Code: xyz"));
    SheetTexts texts;
    renderer.fill(sheet, texts);
    QCOMPARE(texts.textString(0, 0), QStringLiteral("Code: abc"));
    QCOMPARE(texts.textString(0, 1), QStringLiteral("Code: xyz"));
}

// The grid offers a cell's displayed text for editing: a price shown as "2,150.00 €"
// and changed to "2,250.00 €" is the number 2250 in that format, not a text.
void TestWorkbook::numbersTypedAsShownStayNumbers_data()
{
    // code is the cell's format, text what is typed, number whether a number results, value that
    // number, and locale the conventions it is read in.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::newRow("euro after") << "#,##0.00 \"\u20AC\"" << "2,250.00 \u20AC" << true << 2250.0 << "C";
    QTest::newRow("euro after, negative") << "#,##0.00 \"\u20AC\"" << "-5.00 \u20AC" << true << -5.0 << "C";
    QTest::newRow("euro before") << "[$\u20AC-410] #,##0.00" << "\u20AC 9.90" << true << 9.9 << "C";
    QTest::newRow("unit") << "0\" pz.\"" << "12 pz." << true << 12.0 << "C";
    QTest::newRow("accounting negative") << "#,##0.00_);(#,##0.00)" << "(1,234.50)" << true << -1234.5 << "C";
    QTest::newRow("plain number") << "#,##0.00 \"\u20AC\"" << "2250" << true << 2250.0 << "C";
    // Only the cell's own format's decorations are taken off: a "$" the format does not show
    // leaves a text.
    QTest::newRow("another currency") << "#,##0.00 \"\u20AC\"" << "2,250.00 $" << false << 0.0 << "C";
    QTest::newRow("words around a number") << "0" << "Lampada 2" << false << 0.0 << "C";
    // A General cell shows no euro sign, so the euro text stays a text.
    QTest::newRow("General cell") << "General" << "2,250.00 \u20AC" << false << 0.0 << "C";
    // As an Italian system shows them.
    QTest::newRow("Italian euro after") << "#,##0.00 \"\u20AC\"" << "2.250,00 \u20AC" << true << 2250.0 << "it_IT";
    QTest::newRow("Italian unit") << "#,##0\" pz.\"" << "1.234 pz." << true << 1234.0 << "it_IT";
    QTest::newRow("Italian accounting negative") << "#,##0.00_);(#,##0.00)" << "(1.234,50)" << true << -1234.5
                                                 << "it_IT";
    QTest::newRow("English text under Italian") << "#,##0\" pz.\"" << "1,234 pz." << false << 0.0 << "it_IT";
    // A leading apostrophe keeps whatever follows as a text.
    QTest::newRow("apostrophe") << "#,##0.00 \"\u20AC\"" << "'2,250.00 \u20AC" << false << 0.0 << "C";
}

// Style 1 holds the row's code. The cell keeps it in every row, whether it ends up a number or a
// text.
void TestWorkbook::numbersTypedAsShownStayNumbers()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    QFETCH(QString, locale);
    wb::WorkbookData data = bookWithStyle(code);
    wb::SheetData &sheet = data.sheets[0];
    sheet.insert(2, 3).style = 1;
    QVERIFY(TypedInput::apply(data, sheet, 2, 3, text, wb::DisplayConventions::fromLocale(QLocale(locale))));
    const wb::Cell *cell = sheet.find(2, 3);
    QVERIFY(cell);
    QCOMPARE(cell->style, quint64(1));
    QCOMPARE(cell->kind == CellKind::Number, number);
    if (number)
        QCOMPARE(cell->number, value);
}

// What the spreadsheet program shows after a value is typed into a cell, before
// and after saving: the format it gives the cell follows the way the value was typed.
void TestWorkbook::typedValuesShowAsTyped_data()
{
    // Column 4 is General and gets a format that follows the way the value was typed, while column
    // 2 keeps its own. Example: "1,234.5" in General shows "1,234.50", and "2.5e3" shows
    // "2.50E+03".
    QTest::addColumn<int>("col"); // 4 is a General column, 2 is "#,##0.00"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("time with PM") << 4 << "6:00 PM" << "6:00 PM";
    QTest::newRow("time with am") << 4 << "9:05 am" << "9:05 AM";
    QTest::newRow("time with seconds and PM") << 4 << "6:00:30 PM" << "6:00:30 PM";
    QTest::newRow("24-hour time") << 4 << "18:00" << "18:00";
    QTest::newRow("thousands") << 4 << "1,234" << "1,234";
    QTest::newRow("negative thousands") << 4 << "-12,345" << "-12,345";
    QTest::newRow("thousands and decimals") << 4 << "1,234.5" << "1,234.50";
    QTest::newRow("exponent") << 4 << "2.5e3" << "2.50E+03";
    QTest::newRow("plain number stays General") << 4 << "1234.5" << "1234.5";
    QTest::newRow("thousands in a formatted cell") << 2 << "1,234" << "1,234.00";
    QTest::newRow("exponent in a formatted cell") << 2 << "1e3" << "1,000.00";
    // Dates with a month name show as day-month name-year with a two-digit year, and dates with a
    // month and year only as month name-year.
    QTest::newRow("day, month name, year") << 4 << "15-Mar-2024" << "15-Mar-24";
    QTest::newRow("day, month name, short year") << 4 << "15-mar-24" << "15-Mar-24";
    QTest::newRow("day, full month name, year") << 4 << "15 March 2024" << "15-Mar-24";
    QTest::newRow("month name, day, year") << 4 << "Mar 15, 2024" << "15-Mar-24";
    QTest::newRow("full month name, day, year") << 4 << "September 5, 2024" << "5-Sep-24";
    QTest::newRow("month name and year") << 4 << "Mar-2024" << "Mar-24";
    QTest::newRow("full month name and year") << 4 << "March 2024" << "Mar-24";
    // A date with dashes and the month first shows in the m/d/yyyy shape, as an ISO date does.
    QTest::newRow("dashes") << 4 << "3-15-2024" << "3/15/2024";
    // A month name that does not exist, or a day the month lacks, leaves the typed text.
    QTest::newRow("not a month") << 4 << "15-Mux-2024" << "15-Mux-2024";
    QTest::newRow("no such day") << 4 << "31-Feb-2024" << "31-Feb-2024";
    QTest::newRow("iso date") << 4 << "2024-03-15" << "3/15/2024";
}

void TestWorkbook::typedValuesShowAsTyped()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Error error;
    {
        // This workbook lives only inside the block. The reopen is a fresh engine reading the
        // saved file, with nothing remembered.
        Workbook book;
        QVERIFY(book.open(path, &error));
        QVERIFY(book.setCellFromText(3, col, text, &error));
        QCOMPARE(book.cellText(3, col), shown);
        QVERIFY2(book.save(&error), qPrintable(error.message));
    }
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 3, col), shown);
}

void TestWorkbook::typedDatesInThe1904System_data()
{
    // Both an .xlsx and an .xls whose dates count from 1904 take typed dates.
    QTest::addColumn<QString>("file"); // a workbook counting its dates from 1904
    QTest::newRow("xlsx") << "date1904.xlsx";
    QTest::newRow("xls") << "../xls/date1904.xls";
}

void TestWorkbook::typedDatesInThe1904System()
{
    // A typed date is the day typed, whichever day the workbook counts from.
    QFETCH(QString, file);
    QTemporaryDir dir;
    // The copy is named after the file alone, so "../xls/date1904.xls" becomes date1904.xls in the
    // temporary folder.
    const QString path = dir.filePath(QFileInfo(file).fileName());
    QVERIFY(QFile::copy(fixture(file), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // The fixture must use the 1904 system for this case to mean anything.
    QVERIFY(book.data().date1904);
    QVERIFY(book.setCellFromText(10, 1, QStringLiteral("2024-03-15")));
    QVERIFY(book.setCellFromText(11, 1, QStringLiteral("3/15/2024 10:30")));
    QVERIFY(book.setCellFromText(12, 1, QStringLiteral("18:30")));
    QVERIFY(book.setCellFromText(13, 1, QStringLiteral("1903-05-01"))); // before the first day it counts: a text
    QVERIFY(book.setCellFromText(14, 1, QStringLiteral("15-Mar-2024")));
    QVERIFY(book.setCellFromText(15, 1, QStringLiteral("March 2024")));
    QCOMPARE(book.cellText(10, 1), QStringLiteral("3/15/2024"));
    QCOMPARE(book.cellText(11, 1), QStringLiteral("3/15/2024 10:30"));
    QCOMPARE(book.cellText(12, 1), QStringLiteral("18:30"));
    QCOMPARE(book.cellText(13, 1), QStringLiteral("1903-05-01"));
    QCOMPARE(book.cellText(14, 1), QStringLiteral("15-Mar-24"));
    QCOMPARE(book.cellText(15, 1), QStringLiteral("Mar-24"));
    // The serial the spreadsheet program stores for that day in this system.
    QCOMPARE(book.data().sheets[0].find(10, 1)->number, 43904.0);
    // The 1904 serial is the 1900 serial less 1462 days: 2024-03-15 is 45366 − 1462 = 43904.
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 10, 1), QStringLiteral("3/15/2024"));
    QCOMPARE(again.cellText(1, 11, 1), QStringLiteral("3/15/2024 10:30"));
    QCOMPARE(again.cellText(1, 12, 1), QStringLiteral("18:30"));
    QCOMPARE(again.cellText(1, 13, 1), QStringLiteral("1903-05-01"));
    QCOMPARE(again.cellText(1, 14, 1), QStringLiteral("15-Mar-24"));
    QCOMPARE(again.cellText(1, 15, 1), QStringLiteral("Mar-24"));
}

// prefixed.xlsx writes its elements with an "x:" prefix, and its sheet takes new texts as inline
// strings.
void TestWorkbook::saveWithPrefixesAndInlineStrings()
{
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("prefixed.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    QVERIFY(book.setCellFromText(1, 3, QStringLiteral(" spaced ")));
    // "_xHHHH_" is how OOXML escapes a character, so this text reads back as typed only if the
    // writer escapes it.
    QVERIFY(book.setCellFromText(3, 1, QStringLiteral("_x0041_ literal")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    const QByteArray sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // New cells use the file's prefix. Leading and trailing spaces need xml:space="preserve" to
    // survive reading.
    QVERIFY2(sheet.contains("<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\"> spaced </x:t>"),
             sheet.constData());
    Workbook again;
    QVERIFY(again.open(path, &error));
    QCOMPARE(again.cellText(1, 1, 3), QStringLiteral(" spaced "));
    QCOMPARE(again.cellText(1, 3, 1), QStringLiteral("_x0041_ literal"));
    QCOMPARE(again.cellText(1, 1, 1), QStringLiteral("prefixed"));
}

// A text typed with a U+FEFF at its start is stored, saved and read back as typed,
// through the shared string table and through inline strings.
void TestWorkbook::typedMarkIsKept_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("shared strings") << "edit.xlsx" << QStringLiteral("\uFEFFBOM dentro");
    QTest::newRow("inline strings") << "prefixed.xlsx" << QStringLiteral("\uFEFFBOM dentro");
    QTest::newRow("a mark alone") << "edit.xlsx" << QStringLiteral("\uFEFF");
    // The mark before digits must not let "12" become a number or lose the mark.
    QTest::newRow("a mark before digits") << "edit.xlsx" << QStringLiteral("\uFEFF12");
}

void TestWorkbook::typedMarkIsKept()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, file);
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // The active sheet is used when typing. Its number is kept so the reopened workbook is checked
    // on the same sheet.
    const int sheet = book.activeSheet();
    QVERIFY2(book.setCellFromText(40, 2, text, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(sheet, 40, 2), text);
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(sheet, 40, 2), text);
}

// A file no save could write is known as such when it is opened, as the save
// needs it: the file, the folder its new copy is made in, the backup's place
// (beside a link, not beside the file it names). Every cell refuses edits with the
// reason; rights given back are seen when the workbook looks again.
void TestWorkbook::readOnlyFileRefusesEdits_data()
{
    // denied selects one path whose write check fails with the row's errno. The first row denies
    // nothing.
    QTest::addColumn<QString>("denied"); // "file", "folder", "link folder": what this user may not write
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says"); // in the English reason, after the file's name
    QTest::newRow("writable") << "" << 0 << "";
    QTest::newRow("file read-only") << "file" << EACCES << "it may not be written (Permission denied)";
    QTest::newRow("folder read-only") << "folder" << EACCES << "its folder \"%1\" cannot be written to";
    QTest::newRow("read-only file system") << "folder" << EROFS << "(Read-only file system)";
    QTest::newRow("link in a read-only folder") << "link folder" << EACCES << "its backup copy \"%1\" cannot be written";
}

// The file is opened through a link in another folder, and the access check is replaced so that
// the rights are decided here whoever runs the case.
void TestWorkbook::readOnlyFileRefusesEdits()
{
    QFETCH(QString, denied);
    QFETCH(int, error);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("books")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("links")));
    const QString file = dir.filePath(QStringLiteral("books/edit.xlsx"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("edit.xlsx")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // Opened through a link in another folder: the save replaces the file the link
    // names, the backup is made beside the link.
    const QString link = dir.filePath(QStringLiteral("links/edit.xlsx"));
    // links/edit.xlsx names books/edit.xlsx. The save replaces the file the link names, and the
    // backup goes beside the link.
    QVERIFY(QFile::link(file, link));
    // Maps the row's word to the path whose writes fail: the file, its folder, or the link's
    // folder.
    const QString deniedPath = denied == QLatin1String("file") ? file
        : denied == QLatin1String("folder")                    ? dir.filePath(QStringLiteral("books"))
        : denied == QLatin1String("link folder")               ? dir.filePath(QStringLiteral("links"))
                                                               : QString();
    // Tests may run as root, who writes everything: the rights are given here.
    bool deny = true;
    // The hook returns the row's errno only while deny is set, for checks asking for W_OK, on the
    // denied path after cleanPath. Otherwise it returns 0, which means allowed.
    setAccessCheck([&](const QString &path, int mode) {
        return deny && (mode & W_OK) && QDir::cleanPath(path) == deniedPath ? error : 0;
    });
    // The scope guard puts back the default check when the case ends, including on the early
    // return and after a failed QVERIFY.
    const auto restore = qScopeGuard([] { setAccessCheck({}); });
    Workbook book;
    Error failure;
    // The open itself succeeds. Only the check made while opening marks the workbook read-only.
    QVERIFY2(book.open(link, &failure), qPrintable(failure.message));
    const QString before = book.cellText(1, 1, 1);
    // isReadOnly is true exactly for the rows that deny something.
    QCOMPARE(book.isReadOnly(), error != 0);
    if (error == 0) {
        QVERIFY(book.editRefusal(1, 1, 1).isEmpty());
        return;
    }
    const QString reason = book.readOnlyReason().text(ProgramTextLanguage::English);
    // Where the message should point: the backup beside the link (link + ".old") for "link
    // folder", otherwise the denied path.
    const QString where = denied == QLatin1String("link folder") ? link + QStringLiteral(".old") : deniedPath;
    // The reason is built in three parts: it names the file, contains the row's cause (with %1
    // replaced by that path), and ends with the sentence about edits.
    QVERIFY2(reason.startsWith(QStringLiteral("The file \"edit.xlsx\" cannot be saved: "))
            && reason.contains(says.contains(QLatin1String("%1")) ? says.arg(where) : says)
            && reason.endsWith(QStringLiteral("Its cells take no edits, which would be lost.")),
        qPrintable(reason));
    // Every cell, of every sheet, and a paste, refuse with the reason; nothing is taken.
    for (int sheet = 1; sheet <= book.sheetCount(); ++sheet)
        QCOMPARE(book.editRefusal(sheet, 2, 3).text(ProgramTextLanguage::English), reason);
    // Typing, pasting and the edit itself all refuse with the same reason, and the cell and
    // modified flag stay as they were.
    QCOMPARE(book.typedRefusal(1, 1, 1, QStringLiteral("x")).text(ProgramTextLanguage::English), reason);
    QCOMPARE(book.pasteRefusal(1, 3, 3).text(ProgramTextLanguage::English), reason);
    QVERIFY(!book.setCellFromText(1, 1, QStringLiteral("x"), &failure));
    QCOMPARE(failure.text(ProgramTextLanguage::English), reason);
    QCOMPARE(book.cellText(1, 1, 1), before);
    QVERIFY(!book.isModified());
    // Rights given back: seen when the workbook looks again.
    QVERIFY(!book.checkWritable());
    // checkWritable runs the check again. It gives false while denied and true once deny is
    // cleared, after which edits are taken.
    deny = false;
    QVERIFY(book.checkWritable());
    QVERIFY(book.editRefusal(1, 1, 1).isEmpty());
    QVERIFY(book.setCellFromText(1, 1, QStringLiteral("x"), &failure));
}

// The texts of every sheet are kept first, then 12000 texts are added in column 1 below the used
// range, with error values at the first and last new rows of column 2.
void TestWorkbook::largeStringTableWithSheetTexts()
{
    // A string table large enough to be read beside the sheets; the sheets' own
    // texts (error values) must still find theirs after it.
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    // Snapshot of every sheet's grid before the edits, compared cell by cell after the reopen.
    std::vector<SheetTexts> before(size_t(book.sheetCount()));
    for (int s = 1; s <= book.sheetCount(); ++s)
        book.fillTexts(s, before[size_t(s - 1)]);
    // The new rows start right below the active sheet's used range, so no existing cell is
    // overwritten.
    const int first = book.rowCount() + 1;
    const int added = 12000;
    for (int i = 0; i < added; ++i)
        QVERIFY(book.setCellFromText(first + i, 1, QStringLiteral("entry number %1 of the long table").arg(i)));
    QVERIFY(book.setCellFromText(first, 2, QStringLiteral("#N/A")));
    QVERIFY(book.setCellFromText(first + added - 1, 2, QStringLiteral("#DIV/0!")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    // More than 300 KiB of string table, as the case is meant to produce.
    QVERIFY(part(path, QStringLiteral("xl/sharedStrings.xml")).size() > 300 * 1024);

    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    for (int s = 1; s <= again.sheetCount(); ++s) {
        const SheetTexts &old = before[size_t(s - 1)];
        for (int r = 0; r < old.rowCount(); ++r) {
            for (int c = 0; c < old.columnCount(); ++c)
                QCOMPARE(again.cellText(s, r + 1, c + 1), old.textString(r, c));
        }
    }
    // A sample of the new texts, every 997th (0, 997, ... 11964), plus the last one at index
    // 11999.
    for (int i = 0; i < added; i += 997)
        QCOMPARE(again.cellText(first + i, 1), QStringLiteral("entry number %1 of the long table").arg(i));
    QCOMPARE(again.cellText(first + added - 1, 1), QStringLiteral("entry number %1 of the long table").arg(added - 1));
    QCOMPARE(again.cellText(first, 2), QStringLiteral("#N/A"));
    QCOMPARE(again.cellText(first + added - 1, 2), QStringLiteral("#DIV/0!"));
}

void TestWorkbook::prefetchKeepsBytesAndEnd_data()
{
    // size is the number of bytes the source gives. failAtEnd makes it return -1 instead of 0 once
    // they are all given.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("failAtEnd");
    QTest::newRow("empty") << qint64(0) << false;
    QTest::newRow("several chunks") << qint64(5 * 1024 * 1024 + 17) << false;
    QTest::newRow("failure after data") << qint64(3 * 1024 * 1024) << true;
}

// The wrapped reader must give back exactly the source's bytes, in order, then the source's end
// value, and that same value on a later read.
void TestWorkbook::prefetchKeepsBytesAndEnd()
{
    QFETCH(qint64, size);
    QFETCH(bool, failAtEnd);
    qint64 produced = 0;
    // Pieces are at most 333333 bytes, and byte k of the stream is k % 251. Because 251 is no
    // multiple of the piece or buffer sizes, a piece delivered twice, dropped or out of place
    // shows up as a wrong byte.
    auto source = [&produced, size, failAtEnd](char *buf, qint64 max) -> qint64 {
        // Past the last byte the source keeps answering 0 (end) or -1 (failure).
        if (produced == size)
            return failAtEnd ? -1 : 0;
        // Odd-sized pieces, each byte telling its position.
        const qint64 n = std::min<qint64>({max, size - produced, 333333});
        // A byte's value comes from its position, produced + i, across all pieces.
        for (qint64 i = 0; i < n; ++i)
            buf[i] = char((produced + i) % 251);
        produced += n;
        return n;
    };
    XmlScanner::Reader reader = PrefetchReader::wrap(source);
    std::vector<char> buf(70000);
    qint64 got = 0;
    qint64 n;
    // Reads 70000 bytes at a time until the reader returns 0 or a negative value.
    while ((n = reader(buf.data(), qint64(buf.size()))) > 0) {
        for (qint64 i = 0; i < n; ++i) {
            if (buf[size_t(i)] != char((got + i) % 251))
                QFAIL(qPrintable(QStringLiteral("wrong byte at %1").arg(got + i)));
        }
        got += n;
    }
    QCOMPARE(got, size);
    QCOMPARE(n, failAtEnd ? qint64(-1) : qint64(0));
    // A read after the end gives the same answer again.
    QCOMPARE(reader(buf.data(), qint64(buf.size())), failAtEnd ? qint64(-1) : qint64(0));
}

// The source never ends, so a reader that kept producing after being dropped would never finish.
// The case only returns if destroying the reader stops its thread.
void TestWorkbook::prefetchStopsWhenAbandoned()
{
    // An endless source: dropping the reader after one read must end its thread.
    auto source = [](char *buf, qint64 max) -> qint64 {
        // Every call fills the whole buffer it is given.
        std::memset(buf, 'x', size_t(max));
        return max;
    };
    {
        // The reader exists only inside this block, so it is destroyed at the closing brace.
        XmlScanner::Reader reader = PrefetchReader::wrap(source);
        char buf[16];
        QCOMPARE(reader(buf, sizeof buf), qint64(sizeof buf));
    }
    // Reaching this line means the destructor joined the thread.
}

// The file gets one more byte after the open. The save must refuse, leave the file as it now is,
// and keep the edit pending.
void TestWorkbook::saveRefusesFileChangedSinceOpen()
{
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    {
        // Appending from outside, between the open and the save.
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
    }
    // Bytes of the file as changed from outside, to show that the refused save wrote nothing.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(!book.save(&error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY(error.message.contains(QStringLiteral("changed")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The edit stays unsaved rather than lost.
    QVERIFY(book.isModified());
}

// A spreadsheet program holds at most 32,767 characters in a cell and takes a
// workbook with a longer text for a damaged one: such a text is not saved.
void TestWorkbook::saveRefusesTextLongerThanACellHolds()
{
    // The file's bytes before anything happens, compared after the refused edit.
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Workbook book;
    Error error;
    QVERIFY(book.open(path, &error));
    // 32767 characters is the most a cell holds, and this edit is taken.
    QVERIFY(book.setCellFromText(2, 1, QString(32767, QLatin1Char('y'))));
    // Refused as it is typed, with the reason a save would give: no save fails for it.
    QVERIFY(!book.setCellFromText(3, 2, QString(32768, QLatin1Char('x')), &error));
    // The refusal carries the code and words a failing save would have given: the file's name, the
    // cell as "row 3, column 2", and the limit.
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(QStringLiteral("edit.xlsx")) && error.message.contains(QStringLiteral("row 3, column 2"))
                 && error.message.contains(QStringLiteral("32,767")),
             qPrintable(error.message));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Still modified, from the first, accepted edit.
    QVERIFY(book.isModified());
    // The longest text a cell holds is saved.
    QVERIFY(book.setCellFromText(3, 2, QStringLiteral("short")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY(again.open(path, &error));
    // The 32767-character text survives the save and the reopen at full length.
    QCOMPARE(again.cellText(2, 1).size(), 32767);
}

// reset() gives one empty "Sheet1" with nothing modified that can still be edited. With no file
// behind it, save() fails with WriteFailed.
void TestWorkbook::resetGivesEmptyBook()
{
    Workbook book;
    QVERIFY(book.open(fixture(QStringLiteral("formats.xlsx"))));
    book.reset();
    QCOMPARE(book.sheetCount(), 1);
    QCOMPARE(book.sheetName(1), QStringLiteral("Sheet1"));
    QCOMPARE(book.activeSheet(), 1);
    QCOMPARE(book.rowCount(), 0);
    QVERIFY(!book.isModified());
    QVERIFY(book.setCellFromText(1, 1, QStringLiteral("x")));
    QCOMPARE(book.cellText(1, 1), QStringLiteral("x"));
    Error error;
    QVERIFY(!book.save(&error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
}

// Rows for both fixtures, also reused by encryptedSaveStaysEncrypted_data.
void TestWorkbook::encryptedOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("agile") << "encrypted_agile.xlsx";
    QTest::newRow("standard") << "encrypted_standard.xlsx";
}

// The same workbook is opened three times: with no password provider, with a wrong answer, then
// with the right one.
void TestWorkbook::encryptedOpen()
{
    QFETCH(QString, file);
    Workbook book;
    Error error;
    // No way to ask: cancelled.
    QVERIFY(!book.open(fixture(file), &error));
    // No provider was set, so there was no one to ask and the open counts as cancelled.
    QCOMPARE(error.code, ErrorCode::PasswordCancelled);
    // A wrong password fails the open at once, with the same words as for .xls.
    QStringList answers = {QStringLiteral("wrong"), QStringLiteral("Secret-1")};
    // Counts the questions. Answers are handed out in order, and an empty list refuses.
    int asked = 0;
    book.setPasswordProvider([&](QString *password) {
        ++asked;
        if (answers.isEmpty())
            return false;
        *password = answers.takeFirst();
        return true;
    });
    QVERIFY(!book.open(fixture(file), &error));
    QCOMPARE(error.code, ErrorCode::WrongPassword);
    QVERIFY2(error.message.contains(QLatin1String("the password is not correct")), qPrintable(error.message));
    QVERIFY2(error.message.contains(file), qPrintable(error.message));
    // A wrong password fails the open after a single question, without asking again.
    QCOMPARE(asked, 1);
    // After the failure the workbook is left empty, with one sheet.
    QCOMPARE(book.sheetCount(), 1); // left empty
    // The right one opens it.
    QVERIFY2(book.open(fixture(file), &error), qPrintable(error.message));
    // The third open asks once more and gets "Secret-1".
    QCOMPARE(asked, 2);
    QVERIFY(book.isEncrypted());
    QCOMPARE(book.cellText(1, 2, 1), QStringLiteral("item 1"));
    QCOMPARE(book.cellText(1, 2, 2), QStringLiteral("1.25"));
}

void TestWorkbook::encryptedSaveStaysEncrypted_data()
{
    // The same two fixtures: agile and standard.
    encryptedOpen_data();
}

// An encrypted workbook is edited and saved, then opened again with the password. An external
// decryptor, run through runPython, must read it too.
void TestWorkbook::encryptedSaveStaysEncrypted()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, file);
    QVERIFY(!path.isEmpty());
    Workbook book;
    // Always gives "Secret-1", so every open succeeds without a count.
    book.setPasswordProvider([](QString *password) {
        *password = QStringLiteral("Secret-1");
        return true;
    });
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("edited")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file starts with the compound file signature, as the encrypted container opened
    // before did.
    QVERIFY(saved.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4)); // still a protected container
    saved.close();
    Workbook again;
    again.setPasswordProvider([](QString *password) {
        *password = QStringLiteral("Secret-1");
        return true;
    });
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("edited"));
    QCOMPARE(again.cellText(1, 3, 1), QStringLiteral("item 2"));

    // An independent reader decrypts it, with the data integrity checked.
    const PythonRun python = runPython(QStringLiteral("import io, sys, msoffcrypto\n"
                                                      "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
                                                      "f.load_key(password='Secret-1')\n"
                                                      "o = io.BytesIO()\n"
                                                      "try:\n"
                                                      "    f.decrypt(o, verify_integrity=True)\n"
                                                      "except TypeError:\n"
                                                      "    f.decrypt(o)\n"
                                                      "sys.exit(0 if o.getvalue()[:2] == b'PK' else 3)\n"),
        { path });
    // The script decrypts with msoffcrypto, checking integrity where its version accepts
    // verify_integrity and without the check where that raises TypeError. It exits 0 only when the
    // decrypted bytes start with "PK", a zip archive.
    QVERIFY2(python.ok(), qPrintable(python.failure()));
}

// Typed numbers and dates are read in the conventions of the system locale, which
// the rest of these tests fix to the C locale's.
void TestWorkbook::initTestCase()
{
    // Cases that read typed text or show cells without explicit conventions depend on this C
    // default.
    QLocale::setDefault(QLocale::c());
}

// What a user types under a locale into a cell of a given format: what the engine
// shows at once is what it stores, saves, reads back from the file and shows then.
// Columns of typed.xlsx: 2 a euro price, 3 a dd/mm/yyyy date, 4 a whole number
// ("0"), 5 General.
// Which of day and month a typed "3/4/2027" gives first: the cell's own date format
// tells when it shows both; else the locale's short date.
void TestWorkbook::dayOrMonthFirst_data()
{
    // "3/4/2027" is read under the row's code and locale: day first gives 3 April 2027 (46480),
    // month first 4 March 2027 (46450).
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dayFirst");
    // 14 and 22 mark the code as the system's short date or short date and time, which read in the
    // locale's order.
    QTest::addColumn<int>("system"); // the built-in id of the system's short date, or 0
    // A code showing the day before the month reads day first, even under en_US.
    QTest::newRow("dd/mm/yyyy") << "dd/mm/yyyy" << "en_US" << true << 0;
    QTest::newRow("mm/dd/yyyy") << "mm/dd/yyyy" << "it_IT" << false << 0;
    QTest::newRow("ISO order") << "yyyy-mm-dd" << "it_IT" << false << 0;
    QTest::newRow("minutes before the date") << "hh:mm dd/mm/yy" << "en_US" << true << 0;
    QTest::newRow("quoted d skipped") << "\"d\" mm/dd" << "it_IT" << false << 0;
    QTest::newRow("locale tag and long month") << "[$-410]d mmmm yyyy" << "en_US" << true << 0;
    QTest::newRow("month and year only: Italian") << "mmm-yy" << "it_IT" << true << 0;
    QTest::newRow("General: American") << "General" << "en_US" << false << 0;
    QTest::newRow("General: British") << "General" << "en_GB" << true << 0;
    QTest::newRow("General: C") << "" << "C" << false << 0;
    QTest::newRow("General: Japanese year first") << "" << "ja_JP" << false << 0;
    // The system's short date (built-in 14 and 22) reads in the system's order.
    QTest::newRow("short date: Italian") << "m/d/yyyy" << "it_IT" << true << 14;
    QTest::newRow("short date: British") << "m/d/yyyy" << "en_GB" << true << 14;
    QTest::newRow("short date: American") << "m/d/yyyy" << "en_US" << false << 14;
    QTest::newRow("short date and time: Italian") << "m/d/yyyy h:mm" << "it_IT" << true << 22;
    // A custom code that reads as the short date's shows, and reads, as written.
    QTest::newRow("custom m/d/yyyy: Italian") << "m/d/yyyy" << "it_IT" << false << 0;
    // A weekday ("dddd") is no day of the month; the system's long date reads in
    // the system's order.
    QTest::newRow("weekday first: American") << "[$-409]dddd, mmmm dd, yyyy" << "it_IT" << false << 0;
    QTest::newRow("system long date: Italian") << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy" << "it_IT" << true << 0;
    QTest::newRow("system long date: American") << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy" << "en_US" << false << 0;
}

void TestWorkbook::dayOrMonthFirst()
{
    QFETCH(QString, code);
    QFETCH(QString, locale);
    QFETCH(bool, dayFirst);
    QFETCH(int, system);
    // Interpreted under the row's locale, the cell's code and the built-in id, with no workbook.
    const CellEdit e = TypedInput::interpret(QStringLiteral("3/4/2027"),
                                             wb::DisplayConventions::fromLocale(QLocale(locale)), code, system);
    QCOMPARE(e.kind, CellKind::Number);
    // 46480 − 46450 = 30 days, from 4 March to 3 April 2027.
    QCOMPARE(e.number, dayFirst ? 46480.0 : 46450.0);
}

void TestWorkbook::typedInLocaleShownAsSaved_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<wb::CellKind>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("shown");
    const auto number = CellKind::Number;
    const auto text = CellKind::String;
    const QString euro = QStringLiteral(" \u20AC");
    for (const char *locale : {"it_IT", "en_US", "en_GB"}) {
        const QString l = QLatin1String(locale);
        // Row names start with the locale, for example "it_IT 3 April".
        const auto row = [&](const char *what) -> QTestData & { return QTest::newRow(qPrintable(l + u' ' + QLatin1String(what))); };
        // Shown as the spreadsheet shows it on that system: its separators and short date.
        const QString price = l == QLatin1String("it_IT") ? QStringLiteral("1.234,50") : QStringLiteral("1,234.50");
        const QString june30 = l == QLatin1String("en_US") ? QStringLiteral("6/30/2027") : QStringLiteral("30/06/2027");
        // The column's own day-first format decides the order under every locale.
        row("3 April") << l << 3 << "03/04/2027" << number << 46480.0 << "03/04/2027";
        row("12 May") << l << 3 << "12/05/2027" << number << 46519.0 << "12/05/2027";
        row("25 December") << l << 3 << "25/12/2027" << number << 46746.0 << "25/12/2027";
        row("ISO date") << l << 3 << "2027-06-30" << number << 46568.0 << "30/06/2027";
        // Under the day-first column, 25 would be the month, so the text stays a text.
        row("no such day") << l << 3 << "12/25/2027" << text << 0.0 << "12/25/2027";
        row("plain decimal point") << l << 2 << "1234.5" << number << 1234.5 << price + euro;
        // The whole-number format "0" shows 12.5 as "13", the half rounded away from zero.
        row("half in a whole column") << l << 4 << "12.5" << number << 12.5 << "13";
        row("plain text") << l << 2 << "su richiesta" << text << 0.0 << "su richiesta";
        row("ISO date in General") << l << 5 << "2027-06-30" << number << 46568.0 << june30;
    }
    // Italian separators, and the euro sign the column shows.
    QTest::newRow("it_IT grouped comma") << "it_IT" << 2 << "1.234,50" << number << 1234.5 << "1.234,50" + euro;
    QTest::newRow("it_IT euro") << "it_IT" << 2 << "99,90 \u20AC" << number << 99.9 << "99,90" + euro;
    QTest::newRow("it_IT euro before") << "it_IT" << 2 << "\u20AC 5,5" << number << 5.5 << "5,50" + euro;
    QTest::newRow("it_IT comma in a whole column") << "it_IT" << 4 << "12,5" << number << 12.5 << "13";
    QTest::newRow("it_IT English grouping") << "it_IT" << 2 << "1,234.50" << text << 0.0 << "1,234.50";
    QTest::newRow("it_IT text with a comma") << "it_IT" << 5 << "rosso, blu" << text << 0.0 << "rosso, blu";
    // English separators.
    QTest::newRow("en_US grouped") << "en_US" << 2 << "1,234.50" << number << 1234.5 << "1,234.50" + euro;
    QTest::newRow("en_US euro") << "en_US" << 2 << "99.90 \u20AC" << number << 99.9 << "99.90" + euro;
    QTest::newRow("en_US Italian comma") << "en_US" << 2 << "99,90 \u20AC" << text << 0.0 << "99,90 \u20AC";
    QTest::newRow("en_US Italian grouping") << "en_US" << 2 << "1.234,50" << text << 0.0 << "1.234,50";
    QTest::newRow("en_US month first in General") << "en_US" << 5 << "03/04/2027" << number << 46450.0 << "3/4/2027";
    QTest::newRow("en_US no such month") << "en_US" << 5 << "25/12/2027" << text << 0.0 << "25/12/2027";
    QTest::newRow("en_GB grouped") << "en_GB" << 2 << "1,234.50" << number << 1234.5 << "1,234.50" + euro;
    QTest::newRow("en_GB no such month") << "en_GB" << 5 << "12/25/2027" << text << 0.0 << "12/25/2027";
}

// The row's locale becomes the default before the open, so the workbook uses it to read what is
// typed and to show cells.
void TestWorkbook::typedInLocaleShownAsSaved()
{
    QFETCH(QString, locale);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(wb::CellKind, kind);
    QFETCH(double, number);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    // Its destructor restores the C default when the case returns, on success or after a failed
    // check.
    struct Restore
    {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.xlsx"));
    // typed.xlsx lives in the workspace folder beside the fixtures.
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/../workspace/typed.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, col, text));
    const QString before = book.cellText(2, col);
    QCOMPARE(before, shown);
    QVERIFY2(book.save(&error), qPrintable(error.message));
    // Saving does not change what the open workbook shows.
    QCOMPARE(book.cellText(2, col), before);

    Workbook saved;
    QVERIFY2(saved.open(path, &error), qPrintable(error.message));
    const Cell *cell = saved.data().sheets[0].find(2, col);
    QVERIFY(cell);
    QCOMPARE(cell->kind, kind);
    if (kind == CellKind::Number)
        QCOMPARE(cell->number, number);
    else
        QCOMPARE(saved.data().strings[cell->string], text);
    // The reopened workbook stores the row's kind and value and shows the same text as before the
    // save.
    QCOMPARE(saved.cellText(2, col), before);
}

// What a user types under a locale, read as a spreadsheet program on that system
// reads it, saved and read back by a fresh engine: the kind, the value and the
// number format. Columns of typed_locale.xlsx: 2 the built-in short date (14), 3 the
// short date and time (22), 4 a percentage ("0%"), 5 "d mmmm yyyy", 6 General
// (holding "nota 1"). The shown texts are Excel's on that system: the short date
// "dd/mm/yyyy" in Italy and the UK, "m/d/yyyy" in the US.
void TestWorkbook::typedEntriesPerLocale_data()
{
    // taken is whether setCellFromText accepts the text. stored is the string of text and error
    // cells, code the number format read back, and shown the text after the reopen.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<wb::CellKind>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("stored"); // the text of a text or error cell
    QTest::addColumn<QString>("code");   // the cell's number format once read back
    QTest::addColumn<QString>("shown");
    const auto number = CellKind::Number;
    const auto text = CellKind::String;
    const auto boolean = CellKind::Boolean;
    const QString shortDate = NumberFormat::builtinCode(14);
    const QString shortDateTime = NumberFormat::builtinCode(22);
    const QString percent = NumberFormat::builtinCode(9);
    const QString longDate = QStringLiteral("d mmmm yyyy");
    const QString general = QStringLiteral("General");
    // Serials in the 1900 system: 3 April 2027 is 46480, and 4 March is 30 days earlier.
    const double april3 = 46480; // 3 April 2027
    const double march4 = 46450;
    const double christmas = 46746; // 25 December 2027
    // 10:30 as a fraction of a day: 10.5 / 24 = 0.4375.
    const double half10 = 10.5 / 24;
    // Names the row "<locale> <what>" and puts the locale in its first column.
    const auto row = [](const char *locale, const char *what) -> QTestData & {
        return QTest::newRow(qPrintable(QLatin1String(locale) + u' ' + QLatin1String(what)))
               << QString::fromLatin1(locale);
    };
    for (const char *l : {"it_IT", "en_GB"}) {
        // The short date of the system reads day first, and so does a date typed into General.
        row(l, "short date") << 2 << "03/04/2027" << true << number << april3 << "" << shortDate << "03/04/2027";
        row(l, "short date, day past 12") << 2 << "25/12/2027" << true << number << christmas << "" << shortDate
                                          << "25/12/2027";
        row(l, "short date and time") << 3 << "03/04/2027 10:30" << true << number << april3 + half10 << ""
                                      << shortDateTime << "03/04/2027 10:30";
        row(l, "General date") << 6 << "25/12/2027" << true << number << christmas << "" << shortDate << "25/12/2027";
        row(l, "General date and time") << 6 << "03/04/2027 10:30" << true << number << april3 + half10 << ""
                                        << shortDateTime << "03/04/2027 10:30";
        // Automatic percent entry: 1 and more are percentages, less is a fraction.
        row(l, "percent entry") << 4 << "15" << true << number << 0.15 << "" << percent << "15%";
        // Under percent entry, 150 becomes 1.5 and shows as "150%", while 0.15 stays 0.15.
        row(l, "percent entry, 150") << 4 << "150" << true << number << 1.5 << "" << percent << "150%";
        row(l, "percent entry, negative") << 4 << "-15" << true << number << -0.15 << "" << percent << "-15%";
        row(l, "percent typed") << 4 << "15%" << true << number << 0.15 << "" << percent << "15%";
        row(l, "English month") << 5 << "3 April 2027" << true << number << april3 << "" << longDate
                                << (QLatin1String(l) == QLatin1String("it_IT") ? "3 aprile 2027" : "3 April 2027");
        row(l, "formula refused") << 6 << "=1+1" << false << text << 0.0 << "nota 1" << general << "nota 1";
    }
    // A fraction typed into the percentage column is kept as it is: 0.15 shows 15%.
    row("it_IT", "percent entry, fraction") << 4 << "0,15" << true << number << 0.15 << "" << percent << "15%";
    row("en_GB", "percent entry, fraction") << 4 << "0.15" << true << number << 0.15 << "" << percent << "15%";
    row("it_IT", "Italian month") << 5 << "3 aprile 2027" << true << number << april3 << "" << longDate
                                  << "3 aprile 2027";
    row("it_IT", "Italian short month") << 5 << "25 dic 2027" << true << number << christmas << "" << longDate
                                        << "25 dicembre 2027";
    row("en_GB", "Italian month is text") << 5 << "3 aprile 2027" << true << text << 0.0 << "3 aprile 2027" << longDate
                                          << "3 aprile 2027";
    // The system's long date as typed, without its weekday: the German one writes
    // the day with a point (LibreOffice reads these as dates under de_DE).
    const double may3 = 46510;
    row("de_DE", "dotted day") << 5 << "3. April 2027" << true << number << april3 << "" << longDate << "3 April 2027";
    row("de_DE", "dotted day, short month") << 5 << "3. Apr 2027" << true << number << april3 << "" << longDate
                                            << "3 April 2027";
    row("de_DE", "dotted day, May") << 5 << "3. Mai 2027" << true << number << may3 << "" << longDate << "3 Mai 2027";
    row("de_DE", "dotted day, dotted month") << 5 << "3. Apr. 2027" << true << number << april3 << "" << longDate
                                             << "3 April 2027";
    row("de_DE", "dotted day in General") << 6 << "3. April 2027" << true << number << april3 << ""
                                          << NumberFormat::builtinCode(15) << "3-Apr-27";
    row("de_DE", "short date") << 2 << "03.04.2027" << true << number << april3 << "" << shortDate << "03.04.2027";
    row("en_GB", "dotted day is text") << 5 << "3. April 2027" << true << text << 0.0 << "3. April 2027" << longDate
                                       << "3. April 2027";
    row("it_IT", "VERO") << 6 << "VERO" << true << boolean << 1.0 << "" << general << "VERO";
    row("it_IT", "falso") << 6 << "falso" << true << boolean << 0.0 << "" << general << "FALSO";
    row("it_IT", "TRUE is text") << 6 << "TRUE" << true << text << 0.0 << "TRUE" << general << "TRUE";
    // The Italian error word is stored as the English error and shown in Italian again, while the
    // English word under it_IT is a text.
    row("it_IT", "#N/D") << 6 << "#N/D" << true << CellKind::Error << 0.0 << "#N/A" << general << "#N/D";
    row("it_IT", "#N/A is text") << 6 << "#N/A" << true << text << 0.0 << "#N/A" << general << "#N/A";
    row("en_GB", "TRUE") << 6 << "TRUE" << true << boolean << 1.0 << "" << general << "TRUE";
    row("en_GB", "VERO is text") << 6 << "VERO" << true << text << 0.0 << "VERO" << general << "VERO";
    // The American twins: month first, English words; shown as today.
    row("en_US", "short date") << 2 << "03/04/2027" << true << number << march4 << "" << shortDate << "3/4/2027";
    row("en_US", "short date, no such month") << 2 << "25/12/2027" << true << text << 0.0 << "25/12/2027" << shortDate
                                              << "25/12/2027";
    row("en_US", "short date and time") << 3 << "03/04/2027 10:30" << true << number << march4 + half10 << ""
                                        << shortDateTime << "3/4/2027 10:30";
    row("en_US", "General date") << 6 << "12/25/2027" << true << number << christmas << "" << shortDate
                                 << "12/25/2027";
    row("en_US", "percent entry") << 4 << "15" << true << number << 0.15 << "" << percent << "15%";
    row("en_US", "percent entry, fraction") << 4 << "0.15" << true << number << 0.15 << "" << percent << "15%";
    row("en_US", "English month") << 5 << "April 3, 2027" << true << number << april3 << "" << longDate
                                  << "3 April 2027";
    row("en_US", "Italian month is text") << 5 << "3 aprile 2027" << true << text << 0.0 << "3 aprile 2027"
                                          << longDate << "3 aprile 2027";
    row("en_US", "TRUE") << 6 << "TRUE" << true << boolean << 1.0 << "" << general << "TRUE";
    row("en_US", "VERO is text") << 6 << "VERO" << true << text << 0.0 << "VERO" << general << "VERO";
    row("en_US", "#N/A") << 6 << "#N/A" << true << CellKind::Error << 0.0 << "#N/A" << general << "#N/A";
    row("en_US", "formula refused") << 6 << "=1+1" << false << text << 0.0 << "nota 1" << general << "nota 1";
}

// The conventions are set on the workbook before the open, instead of through the default locale,
// and again on the one that reads the saved file.
void TestWorkbook::typedEntriesPerLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(wb::CellKind, kind);
    QFETCH(double, number);
    QFETCH(QString, stored);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    const wb::DisplayConventions conventions = wb::DisplayConventions::fromLocale(QLocale(locale));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed_locale.xlsx"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/../workspace/typed_locale.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    Workbook book;
    // Set before open, so the file is read and shown under these conventions from the start.
    book.setDisplayConventions(conventions);
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    const QString old = book.cellText(2, col);
    QCOMPARE(book.setCellFromText(2, col, text, &error), taken);
    // A refused formula leaves the cell's text and the modified flag unchanged. Another edit is
    // made so that the save writes the file and the refused cell can be checked after the reopen.
    if (!taken) {
        QCOMPARE(error.code, ErrorCode::FormulaRefused);
        QCOMPARE(book.cellText(2, col), old);
        QVERIFY(!book.isModified());
        // Another edit saved with it leaves the refused cell as it was.
        QVERIFY(book.setCellFromText(3, 1, QStringLiteral("L2-bis")));
    }
    // Taken after the edit and before the save, then compared with the reopened workbook's text.
    const QString before = book.cellText(2, col);
    QVERIFY2(book.save(&error), qPrintable(error.message));

    Workbook saved;
    saved.setDisplayConventions(conventions);
    QVERIFY2(saved.open(path, &error), qPrintable(error.message));
    const Cell *cell = saved.data().sheets[0].find(2, col);
    QVERIFY(cell);
    QCOMPARE(cell->kind, kind);
    // No cell ends up with a formula, whether it was taken or refused.
    QCOMPARE(bool(cell->flags & wb::CellHasFormula), false);
    if (kind == CellKind::Number || kind == CellKind::Boolean)
        QVERIFY2(qAbs(cell->number - number) < 1e-9, qPrintable(QString::number(cell->number, 'g', 17)));
    else
        QCOMPARE(saved.data().strings[cell->string], stored);
    // The format read back is the one the edit gave, or kept, for the cell.
    QCOMPARE(saved.data().formatCodeOfStyle(cell->style), code);
    // The short date is the built-in one, shown in the system's conventions.
    const int system = code == NumberFormat::builtinCode(14) ? 14 : code == NumberFormat::builtinCode(22) ? 22 : 0;
    // 14 and 22 are reported as the system's formats, and every other code as 0.
    QCOMPARE(saved.data().systemFormatOfStyle(cell->style), system);
    QCOMPARE(saved.cellText(2, col), before);
    QCOMPARE(before, shown);
}

// A cell is shown as the spreadsheet shows it on the user's system. Where each
// text comes from: LibreOffice's "as shown" CSV export of the same cells run under
// that locale (LC_ALL=it_IT.UTF-8 and so on) gave every text of this table except
// those marked "Excel", where the table follows Excel's documented behaviour over
// LibreOffice's:
// - General fits a cell of normal width ("1,23457E+11"; LibreOffice prints all
//   twelve digits);
// - built-in 15 keeps its shape "d-mmm-yy" with the system's names (LibreOffice
//   maps it to a date format of its locale: "03-apr-27");
// - error values are shown in the system's language, as Excel's localised
//   versions name them (Italian #N/D, #VALORE!; German #NV, #WERT!; French
//   #VALEUR!; LibreOffice keeps the English ones);
// - the French group separator is the narrow no-break space U+202F of current
//   locale data (Windows 10 and later; LibreOffice writes U+00A0);
// - a number in a cell formatted as text ("@"), or under a code of a text
//   section alone, shows as General in the system's conventions, and so does
//   one under a code Excel cannot read ("HH[M]"); a value that is no number
//   shows the system's #NUM! word;
// - a code tagged [$-F800] (the long date of Excel's format menu) shows the
//   system's long date and one tagged [$-F400] (its time) the system's time with
//   seconds, whatever the rest of the code says (LibreOffice follows the rest);
//   newer versions write the same tags as [$-x-sysdate] and [$-x-systime].
//   Those texts are the locale data's long date and long time without its time
//   zone (the CLDR patterns Qt carries: "dddd d MMMM yyyy" in Italy, "dddd, d.
//   MMMM yyyy" in Germany, "h:mm:ss AP" in the US), as Excel takes them from the
//   system.
// Built-in ids are written "#14".
void TestWorkbook::shownInTheSystemsConventions_data()
{
    // format is a code, or "#" followed by a built-in id. kind and value make the cell, and
    // expected is the text shown under the locale.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<wb::CellKind>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const auto number = CellKind::Number;
    const auto boolean = CellKind::Boolean;
    const auto error = CellKind::Error;
    // Serials in the 1900 system. The fraction after the point is the time of day.
    const QString april3 = QStringLiteral("46480");           // 3 April 2027
    // 14:30 is 14.5 / 24 ≈ 0.6041666667 of a day.
    const QString april3At1430 = QStringLiteral("46480.6041666667");
    const QString january2 = QStringLiteral("46389");         // 2 January 2027, a Saturday
    const QString price = QStringLiteral("#,##0.00 \"\u20AC\"");
    const QString euro = QStringLiteral(" \u20AC");
    // The long date and the time of Excel's format menu.
    const QString longDate = QStringLiteral("[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy");
    const QString time = QStringLiteral("[$-F400]h:mm:ss\\ AM/PM");
    // 14:30:05 is 52205 seconds, and 52205 / 86400 ≈ 0.604224537 of a day.
    const QString april3At143005 = QStringLiteral("46480.604224537");
    const QString textOnly = QStringLiteral("\"<\"@\">\"");

    QTest::newRow("it_IT short date") << "it_IT" << "#14" << number << april3 << "03/04/2027";
    QTest::newRow("it_IT date and time") << "it_IT" << "#22" << number << april3At1430 << "03/04/2027 14:30";
    QTest::newRow("it_IT other built-in date (Excel)") << "it_IT" << "#15" << number << april3 << "3-apr-27";
    QTest::newRow("it_IT custom m/d/yyyy") << "it_IT" << "m/d/yyyy" << number << april3 << "4/3/2027";
    QTest::newRow("it_IT price") << "it_IT" << price << number << "1234.5" << "1.234,50" + euro;
    QTest::newRow("it_IT General") << "it_IT" << "General" << number << "0.1" << "0,1";
    QTest::newRow("it_IT General scientific (Excel)") << "it_IT" << "General" << number << "123456789012" << "1,23457E+11";
    QTest::newRow("it_IT scientific") << "it_IT" << "0.00E+00" << number << "1234.5" << "1,23E+03";
    QTest::newRow("it_IT percent") << "it_IT" << "0.0%" << number << "0.125" << "12,5%";
    QTest::newRow("it_IT fraction") << "it_IT" << "# ?/?" << number << "2.5" << "2 1/2";
    // 0.0001 of a day is 8.64 seconds, shown to tenths as "00:08,6" with the Italian decimal
    // comma.
    QTest::newRow("it_IT tenths of a second") << "it_IT" << "mm:ss.0" << number << "0.0001" << "00:08,6";
    // An escaped point is a literal character, so it stays "." under Italian separators: 123456
    // shows "123.456".
    QTest::newRow("it_IT escaped point stays") << "it_IT" << "000\\.000" << number << "123456" << "123.456";
    // A quoted comma is literal too: 1234 under 0","00 shows "12,34".
    QTest::newRow("it_IT quoted comma stays") << "it_IT" << "0\",\"00" << number << "1234" << "12,34";
    QTest::newRow("it_IT month name") << "it_IT" << "d mmmm yyyy" << number << january2 << "2 gennaio 2027";
    QTest::newRow("it_IT short names") << "it_IT" << "ddd d mmm" << number << january2 << "sab 2 gen";
    QTest::newRow("it_IT English tag") << "it_IT" << "[$-409]d mmmm yyyy" << number << january2 << "2 January 2027";
    QTest::newRow("it_IT German tag") << "it_IT" << "[$-407]dddd d mmmm" << number << january2 << "Samstag 2 Januar";
    QTest::newRow("it_IT true") << "it_IT" << "General" << boolean << "1" << "VERO";
    QTest::newRow("it_IT false") << "it_IT" << "General" << boolean << "0" << "FALSO";
    QTest::newRow("it_IT #N/A (Excel)") << "it_IT" << "General" << error << "#N/A" << "#N/D";
    QTest::newRow("it_IT #VALUE! (Excel)") << "it_IT" << "General" << error << "#VALUE!" << "#VALORE!";
    QTest::newRow("it_IT #DIV/0!") << "it_IT" << "General" << error << "#DIV/0!" << "#DIV/0!";
    QTest::newRow("it_IT long date (Excel)") << "it_IT" << longDate << number << april3 << "sabato 3 aprile 2027";
    QTest::newRow("it_IT time (Excel)") << "it_IT" << time << number << april3At143005 << "14:30:05";
    QTest::newRow("it_IT number as text (Excel)") << "it_IT" << "@" << number << "-123.456" << "-123,456";
    QTest::newRow("it_IT price as text (Excel)") << "it_IT" << "@" << number << "1234.5" << "1234,5";
    QTest::newRow("it_IT number in a text section (Excel)") << "it_IT" << textOnly << number << "1234.5" << "1234,5";
    QTest::newRow("it_IT unreadable time shows General (Excel)") << "it_IT" << "HH[M]" << number << "1.5" << "1,5";
    QTest::newRow("it_IT long date, newer tag (Excel)") << "it_IT" << "[$-x-sysdate]dddd, mmmm dd, yyyy" << number
                                                       << april3 << "sabato 3 aprile 2027";
    QTest::newRow("it_IT time, newer tag (Excel)") << "it_IT" << "[$-x-systime]h:mm:ss AM/PM" << number
                                                   << april3At143005 << "14:30:05";

    QTest::newRow("en_GB short date") << "en_GB" << "#14" << number << april3 << "03/04/2027";
    QTest::newRow("en_GB date and time") << "en_GB" << "#22" << number << april3At1430 << "03/04/2027 14:30";
    QTest::newRow("en_GB price") << "en_GB" << price << number << "1234.5" << "1,234.50" + euro;
    QTest::newRow("en_GB September") << "en_GB" << "d mmm yyyy" << number << "46644" << "14 Sep 2027";
    QTest::newRow("en_GB true") << "en_GB" << "General" << boolean << "1" << "TRUE";
    QTest::newRow("en_GB #N/A") << "en_GB" << "General" << error << "#N/A" << "#N/A";
    QTest::newRow("en_GB long date (Excel)") << "en_GB" << longDate << number << april3 << "Saturday, 3 April 2027";
    QTest::newRow("en_GB time (Excel)") << "en_GB" << time << number << april3At143005 << "14:30:05";

    QTest::newRow("en_US short date") << "en_US" << "#14" << number << april3 << "4/3/2027";
    QTest::newRow("en_US date and time") << "en_US" << "#22" << number << april3At1430 << "4/3/2027 14:30";
    QTest::newRow("en_US price") << "en_US" << price << number << "1234.5" << "1,234.50" + euro;
    QTest::newRow("en_US General") << "en_US" << "General" << number << "0.1" << "0.1";
    QTest::newRow("en_US scientific") << "en_US" << "0.00E+00" << number << "1234.5" << "1.23E+03";
    QTest::newRow("en_US Italian tag") << "en_US" << "[$-410]dddd d mmmm" << number << january2 << "sabato 2 gennaio";
    QTest::newRow("en_US false") << "en_US" << "General" << boolean << "0" << "FALSE";
    QTest::newRow("en_US #VALUE!") << "en_US" << "General" << error << "#VALUE!" << "#VALUE!";
    QTest::newRow("en_US long date (Excel)") << "en_US" << longDate << number << april3 << "Saturday, April 3, 2027";
    QTest::newRow("en_US time (Excel)") << "en_US" << time << number << april3At143005 << "2:30:05 PM";
    QTest::newRow("en_US number as text") << "en_US" << "@" << number << "-123.456" << "-123.456";
    QTest::newRow("en_US number in a text section") << "en_US" << textOnly << number << "1234.5" << "1234.5";

    QTest::newRow("de_DE short date") << "de_DE" << "#14" << number << april3 << "03.04.2027";
    QTest::newRow("de_DE date and time") << "de_DE" << "#22" << number << april3At1430 << "03.04.2027 14:30";
    QTest::newRow("de_DE price") << "de_DE" << price << number << "1234.5" << "1.234,50" + euro;
    QTest::newRow("de_DE month name") << "de_DE" << "d mmmm yyyy" << number << january2 << "2 Januar 2027";
    QTest::newRow("de_DE true") << "de_DE" << "General" << boolean << "1" << "WAHR";
    QTest::newRow("de_DE #N/A (Excel)") << "de_DE" << "General" << error << "#N/A" << "#NV";
    QTest::newRow("de_DE long date (Excel)") << "de_DE" << longDate << number << april3 << "Samstag, 3. April 2027";
    QTest::newRow("de_DE time (Excel)") << "de_DE" << time << number << april3At143005 << "14:30:05";
    QTest::newRow("de_DE price as text (Excel)") << "de_DE" << "@" << number << "1234.5" << "1234,5";
    QTest::newRow("de_DE number in a text section (Excel)") << "de_DE" << textOnly << number << "-0.5" << "-0,5";
    QTest::newRow("de_DE no number") << "de_DE" << "General" << number << "nan" << "#ZAHL!";
    QTest::newRow("de_DE no number as text") << "de_DE" << "@" << number << "inf" << "#ZAHL!";

    QTest::newRow("fr_FR short date") << "fr_FR" << "#14" << number << april3 << "03/04/2027";
    QTest::newRow("fr_FR price (Excel)") << "fr_FR" << price << number << "1234.5" << "1\u202F234,50" + euro;
    QTest::newRow("fr_FR scientific") << "fr_FR" << "0.00E+00" << number << "1234.5" << "1,23E+03";
    QTest::newRow("fr_FR month name") << "fr_FR" << "d mmmm yyyy" << number << january2 << "2 janvier 2027";
    QTest::newRow("fr_FR false") << "fr_FR" << "General" << boolean << "0" << "FAUX";
    QTest::newRow("fr_FR #VALUE! (Excel)") << "fr_FR" << "General" << error << "#VALUE!" << "#VALEUR!";
    QTest::newRow("fr_FR long date (Excel)") << "fr_FR" << longDate << number << april3 << "samedi 3 avril 2027";
    QTest::newRow("fr_FR time (Excel)") << "fr_FR" << time << number << april3At143005 << "14:30:05";
}

// A one-cell workbook is shown under the row's locale, through the one-cell path and through
// fill().
void TestWorkbook::shownInTheSystemsConventions()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFETCH(wb::CellKind, kind);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    wb::WorkbookData data;
    bool builtin = false;
    // toInt sets builtin only when everything after the "#" is digits. Any other code is added as
    // written.
    const int id = format.startsWith(u'#') ? format.mid(1).toInt(&builtin) : 0;
    // Style 0 is General, and style 1 gets the built-in or added code.
    data.styleFormat = {0, builtin ? data.addBuiltinFormat(id) : data.addFormatCode(format)};
    data.fileStyleCount = 2;
    data.sheets.resize(1);
    wb::Cell &cell = data.sheets[0].insert(1, 1);
    cell.kind = kind;
    cell.style = 1;
    // Error cells keep their value in the string table, and numbers and booleans keep it in
    // number.
    if (kind == CellKind::Error)
        cell.string = data.addString(value);
    else
        cell.number = value.toDouble();
    const DisplayConventions conventions = DisplayConventions::fromLocale(QLocale(locale));
    wb::CellTextRenderer renderer(data, conventions);
    // The one-cell text and the grid's text must agree and match the row.
    QCOMPARE(renderer.text(cell), expected);
    SheetTexts texts;
    renderer.fill(data.sheets[0], texts);
    QCOMPARE(texts.textString(0, 0), expected);
}

// A workbook shows its cells in the conventions it is given, and by default in
// the system's (the default locale's); reading the file is the same either way.
void TestWorkbook::workbookShownInTheSystemsConventions()
{
    // Expected texts of the nine cells of conventions.xlsx, column 1, under en_US and under it_IT.
    // The last cell shows the same text under both.
    const QStringList english = {QStringLiteral("4/3/2027"), QStringLiteral("4/3/2027 14:30"),
                                 QStringLiteral("1,234.50 \u20AC"), QStringLiteral("0.1"),
                                 QStringLiteral("2 January 2027"), QStringLiteral("TRUE"),
                                 QStringLiteral("#N/A"), QStringLiteral("#VALUE!"), QStringLiteral("4/3/2027")};
    const QStringList italian = {QStringLiteral("03/04/2027"), QStringLiteral("03/04/2027 14:30"),
                                 QStringLiteral("1.234,50 \u20AC"), QStringLiteral("0,1"),
                                 QStringLiteral("2 gennaio 2027"), QStringLiteral("VERO"),
                                 QStringLiteral("#N/D"), QStringLiteral("#VALORE!"), QStringLiteral("4/3/2027")};
    const QString path = fixture(QStringLiteral("conventions.xlsx"));
    QVERIFY2(QFile::exists(path), qPrintable(path));

    // Made the default before the open, so the workbook takes the Italian conventions as the
    // system's.
    QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
    struct Restore
    {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // The conventions the workbook took by default are exactly those of it_IT.
    QCOMPARE(book.displayConventions(), DisplayConventions::fromLocale(QLocale(QStringLiteral("it_IT"))));
    SheetTexts texts;
    book.fillTexts(1, texts);
    QCOMPARE(texts.rowCount(), int(italian.size()));
    for (int r = 0; r < italian.size(); ++r) {
        QCOMPARE(book.cellText(r + 1, 1), italian[r]);
        QCOMPARE(texts.textString(r, 0), italian[r]);
    }
    // Changing the conventions needs no new open: both paths then show the same data in English.
    book.setDisplayConventions(DisplayConventions::enUS());
    book.fillTexts(1, texts);
    for (int r = 0; r < english.size(); ++r) {
        QCOMPARE(book.cellText(r + 1, 1), english[r]);
        QCOMPARE(texts.textString(r, 0), english[r]);
    }
}

// Answers the password questions of a test from a list, counting them.
struct PasswordAnswers
{
    // Answers given in order. A null QString cancels, and an empty list refuses.
    QStringList answers;
    // For each question, the value of current at the time, so a case can check which file was
    // asked about.
    QStringList askedFor;
    // Set by the case before each open to say which file a question is for.
    QString current;
    // The returned function captures this, so the PasswordAnswers must outlive every use of it.
    PasswordMemory::Asker asker()
    {
        return [this](QString *password) {
            askedFor.append(current);
            if (answers.isEmpty())
                return false;
            const QString answer = answers.takeFirst();
            // A null answer is a cancel. An empty but non-null answer would be given as a
            // password.
            if (answer.isNull())
                return false; // cancelled
            *password = answer;
            return true;
        };
    }
};

// Across three rounds of three files, only the first open of each encrypted file asks. Another
// spelling of a path asks nothing, and forget() makes the next open ask again.
void TestWorkbook::passwordMemoryAsksOncePerFile()
{
    QTemporaryDir dir;
    const QString agile = writableCopy(dir, QStringLiteral("encrypted_agile.xlsx"));
    const QString standard = writableCopy(dir, QStringLiteral("encrypted_standard.xlsx"));
    const QString plain = writableCopy(dir, QStringLiteral("handmade.xlsx"));
    QVERIFY(!agile.isEmpty() && !standard.isEmpty() && !plain.isEmpty());
    PasswordMemory memory;
    // Two answers for the two encrypted files. The plain file needs none.
    PasswordAnswers user{{QStringLiteral("Secret-1"), QStringLiteral("Secret-1")}, {}, {}};
    Workbook book;
    Error error;
    for (int round = 1; round <= 3; ++round) {
        // Rounds 2 and 3 reopen the same files and must be answered from memory.
        for (const QString &path : {agile, standard, plain}) {
            user.current = path;
            QVERIFY2(memory.open(book, path, user.asker(), &error), qPrintable(error.message));
        }
    }
    // Each protected file asked once; the same file under another spelling of its
    // path is the same file.
    QCOMPARE(user.askedFor, (QStringList{agile, standard}));
    // The same agile file spelled with "/./" is answered from memory without a new question.
    user.current = dir.path() + QStringLiteral("/./") + QStringLiteral("encrypted_agile.xlsx");
    QVERIFY(memory.open(book, user.current, user.asker(), &error));
    QCOMPARE(user.askedFor.size(), 2);
    QCOMPARE(book.cellText(1, 2, 1), QStringLiteral("item 1"));
    // Afterwards the workbook asks the user itself, as one opened on its own does.
    user.answers = {QStringLiteral("Secret-1")};
    user.current = QStringLiteral("direct");
    // A direct open of the workbook still asks with the asker the memory last gave it, now
    // reporting "direct".
    QVERIFY(book.open(agile, &error));
    QCOMPARE(user.askedFor.last(), QStringLiteral("direct"));
    // Forgotten (the project closed): asked again.
    QVERIFY(memory.remembers(agile));
    // After forget(), the remembered password is gone for every file.
    memory.forget();
    QVERIFY(!memory.remembers(agile));
    user.answers = {QStringLiteral("Secret-1")};
    user.current = agile;
    QVERIFY(memory.open(book, agile, user.asker(), &error));
    QCOMPARE(user.askedFor.last(), agile);
    // Four questions in all: two in the rounds, one for the direct open, and one after forget().
    QCOMPARE(user.askedFor.size(), 4);
}

// What happens when the remembered password no longer opens the file at the same path.
void TestWorkbook::passwordMemoryAsksAgainWhenRefused_data()
{
    QTest::addColumn<QStringList>("answers"); // a null text cancels
    QTest::addColumn<int>("asked");           // questions of the second open
    QTest::addColumn<bool>("opens");
    QTest::addColumn<ErrorCode>("code");
    QTest::addColumn<bool>("remembered"); // afterwards
    QTest::newRow("new password given") << QStringList{QStringLiteral("secret")} << 1 << true << ErrorCode::None << true;
    // The old password is given again and fails, and the path is then no longer remembered.
    QTest::newRow("wrong again") << QStringList{QStringLiteral("Secret-1")} << 1 << false << ErrorCode::WrongPassword
                                 << false;
    QTest::newRow("cancelled") << QStringList{QString()} << 1 << false << ErrorCode::PasswordCancelled << false;
}

// The agile fixture is opened and remembered, then replaced at the same path by an .xls with
// another password. The remembered one is tried first, and on failure the user is asked once.
void TestWorkbook::passwordMemoryAsksAgainWhenRefused()
{
    QFETCH(QStringList, answers);
    QFETCH(int, asked);
    QFETCH(bool, opens);
    QFETCH(ErrorCode, code);
    QFETCH(bool, remembered);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("encrypted_agile.xlsx"));
    QVERIFY(!path.isEmpty());
    PasswordMemory memory;
    // Remembers "Secret-1" for path through the first open.
    PasswordAnswers user{{QStringLiteral("Secret-1")}, {}, path};
    Workbook book;
    Error error;
    QVERIFY(memory.open(book, path, user.asker(), &error));
    // A wrong password typed at first is not remembered.
    PasswordAnswers other{{QStringLiteral("nope")}, {}, path};
    // The wrong password given for this second file is not remembered.
    const QString standard = writableCopy(dir, QStringLiteral("encrypted_standard.xlsx"));
    QVERIFY(!memory.open(book, standard, other.asker(), &error));
    QCOMPARE(error.code, ErrorCode::WrongPassword);
    QVERIFY(!memory.remembers(standard));

    // The file is replaced by one with another password: the remembered one no
    // longer opens it, and the user is asked.
    const QString replacement = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES "/../xls/encrypted_cryptoapi.xls");
    // An encrypted .xls from the sibling fixture folder, protected by another password.
    QVERIFY2(QFile::exists(replacement), qPrintable(replacement));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(replacement, path));
    // The row's answers are used for the open of the replaced file, and the question count starts
    // again from zero.
    user.answers = answers;
    user.askedFor.clear();
    // One question whatever the answer. Only a password that opens the file is remembered.
    QCOMPARE(memory.open(book, path, user.asker(), &error), opens);
    QCOMPARE(user.askedFor.size(), asked);
    QCOMPARE(error.code, code);
    QCOMPARE(memory.remembers(path), remembered);
    if (!opens)
        return;
    // From now on the new password is used without asking.
    QVERIFY(memory.open(book, path, user.asker(), &error));
    // The new password now opens the file with no further question.
    QCOMPARE(user.askedFor.size(), asked);
}

// QTEST_GUILESS_MAIN runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
