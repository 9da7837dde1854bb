#include "PlatformInteger.h"

#include "Universal.h"

#include <QtGlobal>

std::optional<int> ParsePlatformInteger(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;

    quint64 magnitude = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigitValue(text[i]);
            if (d < 0)
                return std::nullopt;
            magnitude = magnitude * 16 + quint64(d);
            if (magnitude > 0xFFFFFFFFull)
                return std::nullopt;
        }
        const qint32 pattern = qint32(quint32(magnitude));
        // Two's complement negation, wrapping like the 32-bit arithmetic it mirrors.
        return negative ? qint32(0u - quint32(pattern)) : pattern;
    }

    const quint64 limit = negative ? 2147483648ull : 2147483647ull;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + quint64(c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return negative ? int(-qint64(magnitude)) : int(magnitude);
}
