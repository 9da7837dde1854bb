#include "Language.h"
#include "QNMessage.h"
#include "TestHooks.h"
#include "TfrmQNMessage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void buttons_data();
    void buttons();
    void unknownKindShowsNothing_data();
    void unknownKindShowsNothing();
    void answers_data();
    void answers();
    void realButtonPress_data();
    void realButtonPress();
    void checkBoxResetBetweenCalls();
    void titleIsBold();
    void buttonTextsFollowLanguage();
    void hookAnswersAndRecords();

private:
    TfrmQNMessage *m_form = nullptr;
};

void TestMessage::initTestCase()
{
    LoadLanguage(QStringLiteral("EN"));
    m_form = new TfrmQNMessage;
}

using Visible = QList<bool>;

void TestMessage::buttons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("focus");
    QTest::addColumn<Visible>("shown");       // btn1, btn2, btn3, cbDimentica
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("focused");
    QTest::newRow("info") << int(mkInfo) << int(mfCancel) << Visible{true, false, false, false} << "ImageInfo" << "btn1";
    QTest::newRow("info dont show") << int(mkInfoDontShow) << int(mfCancel) << Visible{true, false, false, true} << "ImageInfo" << "btn1";
    QTest::newRow("error") << int(mkError) << int(mfCancel) << Visible{true, false, false, false} << "ImageError" << "btn1";
    QTest::newRow("warning") << int(mkWarning) << int(mfCancel) << Visible{true, false, false, false} << "ImageWarning" << "btn1";
    QTest::newRow("hint dont show") << int(mkHintDontShow) << int(mfCancel) << Visible{true, false, false, true} << "ImageHint" << "btn1";
    QTest::newRow("yes/no focus cancel") << int(mkYesNo) << int(mfCancel) << Visible{true, true, false, false} << "ImageQuestion" << "btn1";
    QTest::newRow("yes/no focus no") << int(mkYesNo) << int(mfNo) << Visible{true, true, false, false} << "ImageQuestion" << "btn1";
    QTest::newRow("yes/no focus yes") << int(mkYesNo) << int(mfYes) << Visible{true, true, false, false} << "ImageQuestion" << "btn2";
    QTest::newRow("ync focus default") << int(mkYesNoCancel) << int(mfDefault) << Visible{true, true, true, false} << "ImageQuestion" << "btn3";
    QTest::newRow("ync focus cancel") << int(mkYesNoCancel) << int(mfCancel) << Visible{true, true, true, false} << "ImageQuestion" << "btn3";
    QTest::newRow("ync focus 999") << int(mkYesNoCancel) << 999 << Visible{true, true, true, false} << "ImageQuestion" << "btn3";
    QTest::newRow("ync focus no") << int(mkYesNoCancel) << int(mfNo) << Visible{true, true, true, false} << "ImageQuestion" << "btn1";
    QTest::newRow("ync focus yes") << int(mkYesNoCancel) << int(mfYes) << Visible{true, true, true, false} << "ImageQuestion" << "btn2";
}

void TestMessage::buttons()
{
    QFETCH(int, kind);
    QFETCH(int, focus);
    QFETCH(Visible, shown);
    QFETCH(QString, icon);
    QFETCH(QString, focused);
    QVERIFY(m_form->Prepare(QStringLiteral("T"), QStringLiteral("M"), kind, focus));
    QCOMPARE(!m_form->btn1->isHidden(), shown[0]);
    QCOMPARE(!m_form->btn2->isHidden(), shown[1]);
    QCOMPARE(!m_form->btn3->isHidden(), shown[2]);
    QCOMPARE(!m_form->cbDimentica->isHidden(), shown[3]);
    for (QLabel *l : {m_form->ImageInfo, m_form->ImageError, m_form->ImageHint, m_form->ImageQuestion, m_form->ImageWarning})
        QCOMPARE(!l->isHidden(), l->objectName() == icon);
    QVERIFY(m_form->FocusedButton());
    QCOMPARE(m_form->FocusedButton()->objectName(), focused);
}

void TestMessage::unknownKindShowsNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("100") << 100;
    QTest::newRow("108") << 108;
    QTest::newRow("109") << 109;
    QTest::newRow("0") << 0;
}

void TestMessage::unknownKindShowsNothing()
{
    QFETCH(int, kind);
    TestHooks::clear();
    QCOMPARE(QNMessage(QStringLiteral("t"), QStringLiteral("m"), kind, mfDefault), int(ansOk));
    QVERIFY(TestHooks::shownMessages().isEmpty());
    QVERIFY(!m_form->isVisible());
}

void TestMessage::answers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("answer");
    const int ok = TfrmQNMessage::mrOk, yes = TfrmQNMessage::mrYes, no = TfrmQNMessage::mrNo,
              cancel = TfrmQNMessage::mrCancel, none = TfrmQNMessage::mrNone;
    QTest::newRow("info ok") << int(mkInfo) << ok << false << int(ansOk);
    QTest::newRow("error closed") << int(mkError) << none << false << int(ansOk);
    QTest::newRow("dont show ticked") << int(mkInfoDontShow) << ok << true << int(ansYes);
    QTest::newRow("dont show unticked") << int(mkInfoDontShow) << ok << false << int(ansNo);
    QTest::newRow("dont show closed") << int(mkInfoDontShow) << none << true << int(ansOk);
    QTest::newRow("hint ticked") << int(mkHintDontShow) << ok << true << int(ansYes);
    QTest::newRow("hint unticked") << int(mkHintDontShow) << ok << false << int(ansNo);
    QTest::newRow("yes/no yes") << int(mkYesNo) << yes << false << int(ansYes);
    QTest::newRow("yes/no no") << int(mkYesNo) << no << false << int(ansNo);
    QTest::newRow("yes/no closed") << int(mkYesNo) << none << false << int(ansOk);
    QTest::newRow("ync cancel") << int(mkYesNoCancel) << cancel << false << int(ansCancel);
    QTest::newRow("ync yes") << int(mkYesNoCancel) << yes << false << int(ansYes);
    QTest::newRow("ync no") << int(mkYesNoCancel) << no << false << int(ansNo);
    QTest::newRow("ync closed") << int(mkYesNoCancel) << none << false << int(ansOk);
}

void TestMessage::answers()
{
    QFETCH(int, kind);
    QFETCH(int, result);
    QFETCH(bool, ticked);
    QFETCH(int, answer);
    QCOMPARE(TfrmQNMessage::AnswerFor(kind, result, ticked), answer);
}

void TestMessage::realButtonPress_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(mkYesNo) << "btn2" << false << int(ansYes);
    QTest::newRow("no") << int(mkYesNo) << "btn1" << false << int(ansNo);
    QTest::newRow("cancel") << int(mkYesNoCancel) << "btn3" << false << int(ansCancel);
    QTest::newRow("ok ticked") << int(mkInfoDontShow) << "btn1" << true << int(ansYes);
    QTest::newRow("ok unticked") << int(mkHintDontShow) << "btn1" << false << int(ansNo);
    QTest::newRow("return on focus") << int(mkYesNo) << "return" << false << int(ansYes);
    // Escape answers with the safe choice, whatever button has the focus.
    QTest::newRow("escape, yes/no") << int(mkYesNo) << "escape" << false << int(ansNo);
    QTest::newRow("escape, yes/no/cancel") << int(mkYesNoCancel) << "escape" << false << int(ansCancel);
    QTest::newRow("escape, info") << int(mkInfo) << "escape" << false << int(ansOk);
    QTest::newRow("escape, ticked hint") << int(mkHintDontShow) << "escape" << true << int(ansOk);
}

void TestMessage::realButtonPress()
{
    QFETCH(int, kind);
    QFETCH(QString, button);
    QFETCH(bool, tick);
    QFETCH(int, answer);
    // Press the button inside the box's own modal loop.
    QTimer::singleShot(0, m_form, [&] {
        QVERIFY(m_form->isVisible());
        if (tick)
            m_form->cbDimentica->setChecked(true);
        if (button == QLatin1String("return"))
            QTest::keyClick(m_form, Qt::Key_Return);
        else if (button == QLatin1String("escape"))
            QTest::keyClick(m_form->FocusedButton(), Qt::Key_Escape);
        else
            m_form->findChild<QPushButton *>(button)->click();
    });
    QCOMPARE(QNMessage(QStringLiteral("Title"), QStringLiteral("<br><br>Text"), kind, mfYes), answer);
    QVERIFY(!m_form->isVisible());
}

void TestMessage::checkBoxResetBetweenCalls()
{
    QVERIFY(m_form->Prepare(QString(), QString(), mkInfoDontShow, mfCancel));
    m_form->cbDimentica->setChecked(true);
    QVERIFY(m_form->Prepare(QString(), QString(), mkInfoDontShow, mfCancel));
    QVERIFY(!m_form->cbDimentica->isChecked());
    QCOMPARE(m_form->cbDimentica->text(), UIText[263]);
    QVERIFY(m_form->Prepare(QString(), QString(), mkHintDontShow, mfCancel));
    QCOMPARE(m_form->cbDimentica->text(), UIText[262]);
    // A kind without the box hides it again.
    QVERIFY(m_form->Prepare(QString(), QString(), mkInfo, mfCancel));
    QVERIFY(m_form->cbDimentica->isHidden());
}

void TestMessage::titleIsBold()
{
    QVERIFY(m_form->Prepare(QString(), QStringLiteral("<br>body"), mkInfo, mfCancel));
    QCOMPARE(m_form->LabelTitle->text(), QStringLiteral("<b></b>"));
    QCOMPARE(m_form->Memo->text(), QStringLiteral("<br>body"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quindro 1"));
}

void TestMessage::buttonTextsFollowLanguage()
{
    LoadLanguage(QStringLiteral("IT"));
    m_form->Prepare(QString(), QString(), mkYesNoCancel, mfCancel);
    const QStringList it{m_form->btn1->text(), m_form->btn2->text(), m_form->btn3->text()};
    LoadLanguage(QStringLiteral("EN"));
    m_form->Prepare(QString(), QString(), mkYesNoCancel, mfCancel);
    QCOMPARE(m_form->btn1->text(), UIText[8]);
    QCOMPARE(m_form->btn2->text(), UIText[9]);
    QCOMPARE(m_form->btn3->text(), UIText[10]);
    if (!UIText[9].isEmpty()) {
        QCOMPARE(m_form->btn2->text(), QStringLiteral("Yes"));
        QCOMPARE(it.at(1), QStringLiteral("Sì"));
        QCOMPARE(it.at(2), QStringLiteral("Annulla"));
    }
}

void TestMessage::hookAnswersAndRecords()
{
    TestHooks::clear();
    TestHooks::queueMessageAnswer(ansNo);
    QCOMPARE(QNMessage(QStringLiteral("T"), QStringLiteral("M"), mkYesNo, mfYes), int(ansNo));
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QCOMPARE(TestHooks::shownMessages().first().kind, int(mkYesNo));
    TestHooks::queueMessageAnswer(0); // dismissed without Yes or No
    QCOMPARE(SystemMessageYN(QStringLiteral("q")), QString());
    TestHooks::queueMessageAnswer(ansYes);
    QCOMPARE(SystemMessageYN(QStringLiteral("q")), QStringLiteral("Y"));
    TestHooks::queueMessageAnswer(ansCancel);
    QCOMPARE(SystemMessageYN(QStringLiteral("q"), true), QStringLiteral("C"));
}

QTEST_MAIN(TestMessage)
#include "tst_message.moc"
