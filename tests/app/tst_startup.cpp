/*
 * Start-up tests for the main program. Each case gets a fresh temporary home, a scaled clock,
 * cleared test hooks, reset globals and an application bundle holding the tag and tools script
 * pairs, and then builds the forms through start() or CreateForms directly. cleanup destroys the
 * forms and fails the case if a queued message answer went unused, so every answer a case queues
 * must meet exactly one shown message. Several cases test pure functions instead of the running
 * program: WindowPosition parsing and placement, command-line handling and ColorText conversion.
 */
#include "Clock.h"
#include "LineListFile.h"
#include "PositionFile.h"
#include "Program.h"
#include "QNMessage.h"
#include "SystemReason.h"
#include "TQNMain.h"
#include "TestHome.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "Vars.h"
#include "projects/config/ColorText.h"
#include "projects/config/PreferencesFile.h"
#include "projects/config/TfrmConfig.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void positionLines_data();
    void positionLines();
    void positionFitsOnScreen_data();
    void positionFitsOnScreen();
    void absurdPositionFileKeepsWindowOnScreen_data();
    void absurdPositionFileKeepsWindowOnScreen();
    void hugeSettingsFileIsNotRead_data();
    void hugeSettingsFileIsNotRead();
    void commandLine_data();
    void commandLine();
    void commandLineProjectOpensByItsFullPath();
    void firstRunCreatesWorkFolderAndConf();
    void toolScriptsAreReplaced();
    void missingFirstToolScriptSkipsItsPair();
    void positionRestoredOnSecondStart();
    void closeWithProjectOpenAsks();
    void workFolderFailureIsReported();
    void colorText_data();
    void colorText();

private:
    void makeBundle(bool withQVTag = true);
    void start(const QStringList &args = {QStringLiteral("Quindro")});
    // Held by pointer so each init replaces it with a new, empty folder; the previous folder is
    // removed when it is replaced.
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_bundle;
};

void TestStartup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    useTestHome(m_home->path());
    Clock::setScale(1000);
    TestHooks::clear();
    // Resets the program's globals so that file names and settings from one case do not carry into
    // the next.
    InitVars();
    makeBundle();
}

void TestStartup::cleanup()
{
    DestroyForms();
    QVERIFY2(!TestHooks::pending(), "a queued answer was not used");
}

// Builds the Contents folder of an application bundle, with MacOS as the executable folder and
// Resources holding the script pairs. Passing withQVTag false leaves out only QVTag.jsxbin, which
// missingFirstToolScriptSkipsItsPair relies on.
void TestStartup::makeBundle(bool withQVTag)
{
    m_bundle = m_home->filePath(QStringLiteral("Quindro.app/Contents"));
    QDir().mkpath(m_bundle + QStringLiteral("/MacOS"));
    QDir().mkpath(m_bundle + QStringLiteral("/Resources/Id"));
    QDir().mkpath(m_bundle + QStringLiteral("/Resources/Quindro/Id"));
    auto write = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    // Removed first, so a second call with false also drops the copy that init wrote.
    QFile::remove(m_bundle + QStringLiteral("/Resources/Id/QVTag.jsxbin"));
    if (withQVTag)
        write(m_bundle + QStringLiteral("/Resources/Id/QVTag.jsxbin"), "tag script");
    write(m_bundle + QStringLiteral("/Resources/Id/QVTagScript.jsxbin"), "tag script source");
    write(m_bundle + QStringLiteral("/Resources/Id/QNTools.jsxbin"), "tools script");
    write(m_bundle + QStringLiteral("/Resources/Quindro/Id/QNToolsScript.jsxbin"), "tools script source");
    SetExecutableFolder(m_bundle + QStringLiteral("/MacOS"));
}

void TestStartup::start(const QStringList &args)
{
    // CreateForms returns false when a command-line option ends the program, so start() only suits
    // argument lists that keep it running.
    QVERIFY(CreateForms(args));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
}

void TestStartup::positionLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("values"); // top, left, height, width; -1 = not applied
    QTest::addColumn<int>("floating");      // -1 unchanged, 0, 1
    QTest::addColumn<int>("corner");        // 0 unchanged
    QTest::newRow("five lines") << QStringList{"T:100", "L:50", "H:600", "W:900", "F:1"}
                                << QList<int>{100, 50, 600, 900} << 1 << 0;
    // Parsing stops at the first unreadable value. "H:abc" fails, so W, F and P are left unset
    // even though their own text is valid.
    QTest::newRow("bad height stops") << QStringList{"T:100", "L:50", "H:abc", "W:900", "F:1", "P:2"}
                                      << QList<int>{100, 50, -1, -1} << -1 << 0;
    // The letter before the colon is not checked. Values fill top, left, height and width in line
    // order, so "X:100" still becomes the top.
    QTest::newRow("key letter ignored") << QStringList{"X:100", "L:5", "H:6", "W:7"} << QList<int>{100, 5, 6, 7} << -1 << 0;
    QTest::newRow("corner 3") << QStringList{"T:1", "L:2", "H:3", "W:4", "F:0", "P:3"} << QList<int>{1, 2, 3, 4} << 0 << 3;
    // An unreadable F value counts as 0 rather than stopping the parse, and a corner outside the
    // accepted range leaves the corner unset (0 in the table).
    QTest::newRow("bad corner") << QStringList{"T:1", "L:2", "H:3", "W:4", "F:x", "P:9"} << QList<int>{1, 2, 3, 4} << 0 << 0;
    QTest::newRow("empty") << QStringList{} << QList<int>{-1, -1, -1, -1} << -1 << 0;
    // Negative coordinates survive parsing; only placed() moves them onto a screen.
    QTest::newRow("negative") << QStringList{"T:-20", "L:-5", "H:400", "W:500"} << QList<int>{-20, -5, 400, 500} << -1 << 0;
}

void TestStartup::positionLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, values);
    QFETCH(int, floating);
    QFETCH(int, corner);
    const WindowPosition p = WindowPosition::fromLines(lines);
    // Unset fields read as -1, matching the table's marker.
    const std::optional<int> got[] = {p.top, p.left, p.height, p.width};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(got[i].value_or(-1), values[i]);
    QCOMPARE(p.floating ? int(*p.floating) : -1, floating);
    QCOMPARE(p.corner.value_or(0), corner);
}

void TestStartup::positionFitsOnScreen_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QRect>("expected");
    // Two screens side by side: 1920x1040 available, then 1280x1024 to its right.
    QTest::newRow("as stored") << QStringList{"T:100", "L:50", "H:600", "W:900"} << QRect(50, 100, 900, 600);
    // x 2000 with width 900 ends at 2900, which lies inside the second screen (1920 to 3200), so
    // the rectangle is kept.
    QTest::newRow("on the second screen") << QStringList{"T:10", "L:2000", "H:600", "W:900"} << QRect(2000, 10, 900, 600);
    // Too large for any screen: the size is cut to the first screen's 1920x1040 and the rectangle
    // moves to its origin.
    QTest::newRow("largest int") << QStringList{"T:2147483647", "L:2147483647", "H:2147483647", "W:2147483647"}
                                 << QRect(0, 0, 1920, 1040);
    QTest::newRow("40000 wide and high") << QStringList{"T:0", "L:0", "H:40000", "W:40000"} << QRect(0, 0, 1920, 1040);
    // The size fits, so only the place changes, to the first screen's origin.
    QTest::newRow("negative place") << QStringList{"T:-5000", "L:-3000", "H:500", "W:700"} << QRect(0, 0, 700, 500);
    // Negative sizes become the smallest size, 1x1, at the origin.
    QTest::newRow("smallest int") << QStringList{"T:-2147483648", "L:-2147483648", "H:-2147483648", "W:-2147483648"}
                                  << QRect(0, 0, 1, 1);
    // x 3000 plus width 900 reaches 3900, past the second screen's right edge at 3200. x shifts to
    // 3200 - 900 = 2300 and y stays at 100.
    QTest::newRow("hanging over the right edge") << QStringList{"T:100", "L:3000", "H:600", "W:900"}
                                                 << QRect(2300, 100, 900, 600);
    // With no lines, the default rectangle passed to placed() comes back unchanged.
    QTest::newRow("nothing stored") << QStringList{} << QRect(10, 20, 800, 600);
}

void TestStartup::positionFitsOnScreen()
{
    QFETCH(QStringList, lines);
    QFETCH(QRect, expected);
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(WindowPosition::fromLines(lines).placed(QRect(10, 20, 800, 600), screens), expected);
}

void TestStartup::absurdPositionFileKeepsWindowOnScreen_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("largest int") << QStringList{"T:2147483647", "L:2147483647", "H:2147483647", "W:2147483647", "F:0"};
    QTest::newRow("40000") << QStringList{"T:40000", "L:40000", "H:40000", "W:40000", "F:0"};
    QTest::newRow("negative") << QStringList{"T:-40000", "L:-40000", "H:300", "W:400", "F:0"};
}

void TestStartup::absurdPositionFileKeepsWindowOnScreen()
{
    QFETCH(QStringList, lines);
    const QString work = m_home->filePath(QStringLiteral("Library/Orvel/Quindro1"));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(LineListFile::save(work + QStringLiteral("/Position.cfg"), lines));
    start();
    // Proves the program read the file written above and not one elsewhere.
    QCOMPARE(PositionFileName, work + QStringLiteral("/Position.cfg"));
    // On the screen, no larger than it (unless the window cannot be made that small).
    const QRect screen = QNMain->screen()->availableGeometry();
    // The window may not shrink below this size, so the size checks allow it to exceed the screen
    // only up to this size.
    const QSize least = QNMain->minimumSizeHint().expandedTo(QNMain->minimumSize());
    const QString got = QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(QNMain->x()).arg(QNMain->y()).arg(QNMain->width()).arg(QNMain->height())
                            .arg(screen.width()).arg(screen.height());
    // Only the frame's top-left corner must lie on the available area; the title bar is then
    // reachable.
    QVERIFY2(screen.contains(QNMain->frameGeometry().topLeft()), qPrintable(got));
    QVERIFY2(QNMain->width() <= std::max(screen.width(), least.width()), qPrintable(got));
    QVERIFY2(QNMain->height() <= std::max(screen.height(), least.height()), qPrintable(got));
}

void TestStartup::hugeSettingsFileIsNotRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("Conf.cfg") << "Conf.cfg" << QByteArray("PRG_SHOWTAG:1\n");
    QTest::newRow("Position.cfg") << "Position.cfg" << QByteArray("T:100\n");
}

void TestStartup::hugeSettingsFileIsNotRead()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, line);
    const QString work = m_home->filePath(QStringLiteral("Library/Orvel/Quindro1"));
    QVERIFY(QDir().mkpath(work));
    // A sane preferences file, so only the file under test is odd.
    QVERIFY(LineListFile::save(work + QStringLiteral("/Conf.cfg"), {QStringLiteral("PRG_LANGUAGE:EN")}));
    {
        QFile f(work + QLatin1Char('/') + file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A 14-byte line repeated a million times makes a Conf.cfg of about 14 MB; the 6-byte
        // position line makes about 6 MB.
        f.write(line.repeated(1000000));
    }
    // Answers every message box with OK, so the error box cannot block start().
    TestHooks::setAutoAnswer(ansOk);
    start();
    // One message naming the file; the program starts with what it has.
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, int(mkError));
    QVERIFY2(shown.first().text.contains(work + QLatin1Char('/') + file), qPrintable(shown.first().text));
    QVERIFY(QNMain->isVisible());
    if (file == QLatin1String("Conf.cfg")) {
        // The huge file asked for PRG_SHOWTAG:1; the unticked box shows none of its content was
        // applied.
        QVERIFY(!frmConfig->cbShowTag->isChecked());
        // Of a preferences file not read nothing is known, its language neither: the
        // program speaks the system's, as on a first start, and refuses the file in it.
        const bool italian = FirstRunLanguage(TQNMain::OSPreferredLanguage()) == QLatin1String("IT");
        QCOMPARE(UILanguage, italian ? QStringLiteral("IT") : QStringLiteral("EN"));
        const QString refusal = italian ? QStringLiteral("è troppo grande") : QStringLiteral("is too large");
        QVERIFY2(shown.first().text.contains(refusal), qPrintable(shown.first().text));
    }
}

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("startFile");
    // The "\n\r" separators are compared exactly as the program writes them.
    const QString help = QStringLiteral("? - This help\n\r/? - This Help\n\r/v - Current version");
    QTest::newRow("/v") << QStringList{"Q", "/v"} << true << "Quindro 1.1.0 - 64 bit" << "";
    // Option letters are matched without regard to case.
    QTest::newRow("/V") << QStringList{"Q", "/V"} << true << "Quindro 1.1.0 - 64 bit" << "";
    QTest::newRow("/?") << QStringList{"Q", "/?"} << true << help << "";
    QTest::newRow("?") << QStringList{"Q", "?"} << true << help << "";
    // Arguments after an option are ignored; the option alone decides.
    QTest::newRow("/v with second") << QStringList{"Q", "/v", "other"} << true << "Quindro 1.1.0 - 64 bit" << "";
    // Only a leading "/" or a lone "?" marks an option; "-v" and "?x" are taken as the start file.
    QTest::newRow("-v is a file name") << QStringList{"Q", "-v"} << false << "" << "-v";
    QTest::newRow("?x is a file name") << QStringList{"Q", "?x"} << false << "" << "?x";
    // The start file is trimmed before use.
    QTest::newRow("trimmed") << QStringList{"Q", "  /p/a.zuz  "} << false << "" << "/p/a.zuz";
    QTest::newRow("none") << QStringList{"Q"} << false << "" << "";
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, exits);
    QFETCH(QString, message);
    QFETCH(QString, startFile);
    // One OK answer for the single box the option shows; cleanup fails if the box never appears.
    if (exits)
        TestHooks::queueMessageAnswer(ansOk);
    // CreateForms returns false exactly when an option ends the program.
    QCOMPARE(CreateForms(args), !exits);
    if (exits) {
        QCOMPARE(TestHooks::shownMessages().size(), 1);
        QCOMPARE(TestHooks::shownMessages().first().text, message);
        // Nothing is written when an option ends the program.
        QVERIFY(!QDir(m_home->filePath(QStringLiteral("Library"))).exists());
    } else {
        QCOMPARE(StartFileName, startFile);
    }
}

void TestStartup::commandLineProjectOpensByItsFullPath()
{
    // Started from the project's folder with its bare name, as from a terminal.
    QVERIFY(copyWorkspaceFixtures(m_home->path()));
    // The project refers to the catalogue by its full path, so only the project file itself is
    // found through the current folder.
    writeTestProject(m_home->filePath(QStringLiteral("rel.zuz")),
        { { m_home->filePath(QStringLiteral("catalog.xlsx")), QStringLiteral("Arredo"), QStringLiteral("Codice"),
            QString(), QString() } });
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_home->path()));
    TestHooks::setAutoAnswer(ansOk);
    start({ QStringLiteral("Quindro"), QStringLiteral(" rel.zuz ") });
    // The folder is restored before any check, so a failing compare cannot leave the process
    // inside the temporary home, which is deleted at the next init.
    QVERIFY(QDir::setCurrent(previous));
    // StartFileName keeps the trimmed text as given; ProjectFileName is resolved against the
    // current folder at start.
    QCOMPARE(StartFileName, QStringLiteral("rel.zuz"));
    QCOMPARE(ProjectFileName, m_home->filePath(QStringLiteral("rel.zuz")));
    QVERIFY(QNMain->TCMain->isVisible());
    // The recent list names it so that it opens from anywhere.
    QStringList history;
    QVERIFY(LineListFile::load(HistoryFileName, history));
    QCOMPARE(history, QStringList { m_home->filePath(QStringLiteral("rel.zuz")) });
}

void TestStartup::firstRunCreatesWorkFolderAndConf()
{
    start();
    // WorkPath ends with a slash; callers append file names to it directly, as
    // toolScriptsAreReplaced does.
    QCOMPARE(WorkPath, m_home->path() + QStringLiteral("/Library/Orvel/Quindro1/"));
    QVERIFY(QFile::exists(ConfFileName));
    QStringList conf;
    QVERIFY(LineListFile::load(ConfFileName, conf));
    QCOMPARE(conf.size(), 23);
    // The language the interface uses for the system's language, stored as it is.
    const QString language = FirstRunLanguage(TQNMain::OSPreferredLanguage());
    QVERIFY(conf.contains(QStringLiteral("PRG_ACTIVELANGUAGE:") + language));
    QCOMPARE(UILanguage, language);
    QVERIFY(conf.contains(QStringLiteral("PRG_BTNSTROKE:Black")));
    // The fill has no colour name, so it is stored as # plus eight hex digits (see the
    // "translucent" row of colorText).
    QVERIFY(conf.contains(QStringLiteral("PRG_BTNFILL:#0A00FF00")));
    // Start-up enabled the five top menus at its end.
    QVERIFY(QNMain->mnuFile->menuAction()->isEnabled());
    QVERIFY(QNMain->mnuVisualizza->menuAction()->isEnabled());
    QVERIFY(!QNMain->mnuSalvaProgetto->isEnabled());
    QVERIFY(!QNMain->mnuChiudiProgetto->isEnabled()); // no project to close
    // The floating preview starts unticked in its upper-left corner, the corners
    // disabled, and the window file says so.
    QVERIFY(!QNMain->cbFloatingImage->isChecked());
    QVERIFY(QNMain->rbFloatingLU->isChecked());
    QVERIFY(!QNMain->rbFloatingLU->isEnabled());
    QVERIFY(!QNMain->PanelFloating->isVisible());
    // With no project open the close is not questioned and returns true; closing writes the
    // position file.
    QVERIFY(QNMain->close());
    QStringList position;
    QVERIFY(LineListFile::load(PositionFileName, position));
    // The first four lines hold screen-dependent geometry, so only F and P are compared. P:1 goes
    // with rbFloatingLU, just as P:4 goes with rbFloatingRD below.
    QCOMPARE(position.mid(4), (QStringList{"F:0", "P:1"}));
}

void TestStartup::toolScriptsAreReplaced()
{
    QDir().mkpath(m_home->filePath(QStringLiteral("Library/Orvel/Quindro1")));
    const QString stale = m_home->filePath(QStringLiteral("Library/Orvel/Quindro1/QVTag.jsxbin"));
    // A copy in the work folder that differs from the bundle's.
    QVERIFY(LineListFile::save(stale, {"changed by hand"}));
    start();
    for (const char *name : {"QVTag.jsxbin", "QVTagScript.jsxbin", "QNTools.jsxbin", "QNToolsScript.jsxbin"})
        QVERIFY2(QFile::exists(WorkPath + QLatin1String(name)), name);
    QFile f(stale);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // After start the copy holds the bundle's content "tag script", so start overwrites existing
    // copies rather than keeping them.
    QCOMPARE(f.readAll(), QByteArray("tag script"));
}

void TestStartup::missingFirstToolScriptSkipsItsPair()
{
    // With QVTag.jsxbin missing, both files of its pair are skipped while the tools pair is still
    // copied, and no message is shown.
    makeBundle(false);
    start();
    QVERIFY(!QFile::exists(WorkPath + QStringLiteral("QVTag.jsxbin")));
    QVERIFY(!QFile::exists(WorkPath + QStringLiteral("QVTagScript.jsxbin")));
    QVERIFY(QFile::exists(WorkPath + QStringLiteral("QNTools.jsxbin")));
    QVERIFY(QFile::exists(WorkPath + QStringLiteral("QNToolsScript.jsxbin")));
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestStartup::positionRestoredOnSecondStart()
{
    start();
    QNMain->move(40, 30);
    QNMain->resize(700, 540);
    QNMain->rbFloatingRD->setChecked(true);
    QVERIFY(QNMain->close());
    QStringList lines;
    QVERIFY(LineListFile::load(PositionFileName, lines));
    // Order is top, left, height, width: top is the y of move(40, 30) and left is its x. P:4
    // records rbFloatingRD.
    QCOMPARE(lines, (QStringList{"T:30", "L:40", "H:540", "W:700", "F:0", "P:4"}));
    // Destroying the forms and resetting the globals stands in for quitting and starting the
    // program again; cleanup destroys the second set.
    DestroyForms();

    InitVars();
    start();
    QCOMPARE(QNMain->size(), QSize(700, 540));
    QCOMPARE(QNMain->pos(), QPoint(40, 30));
    QVERIFY(QNMain->rbFloatingRD->isChecked());
    // The corner survives the restart, but the floating box always starts unticked, as on a first
    // run.
    QVERIFY(!QNMain->cbFloatingImage->isChecked());
}

void TestStartup::closeWithProjectOpenAsks()
{
    start();
    QNMain->ToolBarMain->setEnabled(true); // as when a project is shown
    TestHooks::queueMessageAnswer(ansNo);
    // Answering No keeps the window open, and no position file is written, so the file is saved
    // only on an accepted close.
    QVERIFY(!QNMain->close());
    QVERIFY(QNMain->isVisible());
    QVERIFY(!QFile::exists(PositionFileName));
    // The question uses the yes/no kind of box.
    QCOMPARE(TestHooks::shownMessages().last().kind, int(mkYesNo));
    TestHooks::queueMessageAnswer(ansYes);
    QVERIFY(QNMain->close());
    QVERIFY(QFile::exists(PositionFileName));
}

void TestStartup::workFolderFailureIsReported()
{
    // A file where the "Library" folder should be: the folder cannot be created.
    QVERIFY(LineListFile::save(m_home->filePath(QStringLiteral("Library")), {"in the way"}));
    TestHooks::queueMessageAnswer(ansOk); // (Cod1)
    TestHooks::queueMessageAnswer(ansOk); // preferences not saved
    start();
    const auto shown = TestHooks::shownMessages();
    // Exactly two boxes, in this order: the work folder failure, then the preferences that could
    // not be saved.
    QCOMPARE(shown.size(), 2);
    // The box says why: the file in the way, and the system's reason.
    QVERIFY2(shown[0].text.contains(QStringLiteral(" [<b>") + WorkPath + QStringLiteral("</b>] (Cod1): ")),
        qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.endsWith(
                 QStringLiteral("&quot;") + m_home->filePath(QStringLiteral("Library")) + QStringLiteral("&quot;: ")
                 + SystemErrorText(ENOTDIR)),
        qPrintable(shown[0].text));
    QCOMPARE(shown[0].kind, int(mkError));
    // So does the preferences' box.
    QCOMPARE(shown[1].kind, int(mkError));
    QVERIFY2(shown[1].text.contains(ConfFileName) && shown[1].text.contains(SystemErrorText(ENOTDIR)),
        qPrintable(shown[1].text));
    // Nothing is written once the work folder cannot be made.
    QVERIFY(!QFile::exists(ConfFileName));
}

void TestStartup::colorText_data()
{
    QTest::addColumn<quint32>("argb");
    QTest::addColumn<QString>("text");
    QTest::newRow("black") << 0xFF000000u << "Black";
    QTest::newRow("null") << 0u << "Null";
    // The names used are Aqua, Fuchsia and Gray, not Cyan, Magenta or Grey; the round trip below
    // fixes that spelling.
    QTest::newRow("aqua not cyan") << 0xFF00FFFFu << "Aqua";
    QTest::newRow("fuchsia not magenta") << 0xFFFF00FFu << "Fuchsia";
    QTest::newRow("gray spelling") << 0xFF808080u << "Gray";
    QTest::newRow("aliceblue") << 0xFFF0F8FFu << "Aliceblue";
    // A colour without a name is written as # plus eight hex digits, alpha first.
    QTest::newRow("translucent") << 0x0A00FF00u << "#0A00FF00";
    QTest::newRow("custom") << 0xFF66CC99u << "#FF66CC99";
}

void TestStartup::colorText()
{
    QFETCH(quint32, argb);
    QFETCH(QString, text);
    QCOMPARE(ColorText::toText(argb), text);
    // Starting from 1 makes the compare fail if fromText reports success without setting the
    // value, since no row's colour is 1.
    quint32 back = 1;
    QVERIFY(ColorText::fromText(text, &back));
    QCOMPARE(back, argb);
    // fromText also accepts a "cla" prefix before a name, and an "x" prefix before eight hex
    // digits.
    QVERIFY(ColorText::fromText(QStringLiteral("claBlack"), &back));
    QCOMPARE(back, 0xFF000000u);
    QVERIFY(ColorText::fromText(QStringLiteral("x80FF0000"), &back));
    QCOMPARE(back, 0x80FF0000u);
    // An empty string or an unknown name returns false.
    QVERIFY(!ColorText::fromText(QString(), &back));
    QVERIFY(!ColorText::fromText(QStringLiteral("notacolour"), &back));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
