#pragma once

#include <vector>

// How a width is shared among parts that each show a text side by side (the
// sections of the status line, the columns of a list): every part gets the width
// its text needs whenever all fit, so that what the user reads is whole. When they
// do not fit, the parts that may give way are cut down from the widest first:
// short texts (a coordinate, a number, a file name) stay whole and only the longest
// ones are shortened, each to no less than its minimum.
struct WidthNeed
{
    int needed = 0;     // the width that shows the part's text whole
    int minimum = 0;    // the least it is given when there is no room
    bool yields = true; // whether it may be given less than it needs
};

// The widths of parts, in order, within room. What is left over when all fit goes
// to the part fill (none when fill is outside parts). When even the minimums do not
// fit, every yielding part gets its minimum and the sum exceeds room.
std::vector<int> ShareWidth(const std::vector<WidthNeed> &parts, int room, int fill = -1);
