#include "Universal.h"

void Split(const QString &text, QChar separator, QStringList &target)
{
    target.clear();
    if (text.isEmpty())
        return;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            break;
        target.append(text.mid(start, at - start));
        start = at + 1;
    }
    target.append(text.mid(start));
}

QString Slash(const QString &s)
{
    if (s.endsWith(QLatin1Char('/')))
        return s;
    return s + QLatin1Char('/');
}

QString NotSlash(const QString &s)
{
    if (s.endsWith(QLatin1Char('/')))
        return s.left(s.size() - 1);
    return s;
}

QString ClipForMessage(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // A surrogate pair is not split.
    const qsizetype keep = limit > 0 && text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    return text.left(keep) + QStringLiteral("...");
}
