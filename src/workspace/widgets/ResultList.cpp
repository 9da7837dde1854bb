#include "ResultList.h"

#include "ShownText.h"
#include "WidthShare.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace {
// The form's widths of the columns; the file column's is computed.
constexpr int Widths[ResultListModel::ColumnCount] = {25, 471, 271, 0, 34, 36, 36};
} // namespace

ResultList::ResultList(QWidget *parent)
    : QTableView(parent)
    , m_model(std::make_unique<ResultListModel>())
{
    setModel(m_model.get());
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // A text too long for its column is cut in the middle, keeping its end.
    setTextElideMode(Qt::ElideMiddle);
    // A click on a row, or Enter on the row reached by the keyboard.
    for (auto signal : {&QAbstractItemView::clicked, &QAbstractItemView::activated}) {
        connect(this, signal, this, [this](const QModelIndex &index) {
            if (index.isValid())
                Q_EMIT CellClick(index.row());
        });
    }
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, &ResultList::FitColumns);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &ResultList::FitColumns);
    connect(m_model.get(), &QAbstractItemModel::headerDataChanged, this, &ResultList::FitColumns);
    FitColumns();
}

ResultList::~ResultList()
{
    setModel(nullptr);
}

void ResultList::SelectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    selectRow(row);
    scrollTo(m_model->index(row, 0));
}

void ResultList::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    FitColumns();
}

void ResultList::FitColumns()
{
    // Each column as wide as its texts and title need (the form's width at least);
    // the file column takes what is left. Where the list is too narrow, the widest
    // texts give way first, so a row number, a coordinate or a file name stays whole.
    constexpr int padding = 12;
    const QFontMetrics cells = fontMetrics();
    const QFontMetrics titles = horizontalHeader()->fontMetrics();
    std::vector<WidthNeed> needs;
    for (int c = 0; c < ResultListModel::ColumnCount; ++c) {
        int needed = titles.horizontalAdvance(
                         m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
            + padding;
        for (const QString &text : m_model->widthTexts(c))
            needed = std::max(needed, cells.horizontalAdvance(text) + padding);
        const bool number = c == ResultListModel::ColNr || c == ResultListModel::ColX || c == ResultListModel::ColY
            || c == ResultListModel::ColGrid;
        needs.push_back({std::max(needed, Widths[c]), number ? needed : 40, !number});
    }
    const int room = width() - 30; // the frame and the scroll bar
    const std::vector<int> widths = ShareWidth(needs, room, ResultListModel::ColFile);
    for (int c = 0; c < ResultListModel::ColumnCount; ++c) {
        if (columnWidth(c) != widths[size_t(c)])
            setColumnWidth(c, widths[size_t(c)]);
    }
}

bool ResultList::viewportEvent(QEvent *event)
{
    // A cell cut for want of room shows its whole text in a tool tip, as written.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? m_model->cellText(index.row(), index.column()) : QString();
        const int room = index.isValid() ? columnWidth(index.column()) - 8 : 0;
        if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(), ShownText::ToolTip(text), viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}
