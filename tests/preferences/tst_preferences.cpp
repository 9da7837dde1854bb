// The preferences window, the colour dialog, colour schemes and the recent-project
// menu, driven through the real widgets of the running program.
#include "ShownText.h"
#include "Clock.h"
#include "Language.h"
#include "LineListFile.h"
#include "Program.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "TQNMain.h"
#include "SystemReason.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "projects/config/ColorCircle.h"
#include "projects/config/ColorPanel.h"
#include "projects/config/TfrmColorDlg.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare the same.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs an action once the watched dialog is shown, inside its modal loop.
class WhenShown : public QObject
{
public:
    // Must be built before the click that opens the dialog, since that click does not return until
    // the modal dialog has closed.
    WhenShown(QWidget *dialog, std::function<void()> action)
        : m_dialog(dialog)
        , m_action(std::move(action))
    {
        dialog->installEventFilter(this);
    }
    // Set at the first Show; tests check it to prove the action really ran.
    bool ran = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts only on the first Show of the watched dialog and then removes itself, so a later
        // WhenShown on the same reused dialog is the only one that reacts.
        if (watched == m_dialog && event->type() == QEvent::Show && !ran) {
            ran = true;
            m_dialog->removeEventFilter(this);
            // Queued, so the action runs once the dialog's modal loop is turning and not inside
            // the delivery of its Show event.
            QMetaObject::invokeMethod(m_dialog, m_action, Qt::QueuedConnection);
        }
        // Returning false lets the dialog handle its Show event as usual.
        return false;
    }

private:
    QWidget *m_dialog;
    std::function<void()> m_action;
};

// Reads the colour the grid's model gives cell (col, row) for the background role, as an ARGB
// number.
quint32 background(SheetGrid *grid, int col, int row)
{
    return grid->Model()->data(grid->Model()->cellIndex(col, row), Qt::BackgroundRole).value<QColor>().rgba();
}

// Indexes the preference window's colour circles by preference colour; valid only once start() has
// created the forms.
ColorCircle *circle(PreferenceColour c)
{
    return frmConfig->Circles[size_t(c)];
}

// Returns the first line of the preferences file that begins with the key and a colon, or an empty
// string when no line does.
QString confLine(const QString &key)
{
    QStringList lines;
    LineListFile::load(ConfFileName, lines);
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line;
    }
    return {};
}

} // namespace

// Each test gets a new home folder in init(), builds the program's forms in start() and loses them
// in cleanup().
class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void everyControlCaptioned_data();
    void everyControlCaptioned();
    void languageFromFile_data();
    void languageFromFile();
    void firstRunThenApply();
    void hiddenWidthKeepsItsDefault();
    void preferencesRoundTripByteForByte();
    void damagedPreferencesKeepDefaults();
    void unreadablePreferencesDoNotStopStartUp();
    void saveFailureIsReported();
    void cancelRestoresBoxesButNotColours_data();
    void cancelRestoresBoxesButNotColours();
    void restoreDefaultColoursAsks();
    void systemInfoAddsNineLines();
    void colourDialogCodes_data();
    void colourDialogCodes();
    void colourDialogPresetsAndDefault();
    void applyRecoloursEveryGrid();
    void languageSwitchKeepsStateTexts();
    void colourSchemeSavedAndLoadedBack();
    void refusedSchemeChangesNothing();
    void refusalFollowsTheLanguage();
    void historyReadAtStart();
    void historyNotReadOnFirstRun();
    void historyWrittenOnlyWhenChanged();
    void clearHistory();
    void vanishedHistoryEntry();
    void commandBOpensTheFirstEntry();
    void historyWriteFailureIsReported();

private:
    // Paths inside the work folder of the temporary home, the same subfolder
    // PlatformPaths::workFolder gives for a HOME.
    QString work(const QString &name) const
    {
        return m_dir->filePath(QStringLiteral("Library/Orvel/Quindro1/") + name);
    }
    void writeConf(const QStringList &lines);
    void start();
    QString writeProject(const QString &name, const QList<TestEntry> &entries);
    // Replaced in every init(), so each test starts in a new, empty home and the previous one is
    // deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_dir->path().toLocal8Bit());
    // The applications root is moved into the temporary home, and one application folder is
    // created under it.
    qputenv("QUINDRO_APPLICATIONS_ROOT", m_dir->filePath(QStringLiteral("Applications")).toLocal8Bit());
    QDir().mkpath(
        m_dir->filePath(QStringLiteral("Applications/Adobe InDesign 2021/Adobe InDesign 2021.app")));
    // The work folder must exist so writeConf can save a preferences file before start().
    QDir().mkpath(work(QString()));
    Clock::setScale(1000);
    // Clears whatever queued answers and recorded messages an earlier test left.
    TestHooks::clear();
    // Resets the program's global values before each start, since they outlive the forms.
    InitVars();
    // Copies the fixture files the tests refer to, such as the workbooks writeProject points at,
    // into the temporary home.
    QVERIFY(copyWorkspaceFixtures(m_dir->path()));
    SetExecutableFolder(m_dir->filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
}

void TestPreferences::cleanup()
{
    // The forms are destroyed first, so any dialog a queued answer was meant for has had its
    // chance to appear.
    DestroyForms();
    // Every queued answer or file name must have been used; one left over means an expected dialog
    // never came.
    QVERIFY2(!TestHooks::pending(), "a queued answer was not used");
    TestHooks::clear();
}

void TestPreferences::writeConf(const QStringList &lines)
{
    // Written before start() so start-up reads it; with no preferences file the start counts as a
    // first run, as historyNotReadOnFirstRun shows.
    QVERIFY(LineListFile::save(work(QStringLiteral("Conf.cfg")), lines));
}

void TestPreferences::start()
{
    // Builds all of the program's forms, then shows the main window and waits until it is exposed
    // so visibility and sizes are real.
    QVERIFY(CreateForms({ QStringLiteral("Quindro") }));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
}

QString TestPreferences::writeProject(const QString &name, const QList<TestEntry> &entries)
{
    // Writes a project file under the temporary home that refers to the given sheets and returns
    // its path.
    return writeTestProject(m_dir->filePath(name), entries);
}

void TestPreferences::everyControlCaptioned_data()
{
    // The language code written to the preferences, with the expected texts of "Apply" and the
    // colour tab written out literally instead of taken from UIText.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("apply");
    QTest::addColumn<QString>("colourTab");
    QTest::newRow("English") << "EN"
                             << "Apply"
                             << "Custom colors";
    QTest::newRow("Italian") << "IT"
                             << "Applica"
                             << "Colori personalizzati";
}

void TestPreferences::everyControlCaptioned()
{
    QFETCH(QString, language);
    QFETCH(QString, apply);
    QFETCH(QString, colourTab);
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:") + language });
    start();
    TfrmConfig *f = frmConfig;
    QCOMPARE(f->windowTitle(), PrgTitle);
    QCOMPARE(f->LabelTitle->text(), UIText[4]);
    QCOMPARE(f->btnSalva->text(), apply);
    QCOMPARE(f->btnAnnulla->text(), UIText[10]);
    QCOMPARE(f->TCConfig->tabText(1), colourTab);
    QCOMPARE(f->TCConfig->tabText(0), UIText[46]);
    // Two tabs are offered.
    QVERIFY(f->TCConfig->isTabVisible(0) && f->TCConfig->isTabVisible(1));
    QVERIFY(!f->TCConfig->isTabVisible(2) && !f->TCConfig->isTabVisible(3));
    // The language buttons carry each language's own name, the same in either interface language.
    QCOMPARE(f->rbLanguageEng->text(), QStringLiteral("English"));
    QCOMPARE(f->rbLanguageIta->text(), QStringLiteral("Italiano"));
    QCOMPARE(f->rbLanguageIta->isChecked(), language == QLatin1String("IT"));
    QCOMPARE(f->LabelCellsBackgroundColor->text(), UIText[106]);
    QCOMPARE(f->LabelCellsForegroundColor->text(), UIText[107]);
    QCOMPARE(f->LabelSelectionFC->text(), UIText[112]);
    QCOMPARE(f->LabelImageColumnFC->text(), UIText[114]);
    QCOMPARE(f->LabelCTTBorder->text(), UIText[53]);
    QCOMPARE(f->cbShowTag->text(), UIText[56]);
    QCOMPARE(f->LabelAggiornamenti->text(), UIText[115]);

    // Every control the user can see carries a text, fully shown.
    f->show();
    // Each tab is made current so its children are really visible; every visible label and button
    // must carry a text, and every button must be at least as wide as its size hint.
    for (int tab : { 0, 1 }) {
        f->TCConfig->setCurrentIndex(tab);
        QWidget *page = f->TCConfig->widget(tab);
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (label->isVisible())
                QVERIFY2(!label->text().isEmpty(), qPrintable(label->objectName()));
        }
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (!b->isVisible())
                continue;
            QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
            QVERIFY2(
                b->sizeHint().width() <= b->width(), qPrintable(b->objectName() + QStringLiteral(" is cut")));
        }
    }
    for (QPushButton *b : { f->btnSalva, f->btnAnnulla })
        QVERIFY(b->sizeHint().width() <= b->width());
    // The thirteen circles lie on the visible colour tab.
    for (ColorCircle *c : f->Circles)
        QVERIFY(c->isVisible());
    // reject() closes the window without applying, leaving the colour dialog's captions to be
    // checked on their own.
    f->reject();

    QCOMPARE(frmColorDlg->LabelTitle->text(), UIText[3]);
    QCOMPARE(frmColorDlg->btnOk->text(), apply);
    QCOMPARE(frmColorDlg->btnCancel->text(), UIText[10]);
    QCOMPARE(frmColorDlg->btnDefault->text(), UIText[15]);
}

void TestPreferences::languageFromFile_data()
{
    // The value saved in the preferences, the interface language expected after start, whether
    // Italian is ticked, and the value Apply writes back.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("italianTicked");
    QTest::addColumn<QString>("afterApply");
    QTest::newRow("IT") << "IT"
                        << "IT" << true << "IT";
    // German texts load, but no language button is Italian, so English is ticked and Apply turns
    // the language into EN.
    QTest::newRow("de: German texts, English ticked") << "de"
                                                      << "DE" << false << "EN";
    // No interface language: the line is refused (a warning says so) and the
    // system's language applies, Italian here (see main()).
    QTest::newRow("IT-IT: refused, the system's Italian") << "IT-IT"
                                                          << "IT" << true << "IT";
}

void TestPreferences::languageFromFile()
{
    QFETCH(QString, saved);
    QFETCH(QString, active);
    QFETCH(bool, italianTicked);
    QFETCH(QString, afterApply);
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:") + saved });
    // The check is made on the upper-case value, so "de" passes as "DE" while "IT-IT" is refused.
    const bool refused = !IsInterfaceLanguage(saved.toUpper());
    if (refused)
        TestHooks::queueMessageAnswer(ansOk);
    start();
    QCOMPARE(TestHooks::shownMessages().size(), refused ? 1 : 0);
    QCOMPARE(UILanguage, active);
    QCOMPARE(frmConfig->rbLanguageIta->isChecked(), italianTicked);
    QCOMPARE(frmConfig->rbLanguageEng->isChecked(), !italianTicked);
    // The tab text is read first; reloading the active language's texts then gives the string it
    // must match, so the tab was captioned in that language.
    const QString shownTab = frmConfig->TCConfig->tabText(0);
    LoadLanguage(active);
    QCOMPARE(shownTab, UIText[46]);

    frmConfig->show();
    // Apply writes the language of the ticked button, which for the German row is EN.
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    QVERIFY(!frmConfig->isVisible());
    QCOMPARE(UILanguage, afterApply);
    QCOMPARE(
        confLine(QStringLiteral("PRG_ACTIVELANGUAGE")), QStringLiteral("PRG_ACTIVELANGUAGE:") + afterApply);
    // After Apply the main menu is captioned again from the texts now loaded.
    QCOMPARE(QNMain->mnuFile->menuAction()->text(), UIText[172]);
}

void TestPreferences::firstRunThenApply()
{
    // main() makes Italian the platform's first language.
    QCOMPARE(TQNMain::OSPreferredLanguage(), QStringLiteral("it"));
    // No preferences file exists, so this is a first run and the language comes from the platform.
    start();
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QCOMPARE(QNMain->mnuFile->menuAction()->text(), UIText[172]);
    // The button of the language in use is ticked from the first run on, so "Apply"
    // without a choice keeps the language the user sees.
    QVERIFY(frmConfig->rbLanguageIta->isChecked());
    frmConfig->show();
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QCOMPARE(confLine(QStringLiteral("PRG_ACTIVELANGUAGE")), QStringLiteral("PRG_ACTIVELANGUAGE:IT"));
    // The button caption shows the window itself was captioned in Italian.
    QCOMPARE(frmConfig->btnSalva->text(), QStringLiteral("Applica"));
}

void TestPreferences::hiddenWidthKeepsItsDefault()
{
    // A default cell width of 120 is saved, a value the window's box does not show.
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN"), QStringLiteral("PRG_DFCELLWIDTH:120") });
    start();
    // The saved value is read into the program's variable, while the box keeps 90.
    QCOMPARE(ConfDefaultCellWidth, QStringLiteral("120"));
    QCOMPARE(frmConfig->EditDefaultCellWidth->text(), QStringLiteral("90"));
    // SConfig writes from the window's boxes, so 90 replaces 120 in the file.
    frmConfig->SConfig(false);
    QCOMPARE(confLine(QStringLiteral("PRG_DFCELLWIDTH")), QStringLiteral("PRG_DFCELLWIDTH:90"));
    // No message is shown for that value at any point.
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestPreferences::preferencesRoundTripByteForByte()
{
    start(); // a first run writes the defaults
    frmConfig->rbLanguageIta->setChecked(true);
    frmConfig->cbShowTag->setChecked(true);
    frmConfig->cbToolsPanelAlreadyOpen->setChecked(true);
    frmConfig->cbCheckNewVersion->setChecked(false);
    frmConfig->cbSelectionFCBold->setChecked(false);
    // A fully transparent colour keeps its eight-digit code; pure red is written by the name "Red"
    // and zero as "Null", as the checks below show.
    circle(pcCellBg)->setFill(0x00FFFFFF);
    circle(pcSelectionFg)->setFill(0xFFFF0000);
    circle(pcBoxFill)->setFill(0);
    frmConfig->show();
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    const QByteArray written = readBytes(ConfFileName);
    // The file opens with a UTF-8 byte order mark, followed by the version line.
    QVERIFY(written.startsWith("\xEF\xBB\xBF"
                               "PRG_VER:"));
    QVERIFY(written.contains("\nPRG_COLORCELLBG:#00FFFFFF\n"));
    QVERIFY(written.contains("\nPRG_COLORSELEFG:Red\n"));
    QVERIFY(written.contains("\nPRG_BTNFILL:Null\n"));
    // 23 newline characters, one closing each of the file's lines, the last one included.
    QCOMPARE(written.count('\n'), 23);
    DestroyForms();

    // The globals are reset and the forms rebuilt, so everything below comes from reading the file
    // just written.
    InitVars();
    start();
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QVERIFY(frmConfig->rbLanguageIta->isChecked());
    QVERIFY(frmConfig->cbShowTag->isChecked());
    QVERIFY(!frmConfig->cbCheckNewVersion->isChecked());
    QCOMPARE(circle(pcSelectionFg)->fill(), 0xFFFF0000u);
    frmConfig->SConfig(false);
    // Writing again from what was read gives exactly the same bytes.
    QCOMPARE(readBytes(ConfFileName), written);
}

void TestPreferences::damagedPreferencesKeepDefaults()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN"), QStringLiteral("PRG_COLORCELLBG:Blak"),
        QStringLiteral("PRG_COLORCELLFG:Red"), QStringLiteral("PRG_SHOWTAG:1"),
        QStringLiteral("PRG_BTNSTROKE") });
    TestHooks::queueMessageAnswer(ansOk);
    start();
    const auto shown = TestHooks::shownMessages();
    // Both bad lines are reported together in one warning that names the file in quotes.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, int(mkWarning));
    QVERIFY2(
        shown[0].text.contains(QStringLiteral("Line 2 of \"") + ConfFileName + QStringLiteral("\"")),
        qPrintable(shown[0].text));
    QVERIFY(shown[0].text.contains(QStringLiteral("Line 5 of")));
    // The refused lines keep the defaults; every other line applied; start-up ended.
    QCOMPARE(circle(pcCellBg)->fill(), 0xFFF9FFF8u);
    QCOMPARE(circle(pcBoxStroke)->fill(), 0xFF000000u);
    QCOMPARE(circle(pcCellFg)->fill(), 0xFFFF0000u);
    QVERIFY(frmConfig->cbShowTag->isChecked());
    QVERIFY(frmConfig->rbLanguageEng->isChecked());
    // Start-up went on to the end: the menus carry their English texts and work.
    QCOMPARE(QNMain->mnuFile->menuAction()->text(), QStringLiteral("File"));
    QVERIFY(QNMain->mnuFile->menuAction()->isEnabled());
}

void TestPreferences::unreadablePreferencesDoNotStopStartUp()
{
    // A folder named like the preferences file exists, so reading it as a file fails.
    QVERIFY(QDir().mkpath(work(QStringLiteral("Conf.cfg")))); // exists, cannot be read as a file
    TestHooks::queueMessageAnswer(ansOk);
    start();
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    // One message titled with the same text the save error uses, naming the file; start-up
    // continues with every default.
    QCOMPARE(shown[0].title, UIText[250]);
    QVERIFY(shown[0].text.contains(ConfFileName));
    QCOMPARE(circle(pcCellBg)->fill(), 0xFFF9FFF8u);
    QVERIFY(frmConfig->cbShowNewPrjWiz->isChecked());
    QVERIFY(QNMain->mnuFile->menuAction()->isEnabled());
}

void TestPreferences::saveFailureIsReported()
{
    start();
    // "plain" is an ordinary file, so "plain/Conf.cfg" has a parent that is not a folder and the
    // save fails with ENOTDIR.
    QVERIFY(LineListFile::save(m_dir->filePath(QStringLiteral("plain")), { QStringLiteral("a file") }));
    // The file name is redirected only after start(), so start-up itself wrote its usual file.
    ConfFileName = m_dir->filePath(QStringLiteral("plain/Conf.cfg"));
    TestHooks::queueMessageAnswer(ansOk);
    frmConfig->show();
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    // An error box names the file and the system's reason.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage shown = TestHooks::shownMessages()[0];
    QCOMPARE(shown.kind, int(mkError));
    QCOMPARE(shown.title, UIText[250]);
    QVERIFY2(shown.text.startsWith(UIText[370]), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(ConfFileName) && shown.text.contains(SystemErrorText(ENOTDIR)), qPrintable(shown.text));
    // The window closes even though saving failed.
    QVERIFY(!frmConfig->isVisible());
    // The ordinary file is left exactly as it was written: a byte order mark and one line ending
    // in a newline.
    QCOMPARE(readBytes(m_dir->filePath(QStringLiteral("plain"))),
        QByteArray("\xEF\xBB\xBF"
                   "a file\n"));
}

void TestPreferences::cancelRestoresBoxesButNotColours_data()
{
    // The window is closed by its Cancel button or by the Escape key.
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel key") << false;
    QTest::newRow("Escape") << true;
}

void TestPreferences::cancelRestoresBoxesButNotColours()
{
    QFETCH(bool, escape);
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    start();
    const QByteArray before = readBytes(ConfFileName);
    frmConfig->show();
    frmConfig->cbShowTag->setChecked(true);
    frmConfig->cbShowNewPrjWiz->setChecked(false);
    frmConfig->rbLanguageIta->setChecked(true);
    circle(pcUniqueBg)->setFill(0xFF123456);
    if (escape)
        QTest::keyClick(frmConfig, Qt::Key_Escape);
    else
        QTest::mouseClick(frmConfig->btnAnnulla, Qt::LeftButton);
    QVERIFY(!frmConfig->isVisible());
    // The boxes and language buttons return to what they held when the window was shown.
    QVERIFY(!frmConfig->cbShowTag->isChecked());
    QVERIFY(frmConfig->cbShowNewPrjWiz->isChecked());
    QVERIFY(frmConfig->rbLanguageEng->isChecked());
    QVERIFY(!frmConfig->rbLanguageIta->isChecked());
    // The colour circle keeps its change after Cancel.
    QCOMPARE(circle(pcUniqueBg)->fill(), 0xFF123456u);
    // Nothing is written to the preferences file.
    QCOMPARE(readBytes(ConfFileName), before);
}

void TestPreferences::restoreDefaultColoursAsks()
{
    start();
    circle(pcSelectionBg)->setFill(0xFF000001);
    frmConfig->cbSelectionFCBold->setChecked(false);
    const QByteArray before = readBytes(ConfFileName);
    // Answering No leaves every value as it is.
    TestHooks::queueMessageAnswer(ansNo);
    QTest::mouseClick(frmConfig->btnRestoreDefault, Qt::LeftButton);
    QCOMPARE(circle(pcSelectionBg)->fill(), 0xFF000001u);
    // The question is a yes/no box with its own text.
    QCOMPARE(TestHooks::shownMessages().last().kind, int(mkYesNo));
    QCOMPARE(TestHooks::shownMessages().last().text, UIText[371]);
    // Answering Yes puts back the default colours and ticks the bold box again.
    TestHooks::queueMessageAnswer(ansYes);
    QTest::mouseClick(frmConfig->btnRestoreDefault, Qt::LeftButton);
    QCOMPARE(circle(pcSelectionBg)->fill(), 0x93FFFF66u);
    QVERIFY(frmConfig->cbSelectionFCBold->isChecked());
    // Restoring changes only the window; the file stays as it was.
    QCOMPARE(readBytes(ConfFileName), before);
}

void TestPreferences::systemInfoAddsNineLines()
{
    start();
    // Each click appends nine lines, so two clicks give 18.
    frmConfig->btnSystemInfoClick();
    frmConfig->btnSystemInfoClick();
    const QStringList lines = frmConfig->Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 18);
    QVERIFY(lines[0].startsWith(QStringLiteral("TOSVersion: ")));
    QVERIFY(lines[0].contains(QStringLiteral(" (Version ")));
    // The platform line is fixed because these tests run on Linux.
    QCOMPARE(lines[2], QStringLiteral("Platform: Linux"));
    QVERIFY(lines[8].startsWith(QStringLiteral("Service pack - Minor: ")));
    // The second block starts with the same line as the first.
    QCOMPARE(lines[9], lines[0]);
}

void TestPreferences::colourDialogCodes_data()
{
    // The code typed in the dialog, whether Enter is pressed before Apply, and the colour the
    // circle ends with.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<quint32>("result");
    // The short web form is an opaque colour, whether Enter or Apply reads it.
    QTest::newRow("#FF0000 Enter: opaque red") << "#FF0000" << true << 0xFFFF0000u;
    QTest::newRow("#ff8000 without Enter: opaque orange") << "#ff8000" << false << 0xFFFF8000u;
    // A five-digit code is read as a plain number with no alpha: "FF000" gives 0x000FF000.
    QTest::newRow("#FF000 Enter: read as a number") << "#FF000" << true << 0x000FF000u;
    QTest::newRow("#FFFF0000 without Enter") << "#FFFF0000" << false << 0xFFFF0000u;
    // Only the last eight digits of a longer code are kept: "#12FF0000FF" keeps "FF0000FF".
    QTest::newRow("longer code: last eight") << "#12FF0000FF" << false << 0xFF0000FFu;
    QTest::newRow("lower case, Enter") << "#80ff00ff" << true << 0x80FF00FFu;
    QTest::newRow("lower case, Apply") << "#80ff00ff" << false << 0x80FF00FFu;
    // A code that cannot be read, or a name typed by hand, leaves the starting colour unchanged.
    QTest::newRow("bad code ignored") << "#zz" << true << 0xFF112233u;
    QTest::newRow("a name typed") << "Red" << true << 0xFF112233u;
}

void TestPreferences::colourDialogCodes()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(quint32, result);
    start();
    frmConfig->show();
    frmConfig->TCConfig->setCurrentWidget(frmConfig->TIAspetto);
    // The starting colour, so the dialog opens showing its eight-digit code.
    circle(pcCellBg)->setFill(0xFF112233);
    // The driver is installed before the click below and runs inside the dialog's modal loop.
    WhenShown drive(frmColorDlg, [typed, enter] {
        QCOMPARE(frmColorDlg->EditColorCode->text(), QStringLiteral("#FF112233"));
        frmColorDlg->EditColorCode->setText(typed);
        if (enter) {
            QTest::keyClick(frmColorDlg->EditColorCode, Qt::Key_Return);
            QVERIFY(frmColorDlg->isVisible()); // Enter does not end the dialog
        }
        QTest::mouseClick(frmColorDlg->btnOk, Qt::LeftButton);
    });
    // The click opens the colour dialog modally and returns only after the driver has pressed
    // Apply.
    QTest::mouseClick(circle(pcCellBg), Qt::LeftButton);
    QVERIFY(drive.ran);
    QVERIFY(!frmColorDlg->isVisible());
    QCOMPARE(circle(pcCellBg)->fill(), result);
    frmConfig->reject();
}

void TestPreferences::colourDialogPresetsAndDefault()
{
    start();
    frmConfig->show();
    TfrmColorDlg *d = frmColorDlg;
    // A preset shows its name and "Apply" keeps it.
    WhenShown preset(d, [d] {
        // Picking a preset shows its name in the code box instead of a code, and Apply gives that
        // colour.
        QTest::mouseClick(d->Circle[2], Qt::LeftButton);
        QCOMPARE(d->EditColorCode->text(), QStringLiteral("Black"));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(circle(pcCellBg), Qt::LeftButton);
    QCOMPARE(circle(pcCellBg)->fill(), 0xFF000000u);
    // The default button and the small circle give the preference's own default.
    WhenShown byButton(d, [d] {
        // The small circle shows this preference's own default, so the default button and a click
        // on the small circle both bring it back after another preset was chosen.
        QCOMPARE(d->ColorDefault->fill(), 0xFF66CC99u);
        QCOMPARE(d->windowTitle(), PrgTitle);
        QTest::mouseClick(d->Circle[3], Qt::LeftButton);
        QTest::mouseClick(d->btnDefault, Qt::LeftButton);
        QCOMPARE(d->ColorPanel->color(), 0xFF66CC99u);
        QCOMPARE(d->EditColorCode->text(), QStringLiteral("#FF66CC99"));
        QTest::mouseClick(d->Circle[3], Qt::LeftButton);
        QTest::mouseClick(d->ColorDefault, Qt::LeftButton);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    // Set apart from the default so the change back to the default can be seen.
    circle(pcUniqueBg)->setFill(0xFF010203);
    QTest::mouseClick(circle(pcUniqueBg), Qt::LeftButton);
    QCOMPARE(circle(pcUniqueBg)->fill(), 0xFF66CC99u);
    // Cancel leaves the circle as it was, whatever was chosen.
    WhenShown cancel(d, [d] {
        // The preset reaches the panel, but Cancel keeps the circle's previous colour.
        QTest::mouseClick(d->Circle[9], Qt::LeftButton);
        QCOMPARE(d->ColorPanel->color(), 0xFFFF6600u);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(circle(pcUniqueBg), Qt::LeftButton);
    QVERIFY(cancel.ran);
    QCOMPARE(circle(pcUniqueBg)->fill(), 0xFF66CC99u);
    // Dragging in the panel's opacity strip changes only the alpha.
    WhenShown drag(d, [d] {
        const QRect strip = d->ColorPanel->alphaRect();
        // A click at the left edge of the opacity strip sets alpha to zero and leaves the colour
        // itself: 0xFF66CC99 becomes 0x0066CC99.
        QTest::mouseClick(d->ColorPanel, Qt::LeftButton, {}, QPoint(strip.left(), strip.center().y()));
        QCOMPARE(d->ColorPanel->color(), 0x0066CC99u);
        QCOMPARE(d->EditColorCode->text(), QStringLiteral("#0066CC99"));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(circle(pcUniqueBg), Qt::LeftButton);
    QCOMPARE(circle(pcUniqueBg)->fill(), 0x0066CC99u);
    frmConfig->reject();
}

void TestPreferences::languageSwitchKeepsStateTexts()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    start();
    const QString project = writeProject(
        QStringLiteral("states.zuz"), { { m_dir->filePath("catalog.xlsx"), "Arredo", "Codice", "", "" } });
    // Opens a project so grid editing and the side panels can be switched on.
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    // Grid editing on, the side panel and the messages panel shown.
    QNMain->Action_AbilitaGriglia();
    QVERIFY(QNMain->SG1->EditingEnabled());
    // Shown only when hidden, because the same action would hide a panel already shown.
    if (QNMain->PanelKeys->isHidden())
        QNMain->Action_ToolPanelShowHide();
    QVERIFY(!QNMain->PanelKeys->isHidden());
    QNMain->mnuVisMessaggi->trigger();
    QVERIFY(!QNMain->PanelEngine->isHidden());

    // The user switches to Italian: the items that tell these states still say what
    // they will do, in Italian.
    frmConfig->show();
    frmConfig->rbLanguageIta->setChecked(true);
    // Applying the language rebuilds the texts while these states are on.
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QCOMPARE(UIText[4], QStringLiteral("<b>Preferenze</b>"));
    // With editing on the item shows the text of the step it will take next; UIText[230] is set to
    // follow the same state, equal to 232 while on and 231 once off.
    QCOMPARE(QNMain->mnuAbilitaGriglia->text(), UIText[279]);
    QCOMPARE(UIText[230], UIText[232]);
    QCOMPARE(QNMain->mnuPannelloLateraleAnteprimaImmagini->text(), UIText[207]);
    QCOMPARE(QNMain->mnuVisMessaggi->text(), UIText[213]);
    QCOMPARE(QNMain->mnuVisRicerca->text(), UIText[208]);
    // Switched off again, the texts follow as before.
    QNMain->Action_AbilitaGriglia();
    QCOMPARE(QNMain->mnuAbilitaGriglia->text(), UIText[280]);
    QCOMPARE(UIText[230], UIText[231]);
}

void TestPreferences::applyRecoloursEveryGrid()
{
    start();
    // Three sheets from two workbooks, so three grids are built.
    const QString project = writeProject(QStringLiteral("colours.zuz"),
        { { m_dir->filePath("catalog.xlsx"), "Luci", "Codice", "", "" },
            { m_dir->filePath("catalog.xlsx"), "Arredo", "Codice", "", "" },
            { m_dir->filePath("listino.xlsx"), "Prezzi", "Codice", "", "" } });
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QVERIFY(QNMain->TCMain->isVisible());
    // Selecting index 2 of that tab makes the second sheet's grid the active one.
    QNMain->tcSheets[1]->setCurrentIndex(2); // the user works in the second sheet
    const int activeGrid = QNMain->General_ActiveGrid;
    QCOMPARE(activeGrid, 2);
    SheetGrid *grids[] = { QNMain->SG1, QNMain->SG[2], QNMain->SG[3] };
    for (SheetGrid *g : grids) {
        // Before any change the cells have the default background, while column 0 has a colour of
        // its own.
        QCOMPARE(background(g, 1, 1), 0xFFF9FFF8u);
        QCOMPARE(background(g, 0, 1), 0xFF66CC99u);
    }

    frmConfig->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmConfig));
    frmConfig->TCConfig->setCurrentWidget(frmConfig->TIAspetto);
    // Types an opaque red code and applies it in the colour dialog.
    WhenShown drive(frmColorDlg, [] {
        frmColorDlg->EditColorCode->setText(QStringLiteral("#FFFF0000"));
        QTest::mouseClick(frmColorDlg->btnOk, Qt::LeftButton);
    });
    QTest::mouseClick(circle(pcCellBg), Qt::LeftButton);
    QCOMPARE(circle(pcCellBg)->fill(), 0xFFFF0000u);
    // The grids change colour only at "Apply".
    QCOMPARE(background(QNMain->SG1, 1, 1), 0xFFF9FFF8u);
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    QVERIFY(!frmConfig->isVisible());
    // Every grid takes the new cell colour, the inactive ones too, while column 0 keeps its own.
    for (SheetGrid *g : grids) {
        QCOMPARE(background(g, 1, 1), 0xFFFF0000u);
        QCOMPARE(background(g, 0, 1), 0xFF66CC99u);
    }
    // Recolouring does not change which grid is active.
    QCOMPARE(QNMain->General_ActiveGrid, activeGrid);
    QCOMPARE(confLine(QStringLiteral("PRG_COLORCELLBG")), QStringLiteral("PRG_COLORCELLBG:Red"));
}

void TestPreferences::colourSchemeSavedAndLoadedBack()
{
    start();
    // Kept to show that schemes never rewrite the preferences file.
    const QByteArray conf = readBytes(ConfFileName);
    const QString scheme = m_dir->filePath(QStringLiteral("mine.qns"));
    // Right after the defaults, the scheme holds the default texts.
    TestHooks::queueFileName(scheme);
    QTest::mouseClick(frmConfig->btnSaveSkin, Qt::LeftButton);
    QStringList lines;
    QVERIFY(LineListFile::load(scheme, lines));
    // Fourteen lines: one per colour, thirteen in all, then the bold line.
    QCOMPARE(lines.size(), 14);
    QCOMPARE(lines[0], QStringLiteral("PRG_BTNFILL:#0A00FF00"));
    QCOMPARE(lines[2], QStringLiteral("PRG_COLORCELLBG:#FFF9FFF8"));
    QCOMPARE(lines[3], QStringLiteral("PRG_COLORCELLFG:Black"));
    QCOMPARE(lines[13], QStringLiteral("PRG_COLORSELEBL:1"));

    // A scheme of changed colours, saved, then the colours changed, then loaded back.
    PreferenceColourSet chosen {};
    // A different value for each colour: colour 0 gets 0x10203040, colour 1 0x11213141, and so on.
    for (int c = 0; c < PreferenceColourCount; ++c) {
        chosen[size_t(c)] = 0x10203040u + quint32(c) * 0x01010101u;
        circle(PreferenceColour(c))->setFill(chosen[size_t(c)]);
    }
    frmConfig->cbSelectionFCBold->setChecked(false);
    TestHooks::queueFileName(scheme);
    QTest::mouseClick(frmConfig->btnSaveSkin, Qt::LeftButton);
    const QByteArray saved = readBytes(scheme);
    // Restoring the defaults asks first; Yes is queued.
    TestHooks::queueMessageAnswer(ansYes);
    QTest::mouseClick(frmConfig->btnRestoreDefault, Qt::LeftButton);
    QCOMPARE(circle(pcCellBg)->fill(), 0xFFF9FFF8u);
    QVERIFY(frmConfig->cbSelectionFCBold->isChecked());
    TestHooks::queueFileName(scheme);
    QTest::mouseClick(frmConfig->btnLoadSkin, Qt::LeftButton);
    for (int c = 0; c < PreferenceColourCount; ++c)
        QCOMPARE(circle(PreferenceColour(c))->fill(), chosen[size_t(c)]);
    QVERIFY(!frmConfig->cbSelectionFCBold->isChecked());
    // Saved again: the same bytes. Loading wrote no preferences.
    TestHooks::queueFileName(scheme);
    QTest::mouseClick(frmConfig->btnSaveSkin, Qt::LeftButton);
    // Saved again after loading, the scheme has the same bytes.
    QCOMPARE(readBytes(scheme), saved);
    QCOMPARE(readBytes(ConfFileName), conf);

    // "Conf.cfg" loads as a scheme: its colours and bold line only.
    frmConfig->cbShowTag->setChecked(true);
    // The preferences file can be loaded as a scheme; only its colour and bold lines apply, so the
    // tag box keeps the tick set just before.
    TestHooks::queueFileName(ConfFileName);
    QTest::mouseClick(frmConfig->btnLoadSkin, Qt::LeftButton);
    QCOMPARE(circle(pcCellBg)->fill(), 0xFFF9FFF8u);
    QVERIFY(frmConfig->cbShowTag->isChecked());
    // A cancelled dialog does nothing.
    circle(pcCellBg)->setFill(0xFF000002);
    const qsizetype shown = TestHooks::shownMessages().size();
    // An empty name stands for a cancelled file dialog: nothing is shown and nothing changes.
    TestHooks::queueFileName(QString());
    QTest::mouseClick(frmConfig->btnLoadSkin, Qt::LeftButton);
    QCOMPARE(TestHooks::shownMessages().size(), shown);
    QCOMPARE(circle(pcCellBg)->fill(), 0xFF000002u);
}

void TestPreferences::refusedSchemeChangesNothing()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    start();
    const QString scheme = m_dir->filePath(QStringLiteral("bad.qns"));
    // The first two lines are valid, the third is not a colour and the fourth turns bold off.
    QVERIFY(LineListFile::save(scheme,
        { QStringLiteral("PRG_BTNFILL:Red"), QStringLiteral("PRG_COLORCELLBG:Blue"),
            QStringLiteral("PRG_COLORCELLFG:#XYZ"), QStringLiteral("PRG_COLORSELEBL:0") }));
    TestHooks::queueMessageAnswer(ansOk);
    TestHooks::queueFileName(scheme);
    QTest::mouseClick(frmConfig->btnLoadSkin, Qt::LeftButton);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const QString text = TestHooks::shownMessages()[0].text;
    QVERIFY2(text.contains(QStringLiteral("Line 3 of \"") + scheme + QStringLiteral("\"")),
        qPrintable(text));
    // Nothing from the scheme applies, not even the valid lines before the bad one or the bold
    // line after it.
    QCOMPARE(circle(pcBoxFill)->fill(), 0x0A00FF00u);
    QCOMPARE(circle(pcCellBg)->fill(), 0xFFF9FFF8u);
    QVERIFY(frmConfig->cbSelectionFCBold->isChecked());

    // A scheme that cannot be written is reported and nothing is left on disk.
    TestHooks::queueMessageAnswer(ansOk);
    // A scheme in folders that do not exist cannot be written; the error is shown and no folder is
    // made.
    TestHooks::queueFileName(m_dir->filePath(QStringLiteral("no/folder/x.qns")));
    QTest::mouseClick(frmConfig->btnSaveSkin, Qt::LeftButton);
    QCOMPARE(TestHooks::shownMessages().size(), 2);
    QCOMPARE(TestHooks::shownMessages()[1].title, UIText[250]);
    QVERIFY(!QDir(m_dir->filePath(QStringLiteral("no"))).exists());
}

// The program's own refusal of a scheme speaks the interface's language: English,
// then Italian once the user has switched in the preferences.
void TestPreferences::refusalFollowsTheLanguage()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    start();
    const QString scheme = m_dir->filePath(QStringLiteral("bad.qns"));
    QVERIFY(LineListFile::save(scheme, { QStringLiteral("PRG_COLORCELLBG:#XYZ") }));
    // Clears the recorded messages, queues the answer and the file name, loads, and returns the
    // text only when exactly one message was shown.
    const auto loadScheme = [&scheme] {
        TestHooks::shownMessages().clear();
        TestHooks::queueMessageAnswer(ansOk);
        TestHooks::queueFileName(scheme);
        QTest::mouseClick(frmConfig->btnLoadSkin, Qt::LeftButton);
        return TestHooks::shownMessages().size() == 1 ? TestHooks::shownMessages()[0].text : QString();
    };
    // The path in the message goes through ShownText::Html, and %1 takes "of" or "di" after the
    // line number.
    const QString where = QStringLiteral(" 1 %1 \"") + ShownText::Html(scheme)
        + QStringLiteral("\": \"#XYZ\" ");
    frmConfig->show();
    QString text = loadScheme();
    QVERIFY2(text.contains(QStringLiteral("Line") + where.arg(QStringLiteral("of"))
                 + QStringLiteral("is not a colour; the colour scheme was not loaded.")),
        qPrintable(text));

    // Switching to Italian and applying makes the next refusal speak Italian.
    frmConfig->rbLanguageIta->setChecked(true);
    QTest::mouseClick(frmConfig->btnSalva, Qt::LeftButton);
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    frmConfig->show();
    text = loadScheme();
    QVERIFY2(text.contains(QStringLiteral("Riga") + where.arg(QStringLiteral("di"))
                 + QStringLiteral("non è un colore; lo schema colori non è stato caricato.")),
        qPrintable(text));
}

void TestPreferences::historyReadAtStart()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    QStringList lines;
    // Twelve entries are saved, and the second holds an ampersand.
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("/p/%1.zuz").arg(i);
    lines[1] = QStringLiteral("/p/R&D.zuz");
    QVERIFY(LineListFile::save(work(QStringLiteral("History.cfg")), lines));
    start();
    // Only the first ten are read into the menu, in file order.
    for (int k = 1; k <= 10; ++k) {
        QVERIFY(QNMain->mnuHistFile[size_t(k)]->isVisible());
        QCOMPARE(QNMain->mnuHistFile[size_t(k)]->data().toString(), lines[k - 1]);
    }
    // The menu text doubles the ampersand so it is not taken as a shortcut marker, while the
    // item's data keeps the path as it stands.
    QCOMPARE(QNMain->mnuHistFile[2]->text(), QStringLiteral("/p/R&&D.zuz"));
    QVERIFY(QNMain->mnuHistoryLine->isVisible());
    // The first entry carries Ctrl+B.
    QCOMPARE(QNMain->mnuHistFile[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    // The next save writes ten lines.
    QNMain->mnuHistFile[5]->setVisible(true);
    // The next save writes the ten entries the menu holds, dropping the other two.
    frmConfig->SHistory();
    QVERIFY(LineListFile::load(HistoryFileName, lines));
    QCOMPARE(lines.size(), 10);
}

void TestPreferences::historyNotReadOnFirstRun()
{
    // A history file exists, but with no preferences file this is a first run and it is not read.
    QVERIFY(LineListFile::save(work(QStringLiteral("History.cfg")), { QStringLiteral("/p/old.zuz") }));
    start();
    for (int k = 1; k <= 10; ++k)
        QVERIFY(!QNMain->mnuHistFile[size_t(k)]->isVisible());
    QVERIFY(!QNMain->mnuHistoryLine->isVisible());
    // The first project opened starts a new list and overwrites the file.
    const QString project = writeProject(
        QStringLiteral("one.zuz"), { { m_dir->filePath("catalog.xlsx"), "Luci", "Codice", "", "" } });
    // Opening a project writes a history holding only that project, replacing the old file.
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QStringList lines;
    QVERIFY(LineListFile::load(HistoryFileName, lines));
    QCOMPARE(lines, QStringList { project });
    QVERIFY(QNMain->mnuHistoryLine->isVisible());
}

void TestPreferences::historyWrittenOnlyWhenChanged()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    QVERIFY(LineListFile::save(work(QStringLiteral("History.cfg")),
        { QStringLiteral("/p/a.zuz"), QStringLiteral("/p/b.zuz"), QStringLiteral("/p/c.zuz") }));
    start();
    // Removing the file shows whether the calls below write a new one.
    QVERIFY(QFile::remove(HistoryFileName));
    // The entry already first changes nothing, so nothing is written.
    frmConfig->ManageHistory(QStringLiteral("/p/a.zuz"));
    QVERIFY(!QFile::exists(HistoryFileName));
    // An empty name stands for an opening that failed; it changes nothing either.
    frmConfig->ManageHistory(QString()); // an opening that failed
    QVERIFY(!QFile::exists(HistoryFileName));
    // An entry further down moves to the front and the others follow in order, so the file is
    // written.
    frmConfig->ManageHistory(QStringLiteral("/p/c.zuz"));
    QStringList lines;
    QVERIFY(LineListFile::load(HistoryFileName, lines));
    QCOMPARE(lines, (QStringList { "/p/c.zuz", "/p/a.zuz", "/p/b.zuz" }));
    QCOMPARE(QNMain->mnuHistFile[1]->data().toString(), QStringLiteral("/p/c.zuz"));
    // Only three entries exist, so the fourth item stays hidden.
    QVERIFY(!QNMain->mnuHistFile[4]->isVisible());
}

void TestPreferences::clearHistory()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    QVERIFY(LineListFile::save(work(QStringLiteral("History.cfg")), { QStringLiteral("/p/a.zuz") }));
    start();
    QVERIFY(QNMain->mnuHistFile[1]->isVisible());
    QNMain->mnuClearHistory->trigger();
    QVERIFY(!QNMain->mnuHistFile[1]->isVisible());
    QVERIFY(QNMain->mnuHistFile[1]->data().toString().isEmpty());
    QVERIFY(!QNMain->mnuHistoryLine->isVisible());
    // Clearing leaves a file holding only the byte order mark, an empty list.
    QCOMPARE(readBytes(HistoryFileName), QByteArray("\xEF\xBB\xBF"));
    // After a fresh start the list is still empty, and the item that clears it stays shown.
    DestroyForms();
    InitVars();
    start();
    QVERIFY(!QNMain->mnuHistFile[1]->isVisible());
    QVERIFY(!QNMain->mnuHistoryLine->isVisible());
    QVERIFY(QNMain->mnuClearHistory->isVisible());
}

void TestPreferences::vanishedHistoryEntry()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    const QString project = writeProject(
        QStringLiteral("real.zuz"), { { m_dir->filePath("catalog.xlsx"), "Luci", "Codice", "", "" } });
    // A name that holds the characters of the messages' markup is shown as it stands.
    const QString gone = m_dir->filePath(QStringLiteral("gone <R&D>.zuz"));
    QVERIFY(LineListFile::save(work(QStringLiteral("History.cfg")), { gone, project }));
    start();
    const QByteArray before = readBytes(HistoryFileName);
    TestHooks::queueMessageAnswer(ansOk);
    // Opening the entry whose file is gone shows only the open error.
    QNMain->mnuHistFile[1]->trigger();
    // The open error and nothing else: no project, the list and its file unchanged.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages()[0].title, UIText[255]);
    // The message shows the file name alone, with those characters escaped so they appear as
    // typed.
    QCOMPARE(TestHooks::shownMessages()[0].text, UIText[342] + QStringLiteral("gone &lt;R&amp;D&gt;.zuz") + UIText[343]);
    QVERIFY(!QNMain->TCMain->isVisible());
    // The failed entry is neither removed nor moved, and the file is not rewritten.
    QCOMPARE(readBytes(HistoryFileName), before);
    QCOMPARE(QNMain->mnuHistFile[1]->data().toString(), gone);
    // The list keeps working.
    QNMain->mnuHistFile[2]->trigger();
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(ProjectFileName, project);
    QCOMPARE(QNMain->mnuHistFile[1]->data().toString(), project);
    QCOMPARE(QNMain->mnuHistFile[2]->data().toString(), gone);
    QStringList lines;
    QVERIFY(LineListFile::load(HistoryFileName, lines));
    QCOMPARE(lines, (QStringList { project, gone }));
}

void TestPreferences::commandBOpensTheFirstEntry()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    // A path with "&" opens as it stands.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("R&D"))));
    const QString project = writeProject(
        QStringLiteral("R&D/p.zuz"), { { m_dir->filePath("catalog.xlsx"), "Luci", "Codice", "", "" } });
    QVERIFY(LineListFile::save(work(QStringLiteral("History.cfg")), { project }));
    start();
    // The main window must be active for the key press to reach its shortcut.
    QNMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(QNMain));
    // Ctrl+B opens the first entry of the list.
    QTest::keyClick(QNMain, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(ProjectFileName, project);
}

void TestPreferences::historyWriteFailureIsReported()
{
    writeConf({ QStringLiteral("PRG_ACTIVELANGUAGE:EN") });
    start();
    // The same trick as with the preferences file: a parent that is an ordinary file makes the
    // history unwritable.
    QVERIFY(LineListFile::save(m_dir->filePath(QStringLiteral("plain")), { QStringLiteral("a file") }));
    HistoryFileName = m_dir->filePath(QStringLiteral("plain/History.cfg"));
    TestHooks::queueMessageAnswer(ansOk);
    frmConfig->ManageHistory(QStringLiteral("/p/a.zuz"));
    // One error names the history file.
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages()[0].title, UIText[250]);
    QVERIFY(TestHooks::shownMessages()[0].text.contains(HistoryFileName));
    // The menu holds the project all the same.
    QCOMPARE(QNMain->mnuHistFile[1]->data().toString(), QStringLiteral("/p/a.zuz"));
}

int main(int argc, char **argv)
{
    // The platform's preferred languages are read once per process: Italian first.
    qputenv("LANGUAGE", "it");
    // The variable is set before the application object exists, so every test in this process sees
    // Italian as the platform's first language.
    QApplication app(argc, argv);
    TestPreferences test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_preferences.moc"
