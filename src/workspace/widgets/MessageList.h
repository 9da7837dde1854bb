#pragma once

#include "MessageListModel.h"

#include <QListView>

#include <memory>

// The messages list of the lower panel. The lines live in a MessageListModel.
class MessageList : public QListView
{
    Q_OBJECT
public:
    explicit MessageList(QWidget *parent = nullptr);
    ~MessageList() override;

    MessageListModel *Model() const { return m_model.get(); }

    int count() const { return m_model->rowCount(); }
    void clear() { m_model->clear(); }
    void addItem(const QString &text) { m_model->appendLine(text); }
    // The whole text of a line; empty outside the list.
    QString text(int row) const { return m_model->lineText(row); }
    // The row of the current (clicked) line; -1 when none.
    int currentRow() const;

private:
    std::unique_ptr<MessageListModel> m_model;
};
