#include "FloatingPanel.h"

QPoint FloatingPanelPosition(FloatingCorner corner, const QRect &grid, const QSize &panel, const QPoint &current)
{
    const int left = grid.x() + 30;
    const int right = grid.x() + grid.width() - panel.width() - 30;
    const int top = grid.y() + 100;
    const int bottom = grid.y() + grid.height() - panel.height() + 30;
    switch (corner) {
    case FloatingCorner::LeftUp:
        return {left, top};
    case FloatingCorner::RightUp:
        return {right, top};
    case FloatingCorner::LeftDown:
        return {left, bottom};
    case FloatingCorner::RightDown:
        return {right, bottom};
    case FloatingCorner::None:
        break;
    }
    return current;
}
