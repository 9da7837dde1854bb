/*
 * Unit tests for the list rules in DataFileList and ProjectSelectRules, run with no widgets. The
 * helpers rowsOf and textOf turn a short text such as "A1 A2 B1" into rows and back, so each data
 * table states a list before and after an operation in a few letters. The tests cover where a new
 * row is inserted, the 32-entry limit, block and sheet moves with the selection and reload they
 * report, and the block colours. They also cover title and separator checks, the already-listed
 * match, the filters for blank names, and the image-field marks.
 */
#include "DataFileList.h"
#include "Language.h"
#include "ProjectSelectRules.h"

#include <QTest>

namespace {

// Rows written as "A1 A2 B1": the letter names the workbook, the digit the sheet.
DataFileRows rowsOf(const QString &text)
{
    // Each item must start with a character, which SkipEmptyParts ensures, because item.at(0) is
    // read without a length check.
    DataFileRows rows;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A leading '-' gives an empty path, which is a row without a workbook. Any other letter
        // names a workbook path, so "B2" becomes "/data/B.xlsx".
        const QString path = item.at(0) == QLatin1Char('-') ? QString() : QStringLiteral("/data/") + item.at(0) + ".xlsx";
        // The rest of the item is the sheet name, so "A12" gives sheet "12". Every row has the
        // unique code "Code" and an empty grouping and image field.
        rows.append(DataFileList::makeRow(path, item.mid(1), QStringLiteral("Code"), QString(), QString()));
    }
    return rows;
}

QString textOf(const DataFileRows &rows)
{
    QStringList items;
    for (const DataFileRow &row : rows) {
        const QString name = row[dfcFileName];
        items.append((name.isEmpty() ? QStringLiteral("-") : name.left(1)) + row[dfcSheet]);
    }
    return items.join(QLatin1Char(' '));
}

} // namespace

class TestDataFileList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsOfOneWorkbookStayTogether_data();
    void rowsOfOneWorkbookStayTogether();
    void theListStopsAt32Entries();
    void moves_data();
    void moves();
    void rowColors_data();
    void rowColors();
    void titleChecks_data();
    void titleChecks();
    void separators_data();
    void separators();
    void alreadyListed_data();
    void alreadyListed();
    void listedNamesLeaveBlanksOut();
    void imageFieldMarks_data();
    void imageFieldMarks();
};

void TestDataFileList::rowsOfOneWorkbookStayTogether_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("result");
    // A sheet of a listed workbook goes right after that workbook's last row, and a new workbook
    // goes at the end. For example, "A1 A2 B1" with A3 added gives "A1 A2 A3 B1".
    QTest::newRow("sheet of a listed workbook") << "A1 A2 B1" << "A3" << "A1 A2 A3 B1";
    QTest::newRow("new workbook") << "A1 A2 A3 B1" << "C1" << "A1 A2 A3 B1 C1";
    QTest::newRow("last block") << "A1 B1" << "B2" << "A1 B1 B2";
    QTest::newRow("empty list") << "" << "A1" << "A1";
    // After an edit broke a block, the new row follows the workbook's last row.
    QTest::newRow("broken block") << "A1 B1 A2 C1" << "A3" << "A1 B1 A2 A3 C1";
}

void TestDataFileList::rowsOfOneWorkbookStayTogether()
{
    QFETCH(QString, rows);
    QFETCH(QString, added);
    QFETCH(QString, result);
    DataFileRows list = rowsOf(rows);
    const DataFileRow row = rowsOf(added).first();
    // insertionIndex gets only the full path, not the sheet, so it can place the row only by
    // workbook.
    list.insert(DataFileList::insertionIndex(list, row[dfcFullPath]), row);
    QCOMPARE(textOf(list), result);
    // makeRow derives the file name from the path: "/data/A.xlsx" gives "A.xlsx".
    QCOMPARE(row[dfcFileName], added.left(1) + QStringLiteral(".xlsx"));
}

void TestDataFileList::theListStopsAt32Entries()
{
    DataFileRows rows;
    // There are 31 distinct workbooks with one sheet each, so the list is not yet full.
    for (int i = 0; i < 31; ++i)
        rows.append(DataFileList::makeRow(QStringLiteral("/w%1.xlsx").arg(i), "S", "C", {}, {}));
    QVERIFY(!DataFileList::isFull(rows));
    rows.append(DataFileList::makeRow(QStringLiteral("/w31.xlsx"), "S", "C", {}, {}));
    // 32 entries of 32 workbooks: neither another sheet nor another workbook fits.
    QVERIFY(DataFileList::isFull(rows));
    // The 32nd row is replaced by a second sheet of w0. That leaves 32 entries from only 31
    // workbooks, and the list still counts as full.
    rows.removeLast();
    rows.append(DataFileList::makeRow(QStringLiteral("/w0.xlsx"), "T", "C", {}, {}));
    QVERIFY(DataFileList::isFull(rows));
}

void TestDataFileList::moves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("rows");
    // selected is the current row before the move (-1 means no row), and selection is the current
    // row the Move must report afterwards.
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("reload");

    // The B row at index 3 jumps above the whole A block, and the selection follows it to row 0.
    QTest::newRow("block up over a block of three") << "block up" << "A1 A2 A3 B1 C1" << 3 << "B1 A1 A2 A3 C1" << 0 << true;
    QTest::newRow("block up of two") << "block up" << "A1 A2 B1 B2" << 2 << "B1 B2 A1 A2" << 0 << true;
    // The move starts from B2, which is the second row of its block. Once B is on top, B2 is at
    // row 1, so the selection stays on the same row it started from.
    QTest::newRow("block up from its second row") << "block up" << "A1 B1 B2 C1" << 2 << "B1 B2 A1 C1" << 1 << true;
    QTest::newRow("block up, block already first") << "block up" << "B1 B2 A1" << 1 << "B1 B2 A1" << 1 << false;
    QTest::newRow("block up, top row") << "block up" << "A1 A2 B1" << 0 << "A1 A2 B1" << 0 << true;
    QTest::newRow("block up, no row selected") << "block up" << "A1 B1" << -1 << "A1 B1" << -1 << true;
    QTest::newRow("block up, row without workbook") << "block up" << "A1 -1" << 1 << "A1 -1" << 1 << true;

    QTest::newRow("block down") << "block down" << "A1 A2 B1" << 0 << "B1 A1 A2" << 1 << true;
    QTest::newRow("block down over a block of two") << "block down" << "A1 A2 B1 B2 C1" << 1 << "B1 B2 A1 A2 C1" << 3 << true;
    QTest::newRow("block down, bottom row") << "block down" << "A1 B1 B2" << 2 << "A1 B1 B2" << 2 << true;
    QTest::newRow("block down, block already last") << "block down" << "A1 A2 B1 B2" << 2 << "A1 A2 B1 B2" << 2 << false;

    QTest::newRow("sheet up") << "sheet up" << "A1 A2 B1" << 1 << "A2 A1 B1" << 0 << true;
    QTest::newRow("sheet up across workbooks") << "sheet up" << "A1 A2 B1" << 2 << "A1 A2 B1" << 2 << true;
    QTest::newRow("sheet up, top row") << "sheet up" << "A1 A2" << 0 << "A1 A2" << 0 << true;
    QTest::newRow("sheet down") << "sheet down" << "A1 A2 B1" << 0 << "A2 A1 B1" << 1 << true;
    QTest::newRow("sheet down across workbooks") << "sheet down" << "A1 A2 B1" << 1 << "A1 A2 B1" << 1 << true;
    QTest::newRow("sheet down, bottom row") << "sheet down" << "A1 B1 B2" << 2 << "A1 B1 B2" << 2 << true;
    QTest::newRow("sheet down, rows without workbook") << "sheet down" << "-1 -2" << 0 << "-1 -2" << 0 << true;
}

void TestDataFileList::moves()
{
    QFETCH(QString, kind);
    QFETCH(QString, rows);
    QFETCH(int, selected);
    QFETCH(QString, result);
    QFETCH(int, selection);
    QFETCH(bool, reload);
    DataFileRows list = rowsOf(rows);
    DataFileList::Move m;
    if (kind == QLatin1String("block up"))
        m = DataFileList::moveBlockUp(list, selected);
    else if (kind == QLatin1String("block down"))
        m = DataFileList::moveBlockDown(list, selected);
    else if (kind == QLatin1String("sheet up"))
        m = DataFileList::moveSheetUp(list, selected);
    else
        m = DataFileList::moveSheetDown(list, selected);
    QCOMPARE(textOf(list), result);
    // moved must be true exactly when the list text changed.
    QCOMPARE(m.moved, result != rows);
    QCOMPARE(m.selection, selection);
    QCOMPARE(m.reload, reload);
}

void TestDataFileList::rowColors_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("colors"); // W white, G light green
    // The colour changes with each block: A is white, B is light green and C is white again.
    QTest::newRow("three blocks") << "A1 A2 A3 B1 C1" << "WWWGW";
    // A1, B1 and A2 give white, green, white. The colour therefore follows each change of workbook
    // from one row to the next, not the workbook itself.
    QTest::newRow("broken block") << "A1 B1 A2" << "WGW";
    QTest::newRow("one row") << "B1" << "W";
    QTest::newRow("empty") << "" << "";
}

void TestDataFileList::rowColors()
{
    QFETCH(QString, rows);
    QFETCH(QString, colors);
    QString shown;
    for (quint32 c : DataFileList::rowColors(rowsOf(rows))) {
        QVERIFY(c == DataFileList::White || c == DataFileList::LightGreen);
        shown += c == DataFileList::White ? QLatin1Char('W') : QLatin1Char('G');
    }
    QCOMPARE(shown, colors);
    // The exact value is pinned because tst_datafiles compares painted pixels with this constant.
    QCOMPARE(DataFileList::LightGreen, 0xFFDAF7D8u);
}

void TestDataFileList::titleChecks_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // A blank title never reaches the separator callback. The callback stops receiving titles
    // after the first one it refuses.
    QTest::addColumn<QStringList>("offered"); // the titles handed to the separator check

    using R = ProjectSelectRules::TitleRefusal;
    // The titles are compared with blanks removed, so "Unit Price" and "UnitPrice" clash at
    // indexes 1 and 3.
    QTest::newRow("Unit Price and UnitPrice") << QStringList { "Code", "Unit Price", "Name", "UnitPrice" }
                                              << int(R::Duplicate) << 1 << 3
                                              << QStringList { "Code", "Unit Price", "Name", "UnitPrice" };
    // Letter case counts, so "Code" and "CODE" are not duplicates.
    QTest::newRow("Code and CODE") << QStringList { "Code", "CODE" } << int(R::None) << -1 << -1
                                   << QStringList { "Code", "CODE" };
    QTest::newRow("a tab is not removed") << QStringList { "Unit Price", "Unit\tPrice" } << int(R::None) << -1 << -1
                                          << QStringList { "Unit Price", "Unit\tPrice" };
    QTest::newRow("leading blanks") << QStringList { " Code", "Code" } << int(R::Duplicate) << 0 << 1
                                    << QStringList { " Code", "Code" };
    // All three titles match once blanks are removed, but only the first pair (0, 1) is reported.
    QTest::newRow("first pair only") << QStringList { "A B", "AB", "A  B" } << int(R::Duplicate) << 0 << 1
                                     << QStringList { "A B", "AB", "A  B" };
    // Titles that are empty or made only of blanks are neither offered nor compared.
    QTest::newRow("blank titles skipped") << QStringList { "Code", "", "   ", "Name", "" } << int(R::None) << -1 << -1
                                          << QStringList { "Code", "Name" };
    QTest::newRow("two blank titles") << QStringList { "  ", "   " } << int(R::None) << -1 << -1 << QStringList {};
    // The separator check comes first and its first refusal ends the whole check,
    // although a later pair would be refused too.
    QTest::newRow("_2_ in the third title")
        << QStringList { "Code", "Name", "Size_2_cm", "Unit Price", "UnitPrice", "X_1_" } << int(R::Separator) << 2
        << -1 << QStringList { "Code", "Name", "Size_2_cm" };
    QTest::newRow("_1_ and _3_ in one title") << QStringList { "Code", "A_1_B_3_C" } << int(R::Separator) << 1 << -1
                                              << QStringList { "Code", "A_1_B_3_C" };
}

void TestDataFileList::titleChecks()
{
    QFETCH(QStringList, titles);
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QStringList, offered);
    QStringList seen;
    // The callback records each title and accepts it only when it contains no separator. A false
    // return ends checkTitles with a Separator refusal whose second index is -1.
    const ProjectSelectRules::TitleRefusal r = ProjectSelectRules::checkTitles(titles, [&](const QString &title) {
        seen.append(title);
        return ProjectSelectRules::separatorsIn(title).isEmpty();
    });
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.first, first);
    QCOMPARE(r.second, second);
    QCOMPARE(seen, offered);
}

void TestDataFileList::separators_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("found");
    // An underscore alone is not a separator.
    QTest::newRow("none") << "Price_net" << QStringList {};
    QTest::newRow("_2_") << "Size_2_cm" << QStringList { "_2_" };
    QTest::newRow("_1_ and _3_") << "A_1_B_3_C" << QStringList { "_1_", "_3_" };
    // Separators are reported in a fixed order rather than by where they appear, so "_3__1_" gives
    // _1_ before _3_.
    QTest::newRow("in separator order") << "_3__1_" << QStringList { "_1_", "_3_" };
    QTest::newRow("spaces") << "Unit Price" << QStringList {};
}

void TestDataFileList::separators()
{
    QFETCH(QString, title);
    QFETCH(QStringList, found);
    QCOMPARE(ProjectSelectRules::separatorsIn(title), found);
    // Only blanks are removed when titles are compared; other white space stays.
    QCOMPARE(ProjectSelectRules::RemoveSpaces(QStringLiteral(" Unit \tPrice\u00a0 ")),
        QStringLiteral("Unit\tPrice\u00a0"));
}

void TestDataFileList::alreadyListed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("listed");
    QTest::newRow("same") << "/data/Products.xlsx" << "Chairs" << true;
    // The path match ignores case and the blanks around it.
    QTest::newRow("path case and blanks") << " /DATA/products.XLSX " << "Chairs" << true;
    // The sheet match ignores case and a trailing blank.
    QTest::newRow("sheet case") << "/data/Products.xlsx" << "CHAIRS " << true;
    QTest::newRow("other sheet") << "/data/Products.xlsx" << "Tables" << false;
    QTest::newRow("other workbook") << "/data/Prices.xlsx" << "Chairs" << false;
    // "Été" does not match the listed "été", so case is ignored only for ASCII letters.
    QTest::newRow("non-ASCII letter case counts") << "/data/Products.xlsx" << "\u00c9t\u00e9" << false;
    QTest::newRow("non-ASCII same") << "/data/Products.xlsx" << "\u00e9t\u00e9" << true;
}

void TestDataFileList::alreadyListed()
{
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    QFETCH(bool, listed);
    const DataFileRows rows { DataFileList::makeRow("/data/Products.xlsx", "Chairs", "Code", {}, {}),
        DataFileList::makeRow("/data/Products.xlsx", "\u00e9t\u00e9", "Code", {}, {}) };
    QCOMPARE(ProjectSelectRules::isAlreadyListed(rows, path, sheet), listed);
    // An empty list never reports a sheet as listed.
    QVERIFY(!ProjectSelectRules::isAlreadyListed({}, path, sheet));
}

void TestDataFileList::listedNamesLeaveBlanksOut()
{
    // The result holds 1-based positions of the non-blank names: "Prices" is 1 and "Notes" is 4.
    QCOMPARE(ProjectSelectRules::listedSheetNumbers({ "Prices", "   ", "", "Notes" }), (QList<int> { 1, 4 }));
    // The tab-only title is dropped, but the blanks around a non-blank title are kept.
    QCOMPARE(ProjectSelectRules::listedTitles({ "Code", "  Lead", "\t", "Price " }),
        (QStringList { "Code", "  Lead", "Price " }));
    // The text entry is set first so that the bracketed form can be checked against a known word.
    UIText[270] = QStringLiteral("Ignore");
    QCOMPARE(ProjectSelectRules::ignoreEntry(), QStringLiteral("[Ignore]"));
}

void TestDataFileList::imageFieldMarks_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("imageFields");
    QTest::addColumn<QStringList>("shown");
    const QStringList plain { "Code", "Price", "Image1", "Image2" };
    // Each click toggles the entry at that index, and the returned text lists the marked names.
    // Price, then Image1, then Price again leaves only Image1 marked.
    QTest::newRow("Price, Image1, Price again") << plain << QList<int> { 1, 2, 1 } << "Image1"
                                                << QStringList { "Code", "Price", "* Image1", "Image2" };
    // The names are joined in list order, not in click order.
    QTest::newRow("Image2 then Image1: list order") << plain << QList<int> { 3, 2 } << "Image1,Image2"
                                                    << QStringList { "Code", "Price", "* Image1", "* Image2" };
    // An entry that starts already marked counts in the returned text.
    QTest::newRow("an entry already marked") << QStringList { "* Image1", "Image2" } << QList<int> { 1 }
                                             << "Image1,Image2" << QStringList { "* Image1", "* Image2" };
    // Unmarking the only marked entry returns an empty string.
    QTest::newRow("unmarking the last") << QStringList { "* Image1" } << QList<int> { 0 } << ""
                                        << QStringList { "Image1" };
}

void TestDataFileList::imageFieldMarks()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, imageFields);
    QFETCH(QStringList, shown);
    QString text;
    for (int click : clicks)
        text = ProjectSelectRules::toggleImageField(entries, click);
    QCOMPARE(text, imageFields);
    QCOMPARE(entries, shown);
    // The marks follow the project's image fields when a list is filled.
    QCOMPARE(ProjectSelectRules::fieldEntry("Image1", "Image2,Image1"), QStringLiteral("* Image1"));
    QCOMPARE(ProjectSelectRules::fieldEntry("Image", "Image2,Image1"), QStringLiteral("Image"));
    QCOMPARE(ProjectSelectRules::fieldEntry("Image1", ""), QStringLiteral("Image1"));
}

// The tests need no widgets, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestDataFileList)
#include "tst_datafilelist.moc"
