#include "MessageValue.h"

QString ClipForMessage(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // A surrogate pair is not split.
    const qsizetype keep = limit > 0 && text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    return text.left(keep) + QStringLiteral("...");
}

QString HtmlValue(const QString &text, qsizetype limit)
{
    return HtmlText(ClipForMessage(text, limit));
}

QString ClipMessageValue(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    QString kept = ClipForMessage(text, limit);
    kept.chop(3);
    const qsizetype amp = kept.lastIndexOf(u'&');
    if (amp >= 0 && kept.indexOf(u';', amp) < 0 && kept.size() - amp <= 8)
        kept.truncate(amp);
    return kept + QStringLiteral("...");
}
