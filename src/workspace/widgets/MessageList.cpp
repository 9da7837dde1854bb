/*
 * A read-only, single-selection list view that owns its MessageListModel; the destructor detaches
 * the model first, so the view never holds a model already destroyed.
 */
#include "MessageList.h"

MessageList::MessageList(QWidget *parent)
    : QListView(parent)
    , m_model(std::make_unique<MessageListModel>())
{
    setModel(m_model.get());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setWordWrap(false);
}

MessageList::~MessageList()
{
    setModel(nullptr);
}

int MessageList::currentRow() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}
