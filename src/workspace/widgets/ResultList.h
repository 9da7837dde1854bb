#pragma once

#include "ResultListModel.h"

#include <QTableView>

#include <memory>

// A list of found cells on the lower panel (the search hits, the cells the layout
// program's selection was found in): seven columns, one row per cell, whole-row
// selection. The rows live in a ResultListModel. Every column is as wide as its
// texts need (the form's width at least) and the file column takes the width the
// others leave; where the list has no room, the widest texts give way first and a
// cut text shows whole in its tool tip.
class ResultList : public QTableView
{
    Q_OBJECT
public:
    explicit ResultList(QWidget *parent = nullptr);
    ~ResultList() override;

    ResultListModel *Model() const { return m_model.get(); }

    int rowCount() const { return m_model->rowCount(); }
    void clear() { m_model->clear(); }
    void addRow(const ResultRow &row) { m_model->appendRow(row); }
    // The text of a cell; empty outside the list.
    QString text(int row, int column) const { return m_model->cellText(row, column); }
    void setHeaderLabels(const QStringList &labels) { m_model->setHeaderLabels(labels); }
    // Selects a row and scrolls it into view.
    void SelectRow(int row);

signals:
    // The user clicked a cell of row.
    void CellClick(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void FitColumns();

    std::unique_ptr<ResultListModel> m_model;
};
