#include "tst_passworddialog.h"

#include "Language.h"
#include "QtTranslationCheck.h"
#include "TPasswordDialog.h"
#include "TestHooks.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

void TestPasswordDialog::cleanup()
{
    QVERIFY(!TestHooks::pending());
    TestHooks::clear();
}

void TestPasswordDialog::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // an empty size: only the position is fixed
    QTest::newRow("top panel") << "PanelTop"
                               << "PasswordDialog" << QRect(0, 0, 560, 65);
    QTest::newRow("rectangle") << "Rectangle1"
                               << "PasswordDialog" << QRect(0, 65, 560, 193);
    QTest::newRow("bottom panel") << "PanelBottom"
                                  << "PasswordDialog" << QRect(0, 258, 560, 50);
    QTest::newRow("title") << "LabelTitle"
                           << "PanelTop" << QRect(24, 24, 0, 0);
    QTest::newRow("logo") << "ImageLogo"
                          << "PanelTop" << QRect(502, 8, 32, 32);
    QTest::newRow("prompt") << "Label1"
                            << "Rectangle1" << QRect(16, 64, 0, 0);
    QTest::newRow("password") << "edPassword"
                              << "Rectangle1" << QRect(16, 83, 521, 21);
    QTest::newRow("file name") << "lblFileName"
                               << "Rectangle1" << QRect(16, 107, 0, 0);
    QTest::newRow("ok") << "Button1"
                        << "PanelBottom" << QRect(304, 13, 120, 25);
    QTest::newRow("cancel") << "Button2"
                            << "PanelBottom" << QRect(432, 13, 120, 25);
}

void TestPasswordDialog::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    TPasswordDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("PasswordDialog"));
    QCOMPARE(dialog.size(), QSize(560, 308));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    auto *widget = dialog.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (!geometry.isEmpty())
        QCOMPARE(widget->size(), geometry.size());
}

void TestPasswordDialog::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Italian") << "IT" << "Ok" << "Annulla";
    QTest::newRow("English") << "EN" << "Ok" << "Cancel";
    QTest::newRow("French") << "FR" << "OK" << "Annuler";
}

// The title and the prompt are fixed; the keys speak the interface language.
void TestPasswordDialog::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    const QString missing = missingQtTranslation(language);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    LoadLanguage(language);
    const auto italianAgain = qScopeGuard([] { LoadLanguageIT(); });
    TPasswordDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quindro"));
    QCOMPARE(dialog.LabelTitle->text(), QStringLiteral("FILE PROTETTO IN LETTURA"));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Digitare la password per poter aprire il file"));
    QCOMPARE(dialog.lblFileName->text(), QStringLiteral("file"));
    QCOMPARE(dialog.Button1->text(), ok);
    QCOMPARE(dialog.Button2->text(), cancel);
    QVERIFY(dialog.Button1->isDefault());
    QCOMPARE(dialog.edPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.Password(), QString());
}

void TestPasswordDialog::shortening_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shown");
    // Names of distinct characters, so that a wrong cut shows.
    const auto name = [](int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(u'A' + i % 26);
        return s;
    };
    QTest::newRow("empty") << 0 << QString();
    QTest::newRow("short") << 12 << name(12);
    QTest::newRow("60 shown whole") << 60 << name(60);
    // Characters 1 to 10, " ... ", characters 16 to 61.
    QTest::newRow("61") << 61 << name(61).left(10) + QStringLiteral(" ... ") + name(61).mid(15);
    // The first 10, " ... " and the last 46.
    QTest::newRow("200") << 200 << name(200).left(10) + QStringLiteral(" ... ") + name(200).mid(154);
}

void TestPasswordDialog::shortening()
{
    QFETCH(int, length);
    QFETCH(QString, shown);
    QString name;
    for (int i = 0; i < length; ++i)
        name += QChar(u'A' + i % 26);
    TPasswordDialog dialog;
    dialog.SetFileName(name);
    QCOMPARE(dialog.lblFileName->text(), shown);
    QCOMPARE(TPasswordDialog::ShortenedFileName(name), shown);
    if (length > 60)
        QCOMPARE(shown.size(), 61);
}

void TestPasswordDialog::hookedAnswers_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ok") << true << QStringLiteral("s3cret");
    QTest::newRow("ok with blanks kept") << true << QStringLiteral("  pass word ");
    QTest::newRow("ok with nothing typed") << true << QString();
    QTest::newRow("cancel") << false << QStringLiteral("ignored");
}

void TestPasswordDialog::hookedAnswers()
{
    QFETCH(bool, accepted);
    QFETCH(QString, typed);
    TestHooks::queueDialog({ accepted, typed });
    TPasswordDialog dialog;
    dialog.SetFileName(QStringLiteral("/data/Catalogue.xlsx"));
    const int result = dialog.exec();
    QCOMPARE(result, accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(dialog.result(), result);
    if (accepted)
        QCOMPARE(dialog.Password(), typed);
    QVERIFY(!dialog.isVisible());
}

void TestPasswordDialog::keys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Return is OK") << QStringLiteral(" open sesame ") << int(Qt::Key_Return)
                                  << int(QDialog::Accepted);
    QTest::newRow("Enter is OK") << QStringLiteral("x") << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Return with nothing typed") << QString() << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape is Cancel")
        << QStringLiteral("abc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestPasswordDialog::keys()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, result);
    TPasswordDialog dialog;
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The password field has the focus from the start.
    QCOMPARE(QApplication::focusWidget(), dialog.edPassword.get());
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    if (result == QDialog::Accepted)
        QCOMPARE(dialog.Password(), typed);
}
