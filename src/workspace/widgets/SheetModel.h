#pragma once

#include "SheetTexts.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

// The colours of one cell; an invalid colour leaves the grid's own.
struct CellColors
{
    QColor Background;
    QColor Text;
};

// Gives the colours of the cell at grid column col, grid row row.
using CellColorProvider = std::function<CellColors(int col, int row)>;
// Why the cell at grid column col, grid row row takes no edit; empty when it does.
using CellLockProvider = std::function<QString(int col, int row)>;

// The cells of one sheet grid as an item model over a compact text store.
//
// Grid coordinates: column c and row r, both from 0; grid row 0 holds the column
// titles (workbook row 1). The titles are served as the horizontal header, so model
// row i is grid row i + 1 and model column c is grid column c. With no grid row at
// all the model has no column either.
//
// Between beginBatch() and endBatch() every change is silent and the model announces
// one reset at the end: a sheet of millions of cells fills without a signal per cell.
class SheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetModel(QObject *parent = nullptr);

    // Rows including the titles row, and columns, of the grid.
    int gridRowCount() const { return m_rows; }
    int gridColumnCount() const { return m_columns; }
    void setGridRowCount(int rows);
    void setGridColumnCount(int columns);

    // Empty outside the grid.
    QString cellText(int col, int row) const;
    QStringView cellView(int col, int row) const;
    // A cell beyond the last column raises the column count to include it; a row
    // outside the grid is ignored.
    void setCellText(int col, int row, QStringView text);

    // Takes over a whole sheet at once.
    void loadTexts(SheetTexts texts);
    // The store itself; outside a batch it has exactly the grid's columns.
    const SheetTexts &texts() const { return m_texts; }

    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batchDepth > 0; }

    // Whether the view may open an editor on a cell.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    void setColorProvider(CellColorProvider provider) { m_colors = std::move(provider); }
    // Cells the provider names a reason for are read-only, and show the reason as
    // their tooltip while editing is on; setData refuses them.
    void setLockProvider(CellLockProvider provider) { m_locks = std::move(provider); }
    QString lockReason(int col, int row) const { return m_locks ? m_locks(col, row) : QString(); }

    // Model coordinates to grid coordinates and back.
    static int gridRow(const QModelIndex &index) { return index.row() + 1; }
    QModelIndex cellIndex(int col, int row) const { return index(row - 1, col); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edit: stores the text and reports it through cellEdited.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A cell was changed through setData (an editor or a paste), with its old and new text.
    void cellEdited(int col, int row, const QString &oldText, const QString &newText);

private:
    int modelRows() const { return std::max(0, m_rows - 1); }
    int modelColumns() const { return m_rows > 0 ? m_columns : 0; }
    void resizeStore(int rows, int physicalColumns);

    SheetTexts m_texts;
    // Rows and columns of the grid. Outside a batch the store has exactly these.
    // While a batch runs it may hold fewer rows (none written below them yet) and
    // more, empty, columns: titles added a column at a time then cost no copy of
    // the whole sheet each.
    int m_rows = 0;
    int m_columns = 0;
    int m_batchDepth = 0;
    bool m_editable = false;
    CellColorProvider m_colors;
    CellLockProvider m_locks;
};
