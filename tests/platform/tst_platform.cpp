#include "FileHandOver.h"
#include "PlatformPaths.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void homeFromEnvironment();
    void shellPassesArgumentsAsThemselves_data();
    void shellPassesArgumentsAsThemselves();
    void shellReportsMissingProgram();
    void handOverToRunningInstance();
    void handOverWithoutInstanceFails();
    void secondListenerDoesNotTakeLiveChannel();
};

void TestPlatform::homeFromEnvironment()
{
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", "/some/home/");
    QCOMPARE(PlatformPaths::homePath(), QStringLiteral("/some/home"));
    QCOMPARE(PlatformPaths::downloadsPath(), QStringLiteral("/some/home/Downloads/"));
    qputenv("HOME", "");
    QVERIFY(!PlatformPaths::homePath().isEmpty()); // the account's home
    qputenv("HOME", old);
}

void TestPlatform::shellPassesArgumentsAsThemselves_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("blanks") << "/a path/with blanks.pdf";
    QTest::newRow("quotes") << "/x/\"quoted\" 'and' $(rm -rf ~);.pdf";
    QTest::newRow("backslash") << "a\\b\\\"c";
}

void TestPlatform::shellPassesArgumentsAsThemselves()
{
    // A real process: printf writes its argument back unchanged, no shell between.
    QFETCH(QString, argument);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const int rc = Shell::run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$2\""), QStringLiteral("sh"),
                               argument, out});
    QCOMPARE(rc, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), argument);
}

void TestPlatform::shellReportsMissingProgram()
{
    QCOMPARE(Shell::run(QStringLiteral("/nonexistent/program"), {}), -1);
    QStringList recorded;
    Shell::setRunner([&](const QString &program, const QStringList &args) {
        recorded = QStringList{program} + args;
        return 0;
    });
    Shell::open(QStringLiteral("/p/a b.pdf"));
    QCOMPARE(recorded.last(), QStringLiteral("/p/a b.pdf"));
    Shell::resetRunner();
}

void TestPlatform::handOverToRunningInstance()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    FileHandOver receiver;
    QStringList received;
    receiver.install([&](const QString &name) { received << name; });
    // The second launch runs in another process in real life; a thread-free stand-in
    // here: the client blocks, so let the server answer from a second event loop turn.
    bool handed = false;
    QMetaObject::invokeMethod(
        this, [&] { handed = FileHandOver::handToRunningInstance(QStringLiteral("/p/project é.zuz")); },
        Qt::QueuedConnection);
    QTRY_COMPARE(received, QStringList{QStringLiteral("/p/project é.zuz")});
    Q_UNUSED(handed);
}

void TestPlatform::handOverWithoutInstanceFails()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QVERIFY(!FileHandOver::handToRunningInstance(QStringLiteral("/p/x.zuz")));
}

void TestPlatform::secondListenerDoesNotTakeLiveChannel()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    FileHandOver first;
    QStringList toFirst;
    first.install([&](const QString &name) { toFirst << name; });
    FileHandOver second;
    QStringList toSecond;
    second.install([&](const QString &name) { toSecond << name; });
    QMetaObject::invokeMethod(
        this, [] { FileHandOver::handToRunningInstance(QStringLiteral("/p/a.zuz")); }, Qt::QueuedConnection);
    QTRY_COMPARE(toFirst, QStringList{QStringLiteral("/p/a.zuz")});
    QVERIFY(toSecond.isEmpty());
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
