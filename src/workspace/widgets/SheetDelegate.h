#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

// Paints the cells of a sheet grid: the model's colours for ordinary cells, and for
// selected and focused cells the selection layout: its fill and text colours, bold
// text on request and a dotted black border one pixel wide.
class SheetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SheetDelegate(QObject *parent = nullptr);

    // Invalid colours keep the palette's highlight colours.
    void setSelectionLayout(const QColor &background, const QColor &text, bool bold);
    QColor selectionBackground() const { return m_background; }
    QColor selectionText() const { return m_text; }
    bool selectionBold() const { return m_bold; }

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The editor of the cell being edited, or null.
    QWidget *openEditor() const { return m_editor; }
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

signals:
    // The open editor left out characters: its text is as long as a cell holds.
    void textLimitReached();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    static bool isMarked(const QStyleOptionViewItem &option, const QModelIndex &index);

    QColor m_background;
    QColor m_text;
    bool m_bold = false;
    mutable QPointer<QWidget> m_editor;
};
