#include "FileHandOver.h"
#include "PlatformPaths.h"
#include "ProgramInstance.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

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
    void workFolderInHome();
    void secondStartHandsOverToRunningCopy_data();
    void secondStartHandsOverToRunningCopy();
    void secondStartEndsWhenRunningCopyDoesNotAnswer();
    void startTakesOverFromEndedCopy();

private:
    // A start of the program in a process of its own, as the desktop makes it: the
    // outcome it printed ("first", "handed", "noanswer").
    static QString startInAnotherProcess(const QString &folder, const QString &fileName, int waitMs,
                                         bool dieHolding = false);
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

void TestPlatform::workFolderInHome()
{
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", "/some/home");
    QCOMPARE(PlatformPaths::workFolder(), QStringLiteral("/some/home/Library/Orvel/Quindro1/"));
    qputenv("HOME", old);
}

QString TestPlatform::startInAnotherProcess(const QString &folder, const QString &fileName, int waitMs,
                                            bool dieHolding)
{
    QProcess start;
    start.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(dieHolding ? "--start-and-die" : "--start"), folder, fileName, QString::number(waitMs)});
    // The copy that runs here answers from this event loop while the other waits.
    if (!QTest::qWaitFor([&start] { return start.state() == QProcess::NotRunning; }, 60000))
        return QStringLiteral("still running");
    return QString::fromUtf8(start.readAllStandardOutput()).trimmed();
}

void TestPlatform::secondStartHandsOverToRunningCopy_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("a project file") << "/p/progetto è.zuz";
    QTest::newRow("no file") << "";
}

void TestPlatform::secondStartHandsOverToRunningCopy()
{
    // One copy per user: a second start hands its project to the copy that runs, or
    // asks it to come to the front, and does not run beside it.
    QFETCH(QString, fileName);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = PlatformPaths::workFolder();
    ProgramInstance running(folder);
    QCOMPARE(running.start(QString()), ProgramInstance::Start::First);
    QVERIFY(QFile::exists(running.lockPath()));
    FileHandOver channel;
    QStringList received;
    int shown = 0;
    channel.install([&](const QString &name) { received << name; }, [&] { ++shown; });
    QCOMPARE(startInAnotherProcess(folder, fileName, 10000), QStringLiteral("handed"));
    QCOMPARE(received, fileName.isEmpty() ? QStringList() : QStringList{fileName});
    QCOMPARE(shown, fileName.isEmpty() ? 1 : 0);
}

void TestPlatform::secondStartEndsWhenRunningCopyDoesNotAnswer()
{
    // A copy that holds the work folder but does not answer (busy, or still
    // starting past the wait): the second start does not run beside it either.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = PlatformPaths::workFolder();
    ProgramInstance running(folder);
    QCOMPARE(running.start(QString()), ProgramInstance::Start::First);
    QCOMPARE(startInAnotherProcess(folder, QString(), 300), QStringLiteral("noanswer"));
    QCOMPARE(startInAnotherProcess(folder, QStringLiteral("/p/a.zuz"), 300), QStringLiteral("noanswer"));
    // It names the copy that runs.
    ProgramInstance second(folder);
    QCOMPARE(second.start(QString(), 0), ProgramInstance::Start::NoAnswer);
    QVERIFY2(second.holder().contains(QString::number(QCoreApplication::applicationPid())), qPrintable(second.holder()));
}

void TestPlatform::startTakesOverFromEndedCopy()
{
    // A copy killed without a chance to clean up leaves its lock file behind: the
    // next start runs all the same.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = PlatformPaths::workFolder();
    QCOMPARE(startInAnotherProcess(folder, QString(), 0, true), QStringLiteral("first"));
    ProgramInstance next(folder);
    QVERIFY(QFile::exists(next.lockPath()));
    QCOMPARE(next.start(QString(), 0), ProgramInstance::Start::First);
}

int main(int argc, char **argv)
{
    // Child mode: one start of the program on the work folder given, printing its outcome.
    if (argc == 5 && (qstrcmp(argv[1], "--start") == 0 || qstrcmp(argv[1], "--start-and-die") == 0)) {
        QCoreApplication app(argc, argv);
        ProgramInstance instance(QString::fromLocal8Bit(argv[2]));
        const auto outcome = instance.start(QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
        QTextStream(stdout) << (outcome == ProgramInstance::Start::First        ? "first"
                                    : outcome == ProgramInstance::Start::HandedOver ? "handed"
                                                                                    : "noanswer")
                            << Qt::endl;
        if (qstrcmp(argv[1], "--start-and-die") == 0)
            ::_exit(0); // as a killed program: nothing cleaned up
        return 0;
    }
    QGuiApplication app(argc, argv);
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_platform.moc"
