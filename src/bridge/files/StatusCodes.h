#pragma once

#include <QString>
#include <QStringList>

// The status codes the tag script writes into "QVTag.done" when it fails, and the
// interface text of each.
namespace StatusCodes {

inline QString noSelection() { return QStringLiteral("001"); }
inline QString noActiveDocument() { return QStringLiteral("002"); }
inline QString inputFileError() { return QStringLiteral("003"); }
inline QString tagNotPresent() { return QStringLiteral("004"); }
inline QString unexpectedTagType() { return QStringLiteral("005"); }
inline QString selectionNotTagged() { return QStringLiteral("011"); }
inline QString selectionNeedsMedia() { return QStringLiteral("012"); }
inline QString tableSelectionError() { return QStringLiteral("013"); }
inline QString removeNeedsOneObject() { return QStringLiteral("014"); }
inline QString imageNotFound() { return QStringLiteral("021"); }
inline QString imageNotInserted() { return QStringLiteral("022"); }
inline QString fontStyleNotFound() { return QStringLiteral("031"); }
inline QString charStyleError() { return QStringLiteral("032"); }

// Every code, in table order.
QStringList all();
// The UIText slot of a code (416 to 428); -1 for any other text. The code is
// compared exactly: "1" and "01" are not codes.
int uiTextSlot(const QString &code);
// The text shown for a completion line: the interface text of a known code, else
// the line itself.
QString messageText(const QString &line);

} // namespace StatusCodes
