/*
 * Holds the messages list for a Qt view. Plain lines and duplicate-code entries share one vector.
 * A duplicate's full located line is built by DuplicateCodeLine only when lineText or data asks
 * for it.
 */
#include "MessageListModel.h"

#include "UniqueCodeCheck.h"

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MessageListModel::clear()
{
    if (m_lines.empty())
        return;
    beginResetModel();
    m_lines.clear();
    // shrink_to_fit gives back the memory of a long list of duplicates, not only its rows.
    m_lines.shrink_to_fit();
    endResetModel();
}

void MessageListModel::appendLine(const QString &text)
{
    const int at = int(m_lines.size());
    beginInsertRows({}, at, at);
    m_lines.push_back({text});
    endInsertRows();
}

void MessageListModel::appendDuplicates(std::vector<Duplicate> lines)
{
    if (lines.empty())
        return;
    const int at = int(m_lines.size());
    // One insert notification covers the whole batch; lines is non-empty here, so the last index
    // is never below at.
    beginInsertRows({}, at, at + int(lines.size()) - 1);
    m_lines.reserve(m_lines.size() + lines.size());
    for (Duplicate &d : lines)
        m_lines.push_back({std::move(d.code), d.gridSlot, d.col, d.row});
    endInsertRows();
}

QString MessageListModel::lineText(int row) const
{
    if (row < 0 || row >= int(m_lines.size()))
        return {};
    const Entry &e = m_lines[size_t(row)];
    // A gridSlot below zero marks a plain line, which is shown as stored.
    return e.gridSlot < 0 ? e.text : DuplicateCodeLine(e.text, e.gridSlot, e.col, e.row);
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.parent().isValid())
        return {};
    return lineText(index.row());
}
