#include "ShownText.h"

namespace ShownText {

QString Html(QStringView text)
{
    QString html;
    html.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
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

QString Caption(QStringView text)
{
    return text.toString().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString WindowTitle(QStringView text)
{
    return text.toString().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString ToolTip(QStringView text)
{
    if (text.isEmpty())
        return {};
    // A paragraph tag makes the tool tip rich text whatever the text looks like;
    // pre-wrap keeps line breaks and blanks and still wraps a very long line.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + Html(text) + QStringLiteral("</p>");
}

} // namespace ShownText
