#pragma once

#include <QLineEdit>

// The editor of a grid cell. Every navigation key (Home, End, Page Up, Page Down and
// the arrows, with Ctrl or Shift too) moves the cursor inside the text and never
// reaches the grid, so an edit never ends into another cell: the arrows up, Page Up
// and Ctrl+Home go to the start of the text, down, Page Down and Ctrl+End to its end.
// It holds at most MaxLength characters, the most a workbook cell holds; typing or
// pasting past that emits TextLimitReached.
class CellEditor : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 32767;

    explicit CellEditor(QWidget *parent = nullptr);

signals:
    // Characters typed or pasted were left out: the text is at its limit.
    void TextLimitReached();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static bool isNavigation(int key);
};
