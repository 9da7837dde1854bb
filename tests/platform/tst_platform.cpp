/*
 * Tests the platform layer against the real environment: paths derived from HOME, Shell's process
 * runs and the outcome and message each opener answer gives, the channel that carries a file name
 * from one launch to a listening one, and ProgramInstance's one-copy-per-user lock on the work
 * folder. Shell's runner can be replaced by a lambda, so most hand-over rows count calls and pick
 * the exit code instead of starting an opener, and resetRunner must follow before later tests.
 * Checks that need a truly separate process re-run this same binary with "--start" or
 * "--start-and-die"; main() catches those arguments before QTest sees them, the child makes one
 * ProgramInstance::start and prints its outcome word, and startInAnotherProcess reads that word
 * back. Most tests set HOME to a fresh temporary folder first, because the work folder, and the
 * lock inside it, are derived from HOME.
 */
#include "FileHandOver.h"
#include "PlatformPaths.h"
#include "ProgramInstance.h"
#include "ProgramText.h"
#include "Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

// Each private slot is one test case run by QTest::qExec; a slot with a _data twin runs once per
// row that twin adds.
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
    // HOME is saved and put back at the end because later tests in this same process read it too.
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", "/some/home/");
    // The trailing slash of HOME is dropped, so "/some/home/" gives "/some/home", and the
    // downloads path is built on that with a closing slash of its own.
    QCOMPARE(PlatformPaths::homePath(), QStringLiteral("/some/home"));
    QCOMPARE(PlatformPaths::downloadsPath(), QStringLiteral("/some/home/Downloads/"));
    // An empty HOME is not taken as the home; the path still comes out non-empty, which is all
    // this check asks.
    qputenv("HOME", "");
    QVERIFY(!PlatformPaths::homePath().isEmpty()); // the account's home
    qputenv("HOME", old);
}

// Each row holds characters a shell would reinterpret: blanks, both kinds of quote, a command
// substitution with a separator, and backslashes before a quote.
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
    // The script sees "sh" as $0, the argument as $1 and the output path as $2, and quotes both,
    // so the bytes can only arrive changed if Shell::run split, joined or re-quoted the argument
    // itself.
    const int rc = Shell::run(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), QStringLiteral("printf %s \"$1\" > \"$2\""), QStringLiteral("sh"),
                               argument, out});
    QCOMPARE(rc, 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // printf %s writes the argument with no newline added, so the whole file must equal it
    // exactly.
    QCOMPARE(QString::fromUtf8(f.readAll()), argument);
}

void TestPlatform::shellReportsMissingProgram()
{
    // A program that cannot be started gives -1, apart from any exit code a real program could
    // return.
    QCOMPARE(Shell::run(QStringLiteral("/nonexistent/program"), {}), -1);
    QStringList recorded;
    // The runner is swapped for a recorder that answers 0, so open() reports success without any
    // real opener starting.
    Shell::setRunner([&](const QString &program, const QStringList &args) {
        recorded = QStringList{program} + args;
        return 0;
    });
    QTemporaryDir dir;
    // The file has a blank in its name and really exists, so open() gets past its existence check
    // and reaches the runner.
    const QString file = dir.filePath(QStringLiteral("a b.pdf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(Shell::open(file).done());
    // The path is the last argument the opener gets, passed as one argument with its blank intact.
    QCOMPARE(recorded.last(), file);
    // Puts back the real runner so later tests start real processes again.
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
    // The rows map the opener's exit code to an outcome: 0 is Done, 3 and -1 (no opener at all)
    // are NoProgram, 2 is Missing, 4 is Failed.
    QTest::newRow("opened") << "FILE" << false << 0 << true << int(O::Done) << -1;
    QTest::newRow("no program for the type") << "FILE" << false << 3 << true << int(O::NoProgram)
                                             << int(Id::HandOverNoProgramForType);
    QTest::newRow("no opener at all") << "FILE" << false << -1 << true << int(O::NoProgram)
                                      << int(Id::HandOverNoProgramForType);
    QTest::newRow("the opener says missing") << "FILE" << false << 2 << true << int(O::Missing)
                                             << int(Id::HandOverFileMissing);
    QTest::newRow("the opener failed") << "FILE" << false << 4 << true << int(O::Failed)
                                       << int(Id::HandOverOpenerFailed);
    // A target that is not on disk is answered Missing before any opener runs, so the runner is
    // never called.
    QTest::newRow("missing, not handed over") << "DIR/none.pdf" << false << 0 << false << int(O::Missing)
                                              << int(Id::HandOverFileMissing);
    // With reveal the same exit code 3 gives a different text, the one about a file manager.
    QTest::newRow("no file manager") << "FILE" << true << 3 << true << int(O::NoProgram)
                                     << int(Id::HandOverNoFileManager);
    QTest::newRow("reveal, missing") << "DIR/none.pdf" << true << 0 << false << int(O::Missing)
                                     << int(Id::HandOverFileMissing);
    // Addresses get the browser text for NoProgram, a mail address included, and are shown as
    // typed instead of as a file path.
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
    // English is fixed so the texts built here and inside handOverMessage come from the same
    // language table.
    SetProgramTextLanguage(ProgramTextLanguage::English);
    QTemporaryDir dir;
    // Reached through "..": the message names the real place.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("MacOS"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Help"))));
    const QString real = dir.filePath(QStringLiteral("Help/Quindro_EN.pdf"));
    QFile f(real);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // "FILE" becomes the dotted path to the existing file; "DIR/x" drops its four-character
    // prefix, so "DIR/none.pdf" becomes "<tmp>/MacOS/../none.pdf", which is not there.
    if (target == QLatin1String("FILE"))
        target = dir.filePath(QStringLiteral("MacOS/../Help/Quindro_EN.pdf"));
    else if (target.startsWith(QLatin1String("DIR/")))
        target = dir.filePath(QStringLiteral("MacOS/../") + target.mid(4));
    int calls = 0;
    // The runner counts its calls and answers the row's exit code, so each opener answer is
    // simulated without a real program.
    Shell::setRunner([&](const QString &, const QStringList &) {
        ++calls;
        return exitCode;
    });
    const Shell::HandOver result = reveal ? Shell::reveal(target) : Shell::open(target);
    // The runner is put back right after the call, before any check can end the test early, so a
    // failing row does not leave later tests with the counting lambda.
    Shell::resetRunner();
    QCOMPARE(calls, handed ? 1 : 0);
    QCOMPARE(int(result.outcome), outcome);
    const QString message = Shell::handOverMessage(result, target, reveal);
    // A message is produced exactly when the row names a failure; Done gives an empty text.
    QCOMPARE(message.isEmpty(), failure < 0);
    if (failure < 0)
        return;
    // The path in the message must be resolved, so no ".." from the target may appear.
    QVERIFY2(!message.contains(QLatin1String("..")), qPrintable(message));
    const auto id = ProgramTextId(failure);
    // The missing file cannot be resolved on disk, so its path is cleaned as text
    // ("<tmp>/MacOS/../none.pdf" gives "<tmp>/none.pdf"); the existing file takes its canonical
    // path; both then get the platform's separators.
    const QString plain = QDir::toNativeSeparators(
        target.endsWith(QLatin1String("none.pdf")) ? QDir::cleanPath(target) : QFileInfo(real).canonicalFilePath());
    // Missing is one sentence carrying the path, with no second paragraph saying where the file
    // is.
    if (id == ProgramTextId::HandOverFileMissing) {
        QCOMPARE(message, ProgramText(id, plain));
        return;
    }
    // The first paragraph depends on what failed: the extension ".pdf" for a type with no program,
    // the opener's name and exit code when it failed, otherwise the text alone.
    QString said = id == ProgramTextId::HandOverNoProgramForType ? ProgramText(id, QStringLiteral(".pdf"))
        : id == ProgramTextId::HandOverOpenerFailed              ? ProgramText(id, result.program, exitCode)
                                                                 : ProgramText(id);
    // The second paragraph, after a blank line, gives an address as typed or the file by its plain
    // path.
    const QString where = Shell::isAddress(target) ? ProgramText(ProgramTextId::HandOverAddressIs, target)
                                                   : ProgramText(ProgramTextId::HandOverFileAt, plain);
    QCOMPARE(message, said + QStringLiteral("\n\n") + where);
}

void TestPlatform::handOverToRunningInstance()
{
    QTemporaryDir home;
    // A fresh HOME keeps this listener apart from any left by another test or a real running copy.
    qputenv("HOME", home.path().toLocal8Bit());
    FileHandOver receiver;
    QStringList received;
    // install() starts listening; each file name that arrives is passed to the callback, here
    // appended to received.
    receiver.install([&](const QString &name) { received << name; });
    // The second launch runs in another process in real life; a thread-free stand-in
    // here: the client blocks, so let the server answer from a second event loop turn.
    bool handed = false;
    // The name holds a blank and a non-ASCII letter, so the check also shows both pass through the
    // channel unchanged.
    QMetaObject::invokeMethod(
        this, [&] { handed = FileHandOver::handToRunningInstance(QStringLiteral("/p/project é.zuz")); },
        Qt::QueuedConnection);
    // QTRY_COMPARE keeps processing events, which lets the server answer, until the list matches
    // or the wait runs out.
    QTRY_COMPARE(received, QStringList{QStringLiteral("/p/project é.zuz")});
    Q_UNUSED(handed);
}

void TestPlatform::handOverWithoutInstanceFails()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // Nothing listens under a fresh home, so the hand-over fails and reports false.
    QVERIFY(!FileHandOver::handToRunningInstance(QStringLiteral("/p/x.zuz")));
}

void TestPlatform::secondListenerDoesNotTakeLiveChannel()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    FileHandOver first;
    QStringList toFirst;
    first.install([&](const QString &name) { toFirst << name; });
    // A second install while the first is live must leave the first listener in place.
    FileHandOver second;
    QStringList toSecond;
    second.install([&](const QString &name) { toSecond << name; });
    QMetaObject::invokeMethod(
        this, [] { FileHandOver::handToRunningInstance(QStringLiteral("/p/a.zuz")); }, Qt::QueuedConnection);
    // The name reaches the first listener only; the second gets nothing.
    QTRY_COMPARE(toFirst, QStringList{QStringLiteral("/p/a.zuz")});
    QVERIFY(toSecond.isEmpty());
}

void TestPlatform::workFolderInHome()
{
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", "/some/home");
    // The work folder is a fixed Library subfolder of HOME, ending in a slash.
    QCOMPARE(PlatformPaths::workFolder(), QStringLiteral("/some/home/Library/Orvel/Quindro1/"));
    qputenv("HOME", old);
}

QString TestPlatform::startInAnotherProcess(const QString &folder, const QString &fileName, int waitMs,
                                            bool dieHolding)
{
    // Re-runs this very executable in child mode; main() accepts only exactly these four
    // arguments: mode, work folder, file name and wait in milliseconds.
    QProcess start;
    start.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(dieHolding ? "--start-and-die" : "--start"), folder, fileName, QString::number(waitMs)});
    // The copy that runs here answers from this event loop while the other waits.
    if (!QTest::qWaitFor([&start] { return start.state() == QProcess::NotRunning; }, 60000))
        return QStringLiteral("still running");
    // trimmed() drops the newline the child writes after its outcome word.
    return QString::fromUtf8(start.readAllStandardOutput()).trimmed();
}

void TestPlatform::secondStartHandsOverToRunningCopy_data()
{
    QTest::addColumn<QString>("fileName");
    // A project file name with a blank and a non-ASCII letter, and an empty name for a start
    // without a file.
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
    // This process takes the work folder first, so the child finds it held.
    QCOMPARE(running.start(QString()), ProgramInstance::Start::First);
    QVERIFY(QFile::exists(running.lockPath()));
    FileHandOver channel;
    QStringList received;
    int shown = 0;
    // The second callback counts requests to come to the front, which a start without a file sends
    // instead of a name.
    channel.install([&](const QString &name) { received << name; }, [&] { ++shown; });
    // The child waits up to ten seconds for an answer, well within the parent's 60-second cap.
    QCOMPARE(startInAnotherProcess(folder, fileName, 10000), QStringLiteral("handed"));
    // A named file arrives at the first callback and does not bring the window forward; an empty
    // name brings exactly one request to come to the front and no file.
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
    // The folder is held here, but no FileHandOver is installed, so nothing answers the children.
    QCOMPARE(running.start(QString()), ProgramInstance::Start::First);
    // With a 300 ms wait both children give up with "noanswer", whether or not they carry a file.
    QCOMPARE(startInAnotherProcess(folder, QString(), 300), QStringLiteral("noanswer"));
    QCOMPARE(startInAnotherProcess(folder, QStringLiteral("/p/a.zuz"), 300), QStringLiteral("noanswer"));
    // It names the copy that runs.
    ProgramInstance second(folder);
    // A wait of 0 gives up at once, here in this same process.
    QCOMPARE(second.start(QString(), 0), ProgramInstance::Start::NoAnswer);
    // holder() names the copy that holds the folder, including this process's id.
    QVERIFY2(second.holder().contains(QString::number(QCoreApplication::applicationPid())), qPrintable(second.holder()));
}

void TestPlatform::startTakesOverFromEndedCopy()
{
    // A copy killed without a chance to clean up leaves its lock file behind: the
    // next start runs all the same.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = PlatformPaths::workFolder();
    // The child takes the folder as First and then leaves through _exit, so nothing it owns cleans
    // up and its lock file stays.
    QCOMPARE(startInAnotherProcess(folder, QString(), 0, true), QStringLiteral("first"));
    ProgramInstance next(folder);
    // The lock file of the ended copy is still on disk.
    QVERIFY(QFile::exists(next.lockPath()));
    // The leftover file does not stop the next start: it is First all the same.
    QCOMPARE(next.start(QString(), 0), ProgramInstance::Start::First);
}

int main(int argc, char **argv)
{
    // Child mode: one start of the program on the work folder given, printing its outcome.
    if (argc == 5 && (qstrcmp(argv[1], "--start") == 0 || qstrcmp(argv[1], "--start-and-die") == 0)) {
        // A QCoreApplication is enough for the child: it shows nothing and runs no tests.
        QCoreApplication app(argc, argv);
        ProgramInstance instance(QString::fromLocal8Bit(argv[2]));
        // atoi turns the last argument into the wait in milliseconds; "0" gives up at once.
        const auto outcome = instance.start(QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
        // Any outcome other than First or HandedOver is printed as "noanswer".
        QTextStream(stdout) << (outcome == ProgramInstance::Start::First        ? "first"
                                    : outcome == ProgramInstance::Start::HandedOver ? "handed"
                                                                                    : "noanswer")
                            << Qt::endl;
        if (qstrcmp(argv[1], "--start-and-die") == 0)
            ::_exit(0); // as a killed program: nothing cleaned up
        return 0;
    }
    // Test mode needs a QGuiApplication; QTest::qExec then reads the usual test arguments.
    QGuiApplication app(argc, argv);
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_platform.moc"
