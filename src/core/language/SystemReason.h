#pragma once

#include "ProgramText.h"

#include <QString>

class QFileDevice;

// The reason the operating system gives for a failure (an errno value), told in
// the interface's language: the system's own translation where it has one for
// that language, otherwise the program's own wording for the common reasons, and
// the system's English text for the rest.
QString SystemErrorText(int errnum, ProgramTextLanguage language);
QString SystemErrorText(int errnum);

// The program's own wording of a common reason, or an empty text for a reason it
// has no wording of.
QString OwnSystemErrorText(int errnum, ProgramTextLanguage language);

// The errno value behind the reason Qt gave for a failed file operation
// (QFileDevice::errorString() of an open, read or write): Qt writes it from the
// system's reason; 0 when the text is a sentence of Qt's own.
int ErrnoOfQtReason(const QString &qtReason);

// Why the file device failed, in the interface's language.
QString FileErrorText(const QFileDevice &file);
// The same for a reason Qt gave as text only: the system's reason in the
// interface's language, Qt's own text when it is none.
QString DeviceErrorText(const QString &qtReason);
