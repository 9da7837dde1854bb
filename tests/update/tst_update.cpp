#include "UpdateArchive.h"
#include "UpdateDownload.h"
#include "UpdateHttp.h"
#include "UpdateService.h"
#include "UpdateTestServer.h"
#include "ZipMaker.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(UpdateTestServer::Mode)

namespace {

// Everything under dir, hidden entries included, with each file's bytes.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(dir).relativeFilePath(path),
            f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<dir>"));
    }
    return files;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void parseAnswer_data();
    void parseAnswer();
    void settings();
    void addresses();
    void unpackGood();
    void unpackRefused_data();
    void unpackRefused();
    void download_data();
    void download();
    void unreachable();
    void bounds_data();
    void bounds();
    void fetchAndUnpack_data();
    void fetchAndUnpack();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUpdate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qunsetenv("QUINDRO_UPDATE_SERVICE");
    qunsetenv("QUINDRO_UPDATE_USER_AGENT");
}

void TestUpdate::parseAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("version"); // or a part of the error
    QTest::addColumn<int>("n");
    QTest::newRow("update") << QByteArray("QUINDRO_UPDATE:1\nVERSION:1.2.0\n") << true << "1.2.0" << 1;
    QTest::newRow("new major") << QByteArray("QUINDRO_UPDATE:1\nVERSION:2.0.1") << true << "2.0.1" << 2;
    QTest::newRow("nothing new") << QByteArray("QUINDRO_UPDATE:1\nVERSION:0.0.0\n") << true << "0.0.0" << 0;
    QTest::newRow("bom, CR LF, blanks, other keys")
        << QByteArray("\xEF\xBB\xBF\r\nQUINDRO_UPDATE:1\r\nNOTE:x:y\r\n VERSION: 1.10.3 \r\n") << true
        << "1.10.3" << 1;
    QTest::newRow("leading zeros dropped")
        << QByteArray("QUINDRO_UPDATE:1\nVERSION:01.02.0003") << true << "1.2.3" << 1;
    QTest::newRow("last version wins")
        << QByteArray("QUINDRO_UPDATE:1\nVERSION:1.2.0\nVERSION:1.3.0") << true << "1.3.0" << 1;
    QTest::newRow("empty") << QByteArray() << false << "empty" << 0;
    QTest::newRow("no marker") << QByteArray("VERSION:1.2.0\n") << false << "does not begin" << 0;
    QTest::newRow("other revision") << QByteArray("QUINDRO_UPDATE:2\nVERSION:1.2.0") << false
                                    << "does not begin" << 0;
    QTest::newRow("html page") << QByteArray("<html><body>Not here</body></html>") << false
                               << "does not begin" << 0;
    QTest::newRow("no version") << QByteArray("QUINDRO_UPDATE:1\n") << false << "names no version" << 0;
    QTest::newRow("two numbers") << QByteArray("QUINDRO_UPDATE:1\nVERSION:1.2") << false << "three numbers"
                                 << 0;
    QTest::newRow("path in version") << QByteArray("QUINDRO_UPDATE:1\nVERSION:../../1.2.3") << false
                                     << "three numbers" << 0;
    QTest::newRow("huge number") << QByteArray("QUINDRO_UPDATE:1\nVERSION:99999.0.0") << false
                                 << "three numbers" << 0;
    QTest::newRow("binary") << QByteArray("QUINDRO_UPDATE:1\nVERSION:1.2.0\n\x01\x02", 34) << false
                            << "not text" << 0;
    QTest::newRow("too long") << QByteArray("QUINDRO_UPDATE:1\nVERSION:1.2.0\n") + QByteArray(5000, ' ')
                              << false << "longer than" << 0;
}

void TestUpdate::parseAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, version);
    QFETCH(int, n);
    UpdateAnswer answer;
    answer.n = -7;
    QString error;
    QCOMPARE(UpdateService::parseAnswer(body, &answer, &error), ok);
    if (ok) {
        QCOMPARE(answer.versionText, version);
        QCOMPARE(answer.n, n);
    } else {
        QVERIFY2(error.contains(version), qPrintable(error));
        QCOMPARE(answer.n, -7); // untouched
    }
}

void TestUpdate::settings()
{
    // The scrambled defaults read back as web addresses and a user-agent text.
    const UpdateSettings d = UpdateSettings::defaults();
    QCOMPARE(d.queryAddress.scheme(), QStringLiteral("https"));
    QCOMPARE(d.downloadBase.scheme(), QStringLiteral("https"));
    QVERIFY(!d.queryAddress.host().isEmpty());
    QVERIFY(d.downloadBase.path().endsWith(QLatin1Char('/')));
    QVERIFY(d.userAgent.startsWith(QStringLiteral("Quindro")));
    QVERIFY(d.enabled);

    UpdateSettings s;
    QString error;
    QVERIFY(UpdateSettings::fromEnvironment(&s, &error));
    QCOMPARE(s.queryAddress, d.queryAddress);

    qputenv("QUINDRO_UPDATE_SERVICE", "http://127.0.0.1:8123/svc");
    qputenv("QUINDRO_UPDATE_USER_AGENT", "Tester/2");
    QVERIFY(UpdateSettings::fromEnvironment(&s, &error));
    QCOMPARE(s.queryAddress, QUrl(QStringLiteral("http://127.0.0.1:8123/svc/version")));
    QCOMPARE(s.downloadBase, QUrl(QStringLiteral("http://127.0.0.1:8123/svc/download/")));
    QCOMPARE(s.userAgent, QStringLiteral("Tester/2"));

    qputenv("QUINDRO_UPDATE_SERVICE", "OFF");
    QVERIFY(UpdateSettings::fromEnvironment(&s, &error));
    QVERIFY(!s.enabled);
    QVERIFY(s.queryAddress.isEmpty());

    for (const char *bad : { "ftp://example.org/", "not an address", "file:///etc/", "http:///nohost" }) {
        qputenv("QUINDRO_UPDATE_SERVICE", bad);
        s = UpdateSettings {};
        error.clear();
        QVERIFY2(!UpdateSettings::fromEnvironment(&s, &error), bad);
        QVERIFY(error.contains(QStringLiteral("QUINDRO_UPDATE_SERVICE")));
    }
}

void TestUpdate::addresses()
{
    UpdateSettings s;
    s.queryAddress = QUrl(QStringLiteral("https://svc.example/q/version"));
    s.downloadBase = QUrl(QStringLiteral("https://svc.example/d/"));
    const QUrl query = UpdateService::queryUrl(s, QStringLiteral("1.1.0"));
    QCOMPARE(query.path(), QStringLiteral("/q/version"));
    QCOMPARE(QUrlQuery(query).queryItemValue(QStringLiteral("version")), QStringLiteral("1.1.0"));
    QCOMPARE(QUrlQuery(query).queryItemValue(QStringLiteral("program")), QStringLiteral("Quindro"));
    const QString name = UpdateService::archiveName(QStringLiteral("1.2.0"));
    QCOMPARE(name, QStringLiteral("SetupQuindro_Mac_1.2.0.zip"));
    QCOMPARE(UpdateService::downloadUrl(s, QStringLiteral("1"), name),
        QUrl(QStringLiteral("https://svc.example/d/1/SetupQuindro_Mac_1.2.0.zip")));
}

void TestUpdate::unpackGood()
{
    const QString folder = m_dir->filePath(QStringLiteral("Downloads"));
    const QString archive = m_dir->filePath(QStringLiteral("update.zip"));
    QVERIFY(writeFile(archive, makeUpdateZip()));
    // An older copy is replaced; a file the archive does not name stays.
    QVERIFY(
        writeFile(folder + QStringLiteral("/Quindro.app/Contents/Info.plist"), "old version, longer text"));
    QVERIFY(writeFile(folder + QStringLiteral("/Quindro.app/Contents/Notes.txt"), "mine"));
    QString error;
    QVERIFY2(UpdateArchive::unpack(archive, folder, {}, &error), qPrintable(error));
    QCOMPARE(
        readFile(folder + QStringLiteral("/Quindro.app/Contents/Info.plist")), QByteArray("new version"));
    QCOMPARE(readFile(folder + QStringLiteral("/Quindro.app/Contents/Notes.txt")), QByteArray("mine"));
    const QFileInfo program(folder + QStringLiteral("/Quindro.app/Contents/MacOS/Quindro"));
    QCOMPARE(program.size(), 30000);
    QVERIFY(program.isExecutable());
    QVERIFY(!QFileInfo(folder + QStringLiteral("/Quindro.app/Contents/Info.plist")).isExecutable());
    // No working folder is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Quindro.app") });
}

void TestUpdate::unpackRefused_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("reason");
    const ZipEntry good { QStringLiteral("Quindro.app/Contents/Info.plist"), "new", 0100644 };
    const qint64 normal = UpdateArchive::Limits {}.maxTotalBytes;
    QTest::newRow("parent folder") << makeZip({ good, { QStringLiteral("../evil.txt"), "x" } }) << normal
                                   << "outside";
    QTest::newRow("parent inside path")
        << makeZip({ good, { QStringLiteral("Quindro.app/../../evil.txt"), "x" } }) << normal << "outside";
    QTest::newRow("absolute") << makeZip({ good, { QStringLiteral("/tmp/evil.txt"), "x" } }) << normal
                              << "outside";
    QTest::newRow("backslashes") << makeZip({ good, { QStringLiteral("..\\evil.txt"), "x" } }) << normal
                                 << "outside";
    QTest::newRow("drive letter") << makeZip({ good, { QStringLiteral("C:/evil.txt"), "x" } }) << normal
                                  << "outside";
    QTest::newRow("link") << makeZip(
        { good, { QStringLiteral("Quindro.app/Contents/up"), "../../..", 0120777 } })
                          << normal << "is a link";
    QTest::newRow("device") << makeZip({ good, { QStringLiteral("dev"), "", 0020644 } }) << normal
                            << "not a file";
    QTest::newRow("twice") << makeZip({ good, { QStringLiteral("Quindro.app/./Contents/Info.plist"), "x" } })
                           << normal << "twice";
    QTest::newRow("too large") << makeZip({ good, { QStringLiteral("big.bin"), QByteArray(5000, 'z') } })
                               << qint64(4000) << "larger than 4000 bytes";
    QTest::newRow("file where a folder goes")
        << makeZip({ { QStringLiteral("Quindro.app"), "file" }, good }) << normal << "cannot be made";
    QTest::newRow("not a zip") << QByteArray("This is not a zip archive at all.") << normal
                               << "not a zip archive";
    // A name no file system takes: said so, not taken for another entry's.
    const QString longName = QStringLiteral("Quindro.app/") + QString(300, u'n');
    QTest::newRow("name part of 300 characters")
        << makeZip({ good, { longName, "x" } }) << normal
        << QStringLiteral("the entry \"%1\" has a name in its path longer than the 255 bytes").arg(longName);
    // The same name twice in the archive's list (libzip makes no such archive: the
    // second name is changed into the first one's afterwards).
    QByteArray twice = makeZip({ good, { QStringLiteral("Quindro.app/Contents/Info.plisT"), "x" } });
    twice.replace("Quindro.app/Contents/Info.plisT", "Quindro.app/Contents/Info.plist");
    QTest::newRow("the same name twice in the list") << twice << normal
                                                     << "the archive lists two entries of the same name";
}

void TestUpdate::unpackRefused()
{
    QFETCH(QByteArray, archive);
    QFETCH(qint64, limit);
    QFETCH(QString, reason);
    QVERIFY(!archive.isEmpty());
    const QString folder = m_dir->filePath(QStringLiteral("Downloads/inner"));
    QVERIFY(writeFile(folder + QStringLiteral("/kept.txt"), "kept"));
    const QString path = m_dir->filePath(QStringLiteral("update.zip"));
    QVERIFY(writeFile(path, archive));
    const auto before = snapshot(m_dir->path());
    QString error;
    UpdateArchive::Limits limits;
    limits.maxTotalBytes = limit;
    QVERIFY(!UpdateArchive::unpack(path, folder, limits, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(snapshot(m_dir->path()), before);
}

void TestUpdate::download_data()
{
    QTest::addColumn<UpdateTestServer::Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("failure"); // empty: succeeds
    QTest::newRow("announced length") << UpdateTestServer::Mode::Length << 200 << qint64(1 << 20) << "";
    QTest::newRow("chunked") << UpdateTestServer::Mode::Chunked << 200 << qint64(1 << 20) << "";
    QTest::newRow("ends early") << UpdateTestServer::Mode::Truncated << 200 << qint64(1 << 20)
                                << "ended early";
    QTest::newRow("error status") << UpdateTestServer::Mode::Length << 500 << qint64(1 << 20) << "HTTP 500";
    QTest::newRow("announced too much")
        << UpdateTestServer::Mode::Length << 200 << qint64(100) << "more than the 100";
    QTest::newRow("sends too much") << UpdateTestServer::Mode::Chunked << 200 << qint64(100)
                                    << "more than the 100";
}

void TestUpdate::download()
{
    QFETCH(UpdateTestServer::Mode, mode);
    QFETCH(int, status);
    QFETCH(qint64, limit);
    QFETCH(QString, failure);
    UpdateTestServer server;
    QVERIFY(server.start());
    QByteArray body;
    for (int i = 0; i < 500; ++i)
        body += QByteArray::number(i) + ' ';
    server.route(QStringLiteral("/a.zip"), { status, body, mode, 5 });
    UpdateHttp http(QStringLiteral("Tester/1"));
    struct Work
    {
        qint64 count, length;
        QString encoding;
    };
    QList<Work> work;
    connect(&http, &UpdateHttp::work, this, [&](qint64 count, qint64 length, const QString &encoding) {
        work.append({ count, length, encoding });
        server.sendNext();
    });
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QString error;
    const bool ok = http.download(QUrl(server.base() + QStringLiteral("a.zip")), &target, limit, &error);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].userAgent, QByteArray("Tester/1"));
    if (!failure.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(failure), qPrintable(error));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(target.data(), body);
    // Each piece was reported as it arrived.
    QCOMPARE(work.size(), 5);
    for (qsizetype i = 1; i < work.size(); ++i)
        QVERIFY(work[i].count > work[i - 1].count);
    QCOMPARE(work.last().count, body.size());
    if (mode == UpdateTestServer::Mode::Chunked) {
        QCOMPARE(work.last().encoding, QStringLiteral("chunked"));
        QCOMPARE(work.last().length, -1);
    } else {
        QCOMPARE(work.last().length, body.size());
    }
}

void TestUpdate::unreachable()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateHttp http(QStringLiteral("Tester/1"));
    QByteArray body = "untouched";
    QString error;
    QVERIFY(!http.fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/version").arg(port)), 100, &body, &error));
    QVERIFY2(error.contains(QStringLiteral("could not be reached")), qPrintable(error));
    QCOMPARE(body, QByteArray("untouched"));
}

// A request ends within its deadline however steadily its bytes come, a download
// slower than its minimum rate is given up, and stop() ends a request at once.
void TestUpdate::bounds_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("dripMs"); // 0: one piece, then nothing until stopped
    QTest::addColumn<QString>("failure");
    QTest::newRow("answer dripping past the deadline") << false << 5 << "did not answer within 0.3 s";
    QTest::newRow("download below the minimum rate") << true << 5 << "too slow";
    QTest::newRow("stopped") << true << 0 << "stopped by the user";
}

void TestUpdate::bounds()
{
    QFETCH(bool, download);
    QFETCH(int, dripMs);
    QFETCH(QString, failure);
    UpdateTestServer server;
    QVERIFY(server.start());
    // One byte a piece: at most 200 bytes a second, 20 s for the whole body.
    const QByteArray body(4000, 'x');
    server.route(QStringLiteral("/slow"), { 200, body, UpdateTestServer::Mode::Length, int(body.size()), dripMs });
    UpdateHttp http(QStringLiteral("Tester/1"));
    if (download)
        http.setMinimumRate(1024, 300);
    else
        http.setDeadline(300);
    qint64 arrived = 0;
    connect(&http, &UpdateHttp::work, this, [&](qint64 count) {
        arrived = count;
        if (dripMs == 0)
            QMetaObject::invokeMethod(&http, [&http] { http.stop(QStringLiteral("stopped by the user")); },
                Qt::QueuedConnection);
    });
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QString error;
    const QUrl url(server.base() + QStringLiteral("slow"));
    QByteArray answer = "untouched";
    const bool ok = download ? http.download(url, &target, 1 << 20, &error)
                             : http.fetch(url, 1 << 20, &answer, &error);
    QVERIFY(!ok);
    QVERIFY2(error.contains(failure), qPrintable(error));
    // Bytes had come, and would have kept coming: an idle time-out would not end it.
    QVERIFY(arrived > 0 && arrived < body.size());
    QCOMPARE(answer, QByteArray("untouched"));
    // A stop after the end changes nothing.
    http.stop(QStringLiteral("late"));
}

void TestUpdate::fetchAndUnpack_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<UpdateTestServer::Mode>("mode");
    QTest::addColumn<QString>("failure");
    QTest::newRow("good") << makeUpdateZip() << UpdateTestServer::Mode::Length << "";
    QTest::newRow("ends early") << makeUpdateZip() << UpdateTestServer::Mode::Truncated << "ended early";
    QTest::newRow("zip slip") << makeZip({ { QStringLiteral("../../evil.txt"), "x" } })
                              << UpdateTestServer::Mode::Length << "outside";
    QTest::newRow("not a zip") << QByteArray("<html>maintenance</html>") << UpdateTestServer::Mode::Length
                               << "not a zip";
}

void TestUpdate::fetchAndUnpack()
{
    QFETCH(QByteArray, archive);
    QFETCH(UpdateTestServer::Mode, mode);
    QFETCH(QString, failure);
    UpdateTestServer server;
    QVERIFY(server.start());
    server.route(QStringLiteral("/1/SetupQuindro_Mac_1.2.0.zip"), { 200, archive, mode, 3 });
    const QString folder = m_dir->filePath(QStringLiteral("Downloads"));
    // An archive of the same name from an earlier download.
    QVERIFY(writeFile(folder + QStringLiteral("/SetupQuindro_Mac_1.2.0.zip"), "earlier"));
    if (failure.isEmpty()) {
        // The partial download of an earlier run that was killed goes; another
        // program's partial download stays.
        QVERIFY(writeFile(folder + QStringLiteral("/SetupQuindro_Mac_1.2.0.zip.quindro-tmp-Ab3dE9"), "partial"));
        QVERIFY(writeFile(folder + QStringLiteral("/SetupQuindro_Mac_1.2.0.zip.part"), "another program's"));
    }
    const auto before = snapshot(m_dir->path());
    UpdateHttp http(QStringLiteral("Tester/1"));
    connect(&http, &UpdateHttp::work, &server, &UpdateTestServer::sendNext);
    QString error;
    const bool ok = UpdateDownload::fetchAndUnpack(http,
        QUrl(server.base() + QStringLiteral("1/SetupQuindro_Mac_1.2.0.zip")), folder,
        QStringLiteral("SetupQuindro_Mac_1.2.0.zip"), {}, &error);
    if (!failure.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(failure), qPrintable(error));
        QCOMPARE(snapshot(m_dir->path()), before);
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(readFile(folder + QStringLiteral("/SetupQuindro_Mac_1.2.0.zip")), archive);
    QCOMPARE(
        readFile(folder + QStringLiteral("/Quindro.app/Contents/Info.plist")), QByteArray("new version"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("Quindro.app"), QStringLiteral("SetupQuindro_Mac_1.2.0.zip"),
            QStringLiteral("SetupQuindro_Mac_1.2.0.zip.part") }));
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
