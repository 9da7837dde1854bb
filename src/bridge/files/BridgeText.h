#pragma once

#include <QString>

// Text helpers for the exchange files.
namespace BridgeText {

// Escapes text for XML character data: "&", "<" and ">" become entity references,
// so a product name such as "Salt & Pepper <1kg>" reaches the reader as itself; a
// carriage return becomes "&#13;", which a reader keeps as itself (a line feed and a
// tab stay as they are). Characters that XML 1.0 cannot carry at all (U+0000 to
// U+001F but tab, line feed and carriage return; U+FFFE, U+FFFF; a surrogate
// without its other half, as an .xls string may hold) are left out, so the file
// stays well-formed and every other character arrives.
QString xmlEscape(const QString &text);
// Appends xmlEscape(text) to out.
void appendXmlEscaped(QString &out, QStringView text);
// Whether xmlEscape changes text (false: it is written as it is).
bool needsXmlEscape(QStringView text);

// Escapes text for the inside of an AppleScript string literal (between double
// quotation marks): backslash, double quotation mark, LF, CR and tab.
QString appleScriptEscape(const QString &text);

// Reads the AppleScript string literal that starts at text[from] (which must be a
// double quotation mark). On success *value holds the unescaped text and *end the
// index just past the closing quotation mark; false when the literal is not closed.
bool appleScriptLiteral(const QString &text, qsizetype from, QString *value, qsizetype *end);

// Trims leading and trailing characters up to U+0020, as the completion file
// and the status codes are compared.
QString trimControl(const QString &text);

} // namespace BridgeText
