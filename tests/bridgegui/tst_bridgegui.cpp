// The main window's commands to the layout program, end to end: each test runs the
// real commands against the stand-in "osascript" of the bundle and checks the
// simulated document it keeps.
#include "BridgeFiles.h"
#include "Clock.h"
#include "GuiTest.h"
#include "CommandFile.h"
#include "CommandProgress.h"
#include "DoneFile.h"
#include "TagList.h"
#include "Language.h"
#include "LinkTag.h"
#include "MessageList.h"
#include "NumberFormat.h"
#include "Program.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "ResultList.h"
#include "ScriptRunResult.h"
#include "SelectionString.h"
#include "SheetGrid.h"
#include "Shell.h"
#include "StandinTest.h"
#include "StatusCodes.h"
#include "ShownText.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "Workbook.h"
#include "projects/config/TfrmConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace {

// A placed element as "kind|tag|value", with "|col|row" when it has them.
QString describe(const QJsonObject &e)
{
    QString s = e.value(QStringLiteral("kind")).toString() + QLatin1Char('|') + e.value(QStringLiteral("tag")).toString()
        + QLatin1Char('|') + e.value(QStringLiteral("value")).toString();
    if (e.contains(QStringLiteral("col")))
        s += QLatin1Char('|') + QString::number(e.value(QStringLiteral("col")).toInt()) + QLatin1Char('|')
            + QString::number(e.value(QStringLiteral("row")).toInt());
    return s;
}

// Pins the system's locale for one test: the default locale and the conventions the
// program's workbooks show and read cells in, which they take at start; both are
// put back at the end.
struct SystemLocale
{
    explicit SystemLocale(const QString &name) { set(QLocale(name)); }
    ~SystemLocale() { set(QLocale::system()); }
    SystemLocale(const SystemLocale &) = delete;
    SystemLocale &operator=(const SystemLocale &) = delete;
    static void set(const QLocale &locale)
    {
        QLocale::setDefault(locale);
        const wb::DisplayConventions conventions = wb::DisplayConventions::fromLocale(locale);
        for (const auto &xls : QNMain->Xls) {
            if (xls)
                xls->setDisplayConventions(conventions);
        }
    }
};

} // namespace

class TestBridgeGui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void insertsSelection_data();
    void insertsSelection();
    void emptySelectionSendsNoItem();
    void cellsXmlCannotCarryAreSent();
    void shownAndSentCellAgree_data();
    void shownAndSentCellAgree();
    void updatesSelectionAndDocument();
    void editedUniqueCodeIsLookedUpAgain();
    void reopenedProjectIsLookedUpAfresh();
    void notFoundBoxSilencedForOneRun();
    void updateHintCanBeTurnedOff();
    void missingUniqueCodeColumn_data();
    void missingUniqueCodeColumn();
    void cellsWhoseTagIsSharedAreNotSent_data();
    void cellsWhoseTagIsSharedAreNotSent();
    void missingPictureIsNamedBeforeSending_data();
    void missingPictureIsNamedBeforeSending();
    void updateLeavesElementOfSharedTag();
    void deletesFromGridSelection();
    void deletesFromDocumentSelection();
    void showsDocumentSelection();
    void showOfUnknownTagListsMessage();
    void tagLongerThanAnyMadeIsSkipped_data();
    void tagLongerThanAnyMadeIsSkipped();
    void statusCodeEndsCommand_data();
    void statusCodeEndsCommand();
    void failedReadPhaseSendsNoSecondCommand();
    void logProgressAdvances();
    void progressBarIdleAfterCommand_data();
    void progressBarIdleAfterCommand();
    void progressFollowsSlowLayoutProgram();
    void stopEndsWaitForTagList_data();
    void stopEndsWaitForTagList();
    void readBackCommandSaysWhatItDoes_data();
    void readBackCommandSaysWhatItDoes();
    void stopSaysHowFarCommandGot_data();
    void stopSaysHowFarCommandGot();
    void keyboardBackOnGridAfterCommand_data();
    void keyboardBackOnGridAfterCommand();
    void lowerPanelKeepsItsTab_data();
    void lowerPanelKeepsItsTab();
    void stopCancelsPollThatNeverEnds();
    void logOfEarlierRunIsNotCounted();
    void scriptNotHandedOverEndsCommand_data();
    void commandsStayOffWhileTagListIsAwaited_data();
    void readRunWithoutTagListEndsWait();
    void cellBeingEditedIsSentAsTyped_data();
    void cellBeingEditedIsSentAsTyped();
    void typedPriceAndDateSentAsSaved();
    void typedShortDateReadInTheSystemsOrder();
    void secondPressDuringCommandIsIgnored_data();
    void sheetLabelFixedWhenCommandStarts_data();
    void activityIndicatorWhileLayoutProgramWorks();
    void closeDuringCommandKeepsEdits();
    void sheetLabelFixedWhenCommandStarts();
    void secondPressDuringCommandIsIgnored();
    void commandsStayOffWhileTagListIsAwaited();
    void scriptNotHandedOverEndsCommand();
    void testBoxStopsBeforeScriptAndSendResends();
    void spokenMessageWhenAsked();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void openProject(const QString &method = QStringLiteral("FAFA"));
    QStringList standin(const QStringList &arguments, int *exitCode = nullptr);
    // The active document's elements, each as describe() gives it.
    QStringList placed();
    void run(void (TQNMain::*action)(), const QString &selection = QString());
    bool waitIdle();
    void editCell(int col, int row, const QString &text);
    // Clicks a cell of a grid as the user does.
    static void clickCell(SheetGrid *grid, int col, int row);
    static void clickSheetTab(int position);
    QString dataInMode();
    // Runs programs as the program does, each recorded in calls as its file name
    // and arguments joined by "|".
    static void recordRuns(QStringList &calls);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_background;
};

void TestBridgeGui::initTestCase()
{
    QVERIFY2(putStandinOnPath(), "the stand-in osascript is built");
}

void TestBridgeGui::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    useTestFolders(m_dir->path());
    prepareGuiTest();
    QVERIFY(copyWorkspaceFixtures(m_dir->path()));
    QVERIFY(QDir().mkpath(path(QStringLiteral("img"))));
    for (const char *name : {"a1.png", "a2.png", "a3.png"}) {
        QFile picture(path(QStringLiteral("img/")) + QLatin1String(name));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("\x89PNG");
    }
    SetExecutableFolder(bundleMacOS());
    QVERIFY(CreateForms({QStringLiteral("Quindro")}));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
    QCOMPARE(standin({QStringLiteral("open"), QStringLiteral("Catalogo.indd")}).size(), 0);
    standin({QStringLiteral("install"), path(QStringLiteral("Applications")), QStringLiteral("2021")});
    TestHooks::shownMessages().clear();
}

void TestBridgeGui::cleanup()
{
    for (auto &p : m_background)
        p->waitForFinished(10000);
    m_background.clear();
    Shell::resetRunner();
    DestroyForms();
    TestHooks::clear();
}

void TestBridgeGui::openProject(const QString &method)
{
    const QString project = writeTestProject(path(QStringLiteral("test.zuz")),
                                             {{path(QStringLiteral("catalog.xlsx")), "Arredo", "Codice", "Famiglia", "Immagine"},
                                              {path(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "", ""}},
                                             QStringLiteral("CR"), method, path(QStringLiteral("img")));
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QCOMPARE(QNMain->General_ActiveGrid, 1);
    TestHooks::shownMessages().clear();
}

QStringList TestBridgeGui::standin(const QStringList &arguments, int *exitCode)
{
    QProcess p;
    p.start(bundleMacOS() + QStringLiteral("/osascript"), QStringList{QStringLiteral("--standin")} + arguments);
    p.waitForFinished(10000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestBridgeGui::placed()
{
    const QJsonDocument doc = QJsonDocument::fromJson(standin({QStringLiteral("list")}).join(QLatin1Char('\n')).toUtf8());
    QStringList result;
    for (const QJsonValue &v : doc.object().value(QStringLiteral("elements")).toArray())
        result << describe(v.toObject());
    return result;
}

bool TestBridgeGui::waitIdle()
{
    // The poll runs every scaled 200 ms; a run of the stand-in takes well under this.
    QDeadlineTimer deadline(10000);
    while (QNMain->CommandRunning() && !deadline.hasExpired())
        QTest::qWait(1);
    return !QNMain->CommandRunning();
}

void TestBridgeGui::run(void (TQNMain::*action)(), const QString &selection)
{
    if (!selection.isNull())
        QNMain->EditSelItem->setText(selection);
    (QNMain->*action)();
    QVERIFY(waitIdle());
}

void TestBridgeGui::editCell(int col, int row, const QString &text)
{
    const QString old = QNMain->SG1->Cells(col, row);
    QNMain->SG1->SetCells(col, row, text);
    QNMain->GridCellEditDone(1, col, row, old, text);
}

void TestBridgeGui::clickCell(SheetGrid *grid, int col, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->Model()->cellIndex(col, row)).center());
}

void TestBridgeGui::clickSheetTab(int position)
{
    QTabBar *bar = QNMain->tcSheets[1]->findChild<QTabBar *>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(position).center());
}

QString TestBridgeGui::dataInMode()
{
    CommandData data;
    QString error;
    if (!CommandFile::read(WorkPath + BridgeFiles::dataInName(), &data, &error))
        return error;
    return data.mode;
}

void TestBridgeGui::recordRuns(QStringList &calls)
{
    Shell::setRunner([&calls](const QString &program, const QStringList &arguments) {
        calls << QFileInfo(program).fileName() + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(10000);
        return p.exitCode();
    });
}

void TestBridgeGui::insertsSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("items");
    // "<img>" stands for the project's image folder, made per test.
    const QString img = QStringLiteral("<img>");
    QTest::newRow("cell, XML characters") << "c_3 r_3" << QStringList{"text|_1_descrizione_2_codice_3_a2|Sedia Lia & Co"} << 1;
    QTest::newRow("column with its title row")
        << "c_3"
        << QStringList{"text|_1_descrizione_2_codice_3_codice|Descrizione", "text|_1_descrizione_2_codice_3_a1|Sedia Nora",
                       "text|_1_descrizione_2_codice_3_a2|Sedia Lia & Co",
                       "text|_1_descrizione_2_codice_3_a3|Tavolo <Rovere>", "text|_1_descrizione_2_codice_3_a4|Tavolo Noce"}
        << 5;
    QTest::newRow("row, image cell as media")
        << "r_2"
        << QStringList{"text|_1_codice_2_codice_3_a1|A1", "text|_1_famiglia_2_codice_3_a1|Sedie",
                       "text|_1_descrizione_2_codice_3_a1|Sedia Nora", "text|_1_prezzo_2_codice_3_a1|49.50",
                       "media|_1_immagine_2_codice_3_a1|" + img + "a1.png"}
        << 5;
    QTest::newRow("rectangle")
        << "ci_3 cf_4 ri_2 rf_3"
        << QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora|1|1", "text|_1_prezzo_2_codice_3_a1|49.50|2|1",
                       "text|_1_descrizione_2_codice_3_a2|Sedia Lia & Co|1|2", "text|_1_prezzo_2_codice_3_a2|59.00|2|2"}
        << 4;
    QTest::newRow("image cells in the image folder")
        << "ci_5 cf_5 ri_2 rf_3"
        << QStringList{"media|_1_immagine_2_codice_3_a1|" + img + "a1.png|1|1",
                       "media|_1_immagine_2_codice_3_a2|" + img + "a2.png|1|2"}
        << 2;
}

void TestBridgeGui::insertsSelection()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, expected);
    QFETCH(int, items);
    openProject();
    run(&TQNMain::Action_Inserisci, selection);
    QCOMPARE(ItemCount, items);
    expected.replaceInStrings(QStringLiteral("<img>"), path(QStringLiteral("img/")));
    QCOMPARE(placed(), expected);
    QVERIFY2(TestHooks::shownMessages().isEmpty(), qPrintable(TestHooks::shownMessages().value(0).text));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[265]);
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->mnuModifica->menuAction()->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
}

void TestBridgeGui::emptySelectionSendsNoItem()
{
    openProject();
    ItemCount = 7;
    run(&TQNMain::Action_Inserisci, QStringLiteral(""));
    QCOMPARE(ItemCount, 7);
    QCOMPARE(dataInMode(), QStringLiteral("insert"));
    QVERIFY(placed().isEmpty());
}

void TestBridgeGui::shownAndSentCellAgree_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("keepsCell"); // the clicked cell stays the current one
    QTest::newRow("other sheet and back") << "tabs" << true;
    QTest::newRow("project opened again") << "reopen" << false;
    QTest::newRow("database reloaded") << "reload" << false;
}

void TestBridgeGui::shownAndSentCellAgree()
{
    QFETCH(QString, step);
    QFETCH(bool, keepsCell);
    openProject();
    QVERIFY(QTest::qWaitForWindowActive(QNMain));
    // A cell of the second data row, then one of the third: the memory of the first
    // grid no longer holds what a fresh load gives.
    clickCell(QNMain->SG1, 2, 2);
    clickCell(QNMain->SG1, 1, 3);
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_2 r_4"));
    if (step == QLatin1String("tabs")) {
        clickSheetTab(2);
        QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
        clickSheetTab(1);
        QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    } else if (step == QLatin1String("reopen")) {
        frmProject->OpenProjectFromHistory(path(QStringLiteral("test.zuz")));
    } else {
        QNMain->Action_RicaricaDatabase();
    }
    QVERIFY(QNMain->SG1->isVisible());
    const GridCell cell = QNMain->SG1->FocusedCell();
    if (keepsCell)
        QCOMPARE(cell, (GridCell{1, 3}));
    QCOMPARE(QNMain->SG1->Selection(), (GridCellRange{cell.Col, cell.Row, cell.Col, cell.Row}));
    QCOMPARE(QNMain->EditSelItem->text(), CellSelectionString(cell.Col, cell.Row));
    const QString place = UIText[238] + QString::number(cell.Row) + u'/' + UIText[239] + QString::number(cell.Col + 1) + u' ';
    QVERIFY2(QNMain->LabelCoord->text().startsWith(u' ' + place), qPrintable(QNMain->LabelCoord->text()));
    QVERIFY2(QNMain->HTMLGeneralCoord->text().startsWith(u' ' + place), qPrintable(QNMain->HTMLGeneralCoord->text()));
    // The arrow keys move on from that cell.
    QCOMPARE(QApplication::focusWidget(), QNMain->SG1);
    run(&TQNMain::Action_Inserisci);
    const QStringList sent = placed();
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().endsWith(u'|' + QNMain->SG1->Cells(cell.Col, cell.Row)), qPrintable(sent.first()));
}

void TestBridgeGui::cellsXmlCannotCarryAreSent()
{
    openProject();
    // Cells of the column as an .xls may hold them: a control character, a lone
    // surrogate, a carriage return kept by the text.
    QNMain->SG1->SetCells(2, 1, QStringLiteral("Sedia\u0001 Nora"));
    QNMain->SG1->SetCells(2, 2, QStringLiteral("Sedia Lia ") + QChar(0xD800) + QStringLiteral("& Co"));
    QNMain->SG1->SetCells(2, 4, QStringLiteral("Tavolo\rNoce"));
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3"));
    QCOMPARE(ItemCount, 5);
    QCOMPARE(placed(), (QStringList{"text|_1_descrizione_2_codice_3_codice|Descrizione",
                                    "text|_1_descrizione_2_codice_3_a1|Sedia Nora",
                                    "text|_1_descrizione_2_codice_3_a2|Sedia Lia & Co",
                                    "text|_1_descrizione_2_codice_3_a3|Tavolo <Rovere>",
                                    "text|_1_descrizione_2_codice_3_a4|Tavolo\rNoce"}));
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestBridgeGui::updatesSelectionAndDocument()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3"));
    editCell(2, 1, QStringLiteral("Sedia Nora Plus"));
    run(&TQNMain::Action_AggiornaSelezione, QStringLiteral("c_3 r_2"));
    QVERIFY(placed().contains("text|_1_descrizione_2_codice_3_a1|Sedia Nora Plus"));

    editCell(2, 3, QStringLiteral("Tavolo & Rovere"));
    editCell(2, 1, QStringLiteral("Sedia Nora Max"));
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QCOMPARE(dataInMode(), QStringLiteral("update"));
    QCOMPARE(ItemCount, 5);
    const QStringList now = placed();
    QVERIFY(now.contains("text|_1_descrizione_2_codice_3_a1|Sedia Nora Max"));
    QVERIFY(now.contains("text|_1_descrizione_2_codice_3_a3|Tavolo & Rovere"));
    // The title row's tag names the unique-code title as its code, which the first
    // grid never matches: listed, and the not-found box was shown after the confirmation.
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 1);
    QCOMPARE(QNMain->ListBoxMessaggi->text(0),
             "[descrizione] " + UIText[322] + " [codice] " + UIText[323] + " [codice] " + UIText[320]);
    QCOMPARE(TestHooks::shownMessages().size(), 2);
    QCOMPARE(TestHooks::shownMessages().at(0).title, UIText[256]);
    QCOMPARE(TestHooks::shownMessages().at(1).title, UIText[255]);
    QCOMPARE(TestHooks::shownMessages().at(1).kind, int(mkInfoDontShow));
}

void TestBridgeGui::editedUniqueCodeIsLookedUpAgain()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
    // The code the document's tag names is gone from the sheet: the next look-up
    // must not find it through what it remembered of the sheet.
    editCell(0, 1, QStringLiteral("A9"));
    TestHooks::shownMessages().clear();
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 1);
    QCOMPARE(QNMain->ListBoxMessaggi->text(0),
             "[descrizione] " + UIText[322] + " [codice] " + UIText[323] + " [a1] " + UIText[320]);
    bool reported = false;
    for (const auto &m : TestHooks::shownMessages())
        reported |= m.title == UIText[255] && m.text.contains(QStringLiteral("a1"));
    QVERIFY(reported);
    QVERIFY(QNMain->LabelMessagesStatus->text().startsWith(UIText[311] + " 1 "));
}

void TestBridgeGui::reopenedProjectIsLookedUpAfresh()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
    QNMain->Action_ChiudiProgetto(0);
    // Now Luci is the first grid and Arredo a grid of its own, searched by TFTF.
    const QString project = writeTestProject(path(QStringLiteral("swapped.zuz")),
                                             {{path(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "", ""},
                                              {path(QStringLiteral("catalog.xlsx")), "Arredo", "Codice", "", ""}},
                                             QStringLiteral("CR"), QStringLiteral("TFTF"));
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QCOMPARE(QNMain->SlotInfo[2].SheetName, QStringLiteral("Arredo"));
    QNMain->SG[2]->SetCells(2, 1, QStringLiteral("Sedia Nora Blu"));
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
    QCOMPARE(placed(), QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora Blu"});
}

void TestBridgeGui::notFoundBoxSilencedForOneRun()
{
    openProject();
    for (const char *code : {"zz1", "zz2"}) {
        standin({QStringLiteral("place"), QStringLiteral("text"), QStringLiteral("_1_prezzo_2_codice_3_") + QLatin1String(code),
                 QStringLiteral("1")});
    }
    // The confirmation, then the first not-found box with its box ticked.
    TestHooks::queueMessageAnswer(ansYes);
    TestHooks::queueMessageAnswer(ansYes);
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QVERIFY(!TestHooks::pending());
    QCOMPARE(TestHooks::shownMessages().size(), 2);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 2);
    QCOMPARE(ItemCount, 2);
    QVERIFY(!ShowTagNotFound);
    // The next update asks again.
    TestHooks::shownMessages().clear();
    run(&TQNMain::Action_AggiornaInteroDocumento);
    QCOMPARE(TestHooks::shownMessages().size(), 3);
}

void TestBridgeGui::updateHintCanBeTurnedOff()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    standin({QStringLiteral("select"), QStringLiteral("_1_descrizione_2_codice_3_a1")});
    editCell(2, 1, QStringLiteral("Sedia Nora 2"));
    frmConfig->cbShowUpdateWiz->setChecked(true);
    TestHooks::queueMessageAnswer(ansYes);
    run(&TQNMain::Action_AggiornaDaSelezioneInDesign);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[257]);
    QVERIFY(!frmConfig->cbShowUpdateWiz->isChecked());
    QCOMPARE(placed(), QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora 2"});
    TestHooks::shownMessages().clear();
    run(&TQNMain::Action_AggiornaDaSelezioneInDesign);
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestBridgeGui::missingUniqueCodeColumn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown"); // as the message text holds it
    QTest::addColumn<QString>("tagMethod");
    QTest::addColumn<QStringList>("placed");
    QTest::newRow("plain name") << "Nope" << "Nope" << "CR" << QStringList{};
    QTest::newRow("name with markup characters") << "EAN <13> & co" << "EAN &lt;13&gt; &amp; co" << "CREF"
                                                 << QStringList{};
    // Tags by position need no code: the command goes on.
    QTest::newRow("tags by position") << "Nope" << "Nope" << "CA" << QStringList{"text|_1_2_2_1|Sedia Nora"};
}

void TestBridgeGui::missingUniqueCodeColumn()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, tagMethod);
    QFETCH(QStringList, placed);
    const QString project = writeTestProject(path(QStringLiteral("nocode.zuz")),
                                             {{path(QStringLiteral("catalog.xlsx")), "Arredo", field, "", ""}}, tagMethod);
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QNMain->GridSelectCell(1, 2, 1);
    QCOMPARE(QNMain->General_ActiveUniqueCodeX, -1);
    TestHooks::shownMessages().clear();
    TestHooks::setAutoAnswer(ansOk);
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    QCOMPARE(TestHooks::shownMessages().first().text, UIText[367] + shown + UIText[368]);
    QCOMPARE(this->placed(), placed);
    if (!placed.isEmpty())
        return;
    // Without a code no row is told apart by its tags: nothing is sent, and the
    // user is told which cell and why.
    QCOMPARE(TestHooks::shownMessages().size(), 2);
    QCOMPARE(TestHooks::shownMessages().at(1).text,
             QStringLiteral("<br><br>") + ProgramText(ProgramTextId::ItemsRefusedAll, 1));
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 1);
    QCOMPARE(QNMain->ListBoxMessaggi->text(0),
             ProgramText(ProgramTextId::ItemRowWithoutCode, ProgramText(ProgramTextId::ItemCell, "Descrizione", "C2"))
                 + QString(2000, u' ') + QStringLiteral("(_g1_x2_y0000001)"));
    QCOMPARE(QNMain->LabelMessagesStatus->text(), ProgramText(ProgramTextId::ItemsNothingSent, 1, 1));
}

void TestBridgeGui::cellsWhoseTagIsSharedAreNotSent_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("insert the others") << int(CommandFile::Insert) << int(ansYes)
                                       << QStringList{"text|_1_descrizione_2_codice_3_codice|Descrizione",
                                                      "text|_1_descrizione_2_codice_3_a3|Tavolo <Rovere>"};
    QTest::newRow("insert nothing") << int(CommandFile::Insert) << int(ansNo) << QStringList{};
    // A delete by a shared tag would take the other row's element too.
    QTest::newRow("delete the others") << int(CommandFile::DeleteSelection) << int(ansYes)
                                       << QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora",
                                                      "text|_1_descrizione_2_codice_3_a2|Sedia Lia & Co",
                                                      "text|_1_descrizione_2_codice_3_a4|Tavolo Noce"};
}

void TestBridgeGui::cellsWhoseTagIsSharedAreNotSent()
{
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    openProject();
    if (mode == CommandFile::DeleteSelection)
        run(&TQNMain::Action_Inserisci, QStringLiteral("c_3"));
    // Rows 1 and 2 coded A1 and "a 1" give one tag; row 4 has no code.
    editCell(0, 2, QStringLiteral("a 1"));
    editCell(0, 4, QString());
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(answer);
    run(mode == CommandFile::Insert ? &TQNMain::Action_Inserisci : &TQNMain::Action_EliminaInserimento,
        QStringLiteral("c_3"));
    QCOMPARE(placed(), expected);

    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNo));
    QCOMPARE(TestHooks::shownMessages().first().text,
             QStringLiteral("<br><br>") + ProgramText(ProgramTextId::ItemsRefusedAsk, 3, 5, 2));
    // Each cell not sent is a line that says why and selects the cell.
    const QString a1 = ProgramText(ProgramTextId::ItemCell, "Descrizione", "C2");
    const QString a1bis = ProgramText(ProgramTextId::ItemCell, "Descrizione", "C3");
    const QString none = ProgramText(ProgramTextId::ItemCell, "Descrizione", "C5");
    const QStringList lines{ProgramText(ProgramTextId::ItemRowSharesTag, a1, "A1", 3, "a 1"),
                            ProgramText(ProgramTextId::ItemRowSharesTag, a1bis, "a 1", 2, "A1"),
                            ProgramText(ProgramTextId::ItemRowWithoutCode, none)};
    const int rows[] = {1, 2, 4};
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QNMain->ListBoxMessaggi->text(i),
                 lines[i] + QString(2000, u' ') + QStringLiteral("(_g1_x2_y%1)").arg(rows[i], 7, 10, QLatin1Char('0')));
    }
    QVERIFY(QNMain->PanelEngine->isVisible());
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemMessaggi);
    if (answer == ansYes) {
        QCOMPARE(ItemCount, 2);
        QCOMPARE(QNMain->LabelMessagesStatus->text(), ProgramText(ProgramTextId::ItemsRefusedStatus, 3, 5));
    } else {
        QCOMPARE(QNMain->LabelMessagesStatus->text(), ProgramText(ProgramTextId::ItemsNothingSent, 3, 5));
        QVERIFY(QNMain->ToolBarMain->isEnabled());
    }
    // The next command that sends everything leaves no stale list behind.
    editCell(0, 2, QStringLiteral("A2"));
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_3"));
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
}

void TestBridgeGui::missingPictureIsNamedBeforeSending_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("refused");
    QTest::addColumn<QStringList>("expected");
    // "<img>" stands for the project's image folder. The third picture of the block
    // is missing: the pictures before and after it are placed.
    QTest::newRow("block of pictures")
        << "ci_5 cf_5 ri_2 rf_5" << 1
        << QStringList{"media|_1_immagine_2_codice_3_a1|<img>a1.png|1|1", "media|_1_immagine_2_codice_3_a2|<img>a2.png|1|2",
                       "media|_1_immagine_2_codice_3_a4|<img>a3.png|1|4"};
    // The whole column: its title names no file either.
    QTest::newRow("whole column")
        << "c_5" << 2
        << QStringList{"media|_1_immagine_2_codice_3_a1|<img>a1.png", "media|_1_immagine_2_codice_3_a2|<img>a2.png",
                       "media|_1_immagine_2_codice_3_a4|<img>a3.png"};
}

void TestBridgeGui::missingPictureIsNamedBeforeSending()
{
    QFETCH(QString, selection);
    QFETCH(int, refused);
    QFETCH(QStringList, expected);
    openProject();
    editCell(4, 3, QStringLiteral("manca.png"));
    editCell(4, 4, QStringLiteral("a3.png"));
    TestHooks::queueMessageAnswer(ansYes);
    run(&TQNMain::Action_Inserisci, selection);
    expected.replaceInStrings(QStringLiteral("<img>"), path(QStringLiteral("img/")));
    QCOMPARE(placed(), expected);
    QCOMPARE(ItemCount, 3);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().text,
             QStringLiteral("<br><br>") + ProgramText(ProgramTextId::ItemsRefusedAsk, refused, 3 + refused, 3));
    QCOMPARE(QNMain->ListBoxMessaggi->count(), refused);
    const QString missing = ProgramText(ProgramTextId::ItemPictureNotFound, ProgramText(ProgramTextId::ItemCell, "Immagine", "E4"),
                                        path(QStringLiteral("img/manca.png")));
    QCOMPARE(QNMain->ListBoxMessaggi->text(refused - 1), missing + QString(2000, u' ') + QStringLiteral("(_g1_x4_y0000003)"));
    // The layout program was not stopped part way.
    QCOMPARE(QNMain->LabelStatus->text(), UIText[265]);
}

void TestBridgeGui::updateLeavesElementOfSharedTag()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3"));
    // Row 2 now gives row 1's tag: the element placed from row 1 can no longer be
    // traced to one row, and is left as it is.
    editCell(0, 2, QStringLiteral("a1"));
    editCell(2, 1, QStringLiteral("Sedia Nora Max"));
    editCell(2, 3, QStringLiteral("Tavolo & Rovere"));
    TestHooks::setAutoAnswer(ansOk);
    run(&TQNMain::Action_AggiornaInteroDocumento);
    const QStringList now = placed();
    QVERIFY(now.contains("text|_1_descrizione_2_codice_3_a1|Sedia Nora"));
    QVERIFY(now.contains("text|_1_descrizione_2_codice_3_a3|Tavolo & Rovere"));
    const QString refusal = ProgramText(ProgramTextId::ReadBackSharedTag, ProgramText(ProgramTextId::ItemCell, "Descrizione", "C2"),
                                        "Arredo", "2, 3");
    bool listed = false;
    for (int i = 0; i < QNMain->ListBoxMessaggi->count(); ++i)
        listed |= QNMain->ListBoxMessaggi->text(i) == refusal + QString(2000, u' ') + QStringLiteral("(_g1_x2_y0000001)");
    QVERIFY(listed);
    QVERIFY2(QNMain->LabelMessagesStatus->text().endsWith(ProgramText(ProgramTextId::ReadBackRefusedStatus, 1)),
             qPrintable(QNMain->LabelMessagesStatus->text()));
}

void TestBridgeGui::deletesFromGridSelection()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3"));
    run(&TQNMain::Action_EliminaInserimento, QStringLiteral("c_3 r_3"));
    QCOMPARE(dataInMode(), QStringLiteral("delete"));
    const QStringList now = placed();
    QCOMPARE(now.size(), 4);
    QVERIFY(!now.join(QLatin1Char(' ')).contains(QStringLiteral("_3_a2|")));
}

void TestBridgeGui::deletesFromDocumentSelection()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3"));
    int rc = -1;
    standin({QStringLiteral("select"), QStringLiteral("_1_descrizione_2_codice_3_a1"),
             QStringLiteral("_1_descrizione_2_codice_3_a4")},
            &rc);
    QCOMPARE(rc, 0);
    run(&TQNMain::Action_EliminaInserimentoInDesign);
    QCOMPARE(ItemCount, 2);
    QCOMPARE(placed(), (QStringList{"text|_1_descrizione_2_codice_3_codice|Descrizione",
                                    "text|_1_descrizione_2_codice_3_a2|Sedia Lia & Co",
                                    "text|_1_descrizione_2_codice_3_a3|Tavolo <Rovere>"}));
}

void TestBridgeGui::showsDocumentSelection()
{
    openProject(QStringLiteral("FAFA"));
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_4 r_3"));
    standin({QStringLiteral("select"), QStringLiteral("_1_prezzo_2_codice_3_a2")});
    // The show searches every sheet whatever the method; only Arredo holds A2.
    QNMain->Action_MostraDaSelezioneInDesign();
    QVERIFY(waitIdle());
    QCOMPARE(QNMain->SGRisultati->rowCount(), 1);
    QStringList row;
    for (int c = 0; c < 7; ++c)
        row << QNMain->SGRisultati->text(0, c);
    QCOMPARE(row, (QStringList{"1", "59.00", "Arredo", "catalog.xlsx", "4", "3", "1"}));
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 0);
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemRisultati);
    QVERIFY(QNMain->LabelSearchStatus->text().isEmpty());
    // Nothing was sent after the read: the command file is still the read command,
    // and the status line does not say one is being made.
    QCOMPARE(dataInMode(), QStringLiteral("readtagsfromselection"));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[265]);

    // A click on the row, from another sheet, goes to the cell.
    QNMain->tcSheets[1]->setCurrentIndex(2);
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    const QModelIndex first = QNMain->SGRisultati->model()->index(0, 0);
    QTest::mouseClick(QNMain->SGRisultati->viewport(), Qt::LeftButton, {},
                      QNMain->SGRisultati->visualRect(first).center());
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QVERIFY(QNMain->SG1->isVisible());
    QCOMPARE(QNMain->SG1->FocusedCell(), (GridCell{3, 2}));
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_4 r_3"));
}

void TestBridgeGui::showOfUnknownTagListsMessage()
{
    openProject();
    standin({QStringLiteral("place"), QStringLiteral("text"), QStringLiteral("_1_prezzo_2_codice_3_zz9"), QStringLiteral("1")});
    standin({QStringLiteral("select"), QStringLiteral("_1_prezzo_2_codice_3_zz9")});
    QNMain->Action_MostraDaSelezioneInDesign();
    QVERIFY(waitIdle());
    QCOMPARE(QNMain->SGRisultati->rowCount(), 0);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 2);
    QCOMPARE(QNMain->ListBoxMessaggi->text(1), UIText[321]);
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemMessaggi);
}

void TestBridgeGui::tagLongerThanAnyMadeIsSkipped_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("update of the document") << "update";
    QTest::newRow("delete of the selection") << "delete";
    QTest::newRow("show of the selection") << "show";
}

void TestBridgeGui::tagLongerThanAnyMadeIsSkipped()
{
    // Beside a tag of the program's, the document holds one longer than any the
    // program makes, which would name the same cell were it cut into parts: it
    // is listed as none of the program's, with no not-found box, and neither
    // updated, deleted nor shown.
    QFETCH(QString, command);
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    const QString ours = QStringLiteral("_1_descrizione_2_codice_3_a1");
    const QString foreign = QString(MaxLinkTagLength + 1 - ours.size(), u'y') + ours;
    // Too long for a command line: placed under a short tag, then renamed in the store.
    standin({QStringLiteral("place"), QStringLiteral("text"), QStringLiteral("LONGTAG"), QStringLiteral("Sedia Nora")});
    QFile store(QString::fromLocal8Bit(qgetenv("QUINDRO_STANDIN_DIR")) + QStringLiteral("/documents.json"));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QByteArray json = store.readAll();
    store.close();
    QVERIFY(json.contains("\"LONGTAG\""));
    json.replace("\"LONGTAG\"", QByteArray('"' + foreign.toUtf8() + '"'));
    QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(store.write(json), json.size());
    store.close();
    QStringList selectBoth{QStringLiteral("select-ids")};
    const QJsonDocument listed = QJsonDocument::fromJson(standin({QStringLiteral("list")}).join(u'\n').toUtf8());
    for (const QJsonValue &e : listed.object().value(QStringLiteral("elements")).toArray())
        selectBoth << QString::number(e.toObject().value(QStringLiteral("id")).toInt());
    QCOMPARE(selectBoth.size(), 3);
    int rc = -1;
    standin(selectBoth, &rc);
    QCOMPARE(rc, 0);
    editCell(2, 1, QStringLiteral("Sedia Nora Max"));
    TestHooks::shownMessages().clear();

    if (command == QLatin1String("update")) {
        run(&TQNMain::Action_AggiornaInteroDocumento);
        QCOMPARE(dataInMode(), QStringLiteral("update"));
        QCOMPARE(TestHooks::shownMessages().size(), 1); // the confirmation alone
    } else if (command == QLatin1String("delete")) {
        run(&TQNMain::Action_EliminaInserimentoInDesign);
        QCOMPARE(dataInMode(), QStringLiteral("delete"));
    } else {
        QNMain->Action_MostraDaSelezioneInDesign();
        QVERIFY(waitIdle());
        QCOMPARE(QNMain->SGRisultati->rowCount(), 1);
        QCOMPARE(QNMain->SGRisultati->text(0, 1), QStringLiteral("Sedia Nora Max"));
    }
    QCOMPARE(ItemCount, 2);
    QCOMPARE(QNMain->ListBoxMessaggi->count(), 1);
    QCOMPARE(QNMain->ListBoxMessaggi->text(0), ProgramText(ProgramTextId::TagNotOurs)
                                                   .arg(QLocale().toString(foreign.size()), QString(40, u'y')));
    QCOMPARE(QNMain->TabControlEngine->currentWidget(), QNMain->TabItemMessaggi);
    QFile dataIn(WorkPath + BridgeFiles::dataInName());
    QVERIFY(dataIn.open(QIODevice::ReadOnly));
    QVERIFY(!dataIn.readAll().contains("yyyyyyyy"));
    const QStringList now = placed();
    if (command == QLatin1String("delete")) {
        QCOMPARE(now.size(), 1);
        QCOMPARE(now.first(), "text|" + foreign + "|Sedia Nora");
    } else if (command == QLatin1String("update")) {
        QVERIFY(now.contains("text|" + ours + "|Sedia Nora Max"));
        QVERIFY(now.contains("text|" + foreign + "|Sedia Nora"));
    }
}

void TestBridgeGui::statusCodeEndsCommand_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("shown"); // empty: no message
    for (const QString &code : StatusCodes::all())
        QTest::newRow(qPrintable(code)) << code << UIText[size_t(StatusCodes::uiTextSlot(code))];
    QTest::newRow("other text") << "099" << "099";
    QTest::newRow("markup in the text") << "<i>x</i>" << "&lt;i&gt;x&lt;/i&gt;";
    QTest::newRow("ok") << "ok" << "";
    QTest::newRow("Done") << "Done" << "";
}

void TestBridgeGui::statusCodeEndsCommand()
{
    QFETCH(QString, status);
    QFETCH(QString, shown);
    openProject();
    qputenv("QUINDRO_STANDIN_STATUS", status.toUtf8());
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    const auto &messages = TestHooks::shownMessages();
    if (shown.isEmpty()) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, UIText[251]);
        QCOMPARE(messages.first().kind, int(mkWarning));
        QCOMPARE(messages.first().text, "<br><br><b>" + shown + "</b>");
    }
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->PanelKeys->isEnabled());
    QCOMPARE(QNMain->PBMain->value(), 0);
    QVERIFY(QNMain->LabelProgress->text().isEmpty());
    // The status line keeps saying how the command ended.
    QCOMPARE(QNMain->LabelStatus->text(), shown.isEmpty() ? UIText[265] : StatusCodes::messageText(status));
}

void TestBridgeGui::progressBarIdleAfterCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("update of a document without tags") << "document";
    QTest::newRow("insert of an empty selection") << "empty";
    QTest::newRow("command file of a one-row rectangle") << "rectangle";
}

void TestBridgeGui::progressBarIdleAfterCommand()
{
    QFETCH(QString, command);
    openProject();
    if (command == QLatin1String("document")) {
        TestHooks::queueMessageAnswer(ansYes);
        run(&TQNMain::Action_AggiornaInteroDocumento);
        QCOMPARE(ItemCount, 0);
    } else if (command == QLatin1String("empty")) {
        ItemCount = 0;
        run(&TQNMain::Action_Inserisci, QStringLiteral(""));
    } else {
        QNMain->EditSelItem->setText(QStringLiteral("ci_2 cf_3 ri_2 rf_2"));
        QVERIFY(QNMain->Command_Insert());
    }
    // A bar whose maximum is its minimum shows the busy animation, as if work went on.
    QVERIFY2(QNMain->PBMain->maximum() > QNMain->PBMain->minimum(),
             qPrintable(QString::number(QNMain->PBMain->maximum())));
    QCOMPARE(QNMain->PBMain->value(), 0);
}

void TestBridgeGui::failedReadPhaseSendsNoSecondCommand()
{
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    qputenv("QUINDRO_STANDIN_STATUS", "002");
    TestHooks::shownMessages().clear();
    // Returns: the tag list that will never come is not waited for.
    QNMain->Action_AggiornaInteroDocumento();
    QVERIFY(!QNMain->CommandRunning());
    QCOMPARE(dataInMode(), QStringLiteral("readalltags"));
    QCOMPARE(TestHooks::shownMessages().last().text, "<br><br><b>" + UIText[417] + "</b>");
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
}

void TestBridgeGui::logProgressAdvances()
{
    openProject();
    // An osascript that returns while the layout program still works, as a long run does.
    Shell::setRunner([this](const QString &program, const QStringList &arguments) {
        auto p = std::make_unique<QProcess>();
        p->start(program, arguments);
        const bool started = p->waitForStarted(10000);
        m_background.push_back(std::move(p));
        return started ? 0 : -1;
    });
    qputenv("QUINDRO_STANDIN_DELAY_MS", "25");
    QList<int> seen;
    bool indicatorWithCounts = false;
    connect(QNMain->PBMain, &QProgressBar::valueChanged, this, [&](int v) {
        if (QNMain->CommandRunning()) {
            seen << v;
            indicatorWithCounts |= !QNMain->AniIndicator1->isHidden();
        }
    });
    QNMain->EditSelItem->setText(QStringLiteral("ci_1 cf_4"));
    QNMain->Action_Inserisci();
    QCOMPARE(ItemCount, 20);
    QVERIFY(QNMain->CommandRunning());
    QVERIFY(QNMain->PanelInterrompi->isVisible());
    QVERIFY(!QNMain->ToolBarMain->isEnabled());
    QVERIFY(waitIdle());
    // Progress showed counts from 3 on while the script worked, in order.
    QVERIFY2(!seen.isEmpty(), "no progress while the script ran");
    QVERIFY(seen.first() >= 3);
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QVERIFY(seen.first() < 20);
    QVERIFY(!indicatorWithCounts); // the counts take the activity indicator's place
    QCOMPARE(placed().size(), 20);
    QCOMPARE(QNMain->Last_n, seen.last());
}

void TestBridgeGui::progressFollowsSlowLayoutProgram()
{
    openProject();
    // The real osascript of the bundle, each item slowed down: the bar and the
    // counter must move while it works, not only once it has returned.
    qputenv("QUINDRO_STANDIN_DELAY_MS", "15");
    QStringList counters;
    QList<int> values;
    connect(QNMain->PBMain, &QProgressBar::valueChanged, this, [&values](int v) {
        if (QNMain->CommandRunning())
            values << v;
    });
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&counters] {
        const QString now = QNMain->LabelProgress->text();
        if (QNMain->CommandRunning() && (counters.isEmpty() || counters.last() != now))
            counters << now;
    });
    watch.start(1);
    QNMain->EditSelItem->setText(QStringLiteral("ci_1 cf_4"));
    QNMain->Action_Inserisci();
    QVERIFY(waitIdle());
    watch.stop();
    QCOMPARE(ItemCount, 20);
    QCOMPARE(placed().size(), 20);
    // Counts from 3 on, rising, while the layout program still had items to do.
    QVERIFY2(!values.isEmpty(), qPrintable(counters.join(QLatin1Char(' '))));
    QVERIFY(values.first() >= 3);
    QVERIFY(values.first() < 20);
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    bool counted = false;
    for (const QString &c : std::as_const(counters))
        counted |= c.endsWith(QStringLiteral("/20")) && c != QStringLiteral("0/20") && c != QStringLiteral("20/20");
    QVERIFY2(counted, qPrintable(counters.join(QLatin1Char(' '))));
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
    QCOMPARE(QNMain->LabelStatus->text(), UIText[265]);
}

void TestBridgeGui::stopEndsWaitForTagList_data()
{
    QTest::addColumn<bool>("duringWait"); // false: while osascript runs, before the wait
    QTest::newRow("during the wait") << true;
    QTest::newRow("before the wait") << false;
}

void TestBridgeGui::stopEndsWaitForTagList()
{
    QFETCH(bool, duringWait);
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    // A layout program that never answers: neither the tag list nor the completion.
    QStringList calls;
    bool panelShown = false;
    Shell::setRunner([&](const QString &program, const QStringList &) {
        calls << program;
        if (!duringWait) {
            panelShown = QNMain->PanelInterrompi->isVisible();
            QNMain->btnInterrompi->click();
        }
        return 0;
    });
    // The key is pressed once the panel shows and the wait has begun.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QNMain->PanelInterrompi->isVisible() && QNMain->WaitingForFile()) {
            watch.stop();
            panelShown = true;
            QNMain->btnInterrompi->click();
        }
    });
    if (duringWait)
        watch.start(0);
    QNMain->Action_AggiornaInteroDocumento();
    watch.stop();
    QVERIFY(panelShown);
    QCOMPARE(calls.size(), 1); // the read phase only
    QCOMPARE(dataInMode(), QStringLiteral("readalltags"));
    QVERIFY(!QNMain->CommandRunning());
    QVERIFY(!QNMain->WaitingForFile());
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->mnuModifica->menuAction()->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
    QVERIFY(!QNMain->TimerReadDone.isActive());
    // Nothing that changes the document was sent, and the status line says so.
    QCOMPARE(QNMain->LabelStatus->text(), CommandProgress::stoppedText(true, 0, 0));
}

// Starts the read-back command of a row of addReadBackCommandRows.
static void runReadBackCommand(const QString &command)
{
    if (command == QLatin1String("document"))
        QNMain->Action_AggiornaInteroDocumento();
    else if (command == QLatin1String("update"))
        QNMain->Action_AggiornaDaSelezioneInDesign();
    else if (command == QLatin1String("delete"))
        QNMain->Action_EliminaInserimentoInDesign();
    else
        QNMain->Action_MostraDaSelezioneInDesign();
}

// The commands that read the document's tags back first, one row each.
static void addReadBackCommandRows()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("update of the document") << "document";
    QTest::newRow("update from the document's selection") << "update";
    QTest::newRow("delete of the document's selection") << "delete";
    QTest::newRow("show of the document's selection") << "show";
}

void TestBridgeGui::readBackCommandSaysWhatItDoes_data()
{
    addReadBackCommandRows();
}

void TestBridgeGui::readBackCommandSaysWhatItDoes()
{
    QFETCH(QString, command);
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[265]); // the insert has ended
    standin({QStringLiteral("select"), QStringLiteral("_1_descrizione_2_codice_3_a1")});
    // From its first moment to its end the command says what it is doing, never
    // what the command before it said; the read run's end, seen while the tag list
    // is awaited, is not the command's.
    QStringList seen;
    QStringList whileAwaited;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QNMain->WaitingForFile()) {
            if (QNMain->CommandRunning())
                QNMain->TimerReadDoneTimer();
            if (!QNMain->CommandRunning())
                whileAwaited << QNMain->LabelStatus->text();
        }
        const QString now = QNMain->LabelStatus->text();
        if ((QNMain->CommandRunning() || QNMain->WaitingForFile()) && (seen.isEmpty() || seen.last() != now))
            seen << now;
    });
    watch.start(0);
    TestHooks::queueMessageAnswer(ansYes); // the confirmation of the whole-document update
    runReadBackCommand(command);
    QVERIFY(waitIdle());
    watch.stop();
    QVERIFY(!seen.isEmpty());
    QVERIFY2(!seen.contains(UIText[265]) && !seen.contains(QString()), qPrintable(seen.join(QStringLiteral(" | "))));
    QVERIFY(!whileAwaited.isEmpty());
    for (const QString &text : std::as_const(whileAwaited))
        QCOMPARE(text, CommandProgress::awaitingTagsText());
    QCOMPARE(QNMain->LabelStatus->text(), UIText[265]);
    QVERIFY(QNMain->ToolBarMain->isEnabled());
}

void TestBridgeGui::stopSaysHowFarCommandGot_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << "insert";
    QTest::newRow("update of the document") << "document";
}

void TestBridgeGui::stopSaysHowFarCommandGot()
{
    QFETCH(QString, command);
    openProject();
    const QString block = QStringLiteral("ci_1 cf_4"); // 20 cells, the title row's among them
    if (command == QLatin1String("document")) {
        run(&TQNMain::Action_Inserisci, block);
        // Every placed element's text made stale in the document: each one the update
        // reaches shows its cell again.
        QFile store(QString::fromLocal8Bit(qgetenv("QUINDRO_STANDIN_DIR")) + QStringLiteral("/documents.json"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(store.readAll()).object();
        store.close();
        QJsonArray documents = root.value(QStringLiteral("documents")).toArray();
        for (qsizetype d = 0; d < documents.size(); ++d) {
            QJsonObject document = documents.at(d).toObject();
            QJsonArray elements = document.value(QStringLiteral("elements")).toArray();
            for (qsizetype e = 0; e < elements.size(); ++e) {
                QJsonObject element = elements.at(e).toObject();
                element.insert(QStringLiteral("value"), QStringLiteral("stale"));
                elements.replace(e, element);
            }
            document.insert(QStringLiteral("elements"), elements);
            documents.replace(d, document);
        }
        root.insert(QStringLiteral("documents"), documents);
        QVERIFY(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(QJsonDocument(root).toJson());
        store.close();
        QCOMPARE(placed().filter(QStringLiteral("|stale")).size(), 20);
    }
    // The layout program works item by item; Stop is pressed once it has reported
    // some of them.
    qputenv("QUINDRO_STANDIN_DELAY_MS", "40");
    bool pressed = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const int done = QNMain->LabelProgress->text().section(QLatin1Char('/'), 0, 0).toInt();
        if (!pressed && QNMain->CommandRunning() && QNMain->PanelInterrompi->isVisible() && done >= 3) {
            pressed = true;
            QNMain->btnInterrompi->click();
        }
    });
    watch.start(0);
    TestHooks::queueMessageAnswer(ansYes); // the confirmation of the whole-document update
    TestHooks::queueMessageAnswer(ansNo); // the title row's tag is not found
    QNMain->EditSelItem->setText(block);
    if (command == QLatin1String("insert"))
        QNMain->Action_Inserisci();
    else
        QNMain->Action_AggiornaInteroDocumento();
    QVERIFY(waitIdle());
    watch.stop();
    qunsetenv("QUINDRO_STANDIN_DELAY_MS");
    QVERIFY(pressed);
    QCOMPARE(ItemCount, 20);
    // What the document holds of the command: the items placed, or updated.
    const bool insert = command == QLatin1String("insert");
    int inDocument = 0;
    for (const QString &element : placed())
        inDocument += insert || !element.contains(QStringLiteral("|stale"));
    // 16 of the 20 tags are found: the title row's name no row.
    QVERIFY2(inDocument >= 3 && inDocument < (insert ? 20 : 16), qPrintable(QString::number(inDocument)));
    // The status line says it was stopped and how far it got: the items the layout
    // program had reported (the one it was placing when it was ended may be there
    // unreported).
    const QString status = QNMain->LabelStatus->text();
    QVERIFY2(status == CommandProgress::stoppedText(false, inDocument, 20)
                 || status == CommandProgress::stoppedText(false, inDocument - 1, 20),
             qPrintable(status));
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
}

void TestBridgeGui::keyboardBackOnGridAfterCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << "insert";
    QTest::newRow("update of the document") << "document";
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("database saved") << "save";
}

void TestBridgeGui::keyboardBackOnGridAfterCommand()
{
    QFETCH(QString, command);
    openProject();
    QVERIFY(QTest::qWaitForWindowActive(QNMain));
    clickCell(QNMain->SG1, 2, 2);
    QCOMPARE(QApplication::focusWidget(), QNMain->SG1);
    if (command == QLatin1String("insert")) {
        run(&TQNMain::Action_Inserisci);
    } else if (command == QLatin1String("document")) {
        run(&TQNMain::Action_Inserisci);
        run(&TQNMain::Action_AggiornaInteroDocumento);
    } else if (command == QLatin1String("save")) {
        editCell(3, 4, QStringLiteral("61.00"));
        QNMain->Action_SalvaDatabase();
        QVERIFY(!DatabaseModified);
    } else {
        // A layout program that takes the script and never reports: the poll never ends.
        Shell::setRunner([](const QString &, const QStringList &) { return 0; });
        QNMain->Action_Inserisci();
        QVERIFY(QNMain->CommandRunning());
        QNMain->btnInterrompi->click();
    }
    QVERIFY(!QNMain->CommandRunning());
    QCOMPARE(QApplication::focusWidget(), QNMain->SG1);
    // The arrow keys move on from the cell at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QNMain->SG1->FocusedCell(), (GridCell{2, 3}));
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_3 r_4"));
}

void TestBridgeGui::lowerPanelKeepsItsTab_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("tab"); // the tab shown before, or "hidden"
    QTest::addColumn<bool>("developer"); // the developer tabs shown after the user's three
    QTest::addColumn<QString>("expected"); // the tab shown after, or "hidden"
    QTest::newRow("insert over the search results") << "insert" << "find" << false << "find";
    QTest::newRow("insert over the results list") << "insert" << "results" << false << "results";
    QTest::newRow("insert, panel hidden") << "insert" << "hidden" << false << "hidden";
    QTest::newRow("database saved over the messages") << "save" << "messages" << true << "messages";
    // The update lists a tag found nowhere and shows the messages; its second run
    // keeps them on show.
    QTest::newRow("missing tags listed by the update") << "document" << "find" << true << "messages";
}

void TestBridgeGui::lowerPanelKeepsItsTab()
{
    QFETCH(QString, command);
    QFETCH(QString, tab);
    QFETCH(bool, developer);
    QFETCH(QString, expected);
    openProject();
    for (QWidget *page : {QNMain->TabItemPrincipale, QNMain->TabItemSystem, QNMain->TabItemSlotInfo,
                          QNMain->TabItemInDesignInterface})
        TQNMain::SetTabItemVisible(page, developer);
    const std::map<QString, QAction *> items = {{QStringLiteral("find"), QNMain->mnuVisRicerca},
                                                {QStringLiteral("results"), QNMain->mnuVisRisultati},
                                                {QStringLiteral("messages"), QNMain->mnuVisMessaggi}};
    const std::map<QString, QWidget *> pages = {{QStringLiteral("find"), QNMain->TabItemRicerca},
                                                {QStringLiteral("results"), QNMain->TabItemRisultati},
                                                {QStringLiteral("messages"), QNMain->TabItemMessaggi}};
    if (tab != QLatin1String("hidden"))
        items.at(tab)->trigger();
    QCOMPARE(QNMain->PanelEngine->isVisible(), tab != QLatin1String("hidden"));
    if (command == QLatin1String("insert")) {
        run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    } else if (command == QLatin1String("save")) {
        editCell(3, 4, QStringLiteral("61.00"));
        QNMain->Action_SalvaDatabase();
    } else {
        standin({QStringLiteral("place"), QStringLiteral("text"), QStringLiteral("_1_prezzo_2_codice_3_zz1"),
                 QStringLiteral("1")});
        TestHooks::queueMessageAnswer(ansYes); // the confirmation
        TestHooks::queueMessageAnswer(ansNo);  // the not-found box, its box left unticked
        run(&TQNMain::Action_AggiornaInteroDocumento);
        QCOMPARE(QNMain->ListBoxMessaggi->count(), 1);
    }
    QVERIFY(!QNMain->CommandRunning());
    QCOMPARE(QNMain->PanelEngine->isVisible(), expected != QLatin1String("hidden"));
    if (expected != QLatin1String("hidden"))
        QCOMPARE(QNMain->TabControlEngine->currentWidget(), pages.at(expected));
    // The View menu names what a click on each item does.
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[expected == QLatin1String("find") ? 209 : 208]);
    QCOMPARE(QNMain->mnuVisRisultati->text(), UIText[expected == QLatin1String("results") ? 211 : 210]);
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[expected == QLatin1String("messages") ? 213 : 212]);
}

void TestBridgeGui::stopCancelsPollThatNeverEnds()
{
    openProject();
    // A layout program that takes the script and never reports.
    Shell::setRunner([](const QString &, const QStringList &) { return 0; });
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    QNMain->Action_Inserisci();
    QTest::qWait(30);
    QVERIFY(QNMain->CommandRunning());
    QVERIFY(!QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->PanelInterrompi->isVisible());
    QNMain->btnInterrompi->click();
    QVERIFY(!QNMain->CommandRunning());
    QVERIFY(!QNMain->TimerReadDone.isActive());
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->PanelKeys->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
    QVERIFY(placed().isEmpty());
    QCOMPARE(QNMain->LabelStatus->text(), CommandProgress::stoppedText(false, 0, 1));
}

void TestBridgeGui::logOfEarlierRunIsNotCounted()
{
    openProject();
    // The log of a long earlier run is still in the work folder when the next
    // command starts; the layout program has not written its own yet.
    QFile log(WorkPath + BridgeFiles::logName());
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("start\ninfo 1 a\ninfo 2 b\ninfo 3 c\ninfo 4 d\ninfo 5 e\n");
    log.close();
    QString progress, status;
    Shell::setRunner([&](const QString &, const QStringList &) {
        QNMain->TimerReadDoneTimer(); // a poll while osascript still works
        progress = QNMain->LabelProgress->text();
        status = QNMain->LabelStatus->text();
        QNMain->btnInterrompi->click();
        return 0;
    });
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    QNMain->Action_Inserisci();
    QCOMPARE(ItemCount, 1);
    QCOMPARE(progress, QStringLiteral("0/1"));
    QVERIFY(status != UIText[269]);
    QVERIFY(!QNMain->CommandRunning());
}

void TestBridgeGui::scriptNotHandedOverEndsCommand_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("readBack"); // the update of the whole document, else an insert
    QTest::addColumn<QString>("reason"); // a part of the reason shown
    for (const bool readBack : {false, true}) {
        const char *command = readBack ? "update of the document" : "insert";
        QTest::newRow(qPrintable(QStringLiteral("%1, no osascript").arg(command)))
            << "missing" << readBack << "osascript";
        QTest::newRow(qPrintable(QStringLiteral("%1, version outside the table").arg(command)))
            << "version" << readBack << "no \"tell application\" line";
        QTest::newRow(qPrintable(QStringLiteral("%1, layout program fails").arg(command)))
            << "broken" << readBack << "documents.json";
    }
}

void TestBridgeGui::scriptNotHandedOverEndsCommand()
{
    QFETCH(QString, cause);
    QFETCH(bool, readBack);
    QFETCH(QString, reason);
    openProject();
    const QByteArray oldPath = qgetenv("PATH");
    if (cause == QLatin1String("missing")) {
        qputenv("PATH", path(QStringLiteral("nothing-here")).toLocal8Bit());
    } else if (cause == QLatin1String("version")) {
        TheProject.Project_Indd_Version = QStringLiteral("CS5");
    } else {
        QFile store(QString::fromLocal8Bit(qgetenv("QUINDRO_STANDIN_DIR")) + QStringLiteral("/documents.json"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("not the layout program's state");
    }
    TestHooks::queueMessageAnswer(ansYes); // the confirmation of the whole-document update
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    if (readBack)
        QNMain->Action_AggiornaInteroDocumento();
    else
        QNMain->Action_Inserisci();
    qputenv("PATH", oldPath);
    // Nothing will ever report: the command has ended, as failed, without a Stop.
    QVERIFY(!QNMain->CommandRunning());
    QVERIFY(!QNMain->WaitingForFile());
    QVERIFY(!QNMain->TimerReadDone.isActive());
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->PanelKeys->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
    QCOMPARE(dataInMode(), readBack ? QStringLiteral("readalltags") : QStringLiteral("insert"));
    QCOMPARE(QNMain->LabelStatus->text(), ScriptRunResult::statusText());
    QVERIFY2(QNMain->LabelStatus->toolTip().contains(reason), qPrintable(QNMain->LabelStatus->toolTip()));
    const auto &messages = TestHooks::shownMessages();
    QCOMPARE(messages.size(), readBack ? 2 : 1);
    QCOMPARE(messages.last().title, UIText[251]);
    QCOMPARE(messages.last().kind, int(mkWarning));
    QVERIFY2(messages.last().text.contains(ShownText::Html(reason)), qPrintable(messages.last().text));
}

void TestBridgeGui::commandsStayOffWhileTagListIsAwaited_data()
{
    addReadBackCommandRows();
}

void TestBridgeGui::commandsStayOffWhileTagListIsAwaited()
{
    QFETCH(QString, command);
    openProject();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    standin({QStringLiteral("select"), QStringLiteral("_1_descrizione_2_codice_3_a1")});
    // Once the read phase has ended, the program still waits for the tag list to
    // settle: no other command may start meanwhile and take the list for its own.
    int seen = 0;
    bool toolsOn = false, menuOn = false, keysOn = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (QNMain->WaitingForFile() && !QNMain->CommandRunning()) {
            ++seen;
            toolsOn |= QNMain->ToolBarMain->isEnabled();
            menuOn |= QNMain->mnuModifica->menuAction()->isEnabled();
            keysOn |= QNMain->PanelKeys->isEnabled();
        }
    });
    watch.start(0);
    TestHooks::queueMessageAnswer(ansYes); // the confirmation of the whole-document update
    runReadBackCommand(command);
    QVERIFY(waitIdle());
    watch.stop();
    QVERIFY(seen > 0);
    QVERIFY(!toolsOn);
    QVERIFY(!menuOn);
    QVERIFY(!keysOn);
    // And they are given back when the command is over.
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->mnuModifica->menuAction()->isEnabled());
    QVERIFY(QNMain->PanelKeys->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
}

void TestBridgeGui::readRunWithoutTagListEndsWait()
{
    openProject();
    // A tag script that reports its success but wrote no tag list.
    QStringList calls;
    Shell::setRunner([&calls](const QString &program, const QStringList &) {
        calls << program;
        DoneFile::write(WorkPath + BridgeFiles::doneName(), QStringLiteral("OK"));
        return 0;
    });
    TestHooks::queueMessageAnswer(ansYes); // the confirmation
    QNMain->Action_AggiornaInteroDocumento();
    QCOMPARE(calls.size(), 1); // no second command
    QCOMPARE(dataInMode(), QStringLiteral("readalltags"));
    QVERIFY(!QNMain->CommandRunning());
    QVERIFY(!QNMain->WaitingForFile());
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(!QNMain->PanelInterrompi->isVisible());
    QCOMPARE(QNMain->LabelStatus->text(), TagList::missingText());
    const auto &messages = TestHooks::shownMessages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.last().title, UIText[251]);
    QVERIFY(messages.last().text.contains(TagList::missingText()));
}

void TestBridgeGui::cellBeingEditedIsSentAsTyped_data()
{
    QTest::addColumn<bool>("update"); // the cell was placed before and is updated
    QTest::newRow("insert") << false;
    QTest::newRow("update of the selection") << true;
}

// A price and a date typed the Italian way into a euro and a dd/mm/yyyy column: from
// the end of the edit the grid shows, and the layout document receives, the texts
// the workbook shows once saved, before the save and after it alike.
void TestBridgeGui::typedPriceAndDateSentAsSaved()
{
    const SystemLocale italian(QStringLiteral("it_IT"));
    const QString workbook = path(QStringLiteral("typed.xlsx"));
    const QString project = writeTestProject(path(QStringLiteral("typed.zuz")), {{workbook, "Listino", "Codice", "", ""}});
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QVERIFY(QTest::qWaitForWindowActive(QNMain));
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    const auto type = [G](int col, int row, const QString &text) {
        G->SelectCell(col, row);
        G->setFocus();
        QPointer<QLineEdit> editor = openCellEditor(G, col, row);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editor || !editor->isVisible());
    };
    type(1, 1, QStringLiteral("1.234,50"));
    type(2, 1, QStringLiteral("03/04/2027"));
    const QString price = QStringLiteral("1.234,50 \u20AC");
    const QString date = QStringLiteral("03/04/2027");
    QCOMPARE(G->Cells(1, 1), price);
    QCOMPARE(G->Cells(2, 1), date);
    QVERIFY(DatabaseModified);

    run(&TQNMain::Action_Inserisci, QStringLiteral("ci_2 cf_3 ri_2 rf_2"));
    const QStringList before = placed();
    QCOMPARE(before, (QStringList{"text|_1_prezzo_2_codice_3_t1|" + price + "|1|1",
                                  "text|_1_dal_2_codice_3_t1|" + date + "|2|1"}));

    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    QVERIFY(!DatabaseModified);
    QCOMPARE(G->Cells(1, 1), price);
    QCOMPARE(G->Cells(2, 1), date);
    run(&TQNMain::Action_AggiornaSelezione, QStringLiteral("ci_2 cf_3 ri_2 rf_2"));
    QCOMPARE(placed(), before);

    // The file holds the number and the date, shown so by a fresh reader.
    wb::Workbook check;
    QVERIFY(check.open(workbook));
    QCOMPARE(check.cellText(2, 2), price);
    QCOMPARE(check.cellText(2, 3), date);
    QCOMPARE(check.data().sheets[0].find(2, 2)->number, 1234.5);
    QCOMPARE(check.data().sheets[0].find(2, 3)->number, 46480.0); // 3 April 2027
}

// A date typed the Italian way into a column in the built-in short date, under an
// Italian system: it is 3 April, in the grid, in the layout document and in the file,
// before the save and after it.
void TestBridgeGui::typedShortDateReadInTheSystemsOrder()
{
    const SystemLocale italian(QStringLiteral("it_IT"));
    const QString workbook = path(QStringLiteral("typed_locale.xlsx"));
    const QString project
        = writeTestProject(path(QStringLiteral("typed_locale.zuz")), {{workbook, "Listino", "Codice", "", ""}});
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QVERIFY(QTest::qWaitForWindowActive(QNMain));
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    G->SelectCell(1, 1);
    G->setFocus();
    QPointer<QLineEdit> editor = openCellEditor(G, 1, 1);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("03/04/2027"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor || !editor->isVisible());
    QVERIFY(DatabaseModified);
    const QString shown = QStringLiteral("03/04/2027");
    QCOMPARE(G->Cells(1, 1), shown);

    run(&TQNMain::Action_Inserisci, QStringLiteral("c_2 r_2"));
    const QStringList before = placed();
    QCOMPARE(before, QStringList{"text|_1_consegna_2_codice_3_l1|" + shown});

    TestHooks::queueMessageAnswer(ansOk);
    QNMain->Action_SalvaDatabase();
    QVERIFY(!DatabaseModified);
    QCOMPARE(G->Cells(1, 1), shown);
    run(&TQNMain::Action_AggiornaSelezione, QStringLiteral("c_2 r_2"));
    QCOMPARE(placed(), before);

    // The file holds 3 April 2027 in the short date, shown so by a fresh reader.
    wb::Workbook check;
    check.setDisplayConventions(wb::DisplayConventions::fromLocale(QLocale(QStringLiteral("it_IT"))));
    QVERIFY(check.open(workbook));
    const wb::Cell *cell = check.data().sheets[0].find(2, 2);
    QVERIFY(cell);
    QCOMPARE(cell->number, 46480.0);
    QCOMPARE(check.data().formatCodeOfStyle(cell->style), wb::NumberFormat::builtinCode(14));
    QCOMPARE(check.cellText(2, 2), shown);
}

void TestBridgeGui::cellBeingEditedIsSentAsTyped()
{
    // The key of a command pressed while the cell's editor is still open: the text in
    // the editor is what reaches the layout document, and it is an edit to be saved.
    QFETCH(bool, update);
    openProject();
    QVERIFY(QTest::qWaitForWindowActive(QNMain));
    SheetGrid *G = QNMain->SG1;
    clickCell(G, 2, 1);
    QCOMPARE(QNMain->EditSelItem->text(), QStringLiteral("c_3 r_2"));
    if (update) {
        run(&TQNMain::Action_Inserisci);
        QCOMPARE(placed(), QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora"});
    }
    QNMain->SetGridEditing(true);
    QLineEdit *editor = openCellEditor(G, 2, 1);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Sedia Nora bis"));
    QVERIFY(!DatabaseModified);
    QCOMPARE(G->Cells(2, 1), QStringLiteral("Sedia Nora"));
    // The command's key typed into the editor, as the user does.
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_I, update ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QVERIFY(waitIdle());
    const QString expected = QStringLiteral("text|_1_descrizione_2_codice_3_a1|Sedia Nora bis");
    QCOMPARE(placed(), QStringList{expected});
    QCOMPARE(G->Cells(2, 1), QStringLiteral("Sedia Nora bis"));
    QVERIFY(DatabaseModified);
}

void TestBridgeGui::secondPressDuringCommandIsIgnored_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << "insert";
    QTest::newRow("update of the selection") << "update";
    QTest::newRow("update of the document") << "document";
}

void TestBridgeGui::secondPressDuringCommandIsIgnored()
{
    QFETCH(QString, command);
    openProject();
    void (TQNMain::*action)() = &TQNMain::Action_Inserisci;
    if (command == QLatin1String("update")) {
        run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
        action = &TQNMain::Action_AggiornaSelezione;
    } else if (command == QLatin1String("document")) {
        run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
        action = &TQNMain::Action_AggiornaInteroDocumento;
        TestHooks::queueMessageAnswer(ansYes);
        TestHooks::queueMessageAnswer(ansYes);
    }
    QStringList calls;
    recordRuns(calls);
    // The key pressed twice in a row: the second press arrives while the first
    // command is being prepared.
    bool second = false;
    QTimer::singleShot(0, QNMain, [&] {
        second = true;
        (QNMain->*action)();
    });
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    (QNMain->*action)();
    QVERIFY(waitIdle());
    QVERIFY(second);
    QCOMPARE(calls.size(), command == QLatin1String("document") ? 2 : 1);
    QCOMPARE(placed(), QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora"});
}

void TestBridgeGui::sheetLabelFixedWhenCommandStarts_data()
{
    QTest::addColumn<QString>("tagMethod");
    QTest::newRow("relative coordinates and sheet") << "CREF";
    QTest::newRow("absolute coordinates and sheet") << "CAEF";
}

void TestBridgeGui::sheetLabelFixedWhenCommandStarts()
{
    QFETCH(QString, tagMethod);
    const QString project = writeTestProject(path(QStringLiteral("cref.zuz")),
                                             {{path(QStringLiteral("catalog.xlsx")), "Arredo", "Codice", "Famiglia", "Immagine"},
                                              {path(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "", ""}},
                                             tagMethod, QStringLiteral("FAFA"), path(QStringLiteral("img")));
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QCOMPARE(frmProject->RitornaTAG(), tagMethod);
    // A long selection: the window answers while its command file is made, and the
    // user clicks another sheet meanwhile.
    const int rows = 30000;
    const int before = QNMain->SG1->RowCount();
    QNMain->SG1->SetRowCount(rows);
    // Rows of their own, so that the tags of CREF tell them apart.
    for (int r = before; r < rows; ++r)
        QNMain->SG1->SetCells(0, r, QStringLiteral("P%1").arg(r));
    QNMain->cbTest->setChecked(true); // the command file is all this looks at
    qsizetype switchedAt = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (switchedAt < 0 && QNMain->ListCommand.size() > 100) {
            switchedAt = QNMain->ListCommand.size();
            clickSheetTab(2);
        }
    });
    watch.start(0);
    QNMain->EditSelItem->setText(QStringLiteral("ci_3 cf_4 ri_2 rf_%1").arg(rows));
    QNMain->Action_Inserisci();
    watch.stop();
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    QVERIFY2(switchedAt > 0 && switchedAt < 7 * 2 * (rows - 1), qPrintable(QString::number(switchedAt)));
    CommandData data;
    QString error;
    QVERIFY2(CommandFile::read(WorkPath + BridgeFiles::dataInName(), &data, &error), qPrintable(error));
    QCOMPARE(data.items.size(), 2 * (rows - 1));
    for (const CommandItem &item : std::as_const(data.items))
        QVERIFY2(item.tag && item.tag->startsWith(QStringLiteral("arredo_1_")), qPrintable(item.tag.value_or(QString())));
}

void TestBridgeGui::activityIndicatorWhileLayoutProgramWorks()
{
    openProject();
    const QRect statusLine = QNMain->LabelStatus->geometry();
    QVERIFY(QNMain->AniIndicator1->isHidden());
    // A layout program that takes the script and does not report yet.
    Shell::setRunner([](const QString &, const QStringList &) { return 0; });
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    QNMain->Action_Inserisci();
    QVERIFY(QNMain->CommandRunning());
    QVERIFY(QNMain->AniIndicator1->isVisible());
    QCOMPARE(QNMain->AniIndicator1->maximum(), 0); // busy, whatever the count
    // The status line starts after it.
    QVERIFY(QNMain->LabelStatus->x() >= QNMain->AniIndicator1->geometry().right());
    // ... and as far as its text needs, short of the separator and the coordinates.
    QVERIFY(QNMain->LabelStatus->geometry().right() < QNMain->Line1->x());
    QVERIFY(QNMain->Line1->geometry().right() < QNMain->HTMLGeneralCoord->x());
    QNMain->btnInterrompi->click();
    QVERIFY(QNMain->AniIndicator1->isHidden());
    QCOMPARE(QNMain->LabelStatus->x(), statusLine.x());

    // A run that ends by itself puts it away too.
    Shell::resetRunner();
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    QVERIFY(QNMain->AniIndicator1->isHidden());
    QCOMPARE(QNMain->LabelStatus->x(), statusLine.x());
}

void TestBridgeGui::closeDuringCommandKeepsEdits()
{
    openProject();
    editCell(3, 4, QStringLiteral("61.00"));
    QVERIFY(DatabaseModified);
    // A layout program that takes the script and does not report yet.
    Shell::setRunner([](const QString &, const QStringList &) { return 0; });
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    QNMain->Action_Inserisci();
    QVERIFY(QNMain->CommandRunning());
    // The window's close: the program says why it stays open, and nothing is lost.
    QVERIFY(!QNMain->close());
    QVERIFY(QNMain->isVisible());
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[255]);
    QVERIFY(DatabaseModified);
    QCOMPARE(QNMain->SG1->Cells(3, 4), QStringLiteral("61.00"));
    QVERIFY(QNMain->CommandRunning());
    QNMain->btnInterrompi->click();
    QVERIFY(!QNMain->CommandRunning());
}

void TestBridgeGui::testBoxStopsBeforeScriptAndSendResends()
{
    openProject();
    QStringList calls;
    recordRuns(calls);
    QFile::remove(WorkPath + BridgeFiles::tagConfigName());
    QFile::remove(WorkPath + BridgeFiles::tagRunScriptName());
    QNMain->cbTest->setChecked(true);
    QNMain->EditSelItem->setText(QStringLiteral("c_3 r_2"));
    QNMain->Action_Inserisci();
    QVERIFY(!QNMain->CommandRunning());
    QVERIFY(calls.isEmpty());
    QVERIFY(QFile::exists(WorkPath + BridgeFiles::tagConfigName()));
    QVERIFY(!QFile::exists(WorkPath + BridgeFiles::tagRunScriptName()));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[290]);

    // The send key runs the command file already written.
    QNMain->cbTest->setChecked(false);
    QNMain->btnInvia->click();
    QVERIFY(waitIdle());
    QCOMPARE(calls, QStringList{"osascript|" + WorkPath + BridgeFiles::tagRunScriptName()});
    QCOMPARE(placed(), QStringList{"text|_1_descrizione_2_codice_3_a1|Sedia Nora"});
}

void TestBridgeGui::spokenMessageWhenAsked()
{
    openProject();
    QStringList calls;
    recordRuns(calls);
    // A speech program of the test's own, first on PATH.
    const QString bin = path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QFile speech(bin + QStringLiteral("/espeak-ng"));
    QVERIFY(speech.open(QIODevice::WriteOnly));
    speech.write("#!/bin/sh\nexit 0\n");
    speech.close();
    speech.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    frmConfig->CBVocalMessages->setChecked(true);
    run(&TQNMain::Action_Inserisci, QStringLiteral("c_3 r_2"));
    qputenv("PATH", oldPath);
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.at(0).startsWith(QStringLiteral("osascript|")));
    QCOMPARE(calls.at(1), QStringLiteral("espeak-ng|Command start"));
}

QTEST_MAIN(TestBridgeGui)
#include "tst_bridgegui.moc"
