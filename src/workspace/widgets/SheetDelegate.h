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
    // The open editor refused characters: its text would have grown too long.
    void textLimitReached();
    // The user confirmed the open editor's text, length characters, longer than a
    // cell holds: the edit goes on.
    void textTooLong(int length);

protected:
    // Return, Enter and Tab confirm only a text a cell can hold; a longer one stays
    // in the open editor.
    bool eventFilter(QObject *object, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    static bool isMarked(const QStyleOptionViewItem &option, const QModelIndex &index);

    QColor m_background;
    QColor m_text;
    bool m_bold = false;
    mutable QPointer<QWidget> m_editor;
};
