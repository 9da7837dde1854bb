#include "QNMessage.h"

#include "Language.h"

#include "TestHooks.h"
#include "TfrmQNMessage.h"
#include "ShownText.h"

#include <QCheckBox>
#include <QMessageBox>

#include <memory>

int QNMessage(const QString &title, const QString &text, int kind, int focus)
{
    std::unique_ptr<TfrmQNMessage> own;
    TfrmQNMessage *form = frmQNMessage;
    if (!form) {
        own = std::make_unique<TfrmQNMessage>();
        form = own.get();
    }
    if (!form->Prepare(title, text, kind, focus))
        return ansOk;
    int answer = ansOk;
    if (!TestHooks::takeMessageAnswer(&answer)) {
        const int result = form->exec();
        answer = TfrmQNMessage::AnswerFor(kind, result, form->cbDimentica->isChecked());
    }
    TestHooks::recordMessage({title, text, kind, answer});
    return answer;
}

int QNErrorMessage(const QString &plainText)
{
    return QNMessage(UIText[250], QStringLiteral("<br><br>") + ShownText::Html(plainText), mkError, mfCancel);
}

void SystemMessage(const QString &text)
{
    int answer = ansOk;
    if (!TestHooks::takeMessageAnswer(&answer)) {
        QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
    }
    TestHooks::recordMessage({QString(), text, 0, answer});
}

QString SystemMessageYN(const QString &text, bool withCancel)
{
    int answer = 0;
    if (!TestHooks::takeMessageAnswer(&answer)) {
        QMessageBox box(QMessageBox::Question, QString(), text,
                        withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                   : QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        const int r = box.exec();
        answer = r == QMessageBox::Yes ? ansYes : r == QMessageBox::No ? ansNo : r == QMessageBox::Cancel ? ansCancel : 0;
    }
    TestHooks::recordMessage({QString(), text, 0, answer});
    if (answer == ansYes)
        return QStringLiteral("Y");
    if (answer == ansNo)
        return QStringLiteral("N");
    if (answer == ansCancel && withCancel)
        return QStringLiteral("C");
    return QString();
}
