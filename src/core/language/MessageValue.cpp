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

QString HtmlText(const QString &plainText)
{
    // Quotes need no escaping between tags: they stay as they are written.
    QString html;
    html.reserve(plainText.size() + plainText.size() / 8);
    for (const QChar c : plainText) {
        if (c == u'<')
            html += QStringLiteral("&lt;");
        else if (c == u'>')
            html += QStringLiteral("&gt;");
        else if (c == u'&')
            html += QStringLiteral("&amp;");
        else
            html += c;
    }
    return html;
}
