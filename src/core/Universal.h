#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// Splits text at every occurrence of separator into target (cleared first).
// An empty text gives an empty list; otherwise n separators give n + 1 items.
void Split(const QString &text, QChar separator, QStringList &target);

// Appends "/" to a path that does not end with one ("" gives "/").
QString Slash(const QString &s);
// Removes one trailing "/" if present.
QString NotSlash(const QString &s);

#include "MessageValue.h"

// A text (a file path, a name) shown as a menu item's or a tab's caption as it stands
// (ShownText::Caption).
inline QString PlainCaption(const QString &text)
{
    return ShownText::Caption(text);
}

// Whether a field name of a project (the unique-code column, the grouping column,
// one of the image columns) names no column: an empty or blank name never stands
// for a column whose title is empty too.
bool NamesNoColumn(QStringView fieldName);

// The text of s after the first occurrence of startMarker, up to (not including)
// the first occurrence of endMarker after it; empty when endMarker does not follow.
// When startMarker does not occur, the text is taken from index
// startMarker.size() - 1 on (the first startMarker.size() - 1 characters are
// skipped), as the routine has always done: callers rely on it.
QString ExtractBetween(QStringView s, QStringView startMarker, QStringView endMarker);
// The same text as a view into s, with no copy; a null view where ExtractBetween
// gives a null string.
QStringView ExtractBetweenView(QStringView s, QStringView startMarker, QStringView endMarker);

// The value of one hexadecimal digit (either letter case), or -1.
int HexDigitValue(QChar c);
