/*
 * Table view over a SheetModel in which grid row 0 is the titles row, drawn by SheetHeader, and
 * grid rows from 1 are the model's rows. It keeps its own record of the focus, the selection and
 * the column widths. It syncs that record from the view and emits a signal only on a real change,
 * while m_applying and the update depth mute the feedback from its own changes. Copy, paste and
 * clearing use tab-separated text and go through CellBlockChange, which checks every cell before
 * changing any. Edit refusals and edits tried while locked are reported by signals.
 */
#include "SheetGrid.h"

#include "CellBlockChange.h"
#include "CellEditor.h"
#include "SheetDelegate.h"
#include "SheetHeader.h"
#include "ShownText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Tab-separated lines; a text holding a tab, a line break or a quote is quoted,
// its quotes doubled, as spreadsheets do, so that it comes back whole.
void appendField(QString &out, QStringView text)
{
    // Example: a"b is written as "a""b"; a text with none of these characters is appended
    // unchanged.
    const bool quote
        = text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r') || text.contains(u'"');
    if (!quote) {
        out += text;
        return;
    }
    out += u'"';
    for (QChar ch : text) {
        if (ch == u'"')
            out += u'"';
        out += ch;
    }
    out += u'"';
}

// Reads the format appendField writes. A tab ends a field, CR, LF or CRLF ends a row, and a quote
// at a field's start opens a quoted field. Example: a, tab, "b""c", LF gives one row {a, b"c}.
QList<QStringList> parseTable(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool fieldStarted = false;
    while (i < n) {
        const QChar ch = text.at(i);
        // A quote after a field has started is kept as an ordinary character.
        if (!fieldStarted && ch == u'"') {
            // Quoted field: up to the quote that is not doubled.
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // A quoted field with no closing quote runs to the end of the text.
                field += text.at(i++);
            }
            // Characters after the closing quote, up to the next tab or line break, are added to
            // the same field.
            fieldStarted = true;
            continue;
        }
        if (ch == u'\t') {
            row.append(field);
            field.clear();
            fieldStarted = false;
            ++i;
            continue;
        }
        if (ch == u'\r' || ch == u'\n') {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            fieldStarted = false;
            // CRLF is taken as one line break, not two.
            i += (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
            continue;
        }
        field += ch;
        fieldStarted = true;
        ++i;
    }
    // A last line without a line break still counts. A trailing line break adds no empty row, and
    // an empty text gives no rows at all.
    if (fieldStarted || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

} // namespace

SheetGrid::SheetGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(std::make_unique<SheetModel>())
    , m_delegate(std::make_unique<SheetDelegate>())
{
    m_header = new SheetHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model.get());
    setItemDelegate(m_delegate.get());

    m_header->setMinimumSectionSize(MinColumnWidth);
    m_header->setDefaultSectionSize(qRound(m_defaultWidth));
    // The header asks back through TitleSelected whether a column's title lies in the selection.
    m_header->setTitleSelected([this](int section) { return TitleSelected(section); });
    // Rows show no numbers. The hidden vertical header still holds the row heights, whose changes
    // are sent on below.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editing starts off; SetEditingEnabled switches the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);

    connect(this, &QWidget::customContextMenuRequested, this, &SheetGrid::showPopup);
    // Selection and current-index changes both go through syncFromView, which compares the view
    // with the kept focus and selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SheetGrid::syncFromView);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &SheetGrid::syncFromView);
    // A reset reapplies the kept widths and moves the focus to the first data cell.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &SheetGrid::afterReset);
    // New columns receive their kept or default widths at once.
    connect(m_model.get(), &QAbstractItemModel::columnsInserted, this, &SheetGrid::applyWidths);
    connect(m_model.get(), &SheetModel::cellEdited, this, &SheetGrid::OnCellEditDone);
    connect(m_delegate.get(), &SheetDelegate::textLimitReached, this, &SheetGrid::OnTextLimit);
    connect(m_delegate.get(), &SheetDelegate::textTooLong, this, &SheetGrid::OnTextTooLong);
    connect(m_header, &QHeaderView::sectionResized, this, &SheetGrid::sectionResized);
    // The rows of cells follow the titles row: row section s is grid row s + 1.
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int) { emit OnRowSize(section + 1); });
}

SheetGrid::~SheetGrid()
{
    // The view lets go of the model and the delegate before they are destroyed,
    // announcing nothing on the way.
    m_applying = true;
    setItemDelegate(nullptr);
    setModel(nullptr);
}

double SheetGrid::SaneColumnWidth(double width, double fallback)
{
    // NaN and infinities give the fallback; any other width is clamped between MinColumnWidth and
    // MaxColumnWidth.
    if (!std::isfinite(width))
        return fallback;
    return std::clamp(width, double(MinColumnWidth), double(MaxColumnWidth));
}

QString SheetGrid::Cells(int col, int row) const
{
    return m_model->cellText(col, row);
}

void SheetGrid::SetCells(int col, int row, const QString &text)
{
    m_model->setCellText(col, row, text);
    // After any change to cells or counts, m_widths is resized to the column count, and new
    // columns take m_defaultWidth.
    fitWidths();
}

void SheetGrid::SetRowCount(int rows)
{
    m_model->setGridRowCount(rows);
    fitWidths();
}

void SheetGrid::SetColumnCount(int columns)
{
    m_model->setGridColumnCount(columns);
    fitWidths();
}

void SheetGrid::LoadTexts(SheetTexts texts)
{
    m_model->loadTexts(std::move(texts));
    fitWidths();
}

double SheetGrid::ColumnWidths(int col) const
{
    if (col < 0 || col >= ColumnCount())
        return 0;
    // A column with no kept width reports the default width; a column outside the grid reports 0.
    return size_t(col) < m_widths.size() ? m_widths[size_t(col)] : m_defaultWidth;
}

void SheetGrid::SetColumnWidths(int col, double width)
{
    if (col < 0 || col >= ColumnCount())
        return;
    // fitWidths first makes sure m_widths has an entry for col.
    fitWidths();
    m_widths[size_t(col)] = width;
    applyWidths();
}

void SheetGrid::SetDefaultColumnWidth(double width)
{
    m_defaultWidth = width;
    // The header resizes every column to its new default: the widths set stay.
    const bool was = m_applying;
    m_applying = true;
    // The header gets a whole, non-negative size, while m_defaultWidth keeps the value as given.
    m_header->setDefaultSectionSize(std::max(0, qRound(width)));
    m_applying = was;
    applyWidths();
}

void SheetGrid::fitWidths()
{
    // Growing keeps the widths already kept and fills new entries with the default; shrinking
    // drops the widths of the removed columns.
    m_widths.resize(size_t(ColumnCount()), m_defaultWidth);
}

void SheetGrid::applyWidths()
{
    // Nothing is applied while Updating() holds.
    if (Updating())
        return;
    fitWidths();
    const bool was = m_applying;
    // m_applying marks these resizes as the grid's own, so sectionResized neither stores nor
    // announces them. The previous value is restored because callers such as SetDefaultColumnWidth
    // may already have set it.
    m_applying = true;
    // Only columns that both the header and m_widths have are resized.
    const int count = std::min(m_header->count(), int(m_widths.size()));
    for (int c = 0; c < count; ++c) {
        // The header gets whole pixels while m_widths keeps the fraction: 64.4 shows as 64 but
        // ColumnWidths still returns 64.4.
        const int w = std::max(0, qRound(m_widths[size_t(c)]));
        if (m_header->sectionSize(c) != w)
            m_header->resizeSection(c, w);
    }
    m_applying = was;
}

void SheetGrid::sectionResized(int section, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    // Only resizes the grid did not make itself are stored in m_widths and announced with the new
    // pixel width.
    if (m_applying || Updating() || section < 0 || section >= ColumnCount())
        return;
    fitWidths();
    m_widths[size_t(section)] = newSize;
    emit OnColumnSize(section, newSize);
}

void SheetGrid::BeginUpdate()
{
    // Calls nest: only the outermost pair turns painting off and on and opens and closes the
    // model's batch.
    if (m_updateDepth++ == 0) {
        setUpdatesEnabled(false);
        m_model->beginBatch();
    }
}

void SheetGrid::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes below zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    m_model->endBatch();
    setUpdatesEnabled(true);
    // Painting was off during the batch, so the cells and titles are repainted once at the end.
    Repaint();
}

void SheetGrid::Repaint()
{
    viewport()->update();
    m_header->viewport()->update();
}

void SheetGrid::afterReset()
{
    if (Updating())
        return;
    applyWidths();
    // A fresh sheet starts with its first data cell focused, as a grid does when
    // it is filled; nothing is announced.
    m_applying = true;
    // Grid row 1 is the first data row. A grid with titles only, or with no columns, gets no focus
    // and no selection.
    if (RowCount() > 1 && ColumnCount() > 0) {
        selectionModel()->setCurrentIndex(m_model->cellIndex(0, 1), QItemSelectionModel::ClearAndSelect);
        m_focus = { 0, 1 };
        m_selection = { 0, 1, 0, 1 };
    } else {
        selectionModel()->clear();
        m_focus = {};
        m_selection = {};
    }
    m_applying = false;
}

void SheetGrid::syncFromView()
{
    if (m_applying || Updating())
        return;
    GridCell focus;
    const QModelIndex current = currentIndex();
    // gridRow turns the model row into the grid row.
    if (current.isValid())
        focus = { current.column(), SheetModel::gridRow(current) };

    GridCellRange selection;
    const QItemSelection ranges = selectionModel()->selection();
    for (const QItemSelectionRange &r : ranges) {
        if (!r.isValid())
            continue;
        // Selection ranges are in model rows, and adding one turns them into grid rows.
        const int top = r.top() + 1;
        const int bottom = r.bottom() + 1;
        // A negative StartCol marks a range still empty. Several ranges merge into their bounding
        // box: model rows 0–1 and 4–5 become grid rows 1–6.
        if (selection.StartCol < 0) {
            selection = { r.left(), top, r.right(), bottom };
        } else {
            selection.StartCol = std::min(selection.StartCol, r.left());
            selection.StartRow = std::min(selection.StartRow, top);
            selection.EndCol = std::max(selection.EndCol, r.right());
            selection.EndRow = std::max(selection.EndRow, bottom);
        }
    }
    // With no selected range, the focused cell alone is taken as the selection.
    if (selection.StartCol < 0 && focus.Col >= 0)
        selection = { focus.Col, focus.Row, focus.Col, focus.Row };

    if (focus != m_focus) {
        m_focus = focus;
        emit OnSelectCell(focus.Col, focus.Row);
    }
    if (selection != m_selection) {
        m_selection = selection;
        m_header->viewport()->update();
        // A selection change is announced with the focus cell, not the range. The header is
        // repainted because TitleSelected depends on the selection.
        emit OnSelectedCell(m_focus.Col, m_focus.Row);
    }
}

// Puts the corners in order, then cuts the range to the grid. An empty grid, or a range wholly
// outside it, gives an empty range. Example: on a grid of 5 columns and 10 rows, {7, 3, 2, -4}
// becomes {2, 0, 4, 3}.
GridCellRange SheetGrid::clampRange(const GridCellRange &range) const
{
    const int lastCol = ColumnCount() - 1;
    const int lastRow = RowCount() - 1;
    GridCellRange r { std::min(range.StartCol, range.EndCol), std::min(range.StartRow, range.EndRow),
        std::max(range.StartCol, range.EndCol), std::max(range.StartRow, range.EndRow) };
    if (lastCol < 0 || lastRow < 0 || r.EndCol < 0 || r.EndRow < 0 || r.StartCol > lastCol
        || r.StartRow > lastRow)
        return {};
    r.StartCol = std::max(0, r.StartCol);
    r.StartRow = std::max(0, r.StartRow);
    r.EndCol = std::min(lastCol, r.EndCol);
    r.EndRow = std::min(lastRow, r.EndRow);
    return r;
}

void SheetGrid::SetFocusedCell(int col, int row)
{
    GridCell focus;
    // The focus is clamped into the grid: (-3, 99) on a grid of 5 columns and 10 rows becomes (0,
    // 9).
    if (RowCount() > 0 && ColumnCount() > 0)
        focus = { std::clamp(col, 0, ColumnCount() - 1), std::clamp(row, 0, RowCount() - 1) };
    m_applying = true;
    // Only rows from 1 have a model index. Focusing a title in row 0 leaves the view with no
    // current index.
    if (focus.Row >= 1) {
        const QModelIndex index = m_model->cellIndex(focus.Col, focus.Row);
        // NoUpdate moves the current index without touching the view's selection.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    } else {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // A title is always in view: bring its column in, keeping the rows where they are.
        if (focus.Col >= 0 && RowCount() > 1)
            scrollTo(m_model->index(std::max(0, rowAt(0)), focus.Col));
    }
    m_applying = false;
    viewport()->update();
    // The view's own change signals were muted above, so the focus change is announced here, and
    // only if the focus really changed.
    if (focus != m_focus) {
        m_focus = focus;
        emit OnSelectCell(focus.Col, focus.Row);
    }
}

void SheetGrid::SelectCells(const GridCellRange &range)
{
    const GridCellRange r = clampRange(range);
    QItemSelection selection;
    // The view can select data rows only. A range that includes the titles row is selected from
    // row 1 in the view, while m_selection keeps row 0 so TitleSelected reports those titles.
    if (r.EndRow >= 1)
        selection.select(
            m_model->cellIndex(r.StartCol, std::max(1, r.StartRow)), m_model->cellIndex(r.EndCol, r.EndRow));
    m_applying = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applying = false;
    m_header->viewport()->update();
    // The announcement carries the current focus, which SelectCells does not move.
    if (r != m_selection) {
        m_selection = r;
        emit OnSelectedCell(m_focus.Col, m_focus.Row);
    }
}

void SheetGrid::SelectCell(int col, int row)
{
    // The focus moves first, so the selection announcement in SelectCells already carries the new
    // focus cell.
    SetFocusedCell(col, row);
    SelectCells({ col, row, col, row });
}

bool SheetGrid::TitleSelected(int col) const
{
    // Titles count as selected only when the selection starts at the titles row.
    return m_selection.StartRow == 0 && col >= m_selection.StartCol && col <= m_selection.EndCol;
}

void SheetGrid::SetEditingEnabled(bool enabled)
{
    m_model->setEditable(enabled);
    // With editing on, a double click, the platform's edit key or any typed key opens the editor.
    // The model's editable flag follows the same switch.
    setEditTriggers(enabled ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

bool SheetGrid::FinishEditing()
{
    QWidget *editor = m_delegate->openEditor();
    // Returns false when no editor is open or the view is not in its editing state.
    if (!editor || state() != QAbstractItemView::EditingState)
        return false;
    // The editor's text is committed to the model before the editor closes, so the edit is kept.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void SheetGrid::SetClipboardEnabled(bool enabled)
{
    m_clipboard = enabled;
}

void SheetGrid::SetLockProvider(CellLockProvider provider)
{
    m_model->setLockProvider(std::move(provider));
}

void SheetGrid::SetColorProvider(CellColorProvider provider)
{
    m_model->setColorProvider(std::move(provider));
    Repaint();
}

void SheetGrid::SetSelectionLayout(const QColor &background, const QColor &text, bool bold)
{
    m_delegate->setSelectionLayout(background, text, bold);
    Repaint();
}

void SheetGrid::showPopup(const QPoint &pos)
{
    // Without a menu, a context-menu request does nothing. The position arrives in viewport
    // coordinates and is mapped to the screen.
    if (m_popup)
        m_popup->popup(viewport()->mapToGlobal(pos));
}

void SheetGrid::CopyToClipboard()
{
    const GridCellRange r = m_selection;
    // Nothing is copied while the clipboard is off or nothing is selected.
    if (!m_clipboard || r.StartCol < 0)
        return;
    QString out;
    // One line per row, each ending in a line break; the titles row is copied too when it is part
    // of the selection.
    for (int row = r.StartRow; row <= r.EndRow; ++row) {
        for (int col = r.StartCol; col <= r.EndCol; ++col) {
            if (col > r.StartCol)
                out += u'\t';
            appendField(out, m_model->cellView(col, row));
        }
        out += u'\n';
    }
    QApplication::clipboard()->setText(out);
}

void SheetGrid::PasteFromClipboard()
{
    // With editing off, the attempt is announced and nothing else happens, even when the clipboard
    // is off.
    if (!EditingEnabled()) {
        emit OnTypedWhileLocked(LockedEdit::Pasted);
        return;
    }
    if (!m_clipboard || RowCount() == 0 || ColumnCount() == 0)
        return;
    const QList<QStringList> table = parseTable(QApplication::clipboard()->text());
    if (table.isEmpty())
        return;
    // The block's top left cell: the selection's, one row lower when that is the
    // titles row, which takes no paste.
    const bool selected = m_selection.StartCol >= 0;
    const int left = selected ? m_selection.StartCol : 0;
    const int top = selected ? std::max(1, m_selection.StartRow) : 1;
    // The block is as wide as its longest line.
    qsizetype width = 0;
    for (const QStringList &line : table)
        width = std::max(width, line.size());
    // qint64 keeps the sums from overflowing int. Example: a block of 3 lines and 4 fields pasted
    // at column 2, row 5 reaches column 5 and row 7.
    const qint64 lastRow = top + qint64(table.size()) - 1;
    const qint64 lastCol = left + qint64(width) - 1;
    // The grid grows to take the whole block, as far as the sheet can.
    const qint64 limit = std::numeric_limits<int>::max() - 1;
    // Each count is capped one below the int maximum and never shrinks below the present count.
    const int rows = int(std::min(limit, std::max<qint64>(RowCount(), lastRow + 1)));
    const int columns = int(std::min(limit, std::max<qint64>(ColumnCount(), lastCol + 1)));
    const bool grows = rows > RowCount() || columns > ColumnCount();
    // m_growthCheck can veto the growth with a reason, which is reported at the block's top left
    // cell.
    if (grows && m_growthCheck) {
        if (const QString why = m_growthCheck(rows, columns); !why.isEmpty()) {
            emit OnPasteRefused(left, top, why);
            return;
        }
    }
    // Each cell the paste changes, with its new text. A paste that would change a
    // cell that takes no edit, put a text there that the cell refuses or one longer
    // than a cell holds changes none, as a spreadsheet refuses to paste over part
    // of an array.
    const CellBlockChange block = CellBlockChange::paste(*m_model, table, left, top);
    // Its progress: the cells checked, then the cells changed.
    const int total = int(std::min<size_t>(2 * block.changes().size(), size_t(std::numeric_limits<int>::max())));
    int done = 0;
    constexpr int kProgressStep = 512;
    // step runs once for each cell checked and once for each cell changed. Progress is sent every
    // 512 steps below the total: 300 changes give a total of 600 and one report at 512, besides
    // those at 0 and at the total.
    const auto step = [&] {
        if (++done % kProgressStep == 0 && done < total)
            emit OnPasteProgress(done, total);
    };
    emit OnPasteProgress(0, total);
    // Every cell is checked before any changes, so a refused paste leaves both the cells and the
    // grid's size as they were.
    if (const CellChangeRefusal refused = block.refusal(*m_model, m_valueCheck, step); !refused.isEmpty()) {
        emit OnPasteProgress(total, total);
        emit OnPasteRefused(refused.col, refused.row, refused.reason);
        return;
    }
    if (grows) {
        // The grid grows only after every check has passed.
        SetColumnCount(columns);
        SetRowCount(rows);
    }
    // m_changingBlock is set only while the block is applied.
    m_changingBlock = true;
    block.apply(*m_model, step);
    m_changingBlock = false;
    emit OnPasteProgress(total, total);
    // The done range is the whole block, capped like the counts, and tells whether the grid grew.
    emit OnPasteDone(left, top, int(std::min(limit, lastCol)), int(std::min(limit, lastRow)), grows);
}

void SheetGrid::ClearSelectedCells()
{
    if (!EditingEnabled()) {
        emit OnTypedWhileLocked(LockedEdit::Erased);
        return;
    }
    GridCellRange r = m_selection;
    // With no selection, the focused cell is cleared.
    if (r.StartCol < 0 && m_focus.Col >= 0)
        r = { m_focus.Col, m_focus.Row, m_focus.Col, m_focus.Row };
    // The titles row takes no edit: a selection that starts there is cleared from
    // the row below it.
    r.StartRow = std::max(1, r.StartRow);
    // A selection of titles only ends above its new start row, so nothing is cleared.
    if (r.StartCol < 0 || r.EndRow < r.StartRow)
        return;
    const CellBlockChange block = CellBlockChange::clear(*m_model, r.StartCol, r.StartRow, r.EndCol, r.EndRow);
    // As with a paste, every cell is checked first, so a refusal changes none of them.
    if (const CellChangeRefusal refused = block.refusal(*m_model, m_valueCheck); !refused.isEmpty()) {
        emit OnClearRefused(refused.col, refused.row, refused.reason);
        return;
    }
    m_changingBlock = true;
    block.apply(*m_model);
    m_changingBlock = false;
    emit OnClearDone(r.StartCol, r.StartRow, r.EndCol, r.EndRow);
}

void SheetGrid::keyPressEvent(QKeyEvent *event)
{
    // Copy and paste are handled first, so those keys never start an edit.
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    // Delete clears the selected cells at once, as in a spreadsheet, or none of
    // them when one takes no edit.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier
        && state() != QAbstractItemView::EditingState) {
        ClearSelectedCells();
        event->accept();
        return;
    }
    // A key that would start an edit of a cell that takes no edit says why.
    if (EditingEnabled() && state() != QAbstractItemView::EditingState && currentIndex().isValid()
        && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_F2
            || (!event->text().isEmpty() && event->text().at(0).isPrint()
                && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))))
        && refuseEdit(currentIndex().column(), SheetModel::gridRow(currentIndex()))) {
        event->accept();
        return;
    }
    // Backspace starts the edit of the focused cell with its text erased, as in a
    // spreadsheet: Return leaves the cell empty, Escape gives the text back.
    const bool erase = event->key() == Qt::Key_Backspace;
    if (erase && event->modifiers() == Qt::NoModifier && EditingEnabled()
        && state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
        edit(currentIndex());
        // The editor is emptied only when the open editor is a QLineEdit.
        if (auto *editor = qobject_cast<QLineEdit *>(m_delegate->openEditor()))
            editor->clear();
        event->accept();
        return;
    }
    // Text typed, a cell erased or opened while editing is off goes nowhere; the
    // user is told so.
    if (!EditingEnabled() && state() != QAbstractItemView::EditingState) {
        // Unlike the check above, Alt also keeps a key from counting as typed text.
        const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
        const bool plain = event->modifiers() == Qt::NoModifier;
        std::optional<LockedEdit> what;
        // Backspace and F2 count only without modifiers; with one they go on to the view.
        if (erase && plain)
            what = LockedEdit::Erased;
        else if (event->key() == Qt::Key_F2 && plain)
            what = LockedEdit::Opened;
        else if (typed)
            what = LockedEdit::Typed;
        if (what) {
            emit OnTypedWhileLocked(*what);
            event->accept();
            return;
        }
    }
    // Every other key gets the view's own handling, including navigation.
    QTableView::keyPressEvent(event);
}

void SheetGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click on a locked cell is swallowed, so the view opens no editor.
    if (EditingEnabled() && index.isValid() && refuseEdit(index.column(), SheetModel::gridRow(index))) {
        event->accept();
        return;
    }
    // A double click opens no cell while editing is off: the user is told so.
    if (!EditingEnabled() && index.isValid() && event->button() == Qt::LeftButton)
        emit OnTypedWhileLocked(LockedEdit::Opened);
    // With editing off, the double click still reaches the view, which opens nothing while the
    // edit triggers are off.
    QTableView::mouseDoubleClickEvent(event);
}

bool SheetGrid::refuseEdit(int col, int row)
{
    // An empty lock reason means the cell may be edited; any other reason is announced with the
    // cell.
    const QString reason = m_model->lockReason(col, row);
    if (reason.isEmpty())
        return false;
    emit OnEditRefused(col, row, reason);
    return true;
}

bool SheetGrid::focusNextPrevChild(bool next)
{
    // A grid that is being hidden while it has the focus hands the focus on. The
    // view would first play a Tab key on itself, moving its current cell one column
    // on behind the back of the selection that the window remembers.
    if (!isVisible())
        return QAbstractScrollArea::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

bool SheetGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        // The tip comes from the model's tool-tip role; an empty one hides any tip still shown.
        const QString tip = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), ShownText::ToolTip(tip), viewport(), visualRect(index));
        // The event is always taken, so the view's own tool-tip handling never runs.
        return true;
    }
    return QTableView::viewportEvent(event);
}
