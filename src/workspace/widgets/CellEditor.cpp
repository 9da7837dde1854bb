#include "CellEditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

CellEditor::CellEditor(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(MaxLength);
}

bool CellEditor::isNavigation(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool CellEditor::event(QEvent *event)
{
    // A navigation key with Ctrl is the editor's, not a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && isNavigation(static_cast<QKeyEvent *>(event)->key())) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CellEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (isNavigation(key)) {
        const bool select = event->modifiers() & Qt::ShiftModifier;
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (key == Qt::Key_Up || key == Qt::Key_PageUp || (ctrl && key == Qt::Key_Home))
            home(select);
        else if (key == Qt::Key_Down || key == Qt::Key_PageDown || (ctrl && key == Qt::Key_End))
            end(select);
        else
            QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    // How long the text would grow: typed characters, or the clipboard's text.
    qsizetype inserted = 0;
    if (event->matches(QKeySequence::Paste))
        inserted = QGuiApplication::clipboard()->text().size();
    else if (!event->text().isEmpty() && event->text().at(0).isPrint()
             && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        inserted = event->text().size();
    const qsizetype room = maxLength() - (text().size() - selectedText().size());
    QLineEdit::keyPressEvent(event);
    if (inserted > room && !isReadOnly())
        emit TextLimitReached();
}
