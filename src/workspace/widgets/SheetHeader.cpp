#include "SheetHeader.h"

#include <QProxyStyle>
#include <QStyleOptionHeader>

namespace {

// Widens the band around a column border in which the mouse grabs it.
class GripStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_HeaderGripMargin)
            return SheetHeader::GripMargin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

SheetHeader::SheetHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    auto *style = new GripStyle; // owned by the header through its parent
    style->setParent(this);
    setStyle(style);
    setSectionsClickable(true);
    setHighlightSections(true);
    setSectionResizeMode(QHeaderView::Interactive);
}

void SheetHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (m_titleSelected && m_titleSelected(logicalIndex))
        option->state |= QStyle::State_On;
}
