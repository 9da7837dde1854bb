/*
 * Reads text as three-character decimal groups and subtracts the key and each group's 1-based
 * position to recover one character per group.
 */
#include "Scramble.h"

QString Descramble(qint32 key, const QString &text)
{
    QString result;
    const qsizetype groups = text.size() / 3;
    result.reserve(groups);
    for (qsizetype i = 1; i <= groups; ++i) {
        bool ok = false;
        const qint64 value = text.mid(3 * (i - 1), 3).toLongLong(&ok, 10);
        if (!ok)
            throw ScrambleError("'" + text.mid(3 * (i - 1), 3).toStdString() + "' is not a valid integer value");
        // Group "105" at i = 1 with key 2 gives 105 - 2 - 1 = 102.
        const qint64 plain = value - key - i;
        result.append(QChar(static_cast<char16_t>(static_cast<quint64>(plain) & 0xFFFFu)));
    }
    return result;
}
