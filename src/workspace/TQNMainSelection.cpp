// Selection in the sheet grids: the selection string and fields, the per-grid
// memory, the coordinate displays, and selecting cells by program.
#include "TQNMain.h"

#include "Clock.h"
#include "CoordinateDisplay.h"
#include "GridColours.h"
#include "Language.h"
#include "LinkTag.h"
#include "ProgramText.h"
#include "SelectionString.h"
#include "SheetGrid.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "WorkbookData.h"
#include "projects/config/TfrmConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace {

// What the status line says when the user tried an edit while editing is off.
QString EditingOffText(SheetGrid::LockedEdit what)
{
    const ProgramTextId id = [what] {
        switch (what) {
        case SheetGrid::LockedEdit::Erased:
            return ProgramTextId::GridEditingOffErased;
        case SheetGrid::LockedEdit::Opened:
            return ProgramTextId::GridEditingOffOpened;
        case SheetGrid::LockedEdit::Pasted:
            return ProgramTextId::GridEditingOffPasted;
        case SheetGrid::LockedEdit::Typed:
            break;
        }
        return ProgramTextId::GridEditingOff;
    }();
    // The menu item that turns editing on, as it reads while editing is off.
    return ProgramText(id, UIText[280]);
}

} // namespace

void TQNMain::ConnectGrid(SheetGrid *grid, int slot)
{
    connect(grid, &SheetGrid::OnSelectCell, this, [this, slot](int col, int row) { GridSelectCell(slot, col, row); });
    connect(grid, &SheetGrid::OnSelectedCell, this, [this, slot](int, int) { GridSelectedCell(slot); });
    connect(grid, &SheetGrid::OnCellEditDone, this,
            [this, slot](int col, int row, const QString &oldText, const QString &newText) {
                GridCellEditDone(slot, col, row, oldText, newText);
            });
    // A cell the workbook's structure owns says why it takes no edit.
    connect(grid, &SheetGrid::OnEditRefused, this,
            [this](int, int, const QString &reason) { LabelStatus->setText(reason); });
    connect(grid, &SheetGrid::OnTextLimit, this, [this] {
        LabelStatus->setText(ProgramText(ProgramTextId::CellTextLimit));
    });
    connect(grid, &SheetGrid::OnTextTooLong, this, [this](int length) {
        const QLocale locale(
            CurrentProgramTextLanguage() == ProgramTextLanguage::Italian ? QLocale::Italian : QLocale::English);
        LabelStatus->setText(ProgramText(ProgramTextId::CellTextTooLong, locale.toString(length)));
    });
    connect(grid, &SheetGrid::OnTypedWhileLocked, this, [this](SheetGrid::LockedEdit what) {
        // A sheet that holds no cells stays read-only with editing on: nothing to say.
        if (!GridEditing)
            LabelStatus->setText(EditingOffText(what));
    });
    // A paste lands whole or changes nothing; the status line says which.
    connect(grid, &SheetGrid::OnPasteRefused, this, [this](int, int, const QString &reason) {
        LabelStatus->setText(ProgramText(ProgramTextId::PasteRefused, reason));
    });
    connect(grid, &SheetGrid::OnClearRefused, this, [this](int, int, const QString &reason) {
        LabelStatus->setText(ProgramText(ProgramTextId::ClearRefused, reason));
    });
    connect(grid, &SheetGrid::OnClearDone, this, [this, slot](int firstCol, int firstRow, int lastCol, int lastRow) {
        ClearDone(slot, GridCellRange { firstCol, firstRow, lastCol, lastRow });
    });
    connect(grid, &SheetGrid::OnPasteDone, this,
        [this, slot](int firstCol, int firstRow, int lastCol, int lastRow, bool grew) {
            PasteDone(slot, GridCellRange { firstCol, firstRow, lastCol, lastRow }, grew);
        });
    connect(grid, &SheetGrid::OnPasteProgress, this, &TQNMain::PasteProgress);
    connect(grid, &SheetGrid::OnColumnSize, this, [grid](int col, double width) {
        if (width < 4)
            grid->SetColumnWidths(col, 4);
    });
}

int TQNMain::ActiveGrid()
{
    const int s = RitornaGriglia(General_ActiveDBFileIndex, General_ActiveSheet);
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    return s;
}

void TQNMain::GridSelectCell(int slot, int ACol, int ARow)
{
    if (ARow == -1)
        return;
    GridX = ACol;
    GridY = ARow;
    xRicerca = ACol;
    yRicerca = ARow;
    EditX->setText(QString::number(ACol + 1));
    EditY->setText(QString::number(ARow + 1));
    // SG1 is always slot 1; a run-time grid works on the active grid.
    const int g = slot == 1 ? 1 : ActiveGrid();
    General_ActiveGrid = g;
    EditGriglia->setText(QString::number(g));
    SheetGrid *G = Grid(g);
    if (!G)
        return;
    EditTitoloValore->setText(G->Cells(ACol, 0));
    General_ActiveUniqueCodeX = RP_FNC(General_ActiveUniqueCode, G->Texts());
    if (General_ActiveUniqueCodeX == -1)
        LabelStatus->clear();
    else
        EditCampoCodiceUnivocoValore->setText(G->Cells(General_ActiveUniqueCodeX, ARow));
    const int fileNo = slot == 1 ? 1 : General_ActiveDBFileIndex;
    if (EditTitoloValore->text().isEmpty() || General_ActiveUniqueCodeX == -1
        || EditCampoCodiceUnivocoValore->text().isEmpty()) {
        ShowCoordVoid(fileNo, General_ActiveSheet, ACol, ARow);
        return;
    }
    UpdateImagePreview(g, ACol, ARow);
    if (g >= 1 && g <= 32) {
        const size_t m = size_t(g);
        cX[m] = EditX->text();
        cY[m] = EditY->text();
        cSel[m] = EditSelItem->text();
        cIC[m] = EditInitCol->text();
        cEC[m] = EditEndCol->text();
        cIR[m] = EditInitRow->text();
        cER[m] = EditEndRow->text();
    }
    ShowCoord(fileNo, General_ActiveSheet, ACol, ARow);
    EditCellValue->setText(G->Cells(GridX, GridY));
}

void TQNMain::GridSelectedCell(int slot)
{
    const int g = slot == 1 ? 1 : ActiveGrid();
    SheetGrid *G = Grid(g);
    if (!G)
        return;
    const GridCellRange r = G->Selection();
    if (r.StartCol < 0)
        return;
    const SelectionTexts t = SelectionFromRange(r.StartCol, r.StartRow, r.EndCol, r.EndRow);
    EditInitCol->setText(t.initCol);
    EditEndCol->setText(t.endCol);
    EditInitRow->setText(t.initRow);
    EditEndRow->setText(t.endRow);
    EditSelItem->setText(t.selItem);
    if (g >= 1 && g <= 32) {
        const size_t m = size_t(g);
        cSel[m] = t.selItem;
        cIC[m] = t.initCol;
        cEC[m] = t.endCol;
        cIR[m] = t.initRow;
        cER[m] = t.endRow;
    }
}

void TQNMain::RememberGridSelection(int slot)
{
    const SheetGrid *G = Grid(slot);
    if (!G || slot < 1 || slot > 32)
        return;
    // A grid without cells names its first cell.
    const GridCell focus = G->FocusedCell();
    const int col = std::max(0, focus.Col);
    const int row = std::max(0, focus.Row);
    GridCellRange r = G->Selection();
    if (r.StartCol < 0)
        r = {col, row, col, row};
    const SelectionTexts t = SelectionFromRange(r.StartCol, r.StartRow, r.EndCol, r.EndRow);
    const size_t m = size_t(slot);
    cX[m] = QString::number(col + 1);
    cY[m] = QString::number(row + 1);
    cSel[m] = t.selItem;
    cIC[m] = t.initCol;
    cEC[m] = t.endCol;
    cIR[m] = t.initRow;
    cER[m] = t.endRow;
    Col[m] = col;
    Row[m] = std::max(1, row);
}

bool TQNMain::DecodeCoord(const QString &S, int &Kind, int &C1, int &C2, int &R1, int &R2)
{
    const int g = ActiveGrid();
    SheetGrid *G = Grid(g);
    const DecodedSelection d = ::DecodeCoord(S, G ? G->RowCount() : 0, G ? G->ColumnCount() : 0);
    if (d.failed())
        throw std::invalid_argument(d.error.toStdString());
    if (d.kind == SelectionKind::None)
        return false;
    Kind = int(d.kind);
    C1 = d.c1;
    C2 = d.c2;
    R1 = d.r1;
    R2 = d.r2;
    return true;
}

void TQNMain::SelectTheCell(int ACol, int ARow)
{
    if (SheetGrid *G = Grid(ActiveGrid()))
        G->SelectCell(ACol, ARow);
}

void TQNMain::SelectTheRange(int AStartCol, int AStartRow, int AEndCol, int AEndRow)
{
    if (SheetGrid *G = Grid(ActiveGrid())) {
        G->SetFocusedCell(AStartCol, AStartRow);
        G->SelectCells({AStartCol, AStartRow, AEndCol, AEndRow});
    }
}

void TQNMain::SelectTheColumn(int ACol)
{
    SelectTheRange(ACol, 1, ACol, 100);
}

void TQNMain::SelectTheRow(int ARow)
{
    // Whole rows are sent as they are; the grid's highlight is left as it is.
    Q_UNUSED(ARow);
}

void TQNMain::ShowCoordVoid(int FileNo, const QString &Sheet, int ACol, int ARow)
{
    ShowCoordinates(FileNo, Sheet, ACol, ARow, false);
}

void TQNMain::ShowCoord(int FileNo, const QString &Sheet, int ACol, int ARow)
{
    ShowCoordinates(FileNo, Sheet, ACol, ARow, true);
}

void TQNMain::ShowCoordinates(int FileNo, const QString &Sheet, int ACol, int ARow, bool full)
{
    if (ARow <= 0)
        ARow = 1;
    if (ACol < 0)
        ACol = 0;
    const int g = RitornaGriglia(FileNo, Sheet);
    General_ActiveGrid = g;
    SheetGrid *G = Grid(g);
    if (!G)
        return;
    const bool memory = g >= 1 && g <= 32;
    if (memory) {
        const size_t m = size_t(g);
        EditX->setText(cX[m]);
        EditY->setText(cY[m]);
        EditSelItem->setText(cSel[m]);
        EditInitCol->setText(cIC[m]);
        EditEndCol->setText(cEC[m]);
        EditInitRow->setText(cIR[m]);
        EditEndRow->setText(cER[m]);
    }
    CoordinateLines lines;
    if (full) {
        CoordinateContext context;
        context.uniqueCodeLabel = LabelCodiceUnivocoSelezionato->text();
        context.uniqueCodeX = General_ActiveUniqueCodeX;
        context.groupingCode = General_ActiveRaggrCode;
        context.groupingX = General_ActiveRaggrCodeX;
        context.showTag = frmConfig && frmConfig->cbShowTag->isChecked();
        context.sheet = General_ActiveSheet;
        context.uniqueCode = General_ActiveUniqueCode;
        context.method = TagMethodFromKey(frmProject ? frmProject->RitornaTAG() : QString());
        lines = CoordLines(G->Texts(), ACol, ARow, context);
    } else {
        lines = CoordVoidLines(G->Texts(), ACol, ARow);
    }
    LabelCoord->setText(lines.label);
    ShowStatusCoordinates(lines.runs);
    HTMLGeneralCoordView->setText(lines.html);
    if (memory) {
        Col[size_t(g)] = ACol;
        Row[size_t(g)] = ARow;
    }
}

void TQNMain::FinishGridEdits()
{
    SG1->FinishEditing();
    for (int e = 2; e <= 1024; ++e) {
        if (SG[size_t(e)])
            SG[size_t(e)]->FinishEditing();
    }
}

bool TQNMain::StatusSaysEditingOff() const
{
    for (const auto what : { SheetGrid::LockedEdit::Typed, SheetGrid::LockedEdit::Erased,
             SheetGrid::LockedEdit::Opened, SheetGrid::LockedEdit::Pasted }) {
        if (LabelStatus->text() == EditingOffText(what))
            return true;
    }
    return false;
}

void TQNMain::GridCellEditDone(int slot, int col, int row, const QString &oldText, const QString &newText)
{
    if (oldText == newText)
        return;
    if (!StoreTypedCell(slot, col, row, newText)) {
        if (SheetGrid *G = Grid(slot))
            G->SetCells(col, row, oldText);
        return;
    }
    DatabaseModified = true;
    const QString sheet = RitornaSheetName(slot);
    for (int i = 1; i <= TheProject.DB_Count; ++i) {
        if (TheProject.DB[size_t(i)].DB_ActiveSheet == sheet)
            TheProject.DB[size_t(i)].DB_Modified = true;
    }
    // Remember the cell for the save, which writes back only edited cells.
    EditedCells[slot].insert({col, row});
    Q_EMIT GridEdited(slot);
    // A paste or a clearing recolours the grid and tells its outcome once, when it
    // has landed whole (PasteDone, ClearDone), not after each of its cells.
    const SheetGrid *G = Grid(slot);
    if (G && G->ChangingBlock())
        return;
    // The status line tells the outcome of the last edit.
    LabelStatus->setText(
        ProgramText(ProgramTextId::CellEditDone, wb::CellArea { row + 1, col + 1, row + 1, col + 1 }.text()));
    AfterGridEdit(slot, GridCellRange{col, row, col, row});
    // The coordinate lines name the focused cell with its text: an edit of that cell
    // shows there at once, as a new selection of it would.
    if (G && G->isVisible() && G->FocusedCell() == GridCell{col, row})
        GridSelectCell(slot, col, row);
}

void TQNMain::AfterGridEdit(int slot, const GridCellRange &cells)
{
    // Below the titles an edit changes no column's role, only the bands of its
    // rows and the row after them.
    SheetGrid *G = Grid(slot);
    const auto kept = m_gridColours.find(slot);
    if (G && cells.StartRow > 0 && kept != m_gridColours.end() && kept->second.grid == G && kept->second.roles) {
        kept->second.roles->rowsChanged(G->Texts(), cells.StartRow, cells.EndRow);
        General_ActiveGrid = slot;
        EditGriglia->setText(QString::number(slot));
        G->Repaint();
        return;
    }
    if (const SlotInfoRecord *r = EntryOfGrid(slot))
        RefreshGrid(r->Slot, RitornaSheetName(slot));
}

void TQNMain::AfterBlockChange(int slot, const GridCellRange &block)
{
    SheetGrid *G = Grid(slot);
    if (!G)
        return;
    // The grid is recoloured once, bands and grown rows included.
    AfterGridEdit(slot, block);
    const GridCell focus = G->FocusedCell();
    if (G->isVisible() && focus.Col >= block.StartCol && focus.Col <= block.EndCol
        && focus.Row >= block.StartRow && focus.Row <= block.EndRow)
        GridSelectCell(slot, focus.Col, focus.Row);
}

void TQNMain::ClearDone(int slot, const GridCellRange &block)
{
    AfterBlockChange(slot, block);
    // Grid cell (c, r) is workbook cell (r + 1, c + 1).
    LabelStatus->setText(ProgramText(ProgramTextId::ClearDone,
        wb::CellArea { block.StartRow + 1, block.StartCol + 1, block.EndRow + 1, block.EndCol + 1 }.text()));
}

void TQNMain::PasteDone(int slot, const GridCellRange &block, bool grew)
{
    SheetGrid *G = Grid(slot);
    if (!G)
        return;
    AfterBlockChange(slot, block);
    // Grid cell (c, r) is workbook cell (r + 1, c + 1).
    const QString cells
        = wb::CellArea { block.StartRow + 1, block.StartCol + 1, block.EndRow + 1, block.EndCol + 1 }.text();
    if (!grew) {
        LabelStatus->setText(ProgramText(ProgramTextId::PasteDone, cells));
        return;
    }
    const QString end
        = wb::CellArea { G->RowCount(), G->ColumnCount(), G->RowCount(), G->ColumnCount() }.text();
    LabelStatus->setText(ProgramText(ProgramTextId::PasteDoneGrew, cells, end));
}

void TQNMain::PasteProgress(int done, int total)
{
    // A paste runs without letting other events in (it lands whole or changes
    // nothing): the busy sign and the progress bar are painted at once.
    auto paint = [this] {
        PBMain->repaint();
        AniIndicatorMain->repaint();
    };
    if (done == 0) {
        m_pasteClock.start();
        return;
    }
    if (done >= total) {
        if (m_pasteBusy) {
            m_pasteBusy = false;
            QApplication::restoreOverrideCursor();
            SetBusy(false);
            PBMain->setValue(0);
            paint();
        }
        return;
    }
    // A paste shows itself busy once it has run for half a second: one that ends
    // sooner never flickers.
    if (!m_pasteBusy) {
        if (!m_pasteClock.isValid() || m_pasteClock.elapsed() < Clock::scaled(500))
            return;
        m_pasteBusy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SetBusy(true);
        PBMain->setRange(0, total);
    }
    PBMain->setValue(done);
    paint();
}
