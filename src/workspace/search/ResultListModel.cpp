/*
 * Keeps search results as compact entries: each row holds a start and length into a character
 * buffer plus its cell, and points to a Place with sheet, file, grid and either a grid's shared
 * buffer or the own flag meaning its text lies in m_own. appendRow and appendNotice copy their
 * text into m_own, while appendHits shares the SheetTexts buffer and records only spans. textOf
 * resolves an entry to its text, and cellText, resultAt and widthTexts are built on it.
 */
#include "ResultListModel.h"

#include "CellSearch.h"
#include "SheetTexts.h"

#include <algorithm>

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
    m_rows = {};
    m_places.clear();
    // m_own is emptied too, so the offsets of later rows start again at 0.
    m_own = QString();
    endResetModel();
}

int ResultListModel::ownPlace(const QString &sheet, const QString &file, int grid)
{
    // Consecutive rows of the same sheet, file and grid reuse the last own place, so appendRow in
    // a loop adds one Place per run of rows, not per row.
    if (!m_places.empty()) {
        const Place &last = m_places.back();
        if (last.own && last.grid == grid && last.sheet == sheet && last.file == file)
            return int(m_places.size()) - 1;
    }
    m_places.push_back({sheet, file, grid, QString(), true});
    return int(m_places.size()) - 1;
}

qsizetype ResultListModel::appendOwnText(const QString &text)
{
    // The returned offset is where text begins in m_own; the caller stores it together with the
    // text's length.
    const qsizetype start = m_own.size();
    m_own.append(text);
    return start;
}

QStringView ResultListModel::textOf(const Entry &e) const
{
    // A notice (place -1) and an own place both read from m_own; only hit places read their grid's
    // shared buffer.
    const QString &chars = e.place < 0 || m_places[size_t(e.place)].own ? m_own : m_places[size_t(e.place)].chars;
    return QStringView(chars).mid(e.textStart, e.textLength);
}

void ResultListModel::appendRow(const ResultRow &row)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    const int place = ownPlace(row.sheet, row.file, row.grid);
    m_rows.push_back({appendOwnText(row.text), row.text.size(), place, row.x, row.y});
    endInsertRows();
}

void ResultListModel::appendHits(const SheetTexts &texts, const SearchHit *hits, size_t count, const QString &sheet,
                                 const QString &file, int grid)
{
    if (count == 0)
        return;
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at + int(count) - 1);
    // One place per grid and state of its buffer: a grid changed since its last
    // hits were listed has a buffer of its own.
    const Place *last = m_places.empty() ? nullptr : &m_places.back();
    // A new place is needed when the last one is own, names another grid, sheet or file, or holds
    // another buffer than texts has now; isSharedWith tells whether both strings use the same
    // data, so a grid edited between two searches gets a place of its own.
    if (!last || last->own || last->grid != grid || last->sheet != sheet || last->file != file
        || !last->chars.isSharedWith(texts.characters()))
        m_places.push_back({sheet, file, grid, texts.characters(), false});
    const int place = int(m_places.size()) - 1;
    // Growth is done by hand: at least doubling the capacity and never below one large page's
    // worth of entries, so even a first small batch fills a large page.
    if (m_rows.capacity() < m_rows.size() + count) {
        // A search lists many rows: its list starts in large pages.
        constexpr size_t large = LargePageAllocator<Entry>::kLarge / sizeof(Entry);
        m_rows.reserve(std::max({m_rows.size() + count, 2 * m_rows.capacity(), large}));
    }
    for (size_t i = 0; i < count; ++i) {
        const SheetTexts::Span span = texts.span(hits[i].row, hits[i].col);
        // Hits are 0-based, while x and y are stored 1-based as ResultRow shows them: a hit at col
        // 2, row 0 gives X 3, Y 1.
        m_rows.push_back({span.start, span.length, place, hits[i].col + 1, hits[i].row + 1});
    }
    endInsertRows();
}

void ResultListModel::appendNotice(const QString &text)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    // Place -1 marks a notice, so resultAt returns nothing for it and cellText shows only its
    // text.
    m_rows.push_back({appendOwnText(text), text.size(), -1, 0, 0});
    endInsertRows();
}

std::optional<ResultRow> ResultListModel::resultAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].place < 0)
        return std::nullopt;
    const Entry &e = m_rows[size_t(row)];
    const Place &p = m_places[size_t(e.place)];
    return ResultRow{textOf(e).toString(), p.sheet, p.file, e.x, e.y, p.grid};
}

QString ResultListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const Entry &e = m_rows[size_t(row)];
    if (e.place < 0)
        return column == ColText ? textOf(e).toString() : QString();
    const Place &p = m_places[size_t(e.place)];
    switch (column) {
    case ColNr:
        // The number is the row's position in the list, so it is not stored per entry, and notice
        // rows above it count too.
        return QString::number(row + 1);
    case ColText:
        return textOf(e).toString();
    case ColSheet:
        return p.sheet;
    case ColFile:
        return p.file;
    case ColX:
        return QString::number(e.x);
    case ColY:
        return QString::number(e.y);
    case ColGrid:
        return QString::number(p.grid);
    default:
        return {};
    }
}

QStringList ResultListModel::widthTexts(int column, int sampleRows) const
{
    QStringList texts;
    switch (column) {
    case ColNr:
        if (!m_rows.empty())
            texts.append(QString::number(m_rows.size()));
        break;
    case ColText:
        // Only the first sampleRows rows are measured, and a negative sampleRows measures none.
        for (size_t r = 0; r < m_rows.size() && r < size_t(std::max(sampleRows, 0)); ++r)
            texts.append(textOf(m_rows[r]).toString());
        break;
    case ColSheet:
    case ColFile:
        // Names are taken from places, not rows, and each is listed once however many places
        // repeat it.
        for (const Place &p : m_places) {
            const QString &name = column == ColSheet ? p.sheet : p.file;
            if (!texts.contains(name))
                texts.append(name);
        }
        break;
    case ColX:
    case ColY:
    case ColGrid: {
        // Only the largest value decides the width; with no hit rows largest stays -1 and nothing
        // is returned.
        int largest = -1;
        for (const Entry &e : m_rows) {
            if (e.place < 0)
                continue;
            largest = std::max(largest, column == ColX ? e.x : column == ColY ? e.y : m_places[size_t(e.place)].grid);
        }
        if (largest >= 0)
            texts.append(QString::number(largest));
        break;
    }
    default:
        break;
    }
    return texts;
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
    if (role != Qt::DisplayRole || !index.isValid() || index.parent().isValid() || index.row() >= int(m_rows.size()))
        return {};
    return cellText(index.row(), index.column());
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display labels come from m_headers; a section without a label falls back to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
