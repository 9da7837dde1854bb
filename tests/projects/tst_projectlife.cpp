// A project as a user lives with it, end to end through the main window: saved on a
// machine without the layout program, a reconnected workbook kept, a protected
// workbook asked for once, the window title, the form left to correct a project in
// front, a workbook open in the spreadsheet program, and the first start of the
// program on an Italian system (this test runs on one: see main()).
#include "Language.h"
#include "LineListFile.h"
#include "PipeGuard.h"
#include "Program.h"
#include "ProgramText.h"
#include "ProjectRoutines.h"
#include "QNMessage.h"
#include "QtTranslationCheck.h"
#include "SheetGrid.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProgram.h"
#include "TestProject.h"
#include "TPasswordDialog.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "WhenShown.h"
#include "Workbook.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using Entry = TestEntry;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of a key of a project file, or a null text when the key is missing.
QString projectValue(const QString &project, const QString &key)
{
    QStringList lines;
    if (!LineListFile::load(project, lines))
        return QString();
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1);
    }
    return QString();
}

int countTitled(const QString &title, const QString &containing)
{
    int n = 0;
    for (const auto &m : TestHooks::shownMessages())
        n += m.title == title && m.text.contains(containing);
    return n;
}

const QString ProtectedSource = QStringLiteral("/tests/fixtures/xls/encrypted_cryptoapi.xls");

} // namespace

class TestProjectLife : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void firstStartOnItalianSystem();
    void saveWithoutInstalledVersion();
    void relinkedWorkbookIsKept_data();
    void relinkedWorkbookIsKept();
    void protectedWorkbookAskedOnce();
    void protectedWorkbookReconnectedAskedOnce();
    void formLeftToCorrectComesToFront();
    void unreadableWorkbookKeepsTheEntries_data();
    void unreadableWorkbookKeepsTheEntries();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
    void titleNamesProjectAfterRefusedSave();
    void lockFileAsksBeforeSave_data();
    void lockFileAsksBeforeSave();
    void lockQuestionDefaultsToNo();
    void pipeIsRefused_data();
    void pipeIsRefused();
    void unknownLanguageGivesWay_data();
    void unknownLanguageGivesWay();
    void escapeGivesTheSafeAnswer();

private:
    bool start(const TestStart &how = {});
    QString fixture(const QString &name) const { return m_dir->filePath(name); }
    QString writeProject(const QList<Entry> &entries, const QString &name = QStringLiteral("life.zuz"))
    {
        return writeTestProject(fixture(name), entries);
    }
    // A copy of the protected workbook (password "secret") and the name of its sheet.
    QString protectedCopy(const QString &name, QString *sheet, QString *code);
    void open(const QString &project)
    {
        if (QNMain->Action_CaricaProgetto(project))
            frmProject->SetProject();
    }
    void editCell(int col, int row, const QString &text)
    {
        QNMain->SetGridEditing(true);
        const QString old = QNMain->SG1->Cells(col, row);
        QNMain->SG1->SetCells(col, row, text);
        QNMain->GridCellEditDone(1, col, row, old, text);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

bool TestProjectLife::start(const TestStart &how)
{
    m_dir = std::make_unique<QTemporaryDir>();
    return m_dir->isValid() && startTestProgram(m_dir->path(), how);
}

void TestProjectLife::cleanup()
{
    WhenShown::discardWaiting();
    DestroyForms();
    TestHooks::clear();
}

QString TestProjectLife::protectedCopy(const QString &name, QString *sheet, QString *code)
{
    const QString source = QString::fromLocal8Bit(qgetenv("QUINDRO_SOURCE_DIR")) + ProtectedSource;
    const QString path = fixture(name);
    if (!QFile::copy(source, path))
        return QString();
    wb::Workbook probe;
    probe.setPasswordProvider([](QString *p) {
        *p = QStringLiteral("secret");
        return true;
    });
    if (!probe.open(path))
        return QString();
    *sheet = probe.sheetName(1);
    *code = probe.cellText(1, 1);
    return path;
}

void TestProjectLife::firstStartOnItalianSystem()
{
    QCOMPARE(TQNMain::OSPreferredLanguage(), QStringLiteral("it-IT"));
    QVERIFY(start());
    // The interface speaks Italian, the preferences tick Italian, and the file keeps
    // the language the interface uses.
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QCOMPARE(QNMain->mnuNuovoProgetto->text(), QStringLiteral("Nuovo progetto"));
    QVERIFY(frmConfig->rbLanguageIta->isChecked());
    QVERIFY(!frmConfig->rbLanguageEng->isChecked());
    QStringList conf;
    QVERIFY(LineListFile::load(ConfFileName, conf));
    QVERIFY(conf.contains(QStringLiteral("PRG_ACTIVELANGUAGE:IT")));
    // "Apply" without a choice keeps Italian.
    frmConfig->btnSalvaClick();
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QCOMPARE(QNMain->mnuNuovoProgetto->text(), QStringLiteral("Nuovo progetto"));

    // The next start reads the file: Italian again, and the two still agree.
    DestroyForms();
    InitVars();
    LoadLanguageEN();
    QVERIFY(CreateForms({QStringLiteral("Quindro")}));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QCOMPARE(QNMain->mnuNuovoProgetto->text(), QStringLiteral("Nuovo progetto"));
    QVERIFY(frmConfig->rbLanguageIta->isChecked());
}

void TestProjectLife::saveWithoutInstalledVersion()
{
    TestStart how;
    how.inDesignInstalled = false;
    QVERIFY(start(how));
    QCOMPARE(frmProject->cbImpaginatore->count(), 0);
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    open(project);
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(countTitled(UIText[258], UIText[377]), 1); // the version is not available

    // Corrected here and saved: the project keeps its version.
    frmProject->EditDescrizione->setText(QStringLiteral("corrected without InDesign"));
    TestHooks::shownMessages().clear();
    QNMain->mnuSalvaProgetto->trigger();
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[255]); // saved, not an error
    QCOMPARE(projectValue(project, QStringLiteral("PRJ_INDD_VERSION")), QStringLiteral("2021"));
    QCOMPARE(projectValue(project, QStringLiteral("PRJ_DESCRIPTION")), QStringLiteral("corrected without InDesign"));

    // Saved under another name, then reopened from there.
    const QString copy = fixture("copy.zuz");
    TestHooks::queueFileName(copy);
    QNMain->mnuSalvaConNomeProgetto->trigger();
    QVERIFY(!TestHooks::pending());
    QCOMPARE(ProjectFileName, copy);
    QCOMPARE(projectValue(copy, QStringLiteral("PRJ_INDD_VERSION")), QStringLiteral("2021"));
    QVERIFY(QNMain->Action_ChiudiProgetto(0));
    QVERIFY(ProjectFileName.isEmpty());
    open(copy);
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(TheProject.Project_Indd_Version, QStringLiteral("2021"));
    QCOMPARE(frmProject->EditDescrizione->text(), QStringLiteral("corrected without InDesign"));
}

void TestProjectLife::relinkedWorkbookIsKept_data()
{
    QTest::addColumn<int>("answer");     // to the question at close
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("kept");      // the project file names the new workbook
    QTest::newRow("yes") << int(ansYes) << "IT" << true << true;
    QTest::newRow("yes, English") << int(ansYes) << "EN" << true << true;
    QTest::newRow("no") << int(ansNo) << "EN" << true << false;
    QTest::newRow("cancel") << int(ansCancel) << "IT" << false << false;
}

void TestProjectLife::relinkedWorkbookIsKept()
{
    QFETCH(int, answer);
    QFETCH(QString, language);
    QFETCH(bool, closed);
    QFETCH(bool, kept);
    QVERIFY(start());
    UILanguage = language;
    LoadLanguage(language);
    const QString renamed = fixture("catalogo 2027.xlsx");
    QVERIFY(QFile::rename(fixture("catalog.xlsx"), renamed));
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                                          {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}});
    TestHooks::queueMessageAnswer(ansYes); // reconnect?
    TestHooks::queueFileName(renamed);
    open(project);
    QVERIFY(!TestHooks::pending());
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(DBNames[1], renamed);

    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(answer);
    QNMain->mnuChiudiProgetto->trigger();
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage asked = TestHooks::shownMessages().first();
    QCOMPARE(asked.title, UIText[256]);
    QCOMPARE(asked.kind, int(mkYesNoCancel));
    QVERIFY2(asked.text.startsWith(QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>: ")), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral("<b>life.zuz</b>")), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(language == QLatin1String("IT") ? QStringLiteral("ricollegato") : QStringLiteral("reconnected")),
             qPrintable(asked.text));
    QCOMPARE(QNMain->TCMain->isHidden(), closed);
    QCOMPARE(projectValue(project, QStringLiteral("PRJ_DB_FILENAME_1")), kept ? renamed : fixture("catalog.xlsx"));
    if (!closed) {
        // Saving the project settles it: the close asks nothing more.
        QNMain->mnuSalvaProgetto->trigger();
        QCOMPARE(projectValue(project, QStringLiteral("PRJ_DB_FILENAME_1")), renamed);
        TestHooks::shownMessages().clear();
        QVERIFY(QNMain->Action_ChiudiProgetto(0));
        QVERIFY(TestHooks::shownMessages().isEmpty());
        kept = true;
    }

    // Reopened: the relink question comes again only when the project forgot it.
    TestHooks::shownMessages().clear();
    if (!kept) {
        TestHooks::queueMessageAnswer(ansYes);
        TestHooks::queueFileName(renamed);
    }
    open(project);
    QVERIFY(!TestHooks::pending());
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(countTitled(UIText[258], UIText[373]), kept ? 0 : 1);
    QCOMPARE(QNMain->SG1->Cells(0, 1), QStringLiteral("A1"));
}

void TestProjectLife::protectedWorkbookAskedOnce()
{
    QVERIFY(start());
    QString sheet, code;
    const QString locked = protectedCopy(QStringLiteral("locked.xls"), &sheet, &code);
    QVERIFY(!locked.isEmpty());
    const QString project = writeProject({{locked, sheet, code, "", ""},
                                          {fixture("listino.xlsx"), "Prezzi", "Codice", "", ""}});
    // The answer to a question that must not come: still queued afterwards (were it
    // taken, the open would fail for the cancel).
    const TestHooks::DialogAnswer unwanted{false, {}};
    TestHooks::queueDialog({true, QStringLiteral("secret")});
    open(project);
    QVERIFY(!TestHooks::pending());
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(QNMain->SG1->Cells(0, 0), code);

    // Two reloads, then a project-settings save that reloads: no question.
    TestHooks::queueDialog(unwanted);
    QNMain->mnuRicaricaDatabase->trigger();
    QVERIFY(QNMain->TCMain->isVisible());
    QNMain->mnuRicaricaDatabase->trigger();
    QVERIFY(QNMain->TCMain->isVisible());
    QVERIFY2(TestHooks::pending(), "the password was asked again at a reload");
    TestHooks::DialogAnswer taken;
    QVERIFY(TestHooks::takeDialog(&taken));
    frmProject->MustBeReload = true;
    TestHooks::queueDialog({true, {}}); // the settings form, saved
    TestHooks::queueDialog(unwanted);
    QNMain->mnuImpostazioneProgetto->trigger();
    QVERIFY(QNMain->TCMain->isVisible());
    QVERIFY2(TestHooks::pending(), "the password was asked again after the project settings");
    QVERIFY(TestHooks::takeDialog(&taken));
    QCOMPARE(taken.accepted, false);
    QCOMPARE(QNMain->SG1->Cells(0, 0), code);
    QVERIFY(QNMain->Passwords.remembers(locked));

    // Closed, the project's passwords are forgotten: opening it again asks.
    QVERIFY(QNMain->Action_ChiudiProgetto(0));
    QVERIFY(!QNMain->Passwords.remembers(locked));
    TestHooks::queueDialog({true, QStringLiteral("secret")});
    open(project);
    QVERIFY(!TestHooks::pending());
    QVERIFY(QNMain->TCMain->isVisible());
}

void TestProjectLife::protectedWorkbookReconnectedAskedOnce()
{
    QVERIFY(start());
    QString sheet, code;
    const QString locked = protectedCopy(QStringLiteral("moved locked.xls"), &sheet, &code);
    QVERIFY(!locked.isEmpty());
    const QString project = writeProject({{fixture("locked.xls"), sheet, code, "", ""}});
    TestHooks::queueMessageAnswer(ansYes); // reconnect?
    TestHooks::queueFileName(locked);
    // Asked once when the new file is tried, not again when it is loaded.
    TestHooks::queueDialog({true, QStringLiteral("secret")});
    TestHooks::queueDialog({false, {}});
    open(project);
    QVERIFY(QNMain->TCMain->isVisible());
    QCOMPARE(QNMain->SG1->Cells(0, 0), code);
    QVERIFY2(TestHooks::pending(), "the password was asked twice");
}

void TestProjectLife::formLeftToCorrectComesToFront()
{
    // Started with a project whose workbook no longer has the project's sheet. The
    // project form, left open to correct the project, is in front of the main
    // window with the keyboard.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString source = QString::fromLocal8Bit(qgetenv("QUINDRO_SOURCE_DIR"))
        + QStringLiteral("/tests/fixtures/workspace/catalog.xlsx");
    QVERIFY(QFile::copy(source, fixture("renamed sheets.xlsx")));
    const QString project = writeProject({{fixture("renamed sheets.xlsx"), "Arredo 2026", "Codice", "", ""}});
    TestStart how;
    how.arguments = {QStringLiteral("Quindro"), project};
    QVERIFY(startTestProgram(m_dir->path(), how));
    QCOMPARE(ProjectFileName, project);
    QVERIFY(frmProject->isVisible());
    QVERIFY(!frmProject->isModal());
    QTRY_VERIFY(frmProject->isActiveWindow());
    QCOMPARE(QApplication::activeWindow(), frmProject);
    QVERIFY(!QNMain->isActiveWindow());
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->window(), frmProject);
    // The keyboard goes where the correction is made: the list of the project's sheets.
    QCOMPARE(QApplication::focusWidget(), frmProject->SGFileDati);
    // The main window coming up again does not bury it: once activated, the form
    // stays where the user puts it.
    QNMain->activateWindow();
    QTRY_VERIFY(QNMain->isActiveWindow());
    QVERIFY(frmProject->isVisible());
    // The project being corrected can be set up or abandoned.
    QVERIFY(QNMain->mnuImpostazioneProgetto->isEnabled());
    QVERIFY(QNMain->mnuChiudiProgetto->isEnabled());
}

// A workbook that cannot be read at all (missing and not reconnected, a folder in its
// place, damaged) is told once: by the reconnect question answered No, or else by its
// error message, under a title that blames no system fault; the form left to correct
// the project shows the entries as the project file holds them. Only a workbook that
// is read and lacks the project's sheets says that they do not match, and those
// entries' sheet and fields are emptied for a new choice. The project file is not
// touched.
void TestProjectLife::unreadableWorkbookKeepsTheEntries_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("asked"); // the reconnect question, answered No
    QTest::addColumn<bool>("opens"); // the workbook is read, without the project's sheets
    QTest::newRow("missing, not reconnected") << "missing" << true << false;
    QTest::newRow("a folder, not reconnected") << "folder" << true << false;
    QTest::newRow("damaged") << "damaged" << false << false;
    QTest::newRow("without the project's sheets") << "other sheets" << false << true;
}

void TestProjectLife::unreadableWorkbookKeepsTheEntries()
{
    QFETCH(QString, what);
    QFETCH(bool, asked);
    QFETCH(bool, opens);
    QVERIFY(start());
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    const QString broken = fixture("Listino arredo.xlsx");
    if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(broken));
    } else if (what == QLatin1String("damaged")) {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray("PK\x03\x04").append(2000, '\x7f')) > 0);
    } else if (what == QLatin1String("other sheets")) {
        QVERIFY(QFile::copy(fixture("listino.xlsx"), broken)); // one sheet, "Prezzi"
    }
    const QList<Entry> entries{{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                               {broken, "Arredo", "Codice", "Famiglia", "Immagine"},
                               {broken, "Luci", "Descrizione", "", "Immagine,Foto"}};
    const QString project = writeProject(entries);
    const QByteArray projectBytes = bytesOf(project);
    if (asked)
        TestHooks::queueMessageAnswer(ansNo); // reconnect?
    open(project);
    QVERIFY(!TestHooks::pending());

    auto shown = TestHooks::shownMessages();
    if (asked) {
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().kind, int(mkYesNo));
        QVERIFY2(shown.first().text.contains(QStringLiteral("Listino arredo.xlsx")), qPrintable(shown.first().text));
        shown.removeFirst();
    }
    if (opens) {
        // As before: each missing sheet, then the sheets that do not match, and the
        // entries' sheet and fields emptied to be chosen again.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).title, UIText[255]);
        QCOMPARE(shown.at(1).title, UIText[255]);
        QCOMPARE(shown.last().title, QStringLiteral("Errore"));
        QVERIFY2(shown.last().text.contains(UIText[376]), qPrintable(shown.last().text));
    } else if (asked) {
        // The question said the file is not there: nothing says it again.
        QCOMPARE(shown.size(), 0);
    } else {
        // One message: the file could not be opened, and why, in Italian.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("Errore"));
        QCOMPARE(shown.first().kind, int(mkError));
        QVERIFY2(shown.first().text.startsWith(QStringLiteral("Errore nell'apertura del file: ")),
                 qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.contains(QStringLiteral("Listino arredo.xlsx")), qPrintable(shown.first().text));
        QVERIFY2(!shown.first().text.contains(UIText[376]), qPrintable(shown.first().text));
    }

    // The project is left to correct: the form in front, in settings mode.
    QVERIFY(QNMain->TCMain->isHidden());
    QCOMPARE(ProjectFileName, project);
    QVERIFY(frmProject->isVisible());
    QVERIFY(!frmProject->isModal());
    QVERIFY(!frmProject->IsInWizard && !frmProject->IsInSetMethod);
    QVERIFY(QNMain->mnuImpostazioneProgetto->isEnabled());
    const QTableWidget *list = frmProject->SGFileDati;
    QCOMPARE(list->rowCount(), int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        const Entry &e = entries.at(r);
        const bool emptied = opens && e.file == broken;
        const QString expected[] = {QFileInfo(e.file).fileName(),
                                    emptied ? QString() : e.sheet,
                                    emptied ? QString() : e.mainField,
                                    emptied ? QString() : e.raggField,
                                    e.imageField,
                                    e.file};
        for (int c = 0; c < 6; ++c) {
            const QTableWidgetItem *item = list->item(r, c);
            QVERIFY2(item, qPrintable(QStringLiteral("row %1, column %2").arg(r).arg(c)));
            QCOMPARE(item->text(), expected[c]);
        }
    }
    QVERIFY(frmProject->btnModifica->isEnabled());
    QCOMPARE(bytesOf(project), projectBytes);

    // Left without a change and closed, the project file is as it was.
    frmProject->btnUscita->click();
    QNMain->mnuChiudiProgetto->trigger();
    QVERIFY(ProjectFileName.isEmpty());
    QCOMPARE(bytesOf(project), projectBytes);
}

// Under the Italian interface Qt's own dialogs and keys speak Italian too, and follow
// the interface language when it changes; the password dialog's keys as well.
void TestProjectLife::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("lookIn"); // the non-native file dialog's label
    QTest::newRow("Italian") << "IT" << "Annulla" << "Cerca in:";
    QTest::newRow("English") << "EN" << "Cancel" << "Look in:";
    QTest::newRow("Italian again") << "IT" << "Annulla" << "Cerca in:";
}

void TestProjectLife::qtTextsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    QFETCH(QString, lookIn);
    const QString missing = missingQtTranslation(language);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(start());
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    if (language != UILanguage) {
        UILanguage = language;
        QNMain->SetTheLanguage();
    }
    QDialogButtonBox keys(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    QCOMPARE(keys.button(QDialogButtonBox::Cancel)->text(), cancel);
    QFileDialog dialog(QNMain);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), lookIn);
    TPasswordDialog password(QNMain);
    QCOMPARE(password.Button2->text(), cancel);
    QCOMPARE(password.LabelTitle->text(), QStringLiteral("FILE PROTETTO IN LETTURA"));
}

void TestProjectLife::titleNamesProjectAfterRefusedSave()
{
    QVERIFY(start());
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}});
    open(project);
    const QString title = QNMain->windowTitle();
    QVERIFY2(title.contains(QStringLiteral("life.zuz")), qPrintable(title));
    editCell(0, 2, QStringLiteral("A2-bis"));
    // Another program changed the workbook since it was read: the save is refused.
    {
        QFile f(fixture("catalog.xlsx"));
        QVERIFY(f.open(QIODevice::Append));
        f.write("another program's change");
    }
    TestHooks::shownMessages().clear();
    QNMain->mnuSalvaDatabase->trigger();
    QVERIFY(DatabaseModified);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkError));
    QCOMPARE(QNMain->windowTitle(), title);
    // And so it stays while the project is open.
    QNMain->mnuSalvaDatabase->trigger();
    QCOMPARE(QNMain->windowTitle(), title);
    QVERIFY(QNMain->Action_ChiudiProgetto(1));
    QCOMPARE(QNMain->windowTitle(), PrgTitle);

    // A workbook that cannot be read while the project opens: the project is still
    // being opened (its form left to correct it), and the title names it.
    QVERIFY(LineListFile::save(fixture("broken.xlsx"), {QStringLiteral("not a workbook")}));
    const QString broken = writeProject({{fixture("listino.xlsx"), "Prezzi", "Codice", "", ""},
                                         {fixture("broken.xlsx"), "Arredo", "Codice", "", ""}},
                                        QStringLiteral("broken.zuz"));
    open(broken);
    QVERIFY2(QNMain->windowTitle().contains(QStringLiteral("broken.zuz")), qPrintable(QNMain->windowTitle()));
}

void TestProjectLife::lockFileAsksBeforeSave_data()
{
    QTest::addColumn<QString>("lock"); // beside the workbook; empty: none
    QTest::addColumn<QByteArray>("content"); // empty: the line "someone,host,2026"
    QTest::addColumn<QString>("owner"); // the user the question names; empty: none
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QByteArray office(162, ' ');
    office[0] = 5;
    office.replace(1, 5, "Laura");
    QTest::newRow("no lock file") << QString() << QByteArray() << QString() << 0 << true;
    QTest::newRow("LibreOffice, no") << ".~lock.catalog.xlsx#" << QByteArray() << "someone" << int(ansNo) << false;
    QTest::newRow("LibreOffice, yes") << ".~lock.catalog.xlsx#" << QByteArray() << "someone" << int(ansYes) << true;
    QTest::newRow("Excel, no") << "~$catalog.xlsx" << office << "Laura" << int(ansNo) << false;
    QTest::newRow("Excel, yes") << "~$catalog.xlsx" << office << "Laura" << int(ansYes) << true;
    // The box closed another way is no consent.
    QTest::newRow("Excel, closed") << "~$catalog.xlsx" << office << "Laura" << int(ansOk) << false;
    // The owner file of a name of seven characters before the extension leaves out
    // its first character; the form without two belongs to longer names.
    QTest::newRow("Excel, short form, no") << "~$atalog.xlsx" << office << "Laura" << int(ansNo) << false;
    QTest::newRow("Excel, short form, yes") << "~$atalog.xlsx" << office << "Laura" << int(ansYes) << true;
    QTest::newRow("a longer name's short form") << "~$talog.xlsx" << office << QString() << 0 << true;
    // A lock file that names nobody still asks, without a name.
    QTest::newRow("Excel, unreadable owner") << "~$catalog.xlsx" << QByteArray() << QString() << int(ansNo) << false;
    QTest::newRow("another workbook's lock") << ".~lock.listino.xlsx#" << QByteArray() << QString() << 0 << true;
}

void TestProjectLife::lockFileAsksBeforeSave()
{
    QFETCH(QString, lock);
    QFETCH(QByteArray, content);
    QFETCH(QString, owner);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QVERIFY(start());
    const QString workbook = fixture("catalog.xlsx");
    open(writeProject({{workbook, "Arredo", "Codice", "", ""}}));
    editCell(0, 2, QStringLiteral("A2-bis"));
    if (!lock.isEmpty() && content.isEmpty()) {
        QVERIFY(LineListFile::save(fixture(lock), {QStringLiteral("someone,host,2026")}));
    } else if (!lock.isEmpty()) {
        QFile f(fixture(lock));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    const QByteArray before = bytesOf(workbook);
    TestHooks::shownMessages().clear();
    if (answer)
        TestHooks::queueMessageAnswer(answer);
    QNMain->mnuSalvaDatabase->trigger();
    QVERIFY(!TestHooks::pending());
    const bool asked = answer != 0;
    QCOMPARE(countTitled(UIText[256], QStringLiteral("<b>") + lock + QStringLiteral("</b>")), asked ? 1 : 0);
    if (asked) {
        const TestHooks::ShownMessage m = TestHooks::shownMessages().first();
        QCOMPARE(m.kind, int(mkYesNo));
        QVERIFY2(m.text.contains(QStringLiteral("<b>catalog.xlsx</b>")), qPrintable(m.text));
        const QString question = owner.isEmpty()
            ? ProgramText(ProgramTextId::WorkbookLockedSave).arg(QStringLiteral("catalog.xlsx"), lock)
            : ProgramText(ProgramTextId::WorkbookLockedSaveBy).arg(QStringLiteral("catalog.xlsx"), lock, owner);
        QVERIFY2(m.text.endsWith(question), qPrintable(m.text));
    }
    QCOMPARE(DatabaseModified, !saved);
    QCOMPARE(bytesOf(workbook) != before, saved);
    QCOMPARE(QFile::exists(workbook + QStringLiteral(".old")), saved);
    // Refused, nothing is lost and the window is usable.
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QCOMPARE(QNMain->SG1->Cells(0, 2), QStringLiteral("A2-bis"));
    if (!saved) {
        // With the spreadsheet closed (its lock gone) the save goes through unasked.
        QVERIFY(QFile::remove(fixture(lock)));
        TestHooks::shownMessages().clear();
        QNMain->mnuSalvaDatabase->trigger();
        QVERIFY(!DatabaseModified);
        QCOMPARE(TestHooks::shownMessages().size(), 1);
        QCOMPARE(TestHooks::shownMessages().first().title, UIText[255]);
    }
    wb::Workbook check;
    QVERIFY(check.open(workbook));
    QCOMPARE(check.cellText(3, 1), QStringLiteral("A2-bis"));
}

void TestProjectLife::lockQuestionDefaultsToNo()
{
    // The real box: No has the keyboard, so Return keeps the workbook as it is.
    QVERIFY(start());
    const QString workbook = fixture("catalog.xlsx");
    open(writeProject({{workbook, "Arredo", "Codice", "", ""}}));
    editCell(0, 2, QStringLiteral("A2-bis"));
    QVERIFY(LineListFile::save(fixture(".~lock.catalog.xlsx#"), {QStringLiteral("someone")}));
    const QByteArray before = bytesOf(workbook);
    TestHooks::setAutoAnswer(0);
    QString focused;
    WhenShown::run(QStringLiteral("frmQNMessage"), [&focused](QWidget *box) {
        QTRY_VERIFY(box->isActiveWindow());
        if (auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget()))
            focused = button->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QNMain->mnuSalvaDatabase->trigger();
    TestHooks::setAutoAnswer(ansOk);
    QCOMPARE(focused, UIText[8]); // "No"
    QCOMPARE(TestHooks::shownMessages().last().answer, int(ansNo));
    QVERIFY(DatabaseModified);
    QCOMPARE(bytesOf(workbook), before);
}

void TestProjectLife::pipeIsRefused_data()
{
    QTest::addColumn<QString>("where"); // how the pipe is met
    QTest::addColumn<QString>("name"); // its name
    QTest::newRow("Conf.cfg at start") << "settings" << "Conf.cfg";
    QTest::newRow("History.cfg at start") << "settings" << "History.cfg";
    QTest::newRow("Position.cfg at start") << "settings" << "Position.cfg";
    QTest::newRow("project on the command line") << "command line" << "proj.zuz";
    QTest::newRow("project from File, Open project") << "open" << "proj.zuz";
    QTest::newRow("project from the recent list") << "recent" << "proj.zuz";
    QTest::newRow("project handed over by the desktop") << "desktop" << "proj.zuz";
}

void TestProjectLife::pipeIsRefused()
{
    // A pipe waits for a writer for ever: opened, it would freeze the program. Each is
    // refused unopened, with its name, and the program goes on.
    QFETCH(QString, where);
    QFETCH(QString, name);
    m_dir = std::make_unique<QTemporaryDir>(QDir::current().filePath(QStringLiteral("scratch-XXXXXX")));
    QVERIFY(m_dir->isValid());
    const QString work = fixture(QStringLiteral("Library/Orvel/Quindro1"));
    const QString pipe = where == QLatin1String("settings") ? work + u'/' + name : fixture(name);
    QVERIFY(QDir().mkpath(work));
    std::unique_ptr<PipeGuard> guard;
    TestStart how;
    how.keepStartMessages = true;
    if (where == QLatin1String("command line"))
        how.arguments << pipe;
    how.beforeStart = [&] {
        guard = std::make_unique<PipeGuard>(pipe);
        // Settings the start reads, so that only the pipe is odd.
        if (name != QLatin1String("Conf.cfg"))
            LineListFile::save(work + QStringLiteral("/Conf.cfg"), { QStringLiteral("PRG_ACTIVELANGUAGE:IT") });
        if (where != QLatin1String("settings"))
            LineListFile::save(work + QStringLiteral("/History.cfg"), { pipe });
    };
    QVERIFY(startTestProgram(m_dir->path(), how));
    QVERIFY(guard->made());
    const QString project = writeProject({ { fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", "" } });
    if (where == QLatin1String("open") || where == QLatin1String("recent") || where == QLatin1String("desktop")) {
        open(project);
        QCOMPARE(ProjectFileName, project);
        TestHooks::shownMessages().clear();
        if (where == QLatin1String("open")) {
            TestHooks::queueFileName(pipe);
            QVERIFY(!frmProject->OpenProject());
        } else if (where == QLatin1String("recent")) {
            QNMain->mnuHistFile[2]->trigger(); // the project just opened is the first
        } else {
            QNMain->MacOpenFile(pipe);
        }
        // The open project was not closed for it.
        QCOMPARE(ProjectFileName, project);
        QVERIFY(QNMain->TCMain->isVisible());
    }
    QVERIFY(!guard->opened());
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, int(mkError));
    // In the user's language: what stands there, and its name.
    QVERIFY2(shown.first().text.contains(QStringLiteral("Impossibile aprire \"") + pipe
                 + QStringLiteral("\": non è un file ma una pipe (FIFO)")),
        qPrintable(shown.first().text));
    if (where == QLatin1String("settings")) {
        // The defaults stand in for it, and the user is told so.
        QVERIFY2(shown.first().text.endsWith(ProgramText(ProgramTextId::DefaultsInstead)), qPrintable(shown.first().text));
        QCOMPARE(UILanguage, QStringLiteral("IT"));
        QVERIFY(QNMain->mnuFile->menuAction()->isEnabled());
        if (name == QLatin1String("Conf.cfg")) {
            // The next save of the preferences puts a file in its place.
            frmConfig->btnSalvaClick();
            QVERIFY(QFileInfo(pipe).isFile());
            QStringList conf;
            QVERIFY(LineListFile::load(pipe, conf));
            QVERIFY(conf.contains(QStringLiteral("PRG_ACTIVELANGUAGE:IT")));
        }
    } else if (where == QLatin1String("command line")) {
        QVERIFY(ProjectFileName.isEmpty());
        QVERIFY(!QNMain->TCMain->isVisible());
    }
    // Nothing opened it while the guard watched; the guard goes before the folder.
    QVERIFY(!guard->opened());
    guard.reset();
}

void TestProjectLife::unknownLanguageGivesWay_data()
{
    QTest::addColumn<QString>("value"); // of PRG_ACTIVELANGUAGE
    QTest::addColumn<QString>("language"); // the language in use
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("saved"); // written by Apply, which offers Italian and English
    QTest::newRow("empty") << "" << "IT" << true << "IT";
    QTest::newRow("XX") << "XX" << "IT" << true << "IT";
    QTest::newRow("ES") << "ES" << "IT" << true << "IT";
    QTest::newRow("German kept") << "DE" << "DE" << false << "EN";
    QTest::newRow("English kept") << "en" << "EN" << false << "EN";
}

void TestProjectLife::unknownLanguageGivesWay()
{
    // On an Italian system a language the interface does not know must not turn the
    // program English: the system's language applies, the line is reported as a
    // refused colour is, and the next save writes the language in use.
    QFETCH(QString, value);
    QFETCH(QString, language);
    QFETCH(bool, refused);
    QFETCH(QString, saved);
    TestStart how;
    how.keepStartMessages = true;
    QString conf;
    how.beforeStart = [&] {
        const QString work = QDir::homePath() + QStringLiteral("/Library/Orvel/Quindro1");
        QDir().mkpath(work);
        conf = work + QStringLiteral("/Conf.cfg");
        LineListFile::save(conf, { QStringLiteral("PRG_VER:1.1.0"), QStringLiteral("PRG_ACTIVELANGUAGE:") + value,
                                   QStringLiteral("PRG_SHOWTAG:1") });
    };
    QVERIFY(start(how));
    QCOMPARE(UILanguage, language);
    QVERIFY(frmConfig->cbShowTag->isChecked());
    const auto shown = TestHooks::shownMessages();
    if (!refused) {
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(QNMain->mnuNuovoProgetto->text(), QStringLiteral("Nuovo progetto"));
        QVERIFY(frmConfig->rbLanguageIta->isChecked());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, int(mkWarning));
        QVERIFY2(shown.first().text.contains(QStringLiteral("Riga 2 di \"") + conf + QStringLiteral("\": \"")
                     + value + QStringLiteral("\" non è una lingua dell'interfaccia")),
            qPrintable(shown.first().text));
    }
    frmConfig->btnSalvaClick();
    QStringList lines;
    QVERIFY(LineListFile::load(conf, lines));
    QVERIFY2(lines.contains(QStringLiteral("PRG_ACTIVELANGUAGE:") + saved), qPrintable(lines.join(u'|')));
}

void TestProjectLife::escapeGivesTheSafeAnswer()
{
    // The real box, answered with Escape from whatever button has the keyboard
    // (Yes, in the relink and quit questions): No, or Cancel where there is one.
    QVERIFY(start());
    TestHooks::setAutoAnswer(0);
    auto escapeNextBox = [] {
        WhenShown::run(QStringLiteral("frmQNMessage"), [](QWidget *box) {
            QTRY_VERIFY(box->isActiveWindow());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    };

    // The relink question: No, so no file dialog opens and nothing more is said.
    const QString missing = fixture("gone.xlsx");
    const QString project = writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""},
                                          {missing, "Arredo", "Codice", "", ""}});
    TestHooks::queueFileName(QString()); // were a file dialog opened, it would be cancelled
    escapeNextBox();
    open(project);
    QVERIFY(TestHooks::pending());
    QString unused;
    QVERIFY(TestHooks::takeFileName(&unused));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNo));
    QCOMPARE(TestHooks::shownMessages().first().answer, int(ansNo));
    QVERIFY(frmProject->isVisible());
    frmProject->btnUscita->click();

    // The close question with unsaved edits: Cancel, so the project stays open.
    TestHooks::setAutoAnswer(ansOk);
    open(writeProject({{fixture("catalog.xlsx"), "Arredo", "Codice", "", ""}}, QStringLiteral("escape.zuz")));
    QVERIFY(QNMain->TCMain->isVisible());
    editCell(0, 2, QStringLiteral("A2-bis"));
    TestHooks::setAutoAnswer(0);
    TestHooks::shownMessages().clear();
    escapeNextBox();
    QNMain->mnuChiudiProgetto->trigger();
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNoCancel));
    QCOMPARE(TestHooks::shownMessages().first().answer, int(ansCancel));
    QVERIFY(QNMain->TCMain->isVisible());
    QVERIFY(DatabaseModified);

    // The quit question: No, so the program goes on.
    TestHooks::shownMessages().clear();
    escapeNextBox();
    QVERIFY(!QNMain->close());
    QVERIFY(QNMain->isVisible());
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().answer, int(ansNo));
    TestHooks::setAutoAnswer(ansOk);
}

int main(int argc, char **argv)
{
    // The platform's preferred languages are read once per process: an Italian system.
    qputenv("LANGUAGE", "it_IT");
    qputenv("LC_ALL", "it_IT.UTF-8");
    qputenv("LANG", "it_IT.UTF-8");
    QApplication app(argc, argv);
    TestProjectLife test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectlife.moc"
