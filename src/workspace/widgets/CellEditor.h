#pragma once

#include <QLineEdit>

// The editor of a grid cell. Every navigation key (Home, End, Page Up, Page Down and
// the arrows, with Ctrl or Shift too) moves the cursor inside the text and never
// reaches the grid, so an edit never ends into another cell: the arrows up, Page Up
// and Ctrl+Home go to the start of the text, down, Page Down and Ctrl+End to its end.
// A cell holds at most MaxLength characters. The editor holds up to MaxHeld, so that a
// text pasted into it stays there whole, to be shortened (the grid refuses to
// confirm a longer one); whatever way text comes in (typed, pasted by key, by the
// context menu or the middle button, dropped, or composed by an input method), an
// insertion that would go past MaxHeld is refused whole and TextLimitReached says so.
class CellEditor : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 32767;
    static constexpr int MaxHeld = 2 * MaxLength;

    explicit CellEditor(QWidget *parent = nullptr);

signals:
    // Characters typed or pasted were refused: the text would have grown past MaxHeld.
    void TextLimitReached();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool isNavigation(int key);
};
