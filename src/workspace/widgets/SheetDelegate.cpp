/*
 * Item delegate for the sheet grid. It paints selected cells and the current cell alike, with the
 * chosen selection colours, optional bold text and a dotted border. It also hands out CellEditor
 * editors and tracks the one that is open. Its event filter holds back the confirming keys while
 * the editor's text exceeds CellEditor::MaxLength.
 */
#include "SheetDelegate.h"

#include "CellEditor.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>

SheetDelegate::SheetDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

void SheetDelegate::setSelectionLayout(const QColor &background, const QColor &text, bool bold)
{
    m_background = background;
    m_text = text;
    m_bold = bold;
}

// The view's current cell counts as marked even when it lies outside the selection, so the focused
// cell looks selected too.
bool SheetDelegate::isMarked(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (option.state & QStyle::State_Selected)
        return true;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return view && view->currentIndex() == index;
}

void SheetDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!isMarked(*option, index))
        return;
    option->state |= QStyle::State_Selected;
    // The dotted border below takes the place of the style's focus frame.
    option->state &= ~QStyle::State_HasFocus;
    // Both palette groups are set, so the marked cells keep their colours when the window loses
    // the focus.
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        if (m_background.isValid())
            option->palette.setColor(group, QPalette::Highlight, m_background);
        if (m_text.isValid())
            option->palette.setColor(group, QPalette::HighlightedText, m_text);
    }
    // Bold is set on every marked cell, which also turns bold off when m_bold is false.
    option->font.setBold(m_bold);
}

void SheetDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!isMarked(option, index))
        return;
    painter->save();
    QPen pen(QColor(0, 0, 0), 1.0, Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Shrinking the rectangle by one pixel keeps the pen-drawn border inside option.rect, since an
    // outlined rectangle reaches one pixel further right and down.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QWidget *SheetDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    auto *editor = new CellEditor(parent);
    editor->setFrame(false);
    connect(editor, &CellEditor::TextLimitReached, this, &SheetDelegate::textLimitReached);
    // m_editor is a QPointer, so it becomes null by itself if the editor is deleted some other way
    // than through destroyEditor.
    m_editor = editor;
    return editor;
}

void SheetDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (m_editor == editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool SheetDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const auto *editor = qobject_cast<CellEditor *>(object);
        // Returning true swallows the key, so the editor stays open with its too-long text. Other
        // keys, and shorter texts, go on to the base filter.
        if (editor && editor->text().size() > CellEditor::MaxLength
            && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            emit textTooLong(int(editor->text().size()));
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
