#include "PositionFile.h"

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
