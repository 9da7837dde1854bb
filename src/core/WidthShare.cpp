#include "WidthShare.h"

#include <algorithm>

namespace {

// The width of part p under the cap: a yielding part at most cap, never below its
// minimum; any other part what it needs.
int CappedWidth(const WidthNeed &p, int cap)
{
    if (!p.yields)
        return p.needed;
    return std::max(p.minimum, std::min(p.needed, cap));
}

long long SumUnder(const std::vector<WidthNeed> &parts, int cap)
{
    long long sum = 0;
    for (const WidthNeed &p : parts)
        sum += CappedWidth(p, cap);
    return sum;
}

} // namespace

std::vector<int> ShareWidth(const std::vector<WidthNeed> &parts, int room, int fill)
{
    std::vector<int> widths;
    widths.reserve(parts.size());
    long long total = 0;
    int widest = 0;
    for (const WidthNeed &p : parts) {
        total += p.needed;
        widest = std::max(widest, p.needed);
    }
    if (total <= room) {
        for (const WidthNeed &p : parts)
            widths.push_back(p.needed);
        if (fill >= 0 && size_t(fill) < widths.size())
            widths[size_t(fill)] += int(room - total);
        return widths;
    }
    // The largest cap under which everything fits: the widest parts give way first.
    int low = 0;
    int high = widest;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (SumUnder(parts, mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    for (const WidthNeed &p : parts)
        widths.push_back(CappedWidth(p, low));
    // What the cap leaves over (it moves in whole pixels over several parts) goes to
    // the parts still cut, in order, a pixel each.
    long long left = room - SumUnder(parts, low);
    for (size_t i = 0; i < parts.size() && left > 0; ++i) {
        if (parts[i].yields && widths[i] < parts[i].needed) {
            ++widths[i];
            --left;
        }
    }
    return widths;
}
