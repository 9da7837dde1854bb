#include "Clock.h"
#include "LineListFile.h"
#include "PipeGuard.h"
#include "ProgramText.h"
#include "ReadFile.h"
#include "SaveFile.h"
#include "ScratchFolder.h"
#include "Scramble.h"
#include "SheetTexts.h"
#include "ShownText.h"
#include "SystemReason.h"
#include "Universal.h"
#include "Vars.h"
#include "WidthShare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

class TestCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void splitClearsTarget();
    void slash_data();
    void slash();
    void extractBetween_data();
    void extractBetween();
    void descramble_data();
    void descramble();
    void descrambleRejectsNonNumbers();
    void versionTexts();
    void resetVarsKeepsCount();
    void lineListRoundTrip();
    void lineListReadsForeignLineEnds();
    void lineListFailedSaveKeepsOldFile();
    void saveFileLastLookKeepsOldFile();
    void saveFileFailedFlushKeepsOldFile();
    void saveFileRemovesWhatAKilledSaveLeft();
    void saveFileLeavesOtherUsersLeftovers_data();
    void saveFileLeavesOtherUsersLeftovers();
    void saveFileLookAndReplaceAreOneStep();
    void lineListSizeBound_data();
    void lineListSizeBound();
    void readFileOpensOnlyFiles_data();
    void readFileOpensOnlyFiles();
    void lineListRefusesLineBreaks_data();
    void lineListRefusesLineBreaks();
    void folderAndCopyFailuresSayWhy();
    void clipForMessage_data();
    void clipForMessage();
    void shownText_data();
    void shownText();
    void namesNoColumn_data();
    void namesNoColumn();
    void shareWidth_data();
    void shareWidth();
    void clockScales();
    void sheetTextsEditAndResize();
    void sheetTextsJoinsParts();
    void sheetTextsShareCharacters();
    void sheetTextsPartsShareCharacters_data();
    void sheetTextsPartsShareCharacters();
    void sheetTextsRefusePastTheBudget();
    void sheetTextsFillParts_data();
    void sheetTextsFillParts();
};

void TestCore::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("two tokens") << "c_3 r_7" << QStringList{"c_3", "r_7"};
    QTest::newRow("trailing separator") << "a " << QStringList{"a", ""};
    QTest::newRow("leading separator") << " a" << QStringList{"", "a"};
    QTest::newRow("double separator") << "a  b" << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    QTest::newRow("only separator") << " " << QStringList{"", ""};
}

void TestCore::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QStringList out;
    Split(text, QLatin1Char(' '), out);
    QCOMPARE(out, items);
}

void TestCore::splitClearsTarget()
{
    QStringList out{"old", "items"};
    Split(QStringLiteral("x"), QLatin1Char(' '), out);
    QCOMPARE(out, QStringList{"x"});
}

void TestCore::slash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("slash");
    QTest::addColumn<QString>("notSlash");
    QTest::newRow("plain") << "/a/b" << "/a/b/" << "/a/b";
    QTest::newRow("trailing") << "/a/b/" << "/a/b/" << "/a/b";
    QTest::newRow("two trailing") << "/a//" << "/a//" << "/a/";
    QTest::newRow("empty") << "" << "/" << "";
    QTest::newRow("root") << "/" << "/" << "";
}

void TestCore::slash()
{
    QFETCH(QString, path);
    QFETCH(QString, slash);
    QFETCH(QString, notSlash);
    QCOMPARE(Slash(path), slash);
    QCOMPARE(NotSlash(path), notSlash);
}

void TestCore::extractBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("between");
    const QString tag = QStringLiteral("=*Y*=_1_a_2_b=*K*=");
    QTest::newRow("tag column part") << tag << "_1_" << "_2_" << "a";
    QTest::newRow("end marker absent") << tag << "_2_" << "_3_" << "";
    QTest::newRow("sheet label empty") << tag << "=*Y*=" << "_1_" << "";
    QTest::newRow("first start, next end after it") << "x_1_a_2_b_1_c_2_" << "_1_" << "_2_" << "a";
    QTest::newRow("end before start is not used") << "_2_x_1_a_2_" << "_1_" << "_2_" << "a";
    // No start marker: the text starts length - 1 characters in.
    QTest::newRow("no start marker") << "abcdef" << "xyz" << "f" << "cde";
    QTest::newRow("no start marker, one-character marker") << "abc)" << "(" << ")" << "abc";
    QTest::newRow("no start marker, past the end") << "ab" << "wxyz" << "b" << "";
    QTest::newRow("empty text") << "" << "_g" << "_x" << "";
    QTest::newRow("located line") << " (_g3_x0_y0000012)" << "_y" << ")" << "0000012";
    QTest::newRow("marker first character repeated") << "x__1__1_y_2_" << "_1_" << "_2_" << "_1_y";
    QTest::newRow("end marker closes the text") << "_1_ab_2_" << "_1_" << "_2_" << "ab";
    QTest::newRow("start marker closes the text") << "ab_1_" << "_1_" << "_2_" << "";
    QTest::newRow("end marker cut short") << "_1_ab_2" << "_1_" << "_2_" << "";
    QTest::newRow("empty end marker") << "_1_ab" << "_1_" << "" << "";
    QTest::newRow("empty start marker") << "ab)" << "" << ")" << "ab";
}

void TestCore::extractBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, between);
    QCOMPARE(ExtractBetween(text, start, end), between);
}

void TestCore::descramble_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    // 'A' = 65: group 1 holds 65 + key + 1, group 2 66 + key + 2.
    QTest::newRow("two groups") << 10 << "076078" << "AB";
    QTest::newRow("seven digits use two groups") << 10 << "0760789" << "AB";
    QTest::newRow("short text") << 10 << "07" << "";
    QTest::newRow("empty") << 3 << "" << "";
    QTest::newRow("negative key") << -20 << "046" << "A";
}

void TestCore::descramble()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(Descramble(key, text), plain);
}

void TestCore::descrambleRejectsNonNumbers()
{
    QVERIFY_THROWS_EXCEPTION(ScrambleError, Descramble(1, QStringLiteral("07x")));
}

void TestCore::versionTexts()
{
    InitVars();
    QCOMPARE(PrgVersion, QStringLiteral("1"));
    QCOMPARE(PrgTitle, QStringLiteral("Quindro 1"));
    QCOMPARE(PrgVersionText, QStringLiteral("Quindro 1.1.0 - 64 bit"));
    QCOMPARE(UILanguage, QStringLiteral("IT"));
    QVERIFY(ShowTagNotFound);
    QVERIFY(!DatabaseModified);
}

void TestCore::resetVarsKeepsCount()
{
    InitVars();
    DBNames[1] = QStringLiteral("/a.xlsx");
    DBNames[32] = QStringLiteral("/b.xlsx");
    DBNamesCount = 2;
    ConfVocalMsg = QStringLiteral("1");
    ConfDefaultCellWidth = QStringLiteral("80");
    UILanguage = QStringLiteral("EN");
    ResetVars();
    QCOMPARE(DBNamesCount, 2);
    QVERIFY(DBNames[1].isEmpty());
    QVERIFY(DBNames[32].isEmpty());
    QVERIFY(ConfVocalMsg.isEmpty());
    QVERIFY(ConfDefaultCellWidth.isEmpty());
    QCOMPARE(UILanguage, QStringLiteral("EN"));
}

void TestCore::lineListRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.cfg"));
    const QStringList lines{"PRG_NAME:Quindro", "", "Città: €", "last"};
    QString error;
    QVERIFY2(LineListFile::save(path, lines, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("last\n"));
    QVERIFY(!bytes.contains('\r'));
    QStringList back;
    QVERIFY(LineListFile::load(path, back));
    QCOMPARE(back, lines);
    // The file's own mark is skipped, a first line's own U+FEFF kept.
    const QStringList marked{QStringLiteral("\uFEFFBOM dentro"), QStringLiteral("\uFEFF")};
    QVERIFY2(LineListFile::save(path, marked, &error), qPrintable(error));
    QVERIFY(LineListFile::load(path, back));
    QCOMPARE(back, marked);
}

void TestCore::lineListReadsForeignLineEnds()
{
    QCOMPARE(LineListFile::splitLines(LineListFile::decode("\xEF\xBB\xBF" "a\r\nb\rc\n")),
             (QStringList{"a", "b", "c"}));
    QCOMPARE(LineListFile::splitLines(LineListFile::decode("no end")), QStringList{"no end"});
    QStringList lines{"stale"};
    QVERIFY(!LineListFile::load(QStringLiteral("/nonexistent/file"), lines));
    QVERIFY(lines.isEmpty());
}

void TestCore::lineListFailedSaveKeepsOldFile()
{
    ScratchFolder dir;
    QVERIFY2(dir.ready(), qPrintable(dir.problem()));
    const QString path = dir.filePath(QStringLiteral("keep.cfg"));
    QVERIFY(LineListFile::save(path, {"old"}));
    // A folder that cannot be written: the save fails and the old file stays.
    QVERIFY(dir.refuseWrites(true));
    QString error;
    const bool saved = LineListFile::save(path, {"new"}, &error);
    QVERIFY(dir.refuseWrites(false));
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QStringList back;
    QVERIFY(LineListFile::load(path, back));
    QCOMPARE(back, QStringList{"old"});
}

void TestCore::saveFileLastLookKeepsOldFile()
{
    // Another program replaces the file while the new one is written: the last
    // look before the new file takes its place says so, and nothing is replaced.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(saveFileAtomically(path, "mine", nullptr));
    QString reason;
    int looked = 0;
    const bool saved = saveFileAtomically(path, "new bytes", &reason, [&](QString *why) {
        ++looked;
        QFile other(path);
        other.open(QIODevice::WriteOnly);
        other.write("theirs");
        other.close();
        *why = QStringLiteral("changed by another program");
        return false;
    });
    QVERIFY(!saved);
    QCOMPARE(looked, 1);
    QCOMPARE(reason, QStringLiteral("changed by another program"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("theirs"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});
    // A look that finds nothing wrong lets the new file in.
    QVERIFY(saveFileAtomically(path, "new bytes", &reason, [](QString *) { return true; }));
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new bytes"));
}

void TestCore::saveFileFailedFlushKeepsOldFile()
{
#ifndef QUINDRO_SAVEFILE_FLUSH_FAILS
    QSKIP("the flush cannot be made to fail on this system");
#else
    // A file system may report a lost write only when the data is flushed (a
    // network share whose disk is full): the new file must not replace the old one.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(saveFileAtomically(path, "the old content", nullptr));
    QProcess save;
    save.start(QStringLiteral(QUINDRO_SAVEFILE_FLUSH_FAILS), {path, QStringLiteral("new")});
    QVERIFY(save.waitForFinished(30000));
    if (save.exitCode() == 2)
        QSKIP("a process cannot be restricted here");
    const QString reason = QString::fromLocal8Bit(save.readAllStandardOutput()).trimmed();
    QCOMPARE(save.exitCode(), 1);
    QCOMPARE(reason, QStringLiteral("Input/output error"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});
#endif
}

void TestCore::saveFileRemovesWhatAKilledSaveLeft()
{
    // A save killed before its rename leaves its temporary file beside the file;
    // the next save of that file removes it. The temporary file is caught under
    // the very name the save gave it, right before it would have replaced the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Conf.cfg"));
    QVERIFY(saveFileAtomically(path, "the old content", nullptr));
    QString stranded;
    QString reason;
    const bool saved = saveFileAtomically(path, "new bytes", &reason, [&](QString *why) {
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &entry : entries) {
            if (entry != QStringLiteral("Conf.cfg"))
                stranded = entry;
        }
        // Kept under a second name while the refused save removes its own.
        ::link(QFile::encodeName(dir.filePath(stranded)).constData(),
            QFile::encodeName(dir.filePath(QStringLiteral("held"))).constData());
        *why = QStringLiteral("killed");
        return false;
    });
    QVERIFY(!saved);
    QVERIFY(stranded.startsWith(QStringLiteral("Conf.cfg.")));
    QVERIFY(!QFile::exists(dir.filePath(stranded)));
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("held")), dir.filePath(stranded)));
    // What a kill leaves: the file, its temporary file with the new bytes, and
    // another program's and another file's look-alikes.
    const QStringList others{stranded.chopped(1) + QStringLiteral("-"), QStringLiteral("x") + stranded,
                             stranded + QStringLiteral("x"), QStringLiteral("Conf.cfg.bak")};
    for (const QString &other : others)
        QVERIFY(saveFileAtomically(dir.filePath(other), "theirs", nullptr));
    QVERIFY(saveFileAtomically(path, "newer bytes", &reason));
    QStringList expected = others + QStringList{QStringLiteral("Conf.cfg")};
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void TestCore::saveFileLeavesOtherUsersLeftovers_data()
{
    QTest::addColumn<bool>("mine");
    QTest::newRow("the user's own") << true;
    QTest::newRow("another user's") << false;
}

void TestCore::saveFileLeavesOtherUsersLeftovers()
{
    // In a shared folder another user's save may be under way, its lock unseen
    // across the network: only the user's own leftovers are removed. The test says
    // who the user is, so it needs no rights to make another user's file.
    QFETCH(bool, mine);
    QTemporaryDir dir;
    const QString leftover = dir.filePath(QStringLiteral("Conf.cfg.quindro-tmp-Ab12Z9"));
    QFile f(leftover);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a save under way");
    f.close();
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(leftover).constData(), &st), 0);
    removeStrandedSaveFilesOf(dir.path(), QStringLiteral("Conf.cfg"), mine ? uint(st.st_uid) : uint(st.st_uid) + 1);
    QCOMPARE(QFile::exists(leftover), !mine);
}

void TestCore::saveFileLookAndReplaceAreOneStep()
{
    // Two saves of one file, each expecting the file it read (two copies of the
    // program saving one workbook at once): while the first is between its last look
    // and its replacement, the second cannot pass; then it finds the file replaced
    // and leaves it as the first made it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(saveFileAtomically(path, "read by both", nullptr));
    const auto inode = [&path] {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t read = inode();
    const auto unchanged = [&inode, read](QString *why) {
        if (inode() == read)
            return true;
        *why = QStringLiteral("replaced meanwhile");
        return false;
    };
    std::atomic<bool> secondEnded = false;
    bool endedInTheMiddle = false;
    bool secondSaved = true;
    QString secondReason;
    std::thread second;
    QString reason;
    const bool firstSaved = saveFileAtomically(path, "first", &reason, [&](QString *why) {
        if (!unchanged(why))
            return false;
        second = std::thread([&] {
            secondSaved = saveFileAtomically(path, "second", &secondReason, unchanged);
            secondEnded = true;
        });
        // The second save has every chance to overtake this one here.
        for (int i = 0; i < 50 && !secondEnded; ++i)
            QThread::msleep(2);
        endedInTheMiddle = secondEnded;
        return true;
    });
    second.join();
    QVERIFY2(firstSaved, qPrintable(reason));
    QVERIFY(!endedInTheMiddle);
    QVERIFY(!secondSaved);
    QCOMPARE(secondReason, QStringLiteral("replaced meanwhile"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("first"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.xlsx")});
}

void TestCore::lineListSizeBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("read");
    QTest::newRow("at the limit") << qint64(1000) << qint64(1000) << true;
    QTest::newRow("one byte over") << qint64(1001) << qint64(1000) << false;
    QTest::newRow("no limit") << qint64(5000) << qint64(-1) << true;
    QTest::newRow("settings limit, a million lines")
        << qint64(1000000) * 17 << LineListFile::SettingsFileLimit << false;
}

void TestCore::lineListSizeBound()
{
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Conf.cfg"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray line("PRG_LANGUAGE:EN\n"); // 16 bytes
        QByteArray bytes;
        while (bytes.size() + line.size() <= size)
            bytes += line;
        bytes += QByteArray(size - bytes.size(), 'x');
        f.write(bytes);
    }
    QStringList lines{QStringLiteral("stale")};
    QString error;
    QCOMPARE(LineListFile::load(path, lines, &error, limit), read);
    if (read) {
        QVERIFY(error.isEmpty());
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("PRG_LANGUAGE:EN"));
    } else {
        QVERIFY(lines.isEmpty());
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("too large")), qPrintable(error));
    }
}

void TestCore::readFileOpensOnlyFiles_data()
{
    QTest::addColumn<QString>("what"); // what the test puts at the path
    QTest::addColumn<int>("kind"); // ReadFile::Kind
    QTest::addColumn<bool>("read");
    QTest::newRow("file") << "file" << int(ReadFile::Kind::File) << true;
    QTest::newRow("link to a file") << "link to file" << int(ReadFile::Kind::File) << true;
    QTest::newRow("pipe") << "pipe" << int(ReadFile::Kind::Pipe) << false;
    QTest::newRow("link to a pipe") << "link to pipe" << int(ReadFile::Kind::Pipe) << false;
    QTest::newRow("folder") << "folder" << int(ReadFile::Kind::Folder) << false;
    QTest::newRow("device") << "device" << int(ReadFile::Kind::Device) << false;
    QTest::newRow("nothing") << "nothing" << int(ReadFile::Kind::Missing) << false;
}

void TestCore::readFileOpensOnlyFiles()
{
    // A settings or project file that is a pipe would keep the program waiting for a
    // writer for ever: it is refused with its name before it is opened.
    QFETCH(QString, what);
    QFETCH(int, kind);
    QFETCH(bool, read);
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("scratch-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    PipeGuard guard(pipe);
    QVERIFY(guard.made());
    QVERIFY(LineListFile::save(dir.filePath(QStringLiteral("file")), {QStringLiteral("PRG_SHOWTAG:1")}));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("link to file"))));
    QVERIFY(QFile::link(pipe, dir.filePath(QStringLiteral("link to pipe"))));
    const QString path = what == QLatin1String("device") ? QStringLiteral("/dev/null") : dir.filePath(what);

    QCOMPARE(int(ReadFile::kindOf(path)), kind);
    QStringList lines{QStringLiteral("stale")};
    QString error;
    QCOMPARE(LineListFile::load(path, lines, &error, LineListFile::SettingsFileLimit), read);
    QVERIFY(!guard.opened());
    if (read) {
        QCOMPARE(lines, QStringList{QStringLiteral("PRG_SHOWTAG:1")});
        QVERIFY(error.isEmpty());
        QVERIFY(ReadFile::notAFileError(path).isEmpty());
        return;
    }
    QVERIFY(lines.isEmpty());
    // The message names the file and says what stands there instead.
    QVERIFY2(error.contains(u'"' + path + u'"'), qPrintable(error));
    const QString words = ReadFile::kindText(ReadFile::Kind(kind));
    if (ReadFile::Kind(kind) == ReadFile::Kind::Missing) {
        QVERIFY(words.isEmpty());
        QVERIFY2(error.endsWith(SystemErrorText(ENOENT)), qPrintable(error));
        QVERIFY(ReadFile::notAFileError(path).isEmpty());
    } else {
        QVERIFY(!words.isEmpty());
        QVERIFY2(error.endsWith(ProgramText(ProgramTextId::NotAFileReason, words)), qPrintable(error));
        QCOMPARE(ReadFile::notAFileError(path), error);
    }
}

void TestCore::lineListRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("line feed") << "/home/a\nb.zuz" << true;
    QTest::newRow("carriage return") << "/home/a\rb.zuz" << true;
    QTest::newRow("plain") << "/home/a b.zuz" << false;
}

void TestCore::lineListRefusesLineBreaks()
{
    // A value that holds a line break would be read back as two lines: a file of one
    // value a line is not written with it, and the old file stays.
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("History.cfg"));
    QVERIFY(LineListFile::save(path, {QStringLiteral("old")}));
    QCOMPARE(LineListFile::holdsLineBreak(value), refused);
    QCOMPARE(LineListFile::lineWithBreak({QStringLiteral("first"), value}), refused ? 2 : 0);
    QString error;
    QCOMPARE(LineListFile::save(path, {QStringLiteral("first"), value}, &error), !refused);
    QStringList back;
    QVERIFY(LineListFile::load(path, back));
    if (refused) {
        QCOMPARE(back, QStringList{QStringLiteral("old")});
        QCOMPARE(error, ProgramText(ProgramTextId::CannotWriteFile, path, ProgramText(ProgramTextId::LineHoldsLineBreak, 2)));
        // A file whose format carries line feeds in its text (XML) takes them.
        QVERIFY(LineListFile::save(path, {value}, &error, LineListFile::LineBreaks::Kept));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), "\xEF\xBB\xBF" + value.toUtf8() + '\n');
    } else {
        QCOMPARE(back, (QStringList{QStringLiteral("first"), value}));
    }
}

void TestCore::folderAndCopyFailuresSayWhy()
{
    // A regular file where a folder should be: nothing can be made below it, as root
    // too, and the reason is the system's.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("scratch-XXXXXX")));
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Library"));
    QVERIFY(LineListFile::save(file, {QStringLiteral("in the way")}));
    QString reason;
    QVERIFY(!makeFolder(file + QStringLiteral("/Orvel/Quindro1"), &reason));
    QVERIFY2(reason.contains(SystemErrorText(ENOTDIR)), qPrintable(reason));
    QVERIFY(makeFolder(dir.filePath(QStringLiteral("a/b/c")), &reason));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
    QVERIFY(makeFolder(dir.filePath(QStringLiteral("a/b/c")), &reason)); // already there

    // A copy that cannot be written names the file it was to make.
    const QString source = dir.filePath(QStringLiteral("QVTag.jsxbin"));
    QVERIFY(saveFileAtomically(source, "script", nullptr));
    QString error;
    const QString target = file + QStringLiteral("/QVTag.jsxbin");
    QVERIFY(!copyFileAtomically(source, target, &error));
    QVERIFY2(error.contains(u'"' + target + u'"') && error.contains(SystemErrorText(ENOTDIR)), qPrintable(error));
    // One from a pipe is refused unopened.
    PipeGuard guard(dir.filePath(QStringLiteral("pipe")));
    QVERIFY(guard.made());
    QVERIFY(!copyFileAtomically(dir.filePath(QStringLiteral("pipe")), dir.filePath(QStringLiteral("copy")), &error));
    QVERIFY(!guard.opened());
    QCOMPARE(error, ReadFile::notAFileError(dir.filePath(QStringLiteral("pipe"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("copy"))));
    QVERIFY(copyFileAtomically(source, dir.filePath(QStringLiteral("copy")), &error));
    QFile copy(dir.filePath(QStringLiteral("copy")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("script"));
}

void TestCore::clipForMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << "Listino" << 10 << "Listino";
    QTest::newRow("at the limit") << "0123456789" << 10 << "0123456789";
    QTest::newRow("longer") << "0123456789A" << 10 << "0123456789...";
    QTest::newRow("pair kept whole") << (QStringLiteral("012345678") + QString::fromUtf16(u"\U0001F600")) << 10
                                     << "012345678...";
}

void TestCore::clipForMessage()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QCOMPARE(ClipForMessage(text, limit), shown);
    QCOMPARE(ClipForMessage(QString(10000000, QLatin1Char('n'))).size(), 103);
}

void TestCore::clockScales()
{
    Clock::setScale(100);
    QCOMPARE(Clock::scaled(3000), 30);
    QCOMPARE(Clock::scaled(1), 1);
    QCOMPARE(Clock::scaled(0), 0);
    Clock::setScale(0);
    QCOMPARE(Clock::scale(), 1);
    QCOMPARE(Clock::scaled(200), 200);
}

void TestCore::sheetTextsEditAndResize()
{
    SheetTexts t(2, 3);
    t.setText(0, 0, u"A1");
    t.setText(1, 2, u"C2");
    t.setText(1, 2, u"changed");
    t.setText(5, 5, u"outside");
    QCOMPARE(t.text(0, 0), u"A1");
    QCOMPARE(t.text(1, 2), u"changed");
    QVERIFY(t.text(0, 1).isEmpty());
    QVERIFY(t.text(-1, 0).isEmpty());
    t.resize(3, 2);
    QCOMPARE(t.text(0, 0), u"A1");
    QVERIFY(t.text(1, 2).isEmpty());
    t.setText(2, 1, u"B3");
    t.compact();
    QCOMPARE(t.text(0, 0), u"A1");
    QCOMPARE(t.text(2, 1), u"B3");
    t.resize(3, 3);
    QVERIFY(t.text(1, 2).isEmpty()); // dropped by the shrink, not resurrected
    // Rows added at the end keep every text and come empty.
    t.setText(1, 2, u"C2");
    t.resize(7, 3);
    QCOMPARE(t.text(0, 0), u"A1");
    QCOMPARE(t.text(1, 2), u"C2");
    QCOMPARE(t.text(2, 1), u"B3");
    QVERIFY(t.text(6, 2).isEmpty());
    t.setText(6, 2, u"G7");
    t.resize(6, 3);
    t.resize(7, 3);
    QVERIFY(t.text(6, 2).isEmpty());
    QCOMPARE(t.text(1, 2), u"C2");
}

void TestCore::sheetTextsJoinsParts()
{
    SheetTexts t(4, 3);
    t.setText(0, 0, u"before");
    std::vector<SheetTexts::Part> parts(3, SheetTexts::Part(t));
    // Runs in row-major order: part 0 row 1, part 1 empty, part 2 rows 2-3.
    parts[0].setText(1, 0, u"a");
    parts[0].setText(1, 2, u"bb");
    parts[2].setText(2, 1, u"ccc");
    parts[2].setText(2, 2, u"");
    parts[2].setText(3, 2, u"dddd");
    parts[2].setText(9, 9, u"outside");
    t.join(parts);
    QCOMPARE(t.text(0, 0), u"before");
    QCOMPARE(t.text(1, 0), u"a");
    QVERIFY(t.text(1, 1).isEmpty());
    QCOMPARE(t.text(1, 2), u"bb");
    QCOMPARE(t.text(2, 1), u"ccc");
    QVERIFY(t.text(2, 2).isEmpty());
    QCOMPARE(t.text(3, 2), u"dddd");
    t.setText(3, 0, u"after");
    t.compact();
    QCOMPARE(t.text(1, 2), u"bb");
    QCOMPARE(t.text(3, 2), u"dddd");
    QCOMPARE(t.text(3, 0), u"after");
}

void TestCore::sheetTextsShareCharacters()
{
    SheetTexts t(3, 2);
    const QString longText(1000, u'x');
    t.setText(0, 0, longText);
    QVERIFY(t.copyText(1, 1, 0, 0));
    QVERIFY(t.copyText(2, 0, 0, 0));
    QVERIFY(!t.copyText(3, 0, 0, 0)); // outside
    QCOMPARE(t.text(1, 1), longText);
    QCOMPARE(t.characters().size(), 1000);
    // Changing one cell leaves the others' text.
    t.setText(1, 1, u"own");
    QCOMPARE(t.text(1, 1), u"own");
    QCOMPARE(t.text(2, 0), longText);
    // Compacting drops the replaced text and keeps the sharing.
    t.setText(0, 1, u"other");
    t.compact();
    QCOMPARE(t.characters().size(), 1000 + 3 + 5);
    QCOMPARE(t.text(0, 0), longText);
    QCOMPARE(t.text(2, 0), longText);
    QCOMPARE(t.text(1, 1), u"own");
    QCOMPARE(t.text(0, 1), u"other");
}

void TestCore::sheetTextsPartsShareCharacters_data()
{
    QTest::addColumn<bool>("regions");
    QTest::addColumn<qsizetype>("room"); // characters each region is given
    QTest::newRow("parts of their own") << false << qsizetype(0);
    QTest::newRow("regions large enough") << true << qsizetype(100);
    // The second text of a part does not fit its region: from there on its texts
    // go aside, and a later cell shares only a text that went aside too.
    QTest::newRow("regions that overflow") << true << qsizetype(12);
}

void TestCore::sheetTextsPartsShareCharacters()
{
    QFETCH(bool, regions);
    QFETCH(qsizetype, room);
    SheetTexts t(4, 3);
    std::vector<SheetTexts::Part> parts = regions ? t.regionParts({room, room}) : std::vector<SheetTexts::Part>(2, SheetTexts::Part(t));
    const QString a(10, u'a');
    const QString b(20, u'b');
    // Part 0: rows 0-1; part 1: rows 2-3.
    parts[0].setText(0, 0, a);
    QVERIFY(parts[0].copyText(0, 1, 0, 0));
    parts[0].setText(0, 2, b);
    QVERIFY(parts[0].copyText(1, 0, 0, 2));
    if (parts[0].copyText(1, 1, 0, 0) == false) // a lies in the region, the cell past the spill
        parts[0].setText(1, 1, a);
    QVERIFY(!parts[0].copyText(0, 0, 1, 0)); // only from an earlier cell
    parts[1].setText(2, 0, b);
    QVERIFY(!parts[1].copyText(2, 1, 0, 0)); // not from another part's cell
    parts[1].setText(2, 1, a);
    QVERIFY(parts[1].copyText(3, 2, 2, 0));
    t.join(parts);
    QVERIFY(!t.full());
    QCOMPARE(t.text(0, 0), a);
    QCOMPARE(t.text(0, 1), a);
    QCOMPARE(t.text(0, 2), b);
    QCOMPARE(t.text(1, 0), b);
    QCOMPARE(t.text(1, 1), a);
    QVERIFY(t.text(1, 2).isEmpty());
    QCOMPARE(t.text(2, 0), b);
    QCOMPARE(t.text(2, 1), a);
    QCOMPARE(t.text(3, 2), b);
    QVERIFY(t.characters().size() <= 2 * (10 + 20) + 10);
}

void TestCore::sheetTextsRefusePastTheBudget()
{
    // Cells sharing one text still count it each: past what a sheet may show, the
    // texts are refused, whether set directly or through parts.
    const QString text(32767, u'z');
    const int cells = int(SheetTexts::kMaxShownCharacters / text.size()) + 2;
    const int columns = 1000;
    const int rows = cells / columns + 1;
    {
        SheetTexts t(rows, columns);
        t.setText(0, 0, text);
        for (int i = 1; i < cells && !t.full(); ++i)
            t.copyText(i / columns, i % columns, 0, 0);
        QVERIFY(t.full());
        QCOMPARE(t.characters().size(), text.size());
    }
    {
        // Each part alone stays within the budget; together they pass it.
        const int half = (cells / 2 / columns + 1) * columns;
        QVERIFY(qint64(half) * text.size() < SheetTexts::kMaxShownCharacters);
        SheetTexts t(2 * half / columns, columns);
        std::vector<SheetTexts::Part> parts = t.regionParts({text.size() + 10, text.size() + 10});
        parts[0].setText(0, 0, text);
        parts[1].setText(half / columns, 0, text);
        for (int i = 1; i < half; ++i) {
            parts[0].copyText(i / columns, i % columns, 0, 0);
            parts[1].copyText((half + i) / columns, (half + i) % columns, half / columns, 0);
        }
        QVERIFY(parts[0].full() || parts[1].full());
        t.join(parts);
        QVERIFY(t.full());
        QCOMPARE(t.rowCount(), 0); // nothing half-filled is left
        QVERIFY(t.text(0, 0).isEmpty());
    }
}

void TestCore::sheetTextsFillParts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("roomPercent"); // of the characters a part stores
    QTest::addColumn<int>("emptyPart");   // a part that sets no text, or -1
    QTest::newRow("rooms twice the texts") << 400 << 200 << -1;
    QTest::newRow("exact rooms") << 400 << 100 << -1;
    QTest::newRow("rooms that overflow") << 400 << 70 << -1;
    QTest::newRow("a part with no text") << 400 << 150 << 1;
    QTest::newRow("no text in the first part") << 400 << 130 << 0;
    // Enough characters to be moved on several threads.
    QTest::newRow("large, generous rooms") << 40000 << 300 << -1;
    QTest::newRow("large, near rooms") << 40000 << 101 << 2;
    QTest::newRow("large, overflowing rooms") << 40000 << 90 << -1;
}

void TestCore::sheetTextsFillParts()
{
    // Four parts own runs of rows and write their own cells; the cells a part
    // skips must read empty even where the sheet held texts before, and the
    // joined buffer holds every stored character once, with no gap.
    QFETCH(int, rows);
    QFETCH(int, roomPercent);
    QFETCH(int, emptyPart);
    const int columns = 5;
    const int partCount = 4;
    const QString shared = QStringLiteral("a long text every row shows in its last cell");
    auto textOf = [](int r, int c) {
        return (r * columns + c) % 3 == 1 ? QString()
                                          : QStringLiteral("r%1c%2").arg(r).arg(c) + QString((r + c) % 5, u'+');
    };
    auto partOf = [&](int r) { return int(qint64(r) * partCount / rows); };
    SheetTexts t(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            t.setText(r, c, QStringLiteral("old text %1").arg(r));
    }
    std::vector<qsizetype> firsts(partCount);
    std::vector<qsizetype> rooms(partCount, 0);
    for (int r = 0; r < rows; ++r) {
        if (r == 0 || partOf(r) != partOf(r - 1))
            firsts[size_t(partOf(r))] = qsizetype(r) * columns;
        for (int c = 0; c < columns - 1; ++c)
            rooms[size_t(partOf(r))] += textOf(r, c).size();
    }
    for (qsizetype &room : rooms)
        room = (room + shared.size()) * roomPercent / 100;
    std::vector<SheetTexts::Part> parts = t.fillParts(rows, columns, firsts, rooms);
    QCOMPARE(parts.size(), size_t(partCount));
    qsizetype stored = 0;
    int sharedSets = 0; // parts that set the shared text (each once at first)
    std::vector<int> sharedFrom(partCount, -1); // row whose last cell holds the part's shared text
    for (int r = 0; r < rows; ++r) {
        const int k = partOf(r);
        if (k == emptyPart)
            continue;
        SheetTexts::Part &part = parts[size_t(k)];
        for (int c = 0; c < columns - 1; ++c) {
            const QString text = textOf(r, c);
            if (!text.isEmpty()) {
                part.setText(r, c, text);
                stored += text.size();
            }
        }
        // Shared when it can be: past a spill only from a cell that spilled too.
        if (sharedFrom[size_t(k)] < 0 || !part.copyText(r, columns - 1, sharedFrom[size_t(k)], columns - 1)) {
            part.setText(r, columns - 1, shared);
            stored += shared.size();
            sharedSets += sharedFrom[size_t(k)] < 0 ? 1 : 0;
            sharedFrom[size_t(k)] = r;
        }
    }
    t.join(parts);
    QVERIFY(!t.full());
    QCOMPARE(t.rowCount(), rows);
    QCOMPARE(t.columnCount(), columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString expected = partOf(r) == emptyPart ? QString() : c == columns - 1 ? shared : textOf(r, c);
            if (t.text(r, c) != expected)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 shows \"%3\"").arg(r).arg(c).arg(t.textString(r, c))));
        }
    }
    QCOMPARE(t.characters().size(), stored);
    // With room enough, each part holds the shared text once.
    if (roomPercent >= 100)
        QCOMPARE(sharedSets, partCount - (emptyPart >= 0 ? 1 : 0));
}

void TestCore::shownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "Lampada 12" << "Lampada 12" << "Lampada 12" << "Lampada 12";
    QTest::newRow("tags") << "<b>grassetto</b>" << "&lt;b&gt;grassetto&lt;/b&gt;" << "<b>grassetto</b>"
                          << "<b>grassetto</b>";
    QTest::newRow("less than") << "Ø <12 mm" << "Ø &lt;12 mm" << "Ø <12 mm" << "Ø <12 mm";
    QTest::newRow("entity") << "&lt;x&gt;" << "&amp;lt;x&amp;gt;" << "&&lt;x&&gt;" << "&lt;x&gt;";
    QTest::newRow("ampersand") << "R&D.xlsx" << "R&amp;D.xlsx" << "R&&D.xlsx" << "R&D.xlsx";
    QTest::newRow("quotes kept") << "\"a\" 'b'" << "\"a\" 'b'" << "\"a\" 'b'" << "\"a\" 'b'";
    QTest::newRow("modified mark") << "listino[*].zuz" << "listino[*].zuz" << "listino[*].zuz"
                                   << "listino[*][*].zuz";
}

void TestCore::shownText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QCOMPARE(ShownText::Html(text), html);
    QCOMPARE(HtmlText(text), html);
    QCOMPARE(ShownText::Caption(text), caption);
    QCOMPARE(PlainCaption(text), caption);
    QCOMPARE(ShownText::WindowTitle(text), title);
    // A tool tip is always rich text (it opens with a tag Qt knows), holding the
    // text escaped, so Qt never reads the text's own "<...>" as markup.
    const QString tip = ShownText::ToolTip(text);
    QVERIFY(tip.startsWith(QLatin1String("<p ")));
    QVERIFY(tip.endsWith(QLatin1String("</p>")));
    QVERIFY(tip.contains(html));
    QVERIFY(ShownText::ToolTip(QString()).isEmpty());
}

void TestCore::namesNoColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("none");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blank") << "  " << true;
    QTest::newRow("tab") << "\t" << true;
    QTest::newRow("a name") << "Famiglia" << false;
    QTest::newRow("a name with blanks") << " Famiglia " << false;
}

void TestCore::namesNoColumn()
{
    QFETCH(QString, name);
    QFETCH(bool, none);
    QCOMPARE(NamesNoColumn(name), none);
}

void TestCore::shareWidth_data()
{
    QTest::addColumn<QList<int>>("needed");
    QTest::addColumn<QList<int>>("minimum");
    QTest::addColumn<QList<bool>>("yields");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("fill");
    QTest::addColumn<QList<int>>("widths");

    // Status line: the status text, the separator, the coordinates.
    QTest::newRow("all fit, the rest to the last") << QList<int>{300, 18, 400} << QList<int>{190, 18, 0}
                                                   << QList<bool>{true, false, true} << 1200 << 2
                                                   << QList<int>{300, 18, 882};
    QTest::newRow("no fill part") << QList<int>{100, 50} << QList<int>{0, 0} << QList<bool>{true, true} << 400 << -1
                                  << QList<int>{100, 50};
    QTest::newRow("the widest gives way, the short stays whole")
        << QList<int>{600, 18, 150} << QList<int>{190, 18, 0} << QList<bool>{true, false, true} << 500 << 2
        << QList<int>{332, 18, 150};
    QTest::newRow("both long share alike") << QList<int>{600, 18, 700} << QList<int>{190, 18, 0}
                                           << QList<bool>{true, false, true} << 618 << 2 << QList<int>{300, 18, 300};
    QTest::newRow("minimum kept") << QList<int>{600, 18, 700} << QList<int>{190, 18, 0}
                                  << QList<bool>{true, false, true} << 300 << 2 << QList<int>{190, 18, 92};
    QTest::newRow("no room at all") << QList<int>{600, 18, 700} << QList<int>{190, 18, 0}
                                    << QList<bool>{true, false, true} << 100 << 2 << QList<int>{190, 18, 0};
    // Result list: number columns never give way; a file name stays whole while the
    // found text is cut.
    QTest::newRow("numbers and a file name whole") << QList<int>{40, 900, 120, 80, 50, 60, 40}
                                                   << QList<int>{40, 40, 40, 40, 50, 60, 40}
                                                   << QList<bool>{false, true, true, true, false, false, false}
                                                   << 700 << 3 << QList<int>{40, 310, 120, 80, 50, 60, 40};
}

void TestCore::shareWidth()
{
    QFETCH(QList<int>, needed);
    QFETCH(QList<int>, minimum);
    QFETCH(QList<bool>, yields);
    QFETCH(int, room);
    QFETCH(int, fill);
    QFETCH(QList<int>, widths);
    std::vector<WidthNeed> parts;
    for (qsizetype i = 0; i < needed.size(); ++i)
        parts.push_back({needed[i], minimum[i], yields[i]});
    const std::vector<int> shared = ShareWidth(parts, room, fill);
    QCOMPARE(QList<int>(shared.begin(), shared.end()), widths);
    long long sum = 0;
    long long least = 0;
    for (qsizetype i = 0; i < needed.size(); ++i) {
        sum += shared[size_t(i)];
        least += yields[i] ? minimum[i] : needed[i];
    }
    if (least <= room)
        QVERIFY(sum <= room);
}

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
