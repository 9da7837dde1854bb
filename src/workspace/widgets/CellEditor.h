#pragma once

#include <QLineEdit>

// The editor of a grid cell. Every navigation key (Home, End, Page Up, Page Down and
// the arrows, with Ctrl or Shift too) moves the cursor inside the text and never
// reaches the grid, so an edit never ends into another cell: the arrows up, Page Up
// and Ctrl+Home go to the start of the text, down, Page Down and Ctrl+End to its end.
// It holds at most MaxLength characters, the most a workbook cell holds. Whatever
// way text comes in (typed, pasted by key, by the context menu or the middle button,
// dropped, or composed by an input method) the part past the limit is left out and
// TextLimitReached says so.
class CellEditor : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 32767;

    explicit CellEditor(QWidget *parent = nullptr);

    // Cuts text to MaxLength characters by leaving out those just before pos (the
    // cursor after an insertion: the end of what came in), never half of a
    // surrogate pair; pos follows. False when nothing had to be cut.
    static bool CutToLimit(QString &text, int &pos);

signals:
    // Characters typed or pasted were left out: the text is at its limit.
    void TextLimitReached();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool isNavigation(int key);
};
