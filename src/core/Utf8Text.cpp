#include "Utf8Text.h"

QString Utf8Text(std::string_view bytes)
{
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (!bytes.starts_with(kMark))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // The marks at the start are put back by hand, the rest decoded as usual.
    qsizetype marks = 0;
    while (bytes.starts_with(kMark)) {
        bytes.remove_prefix(kMark.size());
        ++marks;
    }
    QString text(marks, QChar(0xFEFF));
    text += QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return text;
}
