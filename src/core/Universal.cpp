#include "Universal.h"

#include <algorithm>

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

bool NamesNoColumn(QStringView fieldName)
{
    return fieldName.trimmed().isEmpty();
}

namespace {

// Where needle first occurs in s (0 for an empty needle), or -1. The markers
// searched for are a few characters long in texts of a few dozen: a plain scan
// for the first character beats the general search, which hashes every window.
qsizetype FindShort(QStringView s, QStringView needle)
{
    const qsizetype m = needle.size();
    if (m == 0)
        return 0;
    const qsizetype last = s.size() - m;
    const char16_t *h = s.utf16();
    const char16_t *n = needle.utf16();
    const char16_t first = n[0];
    for (qsizetype i = 0; i <= last; ++i) {
        if (h[i] == first && std::equal(n + 1, n + m, h + i + 1))
            return i;
    }
    return -1;
}

} // namespace

QString ExtractBetween(QStringView s, QStringView startMarker, QStringView endMarker)
{
    return ExtractBetweenView(s, startMarker, endMarker).toString();
}

QStringView ExtractBetweenView(QStringView s, QStringView startMarker, QStringView endMarker)
{
    const qsizetype at = FindShort(s, startMarker);
    const qsizetype from = at < 0 ? startMarker.size() - 1 : at + startMarker.size();
    const QStringView rest = s.mid(qBound<qsizetype>(0, from, s.size()));
    const qsizetype end = FindShort(rest, endMarker);
    return end < 0 ? QStringView() : rest.left(end);
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}
