#include "PositionFile.h"

#include <algorithm>

namespace {

std::optional<int> integerAfterKey(const QString &line)
{
    bool ok = false;
    const int value = line.mid(2).toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

WindowPosition WindowPosition::fromLines(const QStringList &lines)
{
    WindowPosition p;
    std::optional<int> *fields[] = {&p.top, &p.left, &p.height, &p.width};
    for (int i = 0; i < 4; ++i) {
        if (i >= lines.size())
            return p;
        const std::optional<int> value = integerAfterKey(lines.at(i));
        if (!value)
            return p;
        *fields[i] = value;
    }
    if (lines.size() > 4)
        p.floating = lines.at(4).size() > 2 && lines.at(4).at(2) == QLatin1Char('1');
    if (lines.size() > 5 && lines.at(5).size() > 2) {
        const QChar c = lines.at(5).at(2);
        if (c >= QLatin1Char('1') && c <= QLatin1Char('4'))
            p.corner = c.unicode() - '0';
    }
    return p;
}

QStringList WindowPosition::toLines() const
{
    QStringList lines;
    lines << QStringLiteral("T:") + QString::number(top.value_or(0))
          << QStringLiteral("L:") + QString::number(left.value_or(0))
          << QStringLiteral("H:") + QString::number(height.value_or(0))
          << QStringLiteral("W:") + QString::number(width.value_or(0))
          << (floating.value_or(false) ? QStringLiteral("F:1") : QStringLiteral("F:0"));
    if (corner && *corner >= 1 && *corner <= 4)
        lines << QStringLiteral("P:") + QString::number(*corner);
    return lines;
}

QRect WindowPosition::placed(const QRect &current, const QList<QRect> &screens) const
{
    // In 64 bits: a stored 2147483647 must not wrap around.
    qint64 x = left.value_or(current.x());
    qint64 y = top.value_or(current.y());
    qint64 w = width.value_or(current.width());
    qint64 h = height.value_or(current.height());
    if (screens.isEmpty())
        return current;
    const auto overlap = [&](const QRect &s) {
        const qint64 across = std::min<qint64>(x + w, qint64(s.x()) + s.width()) - std::max<qint64>(x, s.x());
        const qint64 down = std::min<qint64>(y + h, qint64(s.y()) + s.height()) - std::max<qint64>(y, s.y());
        return across > 0 && down > 0 ? across * down : 0;
    };
    QRect screen = screens.first();
    qint64 best = 0;
    for (const QRect &s : screens) {
        const qint64 o = overlap(s);
        if (o > best) {
            best = o;
            screen = s;
        }
    }
    w = std::clamp<qint64>(w, 1, std::max(1, screen.width()));
    h = std::clamp<qint64>(h, 1, std::max(1, screen.height()));
    x = std::clamp<qint64>(x, screen.x(), qint64(screen.x()) + screen.width() - w);
    y = std::clamp<qint64>(y, screen.y(), qint64(screen.y()) + screen.height() - h);
    return QRect(int(x), int(y), int(w), int(h));
}
