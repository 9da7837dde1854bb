// The tools script from the main window, end to end through the stand-in
// "osascript" of the bundle: the document items of the File menu open a project's
// layout document, the developer key asks for the script's version.
#include "BridgeFiles.h"
#include "Clock.h"
#include "GuiTest.h"
#include "Language.h"
#include "LineListFile.h"
#include "Program.h"
#include "QNMessage.h"
#include "ScriptRunResult.h"
#include "Shell.h"
#include "StandinTest.h"
#include "TQNMain.h"
#include "SystemReason.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "ToolsScriptRun.h"
#include "Vars.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Drives the main window's layout-document menu items, version key and command sending, and checks
// what reaches osascript and what is written to the work folder. Before each test, init builds a
// fresh temporary folder with three layout documents and shows the main window. It also has the
// osascript in the bundle install a layout program and open "Catalogo.indd". Most tests then load
// a project listing those documents and swap the shell runner with recordRuns, so every program
// run is logged in m_calls. Tests assert on those calls, the written files, the status line, shown
// messages and which document osascript reports as active. cleanup restores the runner and
// destroys the forms.
class TestBridgeTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void menuListsTheDocuments();
    void documentItemOpensDocument_data();
    void documentItemOpensDocument();
    void testBoxWritesOnlyTheConfiguration();
    void versionReportShowsStandinVersion();
    void missingDocumentIsReportedByTheLayoutProgram();
    void unwritableConfigurationSendsNothing();
    void unwritableCommandFileSaysWhy();
    void unwritableTagFileSendsNothing_data();
    void unwritableTagFileSendsNothing();
    void missingLayoutProgramIsReported();
    void spokenMessageWhenAsked();

private:
    // Paths inside this test's temporary folder, which init replaces for every test.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void openProject();
    QStringList standin(const QStringList &arguments);
    QString activeDocument();
    // Runs programs as the program does, each recorded as its file name and
    // arguments joined by "|".
    void recordRuns();

    // Reassigned in init, so the previous test's folder is released and removed before the next
    // one is made.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Order matters: menu item i opens m_documents[i - 1], for i from 1 to 3.
    QStringList m_documents;
    // Filled only while recordRuns' runner is installed, and cleared in init.
    QStringList m_calls;
};

void TestBridgeTools::initTestCase()
{
    // Runs once; every test relies on this osascript being the one found on PATH.
    QVERIFY2(putStandinOnPath(), "the stand-in osascript is built");
}

void TestBridgeTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    useTestFolders(m_dir->path());
    prepareGuiTest();
    m_calls.clear();
    QVERIFY(copyWorkspaceFixtures(m_dir->path()));
    // Three layout documents; names with blanks and XML characters reach the script as they are.
    QVERIFY(QDir().mkpath(path(QStringLiteral("layout"))));
    // The first name has only blanks; the second and third carry "&", "<", ">" and quotation
    // marks.
    m_documents = QStringList{path(QStringLiteral("layout/Catalogo 2027.indd")),
                              path(QStringLiteral("layout/Listino & <prezzi>.indd")),
                              path(QStringLiteral("layout/Tessili \"2027\".indd"))};
    for (const QString &document : std::as_const(m_documents)) {
        // Opening for writing creates an empty file, closed when the QFile leaves scope; the tests
        // only need the path to exist.
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SetExecutableFolder(bundleMacOS());
    QVERIFY(CreateForms({QStringLiteral("Quindro")}));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
    // The version given here is the one the run script is expected to name in
    // documentItemOpensDocument.
    standin({QStringLiteral("install"), path(QStringLiteral("Applications")), QStringLiteral("2021")});
    // Makes "Catalogo.indd" active, so a test that finds it still active knows no other document
    // was opened.
    standin({QStringLiteral("open"), QStringLiteral("Catalogo.indd")});
    QCOMPARE(activeDocument(), QStringLiteral("Catalogo.indd"));
    // Drops messages shown during setup, so each test counts only its own.
    TestHooks::shownMessages().clear();
}

void TestBridgeTools::cleanup()
{
    // Removes recordRuns' runner, whose lambda captures this test object.
    Shell::resetRunner();
    DestroyForms();
    TestHooks::clear();
}

void TestBridgeTools::openProject()
{
    // One sheet, "Arredo", read from catalog.xlsx, with m_documents as the project's layout
    // documents; these become the File menu items.
    const QString project = writeTestProject(path(QStringLiteral("test.zuz")),
                                             {{path(QStringLiteral("catalog.xlsx")), "Arredo", "Codice", "Famiglia", "Immagine"}},
                                             QStringLiteral("CR"), QStringLiteral("FAFA"), QString(), m_documents);
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    // Loading may show messages; cleared so the tests see only those from their own action.
    TestHooks::shownMessages().clear();
}

QStringList TestBridgeTools::standin(const QStringList &arguments)
{
    // Runs the bundle's osascript with "--standin" before the given arguments, waits up to ten
    // seconds and returns its output lines with empty lines dropped.
    QProcess p;
    p.start(bundleMacOS() + QStringLiteral("/osascript"), QStringList{QStringLiteral("--standin")} + arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TestBridgeTools::activeDocument()
{
    for (const QString &line : standin({QStringLiteral("documents")})) {
        // The "documents" listing marks the active document with "* " and others with "+ "; with
        // none marked, an empty string is returned.
        if (line.startsWith(QLatin1String("* ")))
            return line.mid(2);
    }
    return {};
}

void TestBridgeTools::recordRuns()
{
    Shell::setRunner([this](const QString &program, const QStringList &arguments) {
        // Every run is recorded before anything else, e.g. "osascript|<WorkPath><run script
        // name>".
        m_calls << QFileInfo(program).fileName() + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        // Only osascript is really started; any other program counts as run with exit code 0.
        if (QFileInfo(program).fileName() != QLatin1String("osascript"))
            return 0;
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(10000);
        return p.exitCode();
    });
}

void TestBridgeTools::menuListsTheDocuments()
{
    openProject();
    // Ten item slots exist from index 1; only as many are visible as the project lists documents,
    // here three.
    QVERIFY(QNMain->mnuInDesignFiles->menuAction()->isEnabled());
    for (int i = 1; i <= 10; ++i) {
        const QAction *item = QNMain->mnuInddFile[size_t(i)];
        QCOMPARE(item->isVisible(), i <= 3);
        if (i <= 3) {
            // The caption shows the path as it is: an "&" is no keyboard accelerator.
            QCOMPARE(item->text(), QString(m_documents[i - 1]).replace(QLatin1Char('&'), QStringLiteral("&&")));
            QCOMPARE(item->data().toString(), m_documents[i - 1]);
        }
    }
}

void TestBridgeTools::documentItemOpensDocument_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("first") << 1;
    QTest::newRow("XML characters") << 2;
    QTest::newRow("quotation marks") << 3;
}

void TestBridgeTools::documentItemOpensDocument()
{
    QFETCH(int, item);
    openProject();
    recordRuns();
    QNMain->mnuInddFile[size_t(item)]->trigger();
    const QString document = m_documents[item - 1];

    // The layout program has the document open, and it is the active one.
    QCOMPARE(activeDocument(), document);
    // Catalogo.indd stays open, just no longer active.
    QVERIFY(standin({QStringLiteral("documents")}).contains(QStringLiteral("+ Catalogo.indd")));
    // Exactly one run: osascript given the run script's path as its only argument.
    QCOMPARE(m_calls, QStringList{QStringLiteral("osascript|") + WorkPath + BridgeFiles::toolsRunScriptName()});

    QStringList config;
    QVERIFY(LineListFile::load(WorkPath + BridgeFiles::toolsConfigName(), config));
    // Index 2 holds processing type 1 here; the version report writes 0.
    QCOMPARE(config.size(), 6);
    QCOMPARE(config.at(2), QStringLiteral("  <TipoElaborazione>1</TipoElaborazione>"));
    // For items 2 and 3 only the prefix is checked; this test does not fix how their special
    // characters appear.
    if (item == 1)
        QCOMPARE(config.at(3), QStringLiteral("  <FileIndd>") + document + QStringLiteral("</FileIndd>"));
    else
        QVERIFY(config.at(3).startsWith(QStringLiteral("  <FileIndd>")));
    QStringList script;
    QVERIFY(LineListFile::load(WorkPath + BridgeFiles::toolsRunScriptName(), script));
    // The application name carries the version installed in init.
    QCOMPARE(script, (QStringList{QStringLiteral("#!/bin/bash"), QStringLiteral("tell application \"Adobe InDesign 2021\""),
                                  QStringLiteral("\tdo script POSIX file \"") + WorkPath
                                      + QStringLiteral("QNTools.jsxbin\" language javascript undo mode entire script"),
                                  QStringLiteral("end tell")}));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[296]);
    QCOMPARE(QNMain->LabelWP->text(), WorkPath + BridgeFiles::toolsConfigName());
    // Nothing is waited for: the window stays usable.
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(!QNMain->CommandRunning());
    QVERIFY(!QNMain->TimerReadDone.isActive());
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestBridgeTools::testBoxWritesOnlyTheConfiguration()
{
    openProject();
    recordRuns();
    QNMain->cbTest->setChecked(true);
    // Removed first, so its absence afterwards proves the click did not write it.
    QFile::remove(WorkPath + BridgeFiles::toolsRunScriptName());
    QNMain->mnuInddFile[2]->trigger();
    QVERIFY(QFile::exists(WorkPath + BridgeFiles::toolsConfigName()));
    QVERIFY(!QFile::exists(WorkPath + BridgeFiles::toolsRunScriptName()));
    QVERIFY(m_calls.isEmpty());
    QCOMPARE(QNMain->LabelStatus->text(), UIText[290]);
    QCOMPARE(activeDocument(), QStringLiteral("Catalogo.indd"));
    // The version key stops there too.
    QNMain->btnVersionInfo->click();
    QVERIFY(m_calls.isEmpty());
    QVERIFY(standin({QStringLiteral("alerts")}).isEmpty());
}

void TestBridgeTools::versionReportShowsStandinVersion()
{
    openProject();
    recordRuns();
    QCOMPARE(QNMain->btnVersionInfo->text(), QStringLiteral("Version Info"));
    QNMain->btnVersionInfo->click();
    // Exactly one alert, whose text must match versionText.
    QCOMPARE(standin({QStringLiteral("alerts")}), QStringList{ToolsScriptRun::versionText()});
    QStringList config;
    QVERIFY(LineListFile::load(WorkPath + BridgeFiles::toolsConfigName(), config));
    // Five lines with processing type 0 and no document line, unlike a document request's six.
    QCOMPARE(config, (QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QStringLiteral("<data>"),
                                  QStringLiteral("  <TipoElaborazione>0</TipoElaborazione>"),
                                  QStringLiteral("  <LogLevel>0</LogLevel>"), QStringLiteral("</data>")}));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[296]);
    QCOMPARE(activeDocument(), QStringLiteral("Catalogo.indd"));
}

void TestBridgeTools::missingDocumentIsReportedByTheLayoutProgram()
{
    openProject();
    recordRuns();
    // The menu item still opens this path; only the layout program finds it missing.
    QVERIFY(QFile::remove(m_documents[0]));
    QNMain->mnuInddFile[1]->trigger();
    // The layout program says so; the program itself reports nothing.
    const QStringList alerts = standin({QStringLiteral("alerts")});
    QCOMPARE(alerts.size(), 1);
    QVERIFY2(alerts.first().contains(m_documents[0]), qPrintable(alerts.first()));
    QCOMPARE(activeDocument(), QStringLiteral("Catalogo.indd"));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[296]);
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestBridgeTools::unwritableConfigurationSendsNothing()
{
    openProject();
    recordRuns();
    // A folder in the way of the parameter file: it cannot be written. Run on an
    // earlier request's file, the script would open another document than the one
    // clicked: nothing is sent, and the user is told.
    QFile::remove(WorkPath + BridgeFiles::toolsConfigName());
    QFile::remove(WorkPath + BridgeFiles::toolsRunScriptName());
    // A non-empty folder at the file's path makes writing it fail with EISDIR.
    QVERIFY(QDir().mkpath(WorkPath + BridgeFiles::toolsConfigName() + QStringLiteral("/in-the-way")));
    QNMain->mnuInddFile[2]->trigger();
    QVERIFY(m_calls.isEmpty());
    QVERIFY(!QFile::exists(WorkPath + BridgeFiles::toolsRunScriptName()));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[289]);
    // The tooltip carries the detail that the status text alone does not.
    QVERIFY(!QNMain->LabelStatus->toolTip().isEmpty());
    // An error box names the file and the system's reason.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage shown = TestHooks::shownMessages().first();
    QCOMPARE(shown.title, UIText[250]);
    QCOMPARE(shown.kind, int(mkError));
    QVERIFY2(shown.text.contains(UIText[289]) && shown.text.contains(WorkPath + BridgeFiles::toolsConfigName())
            && shown.text.contains(SystemErrorText(EISDIR)),
        qPrintable(shown.text));
    QCOMPARE(activeDocument(), QStringLiteral("Catalogo.indd"));
}

void TestBridgeTools::unwritableCommandFileSaysWhy()
{
    openProject();
    recordRuns();
    // A folder in the way of the command file: the insert sends nothing, and an error
    // box, not only the status line, says which file and why.
    QFile::remove(WorkPath + BridgeFiles::dataInName());
    QVERIFY(QDir().mkpath(WorkPath + BridgeFiles::dataInName() + QStringLiteral("/in-the-way")));
    // Answers the error box in advance so the test does not wait on it.
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->EditSelItem->setText(QStringLiteral("ci_2 cf_3 ri_2 rf_2"));
    // Fails here because the command file is written during the insert itself.
    QVERIFY(!QNMain->Command_Insert());
    QVERIFY(m_calls.isEmpty());
    QCOMPARE(QNMain->LabelStatus->text(), UIText[287]);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage shown = TestHooks::shownMessages().first();
    QCOMPARE(shown.title, UIText[250]);
    QCOMPARE(shown.kind, int(mkError));
    QVERIFY2(shown.text.contains(UIText[287]) && shown.text.contains(WorkPath + BridgeFiles::dataInName())
            && shown.text.contains(SystemErrorText(EISDIR)),
        qPrintable(shown.text));
}

void TestBridgeTools::unwritableTagFileSendsNothing_data()
{
    // Each row places a folder where one exchange file should be and expects the status text from
    // its slot in UIText.
    QTest::addColumn<QString>("name"); // the exchange file that cannot be written
    QTest::addColumn<int>("slot"); // the status text that names it
    QTest::newRow("tag script parameters") << BridgeFiles::tagConfigName() << 289;
    QTest::newRow("run script") << BridgeFiles::tagRunScriptName() << 292;
}

void TestBridgeTools::unwritableTagFileSendsNothing()
{
    QFETCH(QString, name);
    QFETCH(int, slot);
    openProject();
    recordRuns();
    // Run on an earlier command's parameters or script, osascript would send another
    // command than this one: nothing is sent, and the box and the status line say
    // which file and why.
    QFile::remove(WorkPath + name);
    QVERIFY(QDir().mkpath(WorkPath + name + QStringLiteral("/in-the-way")));
    QNMain->EditSelItem->setText(QStringLiteral("ci_2 cf_3 ri_2 rf_2"));
    // The insert succeeds because its own command file is writable; the failure comes when
    // Command_Start writes the row's file.
    QVERIFY(QNMain->Command_Insert());
    QNMain->Command_Start();
    QVERIFY(m_calls.isEmpty());
    QCOMPARE(QNMain->LabelStatus->text(), UIText[size_t(slot)]);
    // After the failed start the edit menu is usable again.
    QVERIFY(QNMain->mnuModifica->isEnabled());
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage shown = TestHooks::shownMessages().first();
    QCOMPARE(shown.kind, int(mkError));
    QVERIFY2(shown.text.contains(UIText[size_t(slot)]) && shown.text.contains(WorkPath + name)
            && shown.text.contains(SystemErrorText(EISDIR)),
        qPrintable(shown.text));
}

void TestBridgeTools::missingLayoutProgramIsReported()
{
    // recordRuns is not installed here, so the program's own runner searches PATH for osascript.
    openProject();
    // No osascript: the document cannot be opened, and the status line does not say
    // the command was sent.
    const QByteArray oldPath = qgetenv("PATH");
    // A PATH of one folder that is never created, so osascript cannot be found.
    qputenv("PATH", path(QStringLiteral("nothing-here")).toLocal8Bit());
    QNMain->mnuInddFile[1]->trigger();
    // Restored before any check, so a failing comparison cannot return with PATH still broken.
    qputenv("PATH", oldPath);
    QCOMPARE(QNMain->LabelStatus->text(), ScriptRunResult::statusText());
    QVERIFY2(QNMain->LabelStatus->toolTip().contains(QStringLiteral("osascript")),
             qPrintable(QNMain->LabelStatus->toolTip()));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    // The box title is slot 251, unlike the 250 title used for unwritable files.
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[251]);
    QCOMPARE(activeDocument(), QStringLiteral("Catalogo.indd"));
}

void TestBridgeTools::spokenMessageWhenAsked()
{
    openProject();
    recordRuns();
    // A speech program of the test's own, first on PATH.
    const QString bin = path(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // A script that exits with 0, given owner execute permission below and placed first on PATH.
    QFile speech(bin + QStringLiteral("/espeak-ng"));
    QVERIFY(speech.open(QIODevice::WriteOnly));
    speech.write("#!/bin/sh\nexit 0\n");
    speech.close();
    speech.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    frmConfig->CBVocalMessages->setChecked(true);
    QNMain->mnuInddFile[1]->trigger();
    // The osascript run comes first, then the speech program with "Command start" as its one
    // argument.
    QCOMPARE(m_calls, (QStringList{QStringLiteral("osascript|") + WorkPath + BridgeFiles::toolsRunScriptName(),
                                   QStringLiteral("espeak-ng|Command start")}));
    // With vocal messages off, the same item must make only the osascript run.
    frmConfig->CBVocalMessages->setChecked(false);
    m_calls.clear();
    QNMain->mnuInddFile[1]->trigger();
    // Restored before the final check so a failure cannot leave the test folder on PATH.
    qputenv("PATH", oldPath);
    QCOMPARE(m_calls.size(), 1);
}

// Builds the application object and runs each private slot; init and cleanup surround every test
// function and every data row.
QTEST_MAIN(TestBridgeTools)
#include "tst_bridgetools.moc"
