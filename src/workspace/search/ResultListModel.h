#pragma once

#include "LargePageAllocator.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <vector>

class SheetTexts;
struct SearchHit;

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
// file, X, Y, grid. A notice row (for example "No results found") shows its text
// in column 1 and leaves every other column empty.
//
// A search can list hundreds of thousands of cells, so rows are kept compact: the
// sheet and file names once per grid, and per row only where its text lies and
// its cell. The texts of hits are not copied: the list shares the grid's character
// buffer (SheetTexts::characters), so it keeps showing the texts as they were
// found even when the grid changes or goes away.
class ResultListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColNr, ColText, ColSheet, ColFile, ColX, ColY, ColGrid, ColumnCount };

    explicit ResultListModel(QObject *parent = nullptr);

    void setHeaderLabels(const QStringList &labels);
    void clear();
    void appendRow(const ResultRow &row);
    // Appends the cells of hits (0-based) of one grid, with one notification.
    void appendHits(const SheetTexts &texts, const SearchHit *hits, size_t count, const QString &sheet,
                    const QString &file, int grid);
    void appendNotice(const QString &text);

    // A row; nothing for a notice row or outside the list.
    std::optional<ResultRow> resultAt(int row) const;
    // The text a cell shows; empty outside the list.
    QString cellText(int row, int column) const;
    // The texts that decide how wide a column must be to show each of its cells
    // whole: the largest number of a number column, every sheet or file name once,
    // the found texts of the first sampleRows rows (a long list is not measured
    // row by row; a longer text further down shows whole in its tool tip).
    QStringList widthTexts(int column, int sampleRows = 2000) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The grid, sheet and file of rows, and the buffer their texts lie in.
    struct Place
    {
        QString sheet;
        QString file;
        int grid = 0;
        QString chars; // a grid's shared buffer; empty for rows whose texts are in m_own
        bool own = false;
    };
    struct Entry
    {
        qsizetype textStart = 0;
        qsizetype textLength = 0;
        int place = -1; // index into m_places; -1 for a notice row (text in m_own)
        int x = 0;
        int y = 0;
    };
    int ownPlace(const QString &sheet, const QString &file, int grid);
    qsizetype appendOwnText(const QString &text);
    QStringView textOf(const Entry &e) const;

    // Large lists are filled in 2 MB pages: far fewer first touches of fresh memory.
    std::vector<Entry, LargePageAllocator<Entry>> m_rows;
    std::vector<Place> m_places;
    QString m_own; // the texts of rows added one by one, and of notices
    QStringList m_headers;
};
