// The project form's data-file list and the database selection dialog, driven through
// their real widgets over real workbooks.
#include "ShownText.h"
#include "Language.h"
#include "ProjectFormDriver.h"
#include "ProgramText.h"
#include "ProjectSelectRules.h"
#include "QNMessage.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "TfrmProjectSelect.h"
#include "Vars.h"
#include "Workbook.h"
#include "WhenShown.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// These collect the texts of a combo box or list widget in order, so the tests can compare them
// with a QStringList.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Counts the windows of one object name shown while it lives.
class ShowCounter : public QObject
{
public:
    // The filter is installed on the whole application, so it sees Show events for every widget
    // created while this object lives.
    explicit ShowCounter(const QString &name)
        : m_name(name)
    {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    // Returning false lets every event go on unchanged. The filter only counts Show events of
    // objects with the given object name.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == m_name)
            ++count;
        return false;
    }

private:
    QString m_name;
};

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void addThroughTheDialog();
    void confirmWaitsForAUniqueCode();
    void refusedSheets_data();
    void refusedSheets();
    void sheetAlreadyListed();
    void fullListRefusesTheAdd();
    void editInSettingsModeChangesImageFields();
    void editInWizardModeChecksTheEditedRow();
    void editFailures_data();
    void editFailures();
    void deleteAsks();
    void moveKeysAndColours();
    void protectedWorkbook_data();
    void protectedWorkbook();
    void openFailureIsSeparatedFromItsFrame_data();
    void openFailureIsSeparatedFromItsFrame();

private:
    // This builds a path inside the temporary folder that init fills with fresh fixture copies for
    // each test.
    QString fixture(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    void addRow(const QString &path, const QString &sheet, const QString &code, const QString &group,
        const QStringList &images)
    {
        addRowThroughDialog(*m_form, path, sheet, code, group, images);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmProject> m_form;
    // Each entry records one call to the file-selection hook: the extension, filter and title
    // joined by spaces.
    QStringList m_selectCalls;
    // This holds the file names for which a password was asked, in order, so a test can check how
    // often and for what.
    QStringList m_passwordFor;
};

void TestDataFiles::initTestCase()
{
    // The tables of cases use the English texts.
    LoadLanguage(QStringLiteral("EN"));
}

void TestDataFiles::init()
{
    // Globals and language are reset first, then the test hooks. Automatic answers default to Ok,
    // so a message box no test queued for does not block.
    InitVars();
    LoadLanguage(QStringLiteral("EN"));
    TestHooks::clear();
    TestHooks::setAutoAnswer(ansOk);
    m_dir = std::make_unique<QTemporaryDir>();
    // Every test works on its own copies of the workbooks, so edits and extra files do not carry
    // over.
    QVERIFY(copyWorkspaceFixtures(m_dir->path()));
    m_selectCalls.clear();
    m_passwordFor.clear();

    TfrmProject::MainWindowHooks hooks;
    // This replaces the file dialog. It consumes one queued file name, and with no name queued, or
    // an empty one, it returns false and leaves the edit box unchanged.
    hooks.selectFile = [this](QLineEdit *edit, const QString &, const QString &ext, const QString &filter,
                           const QString &title) {
        m_selectCalls.append(ext + QLatin1Char(' ') + filter + QLatin1Char(' ') + title);
        QString name;
        if (!TestHooks::takeFileName(&name) || name.isEmpty())
            return false;
        edit->setText(name);
        return true;
    };
    // What the main window's check does: one message for each separator in the title.
    hooks.controlloStringaNonConsentita = [](const QString &T, const QString &S, const QString &C) {
        const QStringList found = ProjectSelectRules::separatorsIn(C);
        for (const QString &separator : found)
            QNMessage(T, separator + QLatin1Char(' ') + C + QLatin1Char(' ') + S, mkError, mfCancel);
        return found.isEmpty();
    };
    // This replaces the password prompt. It records the file and takes one queued dialog answer;
    // no answer, or a cancelled one, returns false.
    hooks.xlsPassword = [this](const QString &fileName, QString *password) {
        m_passwordFor.append(fileName);
        TestHooks::DialogAnswer answer;
        if (!TestHooks::takeDialog(&answer) || !answer.accepted)
            return false;
        *password = answer.text;
        return true;
    };
    m_form = std::make_unique<TfrmProject>(hooks);
    m_form->cbImpaginatore->addItem(QStringLiteral("2021"));
    // The form starts in wizard mode. Tests that need the other mode hide the form, call Normal
    // and show it again.
    m_form->Wizard();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Anything shown while the form appeared is cleared, so each test sees only its own messages.
    TestHooks::shownMessages().clear();
}

void TestDataFiles::cleanup()
{
    // The waiting count is read and the form is destroyed before the checks run. A failing
    // QCOMPARE returns early, so this order still tears the form down.
    const int waiting = WhenShown::discardWaiting();
    m_form.reset();
    QCOMPARE(waiting, 0);
    // An answer still queued means the test expected a box that never appeared.
    QVERIFY2(!TestHooks::pending(), "an answer queued for a box that never came");
    // The add or edit dialog must not stay marked open after any test.
    QVERIFY(!ProjectSelectOpen);
    TestHooks::clear();
}

void TestDataFiles::addThroughTheDialog()
{
    TfrmProject &f = *m_form;
    // With an empty list, the delete and move keys are disabled.
    QVERIFY(!f.btnElimina->isEnabled() && !f.btnUp->isEnabled());
    bool checked = false;
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        QVERIFY(ProjectSelectOpen);
        QCOMPARE(d->windowTitle(), PrgTitle + QStringLiteral(" - Adding a new data sheet"));
        QCOMPARE(d->LabelDataFile->text(), QStringLiteral("Data file"));
        QCOMPARE(d->LabelRaggr->text(), QStringLiteral("Grouping field (optional)"));
        QCOMPARE(d->btnSalva->text(), QStringLiteral("Confirmation"));
        QCOMPARE(d->btnSfogliaSheet->text(), QStringLiteral("Browse"));
        QCOMPARE(d->CircleHelp->toolTip(), UIText[404]);
        QVERIFY(d->LabelLoading->isHidden());
        QVERIFY(!d->btnSalva->isEnabled());
        QVERIFY(d->EditFileDati->text().isEmpty());
        QVERIFY(!d->EditImageField->isEnabled() && d->EditImageField->isReadOnly());

        // The name must be queued before Browse is clicked, because the selectFile hook consumes
        // it during the click.
        TestHooks::queueFileName(fixture("catalog.xlsx"));
        d->btnSfogliaSheet->click();
        QCOMPARE(d->EditFileDati->text(), fixture("catalog.xlsx"));
        QCOMPARE(itemsOf(d->cbFoglioAttivo), (QStringList { "Arredo", "Luci", "Extra" }));
        // No sheet is preselected, and the field lists stay empty until a sheet is chosen.
        QCOMPARE(d->cbFoglioAttivo->currentIndex(), -1);
        QVERIFY(d->LabelLoading->isHidden());

        choose(d->cbFoglioAttivo, QStringLiteral("Luci"));
        // The grouping list holds the same titles as the unique-code list, preceded by the
        // bracketed Ignore entry.
        QCOMPARE(itemsOf(d->cbCampoCodiceUnivoco), (QStringList { "Codice", "Famiglia", "Descrizione", "Prezzo" }));
        QCOMPARE(itemsOf(d->cbRaggruppamento),
            (QStringList { "[Ignore]", "Codice", "Famiglia", "Descrizione", "Prezzo" }));
        QCOMPARE(itemsOf(d->ListBoxField), (QStringList { "Codice", "Famiglia", "Descrizione", "Prezzo" }));
        QCOMPARE(d->cbCampoCodiceUnivoco->currentIndex(), -1);
        QCOMPARE(d->cbRaggruppamento->currentIndex(), -1);
        QVERIFY(!d->btnSalva->isEnabled());

        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Codice"));
        QVERIFY(d->btnSalva->isEnabled());
        // The bracketed Ignore entry leaves no grouping column selected.
        choose(d->cbRaggruppamento, QStringLiteral("Famiglia"));
        // Choosing the Ignore entry at index 0 clears the grouping selection rather than leaving
        // index 0 selected.
        d->cbRaggruppamento->setCurrentIndex(0);
        QCOMPARE(d->cbRaggruppamento->currentIndex(), -1);
        checked = true;
        d->btnSalva->click();
    });
    f.btnAggiungiDatabase->click();
    QVERIFY(checked);
    QVERIFY(!ProjectSelectOpen);
    QVERIFY(f.XlsTemp->fileName().isEmpty()); // the workbook read is let go
    // rowTexts joins the columns with '|': file name, sheet, unique code, grouping, image fields
    // and full path.
    QCOMPARE(rowTexts(f), (QStringList { "catalog.xlsx|Luci|Codice|||" + fixture("catalog.xlsx") }));
    // The text is the extension, the filter and the dialog title handed to the selectFile hook,
    // joined by spaces.
    QCOMPARE(m_selectCalls.first(), QStringLiteral("xlsx Excel documents|*.xls;*.xlsx;*.xlsm|All documents|*.* Data file"));
    QVERIFY(f.MustBeReload);
    QVERIFY(f.btnElimina->isEnabled() && f.btnModifica->isEnabled());
    QVERIFY(!f.btnUp->isEnabled() && !f.btnDownSheet->isEnabled());

    // A workbook of the older format, with a grouping column and two image columns
    // marked in the opposite order of the list.
    addRow(fixture("ricambi.xls"), "Ricambi", "Codice", "Gruppo", { "Foto", "Descrizione" });
    // Another sheet of the first workbook joins its block.
    addRow(fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", { "Immagine" });
    QCOMPARE(rowTexts(f),
        (QStringList { "catalog.xlsx|Luci|Codice|||" + fixture("catalog.xlsx"),
            "catalog.xlsx|Arredo|Codice|Famiglia|Immagine|" + fixture("catalog.xlsx"),
            "ricambi.xls|Ricambi|Codice|Gruppo|Descrizione,Foto|" + fixture("ricambi.xls") }));
    // The new Arredo row was inserted after Luci at row 1, and it becomes the current row.
    QCOMPARE(f.SGFileDati->currentRow(), 1);
    // The two catalog rows form one white block, and the ricambi row after them is light green.
    QCOMPARE(f.TheColorArray[0], DataFileList::White);
    QCOMPARE(f.TheColorArray[1], DataFileList::White);
    QCOMPARE(f.TheColorArray[2], DataFileList::LightGreen);
    // With three rows and the middle one selected, every move key is enabled.
    for (QPushButton *key : { f.btnUp, f.btnDown, f.btnUpSheet, f.btnDownSheet })
        QVERIFY(key->isEnabled());
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestDataFiles::confirmWaitsForAUniqueCode()
{
    QString stored;
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        TestHooks::queueFileName(fixture("catalog.xlsx"));
        d->btnSfogliaSheet->click();
        choose(d->cbFoglioAttivo, QStringLiteral("Luci"));
        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Famiglia"));
        QVERIFY(d->btnSalva->isEnabled());
        // Another sheet: its titles come without a unique-code field, so Confirm waits.
        choose(d->cbFoglioAttivo, QStringLiteral("Arredo"));
        QVERIFY(!d->btnSalva->isEnabled());
        QCOMPARE(d->SelectedUniqueCode(), QString());
        QCOMPARE(itemsOf(d->ListBoxField), (QStringList { "Codice", "Famiglia", "Descrizione", "Prezzo", "Immagine" }));
        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Codice"));
        QVERIFY(d->btnSalva->isEnabled());
        // Browse empties what the previous workbook listed.
        TestHooks::queueFileName(fixture("listino.xlsx"));
        d->btnSfogliaSheet->click();
        QCOMPARE(itemsOf(d->cbFoglioAttivo), QStringList { "Prezzi" });
        QVERIFY(itemsOf(d->cbCampoCodiceUnivoco).isEmpty());
        QCOMPARE(d->ListBoxField->count(), 0);
        choose(d->cbFoglioAttivo, QStringLiteral("Prezzi"));
        QVERIFY(!d->btnSalva->isEnabled());
        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Codice"));
        // The sheet is read before Confirm, because the dialog is gone once the click returns.
        stored = d->SelectedSheet();
        d->btnSalva->click();
    });
    m_form->btnAggiungiDatabase->click();
    QCOMPARE(stored, QStringLiteral("Prezzi"));
    QCOMPARE(rowTexts(*m_form), (QStringList { "listino.xlsx|Prezzi|Codice|||" + fixture("listino.xlsx") }));
}

void TestDataFiles::refusedSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("messages"); // title: text of every message shown
    QTest::addColumn<QStringList>("titles"); // the titles listed when the sheet is accepted

    // The message is built from the text entries around the two clashing titles, in the order they
    // appear in the sheet.
    QTest::newRow("Unit Price and UnitPrice")
        << "Prices"
        << QStringList { "Error: Field name not allowed: " + UIText[410] + "Unit Price" + UIText[411] + "UnitPrice"
               + UIText[412] }
        << QStringList {};
    // The refusal of Size_2_cm ends the check, so the later duplicate pair in that sheet yields no
    // message.
    QTest::newRow("_2_ in the third title, a later pair not checked")
        << "Separator" << QStringList { "Error: The sheet can not be added: _2_ Size_2_cm Separator" }
        << QStringList {};
    QTest::newRow("_1_ and _3_ in one title")
        << "Two separators"
        << QStringList { "Error: The sheet can not be added: _1_ A_1_B_3_C Two separators",
               "Error: The sheet can not be added: _3_ A_1_B_3_C Two separators" }
        << QStringList {};
    // An accepted sheet lists its titles in the unique-code box. Those titles are the expected
    // result here.
    QTest::newRow("a tab is not a blank") << "Tabs" << QStringList {}
                                          << QStringList { "Code", "Unit Price", "Unit\tPrice" };
    QTest::newRow("Code and CODE, blank titles left out, leading blanks kept")
        << "Fields" << QStringList {} << QStringList { "Code", "CODE", "  Lead", "Image1", "Price", "Image2" };
}

void TestDataFiles::refusedSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, titles);
    bool closed = false;
    QStringList listed;
    QStringList sheets;
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        TestHooks::queueFileName(fixture("titles.xlsx"));
        d->btnSfogliaSheet->click();
        sheets = itemsOf(d->cbFoglioAttivo);
        choose(d->cbFoglioAttivo, sheet);
        closed = !d->isVisible();
        listed = itemsOf(d->cbCampoCodiceUnivoco);
        if (!closed)
            d->btnUscita->click();
    });
    m_form->btnAggiungiDatabase->click();
    // The sheet whose name is blanks only is not offered; the sheets after it are read
    // from their own place in the workbook.
    QCOMPARE(sheets, (QStringList { "Prices", "Fields", "Tabs", "Separator", "Two separators" }));
    QStringList shown;
    for (const TestHooks::ShownMessage &m : TestHooks::shownMessages()) {
        shown.append(m.title + QStringLiteral(": ") + m.text);
        QCOMPARE(m.kind, int(mkError));
    }
    QCOMPARE(shown, messages);
    QCOMPARE(closed, !messages.isEmpty());
    QCOMPARE(listed, titles);
    // A refused or abandoned sheet adds no row and does not mark the project for reload.
    QCOMPARE(m_form->SGFileDati->rowCount(), 0);
    QVERIFY(!m_form->MustBeReload);
}

void TestDataFiles::sheetAlreadyListed()
{
    // Listed with the path and the sheet in other letter cases.
    DataFileRow row = DataFileList::makeRow(fixture("catalog.xlsx"), "ARREDO", "Codice", {}, {});
    // The stored path is upper-cased and the sheet is written as "ARREDO", so the match has to
    // ignore case on both.
    row[dfcFullPath] = row[dfcFullPath].toUpper();
    // AppendDataFileRow fills the list directly, without going through the dialog.
    QVERIFY(m_form->AppendDataFileRow(row));
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        TestHooks::queueFileName(fixture("catalog.xlsx"));
        d->btnSfogliaSheet->click();
        choose(d->cbFoglioAttivo, QStringLiteral("Luci"));
        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Codice"));
        QVERIFY(d->btnSalva->isEnabled());
        // Choosing a sheet that is already listed shows one message. The dialog stays open,
        // Confirm is disabled and no fields are listed.
        choose(d->cbFoglioAttivo, QStringLiteral("Arredo"));
        QVERIFY(d->isVisible());
        QVERIFY(!d->btnSalva->isEnabled());
        QCOMPARE(d->ListBoxField->count(), 0);
        QCOMPARE(TestHooks::shownMessages().size(), 1);
        QCOMPARE(TestHooks::shownMessages().first().text, UIText[391]);
        QCOMPARE(TestHooks::shownMessages().first().title, QString()); // the platform's own box
        d->btnUscita->click();
    });
    m_form->btnAggiungiDatabase->click();
    QCOMPARE(m_form->SGFileDati->rowCount(), 1);
    QVERIFY(!m_form->MustBeReload);
}

void TestDataFiles::fullListRefusesTheAdd()
{
    // Thirty-two distinct workbooks fill the list to its limit.
    for (int i = 1; i <= 32; ++i)
        QVERIFY(m_form->AppendDataFileRow(
            DataFileList::makeRow(QStringLiteral("/w%1.xlsx").arg(i), QStringLiteral("S"), QStringLiteral("C"), {}, {})));
    ShowCounter dialogs(QStringLiteral("frmProjectSelect"));
    m_form->btnAggiungiDatabase->click();
    // When the list is full, the add dialog is never shown; only the message naming the limit
    // appears.
    QCOMPARE(dialogs.count, 0);
    QCOMPARE(m_form->SGFileDati->rowCount(), 32);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[255]);
    QCOMPARE(TestHooks::shownMessages().first().text, UIText[387] + QStringLiteral(" 32"));
    // One row less, and the dialog opens again.
    m_form->SGFileDati->removeRow(31);
    addRow(fixture("catalog.xlsx"), "Luci", "Codice", {}, {});
    QCOMPARE(m_form->SGFileDati->rowCount(), 32);
}

void TestDataFiles::editInSettingsModeChangesImageFields()
{
    TfrmProject &f = *m_form;
    // The form is hidden while it is set up, and showing it again applies settings mode to the
    // appended rows.
    f.hide();
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", "Immagine")));
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("listino.xlsx"), "Prezzi", "Codice", {}, {})));
    f.Normal();
    f.show();
    // Rows appended directly do not mark the project for reload.
    QVERIFY(!f.MustBeReload);
    QStringList seen;
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        // In edit mode, the title names the workbook in brackets, and the dialog opens with the
        // row's sheet, code and grouping selected.
        QCOMPARE(d->windowTitle(), PrgTitle + QStringLiteral(" - Configuration of the data sheet [catalog.xlsx]"));
        QCOMPARE(d->EditFileDati->text(), fixture("catalog.xlsx"));
        QCOMPARE(itemsOf(d->cbFoglioAttivo), (QStringList { "Arredo", "Luci", "Extra" }));
        QCOMPARE(d->SelectedSheet(), QStringLiteral("Arredo"));
        QCOMPARE(d->SelectedUniqueCode(), QStringLiteral("Codice"));
        QCOMPARE(d->SelectedGrouping(), QStringLiteral("Famiglia"));
        QVERIFY(!d->cbCampoCodiceUnivoco->isEnabled()); // fixed once the project exists
        QVERIFY(d->btnSalva->isEnabled());
        QVERIFY(f.LabelLoading->isHidden());
        seen = itemsOf(d->ListBoxField);
        // Double-clicking a field toggles its mark. Descrizione joins Immagine, and the two are
        // kept in list order.
        doubleClickField(d->ListBoxField, QStringLiteral("Descrizione"));
        QCOMPARE(d->EditImageField->text(), QStringLiteral("Descrizione,Immagine"));
        d->btnSalva->click();
    });
    // Double-clicking a row opens the edit dialog for it. The callback registered above runs
    // during this call.
    doubleClickRow(f.SGFileDati, 0);
    // The field that was already an image field was shown marked with "* ".
    QCOMPARE(seen, (QStringList { "Codice", "Famiglia", "Descrizione", "Prezzo", "* Immagine" }));
    QCOMPARE(rowTexts(f).first(),
        "catalog.xlsx|Arredo|Codice|Famiglia|Descrizione,Immagine|" + fixture("catalog.xlsx"));
    // The edit replaced row 0 rather than adding a row.
    QCOMPARE(f.SGFileDati->rowCount(), 2);
    QVERIFY(f.MustBeReload);
    QVERIFY(!ProjectSelectOpen);
}

void TestDataFiles::editInWizardModeChecksTheEditedRow()
{
    TfrmProject &f = *m_form;
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("listino.xlsx"), "Prezzi", "Codice", {}, {})));
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("catalog.xlsx"), "Arredo", "Codice", "Famiglia", {})));
    const QStringList before = rowTexts(f);
    f.hide();
    // Hiding and showing the form updates the keys to the appended rows.
    f.show(); // the keys follow the rows when the form is shown
    QVERIFY(f.btnModifica->isEnabled());
    bool shown = false;
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        shown = true;
        QVERIFY(d->cbCampoCodiceUnivoco->isEnabled());
        // The row being edited lists this sheet already.
        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Descrizione"));
        QVERIFY(!d->btnSalva->isEnabled());
        QCOMPARE(TestHooks::shownMessages().size(), 1);
        QCOMPARE(TestHooks::shownMessages().first().title, UIText[258]);
        QCOMPARE(TestHooks::shownMessages().first().text, UIText[391]);
        d->btnUscita->click();
    });
    // Row 1 is the catalog Arredo row, which becomes the row being edited.
    f.SGFileDati->setCurrentCell(1, 0);
    f.btnModifica->click();
    QVERIFY(shown);
    QCOMPARE(rowTexts(f), before);
    QVERIFY(!f.MustBeReload);
}

void TestDataFiles::editFailures_data()
{
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::newRow("workbook gone") << "gone.xlsx" << "Arredo" << "Error" << "Error in opening the file: ";
    // The sheet name ends in a blank, and the message quotes it as stored, between the two text
    // entries, followed by the file name.
    QTest::newRow("sheet gone") << "catalog.xlsx" << "Sedie " << "Service information"
                                << UIText[338] + " Sedie " + UIText[339] + " catalog.xlsx";
}

void TestDataFiles::editFailures()
{
    QFETCH(QString, workbook);
    QFETCH(QString, sheet);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    TfrmProject &f = *m_form;
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(m_dir->filePath(workbook), sheet, "Codice", {}, {})));
    const QStringList before = rowTexts(f);
    ShowCounter dialogs(QStringLiteral("frmProjectSelect"));
    // The edit is tried twice. The second attempt must give the same single message, which proves
    // the first left nothing open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A failed edit leaves no dialog open behind it: the next one runs the same.
        TestHooks::shownMessages().clear();
        doubleClickRow(f.SGFileDati, 0);
        QCOMPARE(TestHooks::shownMessages().size(), 1);
        QCOMPARE(TestHooks::shownMessages().first().title, title);
        QVERIFY2(TestHooks::shownMessages().first().text.startsWith(textStart),
            qPrintable(TestHooks::shownMessages().first().text));
        QVERIFY(!ProjectSelectOpen);
    }
    // Neither failure got as far as showing the dialog.
    QCOMPARE(dialogs.count, 0);
    QCOMPARE(rowTexts(f), before);
    QVERIFY(f.LabelLoading->isHidden());
    QVERIFY(!f.MustBeReload);
}

void TestDataFiles::deleteAsks()
{
    TfrmProject &f = *m_form;
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("catalog.xlsx"), "Arredo", "Codice", {}, {})));
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("listino.xlsx"), "Prezzi", "Codice", {}, {})));
    QVERIFY(f.AppendDataFileRow(DataFileList::makeRow(fixture("catalog.xlsx"), "Luci", "Codice", {}, {})));
    f.hide();
    f.Normal();
    // The colours are set when the form is shown. Catalog, listino, catalog form three blocks:
    // white, light green, white.
    f.show(); // the rows are coloured when the form is shown
    QCOMPARE(f.TheColorArray[1], DataFileList::LightGreen);
    QCOMPARE(f.TheColorArray[2], DataFileList::White);

    f.SGFileDati->setCurrentCell(1, 0);
    // With No answered, the yes/no box is shown and no row is removed.
    TestHooks::queueMessageAnswer(ansNo);
    f.btnElimina->click();
    QCOMPARE(f.SGFileDati->rowCount(), 3);
    QCOMPARE(TestHooks::shownMessages().last().title, UIText[256]);
    QCOMPARE(TestHooks::shownMessages().last().text, UIText[383]);
    QCOMPARE(TestHooks::shownMessages().last().kind, int(mkYesNo));
    QVERIFY(!f.MustBeReload);

    TestHooks::queueMessageAnswer(ansYes);
    f.btnElimina->click();
    QCOMPARE(f.SGFileDati->rowCount(), 2);
    // After the listino row is deleted, the two catalog rows are adjacent and form one white
    // block.
    QCOMPARE(f.dataFileRows().at(1)[dfcSheet], QStringLiteral("Luci"));
    QCOMPARE(f.TheColorArray[1], DataFileList::White); // one block again
    QVERIFY(f.MustBeReload);
    QVERIFY(f.btnElimina->isEnabled() && f.btnUp->isEnabled());

    // Row 0 is deleted twice, leaving one row and then none.
    for (int left : { 1, 0 }) {
        f.SGFileDati->setCurrentCell(0, 0);
        TestHooks::queueMessageAnswer(ansYes);
        f.btnElimina->click();
        QCOMPARE(f.SGFileDati->rowCount(), left);
    }
    QVERIFY(!f.btnElimina->isEnabled() && !f.btnModifica->isEnabled());
    for (QPushButton *key : { f.btnUp, f.btnDown, f.btnUpSheet, f.btnDownSheet })
        QVERIFY(!key->isEnabled());
    // Save stays enabled with an empty list.
    QVERIFY(f.btnSalva->isEnabled()); // Save then says that a sheet is needed

    // With no row selected nothing is asked.
    TestHooks::shownMessages().clear();
    // The key is forced on with no row selected, so the test can show that no question is asked in
    // that case.
    f.btnElimina->setEnabled(true);
    f.btnElimina->click();
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestDataFiles::moveKeysAndColours()
{
    TfrmProject &f = *m_form;
    // Two sheets of catalog are added, then listino's sheet, giving "Arredo Luci Prezzi".
    for (const char *sheet : { "Arredo", "Luci" })
        addRow(fixture("catalog.xlsx"), QLatin1String(sheet), "Codice", {}, {});
    addRow(fixture("listino.xlsx"), "Prezzi", "Codice", {}, {});
    // The flag is cleared so that the next check shows the move itself set it.
    f.MustBeReload = false;
    auto sheets = [&f] {
        QStringList s;
        for (const DataFileRow &row : f.dataFileRows())
            s.append(row[dfcSheet]);
        return s.join(QLatin1Char(' '));
    };

    f.SGFileDati->setCurrentCell(2, 0);
    // Moving the Prezzi block up puts it above the whole catalog block, and the selection follows
    // it to row 0.
    f.btnUp->click();
    QCOMPARE(sheets(), QStringLiteral("Prezzi Arredo Luci"));
    QCOMPARE(f.SGFileDati->currentRow(), 0);
    QCOMPARE(f.TheColorArray[0], DataFileList::White);
    QCOMPARE(f.TheColorArray[1], DataFileList::LightGreen);
    QCOMPARE(f.TheColorArray[2], DataFileList::LightGreen);
    QVERIFY(f.MustBeReload);

    // The cells are painted in their block's colour, the text in black.
    QApplication::processEvents();
    const QImage image = f.SGFileDati->viewport()->grab().toImage();
    for (int row : { 1, 2 }) {
        const QRect cell = f.SGFileDati->visualRect(f.SGFileDati->model()->index(row, 0));
        // The pixel is taken a few pixels inside the top-right corner of each cell, and its ARGB
        // value must equal the block colour.
        QCOMPARE(image.pixelColor(cell.right() - 3, cell.top() + 3).rgba(), DataFileList::LightGreen);
    }
    // The current row is moved off row 0 before the rows are recoloured and grabbed again, and row
    // 0's cell then shows white.
    f.SGFileDati->setCurrentCell(1, 0);
    f.SetRowColors();
    const QImage again = f.SGFileDati->viewport()->grab().toImage();
    const QRect cell = f.SGFileDati->visualRect(f.SGFileDati->model()->index(0, 0));
    QCOMPARE(again.pixelColor(cell.right() - 3, cell.top() + 3).rgba(), DataFileList::White);
    f.SGFileDati->setCurrentCell(0, 0);

    // A sheet stays inside its workbook's block.
    f.MustBeReload = false;
    // Prezzi is alone in its block, so a sheet move down across workbooks changes nothing.
    // MustBeReload is still set, as in the reload column of the list tests.
    f.btnDownSheet->click();
    QCOMPARE(sheets(), QStringLiteral("Prezzi Arredo Luci"));
    QVERIFY(f.MustBeReload);
    f.SGFileDati->setCurrentCell(1, 0);
    // Arredo and Luci swap inside the catalog block, and the selection follows Arredo to row 2.
    f.btnDownSheet->click();
    QCOMPARE(sheets(), QStringLiteral("Prezzi Luci Arredo"));
    QCOMPARE(f.SGFileDati->currentRow(), 2);
    f.btnUpSheet->click();
    QCOMPARE(sheets(), QStringLiteral("Prezzi Arredo Luci"));

    // The first block moved back down behind the other.
    f.SGFileDati->setCurrentCell(0, 0);
    // The Prezzi block moves down behind the two catalog rows, and the selection follows it to the
    // last row.
    f.btnDown->click();
    QCOMPARE(sheets(), QStringLiteral("Arredo Luci Prezzi"));
    QCOMPARE(f.SGFileDati->currentRow(), 2);
    QCOMPARE(f.TheColorArray[2], DataFileList::LightGreen);
    QCOMPARE(f.TheColorArray[0], DataFileList::White);

    // The block already first: nothing at all happens.
    f.MustBeReload = false;
    f.SGFileDati->setCurrentCell(1, 0);
    // Row 1 belongs to the catalog block, which is already first. Nothing moves and MustBeReload
    // stays false.
    f.btnUp->click();
    QCOMPARE(sheets(), QStringLiteral("Arredo Luci Prezzi"));
    QVERIFY(!f.MustBeReload);
}

void TestDataFiles::protectedWorkbook_data()
{
    QTest::addColumn<QList<TestHooks::DialogAnswer>>("answers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right password") << QList<TestHooks::DialogAnswer> { { true, "secret" } } << true;
    // The password is asked once: a wrong one fails the open.
    QTest::newRow("wrong") << QList<TestHooks::DialogAnswer> { { true, "x" } } << false;
    QTest::newRow("cancelled") << QList<TestHooks::DialogAnswer> { { false, {} } } << false;
}

void TestDataFiles::protectedWorkbook()
{
    QFETCH(QList<TestHooks::DialogAnswer>, answers);
    QFETCH(bool, opens);
    // The encrypted workbook is copied from the source tree, located through an environment
    // variable, into the temporary folder.
    const QString source = QString::fromLocal8Bit(qgetenv("QUINDRO_SOURCE_DIR"))
        + QStringLiteral("/tests/fixtures/xls/encrypted_cryptoapi.xls");
    const QString locked = fixture("locked.xls");
    QVERIFY(QFile::copy(source, locked));
    QStringList sheets;
    bool confirmable = true;
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        // A first workbook, so that a failed second one shows what is left.
        TestHooks::queueFileName(fixture("listino.xlsx"));
        d->btnSfogliaSheet->click();
        choose(d->cbFoglioAttivo, QStringLiteral("Prezzi"));
        choose(d->cbCampoCodiceUnivoco, QStringLiteral("Codice"));
        // The queued answers are consumed by the xlsPassword hook when the locked workbook is
        // opened.
        for (const TestHooks::DialogAnswer &a : answers)
            TestHooks::queueDialog(a);
        TestHooks::queueFileName(locked);
        d->btnSfogliaSheet->click();
        sheets = itemsOf(d->cbFoglioAttivo);
        confirmable = d->btnSalva->isEnabled();
        QVERIFY(d->LabelLoading->isHidden());
        d->btnUscita->click();
    });
    m_form->btnAggiungiDatabase->click();
    QCOMPARE(m_passwordFor.value(0), locked);
    // The password was asked exactly once for each queued answer, and the first time for the
    // locked file.
    QCOMPARE(m_passwordFor.size(), answers.size());
    // Another workbook has no sheet chosen yet: Confirm waits for one.
    QVERIFY(!confirmable);
    if (opens) {
        QVERIFY(!sheets.isEmpty());
        QVERIFY(TestHooks::shownMessages().isEmpty());
    } else {
        // Nothing of the previous workbook can be confirmed with this path.
        QVERIFY(sheets.isEmpty());
        // A failed open shows one box, headed by the error title, whose text starts with the
        // open-error frame and a colon.
        QCOMPARE(TestHooks::shownMessages().size(), 1);
        QCOMPARE(TestHooks::shownMessages().first().title, UIText[251]);
        QVERIFY(TestHooks::shownMessages().first().text.startsWith(UIText[283] + QStringLiteral(": ")));
        if (answers.first().accepted)
            QVERIFY2(TestHooks::shownMessages().first().text.contains(QLatin1String("the password is not correct")),
                qPrintable(TestHooks::shownMessages().first().text));
    }
}

// A workbook that Browse cannot open is said as the program's frame, a colon and the
// engine's own sentence, in the interface language.
void TestDataFiles::openFailureIsSeparatedFromItsFrame_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("frame"); // the text before the engine's sentence
    QTest::newRow("damaged, Italian") << "IT" << "damaged" << "Errore nell'apertura del file: ";
    QTest::newRow("damaged, English") << "EN" << "damaged" << "Error in opening the file: ";
    QTest::newRow("a folder, Italian") << "IT" << "folder" << "Errore nell'apertura del file: ";
    QTest::newRow("wrong password, Italian") << "IT" << "password" << "Errore nell'apertura del file: ";
}

void TestDataFiles::openFailureIsSeparatedFromItsFrame()
{
    QFETCH(QString, language);
    QFETCH(QString, what);
    QFETCH(QString, frame);
    // Each row loads its own language over the English one that init loaded.
    LoadLanguage(language);
    QString path = fixture("broken.xlsx");
    // The workbook path is set up one of three ways: a file that is not a workbook, a folder, or
    // an encrypted workbook answered with a wrong password.
    if (what == QLatin1String("damaged")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("PK\x03\x04 this is no workbook") > 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        path = fixture("locked.xls");
        QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("QUINDRO_SOURCE_DIR"))
                + QStringLiteral("/tests/fixtures/xls/encrypted_cryptoapi.xls"),
            path));
        // The form's password hook gets the same wrong password that the probe below uses.
        TestHooks::queueDialog({ true, QStringLiteral("nope") });
    }
    // The engine's own sentence for the same file.
    wb::Workbook probe;
    probe.setPasswordProvider([](QString *p) {
        *p = QStringLiteral("nope");
        return true;
    });
    wb::Error error;
    QVERIFY(!probe.open(path, &error));
    // The sentence is taken in the program's current text language, matching the language just
    // loaded.
    const QString reason = error.text(CurrentProgramTextLanguage());
    QVERIFY(!reason.isEmpty());
    WhenShown::run(QStringLiteral("frmProjectSelect"), [&](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        TestHooks::queueFileName(path);
        d->btnSfogliaSheet->click();
        d->btnUscita->click();
    });
    m_form->btnAggiungiDatabase->click();
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().title, UIText[251]);
    // The frame in the table must equal the loaded text entry followed by a colon and a space.
    // This ties the table to the language files.
    QVERIFY2(UIText[283] + QStringLiteral(": ") == frame, qPrintable(UIText[283]));
    // The shown text is the frame followed by the engine's sentence passed through
    // ShownText::Html.
    QCOMPARE(TestHooks::shownMessages().first().text, frame + ShownText::Html(reason));
}

// A full application is used because these tests show and grab real widgets.
QTEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
