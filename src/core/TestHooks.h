#pragma once

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Answers that a test queues before it acts, so that modal boxes, file dialogs and
// input boxes never block. When a queue is empty the real dialog is shown, so in
// the running program these hooks are inert.
namespace TestHooks {

struct ShownMessage
{
    QString title;
    QString text;
    int kind = 0;
    int answer = 0;
};

// Message boxes (the program's own and the platform ones): the next answers.
// An answer is the MessageAnswer code (201 OK, 202 Cancel, 203 Yes, 204 No).
void queueMessageAnswer(int answer);
bool takeMessageAnswer(int *answer);
// The answer for any message box shown while no answer is queued (0 = none: the real
// box is shown). Tests that check messages afterwards set it so nothing blocks.
void setAutoAnswer(int answer);
// Every message shown while recording is on, hooked or not.
void recordMessage(const ShownMessage &message);
QList<ShownMessage> &shownMessages();

// File and folder dialogs: the next names; an empty name cancels the dialog.
void queueFileName(const QString &name);
bool takeFileName(QString *name);

// Text input boxes: the next texts; a null QString cancels.
void queueInput(const QString &text);
bool takeInput(QString *text);

// Other modal dialogs of the program (password, project forms): the next results.
// A hooked dialog receives the next text (its input) and the accept flag.
struct DialogAnswer
{
    bool accepted = false;
    QString text;
};
void queueDialog(const DialogAnswer &answer);
bool takeDialog(DialogAnswer *answer);

// True while any queue still holds answers (tests assert all were used).
bool pending();
void clear();

} // namespace TestHooks
