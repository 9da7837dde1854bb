// End-to-end tests of the layout-program stand-in: the command files are written
// with the program's own writers, the built "osascript" runs as a separate
// process, and the results are read from the exchange files and the simulated
// documents.
#include "BridgeFiles.h"
#include "BridgeText.h"
#include "CommandFile.h"
#include "DoneFile.h"
#include "LineListFile.h"
#include "LogFile.h"
#include "RunScript.h"
#include "StatusCodes.h"
#include "TagList.h"
#include "TagScriptConfig.h"
#include "ToolsConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

CommandItem textItem(const QString &tag, const QString &value, int col = 0, int row = 0)
{
    CommandItem item;
    item.type = QStringLiteral("text");
    item.tag = tag;
    item.value = value;
    item.col = col;
    item.row = row;
    return item;
}

CommandItem mediaItem(const QString &tag, const QString &path)
{
    CommandItem item;
    item.type = QStringLiteral("media");
    item.tag = tag;
    item.value = path;
    return item;
}

CommandItem tagItem(const QString &tag)
{
    CommandItem item;
    item.tag = tag;
    return item;
}

} // namespace

// Drives the built osascript as a child process in a fresh temporary folder per test: init copies
// the tool scripts and writes the tag config and run script, each test writes a command file, runs
// the program and then checks the done file, the log, the tag list or the simulated documents
// store.
class TestStandin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bundleHoldsToolScripts_data();
    void bundleHoldsToolScripts();
    void insertPlacesItems();
    void insertEscapedTextArrivesAsItself();
    void updateChangesValues();
    void updateStopsAtMissingTag();
    void deleteRemovesElements();
    void deleteAllTagsKeepsElements();
    void readAllTags();
    void readTagsFromSelection();
    void statusCodes_data();
    void statusCodes();
    void forcedStatus();
    void failingRunWritesNothing_data();
    void failingRunWritesNothing();
    void toolsOpensDocument();
    void toolsRefusesMissingDocument();
    void toolsReportsVersion();
    void closedDocumentKeepsElements();
    void installCreatesApplicationFolders();
    void progressAdvances();
    void killedRunKeepsLoggedItems_data();
    void killedRunKeepsLoggedItems();

private:
    // The work folder path ends with a slash, so file names are appended directly.
    QString work() const { return m_work; }
    QString workFile(const QString &name) const { return m_work + name; }
    QString osascript() const;
    QProcessEnvironment environment() const;
    Result runProgram(const QStringList &arguments, const QProcessEnvironment &env);
    Result standin(const QStringList &arguments);
    void writeCommand(int mode, const QList<CommandItem> &items);
    Result runTagScript(const QProcessEnvironment &env);
    Result runTagScript() { return runTagScript(environment()); }
    QString doneLine();
    QJsonArray elements();
    QStringList tagsOf(const QJsonArray &list);
    void openDocument(const QString &name);

    // Owns every file a test creates, including the work folder and the documents store; cleanup
    // destroys it so no test sees another's documents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_work;
    QString m_store;
};

// An environment variable, when set and not empty, overrides the bundle path fixed at build time,
// so the tests can run against another built bundle.
QString bundleMacOS()
{
    const QString fromEnv = qEnvironmentVariable("QUINDRO_BUNDLE_MACOS");
    return fromEnv.isEmpty() ? QStringLiteral(QUINDRO_BUILT_BUNDLE_MACOS) : fromEnv;
}

QString TestStandin::osascript() const
{
    return bundleMacOS() + QStringLiteral("/osascript");
}

void TestStandin::init()
{
    // A new temporary folder per test means each test starts with no documents open and no
    // exchange files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A work folder whose name needs escaping both in XML and in AppleScript.
    m_work = m_dir->filePath(QStringLiteral("Orvel \"Q\" & <1>")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_work));
    m_store = m_dir->filePath(QStringLiteral("documents"));
    // The tool scripts live in the bundle's Resources folder, next to the MacOS folder that holds
    // osascript.
    const QString resources = bundleMacOS() + QStringLiteral("/../Resources/Id/");
    // The three scripts are copied into the work folder because the run script and the tag script
    // are addressed there; the failure message names the missing source file.
    for (const QString &name : {BridgeFiles::tagScriptName(), BridgeFiles::toolsScriptName(),
                                BridgeFiles::tagScriptLibraryName()})
        QVERIFY2(QFile::copy(resources + name, m_work + name), qPrintable(resources + name));
    QVERIFY(TagScriptConfig::save(workFile(BridgeFiles::tagConfigName()), TagScriptConfig::lines(m_work)));
    // The run script is written for version "2021", which the tag-script tests expect to run
    // successfully; failingRunWritesNothing overwrites it with broken variants.
    QVERIFY(RunScript::save(workFile(BridgeFiles::tagRunScriptName()),
                            RunScript::lines(QStringLiteral("2021"), m_work, BridgeFiles::tagScriptName())));
}

void TestStandin::cleanup()
{
    m_dir.reset();
}

QProcessEnvironment TestStandin::environment() const
{
    // Copies the caller's environment, then removes the delay and forced-status variables so an
    // outer setting cannot slow or skew a test; tests that want them add them to their own copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUINDRO_STANDIN_DIR"), m_store);
    env.remove(QStringLiteral("QUINDRO_STANDIN_DELAY_MS"));
    env.remove(QStringLiteral("QUINDRO_STANDIN_STATUS"));
    return env;
}

Result TestStandin::runProgram(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(osascript(), arguments);
    Result r;
    // Waits up to 10 s to start and 60 s to finish; on either timeout the process is killed and
    // the Result keeps exitCode -1 with empty output.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    // A crash counts as -1 too, so a test checking for 0 fails on it, while checks for "not 0"
    // accept a crash as well.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

Result TestStandin::standin(const QStringList &arguments)
{
    return runProgram(QStringList{QStringLiteral("--standin")} + arguments, environment());
}

// Builds the command file the same way the program does: header with the mode, one block per item,
// footer, saved as the data-in file in the work folder.
void TestStandin::writeCommand(int mode, const QList<CommandItem> &items)
{
    QStringList lines;
    CommandFile::addHeader(lines, mode);
    for (const CommandItem &item : items)
        CommandFile::addItem(lines, item);
    CommandFile::addFooter(lines);
    QVERIFY(CommandFile::save(workFile(BridgeFiles::dataInName()), lines));
}

Result TestStandin::runTagScript(const QProcessEnvironment &env)
{
    // Removing the old done file first keeps doneLine from reporting a previous run's status when
    // this run writes none.
    QFile::remove(workFile(BridgeFiles::doneName()));
    return runProgram({workFile(BridgeFiles::tagRunScriptName())}, env);
}

QString TestStandin::doneLine()
{
    QString line;
    // The return value of DoneFile::read is ignored; the caller gets whatever line read left in
    // place.
    DoneFile::read(workFile(BridgeFiles::doneName()), &line);
    return line;
}

// Returns the elements of the active document only; an empty array results when the store file is
// absent, no document is active, or no document has the active name.
QJsonArray TestStandin::elements()
{
    // Read straight from the stand-in's documents file: quicker than a process.
    QFile file(m_store + QStringLiteral("/documents.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QString active = root.value(QStringLiteral("active")).toString();
    for (const QJsonValue &d : root.value(QStringLiteral("documents")).toArray()) {
        const QJsonObject document = d.toObject();
        // An empty active name never matches, so a store with no active document yields no
        // elements even if a document has an empty name.
        if (!active.isEmpty() && document.value(QStringLiteral("name")).toString() == active)
            return document.value(QStringLiteral("elements")).toArray();
    }
    return {};
}

// An element without a "tag" key contributes an empty string, which is how
// deleteAllTagsKeepsElements sees its cleared tags.
QStringList TestStandin::tagsOf(const QJsonArray &list)
{
    QStringList tags;
    for (const QJsonValue &v : list)
        tags.append(v.toObject().value(QStringLiteral("tag")).toString());
    return tags;
}

void TestStandin::openDocument(const QString &name)
{
    const Result r = standin({QStringLiteral("open"), name});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

// Each row gives a path under the bundle's Resources folder and the name that the one-line marker
// inside that file must carry.
void TestStandin::bundleHoldsToolScripts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("tag script") << "Id/QVTag.jsxbin" << "QVTag";
    QTest::newRow("tag script library") << "Id/QVTagScript.jsxbin" << "QVTagScript";
    QTest::newRow("tools script") << "Id/QNTools.jsxbin" << "QNTools";
    QTest::newRow("tools script library") << "Quindro/Id/QNToolsScript.jsxbin" << "QNToolsScript";
}

void TestStandin::bundleHoldsToolScripts()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFile file(bundleMacOS() + QStringLiteral("/../Resources/") + path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("Quindro stand-in tool script: %1\n").arg(name));
}

void TestStandin::insertPlacesItems()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    QTemporaryDir images;
    // The image name contains a space, so the path must survive the command file and the script
    // unchanged; its content is irrelevant, only its existence counts.
    const QString image = images.filePath(QStringLiteral("a 1.jpg"));
    QFile f(image);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpg");
    f.close();
    // Four items in one insert: a text with default cell 0,0, a text at column 1 row 1, an empty
    // text at column 1 row 2 and an image; they come back in this order.
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("_1_prezzo_2_codice_3_a12"), QStringLiteral("9,50")),
                                       textItem(QStringLiteral("_1_nome_2_codice_3_a12"), QStringLiteral("Vite"), 1, 1),
                                       textItem(QStringLiteral("_1_nome_2_codice_3_a13"), QString(), 1, 2),
                                       mediaItem(QStringLiteral("_1_foto_2_codice_3_a12"), image)});
    const Result r = runTagScript();
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));

    const QJsonArray list = elements();
    QCOMPARE(list.size(), 4);
    const QJsonObject first = list.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("kind")).toString(), QStringLiteral("text"));
    QCOMPARE(first.value(QStringLiteral("tag")).toString(), QStringLiteral("_1_prezzo_2_codice_3_a12"));
    QCOMPARE(first.value(QStringLiteral("value")).toString(), QStringLiteral("9,50"));
    // The first item was built with the default column 0, and the test expects the stored element
    // to carry no "col" key at all for it.
    QVERIFY(!first.contains(QStringLiteral("col")));
    const QJsonObject third = list.at(2).toObject();
    QCOMPARE(third.value(QStringLiteral("col")).toInt(), 1);
    QCOMPARE(third.value(QStringLiteral("row")).toInt(), 2);
    QCOMPARE(third.value(QStringLiteral("value")).toString(), QString());
    const QJsonObject media = list.at(3).toObject();
    QCOMPARE(media.value(QStringLiteral("kind")).toString(), QStringLiteral("media"));
    QCOMPARE(media.value(QStringLiteral("value")).toString(), image);

    QStringList log;
    // The log must hold one entry per item placed, here 4.
    QVERIFY(LineListFile::load(workFile(BridgeFiles::logName()), log));
    QCOMPARE(CountLogItems(log), 4);
}

void TestStandin::insertEscapedTextArrivesAsItself()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    // Tag and value both carry characters special to XML and to AppleScript plus a non-ASCII
    // letter, and must come back byte for byte, so no layer may escape twice or drop escaping.
    const QString tag = QStringLiteral("_1_nome_2_codice_3_a<b>&c");
    const QString value = QStringLiteral("Salt & Pepper <1kg> \"mild\" caff\u00e8");
    writeCommand(CommandFile::Insert, {textItem(tag, value)});
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    const QJsonObject e = elements().at(0).toObject();
    QCOMPARE(e.value(QStringLiteral("tag")).toString(), tag);
    QCOMPARE(e.value(QStringLiteral("value")).toString(), value);
}

void TestStandin::updateChangesValues()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    // Tag t1 is used twice, so the following update must change both elements carrying it, at
    // indices 0 and 2, and leave t2 alone.
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("old 1")),
                                       textItem(QStringLiteral("t2"), QStringLiteral("old 2")),
                                       textItem(QStringLiteral("t1"), QStringLiteral("old 1, second"))});
    QCOMPARE(runTagScript().exitCode, 0);
    writeCommand(CommandFile::UpdateReadBack, {textItem(QStringLiteral("t1"), QStringLiteral("new 1"))});
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    const QJsonArray list = elements();
    QCOMPARE(list.at(0).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("new 1"));
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("old 2"));
    QCOMPARE(list.at(2).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("new 1"));
}

void TestStandin::updateStopsAtMissingTag()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a")),
                                       textItem(QStringLiteral("t2"), QStringLiteral("b"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // The middle item names a tag that no element has; processing stops there, so "A" is applied
    // to t1 but "B" never reaches t2.
    writeCommand(CommandFile::UpdateSelection, {textItem(QStringLiteral("t1"), QStringLiteral("A")),
                                                textItem(QStringLiteral("gone"), QStringLiteral("x")),
                                                textItem(QStringLiteral("t2"), QStringLiteral("B"))});
    // The process still exits 0: the failure travels only through the status in the done file.
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), StatusCodes::tagNotPresent());
    const QJsonArray list = elements();
    // The items before the failing one are done, the ones after it are not.
    QCOMPARE(list.at(0).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("A"));
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("b"));
}

void TestStandin::deleteRemovesElements()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a")),
                                       textItem(QStringLiteral("t2"), QStringLiteral("b")),
                                       textItem(QStringLiteral("t3"), QStringLiteral("c"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // Selects t1 and t3; deleting the selection with t1 and an absent tag still ends "OK", so an
    // absent tag is not an error in this mode.
    QCOMPARE(standin({QStringLiteral("select"), QStringLiteral("t1"), QStringLiteral("t3")}).exitCode, 0);
    writeCommand(CommandFile::DeleteSelection, {tagItem(QStringLiteral("t1")), tagItem(QStringLiteral("absent"))});
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    QCOMPARE(tagsOf(elements()), (QStringList{"t2", "t3"}));
    // The deleted element left the selection too.
    writeCommand(CommandFile::ReadTagsFromSelection, {});
    QCOMPARE(runTagScript().exitCode, 0);
    QStringList tags;
    QVERIFY(TagList::read(workFile(BridgeFiles::tagListName()), &tags));
    QCOMPARE(tags, QStringList{"t3"});
}

void TestStandin::deleteAllTagsKeepsElements()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a")),
                                       textItem(QStringLiteral("t2"), QStringLiteral("b"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // Clears tags rather than elements: both elements stay, with empty tags and their values
    // intact.
    writeCommand(CommandFile::DeleteAllTags, {});
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    const QJsonArray list = elements();
    QCOMPARE(list.size(), 2);
    QCOMPARE(tagsOf(list), (QStringList{"", ""}));
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("b"));
}

void TestStandin::readAllTags()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    // The tag contains accented letters, so the tag list file must round-trip non-ASCII text.
    const QString accented = QStringLiteral("_1_caff\u00e8_2_codice_3_\u00e012");
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a")),
                                       textItem(accented, QStringLiteral("b"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // Places an untagged text element directly; the tag list that follows must leave it out and
    // list only t1 and the accented tag, in document order.
    QVERIFY(standin({QStringLiteral("place"), QStringLiteral("text"), QString(), QStringLiteral("free text")})
                .exitCode == 0);
    writeCommand(CommandFile::ReadAllTags, {});
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    QStringList tags;
    QVERIFY(TagList::read(workFile(BridgeFiles::tagListName()), &tags));
    QCOMPARE(tags, (QStringList{"t1", accented}));
}

void TestStandin::readTagsFromSelection()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a")),
                                       textItem(QStringLiteral("t2"), QStringLiteral("b")),
                                       textItem(QStringLiteral("t3"), QStringLiteral("c"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // Selection order is t3 then t1, yet the tag list comes back as t1, t3, so tags follow
    // document order, not selection order.
    QCOMPARE(standin({QStringLiteral("select"), QStringLiteral("t3"), QStringLiteral("t1")}).exitCode, 0);
    // Selecting a tag that does not exist makes the command exit 1; selecting again afterwards
    // keeps the final check independent of what the failed call left selected.
    QCOMPARE(standin({QStringLiteral("select"), QStringLiteral("t9")}).exitCode, 1);
    QCOMPARE(standin({QStringLiteral("select"), QStringLiteral("t3"), QStringLiteral("t1")}).exitCode, 0);
    writeCommand(CommandFile::ReadTagsFromSelection, {});
    QCOMPARE(runTagScript().exitCode, 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    QStringList tags;
    QVERIFY(TagList::read(workFile(BridgeFiles::tagListName()), &tags));
    QCOMPARE(tags, (QStringList{"t1", "t3"}));
}

void TestStandin::statusCodes_data()
{
    // setup is "none", "doc", "closed" or "untagged"; dataIn is the raw data-in content, or
    // "(none)" to leave the file absent; code is the status expected in the done file.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("dataIn");
    QTest::addColumn<QString>("code");

    // Same steps as writeCommand, but returns the bytes so a row can edit the text before it is
    // written.
    auto file = [](int mode, const QList<CommandItem> &items) {
        QStringList lines;
        CommandFile::addHeader(lines, mode);
        for (const CommandItem &item : items)
            CommandFile::addItem(lines, item);
        CommandFile::addFooter(lines);
        return lines.join(QLatin1Char('\n')).toUtf8();
    };
    const QByteArray insertOne = file(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a"))});
    CommandItem oddType = textItem(QStringLiteral("t9"), QStringLiteral("x"));
    oddType.type = QStringLiteral("table");
    CommandItem mediaOnText = textItem(QStringLiteral("t1"), QString());
    mediaOnText.type = QStringLiteral("media");
    mediaOnText.value = QStringLiteral("/");

    QTest::newRow("no document: 002") << "none" << insertOne << StatusCodes::noActiveDocument();
    QTest::newRow("closed document: 002") << "closed" << insertOne << StatusCodes::noActiveDocument();
    QTest::newRow("nothing selected: 001") << "doc" << file(CommandFile::ReadTagsFromSelection, {})
                                           << StatusCodes::noSelection();
    QTest::newRow("untagged selection: 011") << "untagged" << file(CommandFile::ReadTagsFromSelection, {})
                                             << StatusCodes::selectionNotTagged();
    QTest::newRow("update of an absent tag: 004")
        << "doc" << file(CommandFile::UpdateSelection, {textItem(QStringLiteral("absent"), QStringLiteral("x"))})
        << StatusCodes::tagNotPresent();
    QTest::newRow("unknown item type: 005") << "doc" << file(CommandFile::Insert, {oddType})
                                            << StatusCodes::unexpectedTagType();
    QTest::newRow("image missing: 021")
        << "doc" << file(CommandFile::Insert, {mediaItem(QStringLiteral("f"), QStringLiteral("/no/such/image.jpg"))})
        << StatusCodes::imageNotFound();
    // Inserting a type element ahead of the tag turns a tag-only item into a media item with no
    // path, which must be reported as a missing image.
    QTest::newRow("image without path: 021") << "doc" << file(CommandFile::Insert, {tagItem(QStringLiteral("f"))})
                                                                .replace("<tag>", "<type>media</type><tag>")
                                             << StatusCodes::imageNotFound();
    QTest::newRow("image is a folder: 022")
        << "doc" << file(CommandFile::Insert, {mediaItem(QStringLiteral("f"), QStringLiteral("/"))})
        << StatusCodes::imageNotInserted();
    // Cutting out the empty tag line depends on the writer's exact indentation; if that text
    // changes, the replace does nothing and the row then tests an empty tag instead.
    QTest::newRow("insert without tag: 003")
        << "doc" << file(CommandFile::Insert, {textItem(QString(), QString())}).replace("    <tag></tag>\n", "")
        << StatusCodes::inputFileError();

    // Hostile or broken command files end with 003 and change nothing.
    QTest::newRow("garbage: 003") << "doc" << QByteArray("\x00\x01\xff garbage", 11) << StatusCodes::inputFileError();
    QTest::newRow("empty file: 003") << "doc" << QByteArray() << StatusCodes::inputFileError();
    QTest::newRow("missing file: 003") << "doc" << QByteArray("(none)") << StatusCodes::inputFileError();
    // Nested entities: a is 16 characters, b is 16 copies of a (256), c is 16 copies of b (4096),
    // and the value uses c twice (8192); the expected 003 shows the file is refused rather than
    // expanded.
    QTest::newRow("DTD with entities: 003")
        << "doc"
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
                      "<data><mode>insert</mode><item><type>text</type><tag>x</tag><value>&c;&c;</value></item></data>")
        << StatusCodes::inputFileError();
    // An entity pointing at a system file must not be resolved into the document; the row expects
    // the file to be refused with 003.
    QTest::newRow("external entity: 003")
        << "doc"
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n"
                      "<data><mode>insert</mode><item><type>text</type><tag>x</tag><value>&e;</value></item></data>")
        << StatusCodes::inputFileError();
    QTest::newRow("unknown mode: 003") << "doc" << QByteArray("<data><mode>format disk</mode></data>")
                                       << StatusCodes::inputFileError();
    // Cutting the valid one-item insert in half leaves unbalanced XML, which must also be
    // rejected.
    QTest::newRow("half a file: 003") << "doc" << insertOne.left(insertOne.size() / 2) << StatusCodes::inputFileError();
}

void TestStandin::statusCodes()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, dataIn);
    QFETCH(QString, code);

    // Every setup except "none" opens Catalogo.indd and places a tagged t1 element, so "nothing
    // changed" is checked against a non-empty document.
    if (setup != QLatin1String("none")) {
        openDocument(QStringLiteral("Catalogo.indd"));
        QVERIFY(standin({QStringLiteral("place"), QStringLiteral("text"), QStringLiteral("t1"), QStringLiteral("a")})
                    .exitCode == 0);
    }
    // "closed" then closes that document, leaving the store with no active document.
    if (setup == QLatin1String("closed"))
        QCOMPARE(standin({QStringLiteral("close")}).exitCode, 0);
    if (setup == QLatin1String("untagged")) {
        // The place command prints the new element's id on stdout; it is trimmed and passed to
        // select-ids so the selection holds only the untagged element.
        const Result placed = standin({QStringLiteral("place"), QStringLiteral("text"), QString(), QStringLiteral("b")});
        QCOMPARE(placed.exitCode, 0);
        QCOMPARE(standin({QStringLiteral("select-ids"), placed.out.trimmed()}).exitCode, 0);
    }
    // Snapshot taken after setup so the final comparison shows that the failing run changed no
    // element.
    const QJsonArray before = elements();

    // The fresh temporary folder has no data-in file, so skipping the write is enough for the
    // missing-file row.
    if (dataIn != "(none)") {
        QFile f(workFile(BridgeFiles::dataInName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dataIn);
    }
    const Result r = runTagScript();
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(doneLine(), code);
    QCOMPARE(elements(), before);
    // No failing run may leave a tag list behind.
    QVERIFY(!QFile::exists(workFile(BridgeFiles::tagListName())));
}

void TestStandin::forcedStatus()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a"))});
    QProcessEnvironment env = environment();
    // Forces status "031" regardless of the command; the run must report fontStyleNotFound and
    // place nothing.
    env.insert(QStringLiteral("QUINDRO_STANDIN_STATUS"), QStringLiteral("031"));
    QCOMPARE(runTagScript(env).exitCode, 0);
    QCOMPARE(doneLine(), StatusCodes::fontStyleNotFound());
    QVERIFY(elements().isEmpty());
}

void TestStandin::failingRunWritesNothing_data()
{
    // "@" stands for the work folder, which exists only once the test runs.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tell line") << RunScript::lines(QStringLiteral("CC2016"), "@", BridgeFiles::tagScriptName())
                                  << "tell application";
    QTest::newRow("unknown application")
        << QStringList{"tell application \"TextEdit\"", "\tdo script POSIX file \"@QVTag.jsxbin\"", "end tell"}
        << "TextEdit";
    QTest::newRow("library script") << RunScript::lines(QStringLiteral("2021"), "@", BridgeFiles::tagScriptLibraryName())
                                    << "is not a script that can be run";
    QTest::newRow("missing script") << RunScript::lines(QStringLiteral("2021"), "@", QStringLiteral("missing.jsxbin"))
                                    << "missing.jsxbin";
}

void TestStandin::failingRunWritesNothing()
{
    QFETCH(QStringList, script);
    QFETCH(QString, message);
    openDocument(QStringLiteral("Catalogo.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a"))});
    // The work path contains quotes, an ampersand and angle brackets, so it must be
    // AppleScript-escaped before being substituted into the script lines.
    script.replaceInStrings(QStringLiteral("@"), BridgeText::appleScriptEscape(m_work));
    // The library script is present, so the library row fails because the library cannot be run,
    // not because it is missing.
    QVERIFY(QFile::exists(m_work + BridgeFiles::tagScriptLibraryName()));
    QVERIFY(RunScript::save(workFile(BridgeFiles::tagRunScriptName()), script));
    const Result r = runTagScript();
    // A broken run script must fail with a non-zero exit and leave no done file, no log and no
    // element.
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(workFile(BridgeFiles::doneName())));
    QVERIFY(!QFile::exists(workFile(BridgeFiles::logName())));
    QVERIFY(elements().isEmpty());
}

void TestStandin::toolsOpensDocument()
{
    openDocument(QStringLiteral("Other.indd"));
    // The file name has characters special to XML and AppleScript; an empty file is created
    // because the tools script refuses a path that does not exist.
    const QString document = m_dir->filePath(QStringLiteral("Catalogo & \"Listino\" <2021>.indd"));
    QFile f(document);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(ToolsConfig::save(workFile(BridgeFiles::toolsConfigName()), ToolsConfig::openDocumentLines(document)));
    QVERIFY(RunScript::save(workFile(BridgeFiles::toolsRunScriptName()),
                            RunScript::lines(QStringLiteral("CC2019"), m_work, BridgeFiles::toolsScriptName())));
    const Result r = runProgram({workFile(BridgeFiles::toolsRunScriptName())}, environment());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const Result docs = standin({QStringLiteral("documents")});
    // The expected listing marks the newly opened document with "*" and the previously open one
    // with "+".
    QCOMPARE(docs.out, QStringLiteral("+ Other.indd\n* %1\n").arg(document));

    // The tag script now works on the opened document.
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // list prints the active document as JSON; its name must be the full path just opened, showing
    // the insert went into it.
    const Result list = standin({QStringLiteral("list")});
    QCOMPARE(QJsonDocument::fromJson(list.out.toUtf8()).object().value(QStringLiteral("name")).toString(), document);
}

void TestStandin::toolsRefusesMissingDocument()
{
    openDocument(QStringLiteral("Other.indd"));
    QVERIFY(ToolsConfig::save(workFile(BridgeFiles::toolsConfigName()),
                              ToolsConfig::openDocumentLines(m_dir->filePath(QStringLiteral("none.indd")))));
    QVERIFY(RunScript::save(workFile(BridgeFiles::toolsRunScriptName()),
                            RunScript::lines(QStringLiteral("CC2019"), m_work, BridgeFiles::toolsScriptName())));
    // A missing document does not fail the process: the name appears on stderr and in the recorded
    // alerts, and the open document list is unchanged.
    const Result r = runProgram({workFile(BridgeFiles::toolsRunScriptName())}, environment());
    // The script says so in an alert of the layout program and ends normally, as
    // osascript does.
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(QStringLiteral("none.indd")), qPrintable(r.err));
    QVERIFY(standin({QStringLiteral("alerts")}).out.contains(QStringLiteral("none.indd")));
    QCOMPARE(standin({QStringLiteral("documents")}).out, QStringLiteral("* Other.indd\n"));
}

void TestStandin::toolsReportsVersion()
{
    QVERIFY(ToolsConfig::save(workFile(BridgeFiles::toolsConfigName()), ToolsConfig::versionLines()));
    QVERIFY(RunScript::save(workFile(BridgeFiles::toolsRunScriptName()),
                            RunScript::lines(QStringLiteral("CS6"), m_work, BridgeFiles::toolsScriptName())));
    const Result r = runProgram({workFile(BridgeFiles::toolsRunScriptName())}, environment());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("QNTools stand-in")), qPrintable(r.out));
}

void TestStandin::closedDocumentKeepsElements()
{
    openDocument(QStringLiteral("A.indd"));
    writeCommand(CommandFile::Insert, {textItem(QStringLiteral("t1"), QStringLiteral("a"))});
    QCOMPARE(runTagScript().exitCode, 0);
    // Opening B makes it active; its element list is empty, so A's elements are per document.
    openDocument(QStringLiteral("B.indd"));
    QVERIFY(elements().isEmpty());
    // Closing without a name closes the active B, making A active again, as the list command then
    // shows.
    QCOMPARE(standin({QStringLiteral("close")}).exitCode, 0);
    const Result list = standin({QStringLiteral("list")}); // A is active again
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(tagsOf(QJsonDocument::fromJson(list.out.toUtf8()).object().value(QStringLiteral("elements")).toArray()),
             QStringList{"t1"});
    // After closing A by name no document is open, so list fails; reopening A shows t1 again,
    // meaning the store keeps a closed document's elements.
    QCOMPARE(standin({QStringLiteral("close"), QStringLiteral("A.indd")}).exitCode, 0);
    QVERIFY(standin({QStringLiteral("list")}).exitCode != 0);
    openDocument(QStringLiteral("A.indd"));
    QCOMPARE(tagsOf(elements()), QStringList{"t1"});
}

void TestStandin::installCreatesApplicationFolders()
{
    // install creates one folder and app folder per version name given; an unrecognised version
    // ("2023") makes the command fail and creates no folder for it.
    const QString root = m_dir->filePath(QStringLiteral("Applications"));
    QCOMPARE(standin({QStringLiteral("install"), root, QStringLiteral("CC2019"), QStringLiteral("2021")}).exitCode, 0);
    QVERIFY(QFileInfo(root + QStringLiteral("/Adobe InDesign CC 2019/Adobe InDesign CC 2019.app")).isDir());
    QVERIFY(QFileInfo(root + QStringLiteral("/Adobe InDesign 2021/Adobe InDesign 2021.app")).isDir());
    QVERIFY(standin({QStringLiteral("install"), root, QStringLiteral("2023")}).exitCode != 0);
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Adobe InDesign 2023")));
}

void TestStandin::progressAdvances()
{
    openDocument(QStringLiteral("Catalogo.indd"));
    QList<CommandItem> items;
    // 25 items at 20 ms each keep the run going for at least half a second, long enough for the
    // poll to see several intermediate counts.
    const int total = 25;
    for (int i = 0; i < total; ++i)
        items.append(textItem(QStringLiteral("t%1").arg(i), QString::number(i)));
    writeCommand(CommandFile::Insert, items);
    QFile::remove(workFile(BridgeFiles::doneName()));

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QUINDRO_STANDIN_DELAY_MS"), QStringLiteral("20"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(osascript(), {workFile(BridgeFiles::tagRunScriptName())});
    QVERIFY(process.waitForStarted(10000));
    // Poll as the program does, until the completion file appears.
    QList<int> seen;
    QElapsedTimer timer;
    timer.start();
    // Loops while the done file still reads as running, capped at 60 s, just as the program polls
    // for completion.
    while (DoneFile::read(workFile(BridgeFiles::doneName())) == DoneFile::State::Running && timer.elapsed() < 60000) {
        const int n = CountLogItemsInFile(workFile(BridgeFiles::logName()));
        // A negative count is skipped, and only changed counts are recorded, so seen holds each
        // distinct value once.
        if (n >= 0 && (seen.isEmpty() || seen.last() != n))
            seen.append(n);
        // Waiting 5 ms for the process to finish doubles as the poll interval.
        process.waitForFinished(5);
    }
    // The done file can appear slightly before the process exits, so a short wait is allowed
    // before the exit code is read.
    QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(doneLine(), QStringLiteral("OK"));
    QCOMPARE(CountLogItemsInFile(workFile(BridgeFiles::logName())), total);
    // The count grew in steps while the run went on, and never went back.
    QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
}

void TestStandin::killedRunKeepsLoggedItems_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("insert") << int(CommandFile::Insert);
    QTest::newRow("delete") << int(CommandFile::DeleteSelection);
}

void TestStandin::killedRunKeepsLoggedItems()
{
    // As in the layout program, each item watched item by item is in the document
    // once it is logged: a run ended part way leaves what it has logged (and at most
    // the one item it was at).
    QFETCH(int, mode);
    openDocument(QStringLiteral("Catalogo.indd"));
    QList<CommandItem> items;
    const int total = 25;
    for (int i = 0; i < total; ++i)
        items.append(textItem(QStringLiteral("t%1").arg(i), QString::number(i)));
    // For the delete row, all 25 elements are inserted first so the run has something to delete.
    if (mode == CommandFile::DeleteSelection) {
        writeCommand(CommandFile::Insert, items);
        QCOMPARE(runTagScript(environment()).exitCode, 0);
        QCOMPARE(elements().size(), total);
    }
    writeCommand(mode, items);
    QFile::remove(workFile(BridgeFiles::doneName()));
    QFile::remove(workFile(BridgeFiles::logName())); // the insert's
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QUINDRO_STANDIN_DELAY_MS"), QStringLiteral("20"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(osascript(), {workFile(BridgeFiles::tagRunScriptName())});
    QVERIFY(process.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    // Kills the run as soon as at least 5 items are logged, or after 60 s.
    while (CountLogItemsInFile(workFile(BridgeFiles::logName())) < 5 && timer.elapsed() < 60000)
        process.waitForFinished(5);
    process.kill();
    QVERIFY(process.waitForFinished(10000));
    const int logged = CountLogItemsInFile(workFile(BridgeFiles::logName()));
    // The kill must land part way: at least 5 items and fewer than all 25.
    QVERIFY2(logged >= 5 && logged < total, qPrintable(QString::number(logged)));
    // Items done are counted as elements present for insert, or as 25 minus elements left for
    // delete; for example, with 7 logged, 7 or 8 done passes, the extra one being the item in
    // progress.
    const int done = mode == CommandFile::Insert ? int(elements().size()) : total - int(elements().size());
    QVERIFY2(done == logged || done == logged + 1, qPrintable(QStringLiteral("%1 %2").arg(done).arg(logged)));
}

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
