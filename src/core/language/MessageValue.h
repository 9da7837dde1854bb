#pragma once

#include "ShownText.h"

#include <QString>

// A value shown in a message: at most limit characters, then "..." when it was
// longer (a name of megabytes must not reach a message box whole).
QString ClipForMessage(const QString &text, qsizetype limit = 100);

// The limit for a path and for any value put into one of the program's or the
// workbook engine's messages.
constexpr qsizetype MessagePathLimit = 400;

// A value (a name, a path, a cell's text) put into a message shown as rich text:
// cut as ClipForMessage cuts it and escaped, so that "<u>" or "&lt;" show as they
// are written.
QString HtmlValue(const QString &text, qsizetype limit = 100);

// ClipForMessage for a value that may be a rich-text fragment already: the cut
// does not fall inside a character entity ("&lt;").
QString ClipMessageValue(const QString &text, qsizetype limit = MessagePathLimit);

// A whole message in plain text put into rich text: escaped, every value in it as
// it is written (ShownText::Html).
inline QString HtmlText(const QString &plainText)
{
    return ShownText::Html(plainText);
}
