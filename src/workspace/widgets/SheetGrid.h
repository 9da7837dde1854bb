#pragma once

#include "SheetModel.h"

#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <vector>

class SheetDelegate;
class SheetHeader;

// One cell of a grid, in grid coordinates; -1 when there is none.
struct GridCell
{
    int Col = -1;
    int Row = -1;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// A rectangle of cells, in grid coordinates, start not after end; -1 when empty.
struct GridCellRange
{
    int StartCol = -1;
    int StartRow = -1;
    int EndCol = -1;
    int EndRow = -1;
    friend bool operator==(const GridCellRange &, const GridCellRange &) = default;
};

// The grid that shows one workbook sheet.
//
// Cells are addressed as (column, row) from 0. Grid row 0 holds the column titles
// (workbook row 1) and is the fixed row: it is drawn as the header and stays in view
// while the rows scroll; grid column c is workbook column c + 1. A click on a title
// selects its column, and the titles of selected columns show as selected.
//
// The grid selects one rectangle of cells. Selection and focus are read back and
// set in grid coordinates, the titles row included. Every change of the focused
// cell, by the user or by the program, emits OnSelectCell, and every change of the
// selection then emits OnSelectedCell; loading and clearing the grid are silent.
//
// Editing and the clipboard are off until switched on. An edit the user finishes
// emits OnCellEditDone; so does every cell that a paste or a clearing changes. A
// paste lands whole or changes nothing: a block that reaches past the last row or
// column makes the grid grow to take it. Delete clears the selected cells the same
// way; Backspace opens the focused cell's editor emptied.
class SheetGrid : public QTableView
{
    Q_OBJECT
public:
    // What the user tried while editing is off.
    enum class LockedEdit { Typed, Erased, Opened, Pasted };
    Q_ENUM(LockedEdit)
    // Why text put into the cell at grid column col, grid row row is refused;
    // empty when it is taken.
    using CellValueCheck = std::function<QString(int col, int row, const QString &text)>;
    // Why the grid cannot grow to rows rows (the titles row included) and columns
    // columns; empty when it can.
    using GridGrowthCheck = std::function<QString(int rows, int columns)>;

    static constexpr int DefaultRowHeight = 18;
    // The narrowest a user can drag a column, and the widest a stored width may make it.
    static constexpr int MinColumnWidth = 4;
    static constexpr int MaxColumnWidth = 2000;
    // A width read from outside, within those bounds; fallback when it is no number
    // at all (infinite or not a number).
    static double SaneColumnWidth(double width, double fallback);

    explicit SheetGrid(QWidget *parent = nullptr);
    ~SheetGrid() override;

    SheetModel *Model() const { return m_model.get(); }

    // Cell texts; empty outside the grid. Setting a cell beyond the last column adds
    // columns up to it; a row outside the grid is ignored.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);

    // Rows including the titles row, and columns.
    int RowCount() const { return m_model->gridRowCount(); }
    void SetRowCount(int rows);
    int ColumnCount() const { return m_model->gridColumnCount(); }
    void SetColumnCount(int columns);

    // Takes over a whole sheet at once (rows including the titles row).
    void LoadTexts(SheetTexts texts);
    // All cell texts, for fast scans; not to be kept across changes of the grid.
    const SheetTexts &Texts() const { return m_model->texts(); }

    // Column widths in pixels; 0 outside the grid. A new column starts at the default.
    double ColumnWidths(int col) const;
    void SetColumnWidths(int col, double width);
    double DefaultColumnWidth() const { return m_defaultWidth; }
    void SetDefaultColumnWidth(double width);

    // Changes between BeginUpdate and the matching EndUpdate are not painted and
    // announce nothing cell by cell; EndUpdate shows them all at once. Brackets nest.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateDepth > 0; }
    // Paints the cells again, for example after the colour rules changed.
    void Repaint();

    GridCell FocusedCell() const { return m_focus; }
    // Moves the focused cell (clamped to the grid) and scrolls it into view; leaves
    // the selection as it is.
    void SetFocusedCell(int col, int row);
    GridCellRange Selection() const { return m_selection; }
    // Selects a rectangle (clamped to the grid; the bounds may come in any order).
    void SelectCells(const GridCellRange &range);
    // Focuses one cell and selects it alone.
    void SelectCell(int col, int row);
    // Whether the title of a column lies in the selection.
    bool TitleSelected(int col) const;

    bool EditingEnabled() const { return m_model->isEditable(); }
    // Ends the edit of a cell still under way as if the user had pressed Return: the
    // typed text goes into the cell and OnCellEditDone reports it. False when no cell
    // was being edited.
    bool FinishEditing();
    void SetEditingEnabled(bool enabled);
    bool ClipboardEnabled() const { return m_clipboard; }
    void SetClipboardEnabled(bool enabled);

    // Per-cell background and text colours; asked for each cell as it is painted.
    void SetColorProvider(CellColorProvider provider);
    // Cells that take no edit, with the reason, asked while editing is on: such a
    // cell opens no editor and takes no paste, shows its reason as a tooltip, and
    // an attempt to edit it (a key, a double click) emits OnEditRefused; a paste
    // over it, OnPasteRefused.
    void SetLockProvider(CellLockProvider provider);
    QString LockReason(int col, int row) const { return m_model->lockReason(col, row); }
    // Asked for every cell a paste would change, before it changes any.
    void SetValueCheck(CellValueCheck check) { m_valueCheck = std::move(check); }
    // Asked before a paste makes the grid grow.
    void SetGrowthCheck(GridGrowthCheck check) { m_growthCheck = std::move(check); }
    // Fill and text colour of selected and focused cells, and whether their text is bold.
    void SetSelectionLayout(const QColor &background, const QColor &text, bool bold);

    // The menu shown on a right click; the grid does not own it.
    void SetPopupMenu(QMenu *menu) { m_popup = menu; }
    QMenu *PopupMenu() const { return m_popup; }

    // Copies the selected cells as tab-separated lines (clipboard option on).
    void CopyToClipboard();
    // Pastes tab-separated lines from the top left selected cell on (clipboard and
    // editing on), growing the grid where the block reaches past it. The titles
    // row is never pasted into: a selection that starts there pastes from the row
    // below it, and a grid with nothing selected from its first cell below the
    // titles. Refused whole (OnPasteRefused) when the grid cannot grow that far or
    // a cell it would change takes no edit or refuses its text; OnPasteDone
    // otherwise.
    void PasteFromClipboard();
    // Empties the selected cells below the titles row (editing on), all of them or,
    // when one takes no edit or refuses to be emptied, none (OnClearRefused);
    // OnClearDone otherwise.
    void ClearSelectedCells();
    // True while a paste or a clearing changes its cells: OnCellEditDone comes once
    // for each, and OnPasteDone or OnClearDone after the last.
    bool ChangingBlock() const { return m_changingBlock; }

signals:
    // The focused cell changed (before the selection follows it).
    void OnSelectCell(int col, int row);
    // The selection changed; col and row give the focused cell.
    void OnSelectedCell(int col, int row);
    // The user finished editing a cell, or a paste changed it.
    void OnCellEditDone(int col, int row, const QString &oldText, const QString &newText);
    // The user tried to edit a cell that takes no edit (SetLockProvider).
    void OnEditRefused(int col, int row, const QString &reason);
    // A paste changed no cell at all: the cell (col, row) refused it, or the grid
    // could not grow to take it; reason says why.
    void OnPasteRefused(int col, int row, const QString &reason);
    // A paste landed whole on the cells from (firstCol, firstRow) to (lastCol,
    // lastRow); grew tells whether the grid grew to take it.
    void OnPasteDone(int firstCol, int firstRow, int lastCol, int lastRow, bool grew);
    // A paste of several cells is under way: done of its total steps (each cell
    // checked, then each cell changed). Comes with done 0 when it starts, every few
    // hundred cells after, and with done == total when it ends, landed or refused.
    void OnPasteProgress(int done, int total);
    // Text typed, pasted or dropped into a cell's editor was refused whole: the
    // editor's text would have grown far past the longest text a cell holds.
    void OnTextLimit();
    // The user confirmed an edit whose text (length characters) is longer than a
    // cell holds: the editor stays open with it.
    void OnTextTooLong(int length);
    // A clearing changed no cell at all: the cell (col, row) refused it.
    void OnClearRefused(int col, int row, const QString &reason);
    // The cells from (firstCol, firstRow) to (lastCol, lastRow) were cleared.
    void OnClearDone(int firstCol, int firstRow, int lastCol, int lastRow);
    // Text was typed, a cell erased or opened, or a paste made while editing is
    // off; it went nowhere.
    void OnTypedWhileLocked(SheetGrid::LockedEdit what);
    // The user dragged a column to a new width.
    void OnColumnSize(int col, double width);
    // A row of cells changed height (rows keep their height for the user; only the
    // program resizes them).
    void OnRowSize(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A cell's tool tip (why it takes no edit) shows as written, never as markup.
    bool viewportEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // Typing never moves the cell cursor to a cell that starts with the typed text.
    void keyboardSearch(const QString &) override {}

private:
    void syncFromView();
    void afterReset();
    void fitWidths();
    void applyWidths();
    void showPopup(const QPoint &pos);
    void sectionResized(int section, int oldSize, int newSize);
    GridCellRange clampRange(const GridCellRange &range) const;
    void applySelection(const GridCellRange &range, const GridCell &focus);
    // Emits OnEditRefused and returns true when the cell takes no edit.
    bool refuseEdit(int col, int row);

    std::unique_ptr<SheetModel> m_model;
    std::unique_ptr<SheetDelegate> m_delegate;
    SheetHeader *m_header = nullptr; // owned by the view
    QPointer<QMenu> m_popup;
    std::vector<double> m_widths;
    double m_defaultWidth = 90;
    int m_updateDepth = 0;
    bool m_clipboard = false;
    // True while the grid moves the view's selection itself.
    bool m_applying = false;
    bool m_changingBlock = false;
    GridCell m_focus;
    GridCellRange m_selection;
    CellValueCheck m_valueCheck;
    GridGrowthCheck m_growthCheck;
};
