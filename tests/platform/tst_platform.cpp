#include "FileHandOver.h"
#include "PlatformPaths.h"
#include "ProgramText.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void handOverOutcomes_data();
    void handOverOutcomes();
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
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a b.pdf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(Shell::open(file).done());
    QCOMPARE(recorded.last(), file);
    Shell::resetRunner();
}

// What the opener's answer says, and what the user is told of it: what failed and
// where the file is, its path written plainly.
void TestPlatform::handOverOutcomes_data()
{
    QTest::addColumn<QString>("target"); // "FILE": a file that is there; "DIR/x": beneath the folder
    QTest::addColumn<bool>("reveal");
    QTest::addColumn<int>("exitCode"); // what the opener answers
    QTest::addColumn<bool>("handed"); // whether the opener ran
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("failure"); // the ProgramTextId of what failed; -1: none
    using O = Shell::HandOver::Outcome;
    using Id = ProgramTextId;
    QTest::newRow("opened") << "FILE" << false << 0 << true << int(O::Done) << -1;
    QTest::newRow("no program for the type") << "FILE" << false << 3 << true << int(O::NoProgram)
                                             << int(Id::HandOverNoProgramForType);
    QTest::newRow("no opener at all") << "FILE" << false << -1 << true << int(O::NoProgram)
                                      << int(Id::HandOverNoProgramForType);
    QTest::newRow("the opener says missing") << "FILE" << false << 2 << true << int(O::Missing)
                                             << int(Id::HandOverFileMissing);
    QTest::newRow("the opener failed") << "FILE" << false << 4 << true << int(O::Failed)
                                       << int(Id::HandOverOpenerFailed);
    QTest::newRow("missing, not handed over") << "DIR/none.pdf" << false << 0 << false << int(O::Missing)
                                              << int(Id::HandOverFileMissing);
    QTest::newRow("no file manager") << "FILE" << true << 3 << true << int(O::NoProgram)
                                     << int(Id::HandOverNoFileManager);
    QTest::newRow("reveal, missing") << "DIR/none.pdf" << true << 0 << false << int(O::Missing)
                                     << int(Id::HandOverFileMissing);
    QTest::newRow("no browser") << "https://www.example.com/a?b=1" << false << 3 << true << int(O::NoProgram)
                                << int(Id::HandOverNoBrowser);
    QTest::newRow("no mail program") << "mailto:x@example.com" << false << -1 << true << int(O::NoProgram)
                                     << int(Id::HandOverNoBrowser);
}

void TestPlatform::handOverOutcomes()
{
    QFETCH(QString, target);
    QFETCH(bool, reveal);
    QFETCH(int, exitCode);
    QFETCH(bool, handed);
    QFETCH(int, outcome);
    QFETCH(int, failure);
    SetProgramTextLanguage(ProgramTextLanguage::English);
    QTemporaryDir dir;
    // Reached through "..": the message names the real place.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("MacOS"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Help"))));
    const QString real = dir.filePath(QStringLiteral("Help/Quindro_EN.pdf"));
    QFile f(real);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    if (target == QLatin1String("FILE"))
        target = dir.filePath(QStringLiteral("MacOS/../Help/Quindro_EN.pdf"));
    else if (target.startsWith(QLatin1String("DIR/")))
        target = dir.filePath(QStringLiteral("MacOS/../") + target.mid(4));
    int calls = 0;
    Shell::setRunner([&](const QString &, const QStringList &) {
        ++calls;
        return exitCode;
    });
    const Shell::HandOver result = reveal ? Shell::reveal(target) : Shell::open(target);
    Shell::resetRunner();
    QCOMPARE(calls, handed ? 1 : 0);
    QCOMPARE(int(result.outcome), outcome);
    const QString message = Shell::handOverMessage(result, target, reveal);
    QCOMPARE(message.isEmpty(), failure < 0);
    if (failure < 0)
        return;
    QVERIFY2(!message.contains(QLatin1String("..")), qPrintable(message));
    const auto id = ProgramTextId(failure);
    const QString plain = QDir::toNativeSeparators(
        target.endsWith(QLatin1String("none.pdf")) ? QDir::cleanPath(target) : QFileInfo(real).canonicalFilePath());
    if (id == ProgramTextId::HandOverFileMissing) {
        QCOMPARE(message, ProgramText(id, plain));
        return;
    }
    QString said = id == ProgramTextId::HandOverNoProgramForType ? ProgramText(id, QStringLiteral(".pdf"))
        : id == ProgramTextId::HandOverOpenerFailed              ? ProgramText(id, result.program, exitCode)
                                                                 : ProgramText(id);
    const QString where = Shell::isAddress(target) ? ProgramText(ProgramTextId::HandOverAddressIs, target)
                                                   : ProgramText(ProgramTextId::HandOverFileAt, plain);
    QCOMPARE(message, said + QStringLiteral("\n\n") + where);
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
