#include "ClickLabel.h"
#include "Language.h"
#include "LineListFile.h"
#include "ProgramText.h"
#include "ProjectFile.h"
#include "QNMessage.h"
#include "TestHooks.h"
#include "TfrmProject.h"
#include "Vars.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The English texts of the slots the form shows.
void loadEnglishTexts()
{
    const QString warning = QStringLiteral("<br><br><b>Warning</b>: ");
    const std::pair<int, QString> texts[] = {
        { 10, "Cancel" },
        { 11, "Apply" },
        { 12, "Delete" },
        { 13, "Modify" },
        { 14, "Add" },
        { 16, "Move up" },
        { 17, "Move down" },
        { 18, "Browse" },
        { 19, "Backward" },
        { 20, "Next" },
        { 21, "Save" },
        { 28, "Add" },
        { 29, "Project creation ..." },
        { 40, "Quindro - Project manager" },
        { 41, "File" },
        { 42, "Linkage TAG" },
        { 43, "Update method" },
        { 44, "InDesign file" },
        { 45, "Project settings summary" },
        { 128, "Relative coordinates" },
        { 129, "Relative coordinates + label" },
        { 130, "Absolute coordinates" },
        { 131, "Absolute coordinates + label" },
        { 133, "Active sheet only" },
        { 134, "All sheets of the active file" },
        { 135, "All sheets of all files" },
        { 250, "System error" },
        { 255, "Service information" },
        { 256, "Request for service" },
        { 270, "Ignore" },
        { 297, "Step 1 of" },
        { 298, "Setting of the" },
        { 301, "Creation of the project" },
        { 302, "Images folder" },
        { 315, "Project" },
        { 324, "Not used" },
        { 328, "Step" },
        { 329, "of" },
        { 330, "Setting of the" },
        { 340, warning + "The file" },
        { 341, "is already in list" },
        { 381, "<br><br>The project <b>" },
        { 382, "</b> has been saved." },
        { 384, warning + "It is necessary add at least one sheet." },
        { 385, warning + "Data file, Sheet or Univocal Code field not filled in." },
        { 387, warning + "The maximum number of files that can be managed at the same time is" },
        { 388, "<br><br>Proceed with the creation of the project?" },
        { 389, warning + "The project name has not been entered." },
        { 390, warning + "Delete the selected file?" },
    };
    for (const auto &[slot, text] : texts)
        UIText[slot] = text;
    // The program's own messages in English too, as the English loader picks them.
    SetProgramTextLanguage(ProgramTextLanguage::English);
    for (int slot = 397; slot <= 403; ++slot)
        UIText[slot] = QStringLiteral("description %1").arg(slot);
}

DataFileRow dataRow(
    const QString &path, const QString &sheet, const QString &main, const QString &ragg = QString())
{
    return { path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), sheet, main, ragg, QString(), path };
}

TestHooks::ShownMessage lastMessage()
{
    const QList<TestHooks::ShownMessage> &shown = TestHooks::shownMessages();
    return shown.isEmpty() ? TestHooks::ShownMessage { QStringLiteral("<none>"), QStringLiteral("<none>") }
                           : shown.last();
}

} // namespace

class TestProjectForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void creationHidesAbsoluteMethodsAndDisablesMainKeys();
    void wizardWalksFiveSteps();
    void wizardSummaryClickKeepsTheStepsReachable_data();
    void wizardSummaryClickKeepsTheStepsReachable();
    void wizardFirstStepChecks_data();
    void wizardFirstStepChecks();
    void wizardCreateAnsweredNoStaysOpen();
    void wizardClosedUnsavedClearsTheForm();
    void settingsModeShowsAllTabsAndLocksTheTag();
    void cancelRestoresTheSnapshot();
    void blankNameDisablesTheOtherTabs();
    void updateMethodModeShowsOnlyItsTab();
    void saveWithoutRowsRefuses();
    void saveFailureKeepsTheFormOpen();
    void openFillsRecordAndForm();
    void openAndSaveAgainKeepsTheLines();
    void openBadFileDiscardsTheProject_data();
    void openBadFileDiscardsTheProject();
    void dataListRefusesA33rdRow();
    void documentListLimitsAndDuplicates();
    void documentDeleteAndMove();
    void imageFolderSummary();
    void languageSwitchFollowsCaptions();
    void dataListHeadersShowWhole_data();
    void dataListHeadersShowWhole();
    void lookupsUseTheMainWindow();

private:
    std::unique_ptr<TfrmProject> makeForm();

    QTemporaryDir m_dir;
    TfrmProject::MainWindowHooks m_hooks;
    QStringList m_calls;
    QString m_labelMetodo;
    QString m_savePath;
};

std::unique_ptr<TfrmProject> TestProjectForm::makeForm()
{
    auto form = std::make_unique<TfrmProject>(m_hooks);
    form->cbImpaginatore->addItems({ QStringLiteral("2021"), QStringLiteral("CC2019") });
    form->cbImpaginatore->setCurrentIndex(0);
    return form;
}

void TestProjectForm::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestProjectForm::init()
{
    InitVars();
    loadEnglishTexts();
    TestHooks::clear();
    m_calls.clear();
    m_labelMetodo.clear();
    m_savePath = m_dir.filePath(QStringLiteral("new.zuz"));
    QFile::remove(m_savePath);
    m_hooks = {};
    m_hooks.setMainKeysEnabled = [this](bool on) { m_calls.append(QStringLiteral("keys %1").arg(on)); };
    m_hooks.setBusy = [this](bool on) { m_calls.append(QStringLiteral("busy %1").arg(on)); };
    m_hooks.labelMetodo = [this] { return m_labelMetodo; };
    m_hooks.setLabelMetodo = [this](const QString &t) { m_calls.append(QStringLiteral("LabelMetodo ") + t); };
    m_hooks.setLabelTAG = [this](const QString &t) { m_calls.append(QStringLiteral("LabelTAG ") + t); };
    m_hooks.menageInDesignFile = [this] { m_calls.append(QStringLiteral("menu")); };
    m_hooks.refreshActiveGrid = [this] { m_calls.append(QStringLiteral("refresh")); };
}

void TestProjectForm::cleanup()
{
    QVERIFY2(!TestHooks::pending(), "an answer queued for a box that never came");
}

void TestProjectForm::creationHidesAbsoluteMethodsAndDisablesMainKeys()
{
    auto form = makeForm();
    QCOMPARE(m_calls, QStringList { QStringLiteral("keys 0") });
    QVERIFY(form->rbCoordinateAssolute->isHidden());
    QVERIFY(form->rbCoordinateAssoluteEtichettaFoglio->isHidden());
    QVERIFY(!form->rbCoordinateRelative->isHidden());
    QCOMPARE(form->RitornaTAG(), QStringLiteral("CR"));
    QCOMPARE(form->RitornaMetodo(), QStringLiteral("FAFA"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Quindro - Project manager"));
    QCOMPARE(form->SGFileDati->columnCount(), 6);
    QCOMPARE(form->SGFileDati->horizontalHeaderItem(0)->text(), UIText[120]);
    QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("EditNomeProgetto")), form->EditNomeProgetto);
    QCOMPARE(form->findChild<QRadioButton *>(QStringLiteral("rbTuttiFogliTuttiFile")), form->rbTuttiFogliTuttiFile);
    QCOMPARE(form->findChild<QRadioButton *>(QStringLiteral("rbCoordinateAssoluteEtichettaFoglio")),
        form->rbCoordinateAssoluteEtichettaFoglio);
    QCOMPARE(form->findChild<QTableWidget *>(QStringLiteral("SGFileName")), form->SGFileName);
    QCOMPARE(
        form->findChild<ClickLabel *>(QStringLiteral("LabelRiepilogo_Metodo")), form->LabelRiepilogo_Metodo);
}

void TestProjectForm::wizardWalksFiveSteps()
{
    auto form = makeForm();
    TfrmProject *f = form.get();
    m_hooks.salvaProject = nullptr;
    bool saved = false;
    // The save-as routine of the main window: sets the project path and writes it.
    auto hooks = m_hooks;
    hooks.salvaProject = [&] {
        ProjectFileName = m_savePath;
        saved = f->SProject(ProjectFileName, false);
        return saved;
    };
    form = std::make_unique<TfrmProject>(hooks);
    f = form.get();
    f->cbImpaginatore->addItems({ QStringLiteral("2021"), QStringLiteral("CC2019") });
    f->ClearData();
    f->Wizard();
    f->show();

    QVERIFY(f->IsInWizard);
    QVERIFY(!f->IsInSetMethod);
    QVERIFY(f->TCConfig->tabBar()->isHidden());
    QCOMPARE(f->TCConfig->currentIndex(), 0);
    for (int t = 1; t < 5; ++t)
        QVERIFY(!f->TCConfig->isTabEnabled(t));
    QVERIFY(f->btnSalva->isHidden() && f->btnUscita->isHidden() && f->btnApplica->isHidden());
    QVERIFY(!f->btnWizLeft->isHidden() && !f->btnWizRight->isHidden() && !f->btnWizardCrea->isHidden());
    QVERIFY(!f->btnWizLeft->isEnabled());
    QVERIFY(f->btnWizRight->isEnabled());
    QCOMPARE(f->LabelWizPhase->text(), QStringLiteral("Step 1 of 5 - Setting of the File"));

    f->EditNomeProgetto->setText(QStringLiteral("  Catalogue  "));
    f->EditDescrizione->setText(QStringLiteral("Autumn: chairs"));
    f->cbImpaginatore->setCurrentIndex(1);
    QVERIFY(f->AppendDataFileRow(
        dataRow(QStringLiteral("/d/Products.xlsx"), QStringLiteral("Chairs"), QStringLiteral("Code"))));
    QVERIFY(f->AppendDataFileRow(
        dataRow(QStringLiteral("/d/Products.xlsx"), QStringLiteral("Tables"), QStringLiteral("Code"))));

    f->btnWizRight->click();
    QCOMPARE(f->TCConfig->currentIndex(), 1);
    QCOMPARE(f->LabelWizPhase->text(), QStringLiteral("Step 2 of 5 - Setting of the Linkage TAG"));
    QCOMPARE(f->btnWizardCrea->text(), QStringLiteral("Creation of the project \"Catalogue\""));
    QVERIFY(f->btnWizLeft->isEnabled());
    f->rbCoordinateRelativeEtichettaFoglio->click();
    QCOMPARE(f->LabelTAG->text(), QStringLiteral("description 401"));

    f->btnWizRight->click();
    QCOMPARE(f->LabelWizPhase->text(), QStringLiteral("Step 3 of 5 - Setting of the Update method"));
    f->rbTuttiFogliTuttiFile->click();
    QCOMPARE(f->LabelMetodo->text(), QStringLiteral("description 399"));

    f->btnWizRight->click();
    QCOMPARE(f->LabelWizPhase->text(), QStringLiteral("Step 4 of 5 - Setting of the InDesign file"));
    TestHooks::queueFileName(QStringLiteral("/layout/Autumn.indd"));
    f->btnSfogliaInDesign->click();
    QCOMPARE(f->inddFileRows(), QStringList { QStringLiteral("/layout/Autumn.indd") });

    f->btnWizRight->click();
    QCOMPARE(f->TCConfig->currentIndex(), 4);
    QCOMPARE(f->LabelWizPhase->text(), QStringLiteral("Step 5 of 5 - Project settings summary"));
    QVERIFY(!f->btnWizRight->isEnabled());
    QCOMPARE(f->LabelRiepilogo_NomeProgetto->text(), QStringLiteral("  Catalogue  "));
    QCOMPARE(f->LabelRiepilogo_VersioneInDesign->text(), QStringLiteral("CC2019"));
    QCOMPARE(f->LabelRiepilogo_Descrizione->text(), QStringLiteral("Autumn: chairs"));
    QCOMPARE(f->LabelRiepilogo_NrFogliUtilizzati->text(), QStringLiteral("2"));
    QCOMPARE(f->LabelRiepilogo_CartellaImmagini->text(), QStringLiteral("Not used"));
    QCOMPARE(f->LabelRiepilogo_TAG->text(), QStringLiteral("Relative coordinates + label"));
    QCOMPARE(f->LabelRiepilogo_Metodo->text(), QStringLiteral("All sheets of all files"));
    QCOMPARE(f->LabelRiepilogo_NrFileInDesign->text(), QStringLiteral("1"));

    // A click on a summary value shows the tab where it is set.
    QTest::mouseClick(f->LabelRiepilogo_Metodo, Qt::LeftButton);
    QCOMPARE(f->TCConfig->currentIndex(), 2);
    f->btnWizLeft->click();
    QCOMPARE(f->LabelWizPhase->text(), QStringLiteral("Step 2 of 5 - Setting of the Linkage TAG"));
    QVERIFY(f->btnWizRight->isEnabled());
    f->btnWizLeft->click();
    QCOMPARE(f->TCConfig->currentIndex(), 0);
    QVERIFY(!f->btnWizLeft->isEnabled());
    for (int i = 0; i < 4; ++i)
        f->btnWizRight->click();
    QCOMPARE(f->TCConfig->currentIndex(), 4);

    TestHooks::queueMessageAnswer(ansYes);
    f->btnWizardCrea->click();
    QVERIFY(saved);
    QVERIFY(f->isHidden());
    QVERIFY(f->JustSaved);
    QVERIFY(!f->NotDone);
    QCOMPARE(f->EditNomeProgetto->text(), QStringLiteral("  Catalogue  ")); // kept after a save
    QCOMPARE(DBNamesCount, 1);

    ProjectRecord record;
    ProjectFormValues values;
    QString error;
    QVERIFY2(ProjectFile::read(m_savePath, record, values, &error), qPrintable(error));
    QCOMPARE(record.Project_Name, QStringLiteral("  Catalogue  "));
    QCOMPARE(record.Project_Indd_Version, QStringLiteral("CC2019"));
    QCOMPARE(record.DB_Count, 2);
    QCOMPARE(record.DB[2].DB_ActiveSheet, QStringLiteral("Tables"));
    QCOMPARE(values.Tag, std::optional<QString>(QStringLiteral("CREF")));
    QCOMPARE(values.Method, std::optional<QString>(QStringLiteral("TFTF")));
    QCOMPARE(values.InddFileNames[1], std::optional<QString>(QStringLiteral("/layout/Autumn.indd")));
    QCOMPARE(TheProject.Project_Name, QStringLiteral("  Catalogue  "));
}

void TestProjectForm::wizardSummaryClickKeepsTheStepsReachable_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("step");
    QTest::newRow("name") << "LabelRiepilogo_NomeProgetto" << 0 << "Step 1 of 5 - Setting of the File";
    QTest::newRow("image folder") << "LabelRiepilogo_CartellaImmagini" << 0 << "Step 1 of 5 - Setting of the File";
    QTest::newRow("tag method") << "LabelRiepilogo_TAG" << 1 << "Step 2 of 5 - Setting of the Linkage TAG";
    QTest::newRow("documents") << "LabelRiepilogo_NrFileInDesign" << 3
                               << "Step 4 of 5 - Setting of the InDesign file";
}

void TestProjectForm::wizardSummaryClickKeepsTheStepsReachable()
{
    QFETCH(QString, value);
    QFETCH(int, tab);
    QFETCH(QString, step);
    auto form = makeForm();
    form->Wizard();
    form->show();
    form->EditNomeProgetto->setText(QStringLiteral("Catalogue"));
    QVERIFY(form->AppendDataFileRow(
        dataRow(QStringLiteral("/d/Products.xlsx"), QStringLiteral("Chairs"), QStringLiteral("Code"))));
    for (int i = 0; i < 4; ++i)
        form->btnWizRight->click();
    QCOMPARE(form->TCConfig->currentIndex(), 4);

    // A summary value shows the step where it is set, and the wizard goes on from there.
    QTest::mouseClick(form->findChild<ClickLabel *>(value), Qt::LeftButton);
    QCOMPARE(form->TCConfig->currentIndex(), tab);
    QCOMPARE(form->LabelWizPhase->text(), step);
    QCOMPARE(form->btnWizLeft->isEnabled(), tab > 0);
    QVERIFY(form->btnWizRight->isEnabled());
    while (form->TCConfig->currentIndex() < 4 && form->btnWizRight->isEnabled())
        form->btnWizRight->click();
    QCOMPARE(form->TCConfig->currentIndex(), 4);
    QCOMPARE(form->LabelWizPhase->text(), QStringLiteral("Step 5 of 5 - Project settings summary"));
    QVERIFY(!form->btnWizRight->isEnabled());
}

void TestProjectForm::wizardFirstStepChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("row"); // path, sheet, unique-code field; empty for no row
    QTest::addColumn<int>("textSlot");
    QTest::newRow("empty name") << "" << QStringList { "/a.xlsx", "S", "C" } << 389;
    QTest::newRow("blank name") << "   " << QStringList { "/a.xlsx", "S", "C" } << 389;
    QTest::newRow("no rows") << "n" << QStringList {} << 384;
    QTest::newRow("no path") << "n" << QStringList { " ", "S", "C" } << 385;
    QTest::newRow("no sheet") << "n" << QStringList { "/a.xlsx", "", "C" } << 385;
    QTest::newRow("no unique-code field") << "n" << QStringList { "/a.xlsx", "S", "  " } << 385;
}

void TestProjectForm::wizardFirstStepChecks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, row);
    QFETCH(int, textSlot);
    auto form = makeForm();
    form->Wizard();
    form->show();
    form->EditNomeProgetto->setText(name);
    if (!row.isEmpty())
        form->AppendDataFileRow(dataRow(row[0], row[1], row[2]));
    TestHooks::shownMessages().clear();
    TestHooks::queueMessageAnswer(ansOk);
    form->btnWizRight->click();
    QCOMPARE(form->TCConfig->currentIndex(), 0);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, QStringLiteral("Service information"));
    QCOMPARE(TestHooks::shownMessages().first().text, UIText[textSlot]);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkInfo));
}

void TestProjectForm::wizardCreateAnsweredNoStaysOpen()
{
    auto form = makeForm();
    form->Wizard();
    form->show();
    form->EditNomeProgetto->setText(QStringLiteral("n"));
    form->AppendDataFileRow(dataRow(QStringLiteral("/a.xlsx"), QStringLiteral("S"), QStringLiteral("C")));
    TestHooks::queueMessageAnswer(ansNo);
    form->btnWizardCreaClick();
    QVERIFY(form->isVisible());
    QCOMPARE(lastMessage().text, UIText[388]);
    QCOMPARE(lastMessage().kind, int(mkYesNo));
}

void TestProjectForm::wizardClosedUnsavedClearsTheForm()
{
    auto form = makeForm();
    form->cbImpaginatore->setCurrentIndex(1);
    form->Wizard();
    form->show();
    form->EditNomeProgetto->setText(QStringLiteral("n"));
    form->AppendDataFileRow(dataRow(QStringLiteral("/a.xlsx"), QStringLiteral("S"), QStringLiteral("C")));
    form->rbCoordinateRelativeEtichettaFoglio->setChecked(true);
    QVERIFY(form->close()); // the window's close box
    QVERIFY(form->isHidden());
    QVERIFY(form->NotDone);
    QVERIFY(form->EditNomeProgetto->text().isEmpty());
    QCOMPARE(form->SGFileDati->rowCount(), 0);
    QCOMPARE(form->cbImpaginatore->currentIndex(), 0);
    QCOMPARE(form->RitornaTAG(), QStringLiteral("CR"));
}

void TestProjectForm::settingsModeShowsAllTabsAndLocksTheTag()
{
    auto form = makeForm();
    form->Wizard();
    form->Normal();
    form->show();
    QVERIFY(!form->IsInWizard && !form->IsInSetMethod);
    QVERIFY(!form->TCConfig->tabBar()->isHidden());
    for (int t = 0; t < 5; ++t)
        QVERIFY(form->TCConfig->isTabEnabled(t));
    QVERIFY(!form->btnSalva->isHidden() && !form->btnUscita->isHidden());
    QVERIFY(form->btnWizLeft->isHidden() && form->btnWizRight->isHidden() && form->LabelWizPhase->isHidden());
    QVERIFY(form->btnWizardCrea->isHidden() && form->btnApplica->isHidden());
    for (QRadioButton *rb : { form->rbCoordinateRelative, form->rbCoordinateRelativeEtichettaFoglio })
        QVERIFY(!rb->isEnabled());
    QVERIFY(form->rbTuttiFogliFileAttivo->isEnabled());
    QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
    // With no data row Save is disabled at show.
    QVERIFY(!form->btnSalva->isEnabled());
}

void TestProjectForm::cancelRestoresTheSnapshot()
{
    auto form = makeForm();
    form->EditNomeProgetto->setText(QStringLiteral("Kept"));
    form->EditDescrizione->setText(QStringLiteral("Desc"));
    form->cbImpaginatore->setCurrentIndex(1);
    form->AppendDataFileRow(dataRow(QStringLiteral("/a.xlsx"), QStringLiteral("S1"), QStringLiteral("C")));
    form->AppendDataFileRow(
        dataRow(QStringLiteral("/b.xlsx"), QStringLiteral("S2"), QStringLiteral("C"), QStringLiteral("G")));
    form->cbUsaCartellaImmagini->setChecked(true);
    form->EditImagePath->setText(QStringLiteral("/img"));
    form->SelectTAG(QStringLiteral("CREF"));
    form->SelectMethod(QStringLiteral("TFFA"));
    for (const char *doc : { "/l/1.indd", "/l/2.indd", "/l/3.indd" }) {
        TestHooks::queueFileName(QLatin1String(doc));
        form->btnSfogliaInDesign->click();
    }
    const DataFileRows rows = form->dataFileRows();
    const QStringList docs = form->inddFileRows();

    form->Normal();
    form->show();
    QVERIFY(form->btnSalva->isEnabled());
    form->EditNomeProgetto->setText(QStringLiteral("Changed"));
    form->EditDescrizione->clear();
    form->cbImpaginatore->setCurrentIndex(0);
    form->AppendDataFileRow(dataRow(QStringLiteral("/c.xlsx"), QStringLiteral("S3"), QStringLiteral("C")));
    form->SGFileDati->removeRow(0);
    form->cbUsaCartellaImmagini->setChecked(false);
    form->EditImagePath->setText(QStringLiteral("/other"));
    form->SelectMethod(QStringLiteral("TFTF"));
    form->SGFileName->setCurrentCell(0, 0);
    TestHooks::queueMessageAnswer(ansYes);
    form->btnEliminaFileInDesign->click();
    form->SGFileName->setCurrentCell(0, 0);
    form->btnDown1->click();

    form->btnUscita->click();
    QVERIFY(form->isHidden());
    QVERIFY(form->NotDone);
    QVERIFY(!form->MustBeReload);
    QCOMPARE(form->EditNomeProgetto->text(), QStringLiteral("Kept"));
    QCOMPARE(form->EditDescrizione->text(), QStringLiteral("Desc"));
    QCOMPARE(form->cbImpaginatore->currentIndex(), 1);
    QVERIFY(form->dataFileRows() == rows);
    QVERIFY(form->cbUsaCartellaImmagini->isChecked());
    QCOMPARE(form->EditImagePath->text(), QStringLiteral("/img"));
    QCOMPARE(form->RitornaTAG(), QStringLiteral("CREF"));
    QCOMPARE(form->RitornaMetodo(), QStringLiteral("TFFA"));
    QCOMPARE(form->inddFileRows(), docs);
}

void TestProjectForm::blankNameDisablesTheOtherTabs()
{
    auto form = makeForm();
    form->EditNomeProgetto->setText(QStringLiteral("n"));
    form->Normal();
    form->show();
    form->EditNomeProgetto->setText(QStringLiteral("   "));
    QCOMPARE(form->LabelRiepilogo_NomeProgetto->text(), QStringLiteral("   "));
    for (int t = 1; t < 5; ++t)
        QVERIFY(!form->TCConfig->isTabEnabled(t));
    // Typed again (deleted and retyped) the name gives the settings their tabs back.
    form->EditNomeProgetto->setText(QStringLiteral("x"));
    for (int t = 0; t < 5; ++t)
        QVERIFY(form->TCConfig->isTabEnabled(t));
    form->close();

    // In the wizard a name enables nothing by itself: Next opens the next step.
    form->Wizard();
    form->show();
    form->EditNomeProgetto->setText(QStringLiteral("n"));
    QVERIFY(form->AppendDataFileRow(dataRow(QStringLiteral("/a.xlsx"), QStringLiteral("S"), QStringLiteral("C"))));
    form->btnWizRight->click();
    QCOMPARE(form->TCConfig->currentIndex(), 1);
    form->EditNomeProgetto->setText(QStringLiteral(" "));
    QVERIFY(!form->TCConfig->isTabEnabled(1));
    form->EditNomeProgetto->setText(QStringLiteral("m"));
    QVERIFY(!form->TCConfig->isTabEnabled(1));
    QVERIFY(!form->TCConfig->isTabEnabled(2));
}

void TestProjectForm::updateMethodModeShowsOnlyItsTab()
{
    auto form = makeForm();
    form->EditNomeProgetto->setText(QStringLiteral("Kept"));
    form->SelectTAG(QStringLiteral("CREF"));
    m_labelMetodo = QStringLiteral("All sheets of the active file");
    form->SetMethod();
    form->show();
    QVERIFY(form->IsInSetMethod && !form->IsInWizard);
    QCOMPARE(form->TCConfig->currentIndex(), 2);
    QVERIFY(form->TCConfig->tabBar()->isHidden());
    for (int t : { 0, 1, 3, 4 })
        QVERIFY(!form->TCConfig->isTabEnabled(t));
    QVERIFY(form->TCConfig->isTabEnabled(2));
    QCOMPARE(form->RitornaMetodo(), QStringLiteral("TFFA"));
    QVERIFY(form->btnSalva->isHidden());
    QVERIFY(!form->btnUscita->isHidden() && !form->btnApplica->isHidden());
    QVERIFY(form->btnWizLeft->isHidden() && !form->btnWizLeft->isEnabled());
    QVERIFY(form->btnWizRight->isHidden() && !form->btnWizRight->isEnabled());
    QVERIFY(form->LabelWizPhase->isHidden() && form->LabelWizPhase->text().isEmpty());
    QVERIFY(form->btnWizardCrea->isHidden());
    QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);

    form->rbTuttiFogliTuttiFile->click();
    form->btnApplica->click();
    QVERIFY(form->isHidden());
    QCOMPARE(m_calls.mid(1),
        (QStringList { QStringLiteral("LabelMetodo All sheets of all files"), QStringLiteral("menu") }));

    // Cancel in this mode keeps the choice and the rest of the project.
    form->SetMethod();
    form->show();
    form->rbFileAttivoFoglioAttivo->click();
    form->btnUscita->click();
    QCOMPARE(form->RitornaMetodo(), QStringLiteral("FAFA"));
    QCOMPARE(form->RitornaTAG(), QStringLiteral("CREF"));
    QCOMPARE(form->EditNomeProgetto->text(), QStringLiteral("Kept"));
    QVERIFY(!form->NotDone);
}

void TestProjectForm::saveWithoutRowsRefuses()
{
    auto form = makeForm();
    form->AppendDataFileRow(dataRow(QStringLiteral("/a.xlsx"), QStringLiteral("S"), QStringLiteral("C")));
    form->Normal();
    form->show();
    form->SGFileDati->removeRow(0); // the only row deleted after the show
    QVERIFY(form->btnSalva->isEnabled());
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSalva->click();
    QVERIFY(form->isVisible());
    QCOMPARE(lastMessage().text, UIText[384]);
}

void TestProjectForm::saveFailureKeepsTheFormOpen()
{
    auto form = makeForm();
    form->AppendDataFileRow(dataRow(QStringLiteral("/a.xlsx"), QStringLiteral("S"), QStringLiteral("C")));
    ProjectFileName = m_dir.filePath(QStringLiteral("missing-folder/p.zuz"));
    form->Normal();
    form->show();
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSalva->click();
    QVERIFY(form->isVisible());
    QVERIFY(!form->JustSaved);
    QCOMPARE(lastMessage().title, QStringLiteral("System error"));
    QVERIFY(lastMessage().text.contains(QStringLiteral("missing-folder")));
    QVERIFY(!m_calls.contains(QStringLiteral("refresh")));

    // No version to choose and none stored (a project not saved before): nothing is written.
    ProjectFileName = m_savePath;
    form->cbImpaginatore->clear();
    TheProject.Project_Indd_Version.clear();
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSalva->click();
    QVERIFY(form->isVisible());
    QVERIFY(!QFile::exists(m_savePath));
    QVERIFY(lastMessage().text.contains(QStringLiteral("no InDesign version")));

    // With a version the save confirms, recolours the grid and closes.
    form->cbImpaginatore->addItem(QStringLiteral("2020"));
    form->cbImpaginatore->setCurrentIndex(0);
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSalva->click();
    QVERIFY(form->isHidden());
    QVERIFY(form->JustSaved);
    QVERIFY(m_calls.contains(QStringLiteral("refresh")));
    QCOMPARE(lastMessage().text, QStringLiteral("<br><br>The project <b>new.zuz</b> has been saved."));
    QCOMPARE(form->windowTitle(), PrgTitle + QStringLiteral(" - Project: new.zuz"));

    // No version to choose on this machine: the project keeps the one it has.
    TheProject.Project_Indd_Version = QStringLiteral("CC2019");
    form->cbImpaginatore->clear();
    QVERIFY(QFile::remove(m_savePath));
    form->show();
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSalva->click();
    QVERIFY(form->isHidden());
    QStringList lines;
    QVERIFY(LineListFile::load(m_savePath, lines));
    QVERIFY(lines.contains(QStringLiteral("PRJ_INDD_VERSION:CC2019")));
    QCOMPARE(TheProject.Project_Indd_Version, QStringLiteral("CC2019"));
}

void TestProjectForm::openFillsRecordAndForm()
{
    auto form = makeForm();
    const QString path = QStringLiteral(QUINDRO_PROJECT_FIXTURES "/sample.zuz");
    QVERIFY(form->OProject(path));
    QCOMPARE(m_calls.mid(1), QStringList { QStringLiteral("busy 1") });
    QCOMPARE(TheProject.Project_FileName, path);
    QCOMPARE(TheProject.Project_Name, QStringLiteral("Autumn catalogue"));
    QCOMPARE(TheProject.Project_Description, QStringLiteral("Prices: retail, \u20ac"));
    QCOMPARE(TheProject.DB_Count, 3);
    QCOMPARE(TheProject.DB[3].DB_MainField, QStringLiteral("Codice articolo"));
    QCOMPARE(TheProject.InddFile_Count, 2);
    QVERIFY(TheProject.InddFile[1].InddFile_FileName.isEmpty());
    QVERIFY(form->cbUsaCartellaImmagini->isChecked());
    QCOMPARE(form->EditImagePath->text(), QStringLiteral("/catalogues/images"));
    QCOMPARE(form->RitornaTAG(), QStringLiteral("CREF"));
    QCOMPARE(form->RitornaMetodo(), QStringLiteral("TFFA"));
    QCOMPARE(form->LabelRiepilogo_Metodo->text(), QStringLiteral("All sheets of the active file"));
    QCOMPARE(form->inddFileRows(),
        (QStringList {
            QStringLiteral("/layout/Autumn part 1.indd"), QStringLiteral("/layout/Autumn part 2.indd") }));
    // Name and rows reach the form only when the project is put into the main window.
    QVERIFY(form->EditNomeProgetto->text().isEmpty());
    QCOMPARE(form->SGFileDati->rowCount(), 0);
}

void TestProjectForm::openAndSaveAgainKeepsTheLines()
{
    auto form = makeForm();
    const QString path = QStringLiteral(QUINDRO_PROJECT_FIXTURES "/sample.zuz");
    QVERIFY(form->OProject(path));
    // What putting the project into the main window does with the record.
    form->EditNomeProgetto->setText(TheProject.Project_Name);
    form->EditDescrizione->setText(TheProject.Project_Description);
    form->cbImpaginatore->setCurrentIndex(ItemIndexOf(form->cbImpaginatore, TheProject.Project_Indd_Version));
    for (int n = 1; n <= TheProject.DB_Count; ++n) {
        const DBRecord &db = TheProject.DB[n];
        DataFileRow row = dataRow(db.DB_FileName, db.DB_ActiveSheet, db.DB_MainField, db.DB_RaggField);
        row[dfcImageFields] = db.DB_ImageField;
        QVERIFY(form->AppendDataFileRow(row));
    }
    ProjectFileName = m_savePath;
    QVERIFY(form->SProject(m_savePath, false));

    QFile original(path);
    QFile written(m_savePath);
    QVERIFY(original.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
    const QList<QByteArray> a = original.readAll().split('\n');
    const QList<QByteArray> b = written.readAll().split('\n');
    QCOMPARE(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].startsWith("PRJ_FILE:") || a[i].startsWith("PRJ_LASTSAVE:"))
            QCOMPARE(a[i].left(a[i].indexOf(':')), b[i].left(b[i].indexOf(':')));
        else
            QCOMPARE(b[i], a[i]);
    }
    QCOMPARE(b.value(5), "PRJ_FILE:" + m_savePath.toUtf8());
}

void TestProjectForm::openBadFileDiscardsTheProject_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("count without value")
        << QByteArray("PRJ_NAME:Half\nPRJ_IMAGEPATH:/new\nPRJ_DB_COUNT\n") << "Line 3";
    QTest::newRow("index that is no number")
        << QByteArray("PRJ_NAME:Half\nPRJ_DB_FILENAME_one:/a.xlsx\n") << "Line 2";
    QTest::newRow("missing file") << QByteArray() << "Cannot open";
}

void TestProjectForm::openBadFileDiscardsTheProject()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("bad <1>.zuz"));
    QFile::remove(path);
    if (!bytes.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    auto form = makeForm();
    form->EditImagePath->setText(QStringLiteral("/kept"));
    TheProject.Project_Name = QStringLiteral("previous");
    TestHooks::queueMessageAnswer(ansOk);
    QVERIFY(!form->OProject(path));
    QCOMPARE(m_calls.mid(1), (QStringList { QStringLiteral("busy 1"), QStringLiteral("busy 0") }));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage shown = TestHooks::shownMessages().first();
    QCOMPARE(shown.title, QStringLiteral("System error"));
    QCOMPARE(shown.kind, int(mkError));
    QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QStringLiteral("bad &lt;1&gt;.zuz")), qPrintable(shown.text));
    QVERIFY(TheProject.Project_Name.isEmpty());
    QVERIFY(TheProject.Project_FileName.isEmpty());
    QCOMPARE(TheProject.DB_Count, 0);
    QCOMPARE(form->EditImagePath->text(), QStringLiteral("/kept"));
}

void TestProjectForm::dataListRefusesA33rdRow()
{
    auto form = makeForm();
    for (int i = 1; i <= 32; ++i)
        QVERIFY(form->AppendDataFileRow(
            dataRow(QStringLiteral("/w%1.xlsx").arg(i), QStringLiteral("S"), QStringLiteral("C"))));
    QVERIFY(TestHooks::shownMessages().isEmpty());
    TestHooks::queueMessageAnswer(ansOk);
    QVERIFY(!form->AppendDataFileRow(
        dataRow(QStringLiteral("/w33.xlsx"), QStringLiteral("S"), QStringLiteral("C"))));
    QCOMPARE(form->SGFileDati->rowCount(), 32);
    QCOMPARE(lastMessage().text, UIText[387] + QStringLiteral(" 32"));
}

void TestProjectForm::documentListLimitsAndDuplicates()
{
    auto form = makeForm();
    for (int i = 1; i <= 32; ++i) {
        TestHooks::queueFileName(QStringLiteral("/l/%1.indd").arg(i));
        form->btnSfogliaInDesign->click();
    }
    QCOMPARE(form->SGFileName->rowCount(), 32);
    QVERIFY(TestHooks::shownMessages().isEmpty());
    TestHooks::queueFileName(QStringLiteral("/l/33.indd"));
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSfogliaInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 32);
    QCOMPARE(lastMessage().text, UIText[387] + QStringLiteral(" 32"));
    QVERIFY(TestHooks::pending()); // no dialog was shown
    TestHooks::clear();

    form->SGFileName->setCurrentCell(5, 0);
    TestHooks::queueMessageAnswer(ansYes);
    form->btnEliminaFileInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 31);
    TestHooks::queueFileName(QStringLiteral("/l/33.indd"));
    form->btnSfogliaInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 32);

    form->SGFileName->setCurrentCell(0, 0);
    TestHooks::queueMessageAnswer(ansYes);
    form->btnEliminaFileInDesign->click();
    TestHooks::queueFileName(QStringLiteral("/l/2.indd"));
    TestHooks::queueMessageAnswer(ansOk);
    form->btnSfogliaInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 31);
    QCOMPARE(lastMessage().text, UIText[340] + QStringLiteral("/l/2.indd") + UIText[341]);
    TestHooks::queueFileName(QStringLiteral("/L/2.indd"));
    form->btnSfogliaInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 32);

    TestHooks::queueFileName(QString()); // dialog cancelled
    form->SGFileName->setCurrentCell(0, 0);
    TestHooks::queueMessageAnswer(ansYes);
    form->btnEliminaFileInDesign->click();
    form->btnSfogliaInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 31);
}

void TestProjectForm::documentDeleteAndMove()
{
    auto form = makeForm();
    for (const char *doc : { "/a.indd", "/b.indd", "/c.indd" }) {
        TestHooks::queueFileName(QLatin1String(doc));
        form->btnSfogliaInDesign->click();
    }
    form->SGFileName->setCurrentCell(1, 0);
    TestHooks::queueMessageAnswer(ansNo);
    form->btnEliminaFileInDesign->click();
    QCOMPARE(form->SGFileName->rowCount(), 3);
    QCOMPARE(lastMessage().text, UIText[390]);

    form->btnUp1->click();
    QCOMPARE(form->inddFileRows(), (QStringList { "/b.indd", "/a.indd", "/c.indd" }));
    QCOMPARE(form->SGFileName->currentRow(), 0);
    form->btnUp1->click(); // first row: nothing
    QCOMPARE(form->inddFileRows(), (QStringList { "/b.indd", "/a.indd", "/c.indd" }));
    form->SGFileName->setCurrentCell(2, 0);
    form->btnDown1->click(); // last row: nothing
    form->btnUp1->click();
    QCOMPARE(form->inddFileRows(), (QStringList { "/b.indd", "/c.indd", "/a.indd" }));
    QCOMPARE(form->SGFileName->currentRow(), 1);
}

void TestProjectForm::imageFolderSummary()
{
    auto form = makeForm();
    form->EditImagePath->setText(QStringLiteral("/img"));
    QCOMPARE(form->LabelRiepilogo_CartellaImmagini->text(), QStringLiteral("Not used"));
    QVERIFY(!form->btnImagePath->isEnabled());
    QVERIFY(form->EditImagePath->isEnabled());
    form->cbUsaCartellaImmagini->setChecked(true);
    QCOMPARE(form->LabelRiepilogo_CartellaImmagini->text(), QStringLiteral("/img"));
    QVERIFY(form->btnImagePath->isEnabled());
    TestHooks::queueFileName(QStringLiteral("/pictures"));
    form->btnImagePath->click();
    QCOMPARE(form->EditImagePath->text(), QStringLiteral("/pictures"));
    QCOMPARE(form->LabelRiepilogo_CartellaImmagini->text(), QStringLiteral("/pictures"));
    QCOMPARE(form->projectFileContent().UseImagePath, true);
}

void TestProjectForm::dataListHeadersShowWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Italian") << "IT";
    QTest::newRow("English") << "EN";
}

void TestProjectForm::dataListHeadersShowWhole()
{
    QFETCH(QString, language);
    LoadLanguage(language);
    auto form = makeForm();
    form->Normal();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Every column of the data-file list is wide enough for its title.
    const QHeaderView *header = form->SGFileDati->horizontalHeader();
    for (int c = 0; c < form->SGFileDati->columnCount(); ++c)
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
            qPrintable(form->SGFileDati->horizontalHeaderItem(c)->text()));
}

void TestProjectForm::languageSwitchFollowsCaptions()
{
    auto form = makeForm();
    form->SelectMethod(QStringLiteral("TFTF"));
    UIText[135] = QStringLiteral("Tutti i fogli di tutti i file");
    UIText[43] = QStringLiteral("Metodo di aggiornamento");
    UIText[399] = QStringLiteral("descrizione");
    form->ApplyInterfaceLanguage();
    QCOMPARE(form->TCConfig->tabText(2), QStringLiteral("Metodo di aggiornamento"));
    QCOMPARE(form->MethodCaption(103), QStringLiteral("Tutti i fogli di tutti i file"));
    QCOMPARE(form->LabelMetodo->text(), UIText[397]); // until the owner runs MethodChange
    form->MethodChange();
    QCOMPARE(form->LabelMetodo->text(), QStringLiteral("descrizione"));
    QCOMPARE(form->LabelRiepilogo_Metodo->text(), QStringLiteral("Tutti i fogli di tutti i file"));
    QCOMPARE(form->MethodCaption(104), QString());
    QCOMPARE(form->TAGCaption(202), UIText[129]);
}

void TestProjectForm::lookupsUseTheMainWindow()
{
    QStringList edits;
    m_hooks.setDebugEdits = [&](const QString &a, const QString &b, const QString &c, const QString &d) {
        edits.append(QStringList { a, b, c, d }.join(QLatin1Char('|')));
    };
    m_hooks.activeDBFile = [] { return QStringLiteral(" products.XLSX"); };
    m_hooks.activeSheet = [] { return QStringLiteral("tables "); };
    auto form = makeForm();
    form->AppendDataFileRow(dataRow(QStringLiteral("/d/Products.xlsx"), QStringLiteral("Chairs"),
        QStringLiteral("Code"), QStringLiteral("Fam")));
    form->AppendDataFileRow(dataRow(QStringLiteral("/d/Products.xlsx"), QStringLiteral("Tables"),
        QStringLiteral("Code2"), QStringLiteral("Fam2")));
    QCOMPARE(form->SearchUniqueCode(), QStringLiteral("Code2"));
    QCOMPARE(form->SearchRaggrCode(), QStringLiteral("Fam2"));

    QString cu = QStringLiteral("x"), ragg, imgs;
    form->CampiDB(QStringLiteral("/d/Products.xlsx"), QStringLiteral("Chairs"), cu, ragg, imgs);
    QCOMPARE(cu, QStringLiteral("Code"));
    QCOMPARE(edits, (QStringList { "-|-|-|-", "/d/Products.xlsx|Chairs|Fam|" }));
    edits.clear();
    form->CampiDB(QStringLiteral("/d/products.xlsx"), QStringLiteral("Chairs"), cu, ragg, imgs);
    QCOMPARE(edits, QStringList { "-|-|-|-" });

    form->SelectTAG(QStringLiteral("CREF"));
    form->SelectMethod(QStringLiteral("TFFA"));
    form->SetSelection();
    QVERIFY(m_calls.contains(QStringLiteral("LabelTAG Relative coordinates + label")));
    QVERIFY(m_calls.contains(QStringLiteral("LabelMetodo All sheets of the active file")));

    form->SetDBNames();
    QCOMPARE(DBNamesCount, 1);
    QCOMPARE(DBNames[1], QStringLiteral("/d/Products.xlsx"));
}

QTEST_MAIN(TestProjectForm)
#include "tst_projectform.moc"
