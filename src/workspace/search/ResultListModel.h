#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// One row of a result list: a cell found by the search or by the layout
// program's read-back.
struct ResultRow
{
    QString text;  // the cell's text
    QString sheet; // sheet name
    QString file;  // workbook file name without folder
    int x = 0;     // 1-based column
    int y = 0;     // 1-based row (the title row is 1)
    int grid = 0;  // grid slot
};

// The rows of a result list, seven columns: number (from 1), found text, sheet,
// file, X, Y, grid. Rows are kept as plain records, not one item object per
// cell, so a hundred thousand hits list at once. A notice row (for example "No
// results found") shows its text in column 1 and leaves every other column
// empty.
class ResultListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNr, ColText, ColSheet, ColFile, ColX, ColY, ColGrid, ColumnCount };

    explicit ResultListModel(QObject *parent = nullptr);

    void setHeaderLabels(const QStringList &labels);
    void clear();
    void appendRow(ResultRow row);
    // Appends many rows with one notification.
    void appendRows(std::vector<ResultRow> rows);
    void appendNotice(const QString &text);

    // A row; nullptr for a notice row or outside the list.
    const ResultRow *resultAt(int row) const;
    // The text a cell shows; empty outside the list.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Entry
    {
        ResultRow row;
        bool notice = false;
    };
    std::vector<Entry> m_rows;
    QStringList m_headers;
};
