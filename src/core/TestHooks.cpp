/*
 * Holds process-wide queues of canned answers for message boxes, file dialogs, input boxes and
 * other dialogs, plus a log of shown messages. Each take function removes the oldest queued
 * answer, first in first out, and returns false when its queue is empty, so the caller shows the
 * real dialog. clear() resets every queue, the log and the auto-answer between tests.
 */
#include "TestHooks.h"

namespace TestHooks {

namespace {
QQueue<int> s_answers;
QQueue<QString> s_fileNames;
QQueue<QString> s_inputs;
QQueue<DialogAnswer> s_dialogs;
QList<ShownMessage> s_shown;
int s_autoAnswer = 0;
} // namespace

void setAutoAnswer(int answer)
{
    s_autoAnswer = answer;
}

void queueMessageAnswer(int answer)
{
    s_answers.enqueue(answer);
}

bool takeMessageAnswer(int *answer)
{
    // An empty queue falls back to the auto-answer; 0 means none, so false is returned.
    if (s_answers.isEmpty()) {
        if (s_autoAnswer == 0)
            return false;
        *answer = s_autoAnswer;
        return true;
    }
    *answer = s_answers.dequeue();
    return true;
}

void recordMessage(const ShownMessage &message)
{
    s_shown.append(message);
}

QList<ShownMessage> &shownMessages()
{
    return s_shown;
}

void queueFileName(const QString &name)
{
    s_fileNames.enqueue(name);
}

bool takeFileName(QString *name)
{
    if (s_fileNames.isEmpty())
        return false;
    *name = s_fileNames.dequeue();
    return true;
}

void queueInput(const QString &text)
{
    s_inputs.enqueue(text);
}

bool takeInput(QString *text)
{
    if (s_inputs.isEmpty())
        return false;
    *text = s_inputs.dequeue();
    return true;
}

void queueDialog(const DialogAnswer &answer)
{
    s_dialogs.enqueue(answer);
}

bool takeDialog(DialogAnswer *answer)
{
    if (s_dialogs.isEmpty())
        return false;
    *answer = s_dialogs.dequeue();
    return true;
}

// The shown-message log and the auto-answer are not counted here.
bool pending()
{
    return !s_answers.isEmpty() || !s_fileNames.isEmpty() || !s_inputs.isEmpty() || !s_dialogs.isEmpty();
}

void clear()
{
    s_answers.clear();
    s_fileNames.clear();
    s_inputs.clear();
    s_dialogs.clear();
    s_shown.clear();
    s_autoAnswer = 0;
}

} // namespace TestHooks
