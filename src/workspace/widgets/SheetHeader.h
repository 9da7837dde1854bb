#pragma once

#include <QHeaderView>

#include <functional>

// The titles row of a sheet grid: the horizontal header, with a grip of
// GripMargin pixels on each side of a column border, and a section shown as
// selected also when the selection holds only its title cell.
class SheetHeader : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int GripMargin = 6;

    explicit SheetHeader(QWidget *parent = nullptr);

    // Asked for each section: is the title cell of this column selected?
    void setTitleSelected(std::function<bool(int section)> test) { m_titleSelected = std::move(test); }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    std::function<bool(int section)> m_titleSelected;
};
