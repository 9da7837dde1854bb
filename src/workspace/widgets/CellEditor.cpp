#include "CellEditor.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {

// The limit is kept by a validator rather than by the line edit's own maximum length,
// which cuts in silence: every insertion passes the validator, which cuts what came
// in past the limit and tells the editor.
class CellTextLimit : public QValidator
{
public:
    explicit CellTextLimit(CellEditor *editor)
        : QValidator(editor)
        , m_editor(editor)
    { }

    State validate(QString &input, int &pos) const override
    {
        if (CellEditor::CutToLimit(input, pos))
            Q_EMIT m_editor->TextLimitReached();
        return Acceptable;
    }

private:
    CellEditor *m_editor;
};

} // namespace

CellEditor::CellEditor(QWidget *parent)
    : QLineEdit(parent)
{
    // Room for any text that reaches the validator past the limit, bounded so that a
    // huge paste does not pass whole through the line edit (it keeps a step of undo
    // for every character); what is longer still is past the limit and said so.
    setMaxLength(2 * MaxLength);
    setValidator(new CellTextLimit(this));
}

bool CellEditor::CutToLimit(QString &text, int &pos)
{
    if (text.size() <= MaxLength)
        return false;
    const qsizetype excess = text.size() - MaxLength;
    const qsizetype end = std::clamp<qsizetype>(pos, excess, text.size());
    qsizetype start = end - excess;
    // The characters kept on either side of the cut must not be half a pair.
    qsizetype count = excess;
    if (start > 0 && text.at(start - 1).isHighSurrogate() && text.at(start).isLowSurrogate()) {
        --start;
        ++count;
    }
    if (start + count < text.size() && text.at(start + count).isLowSurrogate()
        && text.at(start + count - 1).isHighSurrogate()) {
        ++count;
    }
    text.remove(start, count);
    pos = int(start);
    return true;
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
