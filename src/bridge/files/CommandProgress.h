#pragma once

#include <QString>

// What the status line says of a command to the layout program between its steps
// and when the user stops it, so that from its first moment to its end it says what
// it is doing, and a stopped command how far it got.
namespace CommandProgress {

// The items the layout program had reported done in its log at path, out of total:
// 0 when there is no log, never more than total.
int reportedDone(const QString &logPath, int total);

// While the tags a read run reported are awaited.
QString awaitingTagsText();

// A command the user stopped: while the tags were being read (nothing had been
// sent that changes the document), else with the items the layout program had
// reported done out of those sent.
QString stoppedText(bool whileReadingTags, int done, int total);

} // namespace CommandProgress
