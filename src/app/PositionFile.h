#pragma once

#include <QList>
#include <QRect>
#include <QStringList>

#include <optional>

// The window file "Position.cfg": top, left, height, width, the floating-preview box
// and the corner of the floating preview, taken by line position (the key letters
// are not looked at).
struct WindowPosition
{
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> height;
    std::optional<int> width;
    std::optional<bool> floating;
    std::optional<int> corner; // 1 to 4

    // Reads the lines as the program always has: the value is the text after the first
    // two characters; a line 1-4 that is not an integer stops the reading there.
    static WindowPosition fromLines(const QStringList &lines);
    QStringList toLines() const;

    // The window's geometry: current with the values read put in, then fitted whole
    // onto the screen it overlaps most (the first screen when it overlaps none): no
    // larger than that screen's available area, and inside it. Any int is accepted.
    QRect placed(const QRect &current, const QList<QRect> &screens) const;
};
