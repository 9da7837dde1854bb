#include "SheetModel.h"

#include <algorithm>

SheetModel::SheetModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void SheetModel::resizeStore(int rows, int physicalColumns)
{
    if (rows == 0 || physicalColumns == 0)
        m_texts = SheetTexts(rows, physicalColumns); // also drops the old characters
    else
        m_texts.resize(rows, physicalColumns);
}

void SheetModel::setGridRowCount(int rows)
{
    rows = std::max(0, rows);
    const int oldRows = m_rows;
    if (rows == oldRows)
        return;
    if (inBatch()) {
        // Rows are laid out when a cell below the stored ones is written.
        m_rows = rows;
        if (m_texts.rowCount() > rows)
            resizeStore(rows, m_texts.columnCount());
        return;
    }
    // The columns exist in the model only while there is a row: crossing zero
    // changes both dimensions at once.
    if ((oldRows == 0) != (rows == 0) && m_columns > 0) {
        beginResetModel();
        resizeStore(rows, m_columns);
        m_rows = rows;
        endResetModel();
        return;
    }
    const int oldModel = modelRows();
    const int newModel = std::max(0, rows - 1);
    if (newModel > oldModel)
        beginInsertRows(QModelIndex(), oldModel, newModel - 1);
    else if (newModel < oldModel)
        beginRemoveRows(QModelIndex(), newModel, oldModel - 1);
    resizeStore(rows, m_columns);
    m_rows = rows;
    if (newModel > oldModel)
        endInsertRows();
    else if (newModel < oldModel)
        endRemoveRows();
}

void SheetModel::setGridColumnCount(int columns)
{
    columns = std::max(0, columns);
    const int oldColumns = m_columns;
    if (columns == oldColumns)
        return;
    const bool announce = !inBatch() && m_rows > 0;
    if (announce && columns > oldColumns)
        beginInsertColumns(QModelIndex(), oldColumns, columns - 1);
    else if (announce)
        beginRemoveColumns(QModelIndex(), columns, oldColumns - 1);
    resizeStore(m_texts.rowCount(), columns);
    m_columns = columns;
    if (announce && columns > oldColumns)
        endInsertColumns();
    else if (announce)
        endRemoveColumns();
}

QString SheetModel::cellText(int col, int row) const
{
    return cellView(col, row).toString();
}

QStringView SheetModel::cellView(int col, int row) const
{
    if (col >= m_columns)
        return {};
    return m_texts.text(row, col);
}

void SheetModel::setCellText(int col, int row, QStringView text)
{
    if (col < 0 || row < 0 || row >= m_rows)
        return;
    if (inBatch()) {
        if (row == 0 && m_texts.rowCount() == 0) {
            // The titles come first: hold them alone for now.
            resizeStore(1, std::max(m_columns, col + 1));
        } else if (row >= m_texts.rowCount()) {
            // First cell below the stored rows: lay out every row, with the
            // grid's exact columns.
            resizeStore(m_rows, std::max(m_columns, col + 1));
        } else if (col >= m_texts.columnCount()) {
            // Grow the store by doubling; the grid's own count follows exactly.
            resizeStore(m_texts.rowCount(), std::max(col + 1, 2 * m_texts.columnCount()));
        }
        m_columns = std::max(m_columns, col + 1);
    } else if (col >= m_columns) {
        setGridColumnCount(col + 1);
    }
    m_texts.setText(row, col, text);
    if (inBatch())
        return;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(cellIndex(col, row), cellIndex(col, row), { Qt::DisplayRole, Qt::EditRole });
}

void SheetModel::loadTexts(SheetTexts texts)
{
    if (!inBatch())
        beginResetModel();
    m_texts = std::move(texts);
    m_rows = m_texts.rowCount();
    m_columns = m_texts.columnCount();
    if (!inBatch())
        endResetModel();
}

void SheetModel::beginBatch()
{
    if (m_batchDepth++ == 0)
        beginResetModel();
}

void SheetModel::endBatch()
{
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth > 0)
        return;
    if (m_texts.rowCount() != m_rows || m_texts.columnCount() != m_columns)
        resizeStore(m_rows, m_columns);
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : modelRows();
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : modelColumns();
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= modelRows() || index.column() >= modelColumns())
        return {};
    const int col = index.column();
    const int row = gridRow(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(col, row);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        if (m_colors) {
            const CellColors colors = m_colors(col, row);
            const QColor &color = role == Qt::BackgroundRole ? colors.Background : colors.Text;
            if (color.isValid())
                return color;
        }
        return {};
    case Qt::ToolTipRole:
        if (m_editable) {
            if (const QString why = lockReason(col, row); !why.isEmpty())
                return why;
        }
        return {};
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < 0 || section >= modelColumns())
            return {};
        return cellText(section, 0);
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        if (section < 0 || section >= modelRows())
            return {};
        return section + 2; // the workbook's row number
    }
    return {};
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_editable && lockReason(index.column(), gridRow(index)).isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || inBatch() || !index.isValid() || index.row() >= modelRows()
        || index.column() >= modelColumns())
        return false;
    const int col = index.column();
    const int row = gridRow(index);
    if (!lockReason(col, row).isEmpty())
        return false;
    const QString oldText = cellText(col, row);
    const QString newText = value.toString();
    m_texts.setText(row, col, newText);
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    emit cellEdited(col, row, oldText, newText);
    return true;
}
