#include "Clock.h"
#include "Language.h"
#include "Program.h"
#include "QNMessage.h"
#include "Shell.h"
#include "TQNMain.h"
#include "TestHome.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "UpdateHttp.h"
#include "UpdateTestServer.h"
#include "Vars.h"
#include "ZipMaker.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(UpdateTestServer::Mode)

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

QStringList listing(const QString &dir)
{
    QStringList names;
    QDirIterator it(
        dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    return names;
}

const QString kArchivePath = QStringLiteral("/download/1/SetupQuindro_Mac_1.2.0.zip");

QByteArray answerNaming(const char *version)
{
    return QByteArray("QUINDRO_UPDATE:1\nVERSION:") + version + '\n';
}

} // namespace

class TestUpdateGui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void automaticCheckAtStartUp();
    void manualCheckUpToDate();
    void updateRefusedWhileProjectOpen();
    void secondQuestionDeclined();
    void newMajorVersion_data();
    void newMajorVersion();
    void download_data();
    void download();
    void failures_data();
    void failures();
    void oneCheckAtATime();
    void bounds_data();
    void bounds();

private:
    void start();
    void runFailingCheck(bool fromMenu, bool downloading);
    void useServer() { qputenv("QUINDRO_UPDATE_SERVICE", m_server->base().toUtf8()); }
    QString downloads() const { return m_home->filePath(QStringLiteral("Downloads")); }
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<UpdateTestServer> m_server;
    QList<QStringList> m_shell;
};

void TestUpdateGui::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    useTestHome(m_home->path());
    QDir().mkpath(downloads());
    Clock::setScale(1000);
    TestHooks::clear();
    // A box nobody expected is answered, not left open; the tests count the boxes shown.
    TestHooks::setAutoAnswer(ansCancel);
    InitVars();
    m_shell.clear();
    Shell::setRunner([this](const QString &program, const QStringList &args) {
        m_shell.append(QStringList { program } + args);
        return 0;
    });
    SetExecutableFolder(m_home->filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    m_server = std::make_unique<UpdateTestServer>();
    QVERIFY(m_server->start());
    // The automatic check at start-up stays off unless a test wants it.
    qputenv("QUINDRO_UPDATE_SERVICE", "off");
}

void TestUpdateGui::cleanup()
{
    DestroyForms();
    QVERIFY2(!TestHooks::pending(), "a queued answer was not used");
    TestHooks::clear();
    Shell::resetRunner();
    m_server.reset();
}

void TestUpdateGui::start()
{
    QVERIFY(CreateForms({ QStringLiteral("Quindro") }));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
    // The automatic check (switched off) comes due and does nothing.
    QTRY_VERIFY(!QNMain->TimerNewVersion.isActive());
    QVERIFY(m_server->requests.isEmpty());
    TestHooks::shownMessages().clear();
    useServer();
}

// Starts a check from the menu or as the automatic one, which fails: yes to both
// download questions when it goes on to the download, OK to the message that says why.
void TestUpdateGui::runFailingCheck(bool fromMenu, bool downloading)
{
    if (downloading) {
        TestHooks::queueMessageAnswer(ansYes);
        TestHooks::queueMessageAnswer(ansYes);
    }
    if (fromMenu || downloading)
        TestHooks::queueMessageAnswer(ansOk);
    if (fromMenu)
        QNMain->mnuCheckNewVersionClick();
    else
        QNMain->TimerNewVersionTimer();
}

void TestUpdateGui::automaticCheckAtStartUp()
{
    m_server->route(QStringLiteral("/version"), { 200, answerNaming("0.0.0") });
    useServer();
    QVERIFY(CreateForms({ QStringLiteral("Quindro") }));
    QVERIFY(frmConfig->cbCheckNewVersion->isChecked());
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
    QTRY_COMPARE(m_server->requests.size(), 1);
    QTRY_COMPARE(QNMain->LabelStatus->text(), UIText[264]);
    QVERIFY(!QNMain->TimerNewVersion.isActive());
    QVERIFY(!QNMain->UpdateRunning());
    // Quiet: no message for an up-to-date program.
    QVERIFY(TestHooks::shownMessages().isEmpty());
    const auto &request = m_server->requests.first();
    QCOMPARE(request.query.queryItemValue(QStringLiteral("version")), QStringLiteral("1.1.0"));
    // The default user-agent text, read back from its scrambled form.
    QVERIFY(request.userAgent.startsWith("Quindro"));
}

void TestUpdateGui::manualCheckUpToDate()
{
    start();
    m_server->route(QStringLiteral("/version"), { 200, answerNaming("0.0.0") });
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->mnuCheckNewVersion->trigger();
    QCOMPARE(m_server->requests.size(), 1);
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, UIText[255]);
    QCOMPARE(shown[0].text, QStringLiteral("<br>") + UIText[80]);
    QCOMPARE(shown[0].kind, int(mkInfo));
    QCOMPARE(QNMain->LabelStatus->text(), UIText[264]);
}

void TestUpdateGui::updateRefusedWhileProjectOpen()
{
    start();
    QVERIFY(copyWorkspaceFixtures(m_home->path()));
    QVERIFY(QFile::exists(m_home->filePath(QStringLiteral("catalog.xlsx"))));
    const QString project = writeTestProject(m_home->filePath(QStringLiteral("p.zuz")),
        { { m_home->filePath(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "Famiglia", "" } });
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    TestHooks::shownMessages().clear();

    m_server->route(QStringLiteral("/version"), { 200, answerNaming("1.2.0") });
    m_server->route(kArchivePath, { 200, makeUpdateZip() });
    TestHooks::queueMessageAnswer(ansYes);
    TestHooks::queueMessageAnswer(ansYes);
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->mnuCheckNewVersionClick();
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 3);
    const QString answerText = UIText[79] + QStringLiteral(" 1.2.0");
    QCOMPARE(shown[0].text, QStringLiteral("<br>") + answerText + QStringLiteral("<br><br>") + UIText[62]);
    QCOMPARE(shown[0].kind, int(mkYesNo));
    QCOMPARE(shown[1].text, UIText[67] + QStringLiteral("<br><br>") + UIText[62]);
    QCOMPARE(shown[2].text, QStringLiteral("<br>") + UIText[66]);
    QCOMPARE(shown[2].kind, int(mkInfo));
    // Nothing was downloaded, and the status line keeps the answer.
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(listing(downloads()).isEmpty());
    QCOMPARE(QNMain->LabelStatus->text(), answerText);
}

void TestUpdateGui::secondQuestionDeclined()
{
    start();
    m_server->route(QStringLiteral("/version"), { 200, answerNaming("1.2.0") });
    TestHooks::queueMessageAnswer(ansYes);
    TestHooks::queueMessageAnswer(ansNo);
    QNMain->mnuCheckNewVersionClick();
    QCOMPARE(TestHooks::shownMessages().size(), 2);
    QCOMPARE(QNMain->LabelStatus->text(), UIText[79] + QStringLiteral(" 1.2.0"));
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(listing(downloads()).isEmpty());
}

void TestUpdateGui::newMajorVersion_data()
{
    QTest::addColumn<bool>("italian");
    QTest::addColumn<int>("answer");
    QTest::newRow("english, yes") << false << int(ansYes);
    QTest::newRow("italian, yes") << true << int(ansYes);
    QTest::newRow("no") << false << int(ansNo);
}

void TestUpdateGui::newMajorVersion()
{
    QFETCH(bool, italian);
    QFETCH(int, answer);
    start();
    (italian ? frmConfig->rbLanguageIta : frmConfig->rbLanguageEng)->setChecked(true);
    m_server->route(QStringLiteral("/version"), { 200, answerNaming("2.0.0") });
    TestHooks::queueMessageAnswer(answer);
    QNMain->mnuCheckNewVersionClick();
    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text,
        QStringLiteral("<br>") + UIText[63] + QStringLiteral(" 1<br><br>") + UIText[79]
            + QStringLiteral(" 2.0.0<br><br>") + UIText[64]);
    QCOMPARE(shown[0].kind, int(mkYesNo));
    if (answer == ansYes) {
        QCOMPARE(m_shell.size(), 1);
        QCOMPARE(m_shell[0].last(), italian ? TQNMain::NewsPageIT : TQNMain::NewsPageEN);
    } else {
        QVERIFY(m_shell.isEmpty());
    }
    QCOMPARE(QNMain->LabelStatus->text(), UIText[264]);
}

void TestUpdateGui::download_data()
{
    QTest::addColumn<UpdateTestServer::Mode>("mode");
    QTest::newRow("announced length") << UpdateTestServer::Mode::Length;
    QTest::newRow("chunked") << UpdateTestServer::Mode::Chunked;
}

void TestUpdateGui::download()
{
    QFETCH(UpdateTestServer::Mode, mode);
    start();
    const QByteArray archive = makeUpdateZip();
    m_server->route(QStringLiteral("/version"), { 200, answerNaming("1.2.0") });
    m_server->route(kArchivePath, { 200, archive, mode, 5 });
    QList<int> bar;
    connect(QNMain->PBMain, &QProgressBar::valueChanged, this, [&](int value) { bar.append(value); });
    PaintCounter painted;
    QNMain->LabelStatus->installEventFilter(&painted);
    int paintsAtRequest = -1;
    int paintsAtEnd = -1;
    m_server->onRequest = [&](const UpdateTestServer::Request &request) {
        if (request.path != kArchivePath)
            return;
        auto *http = QNMain->findChild<UpdateHttp *>(QStringLiteral("HttpUpdate"));
        QVERIFY(http);
        connect(http, &UpdateHttp::work, m_server.get(), &UpdateTestServer::sendNext);
        connect(http, &UpdateHttp::work, this, [&](qint64 count) {
            // The window is asked to repaint while the transfer runs; it does so before the end.
            if (count < archive.size())
                QNMain->LabelStatus->update();
            else
                paintsAtEnd = painted.paints;
        });
        paintsAtRequest = painted.paints;
    };
    TestHooks::queueMessageAnswer(ansYes);
    TestHooks::queueMessageAnswer(ansYes);
    QNMain->mnuCheckNewVersionClick();
    QCOMPARE(TestHooks::shownMessages().size(), 2);
    QCOMPARE(m_server->requests.size(), 2);
    QVERIFY(paintsAtEnd > paintsAtRequest);

    // Unpacked, the archive kept beside it, the application shown in the file manager.
    QCOMPARE(listing(downloads()),
        (QStringList { "Quindro.app", "Quindro.app/Contents", "Quindro.app/Contents/Info.plist",
            "Quindro.app/Contents/MacOS", "Quindro.app/Contents/MacOS/Quindro",
            "SetupQuindro_Mac_1.2.0.zip" }));
    QCOMPARE(m_shell.size(), 1);
    QCOMPARE(m_shell[0].last(), downloads());
    QCOMPARE(QNMain->LabelStatus->text(), UIText[264]);

    if (mode == UpdateTestServer::Mode::Chunked) {
        QVERIFY2(bar.isEmpty(), "a chunked transfer leaves the bar alone");
        return;
    }
    // The bar rose with each piece to 100, then went back to 0 a second later.
    QVERIFY2(bar.size() >= 5, qPrintable(QStringLiteral("%1 values").arg(bar.size())));
    QVERIFY(std::is_sorted(bar.begin(), bar.end() - (bar.last() == 0 ? 1 : 0)));
    QVERIFY(bar.first() > 0 && bar.first() < 100);
    QVERIFY(bar.contains(100));
    QCOMPARE(QNMain->TimerUpgrade.interval(), Clock::scaled(1000));
    QTRY_COMPARE(QNMain->PBMain->value(), 0);
    QCOMPARE(bar.last(), 0);
    QVERIFY(!QNMain->TimerUpgrade.isActive());
}

void TestUpdateGui::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<UpdateTestServer::Mode>("mode");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("reason");
    const QByteArray update = answerNaming("1.2.0");
    const QByteArray slip
        = makeZip({ { QStringLiteral("Quindro.app/x"), "x" }, { QStringLiteral("../../escaped"), "x" } });
    const auto length = UpdateTestServer::Mode::Length;
    QTest::newRow("unreachable, menu")
        << 0 << QByteArray() << QByteArray() << length << true << "could not be reached";
    QTest::newRow("unreachable, automatic")
        << 0 << QByteArray() << QByteArray() << length << false << "could not be reached";
    QTest::newRow("error status") << 503 << update << QByteArray() << length << true << "HTTP 503";
    QTest::newRow("garbage, automatic")
        << 200 << QByteArray("<html>hello</html>") << QByteArray() << length << false << "not understood";
    QTest::newRow("zip slip") << 200 << update << slip << length << true << "outside the downloads folder";
    QTest::newRow("zip slip from the automatic check")
        << 200 << update << slip << length << false << "outside";
    QTest::newRow("truncated") << 200 << update << makeUpdateZip() << UpdateTestServer::Mode::Truncated
                               << true << "ended early";
}

void TestUpdateGui::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, archive);
    QFETCH(UpdateTestServer::Mode, mode);
    QFETCH(bool, fromMenu);
    QFETCH(QString, reason);
    start();
    if (status == 0) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        qputenv("QUINDRO_UPDATE_SERVICE",
            QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()).toUtf8());
    } else {
        m_server->route(QStringLiteral("/version"), { status, answer });
        m_server->route(kArchivePath, { 200, archive, mode, 3 });
        m_server->onRequest = [this](const UpdateTestServer::Request &request) {
            if (request.path == kArchivePath)
                connect(QNMain->findChild<UpdateHttp *>(QStringLiteral("HttpUpdate")), &UpdateHttp::work,
                    m_server.get(), &UpdateTestServer::sendNext);
        };
    }
    const bool downloading = !archive.isEmpty();
    runFailingCheck(fromMenu, downloading);

    const auto shown = TestHooks::shownMessages();
    if (fromMenu || downloading) {
        // The reason in a message (a download is always asked for, so it always says why).
        QCOMPARE(shown.size(), downloading ? 3 : 1);
        QVERIFY2(shown.last().text.contains(reason), qPrintable(shown.last().text));
        QCOMPARE(shown.last().kind, int(mkError));
    } else {
        QVERIFY(shown.isEmpty());
    }
    // The status line says what failed; its tooltip says why.
    QCOMPARE(QNMain->LabelStatus->text(),
        downloading ? QStringLiteral("Update download failed") : QStringLiteral("Update check failed"));
    QVERIFY2(QNMain->LabelStatus->toolTip().contains(reason), qPrintable(QNMain->LabelStatus->toolTip()));
    QVERIFY(listing(downloads()).isEmpty());
    QVERIFY(m_shell.isEmpty());
    QVERIFY(!QNMain->UpdateRunning());
}

void TestUpdateGui::oneCheckAtATime()
{
    start();
    m_server->route(QStringLiteral("/version"), { 200, answerNaming("0.0.0") });
    bool triedAgain = false;
    m_server->onRequest = [&](const UpdateTestServer::Request &) {
        // The automatic check comes due, and the menu is chosen again, while the first
        // check waits for the service: neither starts another.
        QVERIFY(QNMain->UpdateRunning());
        QNMain->TimerNewVersion.start(Clock::scaled(1000));
        QNMain->TimerNewVersionTimer();
        QNMain->mnuCheckNewVersionClick();
        QVERIFY(!QNMain->TimerNewVersion.isActive());
        triedAgain = true;
    };
    TestHooks::queueMessageAnswer(ansOk);
    QNMain->mnuCheckNewVersionClick();
    QVERIFY(triedAgain);
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    QVERIFY(!QNMain->UpdateRunning());
}

// A slow service is bounded: the answer within its deadline whatever the pace of
// its bytes (from the menu and the automatic check alike), the download by its
// minimum rate; the Stop key and Esc end a download. Each says why, and nothing is
// left in the downloads folder.
void TestUpdateGui::bounds_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<bool>("downloading");
    QTest::addColumn<int>("stopKey"); // 0 none, 1 the Stop key, 2 Esc
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("dripping answer, menu") << true << false << 0 << "Update check failed"
                                           << "did not answer within 0.3 s";
    QTest::newRow("dripping answer, automatic") << false << false << 0 << "Update check failed"
                                                << "did not answer within 0.3 s";
    QTest::newRow("slow download") << true << true << 0 << "Update download failed" << "too slow";
    QTest::newRow("Stop key") << true << true << 1 << "Update download stopped" << "was stopped";
    QTest::newRow("Esc") << false << true << 2 << "Update download stopped" << "was stopped";
}

void TestUpdateGui::bounds()
{
    QFETCH(bool, fromMenu);
    QFETCH(bool, downloading);
    QFETCH(int, stopKey);
    QFETCH(QString, status);
    QFETCH(QString, reason);
    start();
    QNMain->UpdateQueryDeadlineMs = 300;
    QNMain->UpdateRateWindowMs = 300;
    // One byte a piece, at most 200 a second: 4000 bytes take 20 s at the least.
    QByteArray answer = answerNaming("1.2.0");
    QByteArray archive = makeUpdateZip();
    (downloading ? archive : answer).append(4000, '\n');
    const int drip = stopKey ? 0 : 5;
    m_server->route(QStringLiteral("/version"),
        { 200, answer, UpdateTestServer::Mode::Length, downloading ? 1 : int(answer.size()), downloading ? 0 : drip });
    m_server->route(kArchivePath, { 200, archive, UpdateTestServer::Mode::Length, int(archive.size()), drip });
    bool stopShown = false;
    int closings = 0;
    connect(QNMain->mnuChiudiProgetto, &QAction::triggered, this, [&closings] { ++closings; });
    m_server->onRequest = [&](const UpdateTestServer::Request &request) {
        if (request.path != kArchivePath)
            return;
        auto *http = QNMain->findChild<UpdateHttp *>(QStringLiteral("HttpUpdate"));
        QVERIFY(http);
        connect(http, &UpdateHttp::work, this, [&, stopKey] {
            stopShown = QNMain->BtnUpdateStop->isVisible();
            // A key or a click that is not a stop does nothing meanwhile.
            QTest::keyClick(QNMain, Qt::Key_W, Qt::ControlModifier);
            QTest::mouseClick(QNMain->PBMain, Qt::LeftButton);
            if (stopKey == 1)
                QTest::mouseClick(QNMain->BtnUpdateStop, Qt::LeftButton);
            else if (stopKey == 2)
                QTest::keyClick(QNMain, Qt::Key_Escape);
        }, Qt::SingleShotConnection);
    };
    runFailingCheck(fromMenu, downloading);

    const auto shown = TestHooks::shownMessages();
    QCOMPARE(shown.size(), downloading ? 3 : fromMenu ? 1 : 0);
    if (!shown.isEmpty()) {
        QVERIFY2(shown.last().text.contains(reason), qPrintable(shown.last().text));
        QCOMPARE(shown.last().kind, int(stopKey ? mkInfo : mkError));
    }
    QCOMPARE(m_server->requests.size(), downloading ? 2 : 1);
    QCOMPARE(QNMain->LabelStatus->text(), status);
    QVERIFY2(QNMain->LabelStatus->toolTip().contains(reason), qPrintable(QNMain->LabelStatus->toolTip()));
    QCOMPARE(stopShown, downloading);
    QCOMPARE(closings, 0);
    QVERIFY(QNMain->BtnUpdateStop->isHidden());
    if (downloading)
        QCOMPARE(QNMain->PBMain->value(), 0);
    QVERIFY(listing(downloads()).isEmpty());
    QVERIFY(m_shell.isEmpty());
    QVERIFY(!QNMain->UpdateRunning());
}

QTEST_MAIN(TestUpdateGui)
#include "tst_updategui.moc"
