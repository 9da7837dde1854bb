/*
 * Qt Test suite that drives the program's main window, QNMain, through whole user sessions on real
 * workbook files. Each test gets a fresh temporary folder from init, and startTestProgram starts
 * the program there. writeProject puts a project file into that folder and open loads it the way
 * the menu does. TestHooks answers the program's questions from queues the test fills beforehand:
 * message answers, chosen file names and password dialogs are taken in the order queued, and every
 * message shown is recorded for the test to inspect. cleanup destroys the forms and empties those
 * queues, so no answer or message carries over to the next test.
 */
#include "Clock.h"
#include "GuiTest.h"
#include "HostileFiles.h"
#include "Language.h"
#include "LineListFile.h"
#include "Program.h"
#include "ProgramText.h"
#include "SaveFile.h"
#include "SystemReason.h"
#include "QNMessage.h"
#include "ElidedLabel.h"
#include "SheetGrid.h"
#include "ShownText.h"
#include "TQNMain.h"
#include "TestProgram.h"
#include "TestProject.h"
#include "TestHooks.h"
#include "TfrmProject.h"
#include "projects/config/TfrmConfig.h"
#include "Vars.h"
#include "Workbook.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Entry = TestEntry;

namespace {

// Reads the whole file, or returns an empty array when it cannot be opened. Tests compare the
// result before and after a command, so a file that is missing both times compares equal. The
// "never edited" row of saveWithoutEditWritesNothing relies on this for its backup, which never
// exists.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these types: the password rows hold a list of
// DialogAnswer, and the paste rows hold the GridCell to paste at.
Q_DECLARE_METATYPE(TestHooks::DialogAnswer)
Q_DECLARE_METATYPE(GridCell)

class TestWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so each test starts with a new temporary folder and a
    // freshly started program.
    void init();
    // Runs after each test function, whether the test passed or failed.
    void cleanup();
    void opensMultiWorkbookProject();
    void sheetTabsSwitchGrids();
    void workbookTabShowsItsOwnGrouping();
    void ampersandsInTabNames();
    void columnWidthsSurviveClose();
    void garbageWidthFileGivesDefaults();
    void widthFileStaysInWorkFolder_data();
    void widthFileStaysInWorkFolder();
    void longSheetNameGivesShortWidthFile();
    void absurdWidthsAreBounded_data();
    void absurdWidthsAreBounded();
    void hugeWidthFileIsNotRead();
    void missingSheetIsReported();
    void hugeNamesAreClippedInMessages_data();
    void hugeNamesAreClippedInMessages();
    void relinksMissingWorkbook();
    void cancelledRelinkLeavesWorkspaceHidden();
    void notAFileInPlaceOfWorkbookIsOfferedForRelink_data();
    void notAFileInPlaceOfWorkbookIsOfferedForRelink();
    void sheetsNotMatchingNameTheWorkbook_data();
    void sheetsNotMatchingNameTheWorkbook();
    void refusedTitleAbandonsProject();
    void failedOpenIsSaidOnce();
    void closeWithEdits_data();
    void closeWithEdits();
    void saveWritesOnlyEditedCells();
    void structureCellsAreReadOnly();
    void readOnlyWorkbookRefusesEdits();
    void cellStillBeingEditedIsNotLost_data();
    void cellStillBeingEditedIsNotLost();
    void coordinatesShowTheEditedText();
    void savedCellsShowAsTheWorkbookShowsThem();
    void editsOfEveryWorkbookAreKept_data();
    void editsOfEveryWorkbookAreKept();
    void saveNamesWorkbooksStillEdited();
    void saveRefusedKeepsBackupOrSaysWhy_data();
    void saveRefusedKeepsBackupOrSaysWhy();
    void saveWithoutEditWritesNothing_data();
    void saveWithoutEditWritesNothing();
    void selectionStrings_data();
    void selectionStrings();
    void tabSwitchRestoresRememberedCell();
    void editingToggle();
    void typingWithEditingOffIsSaid();
    void pasteLandsWholeAndIsSaved_data();
    void pasteLandsWholeAndIsSaved();
    void pasteThatCannotFitIsRefusedWhole_data();
    void pasteThatCannotFitIsRefusedWhole();
    void bandsFollowEditsAndPastes();
    void longPasteShowsItsProgress();
    void statusLineTellsTheLastEdit();
    void deleteAndLongTextsAsInASpreadsheet();
    void editingLeavesSheetWithoutCellsReadOnly();
    void openCommandUsesTheDialog();
    void brokenProjectFileOpensNothing_data();
    void brokenProjectFileOpensNothing();
    void cutProjectFileIsRefused();
    void saveAsOverExistingFile_data();
    void saveAsOverExistingFile();
    void newProjectKeptWhenAnsweredNo();
    void passwordProtectedWorkbook_data();
    void passwordProtectedWorkbook();
    void cutTextsAreSaidInTheStatusLine_data();
    void cutTextsAreSaidInTheStatusLine();
    void workbookErrorIsInTheInterfaceLanguage_data();
    void workbookErrorIsInTheInterfaceLanguage();
    void valuesShowAsWritten_data();
    void valuesShowAsWritten();
    void refusedFormulaIsNoSystemError();
    void cellTextsAreNeverMarkup();
    void emptyTitleTakesNoRole();
    void everySheetTabIsReachable();
    void statusSectionsUseTheRoom();

private:
    // Joins the name to the current test's temporary folder without checking whether the file
    // exists. Tests pass names of workbooks they expect to find there, as well as names of files
    // they are about to create.
    QString fixture(const QString &name) const { return m_dir->filePath(name); }
    // Returns the path of the written project file, which open and the dialog queues then use. A
    // second project in one test needs a different name, as emptyTitleTakesNoRole does with
    // "nocode.zuz".
    QString writeProject(const QList<Entry> &entries, const QString &name = QStringLiteral("test.zuz"));
    void open(const QString &project);
    // Replaced in init for each test. Replacing it destroys the previous QTemporaryDir, which by
    // default deletes its folder and everything a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorkspace::init()
{
    // The folder must exist before the program starts because startTestProgram is given its path.
    // If startup fails, QVERIFY ends the test before it runs.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(startTestProgram(m_dir->path()));
}

void TestWorkspace::cleanup()
{
    // Forms go first, then the hooks, so nothing still shown can record a message into queues that
    // were just emptied.
    DestroyForms();
    TestHooks::clear();
}

QString TestWorkspace::writeProject(const QList<Entry> &entries, const QString &name)
{
    // writeTestProject turns each Entry into the project's workbook lines. The fields are, in
    // order: workbook path, sheet, unique-code column, grouping column, and a further column,
    // which is empty in most rows.
    return writeTestProject(fixture(name), entries);
}

void TestWorkspace::open(const QString &project)
{
    // Loading the project alone is not enough. SetProject on the project form is what builds the
    // workspace, so every test opens in these two steps, as the program does.
    QNMain->Action_CaricaProgetto(project);
    frmProject->SetProject();
}

void TestWorkspace::opensMultiWorkbookProject()
{
    // Sheet B before sheet A of one workbook: the list's order decides the tabs.
    open(writeProject({{fixture("catalog.xlsx"), "Luci", "Codice", "Famiglia", ""},
                       {fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", "Immagine"},
                       {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}}));
    QVERIFY(QNMain->TCMain->isVisible());
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->mnuSalvaProgetto->isEnabled());
    // Two distinct workbooks, even though the project has three entries.
    QCOMPARE(DBNamesCount, 2);

    // Each SlotInfo row describes one project entry in list order. Slot is the workbook's number
    // (1 or 2). SheetIndex is the sheet's position inside the workbook, so Luci has 2 and Arredo
    // has 1. TabIndex is the sheet's tab in its workbook's tab widget, which follows the project
    // list instead.
    const auto &table = QNMain->SlotInfo;
    QCOMPARE(table[1].Slot, 1);
    QCOMPARE(table[1].SheetName, QStringLiteral("Luci"));
    QCOMPARE(table[1].SheetIndex, 2);
    QCOMPARE(table[1].TabIndex, 1);
    QCOMPARE(table[2].SheetName, QStringLiteral("Arredo"));
    QCOMPARE(table[2].SheetIndex, 1);
    QCOMPARE(table[2].TabIndex, 2);
    QCOMPARE(table[3].Slot, 2);
    QCOMPARE(table[3].SheetName, QStringLiteral("Prezzi"));
    QCOMPARE(table[3].TabIndex, 1);
    // A zero Slot marks the first unused row, so only three entries were filled.
    QCOMPARE(table[4].Slot, 0);

    QCOMPARE(QNMain->tcSheets[1]->tabText(1), QStringLiteral("Luci"));
    QCOMPARE(QNMain->tcSheets[1]->tabText(2), QStringLiteral("Arredo"));
    // Tab 0 of each workbook's sheet tabs is hidden, which is why the project's sheets start at
    // tab 1.
    QVERIFY(!QNMain->tcSheets[1]->isTabVisible(0));
    // The workbook tabs show only the file name; the folder stays in DBNames and in the project.
    QCOMPARE(QNMain->TCMain->tabText(1), QStringLiteral("listino.xlsx"));

    // Cells takes (column, row), with row 0 holding the column titles. So (2, 2) is column C of
    // Luci's second data row, and SG[3] is the third entry, Prezzi.
    QCOMPARE(QNMain->SG1->Cells(2, 2), QStringLiteral("Lampada Luna"));
    QCOMPARE(QNMain->SG1->Cells(3, 2), QStringLiteral("42.25"));
    QCOMPARE(QNMain->SG[2]->Cells(3, 1), QStringLiteral("49.50"));
    QCOMPARE(QNMain->SG[2]->Cells(2, 2), QStringLiteral("Sedia Lia & Co"));
    QCOMPARE(QNMain->SG[3]->Cells(2, 1), QStringLiteral("2026-01-15"));
    QCOMPARE(QNMain->SG[2]->RowCount(), 5);
    QCOMPARE(QNMain->SG[2]->ColumnCount(), 5);

    // Only the first entry's grid is visible after opening, and the active workbook, sheet and
    // column fields describe that first tab.
    QVERIFY(QNMain->SG1->isVisible());
    QVERIFY(!QNMain->SG[2]->isVisible());
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    QCOMPARE(QNMain->General_ActiveDBFile, QStringLiteral("catalog.xlsx"));
    QCOMPARE(QNMain->General_ActiveDBFileIndex, 1);
    QCOMPARE(QNMain->General_ActiveUniqueCode, QStringLiteral("Codice"));
    // The X fields are zero-based column positions: Codice is the first column (0) and Famiglia
    // the second (1).
    QCOMPARE(QNMain->General_ActiveUniqueCodeX, 0);
    QCOMPARE(QNMain->General_ActiveRaggrCode, QStringLiteral("Famiglia"));
    QCOMPARE(QNMain->General_ActiveRaggrCodeX, 1);
    QCOMPARE(QNMain->windowTitle(), QStringLiteral("Quindro 1 - test.zuz"));
}

void TestWorkspace::sheetTabsSwitchGrids()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""},
                       {fixture("catalog.xlsx"), "Luci", "Codice", "", ""},
                       {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}}));
    // Choosing a sheet tab must make that tab's grid the only visible one and reload the active
    // fields from its entry. Luci has no grouping column, so the grouping position becomes -1.
    QNMain->tcSheets[1]->setCurrentIndex(2);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    QCOMPARE(QNMain->General_ActiveGrid, 2);
    QVERIFY(QNMain->SG[2]->isVisible());
    QVERIFY(!QNMain->SG1->isVisible());
    QCOMPARE(QNMain->General_ActiveRaggrCodeX, -1);

    // Switching the workbook tab selects that workbook's current sheet as well. Here that is
    // Prezzi in the third grid.
    QNMain->TCMain->setCurrentIndex(1);
    QCOMPARE(QNMain->General_ActiveDBFileIndex, 2);
    QCOMPARE(QNMain->General_ActiveDBFile, QStringLiteral("listino.xlsx"));
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Prezzi"));
    QCOMPARE(QNMain->General_ActiveGrid, 3);

    // GridActive(1) selects the first grid directly, without going through the tabs, and has to
    // update the same fields the tabs do.
    QNMain->GridActive(1);
    QCOMPARE(QNMain->General_ActiveDBFileIndex, 1);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QVERIFY(QNMain->SG1->isVisible());
}

void TestWorkspace::workbookTabShowsItsOwnGrouping()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""},
                       {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}}));
    // The coordinate line writes the grouping as the label UIText[242], a colon, and the value in
    // bold. The test looks for this exact run of text.
    const QString grouping = QStringLiteral("   ") + UIText[242] + QStringLiteral(": <b>");
    QCOMPARE(QNMain->General_ActiveRaggrCodeX, 1);
    QVERIFY(QNMain->HTMLGeneralCoord->text().contains(grouping + QStringLiteral("Sedie</b>")));
    // The price list has no grouping column: its coordinate line shows none.
    QNMain->TCMain->setCurrentIndex(1);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Prezzi"));
    QCOMPARE(QNMain->General_ActiveRaggrCode, QString());
    QCOMPARE(QNMain->General_ActiveRaggrCodeX, -1);
    // If switching to the price list left the previous workbook's grouping in the line, this check
    // would fail.
    QVERIFY2(!QNMain->HTMLGeneralCoord->text().contains(grouping), qPrintable(QNMain->HTMLGeneralCoord->text()));
    // Coming back must restore the grouping of the first workbook's entry, not keep the -1 of the
    // price list.
    QNMain->TCMain->setCurrentIndex(0);
    QCOMPARE(QNMain->General_ActiveRaggrCode, QStringLiteral("Famiglia"));
    QCOMPARE(QNMain->General_ActiveRaggrCodeX, 1);
    QVERIFY(QNMain->HTMLGeneralCoord->text().contains(grouping + QStringLiteral("Sedie</b>")));
}

void TestWorkspace::ampersandsInTabNames()
{
    // A workbook and a sheet whose names hold "&": the tabs show them whole, and
    // choosing the tabs makes them the workbook and sheet in use.
    const QString workbook = fixture("R&D accessori.xlsx");
    // The workbook gets a name with "&" by copying the accessori fixture.
    QVERIFY(QFile::copy(fixture("accessori.xlsx"), workbook));
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""},
                       {workbook, "Prezzi & sconti", "Codice", "", ""}}));
    QVERIFY(QNMain->TCMain->isVisible());
    QTabWidget *sheets = QNMain->tcSheets[2];
    QVERIFY(sheets);
    // A QTabBar treats a single "&" as a mnemonic marker, so the text must double it to show one
    // "&". The active file name, the label and the sheet name keep the single "&".
    QCOMPARE(QNMain->TCMain->tabBar()->tabText(1), QStringLiteral("R&&D accessori.xlsx"));
    QCOMPARE(sheets->tabText(1), QStringLiteral("Prezzi && sconti"));
    QNMain->TCMain->setCurrentIndex(1);
    QCOMPARE(QNMain->General_ActiveDBFile, QStringLiteral("R&D accessori.xlsx"));
    QCOMPARE(QNMain->LabelDBSelezionato->text(), QStringLiteral("R&D accessori.xlsx"));
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Prezzi & sconti"));
    QCOMPARE(QNMain->General_ActiveUniqueCodeX, 0);
    // The active grid must be the one RitornaGriglia returns for workbook 2 and the sheet's name,
    // so the lookup also has to match names that contain "&".
    QCOMPARE(QNMain->General_ActiveGrid, QNMain->RitornaGriglia(2, QStringLiteral("Prezzi & sconti")));
    QNMain->TCMain->setCurrentIndex(0);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QCOMPARE(QNMain->General_ActiveDBFile, QStringLiteral("catalog.xlsx"));
}

void TestWorkspace::columnWidthsSurviveClose()
{
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    open(project);
    // Widens the third column (index 2) to 211 before closing, so the test can see that the width
    // is written out.
    QNMain->SG1->SetColumnWidths(2, 211);
    // Closing is what writes the widths file. It is named after the workbook's file name and the
    // sheet, with a .dim ending, and sits in WorkPath.
    QNMain->Action_ChiudiProgetto(0);
    QVERIFY(!QNMain->TCMain->isVisible());
    QVERIFY(!QNMain->mnuSalvaProgetto->isEnabled());
    QStringList lines;
    QVERIFY(LineListFile::load(WorkPath + QStringLiteral("catalog.xlsx_Arredo.dim"), lines));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(2), QStringLiteral("211"));
    // Reopening the same project must read the width back.
    open(project);
    QCOMPARE(QNMain->SG1->ColumnWidths(2), 211.0);
}

void TestWorkspace::garbageWidthFileGivesDefaults()
{
    QDir().mkpath(WorkPath);
    // A file with a valid first line, an unreadable second line, and no lines for the remaining
    // columns.
    QVERIFY(LineListFile::save(WorkPath + QStringLiteral("catalog.xlsx_Arredo.dim"), {"120", "abc"}));
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    // Each column is read on its own: the 120 is kept, while the unreadable line and the missing
    // ones fall back to the default width of 90.
    QCOMPARE(QNMain->SG1->ColumnWidths(0), 120.0);
    QCOMPARE(QNMain->SG1->ColumnWidths(1), 90.0);
    QCOMPARE(QNMain->SG1->ColumnWidths(4), 90.0);
}

void TestWorkspace::widthFileStaysInWorkFolder_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("file"); // in the work folder
    // A "/" in the sheet name is written as "%2F", so the file stays a plain name inside the work
    // folder. A "%" that is already there is kept as it is (last row).
    QTest::newRow("slash") << "Luci/Arredo" << "catalog.xlsx_Luci%2FArredo.dim";
    QTest::newRow("climbing out") << "x/../../../escaped" << "catalog.xlsx_x%2F..%2F..%2F..%2Fescaped.dim";
    QTest::newRow("plain") << "Tessili" << "catalog.xlsx_Tessili.dim";
    QTest::newRow("percent as it is") << "Sconto 10%" << "catalog.xlsx_Sconto 10%.dim";
}

void TestWorkspace::widthFileStaysInWorkFolder()
{
    QFETCH(QString, sheet);
    QFETCH(QString, file);
    // A sheet the workbook lacks still gets its widths file (those of the first grid).
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                       {fixture("catalog.xlsx"), sheet, "Codice", "", ""}}));
    QNMain->SG1->SetColumnWidths(1, 133);
    QNMain->Action_ChiudiProgetto(0);
    QStringList lines;
    QVERIFY(LineListFile::load(WorkPath + file, lines));
    QCOMPARE(lines.value(1), QStringLiteral("133"));
    // WidthFilePath must give the same path the close wrote to, so both go through the same
    // escaping.
    QCOMPARE(QNMain->WidthFilePath(fixture("catalog.xlsx"), sheet), WorkPath + file);
    // If the "../" steps of the sheet name were followed, the file would land above the work
    // folder; neither of these places may hold it.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Library/escaped.dim"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("escaped.dim"))));
}

void TestWorkspace::longSheetNameGivesShortWidthFile()
{
    // 100,000 copies of "è", which takes two bytes in UTF-8, so the name alone is about 200,000
    // bytes. Names a and b differ only in their last character.
    const QString a = QString(100000, QChar(0x00E8)) + QStringLiteral("a");
    const QString b = QString(100000, QChar(0x00E8)) + QStringLiteral("b");
    const QString pathA = QNMain->WidthFilePath(fixture("catalog.xlsx"), a);
    const QString pathB = QNMain->WidthFilePath(fixture("catalog.xlsx"), b);
    // Although both names are shortened to fit, the two paths must still differ, otherwise the
    // sheets would share one widths file.
    QVERIFY(pathA != pathB);
    for (const QString &path : {pathA, pathB}) {
        QVERIFY(path.startsWith(WorkPath));
        QVERIFY(path.endsWith(QStringLiteral(".dim")));
        QVERIFY(!path.mid(WorkPath.size()).contains(QLatin1Char('/')));
        // Each file name stays at or under 210 bytes in UTF-8, whatever the sheet name's length.
        QVERIFY(QFileInfo(path).fileName().toUtf8().size() <= 210);
    }
    QDir().mkpath(WorkPath);
    // Saving to the shortened path must succeed, which shows the file system accepts the name.
    QVERIFY(LineListFile::save(pathA, {QStringLiteral("77")}));
}

void TestWorkspace::absurdWidthsAreBounded_data()
{
    QTest::addColumn<QString>("stored");  // the width file's first line; null: no file
    QTest::addColumn<QString>("fallback"); // PRG_DFCELLWIDTH
    QTest::addColumn<double>("first");    // the first column's width
    QTest::addColumn<double>("others");   // the other columns' width
    // Worked bounds from these rows: a stored width above 2000 becomes 2000, and one at or below 0
    // becomes 4. A non-finite stored width gives the fallback's width instead, and a non-finite
    // fallback gives 90. In "both absurd" the stored nan falls back to -1e308, which is clamped to
    // 4 for every column.
    QTest::newRow("huge") << "1e308" << "90" << 2000.0 << 90.0;
    QTest::newRow("wider than sane") << "3000" << "90" << 2000.0 << 90.0;
    QTest::newRow("zero") << "0" << "90" << 4.0 << 90.0;
    QTest::newRow("negative") << "-50" << "90" << 4.0 << 90.0;
    QTest::newRow("infinite") << "inf" << "90" << 90.0 << 90.0;
    QTest::newRow("not a number") << "nan" << "90" << 90.0 << 90.0;
    QTest::newRow("default huge") << QString() << "1e308" << 2000.0 << 2000.0;
    QTest::newRow("default zero") << QString() << "0" << 4.0 << 4.0;
    QTest::newRow("default infinite") << QString() << "inf" << 90.0 << 90.0;
    QTest::newRow("default not a number") << QString() << "nan" << 90.0 << 90.0;
    QTest::newRow("both absurd") << "nan" << "-1e308" << 4.0 << 4.0;
    QTest::newRow("sane") << "120" << "75" << 120.0 << 75.0;
}

void TestWorkspace::absurdWidthsAreBounded()
{
    QFETCH(QString, stored);
    QFETCH(QString, fallback);
    QFETCH(double, first);
    QFETCH(double, others);
    QDir().mkpath(WorkPath);
    // A null stored value means no widths file, so every column takes the fallback.
    if (!stored.isNull())
        QVERIFY(LineListFile::save(WorkPath + QStringLiteral("catalog.xlsx_Arredo.dim"), {stored}));
    // ConfDefaultCellWidth is the configured default width as text, so unreadable or extreme
    // defaults can be tried like stored ones.
    ConfDefaultCellWidth = fallback;
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    QCOMPARE(QNMain->SG1->ColumnWidths(0), first);
    QCOMPARE(QNMain->SG1->ColumnWidths(3), others);
    // The view's own column width is the same value truncated to int, so 2000.0 shows as 2000
    // pixels.
    QCOMPARE(QNMain->SG1->columnWidth(0), int(first));
}

void TestWorkspace::hugeWidthFileIsNotRead()
{
    QDir().mkpath(WorkPath);
    {
        QFile file(WorkPath + QStringLiteral("catalog.xlsx_Arredo.dim"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 1,000,000 lines of "120\n" make a 4,000,000-byte file.
        file.write(QByteArray("120\n").repeated(1000000));
    }
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    // A file that size is not read at all, so even its first column gets the default 90 instead of
    // 120.
    QCOMPARE(QNMain->SG1->ColumnWidths(0), 90.0);
    // The refusal is told in exactly one message, which names the file's full path, and the
    // workspace still opens.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QVERIFY(TestHooks::shownMessages().first().text.contains(WorkPath + QStringLiteral("catalog.xlsx_Arredo.dim")));
    QVERIFY(QNMain->TCMain->isVisible());
}

void TestWorkspace::missingSheetIsReported()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                       {fixture("catalog.xlsx"), "Nope ", "Codice", "", ""}}));
    bool reported = false;
    for (const auto &m : TestHooks::shownMessages())
        reported |= m.text == UIText[338] + QStringLiteral(" Nope ") + UIText[339] + QStringLiteral(" ") + fixture("catalog.xlsx");
    QVERIFY(reported);
    QVERIFY(QNMain->TCMain->isVisible());
    // The missing sheet takes no SlotInfo row: the second row stays unused (Slot 0) and only
    // Arredo is loaded.
    QCOMPARE(QNMain->SlotInfo[1].SheetName, QStringLiteral("Arredo"));
    QCOMPARE(QNMain->SlotInfo[2].Slot, 0);
}

void TestWorkspace::hugeNamesAreClippedInMessages_data()
{
    QTest::addColumn<QString>("part"); // which name of the project is a megabyte long
    QTest::newRow("sheet") << "sheet";
    QTest::newRow("workbook") << "workbook";
    QTest::newRow("unique-code column") << "code";
}

void TestWorkspace::hugeNamesAreClippedInMessages()
{
    QFETCH(QString, part);
    // 4 characters plus 1,000,000 "x", about a megabyte in each message that names it.
    const QString huge = QStringLiteral("Nome") + QString(1000000, QLatin1Char('x'));
    Entry entry{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""};
    if (part == QLatin1String("sheet"))
        open(writeProject({entry, {fixture("catalog.xlsx"), huge, "Codice", "", ""}}));
    else if (part == QLatin1String("workbook"))
        open(writeProject({{fixture(huge.left(200) + QStringLiteral("/") + huge + QStringLiteral(".xlsx")), "Arredo", "Codice", "", ""}}));
    else {
        open(writeProject({{fixture("catalog.xlsx"), "Arredo", huge, "", ""}}));
        // The selection string is written directly in the "c_col r_row" form, one-based (column 1,
        // row 2), so the command that follows acts on that cell.
        QNMain->EditSelItem->setText(QStringLiteral("c_1 r_2"));
        QNMain->Command(1, 2); // an insert: the sheet has no such column, which is said first
    }
    const auto &shown = TestHooks::shownMessages();
    QVERIFY(!shown.isEmpty());
    bool named = false;
    for (const auto &m : shown) {
        // Each message stays under 2000 characters. The huge name has to show both its start and a
        // cut ending "x...", so it is named, not left out.
        QVERIFY2(m.text.size() < 2000, qPrintable(m.text.left(200)));
        named |= m.text.contains(QStringLiteral("Nomexxxx")) && m.text.contains(QStringLiteral("x..."));
    }
    QVERIFY(named);
}

void TestWorkspace::relinksMissingWorkbook()
{
    const QString missing = fixture("moved/catalog.xlsx");
    // Queued in the order the program asks: first the answer to the reconnect question, then the
    // file the dialog returns.
    TestHooks::queueMessageAnswer(ansYes); // reconnect?
    TestHooks::queueFileName(fixture("catalog.xlsx"));
    // Two entries name the same missing workbook. One answer and one file name are enough, because
    // relinking the workbook relinks every entry that named it.
    open(writeProject({{missing, "Arredo", "Codice", "", ""},
                       {missing, "Luci", "Codice", "", ""},
                       {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}}));
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(DBNames[1], fixture("catalog.xlsx"));
    // Both entries' DB_FileName point to the new place, as does the project form's table.
    QCOMPARE(TheProject.DB[1].DB_FileName, fixture("catalog.xlsx"));
    QCOMPARE(TheProject.DB[2].DB_FileName, fixture("catalog.xlsx"));
    // Row 1 of the project form's file table is the second entry: column 5 holds the new path and
    // column 1 its sheet, Luci.
    QCOMPARE(frmProject->SGFileDati->item(1, 5)->text(), fixture("catalog.xlsx"));
    QCOMPARE(frmProject->SGFileDati->item(1, 1)->text(), QStringLiteral("Luci"));
    // Cells(0, 1) is Luci's first data cell, so the relinked workbook was actually read for the
    // second entry.
    QCOMPARE(QNMain->SG[2]->Cells(0, 1), QStringLiteral("L1"));
}

void TestWorkspace::cancelledRelinkLeavesWorkspaceHidden()
{
    TestHooks::queueMessageAnswer(ansYes); // reconnect?
    // An empty file name is how the hooks report a cancelled dialog.
    TestHooks::queueFileName(QString());   // the dialog is cancelled
    open(writeProject({{fixture("listino.xlsx"), "Prezzi", "Codice", "", ""},
                       {fixture("gone.xlsx"), "Arredo", "Codice", "", ""}}));
    QVERIFY(!QNMain->TCMain->isVisible());
    QVERIFY(!QNMain->mnuSalvaProgetto->isEnabled());
    // Prezzi, loaded before the missing workbook was reached, keeps its slot even though the
    // workspace stays hidden.
    QCOMPARE(QNMain->SlotInfo[1].SheetName, QStringLiteral("Prezzi")); // loaded before it stays
}

void TestWorkspace::notAFileInPlaceOfWorkbookIsOfferedForRelink_data()
{
    QTest::addColumn<QString>("what");
    // The ProgramTextId whose text names the kind of thing found; the test turns it into the
    // expected sentence.
    QTest::addColumn<int>("kind"); // the ProgramTextId that names it
    QTest::newRow("a folder") << "folder" << int(ProgramTextId::WorkbookIsFolder);
    QTest::newRow("a pipe") << "pipe" << int(ProgramTextId::WorkbookIsPipe);
    QTest::newRow("a device") << "device" << int(ProgramTextId::WorkbookIsDevice);
}

void TestWorkspace::notAFileInPlaceOfWorkbookIsOfferedForRelink()
{
    // A folder, a pipe or a device where the workbook was (a workbook replaced by
    // one of them, or a project naming one) is no workbook: the question says what
    // stands there and offers to reconnect it.
    QFETCH(QString, what);
    QFETCH(int, kind);
    QString path = fixture("moved.xlsx");
    // The folder and the pipe are made at the fixture path. A device cannot be made there, so the
    // project names /dev/null instead.
    if (what == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (what == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        path = QStringLiteral("/dev/null");
    TestHooks::queueMessageAnswer(ansYes); // reconnect?
    TestHooks::queueFileName(fixture("catalog.xlsx"));
    open(writeProject({{path, "Arredo", "Codice", "", ""}}));
    // pending() is false only once every queued answer and file name was used, which shows the
    // question was asked and the dialog opened.
    QVERIFY(!TestHooks::pending());
    // Expected first message: UIText[372], then the file name alone, then the WorkbookNotAFile
    // sentence filled in with the text for what stands there.
    QCOMPARE(TestHooks::shownMessages().first().text,
             UIText[372] + QFileInfo(path).fileName()
                 + ProgramText(ProgramTextId::WorkbookNotAFile).arg(ProgramText(ProgramTextId(kind))));
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(DBNames[1], fixture("catalog.xlsx"));
    QCOMPARE(TheProject.DB[1].DB_FileName, fixture("catalog.xlsx"));
}

void TestWorkspace::sheetsNotMatchingNameTheWorkbook_data()
{
    QTest::addColumn<QString>("relinked"); // which workbook was reconnected first
    QTest::addColumn<QString>("named");    // in bold in the message
    QTest::newRow("sheet renamed in the workbook") << "" << "listino.xlsx";
    QTest::newRow("reconnected to another workbook") << "this" << "gone.xlsx";
    QTest::newRow("an earlier workbook reconnected") << "earlier" << "listino.xlsx";
}

void TestWorkspace::sheetsNotMatchingNameTheWorkbook()
{
    // None of the project's sheets is in the workbook: the message names the workbook
    // whose sheets were set, the replaced one after a reconnection.
    QFETCH(QString, relinked);
    QFETCH(QString, named);
    QList<Entry> entries;
    // In the "earlier" row a missing catalog comes first and is relinked, so the question and the
    // file name go to it and not to the listino entry.
    if (relinked == QLatin1String("earlier"))
        entries.append({fixture("moved/catalog.xlsx"), "Arredo", "Codice", "", ""});
    if (!relinked.isEmpty()) {
        TestHooks::queueMessageAnswer(ansYes); // reconnect?
        // "this" relinks the missing gone.xlsx to the listino. The other rows relink the earlier
        // entry to the catalog.
        TestHooks::queueFileName(fixture(relinked == QLatin1String("this") ? "listino.xlsx" : "catalog.xlsx"));
    }
    // In every row the last entry's sheet "Renamed" is not in listino.xlsx, whichever name the
    // entry holds.
    entries.append({fixture(relinked == QLatin1String("this") ? "gone.xlsx" : "listino.xlsx"), "Renamed", "Codice", "", ""});
    open(writeProject(entries));
    QVERIFY(!TestHooks::pending());
    // The bold name is the workbook whose sheets were set. After a reconnection of this entry that
    // is gone.xlsx, the replaced name. The bracketed name is always the workbook that was actually
    // read.
    const QString expected = UIText[375] + named + UIText[376] + QStringLiteral(" [listino.xlsx].");
    QCOMPARE(TestHooks::shownMessages().last().text, expected);
    // The project form stays visible, so the user can correct the sheets.
    QVERIFY(frmProject->isVisible());
}

void TestWorkspace::refusedTitleAbandonsProject()
{
    // badtitle.xlsx has a column title with "_1_" in it, and the test expects it to be refused.
    open(writeProject({{fixture("badtitle.xlsx"), "Dati", "Codice", "", ""}}));
    bool refused = false;
    for (const auto &m : TestHooks::shownMessages())
        refused |= m.kind == mkError && m.text.contains(QStringLiteral("_1_")) && m.text.contains(QStringLiteral("Prezzo_1_netto"));
    QVERIFY(refused);
    QVERIFY(!QNMain->TCMain->isVisible());
    // An empty ProjectFileName shows the project was dropped, not opened without that sheet.
    QVERIFY(ProjectFileName.isEmpty());
}

void TestWorkspace::failedOpenIsSaidOnce()
{
    // A workbook that cannot be shown gives its one error, not followed by the
    // message that the project's sheets do not match the workbook's.
    open(writeProject({{fixture("toolarge.xlsx"), "Dati", "Codice", "", ""}}));
    // No queued answer is left over and exactly one message was shown, an error that starts with
    // UIText[283] and a colon.
    QVERIFY(!TestHooks::pending());
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, mkError);
    QVERIFY2(shown.first().text.startsWith(UIText[283] + QStringLiteral(": ")), qPrintable(shown.first().text));
    // The English text of the workbook error, "too large to show", is checked word for word.
    QVERIFY2(shown.first().text.contains(QStringLiteral("The sheet \"Dati\" is too large to show")),
             qPrintable(shown.first().text));
    QVERIFY(!QNMain->TCMain->isVisible());
}

void TestWorkspace::closeWithEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // ansYes saves and closes, ansNo closes without saving, and ansCancel leaves the project open.
    QTest::newRow("yes saves") << int(ansYes) << true << true;
    QTest::newRow("no discards") << int(ansNo) << true << false;
    QTest::newRow("cancel keeps open") << int(ansCancel) << false << false;
}

void TestWorkspace::closeWithEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    // Editing must be on for the edit to be taken. The cell text is set first, then the edit is
    // reported through GridCellEditDone with the grid number, column, row, old text and new text.
    QNMain->SetGridEditing(true);
    QNMain->SG1->SetCells(2, 1, QStringLiteral("Sedia Nora bis"));
    QNMain->GridCellEditDone(1, 2, 1, QStringLiteral("Sedia Nora"), QStringLiteral("Sedia Nora bis"));
    QVERIFY(DatabaseModified);
    // Cleared so that first() is the close question, of kind mkYesNoCancel.
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(answer);
    QNMain->Action_ChiudiProgetto(0);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNoCancel));
    QCOMPARE(QNMain->TCMain->isVisible(), !closed);
    QVERIFY(QFile::exists(WorkPath + QStringLiteral("catalog.xlsx_Arredo.dim"))); // widths come first
    // A save keeps the workbook's previous version as "catalog.xlsx.old", so the backup exists
    // exactly in the "yes" row.
    QCOMPARE(QFile::exists(fixture("catalog.xlsx.old")), saved);
    wb::Workbook check;
    QVERIFY(check.open(fixture("catalog.xlsx")));
    // cellText takes (row, column), both one-based on the sheet. Grid column 2, row 1 is therefore
    // row 2, column 3 of the workbook.
    QCOMPARE(check.cellText(2, 3), saved ? QStringLiteral("Sedia Nora bis") : QStringLiteral("Sedia Nora"));
}

// The cells a workbook's structure owns stay read-only in the grid while editing
// is on, with the workbook's reason; an edit that reaches one all the same is
// refused with that reason, and the grid shows the cell as it was.
// A workbook no save could write is known as such from its opening: switching
// editing on says which and why, and its cells refuse edits with that reason, as
// the cells a structure owns do; the project's other workbook takes edits.
void TestWorkspace::readOnlyWorkbookRefusesEdits()
{
    const QString book = fixture("catalog.xlsx");
    // The check compares canonical paths, so a symlinked or relative form of the same file is
    // recognised too.
    const QString real = QFileInfo(book).canonicalFilePath();
    // Tests may run as root, who writes any file: the rights of a user who may not
    // write this one are given through the check the save itself asks.
    bool denied = true;
    setAccessCheck([&](const QString &path, int mode) {
        // Only a write check on this one workbook is refused with EACCES, and only while denied is
        // true. Read checks and every other file pass.
        return denied && (mode & W_OK) && QFileInfo(path).canonicalFilePath() == real ? EACCES : 0;
    });
    // The guard clears the hook even when a failing QVERIFY leaves the function early, so later
    // tests see no refused writes.
    const auto restore = qScopeGuard([] { setAccessCheck({}); });
    // Compared at the end: the workbook's bytes must not change through the whole test.
    const QByteArray before = bytesOf(book);
    open(writeProject({{book, "Arredo", "Codice", "", ""}, {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}}));
    wb::Workbook *xls = QNMain->Xls[1].get();
    QVERIFY(xls && xls->isReadOnly());
    QVERIFY(!QNMain->Xls[2]->isReadOnly());
    // The reason is taken in the current program language so it can be compared with the tooltip,
    // the status line and the messages below.
    const QString reason = xls->readOnlyReason().text(CurrentProgramTextLanguage());
    QVERIFY2(reason.contains(QStringLiteral("\"catalog.xlsx\"")) && reason.contains(SystemErrorText(EACCES)),
        qPrintable(reason));
    // Said from the opening on: the workbook's tab tells why.
    QCOMPARE(QNMain->TCMain->PageToolTip(0), ShownText::ToolTip(reason));
    QCOMPARE(QNMain->TCMain->PageToolTip(1), QString());
    // Switching editing on says which workbook takes no edits, and why.
    TestHooks::setAutoAnswer(ansOk);
    TestHooks::shownMessages().clear();
    QNMain->Action_AbilitaGriglia();
    QVERIFY(QNMain->GridEditing);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const QString said = TestHooks::shownMessages().first().text;
    // The one message must use the WorkbooksReadOnly text and the reason escaped as HTML, and must
    // not name the writable listino.
    QVERIFY2(said.contains(ProgramText(ProgramTextId::WorkbooksReadOnly)) && said.contains(HtmlText(reason))
            && !said.contains(QStringLiteral("listino.xlsx")),
        qPrintable(said));
    QCOMPARE(QNMain->LabelStatus->text(), reason);
    // Its cells refuse edits with that reason.
    SheetGrid *G = QNMain->SG1;
    const QModelIndex cell = G->Model()->cellIndex(2, 1);
    // cellIndex takes (column, row). The cell is not editable, and its tooltip gives the same
    // reason.
    QVERIFY(!(G->Model()->flags(cell) & Qt::ItemIsEditable));
    QCOMPARE(G->Model()->data(cell, Qt::ToolTipRole).toString(), reason);
    const QString was = G->Cells(2, 1);
    QNMain->LabelStatus->clear();
    G->SelectCell(2, 1);
    // A typed key does not open an editor. The status line gives the reason and the cell keeps its
    // text.
    QTest::keyClicks(G, QStringLiteral("S"));
    QCOMPARE(QNMain->LabelStatus->text(), reason);
    QCOMPARE(G->Cells(2, 1), was);
    // An edit that reaches a cell all the same is refused by the workbook.
    TestHooks::shownMessages().clear();
    G->SetCells(2, 1, QStringLiteral("x"));
    // An edit pushed in directly, bypassing the flags, still reaches the workbook. There it is
    // refused in one message, the cell goes back to its text, and nothing is marked modified.
    QNMain->GridCellEditDone(1, 2, 1, was, QStringLiteral("x"));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QVERIFY2(TestHooks::shownMessages().first().text.contains(HtmlText(reason)),
        qPrintable(TestHooks::shownMessages().first().text));
    QCOMPARE(G->Cells(2, 1), was);
    QVERIFY(!DatabaseModified);
    QVERIFY(!xls->isModified());
    // The other workbook takes edits.
    QVERIFY(QNMain->SG[2]->Model()->flags(QNMain->SG[2]->Model()->cellIndex(2, 1)) & Qt::ItemIsEditable);
    // Made writable meanwhile: switching editing on again looks again.
    denied = false;
    QNMain->Action_AbilitaGriglia();
    TestHooks::shownMessages().clear();
    QNMain->Action_AbilitaGriglia();
    // Now writable: switching on shows no message, the tab loses its tooltip, and the cell becomes
    // editable.
    QVERIFY(TestHooks::shownMessages().isEmpty());
    QVERIFY(!xls->isReadOnly());
    QCOMPARE(QNMain->TCMain->PageToolTip(0), QString());
    QVERIFY(G->Model()->flags(cell) & Qt::ItemIsEditable);
    QCOMPARE(bytesOf(book), before);
}

void TestWorkspace::structureCellsAreReadOnly()
{
    const QString book = fixture("structures.xlsx");
    // Copied from the source tree named by QUINDRO_SOURCE_DIR, then given owner read and write
    // rights, so the copy can be saved even if the source file is read-only.
    QVERIFY(QFile::copy(qEnvironmentVariable("QUINDRO_SOURCE_DIR") + QStringLiteral("/tests/fixtures/workbook/structures.xlsx"),
                        book));
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    open(writeProject({{book, "Structures", "Kind", "", ""}}));
    SheetGrid *G = QNMain->SG1;
    const QString array = QStringLiteral("The cell is part of an array formula (B1:B5); change it in the spreadsheet "
                                         "program");
    // Column 1, row 1 is B2, because grid row r is sheet row r + 1. B2 lies inside the array
    // formula B1:B5.
    const QModelIndex member = G->Model()->cellIndex(1, 1); // B2
    QVERIFY(!(G->Model()->flags(member) & Qt::ItemIsEditable));
    QNMain->SetGridEditing(true);
    // The cell stays read-only after editing is turned on, while A9 (column 0, row 8) becomes
    // editable.
    QVERIFY(!(G->Model()->flags(member) & Qt::ItemIsEditable));
    QCOMPARE(G->Model()->data(member, Qt::ToolTipRole).toString(), array);
    QVERIFY(G->Model()->flags(G->Model()->cellIndex(0, 8)) & Qt::ItemIsEditable); // A9
    G->SelectCell(1, 1);
    // The key is refused with the array text in the status line, and B2 keeps its "0".
    QTest::keyClicks(G, QStringLiteral("5"));
    QCOMPARE(QNMain->LabelStatus->text(), array);
    QCOMPARE(G->Cells(1, 1), QStringLiteral("0"));
    // An edit that reaches a covered cell of the merge all the same.
    TestHooks::shownMessages().clear();
    // Column 4, row 1 is E2, covered by the merge D1:E2.
    G->SetCells(4, 1, QStringLiteral("x"));
    QNMain->GridCellEditDone(1, 4, 1, QString(), QStringLiteral("x"));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QVERIFY2(TestHooks::shownMessages().first().text.contains(
                 QStringLiteral("The cell is covered by the merged cells D1:E2; only their first cell, D1, holds a value")),
             qPrintable(TestHooks::shownMessages().first().text));
    QCOMPARE(G->Cells(4, 1), QString());
    QVERIFY(!DatabaseModified);
}

void TestWorkspace::saveWritesOnlyEditedCells()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    // Column 0, row 2 of the grid is A3, which the reopened workbook reads as cellText(3, 1) once
    // the first sheet is active.
    QNMain->SG1->SetCells(0, 2, QStringLiteral("A2-bis"));
    QNMain->GridCellEditDone(1, 0, 2, QStringLiteral("A2"), QStringLiteral("A2-bis"));
    // Saves the active workbook. Afterwards nothing is left modified.
    QNMain->Action_SalvaDatabase();
    QVERIFY(!DatabaseModified);
    wb::Workbook check;
    QVERIFY(check.open(fixture("catalog.xlsx")));
    check.setActiveSheet(1);
    QCOMPARE(check.cellText(3, 1), QStringLiteral("A2-bis"));
    // An untouched number keeps its format: still shown with two decimals.
    QCOMPARE(check.cellText(2, 4), QStringLiteral("49.50"));
    // The workbook keeps all its three sheets, not just the one the project shows.
    QCOMPARE(check.sheetCount(), 3);
    wb::Workbook backup;
    QVERIFY(backup.open(fixture("catalog.xlsx.old")));
    // The backup holds the version before the save, with the old "A2".
    QCOMPARE(backup.cellText(3, 1), QStringLiteral("A2"));
}

// The user types into a cell and, with its editor still open, goes straight to a
// command by its key: the typed text counts as an edit.
void TestWorkspace::cellStillBeingEditedIsNotLost_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    // Close answered Cancel asks and writes nothing. Close answered Yes asks and saves. Save
    // writes without asking. Reload answered No asks and keeps the edit in the grid.
    QTest::newRow("close asks") << "close" << true << false;
    QTest::newRow("close and save") << "close yes" << true << true;
    QTest::newRow("save database") << "save" << false << true;
    QTest::newRow("reload asks") << "reload" << true << false;
}

void TestWorkspace::cellStillBeingEditedIsNotLost()
{
    QFETCH(QString, command);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    G->SelectCell(2, 1);
    // An open editor whose text has not been committed yet.
    QLineEdit *editor = openCellEditor(G, 2, 1);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Sedia Nora bis"));
    // While it is only in the editor, the text counts as no edit. Each command below must commit
    // it first.
    QVERIFY(!DatabaseModified);

    TestHooks::shownMessages().clear();
    if (command == u"close") {
        TestHooks::queueMessageAnswer(ansCancel);
        QVERIFY(!QNMain->Action_ChiudiProgetto(0));
        QVERIFY(QNMain->TCMain->isVisible());
    } else if (command == u"close yes") {
        TestHooks::queueMessageAnswer(ansYes);
        QVERIFY(QNMain->Action_ChiudiProgetto(0));
    } else if (command == u"save") {
        TestHooks::queueMessageAnswer(ansOk);
        QNMain->Action_SalvaDatabase();
        QVERIFY(!DatabaseModified);
    } else {
        TestHooks::queueMessageAnswer(ansNo);
        QNMain->Action_RicaricaDatabase();
        QVERIFY(QNMain->TCMain->isVisible());
    }
    QVERIFY(!TestHooks::shownMessages().isEmpty());
    // A question was asked exactly in the rows marked asked. Save shows its message of another
    // kind.
    QCOMPARE(TestHooks::shownMessages().first().kind == int(mkYesNoCancel) || TestHooks::shownMessages().first().kind == int(mkYesNo), asked);
    // After a close or reload that was turned down, the committed text is still in the grid and
    // still waits to be saved.
    if (command == u"close" || command == u"reload") {
        QVERIFY(DatabaseModified);
        QCOMPARE(QNMain->SG1->Cells(2, 1), QStringLiteral("Sedia Nora bis"));
    }
    wb::Workbook check;
    QVERIFY(check.open(fixture("catalog.xlsx")));
    check.setActiveSheet(1);
    // The workbook on disk holds the new text only where a save happened.
    QCOMPARE(check.cellText(2, 3), saved ? QStringLiteral("Sedia Nora bis") : QStringLiteral("Sedia Nora"));
}

void TestWorkspace::coordinatesShowTheEditedText()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    G->SelectCell(2, 1);
    QVERIFY2(QNMain->LabelCoord->text().contains(QStringLiteral("Sedia Nora")), qPrintable(QNMain->LabelCoord->text()));
    // The editor is found as a child of the grid's viewport, where the item view puts it.
    G->edit(G->Model()->cellIndex(2, 1));
    QLineEdit *editor = G->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Poltrona Eva"));
    // FinishEditing commits the editor's text and returns true once it was taken.
    QVERIFY(G->FinishEditing());
    // The cell keeps the focus: the lines above the grid and in the status bar show
    // what it holds now.
    QCOMPARE(G->FocusedCell(), (GridCell{2, 1}));
    // LabelCoord ends with ": " and the cell's text, and EditCellValue holds the text alone.
    QVERIFY2(QNMain->LabelCoord->text().endsWith(QStringLiteral(": Poltrona Eva")), qPrintable(QNMain->LabelCoord->text()));
    QCOMPARE(QNMain->EditCellValue->text(), QStringLiteral("Poltrona Eva"));

    // An edit of another cell (a paste) leaves the lines on the focused cell.
    const QString shown = QNMain->LabelCoord->text();
    G->SetCells(3, 2, QStringLiteral("9.99"));
    // The paste-like edit of D3 must not move the lines off C2, which still has the focus.
    QNMain->GridCellEditDone(1, 3, 2, QStringLiteral("1.00"), QStringLiteral("9.99"));
    QCOMPARE(QNMain->LabelCoord->text(), shown);
}

// After a save the edited cells show what the workbook now shows for them, as the
// grid shows it after reopening: the cell's number format applied to what was typed.
void TestWorkspace::savedCellsShowAsTheWorkbookShowsThem()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    QCOMPARE(G->Cells(3, 1), QStringLiteral("49.50"));
    // Each entry goes to row index + 1, so the four edits land in rows 1 to 4. For example "12.5"
    // typed into column 3 of row 1 shows as "12.50", the two decimals of that cell's format.
    struct { int col; QString typed; QString shown; } edits[] = {
        {3, QStringLiteral("12.5"), QStringLiteral("12.50")},
        {2, QStringLiteral("Sedia Nora bis"), QStringLiteral("Sedia Nora bis")},
        {2, QStringLiteral("=A1"), QString()}, // refused: the cell keeps its text
        {3, QString(), QString()},
    };
    for (int row = 0; row < int(std::size(edits)); ++row) {
        const auto &e = edits[row];
        const QString old = G->Cells(e.col, row + 1);
        G->SetCells(e.col, row + 1, e.typed);
        const int shown = int(TestHooks::shownMessages().size());
        // A formula is refused with a message that needs an answer, so one OK is queued only for
        // that row.
        if (e.typed.startsWith(u'='))
            TestHooks::queueMessageAnswer(ansOk);
        QNMain->GridCellEditDone(1, e.col, row + 1, old, e.typed);
        if (e.typed.startsWith(u'=')) {
            QCOMPARE(int(TestHooks::shownMessages().size()), shown + 1);
            QVERIFY(TestHooks::shownMessages().last().text.contains(
                wb::Message(wb::MessageId::FormulaNotComputed).text(CurrentProgramTextLanguage()).toHtmlEscaped()));
            QCOMPARE(G->Cells(e.col, row + 1), old);
            // The refused row keeps its old text, so the expected shown text is updated to match.
            edits[row].shown = old;
        }
    }
    // The focus goes to the first edit, so after the save LabelCoord shows its reformatted value.
    G->SelectCell(3, 1);
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    QVERIFY(!DatabaseModified);
    for (int row = 0; row < int(std::size(edits)); ++row)
        QCOMPARE(G->Cells(edits[row].col, row + 1), edits[row].shown);
    QVERIFY2(QNMain->LabelCoord->text().endsWith(QStringLiteral(": 12.50")), qPrintable(QNMain->LabelCoord->text()));
}

void TestWorkspace::editsOfEveryWorkbookAreKept_data()
{
    QTest::addColumn<bool>("saveFirst"); // the active workbook saved from the menu before the close
    QTest::addColumn<bool>("catalogRefused"); // another program changed catalog.xlsx meanwhile
    QTest::addColumn<bool>("closed");
    QTest::newRow("one saved, the other asked for at the close") << true << false << true;
    QTest::newRow("the close saves both") << false << false << true;
    QTest::newRow("a refused save keeps the project open") << false << true << false;
}

void TestWorkspace::editsOfEveryWorkbookAreKept()
{
    QFETCH(bool, saveFirst);
    QFETCH(bool, catalogRefused);
    QFETCH(bool, closed);
    const QString catalog = fixture("catalog.xlsx");
    const QString listino = fixture("listino.xlsx");
    open(writeProject({{catalog, "Arredo", "Codice", "", ""}, {listino, "Prezzi", "Codice", "", ""}}));
    // The listino's Prezzi is the second grid, so Grid(2) below edits that workbook.
    QCOMPARE(QNMain->RitornaGriglia(2, QStringLiteral("Prezzi")), 2);
    QNMain->SetGridEditing(true);
    QNMain->SG1->SetCells(0, 2, QStringLiteral("A2-bis"));
    QNMain->GridCellEditDone(1, 0, 2, QStringLiteral("A2"), QStringLiteral("A2-bis"));
    QNMain->Grid(2)->SetCells(1, 1, QStringLiteral("46.00"));
    QNMain->GridCellEditDone(2, 1, 1, QStringLiteral("45.00"), QStringLiteral("46.00"));
    // The first workbook stays active after the edit in grid 2, so a save from the menu writes
    // only the catalog.
    QCOMPARE(QNMain->General_ActiveDBFileIndex, 1);
    if (saveFirst) {
        QNMain->Action_SalvaDatabase();
        // The listino's edit is not saved yet: the close must still ask.
        QVERIFY(DatabaseModified);
    }
    if (catalogRefused) {
        QFile f(catalog);
        // Appending bytes makes the catalog differ from what was read, so its save is refused.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("another program's change");
    }
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansYes);
    // One Yes to the close question saves every edited workbook. The close reports false when a
    // save is refused.
    QCOMPARE(QNMain->Action_ChiudiProgetto(0), closed);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNoCancel));
    QCOMPARE(QNMain->TCMain->isVisible(), !closed);
    wb::Workbook check;
    QVERIFY(check.open(listino));
    // The listino keeps 45.00 when the close fails, so in that row neither workbook was written.
    QCOMPARE(check.cellText(2, 2), closed ? QStringLiteral("46.00") : QStringLiteral("45.00"));
    if (closed) {
        QVERIFY(check.open(catalog));
        QCOMPARE(check.cellText(3, 1), QStringLiteral("A2-bis"));
    } else {
        // Nothing was lost: the edits are still in the grids, still to be saved.
        QVERIFY(DatabaseModified);
        QCOMPARE(QNMain->SG1->Cells(0, 2), QStringLiteral("A2-bis"));
        QCOMPARE(QNMain->Grid(2)->Cells(1, 1), QStringLiteral("46.00"));
    }
}

// Save database writes the active workbook only; the status line and the saved
// message then name the workbooks whose edits are still to be saved.
void TestWorkspace::saveNamesWorkbooksStillEdited()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                       {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    QNMain->SG1->SetCells(0, 2, QStringLiteral("A2-bis"));
    QNMain->GridCellEditDone(1, 0, 2, QStringLiteral("A2"), QStringLiteral("A2-bis"));
    QNMain->Grid(2)->SetCells(1, 1, QStringLiteral("46"));
    // Typed as "46", shown at once as "46.00" in the cell's two-decimal format.
    QNMain->GridCellEditDone(2, 1, 1, QStringLiteral("45.00"), QStringLiteral("46"));
    // The edit shows at once as the workbook will show it.
    QCOMPARE(QNMain->Grid(2)->Cells(1, 1), QStringLiteral("46.00"));

    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    // SaveDatabase(1) writes only the catalog and returns true, but DatabaseModified stays true
    // because the listino is still edited.
    QVERIFY(QNMain->SaveDatabase(1));
    QVERIFY(DatabaseModified);
    const QString status = QNMain->LabelStatus->text();
    // The status line starts with the saved message for the catalog and ends with
    // UnsavedEditsRemain naming the listino.
    QVERIFY2(status.startsWith(UIText[316] + QStringLiteral(" catalog.xlsx ") + UIText[317]), qPrintable(status));
    QVERIFY2(status.endsWith(ProgramText(ProgramTextId::UnsavedEditsRemain).arg(QStringLiteral("listino.xlsx"))),
             qPrintable(status));
    QVERIFY(TestHooks::shownMessages().last().text.contains(QStringLiteral("listino.xlsx")));
    wb::Workbook check;
    QVERIFY(check.open(fixture("listino.xlsx")));
    // The listino on disk still has its old value.
    QCOMPARE(check.cellText(2, 2), QStringLiteral("45.00"));

    // Nothing left to save: the line names no workbook.
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    // Saving the second workbook leaves nothing edited. The status line is then just the saved
    // message, with no workbook named after it.
    QVERIFY(QNMain->SaveDatabase(2));
    QVERIFY(!DatabaseModified);
    QCOMPARE(QNMain->LabelStatus->text(), UIText[316] + QStringLiteral(" listino.xlsx ") + UIText[317]);
    QVERIFY(!TestHooks::shownMessages().last().text.contains(QStringLiteral("catalog.xlsx")));
    QVERIFY(check.open(fixture("listino.xlsx")));
    QCOMPARE(check.cellText(2, 2), QStringLiteral("46.00"));
}

void TestWorkspace::saveRefusedKeepsBackupOrSaysWhy_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("says"); // in the message, after the target or the workbook's name
    // Each row names a trouble and the words the single error message must contain.
    QTest::newRow("workbook changed on disk") << "changed" << "by another program since it was opened";
    QTest::newRow("content changed, size and time kept") << "in place" << "was changed by another program";
    QTest::newRow("backup name taken by a folder") << "folder" << "was not made: a folder has that name";
    QTest::newRow("no room for the backup") << "room" << "File too large";
}

void TestWorkspace::saveRefusedKeepsBackupOrSaysWhy()
{
    QFETCH(QString, trouble);
    QFETCH(QString, says);
    const QString workbook = fixture("catalog.xlsx");
    const QString backup = workbook + QStringLiteral(".old");
    // The copy a save made before.
    QVERIFY(LineListFile::save(backup, {QStringLiteral("the previous backup")}));
    open(writeProject({{workbook, "Arredo", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    QNMain->SG1->SetCells(0, 2, QStringLiteral("A2-bis"));
    QNMain->GridCellEditDone(1, 0, 2, QStringLiteral("A2"), QStringLiteral("A2-bis"));
    QByteArray before;
    if (trouble == QLatin1String("in place")) {
        // Bytes overwritten, the size and the time (to the nanosecond) kept.
        const QByteArray native = QFile::encodeName(workbook);
        // Keeps the access and modification times so they can be put back after the write.
        struct stat st {};
        QCOMPARE(::stat(native.constData(), &st), 0);
        {
            QFile f(workbook);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            f.write("another program's change");
        }
        // Puts back both times to the nanosecond. The file's size is unchanged too, so only its
        // content shows the change.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    }
    {
        QFile f(workbook);
        // Opened for append in every row, but written to only in the "changed" row. Every row then
        // reads the whole file as "before".
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Append));
        if (trouble == QLatin1String("changed"))
            f.write("another program's change");
        f.seek(0);
        before = f.readAll();
    }
    struct rlimit oldLimit {};
    if (trouble == QLatin1String("folder")) {
        QVERIFY(QFile::remove(backup));
        QVERIFY(QDir().mkpath(backup + QStringLiteral("/inside")));
    } else if (trouble == QLatin1String("room")) {
        // A file system with no room left: writes beyond a few bytes fail.
        std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        struct rlimit small = oldLimit;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    TestHooks::shownMessages().clear();
    QNMain->Action_SalvaDatabase();
    // The limit is restored right after the save, so the checks below can read and compare files.
    if (trouble == QLatin1String("room"))
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    QVERIFY(DatabaseModified);
    // A refused save must leave the toolbar and the tabs enabled and the edit still pending.
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->TCMain->isEnabled());
    // The status line no longer says that the file is being saved.
    QVERIFY2(!QNMain->LabelStatus->text().contains(UIText[281]), qPrintable(QNMain->LabelStatus->text()));
    // Exactly one message, starting with UIText[284] and a colon. It names the backup path
    // whenever the backup is what failed.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const QString text = TestHooks::shownMessages().first().text;
    QVERIFY2(text.startsWith(UIText[284] + QStringLiteral(": ")) && text.contains(says), qPrintable(text));
    if (trouble != QLatin1String("changed") && trouble != QLatin1String("in place"))
        QVERIFY2(text.contains(backup), qPrintable(text));
    // The workbook is as it was, and so is the previous backup where it could be kept.
    QFile after(workbook);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    // A folder now holds the backup's name in that row, so only the other rows can check the old
    // backup line.
    if (trouble != QLatin1String("folder")) {
        QStringList lines;
        QVERIFY(LineListFile::load(backup, lines));
        QCOMPARE(lines, QStringList{QStringLiteral("the previous backup")});
    }
}

// A save with no edit since the workbook was read or last saved writes nothing: the
// workbook and the backup of the version before the last real save stay.
void TestWorkspace::saveWithoutEditWritesNothing_data()
{
    QTest::addColumn<bool>("savedBefore"); // an edit saved first
    QTest::newRow("after a save") << true;
    QTest::newRow("never edited") << false;
}

void TestWorkspace::saveWithoutEditWritesNothing()
{
    QFETCH(bool, savedBefore);
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    const QString workbook = fixture("catalog.xlsx");
    const QString backup = workbook + QStringLiteral(".old");
    if (savedBefore) {
        QNMain->SetGridEditing(true);
        QNMain->SG1->SetCells(2, 1, QStringLiteral("Sedia Nora bis"));
        QNMain->GridCellEditDone(1, 2, 1, QStringLiteral("Sedia Nora"), QStringLiteral("Sedia Nora bis"));
        TestHooks::queueMessageAnswer(ansOk);
        // Saved through the menu action, as the second save below is, so the first save makes the
        // backup that must then stay untouched.
        QNMain->mnuSalvaDatabase->trigger();
        QVERIFY(!DatabaseModified);
        QVERIFY(QFile::exists(backup));
    }
    const QByteArray workbookBytes = bytesOf(workbook);
    const QByteArray backupBytes = bytesOf(backup);
    // The modification times are compared as well as the bytes, so rewriting the same bytes would
    // show too.
    const QDateTime workbookTime = QFileInfo(workbook).fileTime(QFileDevice::FileModificationTime);
    const QDateTime backupTime = QFileInfo(backup).fileTime(QFileDevice::FileModificationTime);
    TestHooks::shownMessages().clear();
    QNMain->mnuSalvaDatabase->trigger();
    QVERIFY(TestHooks::shownMessages().isEmpty());
    // No message box is shown; the status line gives NothingToSave with the workbook's name.
    QCOMPARE(QNMain->LabelStatus->text(), ProgramText(ProgramTextId::NothingToSave).arg(QStringLiteral("catalog.xlsx")));
    QCOMPARE(bytesOf(workbook), workbookBytes);
    QCOMPARE(QFileInfo(workbook).fileTime(QFileDevice::FileModificationTime), workbookTime);
    QCOMPARE(QFile::exists(backup), savedBefore);
    QCOMPARE(bytesOf(backup), backupBytes);
    QCOMPARE(QFileInfo(backup).fileTime(QFileDevice::FileModificationTime), backupTime);
    // The commands are there as before.
    QVERIFY(QNMain->mnuSalvaDatabase->isEnabled());
    QVERIFY(QNMain->TCMain->isEnabled());
}

void TestWorkspace::selectionStrings_data()
{
    QTest::addColumn<int>("c1");
    QTest::addColumn<int>("r1");
    QTest::addColumn<int>("c2");
    QTest::addColumn<int>("r2");
    QTest::addColumn<QString>("selection");
    // Worked form: all numbers are one-based. One cell at column 2, row 4 gives "c_3 r_5". The
    // range from (1,1) to (3,2) gives "ci_2 cf_4 ri_2 rf_3".
    QTest::newRow("one cell") << 2 << 4 << 2 << 4 << "c_3 r_5";
    QTest::newRow("range") << 1 << 1 << 3 << 2 << "ci_2 cf_4 ri_2 rf_3";
    QTest::newRow("one column several rows") << 2 << 1 << 2 << 3 << "ci_3 cf_3 ri_2 rf_4";
    // Row 0 is the title row; a selection from it still starts at "ri_1".
    QTest::newRow("column by title") << 3 << 0 << 3 << 4 << "ci_4 cf_4 ri_1 rf_5";
}

void TestWorkspace::selectionStrings()
{
    QFETCH(int, c1);
    QFETCH(int, r1);
    QFETCH(int, c2);
    QFETCH(int, r2);
    QFETCH(QString, selection);
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""}}));
    // The focused cell is set first so that EditInitCol follows c1. EditEndRow and cSel[1] follow
    // the selection.
    QNMain->SG1->SetFocusedCell(c1, r1);
    QNMain->SG1->SelectCells({c1, r1, c2, r2});
    QCOMPARE(QNMain->EditSelItem->text(), selection);
    QCOMPARE(QNMain->EditInitCol->text(), QString::number(c1 + 1));
    QCOMPARE(QNMain->EditEndRow->text(), QString::number(r2 + 1));
    QCOMPARE(QNMain->cSel[1], selection);
}

void TestWorkspace::tabSwitchRestoresRememberedCell()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""},
                       {fixture("catalog.xlsx"), "Luci", "Codice", "", ""}}));
    QNMain->SG1->SelectCell(2, 3);
    const QString onArredo = QNMain->LabelCoord->text();
    // The label shows the cell's text with its "<" and ">" as written.
    QVERIFY2(onArredo.contains(QStringLiteral("Tavolo <Rovere>")), qPrintable(onArredo));
    QVERIFY(QNMain->HTMLGeneralCoord->text().contains(QStringLiteral("<b>A3</b>")));
    // Moving to Luci and selecting there changes the lines. Going back must restore the cell
    // remembered for Arredo and its selection string.
    QNMain->tcSheets[1]->setCurrentIndex(2);
    QNMain->SG[2]->SelectCell(2, 1);
    QVERIFY(QNMain->LabelCoord->text().contains(QStringLiteral("Lampada Sole")));
    QNMain->tcSheets[1]->setCurrentIndex(1);
    QCOMPARE(QNMain->LabelCoord->text(), onArredo);
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_3 r_4"));
}

void TestWorkspace::editingToggle()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                       {fixture("catalog.xlsx"), "Luci", "Codice", "", ""}}));
    QVERIFY(!QNMain->SG1->EditingEnabled());
    QNMain->Action_AbilitaGriglia();
    // One toggle enables editing on every grid of the project.
    QVERIFY(QNMain->SG1->EditingEnabled());
    QVERIFY(QNMain->SG[2]->EditingEnabled());
    // The toggle changes UIText[230] to a copy of entry 232 when on and of 231 when off, and the
    // menu item's text switches between 279 and 280 to match.
    QCOMPARE(UIText[230], UIText[232]);
    QCOMPARE(QNMain->mnuAbilitaGriglia->text(), UIText[279]);
    // The status bar says that editing is on while it is.
    QVERIFY(!QNMain->LabelEditMode->isHidden());
    QCOMPARE(QNMain->LabelEditMode->text(), ProgramText(ProgramTextId::GridEditingOn));
    QNMain->Action_AbilitaGriglia();
    QVERIFY(!QNMain->SG[2]->EditingEnabled());
    QCOMPARE(UIText[230], UIText[231]);
    QCOMPARE(QNMain->mnuAbilitaGriglia->text(), UIText[280]);
    QVERIFY(QNMain->LabelEditMode->isHidden());
}

// Typed into a grid whose editing is off, text goes nowhere: the cell cursor stays
// where it is and the status line says how to turn editing on.
void TestWorkspace::typingWithEditingOffIsSaid()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    SheetGrid *G = QNMain->SG1;
    QVERIFY(!G->EditingEnabled());
    G->SelectCell(2, 1);
    const QString before = G->Cells(2, 1);
    // With editing off, the key goes nowhere: the focus stays on the cell, the text is unchanged,
    // and nothing is modified.
    QTest::keyClicks(G, QStringLiteral("S"));
    QCOMPARE(G->FocusedCell(), (GridCell{2, 1}));
    QCOMPARE(G->Cells(2, 1), before);
    QVERIFY(!DatabaseModified);
    // The status line gives GridEditingOff filled in with UIText[280], the same text the menu item
    // shows, so the user reads which command to use.
    QCOMPARE(QNMain->LabelStatus->text(), ProgramText(ProgramTextId::GridEditingOff).arg(UIText[280]));
    QVERIFY(QNMain->LabelStatus->text().contains(QNMain->mnuAbilitaGriglia->text()));
    // Turned on, the line no longer says it is off, and typing edits the cell.
    QNMain->Action_AbilitaGriglia();
    // Turning editing on replaces that line with UIText[264].
    QCOMPARE(QNMain->LabelStatus->text(), UIText[264]);
    G->SelectCell(2, 1);
    // Now the key opens an editor holding "S", and finishing puts "S" into the cell.
    QTest::keyClicks(G, QStringLiteral("S"));
    QVERIFY(G->FinishEditing());
    QCOMPARE(G->Cells(2, 1), QStringLiteral("S"));
}

// A block pasted at the sheet's edge makes the grid grow to take it whole, the
// status line says where it went, and the saved workbook holds every value.
void TestWorkspace::pasteLandsWholeAndIsSaved_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<GridCell>("at");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QSize>("grown"); // columns x rows of the grid afterwards
    QTest::addColumn<int>("duplicates"); // lines of the unique-code check afterwards
    // Worked row: three lines pasted at A4 fill A4:B6, past the five-row sheet, so it grows to 6
    // rows. The third line repeats the code "A1" that the sheet already holds, so the check lists
    // 2 lines for it.
    QTest::newRow("xlsx past the last row")
        << "catalog.xlsx"
        << "Arredo" << GridCell { 0, 3 } << "P-1\tSedia\nP-2\tTavolo\nA1\tLampada\n"
        << "Pasted into A4:B6; the sheet now reaches E6 to take it." << QSize(5, 6) << 2;
    QTest::newRow("xlsx past the last column")
        << "catalog.xlsx"
        << "Arredo" << GridCell { 4, 1 } << "b1.png\t13\t14"
        << "Pasted into E2:G2; the sheet now reaches G5 to take it." << QSize(7, 5) << 0;
    // Column 1, row 2 is B3. Three lines end at row 5, one past the .xls grid's 4 rows.
    QTest::newRow("xls past the last row")
        << "ricambi.xls"
        << "Ricambi" << GridCell { 1, 2 } << "G1\tuno\nG2\tdue\nG3\ttre"
        << "Pasted into B3:C5; the sheet now reaches D5 to take it." << QSize(4, 5) << 0;
    // Pasting on the only cell, the title at A1, lands at A2:B3. The title row is never
    // overwritten.
    QTest::newRow("sheet of one cell")
        << "uno.xlsx"
        << "Uno" << GridCell { 0, 0 } << "X-1\tuno\nX-2\tdue"
        << "Pasted into A2:B3; the sheet now reaches B3 to take it." << QSize(2, 3) << 0;
    QTest::newRow("inside the sheet") << "catalog.xlsx"
                                      << "Arredo" << GridCell { 1, 1 } << "F\tD"
                                      << "Pasted into B2:C2." << QSize(5, 5) << 0;
}

void TestWorkspace::pasteLandsWholeAndIsSaved()
{
    QFETCH(QString, book);
    QFETCH(QString, sheet);
    QFETCH(GridCell, at);
    QFETCH(QString, clip);
    QFETCH(QString, status);
    QFETCH(QSize, grown);
    QFETCH(int, duplicates);
    // uno.xlsx is built here with a single title cell, A1 "Codice", so the sheet has nothing below
    // it.
    if (book == u"uno.xlsx")
        QVERIFY(HostileFiles::write(fixture(book),
            HostileFiles::workbook({ { "Uno",
                HostileFiles::worksheet(
                    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Codice</t></is></c></row>)") } })));
    open(writeProject({ { fixture(book), sheet, "Codice", "", "" } }));
    SheetGrid *G = QNMain->SG1;
    QNMain->SetGridEditing(true);
    // The grid needs the focus for the Ctrl+V key click to reach it.
    G->setFocus();
    G->SelectCell(at.Col, at.Row);
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(G, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QNMain->LabelStatus->text(), status);
    QCOMPARE(G->ColumnCount(), grown.width());
    QCOMPARE(G->RowCount(), grown.height());
    QVERIFY(DatabaseModified);
    // The grown rows are coloured as the others: the unique-code column's colour.
    QCOMPARE(
        G->Model()->data(G->Model()->cellIndex(0, G->RowCount() - 1), Qt::BackgroundRole).value<QColor>(),
        QColor::fromRgba(quint32(QNMain->ColSfondoCU)));
    // The unique-code check reads the grown rows as the others: a code pasted
    // into a new row that the sheet holds already is found twice.
    QNMain->Action_DatabaseCheck();
    // A grown row that took no code is listed as a row without one.
    if (duplicates == 0)
        QVERIFY2(QNMain->LabelMessagesStatus->text().startsWith(UIText[277]),
                 qPrintable(QNMain->LabelMessagesStatus->text()));
    else
        QVERIFY2(QNMain->LabelMessagesStatus->text().startsWith(
                     UIText[311] + QStringLiteral(" %1 ").arg(duplicates)),
            qPrintable(QNMain->LabelMessagesStatus->text()));

    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    QVERIFY(!DatabaseModified);
    wb::Workbook saved;
    wb::Error error;
    QVERIFY2(saved.open(fixture(book), &error), qPrintable(error.message));
    int sheetIndex = 0;
    for (int i = 1; i <= saved.sheetCount(); ++i) {
        if (saved.sheetName(i) == sheet)
            sheetIndex = i;
    }
    QVERIFY(sheetIndex > 0);
    // Mirrors the title-row rule above: a paste at row 0 starts at row 1.
    const int firstRow = std::max(1, at.Row);
    const QStringList lines = clip.split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(u'\t');
        for (int j = 0; j < fields.size(); ++j) {
            // Workbook rows and columns are one-based, so grid row r is sheet row r + 1 and column
            // c is c + 1. Each value is compared both in the saved workbook and in the grid.
            QCOMPARE(saved.cellText(sheetIndex, firstRow + i + 1, at.Col + j + 1), fields.at(j));
            QCOMPARE(G->Cells(at.Col + j, firstRow + i), fields.at(j));
        }
    }
}

// Edits and pastes in the grouping column recolour the bands as a whole
// recolouring of the grid does.
void TestWorkspace::bandsFollowEditsAndPastes()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""}}));
    SheetGrid *G = QNMain->SG1;
    QNMain->SetGridEditing(true);
    int group = -1;
    // Finds the grouping column by its title in row 0, not by a fixed position.
    for (int c = 0; c < G->ColumnCount(); ++c) {
        if (G->Cells(c, 0) == QStringLiteral("Famiglia"))
            group = c;
    }
    QVERIFY(group >= 0);
    // Collects every data cell's background, row by row from row 1, so two states of the bands can
    // be compared.
    auto colours = [&] {
        QList<QRgb> list;
        for (int r = 1; r < G->RowCount(); ++r) {
            for (int c = 0; c < G->ColumnCount(); ++c)
                list << G->Model()->data(G->Model()->cellIndex(c, r), Qt::BackgroundRole).value<QColor>().rgba();
        }
        return list;
    };
    const QList<QRgb> before = colours();
    // A typed edit that starts a family of its own in the first row, one that
    // joins the last row to the one above it.
    auto type = [&](int row, const QString &text) {
        const QString old = G->Cells(group, row);
        G->SetCells(group, row, text);
        QNMain->GridCellEditDone(1, group, row, old, text);
    };
    type(1, QStringLiteral("Nuova"));
    // Copies the grouping value of the row above into the last row, joining the two into one
    // family.
    type(G->RowCount() - 1, G->Cells(group, G->RowCount() - 2));
    QVERIFY(colours() != before);
    // A paste that changes families in the middle and grows the grid.
    QApplication::clipboard()->setText(QStringLiteral("A\nA\nB\nC\nC\nC\nD\n"));
    G->SelectCell(group, G->RowCount() - 3);
    const int rows = G->RowCount();
    G->PasteFromClipboard();
    QVERIFY(G->RowCount() > rows);
    const QList<QRgb> edited = colours();
    // Colours the whole grid afresh. The bands from the incremental updates must be identical to
    // these.
    QNMain->RefreshGrid(1, QStringLiteral("Arredo"));
    QCOMPARE(edited, colours());
}

// A paste that runs for more than a moment shows the program busy and its
// progress, and leaves neither behind once it has landed.
void TestWorkspace::longPasteShowsItsProgress()
{
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", ""}}));
    SheetGrid *G = QNMain->SG1;
    QNMain->SetGridEditing(true);
    QList<int> values;
    bool busy = false;
    QObject watch;
    // Records each progress value. busy is set if, at any update, the busy indicator was showing
    // and an override cursor was active.
    connect(QNMain->PBMain, &QProgressBar::valueChanged, &watch, [&](int value) {
        values << value;
        busy = busy || (!QNMain->AniIndicatorMain->isHidden() && QApplication::overrideCursor());
    });
    QString block;
    // 5000 lines "n0" to "n4999", pasted from C2, so the last one lands at column 2, row 5000.
    for (int i = 0; i < 5000; ++i)
        block += QStringLiteral("n%1\n").arg(i);
    QApplication::clipboard()->setText(block);
    G->SelectCell(2, 1);
    G->PasteFromClipboard();
    QCOMPARE(G->Cells(2, 5000), QStringLiteral("n4999"));
    QVERIFY(busy);
    QVERIFY2(values.size() >= 3, qPrintable(QString::number(values.size())));
    // The values rise through the paste. The last one, excluded here, is the reset to 0 once it
    // has landed.
    QVERIFY(std::is_sorted(values.begin(), values.end() - 1));
    QCOMPARE(values.last(), 0);
    // Afterwards the indicator is hidden, no override cursor is left, and the status names
    // C2:C5001.
    QVERIFY(QNMain->AniIndicatorMain->isHidden());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY2(QNMain->LabelStatus->text().contains(QStringLiteral("C2:C5001")), qPrintable(QNMain->LabelStatus->text()));
}

// A block that reaches past what a sheet of the workbook's format holds changes
// nothing, and the status line says how many rows or columns do not fit.
void TestWorkspace::pasteThatCannotFitIsRefusedWhole_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("status");
    QTest::newRow("rows")
        << QStringLiteral("x\n").repeated(65536)
        << "Nothing was pasted. The pasted block goes past row 65,536, the last a sheet of this "
           "workbook can have; rows that do not fit: 2";
    // 300 fields pasted from column B (column 2) reach column 301, which is 45 past the limit of
    // 256.
    QStringList wide;
    for (int c = 0; c < 300; ++c)
        wide << QString::number(c);
    QTest::newRow("columns")
        << wide.join(u'\t')
        << "Nothing was pasted. The pasted block goes past column 256, the last a sheet of this "
           "workbook can have; columns that do not fit: 45";
}

void TestWorkspace::pasteThatCannotFitIsRefusedWhole()
{
    QFETCH(QString, clip);
    QFETCH(QString, status);
    open(writeProject({ { fixture("ricambi.xls"), "Ricambi", "Codice", "", "" } }));
    SheetGrid *G = QNMain->SG1;
    QNMain->SetGridEditing(true);
    G->SelectCell(1, 2);
    const QString before = G->Cells(1, 2);
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(G, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QNMain->LabelStatus->text(), status);
    // The grid keeps its 4 x 4 size and B3 keeps its text: nothing of the block was written.
    QCOMPARE(G->RowCount(), 4);
    QCOMPARE(G->ColumnCount(), 4);
    QCOMPARE(G->Cells(1, 2), before);
    QVERIFY(!DatabaseModified);
}

// The status line tells the outcome of the last edit: a refusal gives way to an
// edit taken after it, and every edit tried with editing off says so, as typing does.
void TestWorkspace::statusLineTellsTheLastEdit()
{
    const QString book = fixture("structures.xlsx");
    QVERIFY(QFile::copy(qEnvironmentVariable("QUINDRO_SOURCE_DIR")
            + QStringLiteral("/tests/fixtures/workbook/structures.xlsx"),
        book));
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    open(writeProject({ { book, "Structures", "Kind", "", "" } }));
    SheetGrid *G = QNMain->SG1;
    // A9 (column 0, row 8) is an ordinary cell, so each message below is about editing being off,
    // not about the structure.
    G->SelectCell(0, 8);
    const QString off = UIText[280];
    const struct
    {
        std::function<void()> act;
        // Each key has its own ProgramTextId, filled in with the menu text UIText[280]: typing,
        // Delete or Backspace, F2, and Ctrl+V.
        QString said;
    } keys[] = {
        { [G] { QTest::keyClicks(G, QStringLiteral("z")); },
            ProgramText(ProgramTextId::GridEditingOff).arg(off) },
        { [G] { QTest::keyClick(G, Qt::Key_Delete); },
            ProgramText(ProgramTextId::GridEditingOffErased).arg(off) },
        { [G] { QTest::keyClick(G, Qt::Key_Backspace); },
            ProgramText(ProgramTextId::GridEditingOffErased).arg(off) },
        { [G] { QTest::keyClick(G, Qt::Key_F2); },
            ProgramText(ProgramTextId::GridEditingOffOpened).arg(off) },
        { [G] { QTest::keyClick(G, Qt::Key_V, Qt::ControlModifier); },
            ProgramText(ProgramTextId::GridEditingOffPasted).arg(off) },
    };
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (const auto &key : keys) {
        // Cleared before each key so that every key has to write its own text.
        QNMain->LabelStatus->clear();
        key.act();
        QCOMPARE(QNMain->LabelStatus->text(), key.said);
        QVERIFY(QNMain->LabelStatus->text().contains(QNMain->mnuAbilitaGriglia->text()));
    }
    QVERIFY(!DatabaseModified);
    // Turned on, the line no longer says it is off.
    QNMain->Action_AbilitaGriglia();
    QCOMPARE(QNMain->LabelStatus->text(), UIText[264]);

    // Refused, then taken: the line follows.
    G->SelectCell(1, 1);
    // A key on B2, inside the array, is refused and the status shows the array text.
    QTest::keyClicks(G, QStringLiteral("5"));
    QVERIFY(QNMain->LabelStatus->text().startsWith(
        QStringLiteral("The cell is part of an array formula (B1:B5)")));
    G->SelectCell(0, 8);
    QTest::keyClicks(G, QStringLiteral("8"));
    QVERIFY(G->FinishEditing());
    // A typed "8" on A9 is then taken, and the line moves on to the change.
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("Cell A9 changed."));
    // A typed value refused by the workbook, then one taken.
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    const QString taken = G->Cells(0, 8);
    // A formula pushed in directly is refused with one message that needs an OK. The cell keeps
    // its text, and the status starts with the formula refusal.
    G->SetCells(0, 8, QStringLiteral("=1+1"));
    QNMain->GridCellEditDone(1, 0, 8, taken, QStringLiteral("=1+1"));
    QCOMPARE(G->Cells(0, 8), taken);
    QVERIFY2(QNMain->LabelStatus->text().startsWith(QStringLiteral("This program does not compute formulas")),
        qPrintable(QNMain->LabelStatus->text()));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    // Typing on A9, which still has the focus, is taken again, and the line follows.
    QTest::keyClicks(G, QStringLiteral("9"));
    QVERIFY(G->FinishEditing());
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("Cell A9 changed."));
    // A paste over a cell the structure owns, then one beside it.
    G->SelectCell(1, 2);
    // B3 is also inside B1:B5, so the paste is refused whole. The same paste on A9 is taken.
    QTest::keyClick(G, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(QNMain->LabelStatus->text().startsWith(
        QStringLiteral("Nothing was pasted. The cell is part of an array")));
    G->SelectCell(0, 8);
    QTest::keyClick(G, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("Pasted into A9."));
}

// Delete clears the selected cells at once, and the save keeps them empty; a cell
// the structure owns in the selection keeps every cell as it was. A text longer than
// a cell holds changes nothing, pasted onto the grid or confirmed in the editor,
// which stays open with it; the status line says why each time.
void TestWorkspace::deleteAndLongTextsAsInASpreadsheet()
{
    const QString book = fixture("structures.xlsx");
    QVERIFY(QFile::copy(qEnvironmentVariable("QUINDRO_SOURCE_DIR")
            + QStringLiteral("/tests/fixtures/workbook/structures.xlsx"),
        book));
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    open(writeProject({ { book, "Structures", "Kind", "", "" } }));
    SheetGrid *G = QNMain->SG1;
    QNMain->SetGridEditing(true);
    G->setFocus();
    TestHooks::shownMessages().clear();

    // Over the array formula of B1:B5: nothing is cleared.
    const SheetTexts before = G->Texts();
    G->SetFocusedCell(0, 1);
    // Selects A2:B3, which includes B2 and B3 of the array, so the Delete has to change none of
    // the four cells.
    G->SelectCells({ 0, 1, 1, 2 });
    QTest::keyClick(G, Qt::Key_Delete);
    QVERIFY2(QNMain->LabelStatus->text().startsWith(
                 QStringLiteral("No cell was cleared. The cell is part of an array formula (B1:B5)")),
        qPrintable(QNMain->LabelStatus->text()));
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c <= 1; ++c)
            QCOMPARE(G->Cells(c, r), before.textString(r, c));
    }
    QVERIFY(!DatabaseModified);

    // Beside it: every selected cell is emptied, and said once.
    G->SetFocusedCell(0, 7);
    // A8:A9, clear of the structures: both are emptied and the status names the range once.
    G->SelectCells({ 0, 7, 0, 8 });
    QVERIFY(!G->Cells(0, 7).isEmpty());
    QTest::keyClick(G, Qt::Key_Delete);
    QCOMPARE(QNMain->LabelStatus->text(), QStringLiteral("Contents of A8:A9 cleared."));
    QCOMPARE(G->Cells(0, 7), QString());
    QCOMPARE(G->Cells(0, 8), QString());
    // Delete clears cells at once, without leaving an editor open.
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QVERIFY(DatabaseModified);

    // A paste holding a text longer than a cell holds: nothing pasted.
    G->SelectCell(9, 1);
    const QString kept = G->Cells(9, 1);
    QCOMPARE(kept, QStringLiteral("a"));
    // A short line and a 40,000-character line. One text over the 32,767 limit refuses the whole
    // paste, and the short text is not pasted either.
    QApplication::clipboard()->setText(QStringLiteral("short\n") + QString(40000, u'x'));
    QTest::keyClick(G, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(QNMain->LabelStatus->text(),
        QStringLiteral("Nothing was pasted. A text has 40,000 characters, more than the 32,767 a cell can hold."));
    QCOMPARE(G->Cells(9, 1), kept);
    // The refusal shows in the status line only, with no message box.
    QVERIFY(TestHooks::shownMessages().isEmpty());

    // The same text in the editor: the edit is not confirmed, and the text stays.
    QTest::keyClick(G, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(QString(40000, u'x'));
    // Return with the long text does not confirm it. The editor keeps the focus and all 40,000
    // characters.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(QNMain->LabelStatus->text(),
        QStringLiteral("The text has 40,000 characters, but a cell holds at most 32,767: shorten it to confirm "
                       "it, or press Esc to leave the cell as it was."));
    QCOMPARE(QApplication::focusWidget(), editor);
    QCOMPARE(editor->text().size(), 40000);
    QTest::keyClick(editor, Qt::Key_Escape);
    // QTRY_VERIFY waits, because the editor may give up the focus only after the event loop runs.
    QTRY_VERIFY(QApplication::focusWidget() != editor);
    QCOMPARE(G->Cells(9, 1), kept);

    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    QVERIFY(!DatabaseModified);
    wb::Workbook saved;
    wb::Error error;
    QVERIFY2(saved.open(book, &error), qPrintable(error.message));
    saved.setActiveSheet(1);
    // cellText with three arguments takes (sheet, row, column). A8 and A9 were cleared, J2 keeps
    // "a", and B2 keeps its value from before.
    QCOMPARE(saved.cellText(1, 8, 1), QString());
    QCOMPARE(saved.cellText(1, 9, 1), QString());
    QCOMPARE(saved.cellText(1, 2, 10), kept);
    QCOMPARE(saved.cellText(1, 2, 2), before.textString(1, 1));
}

// A chart sheet's grid stays read-only while editing is on: it cannot hold cells.
void TestWorkspace::editingLeavesSheetWithoutCellsReadOnly()
{
    // A first sheet with a title and one code, and a second part that is a chartsheet. A
    // chartsheet holds no cells.
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook(
        {{"Arredo", HostileFiles::worksheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Codice</t></is></c></row>)"
                                            R"(<row r="2"><c r="A2" t="inlineStr"><is><t>A-1</t></is></c></row>)")},
         {"Grafico", "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}});
    for (HostileFiles::Part &part : parts) {
        // The relationship for sheet2 is changed from worksheet to chartsheet, so the workbook
        // declares the second sheet a chart.
        if (part.name == "xl/_rels/workbook.xml.rels")
            part.data.replace("relationships/worksheet\" Target=\"worksheets/sheet2.xml\"",
                              "relationships/chartsheet\" Target=\"worksheets/sheet2.xml\"");
    }
    QVERIFY(HostileFiles::write(fixture("charts.xlsx"), parts));
    open(writeProject({{fixture("charts.xlsx"), "Arredo", "Codice", "", ""},
                       {fixture("charts.xlsx"), "Grafico", "", "", ""}}));
    // The chart sheet still gets a grid, so it has a tab.
    QVERIFY(QNMain->SG[2]);
    QVERIFY(!QNMain->GridEditing);
    QNMain->Action_AbilitaGriglia();
    QVERIFY(QNMain->GridEditing);
    QVERIFY(QNMain->SG1->EditingEnabled());
    // Editing is on for the project and for Arredo, but the chart's grid has no edit triggers at
    // all.
    QVERIFY(!QNMain->SG[2]->EditingEnabled());
    QCOMPARE(QNMain->SG[2]->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(QNMain->mnuAbilitaGriglia->text(), UIText[279]);
    QNMain->Action_AbilitaGriglia();
    QVERIFY(!QNMain->GridEditing);
    QVERIFY(!QNMain->SG1->EditingEnabled());
}

void TestWorkspace::openCommandUsesTheDialog()
{
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    // The open command takes the file the dialog would return, so it goes through the same path as
    // a user's choice.
    TestHooks::queueFileName(project);
    QNMain->mnuApriProgetto->trigger();
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(ProjectFileName, project);
    // Cancelling the dialog keeps the open project.
    TestHooks::queueFileName(QString());
    QNMain->mnuApriProgetto->trigger();
    QCOMPARE(ProjectFileName, project);
    QVERIFY(QNMain->TCMain->isVisible());
}

void TestWorkspace::brokenProjectFileOpensNothing_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: the project with a garbled count
    QTest::addColumn<QString>("says");
    // An empty array means the project is written normally and then only its count line is made
    // unreadable.
    QTest::newRow("count not a number") << QByteArray() << "not a whole number";
    QTest::newRow("count out of range") << QByteArray("PRJ_NAME:x\nPRJ_DB_COUNT:40\n") << "out of range";
    QTest::newRow("empty file") << QByteArray("\xEF\xBB\xBF") << "is not a project file";
    QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFEgarbage\x00", 13) << "is not a project file";
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFEP\0R\0J\0_\0N\0A\0M\0E\0:\0x\0\n\0", 24) << "is not a project file";
    // 300,000 lines of 11 bytes, 3,300,000 bytes in all.
    QTest::newRow("too large") << QByteArray("PRJ_NAME:x\n").repeated(300000) << "too large";
}

void TestWorkspace::brokenProjectFileOpensNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    if (bytes.isEmpty()) {
        QStringList lines;
        QVERIFY(LineListFile::load(project, lines));
        // Turns the count into "1x", which is not a whole number.
        lines.replaceInStrings(QStringLiteral("PRJ_DB_COUNT:1"), QStringLiteral("PRJ_DB_COUNT:1x"));
        QVERIFY(LineListFile::save(project, lines));
    } else {
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    TestHooks::queueFileName(project);
    QNMain->mnuApriProgetto->trigger();
    QVERIFY(!QNMain->TCMain->isVisible());
    QVERIFY(ProjectFileName.isEmpty());
    // A refused file leaves no project: no name, no workspace, and a DB_Count of 0.
    QCOMPARE(TheProject.DB_Count, 0);
    // One message, the reader's, naming the file; not the layout program's.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    // The one message has the title UIText[250] and names the project path escaped as HTML.
    QCOMPARE(TestHooks::shownMessages().last().title, UIText[250]);
    QVERIFY2(TestHooks::shownMessages().last().text.contains(says), qPrintable(TestHooks::shownMessages().last().text));
    QVERIFY(TestHooks::shownMessages().last().text.contains(project.toHtmlEscaped()));
}

void TestWorkspace::cutProjectFileIsRefused()
{
    // A project file cut short after its first workbook: it is refused with a message
    // and not opened as a smaller project; nothing of the file changes.
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                                          {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}});
    QStringList lines;
    QVERIFY(LineListFile::load(project, lines));
    // The line with the second workbook's file name. Everything from it on is dropped, so the file
    // ends right after the first workbook's lines.
    const qsizetype cut = lines.indexOf(QStringLiteral("PRJ_DB_FILENAME_2:") + fixture("listino.xlsx"));
    QVERIFY(cut > 0);
    // The count still says two workbooks while the file describes only one.
    QVERIFY(LineListFile::save(project, lines.mid(0, cut)));
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    TestHooks::queueFileName(project);
    QNMain->mnuApriProgetto->trigger();
    QVERIFY(!QNMain->TCMain->isVisible());
    QVERIFY(ProjectFileName.isEmpty());
    QVERIFY(!QNMain->mnuSalvaProgetto->isEnabled());
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().last().kind, mkError);
    QVERIFY2(TestHooks::shownMessages().last().text.contains(QStringLiteral("incomplete")),
             qPrintable(TestHooks::shownMessages().last().text));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Refusing the file does not rewrite it: its bytes are the same after the attempt.
    QCOMPARE(file.readAll(), before);
}

void TestWorkspace::saveAsOverExistingFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes") << int(ansYes) << true;
    // An answer of OK, given when the question is closed, also writes over the file. No and Cancel
    // leave it.
    QTest::newRow("closed") << int(ansOk) << true;
    QTest::newRow("no") << int(ansNo) << false;
    QTest::newRow("cancel") << int(ansCancel) << false;
}

void TestWorkspace::saveAsOverExistingFile()
{
    QFETCH(int, answer);
    QFETCH(bool, written);
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    open(project);
    const QString other = fixture("other.zuz");
    QVERIFY(LineListFile::save(other, {"keep me"}));
    TestHooks::queueFileName(other);
    TestHooks::queueMessageAnswer(answer); // overwrite?
    QNMain->mnuSalvaConNomeProgetto->trigger();
    QStringList lines;
    QVERIFY(LineListFile::load(other, lines));
    // A written project starts with "ZUZ_VERSION:1"; otherwise "keep me" is still the first line.
    QCOMPARE(lines.first() == QStringLiteral("ZUZ_VERSION:1"), written);
    // The open project takes the new name only when it was written.
    QCOMPARE(ProjectFileName, written ? other : project);
}

void TestWorkspace::newProjectKeptWhenAnsweredNo()
{
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    open(project);
    // No to the question kept the open project and its workspace.
    TestHooks::queueMessageAnswer(ansNo);
    QNMain->mnuNuovoProgetto->trigger();
    QCOMPARE(ProjectFileName, project);
    QVERIFY(QNMain->TCMain->isVisible());
}

void TestWorkspace::passwordProtectedWorkbook_data()
{
    QTest::addColumn<QList<TestHooks::DialogAnswer>>("answers");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("says"); // in the error message
    // Each row queues the answers of the password dialog: whether it was accepted, and the text
    // typed.
    QTest::newRow("right password") << QList<TestHooks::DialogAnswer>{{true, "secret"}} << true << QString();
    // The dialog asks once: a wrong password ends in the open error.
    QTest::newRow("wrong") << QList<TestHooks::DialogAnswer>{{true, "nope"}} << false
                           << "the password is not correct";
    // The leading space is not trimmed away, so " secret" is refused like any wrong password.
    QTest::newRow("blanks kept") << QList<TestHooks::DialogAnswer>{{true, " secret"}} << false
                                 << "the password is not correct";
    QTest::newRow("cancelled") << QList<TestHooks::DialogAnswer>{{false, {}}} << false << QString();
}

void TestWorkspace::passwordProtectedWorkbook()
{
    QFETCH(QList<TestHooks::DialogAnswer>, answers);
    QFETCH(bool, opens);
    QFETCH(QString, says);
    const QString source = QString::fromLocal8Bit(qgetenv("QUINDRO_SOURCE_DIR")) + QStringLiteral("/tests/fixtures/xls/encrypted_cryptoapi.xls");
    QVERIFY2(QFile::exists(source), qPrintable(source));
    QVERIFY(QFile::copy(source, fixture("locked.xls")));
    wb::Workbook probe;
    // The probe opens the copy with the right password, to learn the first sheet's name and the
    // first cell's text.
    probe.setPasswordProvider([](QString *p) { *p = QStringLiteral("secret"); return true; });
    QVERIFY(probe.open(fixture("locked.xls")));
    const QString sheet = probe.sheetName(1);
    for (const auto &a : answers)
        TestHooks::queueDialog(a);
    // The first cell's text becomes the unique-code column name, so the project matches the
    // workbook once it opens.
    const QString project = writeProject({{fixture("locked.xls"), sheet, probe.cellText(1, 1), "", ""}});
    const QByteArray projectBytes = bytesOf(project);
    open(project);
    // Every queued dialog answer was used, so the dialog was asked exactly once per row.
    QVERIFY(!TestHooks::pending());
    QCOMPARE(QNMain->TCMain->isVisible(), opens);
    if (opens) {
        QCOMPARE(QNMain->SG1->Cells(0, 0), probe.cellText(1, 1));
        return;
    }
    // One message names the reason; no word of sheets that do not match follows.
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, int(mkError));
    // The one message is an error starting with UIText[283]. For a cancelled dialog, says is
    // empty, so contains accepts any text.
    QVERIFY2(shown.first().text.startsWith(UIText[283] + QStringLiteral(": ")) && shown.first().text.contains(says),
             qPrintable(shown.first().text));
    // Nothing is open, and the title and the menus say so; no form is left to correct
    // the project.
    QCOMPARE(QNMain->windowTitle(), PrgTitle);
    QVERIFY(ProjectFileName.isEmpty());
    QVERIFY(!frmProject->isVisible());
    // None of these commands can be used without a project.
    for (QAction *a : {QNMain->mnuImpostazioneProgetto, QNMain->mnuChiudiProgetto, QNMain->mnuSalvaProgetto,
                       QNMain->mnuSalvaDatabase})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    // The project is as it was: with the password it opens on its sheet.
    QCOMPARE(bytesOf(project), projectBytes);
    // The right password, on the same unchanged project file, then opens it.
    TestHooks::queueDialog({true, QStringLiteral("secret")});
    open(project);
    QVERIFY(!TestHooks::pending());
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(QNMain->SG1->Cells(0, 0), probe.cellText(1, 1));
    QVERIFY(QNMain->mnuChiudiProgetto->isEnabled());
}

#include "tst_workspace.moc"

void TestWorkspace::cutTextsAreSaidInTheStatusLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("status"); // empty: no text was cut
    // The length is written with the language's separators, 32.767 in Italian and 32,767 in
    // English, with one form for one text and another for several.
    QTest::newRow("one, Italian") << "IT" << "longtext.xlsx"
                                  << "longtext.xlsx: un testo supera i 32.767 caratteri che una cella contiene ed è "
                                     "mostrato troncato a quella lunghezza.";
    QTest::newRow("one, English") << "EN" << "longtext.xlsx"
                                  << "longtext.xlsx: one text is longer than the 32,767 characters a cell holds and is "
                                     "shown cut to that length.";
    QTest::newRow("three, Italian") << "IT" << "longtexts.xlsx"
                                    << "longtexts.xlsx: 3 testi superano i 32.767 caratteri che una cella contiene e "
                                       "sono mostrati troncati a quella lunghezza.";
    QTest::newRow("three, English") << "EN" << "longtexts.xlsx"
                                    << "longtexts.xlsx: 3 texts are longer than the 32,767 characters a cell holds "
                                       "and are shown cut to that length.";
    QTest::newRow("none cut") << "EN" << "catalog.xlsx" << "";
}

void TestWorkspace::cutTextsAreSaidInTheStatusLine()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    QFETCH(QString, status);
    // UILanguage and LoadLanguage are both set, so the interface and the program's texts use the
    // row's language.
    UILanguage = language;
    LoadLanguage(language);
    const bool long_ = file != QLatin1String("catalog.xlsx");
    // The long-text workbooks hold their texts on a sheet named "Testi".
    const QString sheet = long_ ? QStringLiteral("Testi") : QStringLiteral("Arredo");
    TestHooks::shownMessages().clear();
    open(writeProject({{fixture(file), sheet, "Codice", "", ""}}));
    QVERIFY(QNMain->TCMain->isVisible());
    // The workbook opens; the cut is said in the status line, not in a message box.
    QVERIFY(TestHooks::shownMessages().isEmpty());
    const QString shown = QNMain->LabelStatus->text();
    if (status.isEmpty()) {
        // With no cut, the status line must not give the 32,767 count.
        QVERIFY2(!shown.contains(QStringLiteral("32,767")), qPrintable(shown));
        return;
    }
    QCOMPARE(shown, status);
    // The first cut text is exactly 32,767 "1" characters long.
    QCOMPARE(QNMain->SG1->Cells(1, 1).size(), 32767);
    QCOMPARE(QNMain->SG1->Cells(1, 1), QString(32767, QLatin1Char('1')));
}

// Texts from the workbook that look like markup show as they are written in every
// line of the window, whatever the label's format.
void TestWorkspace::cellTextsAreNeverMarkup()
{
    open(writeProject({{fixture("markup.xlsx"), "Markup", "Codice", "", ""}}));
    SheetGrid *G = QNMain->SG1;
    // Every one of these labels uses plain text, so a cell's "<b>" shows as written and does not
    // turn into bold.
    for (QLabel *l : {QNMain->LabelCoord, QNMain->LabelStatus, QNMain->LabelDBSelezionato,
                      QNMain->LabelFoglioSelezionato, QNMain->LabelCodiceUnivocoSelezionato,
                      QNMain->LabelSearchStatus, QNMain->LabelMessagesStatus, QNMain->LabelWP})
        QCOMPARE(l->textFormat(), Qt::PlainText);
    G->SelectCell(2, 1);
    // The coordinate line for C2 gives the title and the cell, both written "<b>grassetto</b>" in
    // the workbook.
    QCOMPARE(QNMain->LabelCoord->text(), QStringLiteral(" R1/C3 (C)   <b>grassetto</b>: <b>grassetto</b>"));
    // The status bar's line is rich text: the code typed as markup is escaped in it.
    QVERIFY2(QNMain->HTMLGeneralCoord->text().contains(QStringLiteral("<b>&lt;i&gt;M3&lt;/i&gt;</b>")),
             qPrintable(QNMain->HTMLGeneralCoord->text()));
    QTextDocument shown;
    shown.setHtml(QNMain->HTMLGeneralCoord->text());
    QVERIFY2(shown.toPlainText().contains(QStringLiteral("<i>M3</i>")), qPrintable(shown.toPlainText()));
    const struct
    {
        int col, row;
        const char *value;
    } cells[] = {{3, 1, "<50 cm"}, {3, 2, "Ø <12 mm"}, {3, 3, "&lt;ok&gt;"}, {3, 4, "<x>"}, {0, 2, "M4 & M5"}};
    for (const auto &c : cells) {
        G->SelectCell(c.col, c.row);
        const QString value = QString::fromUtf8(c.value);
        QVERIFY2(QNMain->LabelCoord->text().endsWith(QStringLiteral(": ") + value), qPrintable(QNMain->LabelCoord->text()));
        // What the label draws is the text itself.
        QCOMPARE(static_cast<ElidedLabel *>(QNMain->LabelCoord)->DisplayedText(), QNMain->LabelCoord->text());
    }
    G->SelectCell(0, 2);
    shown.setHtml(QNMain->HTMLGeneralCoord->text());
    // The unique code "M4 & M5" must show whole after "CU: " in the rendered line.
    QVERIFY2(shown.toPlainText().contains(QStringLiteral("CU: M4 & M5")), qPrintable(shown.toPlainText()));
}

// A project without a grouping column (or unique code) colours and bands no column
// whose title is empty: a pivot sheet's corner, columns a paste added.
void TestWorkspace::emptyTitleTakesNoRole()
{
    open(writeProject({{fixture("markup.xlsx"), "Markup", "Codice", "", ""}}));
    SheetGrid *G = QNMain->SG1;
    QCOMPARE(QNMain->General_ActiveRaggrCodeX, -1);
    // Reads the background colour the model gives a cell, with (column, row) as elsewhere.
    auto background = [G](int col, int row) {
        return G->Model()->data(G->Model()->cellIndex(col, row), Qt::BackgroundRole).value<QColor>();
    };
    // Column B (empty title, values A, A, B, B) is an ordinary column and no row is
    // banded: every ordinary cell has the same colour (the selection, which has its
    // own, is kept away in the unique-code column).
    G->SelectCell(0, 4);
    for (int row = 0; row < G->RowCount(); ++row) {
        QVERIFY2(background(1, row) == background(3, row), qPrintable(QString::number(row)));
        QVERIFY2(background(2, row) == background(3, row), qPrintable(QString::number(row)));
        if (row >= 1)
            QVERIFY2(background(3, row) == background(3, 1), qPrintable(QString::number(row)));
    }
    // The unique-code column still has a colour of its own, and the coordinate line gives no
    // grouping label.
    QVERIFY(background(0, 1) != background(3, 1)); // the unique code has its own
    QVERIFY2(!QNMain->HTMLGeneralCoord->text().contains(UIText[242] + QStringLiteral(":")),
             qPrintable(QNMain->HTMLGeneralCoord->text()));
    // The same with no unique code either.
    QNMain->Action_ChiudiProgetto(0);
    // A second project file, so the new project is written beside the first.
    open(writeProject({{fixture("markup.xlsx"), "Markup", "", "", ""}}, QStringLiteral("nocode.zuz")));
    G = QNMain->SG1;
    QCOMPARE(QNMain->General_ActiveUniqueCodeX, -1);
    // With no unique code, the selection goes to column D, and rows up to the second-to-last are
    // compared across columns A to C.
    G->SelectCell(3, 4);
    for (int row = 0; row < G->RowCount() - 1; ++row) {
        QVERIFY2(background(0, row) == background(2, row), qPrintable(QString::number(row)));
        QVERIFY2(background(1, row) == background(2, row), qPrintable(QString::number(row)));
    }
}

// With 32 sheets the tab bar reaches every sheet: its arrows scroll through all the
// tabs, and the tabs after the current one stay in view.
void TestWorkspace::everySheetTabIsReachable()
{
    QList<Entry> sheets;
    for (int n = 1; n <= 32; ++n)
        sheets.append({fixture("sheets32.xlsx"), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), "Codice", "", ""});
    // A fixed window size, so that 32 tabs are more than the bar shows at once and the arrows
    // appear.
    QNMain->resize(1144, 755);
    open(writeProject(sheets));
    QVERIFY(QNMain->TCMain->isVisible());
    PageTabBar *bar = QNMain->tcSheets[1]->Bar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->count(), 33); // the hidden design tab, then the 32 sheets
    // The bar's visible arrow buttons, sorted left to right.
    auto arrows = [bar] {
        QList<QToolButton *> found;
        for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            if (b->isVisibleTo(bar))
                found.append(b);
        }
        std::sort(found.begin(), found.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
        return found;
    };
    QCOMPARE(arrows().size(), 2);
    QVERIFY(!arrows()[0]->isEnabled());
    QVERIFY2(arrows()[1]->isEnabled(), "the right arrow scrolls on to the later sheets");
    // The right arrow reaches the last sheet.
    for (int i = 0; i < 40 && !bar->TabInView(32); ++i)
        arrows()[1]->click();
    QVERIFY(bar->TabInView(32));
    QVERIFY(arrows()[0]->isEnabled());
    QVERIFY(!arrows()[1]->isEnabled());
    // The left arrow comes back to the first.
    for (int i = 0; i < 40 && !bar->TabInView(1); ++i)
        arrows()[0]->click();
    QVERIFY(bar->TabInView(1));
    // Sheet by sheet, as the wheel steps: the current tab and the one after it show.
    for (int position = 2; position <= 32; ++position) {
        QNMain->tcSheets[1]->setCurrentIndex(position);
        QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0')));
        QVERIFY2(bar->TabInView(position), qPrintable(QString::number(position)));
        if (position < 32)
            QVERIFY2(bar->TabInView(position + 1), qPrintable(QString::number(position)));
    }
    // Back to an early sheet: the tabs after it are in view again, not pushed away.
    QNMain->tcSheets[1]->setCurrentIndex(3);
    QVERIFY(bar->TabInView(3));
    QVERIFY(bar->TabInView(4));
    QNMain->tcSheets[1]->setCurrentIndex(2);
    QVERIFY(bar->TabInView(2));
    QVERIFY(bar->TabInView(3));
    QVERIFY(bar->TabInView(4));
}

// In a wide window the status line's sections are as wide as their texts need: an
// outcome and the coordinates with the tag show whole; the narrow-window rule of
// hiding the sections stays.
void TestWorkspace::statusSectionsUseTheRoom()
{
    open(writeProject({{fixture("markup.xlsx"), "Markup", "Codice", "", ""}}));
    // Showing the tag makes the coordinate line longer, so the room for both sections is tested.
    frmConfig->cbShowTag->setChecked(true);
    QNMain->resize(1600, 800);
    QCoreApplication::processEvents();
    auto *status = static_cast<ElidedLabel *>(QNMain->LabelStatus);
    const QString outcome = ProgramText(ProgramTextId::PasteRefused, QStringLiteral("la cella D5 non accetta modifiche "
                                                                                     "perché fa parte di una tabella"));
    status->setText(outcome);
    QNMain->SG1->SelectCell(3, 2);
    QCoreApplication::processEvents();
    // At 1600 pixels the whole outcome fits. The coordinate line has "Tag: " with no ellipsis
    // character (U+2026), and it sits between the status label and Line2.
    QVERIFY2(!status->Elided(), qPrintable(status->DisplayedText()));
    QVERIFY(status->isVisible());
    QVERIFY(QNMain->HTMLGeneralCoord->isVisible());
    QTextDocument shown;
    shown.setHtml(QNMain->HTMLGeneralCoord->text());
    QVERIFY2(shown.toPlainText().contains(QStringLiteral("Tag: ")) && !shown.toPlainText().contains(QChar(0x2026)),
             qPrintable(shown.toPlainText()));
    QVERIFY(QNMain->HTMLGeneralCoord->x() >= status->x() + status->width());
    QVERIFY(QNMain->HTMLGeneralCoord->x() + QNMain->HTMLGeneralCoord->width() <= QNMain->Line2->x());
    // Narrower: the texts share the room; what is cut says so and shows whole in
    // its tool tip.
    QNMain->resize(700, 800);
    QCoreApplication::processEvents();
    // At 700 pixels the status text is cut and ends in "...".
    QVERIFY(status->Elided());
    QVERIFY(status->DisplayedText().endsWith(QStringLiteral("...")));
    shown.setHtml(QNMain->HTMLGeneralCoord->text());
    // The coordinate line may be hidden or uncut at this width. Only when it is cut does its
    // tooltip have to show the text whole.
    if (QNMain->HTMLGeneralCoord->isVisible() && shown.toPlainText().contains(QChar(0x2026))) {
        QTextDocument tip;
        tip.setHtml(QNMain->HTMLGeneralCoord->toolTip());
        QVERIFY(tip.toPlainText().contains(QStringLiteral("Ø <12 mm")) || tip.toPlainText().contains(QStringLiteral("Tag: ")));
    }
    // So narrow that Line1 reaches Line2: the status text and Line1 hide, as before.
    QNMain->resize(300, 800);
    QCoreApplication::processEvents();
    // At 300 pixels the status label hides. Widening again shows it.
    QVERIFY(!status->isVisible());
    QNMain->resize(1600, 800);
    QCoreApplication::processEvents();
    QVERIFY(status->isVisible());
    // The option goes back to off, so later tests do not show the tag.
    frmConfig->cbShowTag->setChecked(false);
}

QTEST_MAIN(TestWorkspace)

void TestWorkspace::workbookErrorIsInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("says");
    QTest::newRow("Italian") << "IT" << u"Il file \"Catalogo.xlsx\" non è una cartella di lavoro."_qs;
    QTest::newRow("English") << "EN" << u"The file \"Catalogo.xlsx\" is not a workbook."_qs;
    // French has no text of its own here, so the sentence comes in English.
    QTest::newRow("French shows English") << "FR" << u"The file \"Catalogo.xlsx\" is not a workbook."_qs;
}

void TestWorkspace::workbookErrorIsInTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, says);
    UILanguage = language;
    LoadLanguage(language);
    const QString workbook = fixture("Catalogo.xlsx");
    // One line of text under a workbook's name, so the engine cannot read it as a workbook.
    QVERIFY(LineListFile::save(workbook, {QStringLiteral("not a workbook")}));
    TestHooks::shownMessages().clear();
    open(writeProject({{workbook, "Arredo", "Codice", "", ""}}));
    // The engine's sentence inside the interface's frame, both in one language.
    bool reported = false;
    for (const auto &m : TestHooks::shownMessages())
        reported |= m.kind == mkError && m.text == UIText[283] + QStringLiteral(": ") + says;
    QVERIFY2(reported, qPrintable(TestHooks::shownMessages().isEmpty() ? QString() : TestHooks::shownMessages().first().text));
}

namespace {

// What the message box shows of a message: its rich text as the reader sees it.
QString shownText(const QString &html)
{
    // Parsing as HTML and taking the plain text gives what the message box shows, with entities
    // turned back into characters and tags dropped.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// Names from the user's files, in the open and save messages, whatever they hold:
// never markup, never a placeholder, a long one cut.
void TestWorkspace::valuesShowAsWritten_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("shown"); // what the messages show of the value
    const QString xs(100000, u'x');
    QTest::newRow("markup in the file name") << u"Listino <u>2027.xlsx"_qs << u"Arredo"_qs << u"Listino <u>2027.xlsx"_qs;
    QTest::newRow("entity in the file name") << u"Prezzi &lt;x&gt;.xlsx"_qs << u"Arredo"_qs << u"Prezzi &lt;x&gt;.xlsx"_qs;
    QTest::newRow("placeholders in the file name") << u"big %1 %2.xlsx"_qs << u"Arredo"_qs << u"big %1 %2.xlsx"_qs;
    QTest::newRow("markup in the sheet name") << u"Listino.xlsx"_qs << u"Prezzi <s>netti"_qs << u"Prezzi <s>netti"_qs;
    // A 100,000-character name shows as its first 100 characters and "...".
    QTest::newRow("100,000 characters in the sheet name")
        << u"Listino.xlsx"_qs << xs << QString(xs.left(100) + QStringLiteral("..."));
}

void TestWorkspace::valuesShowAsWritten()
{
    QFETCH(QString, fileName);
    QFETCH(QString, sheet);
    QFETCH(QString, shown);
    UILanguage = QStringLiteral("IT");
    LoadLanguage(UILanguage);
    const QString workbook = fixture(fileName);
    // Every message stays under 2000 characters as shown, one of them shows the value as expected,
    // and none has the zip library's English reason.
    const auto check = [&](const char *when) {
        const auto &messages = TestHooks::shownMessages();
        QVERIFY2(!messages.isEmpty(), when);
        bool named = false;
        for (const auto &m : messages) {
            const QString text = shownText(m.text);
            QVERIFY2(text.size() < 2000, qPrintable(QString::fromLatin1(when) + u": " + text.left(300)));
            named |= text.contains(shown);
            QVERIFY2(!text.contains(QStringLiteral("Not a zip archive")), qPrintable(text));
        }
        QVERIFY2(named, qPrintable(QString::fromLatin1(when) + u": " + shownText(messages.first().text)));
    };

    // A damaged workbook, or one without the project's sheet: the open messages.
    if (sheet == QStringLiteral("Arredo")) {
        // A zip's start and nothing of the rest: its structure cannot be read.
        QFile damaged(workbook);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("PK\x03\x04", 4) + QByteArray(200, '\0'));
    } else
        QVERIFY(QFile::copy(fixture("catalog.xlsx"), workbook));
    TestHooks::shownMessages().clear();
    // Up to four questions are answered No, so no reconnect is done and the opening ends with its
    // messages.
    for (int i = 0; i < 4; ++i)
        TestHooks::queueMessageAnswer(ansNo);
    open(writeProject({{workbook, sheet, "Codice", "", ""}}));
    check("open");
    if (sheet == QStringLiteral("Arredo")) {
        // The zip library's reason, in the interface's language.
        bool reason = false;
        for (const auto &m : TestHooks::shownMessages())
            reason |= shownText(m.text).contains(QStringLiteral("(non è un archivio zip)"));
        QVERIFY(reason);
    }
    // Drops any answer left in the queue before closing, so it cannot answer a later question.
    TestHooks::clear();
    QNMain->Action_ChiudiProgetto(1);
    // The sheet-name rows stop after the opening. Only the file-name rows go on to the save
    // messages.
    if (sheet != QStringLiteral("Arredo"))
        return;

    // The same workbook, whole: the save and its refusal name it too.
    QVERIFY(QFile::remove(workbook));
    QVERIFY(QFile::copy(fixture("catalog.xlsx"), workbook));
    open(writeProject({{workbook, sheet, "Codice", "", ""}}));
    QVERIFY(QNMain->TCMain->isVisible());
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    const QString old = G->Cells(2, 1);
    G->SetCells(2, 1, QStringLiteral("Sedia Nora bis"));
    QNMain->GridCellEditDone(1, 2, 1, old, QStringLiteral("Sedia Nora bis"));
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    check("save");
    // The status line names the file as written, with no escaping, because it is plain text.
    QVERIFY(QNMain->LabelStatus->text().contains(fileName)); // the status line is plain text
    G->SetCells(2, 1, QStringLiteral("Sedia Nora ter"));
    QNMain->GridCellEditDone(1, 2, 1, QStringLiteral("Sedia Nora bis"), QStringLiteral("Sedia Nora ter"));
    {
        QFile f(workbook);
        // An outside change after the save makes the second save be refused, so the refusal's
        // message is checked too.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("another program's change");
    }
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    QVERIFY(DatabaseModified);
    check("refused save");
    TestHooks::clear();
    QNMain->Action_ChiudiProgetto(1);
}

// A typed formula the workbook refuses is the user's input, not a fault of the system.
void TestWorkspace::refusedFormulaIsNoSystemError()
{
    UILanguage = QStringLiteral("IT");
    LoadLanguage(UILanguage);
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}));
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    const QString old = G->Cells(2, 1);
    G->SetCells(2, 1, QStringLiteral("=A1"));
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->GridCellEditDone(1, 2, 1, old, QStringLiteral("=A1"));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    // The single message has the title "Errore" and gives the formula text in Italian, the same
    // language set above.
    QCOMPARE(TestHooks::shownMessages().first().title, QStringLiteral("Errore"));
    QVERIFY(shownText(TestHooks::shownMessages().first().text)
                .contains(wb::Message(wb::MessageId::FormulaNotComputed).text(ProgramTextLanguage::Italian)));
}
