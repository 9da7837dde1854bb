#pragma once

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
};
