#include "QNMessage.h"

#include "TestHooks.h"

#include <QMessageBox>

// First form: a plain box; the program's own message window replaces it.
int QNMessage(const QString &title, const QString &text, int kind, int focus)
{
    Q_UNUSED(focus);
    if (kind < mkInfo || kind > mkHintDontShow)
        return ansOk;
    int answer = ansOk;
    if (!TestHooks::takeMessageAnswer(&answer)) {
        QMessageBox box;
        box.setWindowTitle(title);
        box.setTextFormat(Qt::RichText);
        box.setText(text);
        if (kind == mkYesNo)
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        else if (kind == mkYesNoCancel)
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const int r = box.exec();
        answer = r == QMessageBox::Yes ? ansYes : r == QMessageBox::No ? ansNo : r == QMessageBox::Cancel ? ansCancel : ansOk;
    }
    TestHooks::recordMessage({title, text, kind, answer});
    return answer;
}

void SystemMessage(const QString &text)
{
    int answer = ansOk;
    if (!TestHooks::takeMessageAnswer(&answer))
        QMessageBox::information(nullptr, QString(), text);
    TestHooks::recordMessage({QString(), text, 0, answer});
}
