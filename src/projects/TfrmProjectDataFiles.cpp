// The project form's data-file list: one row per database entry (one sheet of one
// workbook), the rows of a workbook kept together and coloured by workbook, and the
// commands that add, edit, delete and move them.
#include "TfrmProject.h"

#include "Language.h"
#include "MessageValue.h"
#include "ProjectRoutines.h"
#include "QNMessage.h"
#include "TfrmProjectSelect.h"
#include "Vars.h"
#include "Workbook.h"
#include "ShownText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// Paints the cells of the data-file list through the form's cell painting.
class DataFileDelegate : public QStyledItemDelegate
{
public:
    // The form is the delegate's Qt parent, so the delegate is deleted with the form and never
    // outlives the pointer it keeps.
    DataFileDelegate(TfrmProject *form)
        : QStyledItemDelegate(form)
        , m_form(form)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Painting is handed to the form, which colours each row from TheColorArray before drawing
        // its text.
        m_form->SGFileDatiDrawColumnCell(painter, option, index);
    }

private:
    TfrmProject *m_form;
};

// Widths in pixels, one per column in column order; a column beyond these six would be given width
// 0.
constexpr std::array<int, DataFileColumnCount> kColumnWidths { 250, 139, 155, 155, 230, 500 };

} // namespace

void TfrmProject::SetupDataFileList()
{
    SGFileDati->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < DataFileColumnCount; ++c)
        SGFileDati->setColumnWidth(c, kColumnWidths[size_t(c)]);
    // One delegate for the whole grid, so every cell is painted through SGFileDatiDrawColumnCell.
    SGFileDati->setItemDelegate(new DataFileDelegate(this));
    // Room for the list's first five columns; the full path is scrolled to.
    resize(1160, 620);
    // Delete and the four move keys start disabled; the add and delete commands enable them from
    // one row and from two rows.
    btnElimina->setEnabled(false);
    for (QPushButton *key : { btnUp, btnDown, btnUpSheet, btnDownSheet })
        key->setEnabled(false);
    connect(btnAggiungiDatabase, &QPushButton::clicked, this, &TfrmProject::btnAggiungiDatabaseClick);
    connect(btnModifica, &QPushButton::clicked, this, &TfrmProject::btnModificaClick);
    connect(SGFileDati, &QTableWidget::cellDoubleClicked, this, &TfrmProject::SGFileDatiCellDblClick);
    connect(btnElimina, &QPushButton::clicked, this, &TfrmProject::btnEliminaClick);
    connect(btnUp, &QPushButton::clicked, this, &TfrmProject::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TfrmProject::btnDownClick);
    connect(btnUpSheet, &QPushButton::clicked, this, &TfrmProject::btnUpSheetClick);
    connect(btnDownSheet, &QPushButton::clicked, this, &TfrmProject::btnDownSheetClick);
}

bool TfrmProject::OpenXlsTemp(const QString &path, QString *error)
{
    // The path is stored first so the password prompt, which may run during the open, can name the
    // workbook.
    m_xlsTempPath = path;
    wb::Error failure;
    // Without the hook the workbook is opened directly, with no remembered passwords.
    const bool opened = m_hooks.openWorkbook ? m_hooks.openWorkbook(*XlsTemp, path, &failure) : XlsTemp->open(path, &failure);
    if (opened)
        return true;
    // error may be null when the caller only needs the result; the reason is given in the
    // program's current language.
    if (error)
        *error = failure.text(CurrentProgramTextLanguage());
    return false;
}

void TfrmProject::selectDataFileRow(int r)
{
    // Out-of-range rows are ignored, so a move or insert that yields -1 on an empty list selects
    // nothing.
    if (r < 0 || r >= SGFileDati->rowCount())
        return;
    SGFileDati->selectRow(r);
    SGFileDati->scrollToItem(SGFileDati->item(r, 0));
}

// ---- add and edit ----

void TfrmProject::btnAggiungiDatabaseClick()
{
    // The refusal names the limit by appending MaxDB to message 387.
    if (DataFileList::isFull(dataFileRows())) {
        showInfo(387, QStringLiteral(" ") + QString::number(MaxDB));
        return;
    }
    // What the dialog read is let go once the command ends: a large workbook is not
    // kept in memory behind a closed dialog.
    const auto release = qScopeGuard([this] { XlsTemp->reset(); });
    TfrmProjectSelect dialog(*this, this);
    // Refresh is turned off only while the selection is cleared, and on again before the dialog is
    // shown.
    dialog.IsPossibleRefresh = false;
    dialog.ClearSelection();
    dialog.IsPossibleRefresh = true;
    dialog.btnSalva->setEnabled(false);
    dialog.setWindowTitle(PrgTitle + QStringLiteral(" - ") + UIText[299]);

    if (dialog.exec() == QDialog::Accepted) {
        const QString path = dialog.EditFileDati->text();
        // The new row's place is taken from its path, so it joins the rows of the same workbook.
        const int r = DataFileList::insertionIndex(dataFileRows(), path);
        IsFromProjectSelect = true;
        SGFileDati->insertRow(r);
        writeDataFileRow(r,
            DataFileList::makeRow(path, dialog.SelectedSheet(), dialog.SelectedUniqueCode(),
                dialog.SelectedGrouping(), dialog.EditImageField->text()));
        IsFromProjectSelect = false;
        selectDataFileRow(r);
        // Tells the owner, after the form closes, that the data must be loaded again.
        MustBeReload = true;
        const int rows = SGFileDati->rowCount();
        if (rows >= 1) {
            btnElimina->setEnabled(true);
            btnModifica->setEnabled(true);
        }
        // Adding never disables keys: with one row only delete and edit turn on, and from two rows
        // the moves do too.
        if (rows >= 2) {
            for (QPushButton *key : { btnUp, btnDown, btnUpSheet, btnDownSheet })
                key->setEnabled(true);
        }
        SetRowColors();
    }
    // Runs whether the dialog was accepted or cancelled.
    btnUscita->setEnabled(true);
    if (SGFileDati->rowCount() >= 1)
        btnSalva->setEnabled(true);
}

void TfrmProject::SGFileDatiCellDblClick()
{
    btnModificaClick();
}

void TfrmProject::btnModificaClick()
{
    if (ProjectSelectOpen)
        return;
    const int r = SGFileDati->currentRow();
    const DataFileRows rows = dataFileRows();
    // With no current row (-1) or a row with an empty path there is nothing to edit, so the add
    // command runs instead.
    if (r < 0 || r >= rows.size() || rows.at(r)[dfcFullPath].trimmed().isEmpty()) {
        btnAggiungiDatabaseClick();
        return;
    }
    const DataFileRow row = rows.at(r);

    IsPossibleRefresh = false;
    // These guards put refresh back and release the workbook on every early return below.
    auto refreshAgain = qScopeGuard([this] { IsPossibleRefresh = true; });
    const auto release = qScopeGuard([this] { XlsTemp->reset(); });
    TfrmProjectSelect dialog(*this, this);
    // The unique-code field of a row can be chosen only while the project is made.
    dialog.cbCampoCodiceUnivoco->setEnabled(IsInWizard);
    dialog.IsPossibleRefresh = false;
    dialog.ClearSelection();

    // processEvents lets the loading label paint before the possibly slow workbook open.
    LabelLoading->show();
    QCoreApplication::processEvents();
    auto hideLoading = qScopeGuard([this] {
        LabelLoading->hide();
        QCoreApplication::processEvents();
    });

    dialog.EditFileDati->setText(row[dfcFullPath]);
    QString error;
    if (!OpenXlsTemp(row[dfcFullPath], &error)) {
        setWindowTitle(PrgTitle);
        // The workbook the user chose is the cause: not a system error.
        QNMessage(UIText[251], UIText[283] + QStringLiteral(": ") + ShownText::Html(error), mkError, mfCancel);
        return;
    }
    QStringList sheets;
    // Workbook sheets are numbered from 1; each combo item keeps that number as its data.
    for (int i = 1; i <= XlsTemp->sheetCount(); ++i)
        sheets.append(XlsTemp->sheetName(i));
    for (int i = 1; i <= sheets.size(); ++i)
        dialog.cbFoglioAttivo->addItem(sheets.at(i - 1), i);
    // sheet is the combo's 0-based index, so sheet + 1 is the workbook's number; a sheet name no
    // longer present gives -1, and 0 is asked for.
    const int sheet = int(sheets.lastIndexOf(row[dfcSheet]));
    dialog.cbFoglioAttivo->setCurrentIndex(sheet);
    if (!XlsTemp->setActiveSheet(sheet + 1)) {
        QNMessage(UIText[255],
            UIText[338] + QStringLiteral(" ") + HtmlValue(row[dfcSheet].trimmed()) + QStringLiteral(" ")
                + UIText[339] + QStringLiteral(" ") + HtmlValue(row[dfcFileName].trimmed()),
            mkInfo, mfCancel);
        return;
    }
    dialog.EditImageField->setText(row[dfcImageFields]);
    dialog.FillFieldLists(dialog.SheetTitles());
    // A stored field not among the sheet's titles gives -1, leaving the combo with no choice.
    dialog.cbCampoCodiceUnivoco->setCurrentIndex(ItemIndexOf(dialog.cbCampoCodiceUnivoco, row[dfcMainField]));
    dialog.cbRaggruppamento->setCurrentIndex(ItemIndexOf(dialog.cbRaggruppamento, row[dfcRaggField]));

    // The guards are dismissed and their work done now, so the label is hidden and refresh is on
    // while the dialog is open, not after it closes.
    hideLoading.dismiss();
    LabelLoading->hide();
    QCoreApplication::processEvents();
    refreshAgain.dismiss();
    IsPossibleRefresh = true;
    dialog.IsPossibleRefresh = true;
    dialog.btnSalva->setEnabled(true);
    dialog.setWindowTitle(PrgTitle + QStringLiteral(" - ") + UIText[300] + QStringLiteral(" [")
        + ShownText::WindowTitle(ProjectRoutines::FileNameOf(row[dfcFullPath])) + QStringLiteral("]"));

    if (dialog.exec() == QDialog::Accepted) {
        IsFromProjectSelect = true;
        // The edited row is rewritten at its own index; it is not moved even if the path changed.
        writeDataFileRow(r,
            DataFileList::makeRow(dialog.EditFileDati->text(), dialog.SelectedSheet(), dialog.SelectedUniqueCode(),
                dialog.SelectedGrouping(), dialog.EditImageField->text()));
        IsFromProjectSelect = false;
        MustBeReload = true;
    }
}

// ---- delete and moves ----

void TfrmProject::btnEliminaClick()
{
    const int r = SGFileDati->currentRow();
    if (r < 0 || r >= SGFileDati->rowCount())
        return;
    // The delete is confirmed, with No as the default answer.
    if (QNMessage(UIText[256], UIText[383], mkYesNo, mfNo) != ansYes)
        return;
    SGFileDati->removeRow(r);
    MustBeReload = true;
    const int rows = SGFileDati->rowCount();
    // After a delete the keys follow the remaining count: none left disables all, one left
    // disables only the moves.
    btnElimina->setEnabled(rows >= 1);
    btnModifica->setEnabled(rows >= 1);
    for (QPushButton *key : { btnUp, btnDown, btnUpSheet, btnDownSheet })
        key->setEnabled(rows >= 2);
    SetRowColors();
}

void TfrmProject::moveDataFileRows(DataFileList::Move (*move)(DataFileRows &, int), bool recolour)
{
    DataFileRows rows = dataFileRows();
    // The move works on a copy of the rows; the grid is rewritten only when the move reports that
    // rows moved.
    const DataFileList::Move m = move(rows, SGFileDati->currentRow());
    if (m.moved) {
        setDataFileRows(rows);
        selectDataFileRow(m.selection);
        if (recolour)
            SetRowColors();
    }
    // reload is checked apart from moved, so the move function alone decides whether the data must
    // be reloaded.
    if (m.reload)
        MustBeReload = true;
}

void TfrmProject::btnUpClick()
{
    // Whole-workbook moves change which rows carry which colour, so colours are recomputed.
    moveDataFileRows(&DataFileList::moveBlockUp, true);
}

void TfrmProject::btnDownClick()
{
    moveDataFileRows(&DataFileList::moveBlockDown, true);
}

void TfrmProject::btnUpSheetClick()
{
    // A sheet moves within its workbook's rows, which share one colour, so no recolouring is
    // needed.
    moveDataFileRows(&DataFileList::moveSheetUp, false);
}

void TfrmProject::btnDownSheetClick()
{
    moveDataFileRows(&DataFileList::moveSheetDown, false);
}

// ---- colours ----

void TfrmProject::SetRowColors()
{
    const QList<quint32> colors = DataFileList::rowColors(dataFileRows());
    // Copying stops at the array's 100 entries; later rows are painted white.
    for (qsizetype r = 0; r < colors.size() && r < qsizetype(TheColorArray.size()); ++r)
        TheColorArray[size_t(r)] = colors.at(r);
    // Repaints the grid so the delegate reads the new colours.
    SGFileDati->viewport()->update();
}

void TfrmProject::SGFileDatiDrawColumnCell(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int r = index.row();
    // Rows past the array, e.g. row 120, get White.
    TheCellColor = r >= 0 && r < int(TheColorArray.size()) ? TheColorArray[size_t(r)] : DataFileList::White;
    painter->save();
    painter->fillRect(option.rect, QColor::fromRgba(TheCellColor));
    // The selected row stays recognisable over its workbook's colour.
    if (option.state & QStyle::State_Selected) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        // At alpha 80 of 255 the highlight tints the row without hiding its workbook colour.
        highlight.setAlpha(80);
        painter->fillRect(option.rect, highlight);
    }
    // Text is opaque black whatever the row colour or selection.
    painter->setPen(QColor::fromRgba(0xFF000000));
    const QRect text = option.rect.adjusted(4, 0, -4, 0);
    // 4 pixels of padding each side, and clipping keeps long text such as a full path inside its
    // cell.
    painter->setClipRect(option.rect);
    painter->drawText(text, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    painter->restore();
}
