#pragma once

#include <QAbstractListModel>

#include <vector>

// The lines of the messages list. A line is either a plain text or the located
// line of a duplicated unique code, kept as its code and cell and spelled out
// (DuplicateCodeLine, 2000 blanks included) only when it is shown or read, so a
// hundred thousand duplicates take no more room than their codes.
class MessageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MessageListModel(QObject *parent = nullptr);

    void clear();
    void appendLine(const QString &text);
    // The located line of a duplicated code in grid slot gridSlot, cell (col, row).
    struct Duplicate
    {
        QString code;
        int gridSlot = 0;
        int col = 0;
        int row = 0;
    };
    // Appends many located lines with one notification.
    void appendDuplicates(std::vector<Duplicate> lines);

    // The whole text of a line; empty outside the list.
    QString lineText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Entry
    {
        QString text; // the plain line, or the duplicated code
        int gridSlot = -1; // -1 for a plain line
        int col = 0;
        int row = 0;
    };
    std::vector<Entry> m_lines;
};
