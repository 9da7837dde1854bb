#include "CellEditor.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {

// The limit is kept by a validator rather than by the line edit's own maximum length,
// which cuts in silence: an insertion that would take the text past what the editor
// holds is refused whole, and the editor says so.
class CellTextLimit : public QValidator
{
public:
    explicit CellTextLimit(CellEditor *editor)
        : QValidator(editor)
        , m_editor(editor)
    { }

    State validate(QString &input, int &pos) const override
    {
        Q_UNUSED(pos);
        if (input.size() <= CellEditor::MaxHeld)
            return Acceptable;
        Q_EMIT m_editor->TextLimitReached();
        return Invalid;
    }

private:
    CellEditor *m_editor;
};

} // namespace

CellEditor::CellEditor(QWidget *parent)
    : QLineEdit(parent)
{
    // The line edit cuts an insertion to its maximum length before the validator
    // sees it: one character more than the editor holds lets the validator see
    // every insertion that does not fit, and refuse it. The bound also keeps a huge
    // paste from passing through the line edit (it keeps a step of undo for every
    // character).
    setMaxLength(MaxHeld + 1);
    setValidator(new CellTextLimit(this));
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
    QLineEdit::keyPressEvent(event);
}
