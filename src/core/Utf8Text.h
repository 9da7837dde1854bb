#pragma once

#include <QString>

#include <string_view>

// UTF-8 text decoded character for character. QString::fromUtf8 drops a byte
// order mark at the start of what it decodes; inside a file, in a cell's or a
// value's text, U+FEFF is a character like any other and is kept.
QString Utf8Text(std::string_view bytes);

inline QString Utf8Text(const char *data, qsizetype size)
{
    return Utf8Text(std::string_view(data, size_t(size)));
}
