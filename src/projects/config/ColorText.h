#pragma once

#include <QString>
#include <QtGlobal>

// The text form of a 32-bit ARGB colour in the preferences and colour-scheme files:
// a capitalised CSS colour keyword at full opacity ("Black", "Aliceblue"), "Null" for
// 0, else "#" and eight upper-case hexadecimal digits, alpha first.
namespace ColorText {

QString toText(quint32 argb);
// Reads a colour text; false when it is neither a colour name nor a number.
bool fromText(const QString &text, quint32 *argb);

} // namespace ColorText
