#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The corner of the sheet grid over which the floating picture preview hangs.
enum class FloatingCorner { None, LeftUp, RightUp, LeftDown, RightDown };

// Where the floating preview of size panel goes for a corner, given the grid's
// position and size (in the coordinates of the grid's own parent, which the panel
// shares the origin of): 30 in from the left or right edge, 100 down from the top
// or 30 past the bottom. With no corner chosen the panel keeps current.
QPoint FloatingPanelPosition(FloatingCorner corner, const QRect &grid, const QSize &panel, const QPoint &current);

// The shadow drawn behind the panel: offset (5, 10).
inline QPoint FloatingShadowPosition(const QPoint &panel)
{
    return panel + QPoint(5, 10);
}
