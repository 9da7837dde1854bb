#include "BridgeText.h"

#include <algorithm>

namespace BridgeText {

namespace {

// Characters that XML character data cannot hold as they are: markup, the carriage
// return (a reader turns it into a line feed) and every character XML 1.0 does not
// allow. A surrogate is looked at here and its pairing checked in the slow path.
inline bool needsXmlCare(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return u != u'\t' && u != u'\n';
    if (u < 0xD800)
        return u == u'&' || u == u'<' || u == u'>';
    return u <= 0xDFFF || u >= 0xFFFE;
}

} // namespace

QString xmlEscape(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), needsXmlCare))
        return text; // shared, no copy
    QString out;
    out.reserve(text.size() + 8);
    appendXmlEscaped(out, text);
    return out;
}

bool needsXmlEscape(QStringView text)
{
    // Called for every line of a long command file: the test is inlined.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u <= u'>' || u >= 0xD800) && needsXmlCare(c))
            return true;
    }
    return false;
}

void appendXmlEscaped(QString &out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The run of characters written as they are, in one go.
        const auto plainEnd = std::find_if(text.cbegin() + i, text.cend(), needsXmlCare);
        out.append(QStringView(text.cbegin() + i, plainEnd));
        i = plainEnd - text.cbegin();
        if (i == n)
            break;
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        default:
            // A whole surrogate pair is a character like any other; a lone half,
            // U+FFFE, U+FFFF and the other control characters are left out.
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            break;
        }
    }
}

QString appleScriptEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

bool appleScriptLiteral(const QString &text, qsizetype from, QString *value, qsizetype *end)
{
    if (from < 0 || from >= text.size() || text.at(from) != QLatin1Char('"'))
        return false;
    QString out;
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            if (value)
                *value = out;
            if (end)
                *end = i + 1;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar e = text.at(++i);
            switch (e.unicode()) {
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            default: out += e; // \\ and \" and anything else: the character itself
            }
            continue;
        }
        out += c;
    }
    return false;
}

QString trimControl(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace BridgeText
