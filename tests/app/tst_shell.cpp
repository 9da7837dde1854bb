#include "Clock.h"
#include "ElidedLabel.h"
#include "Language.h"
#include "Program.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "Shell.h"
#include "TQNMain.h"
#include "TestHome.h"
#include "TestHooks.h"
#include "TfrmSplash.h"
#include "ToolKey.h"
#include "Vars.h"
#include "projects/config/ColorCircle.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void setMenus();
    void setAllMenus();
    void hideItemsOfTheApplicationMenu();
    void hoverShowsHintAndColours();
    void hintTimerHidesHint();
    void toolPanelToggle();
    void toolPanelHidesRightFloatingPreview();
    void developerMode_data();
    void developerMode();
    void manualFollowsLanguage_data();
    void manualFollowsLanguage();
    void supportFollowsPreferenceButtons();
    void desktopOpenFailureIsReported_data();
    void desktopOpenFailureIsReported();
    void narrowWindowHidesStatus();
    void longStatusIsElided();
    void menuTextsFollowLanguage();
    void aboutWindowDoesNotDetect();
    void noticeLineFollowsLanguage_data();
    void noticeLineFollowsLanguage();
    void splashCannotBeClosedByTheUser();
    void aboutWindowClosesWithEsc();
    void aboutLabelOpensTheMakersPage();
    void everyControlBelongsToAWindow();

private:
    QTemporaryDir m_home;
    QList<QStringList> m_shell;
    int m_exitCode = 0; // what the recorded programs answer
};

void TestShell::initTestCase()
{
    useTestHome(m_home.path());
    Clock::setScale(1000);
    Shell::setRunner([this](const QString &program, const QStringList &args) {
        m_shell.append(QStringList{program} + args);
        return m_exitCode;
    });
    SetExecutableFolder(m_home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    QVERIFY(CreateForms({QStringLiteral("Quindro")}));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
}

void TestShell::cleanupTestCase()
{
    DestroyForms();
    Shell::resetRunner();
}

void TestShell::init()
{
    TestHooks::clear();
    m_shell.clear();
    m_exitCode = 0;
}

void TestShell::setMenus()
{
    QNMain->SetMenus(true);
    QVERIFY(QNMain->mnuInserisci->isEnabled());
    QVERIFY(QNMain->popAggiornaDocumento->isEnabled());
    QNMain->SetMenus(false);
    for (QAction *a : {QNMain->mnuSalvaProgetto, QNMain->mnuInserisci, QNMain->mnuTrova, QNMain->mnuVisMessaggi,
                       QNMain->popAggiornaDocumento, QNMain->mnuInDesignFiles->menuAction()})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    // Close has nothing to close while no project is named; one whose opening stopped
    // early can be abandoned.
    QVERIFY(ProjectFileName.isEmpty());
    QVERIFY(!QNMain->mnuChiudiProgetto->isEnabled());
    ProjectFileName = QStringLiteral("stopped early.zuz");
    QNMain->SetMenus(false);
    QVERIFY(QNMain->mnuChiudiProgetto->isEnabled());
    ProjectFileName.clear();
    QNMain->SetMenus(true);
    QVERIFY(QNMain->mnuChiudiProgetto->isEnabled());
    // Items SetMenus does not own keep their state.
    QVERIFY(QNMain->popInserisci->isEnabled());
    QVERIFY(QNMain->mnuNuovoProgetto->isEnabled());
}

void TestShell::setAllMenus()
{
    QNMain->SetAllMenus(false);
    QVERIFY(!QNMain->mnuFile->menuAction()->isEnabled());
    QVERIFY(!QNMain->mnuPreferenze->isEnabled());
    QVERIFY(!QNMain->TabControlEngine->isTabEnabled(QNMain->TabControlEngine->indexOf(QNMain->TabItemRicerca)));
    QVERIFY(QNMain->mnuAiuti->menuAction()->isEnabled());
    QVERIFY(QNMain->mnuInfo->isEnabled());
    QNMain->SetAllMenus(true);
    QVERIFY(QNMain->mnuFile->menuAction()->isEnabled());
    QVERIFY(QNMain->TabControlEngine->isTabEnabled(QNMain->TabControlEngine->indexOf(QNMain->TabItemMessaggi)));
}

void TestShell::hideItemsOfTheApplicationMenu()
{
    // "Hide Quindro" minimises the window; "Hide all" (the other applications) is the
    // macOS desktop's own: shown, but not offered as an item that does nothing.
    QVERIFY(QNMain->mnuHide->isVisible());
    QVERIFY(QNMain->mnuHide->isEnabled());
    QVERIFY(QNMain->mnuHideOthers->isVisible());
#ifdef Q_OS_MACOS
    QVERIFY(QNMain->mnuHideOthers->isEnabled());
#else
    QVERIFY(!QNMain->mnuHideOthers->isEnabled());
#endif
    QNMain->mnuHide->trigger();
    QTRY_VERIFY(QNMain->isMinimized() || QNMain->windowState().testFlag(Qt::WindowMinimized));
    QNMain->showNormal();
}

void TestShell::hoverShowsHintAndColours()
{
    ToolKey *key = QNMain->RctCerca;
    UIText[229] = QStringLiteral("Find");
    frmConfig->CircleBoxFill->setFill(0x0A00FF00);
    Q_EMIT key->mouseMoved();
    QCOMPARE(key->fill().rgba(), 0x0A00FF00u);
    QCOMPARE(key->stroke().rgba(), frmConfig->CircleBoxStroke->fill());
    QVERIFY(QNMain->RectangleHint->isVisible());
    QVERIFY(QNMain->RectangleHintShadow->isVisible());
    QCOMPARE(QNMain->LabelHint->text(), UIText[229]);
    QCOMPARE(QNMain->RectangleHint->x(), key->x() + key->width() / 2 + 3);
    QCOMPARE(QNMain->RectangleHintShadow->x(), QNMain->RectangleHint->x() + 3);
    QCOMPARE(QNMain->RectangleHint->width(), QNMain->LabelHint->width() + 6);
    Q_EMIT key->mouseLeft();
    QCOMPARE(key->fill().alpha(), 0);
    QCOMPARE(key->stroke().alpha(), 0);
    QVERIFY(!QNMain->RectangleHint->isVisible());
    QVERIFY(!QNMain->TimerHint.isActive());
}

void TestShell::hintTimerHidesHint()
{
    QNMain->ShowTheHint(QNMain->RctInserisci, QStringLiteral("Insert selection"));
    QVERIFY(QNMain->TimerHint.isActive());
    const int remaining = QNMain->TimerHint.remainingTime();
    QNMain->ShowTheHint(QNMain->RctInserisci, QStringLiteral("again"));
    QVERIFY(QNMain->TimerHint.remainingTime() <= remaining); // not restarted
    QTRY_VERIFY(!QNMain->RectangleHint->isVisible());
    QVERIFY(!QNMain->TimerHint.isActive());
}

void TestShell::toolPanelToggle()
{
    const bool before = QNMain->PanelKeys->isVisible();
    QNMain->Action_ToolPanelShowHide();
    QCOMPARE(QNMain->PanelKeys->isVisible(), !before);
    QCOMPARE(QNMain->Splitter3->isVisible(), !before);
    QCOMPARE(QNMain->mnuPannelloLateraleAnteprimaImmagini->text(), UIText[before ? 206 : 207]);
    // The key, a picture alone, says what it does as the menu item does.
    QCOMPARE(QNMain->RctToolPanelShowHide->toolTip(), UIText[before ? 206 : 207]);
    QNMain->Action_ToolPanelShowHide();
    QCOMPARE(QNMain->PanelKeys->isVisible(), before);
    QCOMPARE(QNMain->mnuPannelloLateraleAnteprimaImmagini->text(), UIText[before ? 207 : 206]);
    QCOMPARE(QNMain->RctToolPanelShowHide->toolTip(), UIText[before ? 207 : 206]);
    QVERIFY(!QNMain->AniIndicatorMain->isVisible());
}

void TestShell::toolPanelHidesRightFloatingPreview()
{
    if (QNMain->PanelKeys->isVisible())
        QNMain->Action_ToolPanelShowHide();
    QNMain->rbFloatingRU->setChecked(true);
    QNMain->PanelFloating->show();
    QNMain->Action_ToolPanelShowHide();
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QNMain->Action_ToolPanelShowHide();
    QNMain->rbFloatingLU->setChecked(true);
    QNMain->PanelFloating->show();
    QNMain->Action_ToolPanelShowHide();
    QVERIFY(QNMain->PanelFloating->isVisible());
    QNMain->Action_ToolPanelShowHide();
    QNMain->PanelFloating->hide();
}

void TestShell::developerMode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shown");
    QTest::newRow("wrong") << "648" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("right") << "649" << true;
}

void TestShell::developerMode()
{
    QFETCH(QString, code);
    QFETCH(bool, shown);
    TestHooks::queueInput(code);
    QTest::mouseDClick(QNMain->Line1, Qt::LeftButton);
    QCOMPARE(TQNMain::TabItemVisible(QNMain->TabItemSystem), shown);
    QCOMPARE(TQNMain::TabItemVisible(QNMain->TabItemPrincipale), shown);
    if (shown) { // stays on; hide again for the other rows
        for (QWidget *tab : {QNMain->TabItemPrincipale, QNMain->TabItemSystem, QNMain->TabItemSlotInfo,
                             QNMain->TabItemInDesignInterface})
            TQNMain::SetTabItemVisible(tab, false);
    }
}

void TestShell::manualFollowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    QTest::newRow("IT") << "IT" << "Quindro_IT.pdf";
    QTest::newRow("EN") << "EN" << "Quindro_EN.pdf";
    QTest::newRow("FR") << "FR" << "Quindro_EN.pdf";
    QTest::newRow("it lower") << "it" << "Quindro_EN.pdf";
}

void TestShell::manualFollowsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, file);
    UILanguage = language;
    // The bundle's manual is there, as it is in the program's own bundle.
    const QString manual = ExePath + QStringLiteral("../Resources/Help/") + file;
    QVERIFY(QDir().mkpath(ExePath));
    QVERIFY(QDir().mkpath(QFileInfo(manual).absolutePath()));
    QFile f(manual);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QNMain->mnuManuale->trigger();
    QCOMPARE(m_shell.size(), 1);
    QCOMPARE(m_shell[0].size(), 2); // the program and one argument: the path as itself
    QCOMPARE(m_shell[0][1], ExePath + QStringLiteral("../Resources/Help/") + file);
}

void TestShell::supportFollowsPreferenceButtons()
{
    UILanguage = QStringLiteral("IT");
    frmConfig->rbLanguageEng->setChecked(true);
    QNMain->mnuAssistenza->trigger();
    frmConfig->rbLanguageIta->setChecked(true);
    QNMain->mnuAssistenza->trigger();
    QCOMPARE(m_shell.size(), 2);
    QCOMPARE(m_shell[0].last(), TQNMain::SupportPageEN);
    QCOMPARE(m_shell[1].last(), TQNMain::SupportPageIT);
}

void TestShell::desktopOpenFailureIsReported_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode"); // -1: the opener could not start; -2: the file is not there
    QTest::addColumn<int>("failure"); // what the box says failed; -1: no box
    using Id = ProgramTextId;
    for (const auto &[code, what] : {std::pair{0, "opened"}, {3, "nothing opens it"}, {-1, "no opener"},
                                     {4, "the opener failed"}, {-2, "missing"}}) {
        const auto failure = [code](Id noProgram) {
            return code == 0 ? -1
                : code == 4  ? int(Id::HandOverOpenerFailed)
                : code == -2 ? int(Id::HandOverFileMissing)
                             : int(noProgram);
        };
        QTest::addRow("manual, %s", what) << "manual" << code << failure(Id::HandOverNoProgramForType);
        if (code != -2)
            QTest::addRow("support page, %s", what) << "support" << code << failure(Id::HandOverNoBrowser);
        QTest::addRow("workbook, %s", what) << "workbook" << code << failure(Id::HandOverNoProgramForType);
        QTest::addRow("workbook shown, %s", what) << "reveal" << code << failure(Id::HandOverNoFileManager);
    }
}

// A hand-over that fails says what failed (no program for that kind of file, no
// file manager, no browser, the file gone) and where the file is, its path
// written plainly; it never blames the file itself.
void TestShell::desktopOpenFailureIsReported()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(int, failure);
    UILanguage = QStringLiteral("EN");
    frmConfig->rbLanguageEng->setChecked(true);
    const QString manual = ExePath + QStringLiteral("../Resources/Help/Quindro_EN.pdf");
    const QString workbook = m_home.filePath(QStringLiteral("Listino <2026>.xlsx"));
    QVERIFY(QDir().mkpath(ExePath));
    QVERIFY(QDir().mkpath(QFileInfo(manual).absolutePath()));
    for (const QString &file : {manual, workbook}) {
        QFile::remove(file);
        QFile f(file);
        if (exitCode != -2)
            QVERIFY(f.open(QIODevice::WriteOnly));
    }
    DBNames[1] = workbook;
    QNMain->General_ActiveDBFileIndex = 1;
    m_exitCode = exitCode;
    TestHooks::setAutoAnswer(ansOk);
    QString target = workbook;
    QString extension = QStringLiteral(".xlsx");
    if (command == QLatin1String("manual")) {
        QNMain->Action_ManualeDiQuindro();
        target = manual;
        extension = QStringLiteral(".pdf");
    } else if (command == QLatin1String("support")) {
        QNMain->Action_AssistenzaSupporto();
        target = TQNMain::SupportPageEN;
    } else if (command == QLatin1String("workbook")) {
        QNMain->Action_ApriDocumento();
    } else {
        QNMain->Action_RivelaDocumento();
    }
    DBNames[1].clear();
    // A file that is not there is not handed over.
    QCOMPARE(m_shell.size(), exitCode == -2 ? 0 : 1);
    const auto &shown = TestHooks::shownMessages();
    if (failure < 0) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, int(mkError));
    QCOMPARE(shown.first().title, UIText[251]);
    // The path as the user reads it: the real place, no "MacOS/..".
    const QString plain = QDir::toNativeSeparators(
        exitCode == -2 ? QDir::cleanPath(target) : QFileInfo(target).canonicalFilePath());
    QVERIFY(!plain.contains(QLatin1String("..")));
    const auto id = ProgramTextId(failure);
    QString said;
    if (id == ProgramTextId::HandOverFileMissing)
        said = ProgramText(id, plain);
    else if (id == ProgramTextId::HandOverOpenerFailed)
        said = ProgramText(id, QStringLiteral("xdg-open"), exitCode);
    else if (id == ProgramTextId::HandOverNoProgramForType)
        said = ProgramText(id, extension);
    else
        said = ProgramText(id);
    if (id != ProgramTextId::HandOverFileMissing) {
        said += QStringLiteral("\n\n")
            + (command == QLatin1String("support") ? ProgramText(ProgramTextId::HandOverAddressIs, target)
                                                   : ProgramText(ProgramTextId::HandOverFileAt, plain));
    }
    QCOMPARE(shown.first().text, QStringLiteral("<br><br>") + HtmlText(said).replace(u'\n', QStringLiteral("<br>")));
}

void TestShell::narrowWindowHidesStatus()
{
    const QSize before = QNMain->size();
    QNMain->resize(300, 600);
    QTRY_VERIFY(!QNMain->LabelStatus->isVisible());
    QVERIFY(!QNMain->Line1->isVisible());
    QVERIFY(!QNMain->HTMLGeneralCoord->isVisible());
    QNMain->resize(1200, 700);
    QTRY_VERIFY(QNMain->LabelStatus->isVisible());
    QVERIFY(QNMain->Line1->isVisible());
    QNMain->resize(before);
}

void TestShell::longStatusIsElided()
{
    auto *status = qobject_cast<ElidedLabel *>(QNMain->LabelStatus);
    QVERIFY(status);
    const QString whole = QStringLiteral("The file Catalogo autunno inverno 2026.xlsx has been saved.");
    status->setText(whole);
    status->setToolTip(QString());
    QCOMPARE(status->text(), whole);
    const QString shown = status->DisplayedText();
    QVERIFY2(shown.endsWith(QStringLiteral("...")), qPrintable(shown));
    QVERIFY(whole.startsWith(shown.chopped(3)));
    QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->contentsRect().width());
    QCOMPARE(status->ToolTipText(), whole);
    // A reason set as the tip follows the whole text.
    status->setToolTip(QStringLiteral("Disk full"));
    QCOMPARE(status->ToolTipText(), whole + QStringLiteral("\nDisk full"));
    // A text that fits is drawn whole, with its own tip only.
    status->setText(QStringLiteral("Ready"));
    QCOMPARE(status->DisplayedText(), QStringLiteral("Ready"));
    QCOMPARE(status->ToolTipText(), QStringLiteral("Disk full"));
    // The elided form is what the label paints.
    status->setText(whole);
    status->setToolTip(QString());
    QImage painted(status->size(), QImage::Format_ARGB32);
    painted.fill(Qt::white);
    status->render(&painted);
    QLabel reference;
    reference.setFont(status->font());
    reference.setText(shown);
    reference.resize(status->size());
    reference.setAlignment(status->alignment());
    QImage expected(status->size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    reference.render(&expected);
    QCOMPARE(painted, expected);
}

void TestShell::menuTextsFollowLanguage()
{
    UILanguage = QStringLiteral("EN");
    QNMain->SetTheLanguage();
    QCOMPARE(QNMain->mnuNuovoProgetto->text(), UIText[173]);
    QCOMPARE(QNMain->popInserisci->text(), QNMain->mnuInserisci->text());
    QCOMPARE(QNMain->mnuDatabase->title(), QStringLiteral("Database"));
    if (!UIText[173].isEmpty()) {
        QCOMPARE(QNMain->mnuNuovoProgetto->text(), QStringLiteral("New project"));
        UILanguage = QStringLiteral("IT");
        QNMain->SetTheLanguage();
        QCOMPARE(QNMain->mnuNuovoProgetto->text(), QStringLiteral("Nuovo progetto"));
    }
}

void TestShell::aboutWindowDoesNotDetect()
{
    bool detected = false;
    frmSplash->SetInDesign = [&] { detected = true; };
    TestHooks::queueDialog({true, {}});
    QNMain->mnuInfo->trigger();
    QVERIFY(!detected);
    QVERIFY(!frmSplash->IsSplash);
    QVERIFY(frmSplash->LabelStatus->text().isEmpty());
    QVERIFY(!frmSplash->TimerSplash.isActive());
    frmSplash->SetInDesign = nullptr;
}

void TestShell::noticeLineFollowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notice");
    QTest::newRow("Italian") << u"IT"_qs << u"Cataloghi dalle cartelle di lavoro, aggiornati."_qs;
    QTest::newRow("English") << u"EN"_qs << u"Catalogues from workbooks, kept up to date."_qs;
}

// The notice line is the program's own wording, in the interface's language, and
// fits its label.
void TestShell::noticeLineFollowsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, notice);
    UILanguage = language;
    QNMain->SetTheLanguage();
    TestHooks::queueDialog({true, {}});
    QNMain->mnuInfo->trigger();
    QCOMPARE(frmSplash->LabelOrvel->text(), notice);
    QVERIFY(frmSplash->LabelOrvel->fontMetrics().horizontalAdvance(notice) <= frmSplash->LabelOrvel->width());
    UILanguage = QStringLiteral("IT");
    QNMain->SetTheLanguage();
}

void TestShell::everyControlBelongsToAWindow()
{
    // A control built without a parent would never show and never be freed.
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->parentWidget() || (w->isWindow() && w->inherits("QDialog")))
            continue;
        QVERIFY2(w == QNMain || w->inherits("QMenu") || w->inherits("QDialog"),
                 qPrintable(QStringLiteral("orphan control %1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()))));
    }
}

void TestShell::splashCannotBeClosedByTheUser()
{
    bool acted = false;
    bool afterEsc = false;
    bool afterCloseRequest = false;
    bool afterClose = false;
    frmSplash->SetInDesign = [&] {
        // Once the splash's modal loop runs, the user tries to close it.
        QMetaObject::invokeMethod(
            frmSplash,
            [&] {
                QTest::keyClick(frmSplash, Qt::Key_Escape);
                afterEsc = frmSplash->isVisible();
                QVERIFY(frmSplash->windowHandle());
                frmSplash->windowHandle()->close(); // the window system's close request
                afterCloseRequest = frmSplash->isVisible();
                frmSplash->close();
                afterClose = frmSplash->isVisible();
                acted = true;
            },
            Qt::QueuedConnection);
    };
    frmSplash->IsSplash = true;
    frmSplash->ShowModal(); // returns when the splash closes itself
    frmSplash->SetInDesign = nullptr;
    QVERIFY(acted);
    QVERIFY2(afterEsc, "Esc closed the splash");
    QVERIFY2(afterCloseRequest, "the close request closed the splash");
    QVERIFY2(afterClose, "close() closed the splash");
    // It closed itself, through its timer.
    QCOMPARE(frmSplash->LabelStatus->text(), UIText[2]);
    QVERIFY(!frmSplash->isVisible());
    // The notice line fits its label.
    QVERIFY(frmSplash->LabelOrvel->fontMetrics().horizontalAdvance(frmSplash->LabelOrvel->text())
            <= frmSplash->LabelOrvel->width());
}

void TestShell::aboutWindowClosesWithEsc()
{
    bool stillOpen = true;
    QMetaObject::invokeMethod(
        frmSplash,
        [&] {
            QTest::keyClick(frmSplash, Qt::Key_Escape);
            stillOpen = frmSplash->isVisible();
            if (stillOpen)
                frmSplash->done(QDialog::Rejected); // end the test's wait, the check below fails
        },
        Qt::QueuedConnection);
    QNMain->mnuInfo->trigger();
    QVERIFY(!frmSplash->IsSplash);
    QVERIFY2(!stillOpen, "Esc did not close the About window");
    QVERIFY(frmSplash->LabelStatus->text().isEmpty());
}

void TestShell::aboutLabelOpensTheMakersPage()
{
    TestHooks::queueDialog({true, {}});
    QNMain->mnuInfo->trigger();
    m_shell.clear();
    QTest::mouseClick(frmSplash->LabelQuindro, Qt::LeftButton);
    QCOMPARE(m_shell.size(), 1);
    QCOMPARE(m_shell[0].last(), QStringLiteral("https://www.orvel.it"));
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
