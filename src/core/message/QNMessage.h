#pragma once

#include <QString>

class QWidget;

// Kinds, focus codes and answers of the program's message box.
enum MessageKind : int {
    mkInfo = 101,
    mkInfoDontShow = 102,
    mkError = 103,
    mkWarning = 104,
    mkYesNo = 105,
    mkYesNoCancel = 106,
    mkHintDontShow = 107,
};

enum MessageFocus : int {
    mfCancel = 301,
    mfYes = 302,
    mfNo = 303,
    mfDefault = 304,
};

enum MessageAnswer : int {
    ansOk = 201,
    ansCancel = 202,
    ansYes = 203,
    ansNo = 204,
};

// Shows the program's message box modally and returns its MessageAnswer. The text is
// an HTML fragment (<b>, </b>, <br>). Tests answer it through TestHooks.
int QNMessage(const QString &title, const QString &text, int kind, int focus = mfDefault);

// The error box of a failure described in plain text (a file that could not be
// read or written): title "System error", the text below two line breaks.
int QNErrorMessage(const QString &plainText);

// The platform's own information dialog.
void SystemMessage(const QString &text);
// The platform's confirmation dialog: "Y", "N", "C" (with Cancel) or "" for any
// other ending.
QString SystemMessageYN(const QString &text, bool withCancel = false);
