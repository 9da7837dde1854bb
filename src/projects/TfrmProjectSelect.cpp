/*
 * A dialog for choosing one data-file entry: a workbook, one of its sheets, a unique-code column,
 * an optional grouping column and image columns. Browse opens the workbook through the project
 * form's XlsTemp and lists its sheets. Choosing a sheet activates it, checks its first-row titles
 * and fills the three field lists. Choosing a unique-code field enables Save unless the project
 * list already holds that file and sheet. Lists refilled by the program raise no change events,
 * because QSignalBlocker and IsPossibleRefresh suppress them. The global ProjectSelectOpen is set
 * on creation and cleared on close or destruction.
 */
#include "TfrmProjectSelect.h"

#include "Language.h"
#include "MakeControl.h"
#include "MessageValue.h"
#include "ProjectRoutines.h"
#include "ProjectSelectRules.h"
#include "QNMessage.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "Workbook.h"
#include "ShownText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A small picture in front of a caption.
QHBoxLayout *captionRow(QLabel *picture, const QString &icon, QLabel *caption)
{
    // The icon is drawn at 16 by 16; stretch 1 gives the caption all remaining width, so the
    // picture stays at its own size.
    picture->setPixmap(QIcon(icon).pixmap(16, 16));
    auto *row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(caption, 1);
    return row;
}

QString selectedText(const QComboBox *box)
{
    // Every refill ends with setCurrentIndex(-1), so a list the user has not touched yields an
    // empty string here.
    return box->currentIndex() >= 0 ? box->currentText() : QString();
}

} // namespace

TfrmProjectSelect::TfrmProjectSelect(TfrmProject &project, QWidget *parent)
    : QDialog(parent)
    , m_project(project)
{
    setObjectName(QStringLiteral("frmProjectSelect"));
    // A fixed border and no title-bar buttons: the dialog ends through its keys.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // buildControls must run first, because FormCreate and ApplyInterfaceLanguage dereference the
    // control pointers that MAKE assigns there.
    buildControls();
    FormCreate();
}

TfrmProjectSelect::~TfrmProjectSelect()
{
    // A dialog freed without being shown (the edit command failed before) must not
    // leave the list believing that a dialog is open.
    if (!m_closed)
        ProjectSelectOpen = false;
}

void TfrmProjectSelect::buildControls()
{
    auto *root = new QVBoxLayout(this);
    // The dialog takes the size of its layout and cannot be resized by the user.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(MAKE(this, LabelLoading));

    root->addLayout(captionRow(MAKE(this, ImageDataFile), QStringLiteral(":/icons/database.svg"),
        MAKE(this, LabelDataFile)));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(MAKE(this, EditFileDati), 1);
    fileRow->addWidget(MAKE(this, btnSfogliaSheet));
    // The path comes from Browse, so that the lists always describe the workbook shown.
    EditFileDati->setReadOnly(true);
    EditFileDati->setMinimumWidth(420);
    root->addLayout(fileRow);

    root->addLayout(captionRow(MAKE(this, ImageActiveSheet), QStringLiteral(":/icons/sheet.svg"),
        MAKE(this, LabelActiveSheet)));
    root->addWidget(MAKE(this, cbFoglioAttivo));

    root->addLayout(captionRow(MAKE(this, ImageUniqueCode), QStringLiteral(":/icons/unique-code.svg"),
        MAKE(this, LabelFieldUniqueCode)));
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(MAKE(this, cbCampoCodiceUnivoco), 1);
    MAKE(this, CircleHelp);
    CircleHelp->setFixedSize(20, 20);
    CircleHelp->setStyleSheet(QStringLiteral("#CircleHelp { border: 1px solid #808080; border-radius: 10px; }"));
    auto *help = new QHBoxLayout(CircleHelp);
    help->setContentsMargins(0, 0, 0, 0);
    help->addWidget(MAKE(CircleHelp, LabelHelp, QStringLiteral("?")), 0, Qt::AlignCenter);
    codeRow->addWidget(CircleHelp);
    root->addLayout(codeRow);

    root->addWidget(MAKE(this, LabelRaggr));
    root->addWidget(MAKE(this, cbRaggruppamento));
    root->addWidget(MAKE(this, LabelImageFields));
    root->addWidget(MAKE(this, ListBoxField));
    ListBoxField->setMinimumHeight(160);
    root->addWidget(MAKE(this, LabelImageFieldsSelected));
    root->addWidget(MAKE(this, EditImageField));
    EditImageField->setReadOnly(true);
    // The image-field text changes only through double-clicks in the field list.
    EditImageField->setEnabled(false);

    auto *keys = new QHBoxLayout;
    keys->addStretch(1);
    keys->addWidget(MAKE(this, btnUscita));
    keys->addWidget(MAKE(this, btnSalva));
    // Save stays off until a unique-code field is chosen for a sheet not yet listed; being the
    // default button, it answers Enter.
    btnSalva->setEnabled(false);
    btnSalva->setDefault(true);
    root->addLayout(keys);

    // Both accept and reject go through done(), so either key runs FormClose.
    connect(btnSalva, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnUscita, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSfogliaSheet, &QPushButton::clicked, this, &TfrmProjectSelect::btnSfogliaSheetClick);
    // currentIndexChanged also fires on programmatic changes, which is why refills block these
    // signals.
    connect(cbFoglioAttivo, &QComboBox::currentIndexChanged, this, &TfrmProjectSelect::cbFoglioAttivoChange);
    connect(cbCampoCodiceUnivoco, &QComboBox::currentIndexChanged, this,
        &TfrmProjectSelect::cbCampoCodiceUnivocoChange);
    connect(cbRaggruppamento, &QComboBox::currentIndexChanged, this, &TfrmProjectSelect::cbRaggruppamentoChange);
    connect(ListBoxField, &QListWidget::itemDoubleClicked, this, &TfrmProjectSelect::ListBoxFieldDblClick);
}

void TfrmProjectSelect::FormCreate()
{
    ProjectSelectOpen = true;
    setWindowTitle(PrgTitle);
    LabelLoading->hide();
    IsPossibleRefresh = true;
    ApplyInterfaceLanguage();
}

void TfrmProjectSelect::ApplyInterfaceLanguage()
{
    LabelLoading->setText(UIText[119]);
    LabelDataFile->setText(UIText[332]);
    LabelActiveSheet->setText(UIText[333]);
    LabelFieldUniqueCode->setText(UIText[334]);
    LabelRaggr->setText(UIText[335]);
    LabelImageFields->setText(UIText[336]);
    LabelImageFieldsSelected->setText(UIText[337]);
    btnSfogliaSheet->setText(UIText[18]);
    btnUscita->setText(UIText[10]);
    btnSalva->setText(UIText[22]);
    CircleHelp->setToolTip(UIText[404]);
}

void TfrmProjectSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring; only the
    // program's own show recentres the dialog, so a position chosen by the user is kept.
    if (event->spontaneous())
        return;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmProjectSelect::done(int result)
{
    // FormClose runs before the base class ends the dialog, so the flag is cleared on every way
    // out.
    FormClose();
    QDialog::done(result);
}

void TfrmProjectSelect::FormClose()
{
    m_closed = true;
    ProjectSelectOpen = false;
    QCoreApplication::processEvents();
}

void TfrmProjectSelect::setLoading(bool shown)
{
    LabelLoading->setVisible(shown);
    // Pending events run so that the label is repainted before a long workbook operation blocks
    // the event loop.
    QCoreApplication::processEvents();
}

// ---- filling ----

void TfrmProjectSelect::ClearSelection()
{
    // Lists filled or emptied by the program select nothing and raise no change.
    const QSignalBlocker sheets(cbFoglioAttivo);
    const QSignalBlocker codes(cbCampoCodiceUnivoco);
    const QSignalBlocker groups(cbRaggruppamento);
    EditFileDati->clear();
    EditImageField->clear();
    cbFoglioAttivo->clear();
    cbCampoCodiceUnivoco->clear();
    cbRaggruppamento->clear();
    ListBoxField->clear();
}

void TfrmProjectSelect::FillFieldLists(const QStringList &titles)
{
    const QSignalBlocker codes(cbCampoCodiceUnivoco);
    const QSignalBlocker groups(cbRaggruppamento);
    cbCampoCodiceUnivoco->clear();
    cbRaggruppamento->clear();
    ListBoxField->clear();
    // The Ignore entry sits at index 0; cbRaggruppamentoChange turns its choice into no selection,
    // and SelectedGrouping maps it to an empty string.
    cbRaggruppamento->addItem(ProjectSelectRules::ignoreEntry());
    // Read before the loop so that each field entry can be marked against the image fields already
    // named.
    const QString imageFields = EditImageField->text();
    for (const QString &title : ProjectSelectRules::listedTitles(titles)) {
        cbCampoCodiceUnivoco->addItem(title);
        cbRaggruppamento->addItem(title);
        ListBoxField->addItem(ProjectSelectRules::fieldEntry(title, imageFields));
    }
    cbCampoCodiceUnivoco->setCurrentIndex(-1);
    cbRaggruppamento->setCurrentIndex(-1);
}

QStringList TfrmProjectSelect::SheetTitles() const
{
    QStringList titles;
    // The workbook must already be open; sheet entries, and so calls here, exist only after
    // OpenXlsTemp succeeded.
    const wb::Workbook &xls = *m_project.XlsTemp;
    // Columns are 1-based; for a sheet of 3 columns this reads cells (1,1), (1,2) and (1,3),
    // blanks included.
    for (int i = 1; i <= xls.colCount(); ++i)
        titles.append(xls.cellText(1, i));
    return titles;
}

QString TfrmProjectSelect::SelectedSheet() const
{
    return selectedText(cbFoglioAttivo);
}

QString TfrmProjectSelect::SelectedUniqueCode() const
{
    return selectedText(cbCampoCodiceUnivoco);
}

QString TfrmProjectSelect::SelectedGrouping() const
{
    const QString text = selectedText(cbRaggruppamento);
    // Choosing Ignore gives the same result as choosing nothing.
    return text == ProjectSelectRules::ignoreEntry() ? QString() : text;
}

bool TfrmProjectSelect::isAlreadyListed() const
{
    // Compares the shown path and the selected sheet with the rows of the project form's list.
    return ProjectSelectRules::isAlreadyListed(m_project.dataFileRows(), EditFileDati->text(), SelectedSheet());
}

// ---- events ----

void TfrmProjectSelect::btnSfogliaSheetClick()
{
    m_project.SetDBNames();
    // Each filter is a caption and a pattern joined by '|': workbooks first, then all files.
    const QString filter = UIText[326] + QStringLiteral("|*.xls;*.xlsx;*.xlsm|") + UIText[327] + QStringLiteral("|*.*");
    const QString folder = QFileInfo(EditFileDati->text()).path();
    const auto &selectFile = m_project.hooks().selectFile;
    // With no hook, or when the hook reports no selection, nothing changes; otherwise the chosen
    // path is in EditFileDati.
    if (!selectFile || !selectFile(EditFileDati, folder, QStringLiteral("xlsx"), filter, LabelDataFile->text()))
        return;

    setLoading(true);
    QString error;
    if (!m_project.OpenXlsTemp(EditFileDati->text(), &error)) {
        // The lists would describe another workbook than the one named: they are
        // emptied, so that no sheet of it can be confirmed with this path.
        setWindowTitle(PrgTitle);
        {
            const QSignalBlocker sheets(cbFoglioAttivo);
            cbFoglioAttivo->clear();
        }
        // Empty titles leave only the Ignore entry in the grouping list and nothing in the other
        // two.
        FillFieldLists({});
        EditImageField->clear();
        btnSalva->setEnabled(false);
        setLoading(false);
        // The workbook the user chose is the cause: not a system error.
        QNMessage(UIText[251], UIText[283] + QStringLiteral(": ") + ShownText::Html(error), mkError, mfCancel);
        return;
    }
    const wb::Workbook &xls = *m_project.XlsTemp;
    QStringList names;
    // Sheets are numbered from 1.
    for (int i = 1; i <= xls.sheetCount(); ++i)
        names.append(xls.sheetName(i));
    {
        // Sheets whose name is blank are left out, so each entry keeps its sheet's
        // number in the workbook.
        const QSignalBlocker sheets(cbFoglioAttivo);
        cbFoglioAttivo->clear();
        for (int i : ProjectSelectRules::listedSheetNumbers(names))
            cbFoglioAttivo->addItem(names.at(i - 1), i);
        cbFoglioAttivo->setCurrentIndex(-1);
    }
    // The change handlers stay inactive while the field lists are emptied.
    IsPossibleRefresh = false;
    {
        const QSignalBlocker codes(cbCampoCodiceUnivoco);
        const QSignalBlocker groups(cbRaggruppamento);
        cbCampoCodiceUnivoco->clear();
        cbRaggruppamento->clear();
    }
    setLoading(false);
    ListBoxField->clear();
    EditImageField->clear();
    IsPossibleRefresh = true;
    // No sheet and no unique-code field are chosen in the new workbook yet.
    btnSalva->setEnabled(false);
}

void TfrmProjectSelect::cbFoglioAttivoChange()
{
    if (!IsPossibleRefresh)
        return;
    // The check comes before any loading; the sheet stays selected but nothing can be saved for
    // it.
    if (isAlreadyListed()) {
        SystemMessage(UIText[391]);
        ListBoxField->clear();
        btnSalva->setEnabled(false);
        return;
    }
    setLoading(true);
    bool refused = false;
    const int index = cbFoglioAttivo->currentIndex();
    if (index >= 0) {
        // The item data, not the list index, is the sheet number.
        m_project.XlsTemp->setActiveSheet(cbFoglioAttivo->itemData(index).toInt());
        EditImageField->clear();
        const QStringList titles = SheetTitles();
        refused = titlesRefused(titles);
        // Refused titles leave the field lists empty, and the dialog is rejected once the loading
        // label is hidden.
        FillFieldLists(refused ? QStringList() : titles);
        // A new sheet has no unique-code field yet: Confirm waits for one.
        btnSalva->setEnabled(false);
    }
    setLoading(false);
    if (refused)
        reject();
}

bool TfrmProjectSelect::titlesRefused(const QStringList &titles)
{
    const QString sheet = SelectedSheet();
    const auto &check = m_project.hooks().controlloStringaNonConsentita;
    // With the hook, it decides each title, given a message text, the sheet and the title; without
    // it, a title passes only when separatorsIn finds nothing in it.
    const ProjectSelectRules::TitleRefusal refusal = ProjectSelectRules::checkTitles(titles, [&](const QString &title) {
        return check ? check(UIText[253], sheet, title) : ProjectSelectRules::separatorsIn(title).isEmpty();
    });
    // For a duplicate, first and second index the two clashing titles, both quoted in the message;
    // any other refusal kind refuses without a message from here.
    if (refusal.kind == ProjectSelectRules::TitleRefusal::Duplicate) {
        QNMessage(UIText[254],
            UIText[410] + HtmlValue(titles.at(refusal.first)) + UIText[411]
                + HtmlValue(titles.at(refusal.second)) + UIText[412],
            mkError, mfCancel);
    }
    return refusal.kind != ProjectSelectRules::TitleRefusal::None;
}

void TfrmProjectSelect::cbCampoCodiceUnivocoChange()
{
    if (!IsPossibleRefresh)
        return;
    m_project.SetDBNames();
    // No field chosen, for example after a refill, means nothing to save.
    if (cbCampoCodiceUnivoco->currentIndex() < 0) {
        btnSalva->setEnabled(false);
        return;
    }
    if (isAlreadyListed()) {
        QNMessage(UIText[258], UIText[391], mkInfo, mfCancel);
        ListBoxField->clear();
        btnSalva->setEnabled(false);
        return;
    }
    // The only place that enables Save, so a confirmed entry always has a unique-code field.
    btnSalva->setEnabled(true);
}

void TfrmProjectSelect::cbRaggruppamentoChange()
{
    if (!IsPossibleRefresh)
        return;
    // Picking Ignore clears the selection; setCurrentIndex(-1) re-enters this handler with index
    // -1, which changes nothing.
    if (cbRaggruppamento->currentIndex() == 0)
        cbRaggruppamento->setCurrentIndex(-1);
}

QStringList TfrmProjectSelect::fieldEntries() const
{
    QStringList entries;
    // Row order is kept, so an entry's index equals its row.
    for (int i = 0; i < ListBoxField->count(); ++i)
        entries.append(ListBoxField->item(i)->text());
    return entries;
}

void TfrmProjectSelect::ListBoxFieldDblClick()
{
    const int selected = ListBoxField->currentRow();
    if (selected < 0)
        return;
    QStringList entries = fieldEntries();
    // The whole list goes in so the toggle can see every entry; only the selected row's text is
    // written back.
    EditImageField->setText(ProjectSelectRules::toggleImageField(entries, selected));
    ListBoxField->item(selected)->setText(entries.at(selected));
}
