#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Splits text at every occurrence of separator into target (cleared first).
// An empty text gives an empty list; otherwise n separators give n + 1 items.
void Split(const QString &text, QChar separator, QStringList &target);

// Appends "/" to a path that does not end with one ("" gives "/").
QString Slash(const QString &s);
// Removes one trailing "/" if present.
QString NotSlash(const QString &s);

// The value of one hexadecimal digit (either letter case), or -1.
int HexDigitValue(QChar c);
