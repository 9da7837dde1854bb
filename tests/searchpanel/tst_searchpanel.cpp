// The lower panel driven through the main window: the search, the result and
// message clicks, the unique-code check and the reload of the database.
#include "Clock.h"
#include "Language.h"
#include "MessageList.h"
#include "Program.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "ResultList.h"
#include "SheetGrid.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProgram.h"
#include "Workbook.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "ToolKey.h"
#include "Vars.h"
#include "workspace/TfrmSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

namespace {

// Clicks a row of a list near its left edge (a message line is far wider than
// its list).
void clickRow(QAbstractItemView *view, int row)
{
    // The row is scrolled into view first so that visualRect gives a rectangle on screen; the
    // click lands 4 pixels inside the row's top-left corner, which is within the first column
    // whatever the row's width.
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).topLeft() + QPoint(4, 4));
}

// The rows of the search results as "text|sheet|file|X|Y|grid" (the number
// column checked to count from 1).
QStringList resultRows(const ResultList *list)
{
    // Column 0 of row r must read r + 1. On the first mismatch a single line naming the row is
    // returned, so the caller's QCOMPARE fails and shows that line. Otherwise columns 1 to 6 are
    // joined: a row numbered "1" with A1, Arredo, catalog.xlsx, 1, 2, 1 gives
    // "A1|Arredo|catalog.xlsx|1|2|1".
    QStringList rows;
    for (int r = 0; r < list->rowCount(); ++r) {
        if (list->text(r, 0) != QString::number(r + 1))
            return {QStringLiteral("bad number in row %1: %2").arg(r).arg(list->text(r, 0))};
        QStringList cells;
        for (int c = 1; c < 7; ++c)
            cells << list->text(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// GridCell is {column, row} counted from 0, while the result list counts X and Y from 1: a hit
// listed at X 5, Y 2 is the cell {4, 1}.
GridCell focused(int slot)
{
    return QNMain->Grid(slot)->FocusedCell();
}

} // namespace

// QtTest runs init before each private slot and cleanup after it; each slot ending in _data fills
// the table for the slot of the same name, which runs once per row.
class TestSearchPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a new temporary directory, and the program is started on it; a QVERIFY
    // failure here fails the test before its body runs.
    void init();
    // The forms are destroyed and the recorded message boxes and queued answers are cleared, so no
    // state carries over into the next test's init.
    void cleanup();
    void findAcrossAllSheetsThenClick();
    void hitsInScopeOrder_data();
    void hitsInScopeOrder();
    void optionsAreApplied();
    void caseBlindBeyondAscii_data();
    void caseBlindBeyondAscii();
    void noHitRowDoesNothing();
    void findsTextsAsShownInTheSystemsConventions();
    void numberColumnKeepsNumbersWhole();
    void shortColumnsStayWholeInANarrowList();
    void emptyTextDoesNothing();
    void tabTogglesAndMenuTexts();
    void closeKeysHideThePanel();
    void searchFormMirrorsTheTab();
    void duplicateLineClickSelectsCell();
    void checkWithoutDuplicatesOrColumn();
    void checkFindsCodesOfOneTag_data();
    void checkFindsCodesOfOneTag();
    void messageLineWithoutLocation();
    void reloadWithEdit_data();
    void reloadWithEdit();
    void reloadWithoutEditAsksNothing();
    void listsOfClosedProjectAreEmptied();

private:
    // Names are resolved inside this test's own temporary directory, so the project files each
    // test writes stay apart from other tests.
    QString fixture(const QString &name) const { return m_dir->filePath(name); }
    void openThreeSheets();
    void find(const QString &text);
    // Replaced in each init; the previous QTemporaryDir is destroyed then and, by default, removes
    // its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSearchPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(startTestProgram(m_dir->path()));
}

void TestSearchPanel::cleanup()
{
    DestroyForms();
    TestHooks::clear();
}

// Grid slot 1 Arredo and 2 Luci of catalog.xlsx, 3 Prezzi of listino.xlsx.
void TestSearchPanel::openThreeSheets()
{
    // The two catalog.xlsx sheets form one workbook with two sheet tabs (tab 1 Arredo, tab 2
    // Luci); listino.xlsx is a second workbook, shown at TCMain index 1. The entries fill grid
    // slots 1 to 3 in the order given.
    const QString project = writeTestProject(fixture("test.zuz"),
                                             {{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""},
                                              {fixture("catalog.xlsx"), "Luci", "Codice", "", ""},
                                              {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}});
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QVERIFY(QNMain->TCMain->isVisible());
}

// Opens the search tab as the user does and searches text with Enter.
void TestSearchPanel::find(const QString &text)
{
    // The search tab is opened only when it is not already the one shown, so repeated calls reuse
    // the open tab. The Enter key in the field starts the search, as it does for the user.
    if (QNMain->PanelEngine->isHidden() || QNMain->TabControlEngine->currentWidget() != QNMain->TabItemRicerca)
        QNMain->mnuTrova->trigger();
    QNMain->EditStringaRicerca->setText(text);
    QTest::keyClick(QNMain->EditStringaRicerca, Qt::Key_Return);
}

void TestSearchPanel::findAcrossAllSheetsThenClick()
{
    openThreeSheets();
    // The main window's tab starts with all grids searched, case-blind and not exact.
    QVERIFY(QNMain->rbTutteLeGriglie->isChecked());
    QVERIFY(!QNMain->cbCaseSensitive->isChecked());
    QVERIFY(!QNMain->cbRicercaEsatta->isChecked());
    // Because the search is neither exact nor case-sensitive, "A1" also matches "a1.png".
    find(QStringLiteral("A1"));
    // The first data cell of the first grid is listed, and every hit once.
    QCOMPARE(resultRows(QNMain->SGResult), (QStringList{"A1|Arredo|catalog.xlsx|1|2|1",
                                                        "a1.png|Arredo|catalog.xlsx|5|2|1",
                                                        "A1|Prezzi|listino.xlsx|1|2|3"}));
    // The status reads the hit count, a space, then the text.
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("3 ") + UIText[161]);
    QCOMPARE(QNMain->LabelFind->text(), UIText[145]);
    // The first hit is shown: its grid in front, its cell selected.
    QCOMPARE(QNMain->SGResult->selectionModel()->selectedRows().value(0).row(), 0);
    QCOMPARE(QNMain->General_ActiveGrid, 1);
    QVERIFY(QNMain->SG1->isVisible());
    // The first hit, listed at X 1, Y 2, is the zero-based cell {0, 1}.
    QCOMPARE(focused(1), (GridCell{0, 1}));
    QCOMPARE(QNMain->SG1->Selection(), (GridCellRange{0, 1, 0, 1}));
    // The last grid searched keeps its selection on its last hit.
    QCOMPARE(focused(3), (GridCell{0, 1}));

    // Row 2 is the Prezzi hit in the second workbook, so the click has to switch TCMain to index 1
    // and make listino.xlsx (file index 2) active.
    clickRow(QNMain->SGResult, 2);
    QCOMPARE(QNMain->General_ActiveDBFileIndex, 2);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Prezzi"));
    QCOMPARE(QNMain->TCMain->currentIndex(), 1);
    QVERIFY(QNMain->SG[3]->isVisible());
    QCOMPARE(focused(3), (GridCell{0, 1}));
    QCOMPARE(QNMain->General_ActiveGrid, 3);

    // A row reached from the keyboard is shown by Enter.
    QNMain->SGResult->setFocus();
    // The current index is set on column 1 rather than the number column; Enter opens the hit from
    // any column.
    QNMain->SGResult->setCurrentIndex(QNMain->SGResult->model()->index(0, 1));
    QTest::keyClick(QNMain->SGResult, Qt::Key_Return);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QCOMPARE(focused(1), (GridCell{0, 1}));

    // Row 1 is "a1.png" at X 5, Y 2. EditSelItem shows it counted from 1 ("c_5 r_2"), while GridX
    // and xRicerca hold the column counted from 0 (4) and yRicerca holds the row (1).
    clickRow(QNMain->SGResult, 1);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QVERIFY(QNMain->SG1->isVisible());
    QCOMPARE(focused(1), (GridCell{4, 1}));
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_5 r_2"));
    QCOMPARE(QNMain->GridX, 4);
    QCOMPARE(QNMain->xRicerca, 4);
    QCOMPARE(QNMain->yRicerca, 1);
}

void TestSearchPanel::hitsInScopeOrder_data()
{
    // "all", "file" or "sheet", mapped below to one of the three radio buttons.
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("activeTab"); // sheet tab of workbook 1 (1 Arredo, 2 Luci), or 0: workbook 2
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits"); // "grid:X:Y"
    // Every grid's title row is searched, from its first column.
    QTest::newRow("all, titles") << "all" << 2 << "codice" << QStringList{"1:1:1", "2:1:1", "3:1:1"};
    QTest::newRow("workbook, titles") << "file" << 2 << "codice" << QStringList{"1:1:1", "2:1:1"};
    QTest::newRow("workbook 2") << "file" << 0 << "codice" << QStringList{"3:1:1"};
    QTest::newRow("sheet") << "sheet" << 2 << "codice" << QStringList{"2:1:1"};
    // Hits are listed grid by grid, and within a grid row by row, then column by column. Grid 1
    // gives "1:3:3" before "1:2:4", since row 3 comes before row 4 whatever its column. Grid 1
    // also comes first here even though tab 1 is active.
    QTest::newRow("all, rows then columns") << "all" << 1 << "l"
        << QStringList{"1:2:1", "1:3:3", "1:2:4", "1:3:4", "1:2:5", "1:3:5", "2:2:1", "2:1:2", "2:2:2", "2:3:2",
                       "2:1:3", "2:2:3", "2:3:3", "3:2:1", "3:3:1", "3:1:3"};
    // Only the current sheet is searched: "luna" is at X 3, Y 3 of Luci, so it is missed when
    // Arredo is current.
    QTest::newRow("sheet Luci") << "sheet" << 2 << "luna" << QStringList{"2:3:3"};
    QTest::newRow("sheet Arredo misses Luci") << "sheet" << 1 << "luna" << QStringList{};
}

void TestSearchPanel::hitsInScopeOrder()
{
    QFETCH(QString, scope);
    QFETCH(int, activeTab);
    QFETCH(QString, text);
    QFETCH(QStringList, hits);
    openThreeSheets();
    // Tab 0 means the second workbook, so TCMain is switched there and Prezzi becomes current; any
    // other value picks a sheet tab of the first workbook.
    if (activeTab == 0)
        QNMain->TCMain->setCurrentIndex(1);
    else
        QNMain->tcSheets[1]->setCurrentIndex(activeTab);
    (scope == "all" ? QNMain->rbTutteLeGriglie : scope == "file" ? QNMain->rbGriglieDelFoglio : QNMain->rbGrigliaSelezionata)
        ->setChecked(true);
    find(text);
    QStringList found;
    // The scan stops at the first row whose number is empty. The no-hit row has an empty number,
    // so a search that finds nothing yields an empty list. Each entry is built from column 6
    // (grid), then 4 (X), then 5 (Y).
    for (int r = 0; r < QNMain->SGResult->rowCount() && !QNMain->SGResult->text(r, 0).isEmpty(); ++r)
        found << QNMain->SGResult->text(r, 6) + u':' + QNMain->SGResult->text(r, 4) + u':' + QNMain->SGResult->text(r, 5);
    QCOMPARE(found, hits);
    // The count in the status also covers the miss rows, where it reads 0.
    QCOMPARE(QNMain->LabelStatus->text(), QString::number(hits.size()) + u' ' + UIText[161]);
}

void TestSearchPanel::optionsAreApplied()
{
    openThreeSheets();
    // Exact but case-blind: "sedie" matches both cells that read "Sedie".
    QNMain->cbRicercaEsatta->setChecked(true);
    find(QStringLiteral("sedie"));
    QCOMPARE(QNMain->SGResult->rowCount(), 2);
    QNMain->cbCaseSensitive->setChecked(true);
    find(QStringLiteral("sedie"));
    // Exact and case-sensitive: "sedie" matches nothing, so the single row carries the no-hit text
    // in its text column.
    QCOMPARE(QNMain->SGResult->text(0, 1), UIText[413]);
    find(QStringLiteral("Sedie"));
    QCOMPARE(QNMain->SGResult->rowCount(), 2);
    // With exact off, "Sedi" also matches inside "Sedia Nora" and "Sedia Lia & Co". The four hits
    // come row 2 then row 3, with X 2 before X 3 in each.
    QNMain->cbRicercaEsatta->setChecked(false);
    find(QStringLiteral("Sedi"));
    QCOMPARE(resultRows(QNMain->SGResult), (QStringList{"Sedie|Arredo|catalog.xlsx|2|2|1",
                                                        "Sedia Nora|Arredo|catalog.xlsx|3|2|1",
                                                        "Sedie|Arredo|catalog.xlsx|2|3|1",
                                                        "Sedia Lia & Co|Arredo|catalog.xlsx|3|3|1"}));
}

void TestSearchPanel::caseBlindBeyondAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("hits");
    // A lowercase Cyrillic word finds both its capitalised form and its all-capitals form.
    QTest::newRow("cyrillic capitals")
        << u"москва"_qs << false
        << QStringList { u"Москва|Citta|lingue.xlsx|2|2|1"_qs, u"МОСКВА|Citta|lingue.xlsx|2|3|1"_qs };
    // A part of a word matches too, so "МОС" also finds "мост".
    QTest::newRow("cyrillic part") << u"МОС"_qs << false
                                   << QStringList { u"Москва|Citta|lingue.xlsx|2|2|1"_qs,
                                          u"МОСКВА|Citta|lingue.xlsx|2|3|1"_qs,
                                          u"мост|Citta|lingue.xlsx|2|5|1"_qs };
    QTest::newRow("accented capital")
        << u"è"_qs << false
        << QStringList { u"ÈLITE|Citta|lingue.xlsx|3|2|1"_qs, u"Caffè|Citta|lingue.xlsx|3|4|1"_qs };
    QTest::newRow("accented small") << u"É"_qs << false
                                    << QStringList { u"élite|Citta|lingue.xlsx|3|3|1"_qs,
                                           u"PERCHÉ|Citta|lingue.xlsx|3|5|1"_qs };
    // The fixture holds only the capitalised and all-capitals forms, so a case-sensitive lowercase
    // search finds nothing.
    QTest::newRow("case sensitive keeps the case") << u"москва"_qs << true << QStringList {};
    QTest::newRow("case sensitive capital")
        << u"È"_qs << true << QStringList { u"ÈLITE|Citta|lingue.xlsx|3|2|1"_qs };
}

// With Case sensitive unticked every letter is found in either case, not only
// "a" to "z".
void TestSearchPanel::caseBlindBeyondAscii()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, hits);
    // A single-sheet project in slot 1, loaded without openThreeSheets.
    const QString project
        = writeTestProject(fixture("test.zuz"), { { fixture("lingue.xlsx"), "Citta", "Codice", "", "" } });
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QNMain->cbCaseSensitive->setChecked(caseSensitive);
    find(text);
    // A miss must be checked through its text column: resultRows would report the miss row's empty
    // number as a bad number.
    if (hits.isEmpty())
        QCOMPARE(QNMain->SGResult->text(0, 1), UIText[413]);
    else
        QCOMPARE(resultRows(QNMain->SGResult), hits);
    QCOMPARE(QNMain->LabelStatus->text(), QString::number(hits.size()) + u' ' + UIText[161]);
}

void TestSearchPanel::noHitRowDoesNothing()
{
    openThreeSheets();
    // SelectCell takes its arguments in the same {column, row} order as GridCell, as the check on
    // focused(1) below shows.
    QNMain->SG1->SelectCell(2, 3);
    find(QStringLiteral("zzz"));
    // A miss leaves exactly one row, with an empty number and an empty grid column, so nothing in
    // it can lead to a cell.
    QCOMPARE(QNMain->SGResult->rowCount(), 1);
    QCOMPARE(QNMain->SGResult->text(0, 0), QString());
    QCOMPARE(QNMain->SGResult->text(0, 1), UIText[413]);
    QCOMPARE(QNMain->SGResult->text(0, 6), QString());
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("0 ") + UIText[161]);
    // No sheet was brought to the front: the user stays where he was.
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QCOMPARE(QNMain->General_ActiveGrid, 1);
    QVERIFY(QNMain->SG1->isVisible());
    QCOMPARE(focused(1), (GridCell{2, 3}));
    // Luci is made current before the miss row is clicked; the click changes neither the sheet nor
    // grid 1's focus.
    QNMain->tcSheets[1]->setCurrentIndex(2);
    clickRow(QNMain->SGResult, 0);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    QCOMPARE(focused(1), (GridCell{2, 3}));
}

// The search compares the texts the grids show: under Italian conventions a price
// is found as "1.890,00" and a date as "15/01/2027"; the text searched for is not
// read as a number or a date in any conventions.
void TestSearchPanel::findsTextsAsShownInTheSystemsConventions()
{
    // The Italian conventions are set on every open workbook object before the project loads;
    // empty slots in Xls are skipped.
    const wb::DisplayConventions italian = wb::DisplayConventions::fromLocale(QLocale(QStringLiteral("it_IT")));
    for (const auto &xls : QNMain->Xls) {
        if (xls)
            xls->setDisplayConventions(italian);
    }
    const QString project
        = writeTestProject(fixture("typed_locale.zuz"), {{fixture("typed_locale.xlsx"), "Listino", "Codice", "", ""}});
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QVERIFY(QNMain->TCMain->isVisible());
    // The search is not exact, so "1.890,00" finds the cell shown as "1.890,00 €". That cell is at
    // X 7, Y 2, so the focus moves to {6, 1}.
    find(QStringLiteral("1.890,00"));
    QCOMPARE(resultRows(QNMain->SGResult), QStringList{"1.890,00 \u20AC|Listino|typed_locale.xlsx|7|2|1"});
    QCOMPARE(focused(1), (GridCell{6, 1}));
    // The date text matches both the date cell and the date-time cell that begins with it.
    find(QStringLiteral("15/01/2027"));
    QCOMPARE(resultRows(QNMain->SGResult), (QStringList{"15/01/2027|Listino|typed_locale.xlsx|2|2|1",
                                                        "15/01/2027 9:00|Listino|typed_locale.xlsx|3|2|1"}));
    // The English forms of the same price and date find nothing: the status count is 0 for each.
    for (const QString &english : {QStringLiteral("1,890.00"), QStringLiteral("1/15/2027")}) {
        find(english);
        QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("0 ") + UIText[161]);
    }
}

void TestSearchPanel::numberColumnKeepsNumbersWhole()
{
    ResultList *list = QNMain->SGResult;
    const QString title = UIText[154];
    QCOMPARE(list->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), title);
    // The title is not cut off, nor is a number of a long list; the file column
    // still takes what the others leave.
    const auto whole = [list](const QFontMetrics &metrics, const QString &text) {
        // A text counts as whole when the column is at least its advance plus 6 pixels.
        return list->columnWidth(0) >= metrics.horizontalAdvance(text) + 6;
    };
    QVERIFY(whole(list->horizontalHeader()->fontMetrics(), title));
    // Adding 1000 rows makes the widest row number "1000". The values passed are text, sheet,
    // file, X, Y and grid; the list supplies the number itself.
    for (int i = 0; i < 1000; ++i)
        list->addRow({QStringLiteral("x"), QStringLiteral("Arredo"), QStringLiteral("catalog.xlsx"), 1, i + 2, 1});
    QVERIFY2(whole(list->fontMetrics(), QStringLiteral("1000")), qPrintable(QString::number(list->columnWidth(0))));
    // The widths of all columns except the file column are summed.
    int others = 0;
    for (int c = 0; c < 7; ++c)
        others += c == ResultListModel::ColFile ? 0 : list->columnWidth(c);
    // The file column takes what is left less 30, but never less than 40. For example, a list 700
    // wide whose other columns take 500 gives the file column 170; if the others took 650, the
    // floor of 40 would apply.
    QCOMPARE(list->columnWidth(ResultListModel::ColFile), std::max(40, list->width() - others - 30));
}

// A narrow list: the row number, a coordinate and the file name show whole while the
// long found text gives way, cut in its middle with its whole text in the tool tip.
void TestSearchPanel::shortColumnsStayWholeInANarrowList()
{
    ResultList *list = QNMain->SGResult;
    // Cleared and resized to 700 by 200, so the sizes do not depend on any earlier content.
    list->clear();
    list->resize(700, 200);
    // Four copies make a text far wider than 700 pixels.
    const QString text = QStringLiteral("Una descrizione molto lunga di un prodotto <b>da catalogo</b> ").repeated(4);
    list->addRow({text, QStringLiteral("Arredo"), QStringLiteral("big.xlsx"), 2, 2501, 1});
    const QFontMetrics metrics = list->fontMetrics();
    // The Y value, the file name and the sheet name each need their advance plus 8 pixels.
    for (const auto &[column, shown] : {std::pair{int(ResultListModel::ColY), QStringLiteral("2501")},
                                        std::pair{int(ResultListModel::ColFile), QStringLiteral("big.xlsx")},
                                        std::pair{int(ResultListModel::ColSheet), QStringLiteral("Arredo")}})
        QVERIFY2(list->columnWidth(column) >= metrics.horizontalAdvance(shown) + 8,
                 qPrintable(QStringLiteral("%1: %2").arg(shown).arg(list->columnWidth(column))));
    QVERIFY(list->columnWidth(ResultListModel::ColText) < metrics.horizontalAdvance(text));
    int sum = 0;
    for (int c = 0; c < ResultListModel::ColumnCount; ++c)
        sum += list->columnWidth(c);
    // All columns together stay within the list's width less 30, so the shortened text column
    // keeps the total inside the list.
    QVERIFY2(sum <= list->width() - 30, qPrintable(QString::number(sum)));
    // Wide enough: the found text shows whole too.
    list->clear();
    // The list is widened by the text's full advance plus 800, so every column fits together with
    // the whole text.
    list->resize(metrics.horizontalAdvance(text) + 800, 200);
    list->addRow({text, QStringLiteral("Arredo"), QStringLiteral("big.xlsx"), 2, 2501, 1});
    QVERIFY(list->columnWidth(ResultListModel::ColText) >= metrics.horizontalAdvance(text));
    list->clear();
}

void TestSearchPanel::emptyTextDoesNothing()
{
    openThreeSheets();
    find(QStringLiteral("Lampada"));
    QCOMPARE(QNMain->SGResult->rowCount(), 2);
    // A marker text that the search would overwrite, used to detect any change made by a search
    // with an empty field.
    QNMain->LabelStatus->setText(QStringLiteral("kept"));
    QNMain->EditStringaRicerca->clear();
    // With the field empty, btnFindNext changes neither the hit list nor the status.
    QTest::mouseClick(QNMain->btnFindNext, Qt::LeftButton);
    QCOMPARE(QNMain->SGResult->rowCount(), 2);
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("kept"));
}

void TestSearchPanel::tabTogglesAndMenuTexts()
{
    openThreeSheets();
    // Loading a project leaves the lower panel hidden; the first find opens it.
    QVERIFY(QNMain->PanelEngine->isHidden());
    find(QStringLiteral("A1"));
    QVERIFY(QNMain->SGResult->rowCount() > 0);
    // Each toggle has a pair of texts: the higher index (209, 211, 213) while its tab is shown,
    // the lower one (208, 210, 212) otherwise.
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[209]);
    QCOMPARE(QNMain->mnuVisRisultati->text(), UIText[210]);
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[212]);
    // The search toggle hides the panel showing its tab ...
    QNMain->mnuVisRicerca->trigger();
    QVERIFY(QNMain->PanelEngine->isHidden());
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[208]);
    // ... and shows it again with an empty hit list and the text field ready.
    QNMain->mnuTrova->trigger();
    QVERIFY(QNMain->PanelEngine->isVisible());
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemRicerca);
    QCOMPARE(QNMain->SGResult->rowCount(), 0);
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[209]);
    // Another tab's toggle while the panel is shown moves to that tab.
    QNMain->mnuVisMessaggi->trigger();
    QVERIFY(QNMain->PanelEngine->isVisible());
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemMessaggi);
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[208]);
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[213]);
    QNMain->mnuVisRisultati->trigger();
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemRisultati);
    QCOMPARE(QNMain->mnuVisRisultati->text(), UIText[211]);
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[212]);
    // The toggle of the tab currently shown hides the panel.
    QNMain->mnuVisRisultati->trigger();
    QVERIFY(QNMain->PanelEngine->isHidden());
    QCOMPARE(QNMain->mnuVisRisultati->text(), UIText[210]);
    // The user changing tab updates the texts the same way.
    QNMain->mnuVisMessaggi->trigger();
    // The tab is changed directly rather than through a menu item, and the texts still follow.
    QNMain->TabControlEngine->setCurrentWidget(QNMain->TabItemRicerca);
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[209]);
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[212]);
    // The Find tool key toggles the search tab too.
    Q_EMIT QNMain->RctCerca->clicked();
    QVERIFY(QNMain->PanelEngine->isHidden());
}

void TestSearchPanel::closeKeysHideThePanel()
{
    openThreeSheets();
    // Each entry holds a tab's menu toggle, its close button and the toggle's text index while
    // that tab is shown.
    const struct {
        QAction *item;
        QPushButton *close;
        int hideText;
    } tabs[] = {{QNMain->mnuVisRicerca, QNMain->btnChiudi, 209},
                {QNMain->mnuVisRisultati, QNMain->btnChiudi2, 211},
                {QNMain->mnuVisMessaggi, QNMain->btnChiudi3, 213}};
    for (const auto &t : tabs) {
        t.item->trigger();
        QVERIFY(QNMain->PanelEngine->isVisible());
        QCOMPARE(t.close->text(), UIText[331]);
        QTest::mouseClick(t.close, Qt::LeftButton);
        QVERIFY(QNMain->PanelEngine->isHidden());
        // The menu offers to show the panel again, and does.
        QCOMPARE(t.item->text(), UIText[size_t(t.hideText - 1)]);
        t.item->trigger();
        QVERIFY(QNMain->PanelEngine->isVisible());
        QCOMPARE(t.item->text(), UIText[size_t(t.hideText)]);
        // Closing again means the next entry also starts with the panel hidden, so its trigger has
        // to show it.
        QTest::mouseClick(t.close, Qt::LeftButton);
    }
    // A command that shows the panel (the unique-code check) and the close of the
    // project that hides it leave the texts saying what the items do.
    QNMain->mnuDatabaseCheck->trigger();
    QVERIFY(QNMain->PanelEngine->isVisible());
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[213]);
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[208]);
    // Closing the project hides the panel, and the messages toggle returns to text 212.
    QNMain->Action_ChiudiProgetto(0);
    QVERIFY(QNMain->PanelEngine->isHidden());
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[212]);
}

void TestSearchPanel::searchFormMirrorsTheTab()
{
    // The search form exists from start-up but is hidden. Unlike the tab, it starts with
    // rbGrigliaSelezionata checked.
    QVERIFY(frmSearch);
    QVERIFY(!frmSearch->isVisible());
    QCOMPARE(frmSearch->size(), QSize(650, 564));
    QVERIFY(frmSearch->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(frmSearch->windowTitle(), PrgTitle);
    QVERIFY(frmSearch->rbGrigliaSelezionata->isChecked());
    QCOMPARE(frmSearch->SGResult->horizontalHeaderItem(0)->text(), QStringLiteral("Nr"));
    QCOMPARE(frmSearch->SGResult->horizontalHeaderItem(1)->text(), QStringLiteral("Testo trovato"));
    // Each language is applied through SetTheLanguage; the form's labels must then follow UIText,
    // as must the result list's header in the main window.
    for (const char *language : {"IT", "EN"}) {
        UILanguage = QLatin1String(language);
        QNMain->SetTheLanguage();
        QCOMPARE(frmSearch->LabelTitle->text(), UIText[6]);
        QCOMPARE(frmSearch->LabelFind->text(), UIText[145]);
        QCOMPARE(frmSearch->btnFindNext->text(), UIText[30]);
        QCOMPARE(frmSearch->cbRicercaEsatta->text(), UIText[150]);
        QCOMPARE(frmSearch->btnUscita->text(), UIText[23]);
        QCOMPARE(QNMain->SGResult->model()->headerData(1, Qt::Horizontal).toString(), UIText[155]);
    }
    // Without this check, a title equal to the find label would let the two comparisons above pass
    // for each other.
    QVERIFY(UIText[6] != UIText[145]);
    // A stale result text set before show must be gone once the form is shown.
    frmSearch->LRes->setText(QStringLiteral("old"));
    frmSearch->show();
    QVERIFY(frmSearch->LRes->text().isEmpty());
    QTest::mouseClick(frmSearch->btnUscita, Qt::LeftButton);
    QVERIFY(!frmSearch->isVisible());
}

void TestSearchPanel::duplicateLineClickSelectsCell()
{
    openThreeSheets();
    // Codes A1, A2, A1, A4, and rows 1 and 3 share A1.
    QNMain->SG1->SetCells(0, 3, QStringLiteral("A1"));
    QNMain->mnuDatabaseCheck->trigger();
    QVERIFY(QNMain->PanelEngine->isVisible());
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemMessaggi);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 2);
    // A line holds the code, 2000 spaces and the location in brackets: grid 1, x 0, and y as seven
    // digits.
    QCOMPARE(QNMain->ListBoxMessaggi->text(0), QStringLiteral("A1") + QString(2000, u' ') + QStringLiteral("(_g1_x0_y0000001)"));
    QCOMPARE(QNMain->ListBoxMessaggi->text(1), QStringLiteral("A1") + QString(2000, u' ') + QStringLiteral("(_g1_x0_y0000003)"));
    // The status reports the 2 listed lines and, in brackets, 4, one for each non-empty code.
    QCOMPARE(QNMain->LabelMessagesStatus->text(),
             UIText[311] + QStringLiteral(" 2 ") + UIText[312] + QStringLiteral(" (") + UIText[314] + QStringLiteral(" 4)"));
    QCOMPARE(QNMain->EditGriglia->text(), QStringLiteral("1"));

    // From another sheet, a click brings the grid back and selects the cell.
    QNMain->tcSheets[1]->setCurrentIndex(2);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    clickRow(QNMain->ListBoxMessaggi, 1);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QVERIFY(QNMain->SG1->isVisible());
    QCOMPARE(focused(1), (GridCell{0, 3}));
    // The cell {0, 3} appears counted from 1 as "c_1 r_4".
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_1 r_4"));
    clickRow(QNMain->ListBoxMessaggi, 0);
    QCOMPARE(focused(1), (GridCell{0, 1}));
    // From the keyboard: the line reached with the arrow keys, then Enter.
    QNMain->ListBoxMessaggi->setFocus();
    // The earlier click left row 0 current, so Down moves to row 1.
    QTest::keyClick(QNMain->ListBoxMessaggi, Qt::Key_Down);
    QCOMPARE(QNMain->ListBoxMessaggi->currentRow(), 1);
    QTest::keyClick(QNMain->ListBoxMessaggi, Qt::Key_Return);
    QCOMPARE(focused(1), (GridCell{0, 3}));
}

void TestSearchPanel::checkWithoutDuplicatesOrColumn()
{
    const QString project = writeTestProject(fixture("test.zuz"),
                                             {{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                                              {fixture("catalog.xlsx"), "Extra", "Codice", "", ""}});
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    // A stale line shows that the check empties the list before it fills it.
    QNMain->ListBoxMessaggi->addItem(QStringLiteral("an older line"));
    QNMain->Action_DatabaseCheck();
    // No duplicates and no missing codes: the list is empty, the status is text 277, and the panel
    // is shown all the same.
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
    QCOMPARE(QNMain->LabelMessagesStatus->text(), UIText[277]);
    QVERIFY(QNMain->PanelEngine->isVisible());

    // A sheet without the unique-code column: the error, nothing listed.
    QNMain->PanelEngine->hide();
    QNMain->tcSheets[1]->setCurrentIndex(2);
    // Extra has no unique-code column, which shows as -1.
    QCOMPARE(QNMain->General_ActiveUniqueCodeX, -1);
    // Earlier boxes are cleared, so exactly one recorded box means one error for this check.
    TestHooks::shownMessages().clear();
    QNMain->Action_DatabaseCheck();
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[251]);
    QCOMPARE(TestHooks::shownMessages().first().text, UIText[386]);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkError));
    QVERIFY(QNMain->PanelEngine->isHidden());
    QCOMPARE(QNMain->General_ActiveGrid, 2);

    // A grid whose code column holds no code at all: nothing duplicated, but every
    // row lacks the code its link tags need, and each is listed.
    QNMain->tcSheets[1]->setCurrentIndex(1);
    for (int r = 1; r < QNMain->SG1->RowCount(); ++r)
        QNMain->SG1->SetCells(0, r, QString());
    QNMain->Action_DatabaseCheck();
    // One line for each of the four data rows; the last one is at y 0000004.
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 4);
    QCOMPARE(QNMain->ListBoxMessaggi->text(3), ProgramText(ProgramTextId::CodeCheckNoCode) + QString(2000, u' ')
                                                   + QStringLiteral("(_g1_x0_y0000004)"));
    // With no duplicates, the status is text 277 followed by "; " and the count of rows without a
    // code.
    QCOMPARE(QNMain->LabelMessagesStatus->text(),
             UIText[277] + QStringLiteral("; ") + ProgramText(ProgramTextId::CodeCheckRowsWithoutCode, 4));
}

void TestSearchPanel::checkFindsCodesOfOneTag_data()
{
    QTest::addColumn<QString>("tagMethod");
    QTest::addColumn<QStringList>("lines"); // each "code@row"
    QTest::addColumn<QString>("status");
    const QString noCode = ProgramText(ProgramTextId::CodeCheckNoCode);
    // Only row 4 is emptied below, so the count without a code is 1.
    const QString withoutCode = QStringLiteral("; ") + ProgramText(ProgramTextId::CodeCheckRowsWithoutCode, 1);
    // A1, a1 and "A 1" make one tag; row 4 has no code.
    QTest::newRow("CR") << "CR" << QStringList{"A1@1", "a1@2", "A 1@3", noCode + "@4"}
                        << UIText[311] + " 3 " + UIText[312] + " (" + UIText[314] + " 3)" + withoutCode;
    QTest::newRow("CREF") << "CREF" << QStringList{"A1@1", "a1@2", "A 1@3", noCode + "@4"}
                          << UIText[311] + " 3 " + UIText[312] + " (" + UIText[314] + " 3)" + withoutCode;
    // Tags by position: the codes are compared as they are, empty ones skipped.
    QTest::newRow("CA") << "CA" << QStringList{} << UIText[277];
    QTest::newRow("CAEF") << "CAEF" << QStringList{} << UIText[277];
}

void TestSearchPanel::checkFindsCodesOfOneTag()
{
    QFETCH(QString, tagMethod);
    QFETCH(QStringList, lines);
    QFETCH(QString, status);
    const QString project = writeTestProject(fixture("test.zuz"), {{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}},
                                             tagMethod);
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    // Row 1 keeps the fixture's A1; rows 2 and 3 get variants of it, and row 4 is emptied.
    QNMain->SG1->SetCells(0, 2, QStringLiteral("a1"));
    QNMain->SG1->SetCells(0, 3, QStringLiteral("A 1"));
    QNMain->SG1->SetCells(0, 4, QString());
    QNMain->mnuDatabaseCheck->trigger();
    QCOMPARE(QNMain->ListBoxMessaggi->count(), int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(u'@');
        // The y part is "000000" followed by one digit, which is enough here because the rows are
        // 1 to 4.
        QCOMPARE(QNMain->ListBoxMessaggi->text(i), parts[0] + QString(2000, u' ') + QStringLiteral("(_g1_x0_y000000")
                                                       + parts[1] + u')');
    }
    QCOMPARE(QNMain->LabelMessagesStatus->text(), status);
    // Each line selects its row.
    if (!lines.isEmpty()) {
        clickRow(QNMain->ListBoxMessaggi, 3);
        QCOMPARE(focused(1), (GridCell{0, 4}));
        clickRow(QNMain->ListBoxMessaggi, 1);
        QCOMPARE(focused(1), (GridCell{0, 2}));
    }
}

void TestSearchPanel::messageLineWithoutLocation()
{
    openThreeSheets();
    QNMain->mnuVisMessaggi->trigger();
    QNMain->SG1->SelectCell(2, 2);
    QNMain->tcSheets[1]->setCurrentIndex(2);
    // A line without a bracketed location: clicking it moves nothing and shows no box.
    QNMain->ListBoxMessaggi->addItem(QStringLiteral("[Prezzo] ") + UIText[320]);
    // The grid part "x" is not a number, so a click on this line reports an error.
    QNMain->ListBoxMessaggi->addItem(QStringLiteral("A1 (_gx_x0_y1)"));
    clickRow(QNMain->ListBoxMessaggi, 0);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    // Grid 1 keeps the cell selected before the click.
    QCOMPARE(focused(1), (GridCell{2, 2}));
    QVERIFY(TestHooks::shownMessages().isEmpty());
    // Numbers that do not read are reported, and nothing moves.
    clickRow(QNMain->ListBoxMessaggi, 1);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkError));
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
}

void TestSearchPanel::reloadWithEdit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("no keeps the edit") << int(ansNo) << false;
    QTest::newRow("yes reopens") << int(ansYes) << true;
    QTest::newRow("closed box reopens") << int(ansOk) << true;
}

void TestSearchPanel::reloadWithEdit()
{
    QFETCH(int, answer);
    QFETCH(bool, reloaded);
    openThreeSheets();
    QNMain->tcSheets[1]->setCurrentIndex(2);
    // Editing is enabled before the cell is changed.
    QNMain->SetGridEditing(true);
    // A QPointer becomes null when its grid is deleted, which shows whether the reload built a new
    // one.
    QPointer<SheetGrid> luci = QNMain->SG[2];
    luci->SetCells(2, 1, QStringLiteral("Lampada Stella"));
    // The edit is reported to the main window, which sets DatabaseModified; that flag is what
    // makes the reload ask.
    QNMain->GridCellEditDone(2, 2, 1, QStringLiteral("Lampada Sole"), QStringLiteral("Lampada Stella"));
    QVERIFY(DatabaseModified);
    luci->SelectCell(3, 2);
    TestHooks::shownMessages().clear();
    // The answer is queued before the trigger, so the question raised during the reload takes it.
    TestHooks::queueMessageAnswer(answer);
    QNMain->mnuRicaricaDatabase->trigger();

    // One question, with No focused; the close asks nothing more.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[256]);
    QCOMPARE(TestHooks::shownMessages().first().text, UIText[353]);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNo));
    // The queued answer has been used up: no second question took or needed one.
    QVERIFY(!TestHooks::pending());
    // The modified flag is cleared only by a reload; answering No keeps the edit and the flag.
    QCOMPARE(DatabaseModified, !reloaded);
    QVERIFY(QNMain->TCMain->isVisible());
    // The same grid and cell as before, whether reopened or kept.
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    QCOMPARE(QNMain->General_ActiveGrid, 2);
    QVERIFY(QNMain->SG[2]->isVisible());
    QCOMPARE(QNMain->SG[2]->FocusedCell(), (GridCell{3, 2}));
    // After a reload the cell holds the workbook's text again; otherwise the edited text remains.
    QCOMPARE(QNMain->SG[2]->Cells(2, 1), reloaded ? QStringLiteral("Lampada Sole") : QStringLiteral("Lampada Stella"));
    // A reload frees the grid (a new one may take its address): the old one is gone.
    QCOMPARE(luci.isNull(), reloaded);
}

void TestSearchPanel::reloadWithoutEditAsksNothing()
{
    openThreeSheets();
    // Prezzi, in the second workbook, is made current, so the reload has to restore a workbook
    // other than the first.
    QNMain->TCMain->setCurrentIndex(1);
    QNMain->SG[3]->SelectCell(2, 2);
    QPointer<SheetGrid> before = QNMain->SG[3];
    QNMain->Action_RicaricaDatabase();
    QVERIFY(TestHooks::shownMessages().isEmpty());
    QVERIFY(before.isNull()); // built again
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Prezzi"));
    QCOMPARE(QNMain->General_ActiveDBFileIndex, 2);
    // The new grid gets back the cell selected before the reload, {2, 2}, shown counted from 1 as
    // "c_3 r_3".
    QCOMPARE(QNMain->SG[3]->FocusedCell(), (GridCell{2, 2}));
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_3 r_3"));
}

void TestSearchPanel::listsOfClosedProjectAreEmptied()
{
    openThreeSheets();
    find(QStringLiteral("A1"));
    QCOMPARE(QNMain->SGResult->rowCount(), 3);
    QNMain->SG1->SetCells(0, 3, QStringLiteral("A1"));
    QNMain->mnuDatabaseCheck->trigger();
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 2);
    // A row is added to SGRisultati directly, so that list is also non-empty before the close.
    QNMain->SGRisultati->addRow({QStringLiteral("A1"), QStringLiteral("Prezzi"), QStringLiteral("listino.xlsx"), 1, 2, 3});
    QVERIFY(!QNMain->LabelMessagesStatus->text().isEmpty());

    // Another project, whose grid slots hold other sheets: the rows of the closed
    // one are gone, so none of them can lead into the wrong sheet or cell.
    QNMain->Action_ChiudiProgetto(0);
    const QString other = writeTestProject(fixture("other.zuz"), {{fixture("listino.xlsx"), "Prezzi", "Codice", "", ""},
                                                                  {fixture("catalog.xlsx"), "Luci", "Codice", "", ""}});
    QVERIFY(QNMain->Action_CaricaProgetto(other));
    frmProject->SetProject();
    // Search hits, results, message lines and the messages status are all empty after the new
    // project loads.
    QCOMPARE(QNMain->SGResult->rowCount(), 0);
    QCOMPARE(QNMain->SGRisultati->rowCount(), 0);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
    QVERIFY(QNMain->LabelMessagesStatus->text().isEmpty());
    // Showing the messages tab afterwards does not move the focus: grid 1 stays on its first data
    // cell.
    QNMain->mnuVisMessaggi->trigger();
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemMessaggi);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Prezzi"));
    QCOMPARE(focused(1), (GridCell{0, 1}));
}

// QTEST_MAIN builds the test program's main; the .moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestSearchPanel)
#include "tst_searchpanel.moc"
