// The program on a Linux desktop: what "cmake --install" puts in place, and a project
// file opened from the file manager while the program runs.
#include "Clock.h"
#include "Program.h"
#include "QNMessage.h"
#include "TQNMain.h"
#include "TestHome.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "Vars.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

const QString kMimeType = QStringLiteral("application/x-quindro-project");

// The keys of a desktop entry's main group.
QMap<QString, QString> readDesktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMain = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void installedBundle();
    void desktopEntry();
    void mimeType();
    void secondLaunchHandsTheProjectOver();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    QTemporaryDir m_prefix;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestDesktop::initTestCase()
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(QUINDRO_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(QUINDRO_BINARY_DIR), QStringLiteral("--prefix"),
            m_prefix.path() });
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
        install.readAll().constData());
}

void TestDesktop::cleanup()
{
    DestroyForms();
    TestHooks::clear();
}

void TestDesktop::installedBundle()
{
    const QFileInfo program(installed(QStringLiteral("lib/quindro/Quindro.app/Contents/MacOS/Quindro")));
    QVERIFY(program.isFile() && program.isExecutable());
    // "quindro" on PATH is a link to the program inside its bundle.
    const QFileInfo command(installed(QStringLiteral("bin/quindro")));
    QVERIFY(command.isSymLink());
    QCOMPARE(command.canonicalFilePath(), program.canonicalFilePath());
    for (const char *resource : { "Resources/Id/QVTag.jsxbin", "Resources/Id/QNTools.jsxbin",
             "Resources/Quindro/Id/QNToolsScript.jsxbin" })
        QVERIFY2(QFile::exists(installed(QStringLiteral("lib/quindro/Quindro.app/Contents/"))
                     + QLatin1String(resource)),
            resource);
}

void TestDesktop::desktopEntry()
{
    const QString path = installed(QStringLiteral("share/applications/it.orvel.Quindro.desktop"));
    const auto keys = readDesktopEntry(path);
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Exec")),
        QLatin1Char('"') + installed(QStringLiteral("bin/quindro")) + QStringLiteral("\" %f"));
    QVERIFY(keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(kMimeType));
    const QString icon = keys.value(QStringLiteral("Icon"));
    QVERIFY(QFile::exists(
        installed(QStringLiteral("share/icons/hicolor/scalable/apps/")) + icon + QStringLiteral(".svg")));
    QVERIFY(QFile::exists(installed(
        QStringLiteral("share/icons/hicolor/scalable/mimetypes/application-x-quindro-project.svg"))));

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validate.isEmpty(), "desktop-file-validate (desktop-file-utils) is needed");
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validate, { path });
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAll().constData());
}

void TestDesktop::mimeType()
{
    QFile xml(installed(QStringLiteral("share/mime/packages/it.orvel.Quindro.xml")));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    QString type;
    QStringList globs;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("mime-type"))
            type = reader.attributes().value(QLatin1String("type")).toString();
        else if (reader.name() == QLatin1String("glob"))
            globs << reader.attributes().value(QLatin1String("pattern")).toString();
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(type, kMimeType);
    QCOMPARE(globs, QStringList { QStringLiteral("*.zuz") });

    // A desktop that reads the installed data finds the type of a ".zuz" file.
    QProcess lookUp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"), installed(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_prefix.filePath(QStringLiteral("no-user-data")));
    lookUp.setProcessEnvironment(env);
    lookUp.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--mime-of"), QStringLiteral("Catalogue.zuz") });
    QVERIFY(lookUp.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(lookUp.readAllStandardOutput()).trimmed(), kMimeType);
}

void TestDesktop::secondLaunchHandsTheProjectOver()
{
    m_home = std::make_unique<QTemporaryDir>();
    useTestHome(m_home->path());
    Clock::setScale(1000);
    TestHooks::clear();
    TestHooks::setAutoAnswer(ansCancel);
    InitVars();
    QVERIFY(copyWorkspaceFixtures(m_home->path()));
    QVERIFY(QFile::exists(m_home->filePath(QStringLiteral("catalog.xlsx"))));
    SetExecutableFolder(m_home->filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    QVERIFY(CreateForms({ QStringLiteral("Quindro") }));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
    TestHooks::shownMessages().clear();
    const QString project = writeTestProject(m_home->filePath(QStringLiteral("from the file manager.zuz")),
        { { m_home->filePath(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "Famiglia", "" } });

    // The desktop starts the installed program with the file; it hands the file to the
    // instance already running and ends.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    second.setProcessEnvironment(env);
    second.start(installed(QStringLiteral("bin/quindro")), { project });
    QTRY_COMPARE_WITH_TIMEOUT(ProjectFileName, project, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // Opened through the main window, its workspace shown, the busy indicator off.
    QVERIFY(TestHooks::shownMessages().isEmpty());
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->windowTitle().endsWith(QStringLiteral("from the file manager.zuz")));
    QVERIFY(!QNMain->AniIndicatorMain->isVisible());
    QVERIFY(!QNMain->AniIndicatorMain->isEnabled());
}

int main(int argc, char **argv)
{
    // Child mode: the MIME type a desktop reading the environment's data finds for a file.
    if (argc == 3 && qstrcmp(argv[1], "--mime-of") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream(stdout) << QMimeDatabase()
                                   .mimeTypeForFile(
                                       QString::fromLocal8Bit(argv[2]), QMimeDatabase::MatchExtension)
                                   .name()
                            << '\n';
        return 0;
    }
    QApplication app(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop.moc"
