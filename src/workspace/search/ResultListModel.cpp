#include "ResultListModel.h"

ResultListModel::ResultListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ResultListModel::setHeaderLabels(const QStringList &labels)
{
    m_headers = labels;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void ResultListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void ResultListModel::appendRow(ResultRow row)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back({std::move(row), false});
    endInsertRows();
}

void ResultListModel::appendRows(std::vector<ResultRow> rows)
{
    if (rows.empty())
        return;
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (ResultRow &r : rows)
        m_rows.push_back({std::move(r), false});
    endInsertRows();
}

void ResultListModel::appendNotice(const QString &text)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    Entry e;
    e.row.text = text;
    e.notice = true;
    m_rows.push_back(std::move(e));
    endInsertRows();
}

const ResultRow *ResultListModel::resultAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].notice)
        return nullptr;
    return &m_rows[size_t(row)].row;
}

QString ResultListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const Entry &e = m_rows[size_t(row)];
    if (e.notice)
        return column == ColText ? e.row.text : QString();
    switch (column) {
    case ColNr:
        return QString::number(row + 1);
    case ColText:
        return e.row.text;
    case ColSheet:
        return e.row.sheet;
    case ColFile:
        return e.row.file;
    case ColX:
        return QString::number(e.row.x);
    case ColY:
        return QString::number(e.row.y);
    case ColGrid:
        return QString::number(e.row.grid);
    default:
        return {};
    }
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= int(m_rows.size()))
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
