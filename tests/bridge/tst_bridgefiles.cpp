/*
 * Tests the files exchanged with the layout program's scripts: the XML command file, the
 * tag-script and tools parameter files, the shell run script, and the done, log and tag-list files
 * the program reads back, along with the checks made on sheet cells before sending. Most cases
 * build lines with a writer, save them and compare the exact bytes with expectedFile or a literal,
 * then read the file back to prove the round trip. All cases share one temporary folder and use
 * file names from BridgeFiles. init loads English so that message texts compare as literals.
 */
#include "BridgeFiles.h"
#include "BridgeText.h"
#include "CommandFile.h"
#include "CommandLineStore.h"
#include "CommandProgress.h"
#include "DoneFile.h"
#include "InDesignVersion.h"
#include "Language.h"
#include "LogFile.h"
#include "RunScript.h"
#include "ScriptRunResult.h"
#include "SendCheck.h"
#include "SheetTexts.h"
#include "StatusCodes.h"
#include "TagList.h"
#include "TagScriptConfig.h"
#include "ToolsConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets DoneFile::State serve as a QTest data column.
Q_DECLARE_METATYPE(DoneFile::State)

namespace {

// A sheet from rows of "|"-separated cell texts; row 0 holds the titles.
SheetTexts sheetOf(const QStringList &rows)
{
    // The width is the widest row's cell count. An empty cell written as "|4" still splits into
    // two cells, so the empty code is set explicitly; shorter rows leave their trailing cells
    // unset.
    int columns = 0;
    for (const QString &row : rows)
        columns = std::max(columns, int(row.split(u'|').size()));
    SheetTexts sheet(int(rows.size()), columns);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(u'|');
        for (int c = 0; c < cells.size(); ++c)
            sheet.setText(r, c, cells[c]);
    }
    return sheet;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields no bytes, so a byte comparison then fails instead of
    // stopping the case.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failing QVERIFY returns only from this helper; the failure is recorded and the caller goes
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bytes a line-list file of these lines must hold.
QByteArray expectedFile(const QStringList &lines)
{
    // The UTF-8 byte-order mark, then each line ending in LF, the last one included.
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : lines)
        out += l.toUtf8() + '\n';
    return out;
}

} // namespace

class TestBridgeFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void commandFileOneCell();
    void commandFileLayouts_data();
    void commandFileLayouts();
    void commandFileEscapesAndReadsBack();
    void commandFileCarriesAnyText_data();
    void commandFileCarriesAnyText();
    void commandLinesFromStore();
    void commandFileRefuses_data();
    void commandFileRefuses();

    void tagConfigExample();
    void tagConfigEscapesAndReadsBack();

    void runScript_data();
    void runScript();
    void runScriptPathSurvivesEscaping_data();
    void runScriptPathSurvivesEscaping();
    void runScriptRefuses_data();
    void runScriptRefuses();

    void toolsConfig();
    void toolsConfigRefusesBadMode();

    void statusCodes_data();
    void statusCodes();

    void doneFile_data();
    void doneFile();

    void scriptRunFailure_data();
    void scriptRunFailure();

    void countLogItems_data();
    void countLogItems();
    void stoppedCommandTellsHowFar_data();
    void stoppedCommandTellsHowFar();

    void tagList();

    void sendCheckPicture_data();
    void sendCheckPicture();
    void sendCheckTags_data();
    void sendCheckTags();
    void sendCheckReadBack();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
};

void TestBridgeFiles::init()
{
    // The folder is made once per test object and shared by every case and row, so files from
    // earlier rows remain unless a case removes them.
    QVERIFY(m_dir.isValid());
    // The program's own messages are compared in English.
    LoadLanguage(QStringLiteral("EN"));
}

void TestBridgeFiles::commandFileOneCell()
{
    // One cell, tag method "CR": column "Prezzo", unique-code column "Codice" = "A12".
    QStringList lines;
    CommandFile::addHeader(lines, CommandFile::Insert);
    CommandFile::openItem(lines);
    CommandFile::addType(lines, QStringLiteral("text"));
    CommandFile::addTag(lines, QStringLiteral("_1_prezzo_2_codice_3_a12"));
    CommandFile::addValue(lines, QStringLiteral("9,50"));
    CommandFile::closeItem(lines);
    CommandFile::addFooter(lines);
    QString error;
    // save adds the byte-order mark and LF line ends that the literal below expects.
    QVERIFY2(CommandFile::save(path(BridgeFiles::dataInName()), lines, &error), qPrintable(error));
    QCOMPARE(fileBytes(path(BridgeFiles::dataInName())),
             QByteArray("\xEF\xBB\xBF"
                        "<?xml version=\"1.0\"?>\n"
                        "<data>\n"
                        "  <mode>insert</mode>\n"
                        "  <item>\n"
                        "    <type>text</type>\n"
                        "    <tag>_1_prezzo_2_codice_3_a12</tag>\n"
                        "    <value>9,50</value>\n"
                        "  </item>\n"
                        "</data>\n"));
}

void TestBridgeFiles::commandFileLayouts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<CommandItem>>("items");
    QTest::addColumn<QStringList>("expected");

    const QString head = QStringLiteral("<?xml version=\"1.0\"?>");
    const QString data = QStringLiteral("<data>");
    const QString end = QStringLiteral("</data>");
    const QString fileLine = QStringLiteral("  <filename>tags.txt</filename>");

    // Modes 4, 5 and 6 write no items; only the two read modes (5 and 6) add the tags.txt filename
    // line.
    QTest::newRow("delete all tags") << 4 << QList<CommandItem>{}
                                     << QStringList{head, data, "  <mode>deletealltags</mode>", end};
    QTest::newRow("read all tags") << 5 << QList<CommandItem>{}
                                   << QStringList{head, data, "  <mode>readalltags</mode>", fileLine, end};
    QTest::newRow("read selection") << 6 << QList<CommandItem>{}
                                    << QStringList{head, data, "  <mode>readtagsfromselection</mode>", fileLine, end};

    CommandItem tagOnly;
    tagOnly.tag = QStringLiteral("_1_prezzo_2_codice_3_a12");
    // Modes 2 and 3 both write "delete". An item holding only a tag writes no type, col, row or
    // value lines.
    QTest::newRow("delete, tag only") << 2 << QList<CommandItem>{tagOnly}
                                      << QStringList{head, data, "  <mode>delete</mode>", "  <item>",
                                                     "    <tag>_1_prezzo_2_codice_3_a12</tag>", "  </item>", end};
    QTest::newRow("read-back delete") << 3 << QList<CommandItem>{tagOnly}
                                      << QStringList{head, data, "  <mode>delete</mode>", "  <item>",
                                                     "    <tag>_1_prezzo_2_codice_3_a12</tag>", "  </item>", end};

    CommandItem rect;
    rect.col = 2;
    rect.row = 1;
    rect.type = QStringLiteral("text");
    rect.tag = QStringLiteral("_1_b_2_codice_3_x");
    rect.value = QStringLiteral("v");
    // Mode 1 writes "update", and a positioned item writes col and row before type.
    QTest::newRow("rectangle item") << 1 << QList<CommandItem>{rect}
                                    << QStringList{head, data, "  <mode>update</mode>", "  <item>",
                                                   "    <col>2</col>", "    <row>1</row>",
                                                   "    <type>text</type>", "    <tag>_1_b_2_codice_3_x</tag>",
                                                   "    <value>v</value>", "  </item>", end};

    CommandItem media;
    media.type = QStringLiteral("media");
    media.tag = QStringLiteral("_1_foto_2_codice_3_x");
    // Mode 7 also writes "update", and an item without a value writes no value line.
    QTest::newRow("media without file") << 7 << QList<CommandItem>{media}
                                        << QStringList{head, data, "  <mode>update</mode>", "  <item>",
                                                       "    <type>media</type>", "    <tag>_1_foto_2_codice_3_x</tag>",
                                                       "  </item>", end};
    // A number outside the table falls back to "insert".
    QTest::newRow("mode outside the table") << 42 << QList<CommandItem>{}
                                            << QStringList{head, data, "  <mode>insert</mode>", end};
}

void TestBridgeFiles::commandFileLayouts()
{
    QFETCH(int, mode);
    QFETCH(QList<CommandItem>, items);
    QFETCH(QStringList, expected);
    QStringList lines;
    CommandFile::addHeader(lines, mode);
    for (const CommandItem &item : items)
        CommandFile::addItem(lines, item);
    CommandFile::addFooter(lines);
    QCOMPARE(lines, expected);
    QVERIFY(CommandFile::save(path(BridgeFiles::dataInName()), lines));
    QCOMPARE(fileBytes(path(BridgeFiles::dataInName())), expectedFile(expected));

    CommandData back;
    QString error;
    QVERIFY2(CommandFile::read(path(BridgeFiles::dataInName()), &back, &error), qPrintable(error));
    // The reader returns the mode word, not the number, so modes 2 and 3 both compare through
    // modeWord.
    QCOMPARE(back.mode, CommandFile::modeWord(mode));
    QCOMPARE(back.items.size(), items.size());
}

void TestBridgeFiles::commandFileEscapesAndReadsBack()
{
    // The markup characters in the tag are written as entities (checked below). The value, with
    // quotes, a non-ASCII letter, a line break and trailing blanks, must come back unchanged.
    const QString tag = QStringLiteral("_1_nome_2_codice_3_a<b>&c");
    const QString value = QStringLiteral("Salt & Pepper <1kg> \"mild\" caff\u00e8\nsecond line  ");
    QStringList lines;
    CommandFile::addHeader(lines, CommandFile::Insert);
    CommandItem item;
    item.type = QStringLiteral("text");
    item.tag = tag;
    item.value = value;
    CommandFile::addItem(lines, item);
    CommandFile::addFooter(lines);
    QVERIFY(lines.contains(QStringLiteral("    <tag>_1_nome_2_codice_3_a&lt;b&gt;&amp;c</tag>")));
    QVERIFY(CommandFile::save(path(BridgeFiles::dataInName()), lines));

    CommandData back;
    QString error;
    QVERIFY2(CommandFile::read(path(BridgeFiles::dataInName()), &back, &error), qPrintable(error));
    QCOMPARE(back.items.size(), 1);
    QCOMPARE(back.items.first().tag.value_or(QString()), tag);
    QCOMPARE(back.items.first().value.value_or(QString()), value);
    QCOMPARE(back.items.first().type, QStringLiteral("text"));
}

void TestBridgeFiles::commandFileCarriesAnyText_data()
{
    // What a cell holds, and what the layout program must read back: characters XML
    // cannot carry are left out, a carriage return arrives as itself.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("arrives");
    // Builds a QString from exact UTF-16 units, so that U+0000 and lone surrogates can go in
    // without any conversion.
    const auto u = [](std::initializer_list<char16_t> units) { return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size())); };
    // Control characters XML 1.0 cannot carry are dropped, wherever they stand.
    QTest::newRow("U+0001") << u({'a', 0x01, 'b'}) << "ab";
    QTest::newRow("U+0008, U+000B, U+000C") << u({0x08, 'a', 0x0B, 0x0C, 'b'}) << "ab";
    QTest::newRow("U+000E to U+001F") << u({0x0E, 'x', 0x1F}) << "x";
    QTest::newRow("U+0000") << u({'a', 0x00, 'b'}) << "ab";
    QTest::newRow("U+FFFE, U+FFFF") << u({'a', 0xFFFE, 0xFFFF, 'b'}) << "ab";
    // An unpaired surrogate half is dropped; a valid pair is kept as one character.
    QTest::newRow("lone high surrogate") << u({'a', 0xD800, 'b'}) << "ab";
    QTest::newRow("lone low surrogate at the end") << u({'a', 0xDC00}) << "a";
    QTest::newRow("pair kept") << u({'a', 0xD83D, 0xDE00, 'b'}) << u({'a', 0xD83D, 0xDE00, 'b'});
    // A carriage return survives the round trip; the writer encodes it as &#13; (see
    // commandLinesFromStore).
    QTest::newRow("carriage return") << "riga 1\rriga 2\r\nriga 3" << "riga 1\rriga 2\r\nriga 3";
    QTest::newRow("tab and line feed") << "a\tb\nc" << "a\tb\nc";
    QTest::newRow("mixed with markup") << u({'<', 0x07, '&', '\r', '>'}) << "<&\r>";
    // A leading U+FEFF inside a value is kept as text and not taken for a byte-order mark.
    QTest::newRow("leading U+FEFF") << u({0xFEFF, 'B', 'O', 'M'}) << u({0xFEFF, 'B', 'O', 'M'});
}

void TestBridgeFiles::commandFileCarriesAnyText()
{
    QFETCH(QString, value);
    QFETCH(QString, arrives);
    // The value, and the same text as a tag, in a file of three items: all three read back.
    QStringList lines;
    CommandFile::addHeader(lines, CommandFile::Insert);
    // The odd text sits in the middle item's value and in every tag, so a bad character cannot cut
    // off the items after it; the count of 3 and the last tag prove this.
    for (int i = 0; i < 3; ++i) {
        CommandItem item;
        item.type = QStringLiteral("text");
        item.tag = QStringLiteral("_1_nome_2_codice_3_") + value;
        item.value = i == 1 ? value : QStringLiteral("plain");
        CommandFile::addItem(lines, item);
    }
    CommandFile::addFooter(lines);
    QVERIFY(CommandFile::save(path(BridgeFiles::dataInName()), lines));
    CommandData back;
    QString error;
    QVERIFY2(CommandFile::read(path(BridgeFiles::dataInName()), &back, &error), qPrintable(error));
    QCOMPARE(back.items.size(), 3);
    QCOMPARE(back.items.at(1).value.value_or(QString()), arrives);
    QCOMPARE(back.items.at(2).tag.value_or(QString()), QStringLiteral("_1_nome_2_codice_3_") + arrives);
    // The parameter file of the tag script and the tools script's document path
    // go through the same writer.
    const QStringList config = TagScriptConfig::lines(QStringLiteral("/w/") + value + QStringLiteral("/"));
    QVERIFY(TagScriptConfig::save(path(BridgeFiles::tagConfigName()), config));
    TagScriptSettings settings;
    QVERIFY2(TagScriptConfig::read(path(BridgeFiles::tagConfigName()), &settings, &error), qPrintable(error));
    // The trailing slash of the work folder is not part of datainPath when read back.
    QCOMPARE(settings.datainPath, QStringLiteral("/w/") + arrives);
    const QString config2 = path(BridgeFiles::toolsConfigName());
    QVERIFY(ToolsConfig::save(config2, ToolsConfig::openDocumentLines(QStringLiteral("/d/") + value + QStringLiteral(".indd"))));
    ToolsRequest request;
    QVERIFY2(ToolsConfig::read(config2, &request, &error), qPrintable(error));
    QCOMPARE(request.fileIndd, QStringLiteral("/d/") + arrives + QStringLiteral(".indd"));
}

void TestBridgeFiles::commandLinesFromStore()
{
    // Lines kept in the store read as those made alone, across its blocks, and a
    // hold keeps them readable after the store has let go.
    QStringList stored;
    QStringList alone;
    CommandLineStore::Hold hold;
    {
        CommandLineStore store;
        // 3 << 20 = 3145728 characters, placed at i == 1000 among short values.
        const QString longValue(3 << 20, QLatin1Char('v')); // larger than a block
        for (int i = 0; i < 60000; ++i) {
            const QString value = i == 1000 ? longValue : QStringLiteral("Vite & bullone <M%1>\r").arg(i % 97);
            // Each value and tag goes both through the store and straight into a plain list; the
            // two lists must then match line for line.
            CommandFile::addValue(stored, value, &store);
            CommandFile::addValue(alone, value);
            CommandFile::addTag(stored, QStringLiteral("_1_a_2_b_3_%1").arg(i), &store);
            CommandFile::addTag(alone, QStringLiteral("_1_a_2_b_3_%1").arg(i));
        }
        // The hold is taken before clear() and outlives the store's scope, so the lines stay
        // readable after the store is gone.
        hold = store.hold();
        store.clear();
        QVERIFY(!hold.empty());
    }
    QCOMPARE(stored, alone);
    // Lines alternate value and tag, so index 2 is the value for i = 1, "M1" because 1 % 97 = 1;
    // the carriage return is written as &#13;.
    QCOMPARE(stored.at(2), QStringLiteral("    <value>Vite &amp; bullone &lt;M1&gt;&#13;</value>"));
    QVERIFY(CommandFile::save(path(BridgeFiles::dataInName()), stored));
    QCOMPARE(fileBytes(path(BridgeFiles::dataInName())), expectedFile(alone));
}

void TestBridgeFiles::commandFileRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // The length is given explicitly because the literal starts with a zero byte.
    QTest::newRow("garbage") << QByteArray("\x00\xff\xfe garbage <<<", 15);
    QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?>\n<data>\n  <mode>insert</mode>\n  <item>");
    // Every entity form is refused, whether internal, nested, external or undeclared. The nested
    // one would expand to 3 x 8 x 8 x 10 = 1920 characters.
    QTest::newRow("internal entity") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ENTITY x \"insert\">]>\n<data><mode>&x;</mode></data>");
    QTest::newRow("entity expansion") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<data><mode>insert</mode><item><value>&c;&c;&c;</value></item></data>");
    QTest::newRow("external entity") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE data [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n"
        "<data><mode>insert</mode><item><value>&e;</value></item></data>");
    QTest::newRow("undeclared entity") << QByteArray("<data><mode>insert</mode><item><tag>&nope;</tag></item></data>");
    // A second root element after the first is refused, not ignored.
    QTest::newRow("two roots") << QByteArray("<data><mode>insert</mode></data><data/>");
    QTest::newRow("no mode") << QByteArray("<data><item><tag>t</tag></item></data>");
    QTest::newRow("unknown mode") << QByteArray("<data><mode>format</mode></data>");
    QTest::newRow("column not a number") << QByteArray(
        "<data><mode>insert</mode><item><col>x</col><row>1</row><type>text</type><tag>t</tag></item></data>");
}

void TestBridgeFiles::commandFileRefuses()
{
    QFETCH(QByteArray, bytes);
    CommandData data;
    QString error;
    QVERIFY(!CommandFile::parse(bytes, &data, &error));
    // Each error begins with the data-in file's name, so the message names the file at fault.
    QVERIFY2(error.startsWith(BridgeFiles::dataInName()), qPrintable(error));
}

void TestBridgeFiles::tagConfigExample()
{
    const QStringList lines = TagScriptConfig::lines(QStringLiteral("/Users/u/Library/Orvel/Quindro1/"));
    QCOMPARE(lines.size(), 24);
    // datainPath and inlinePath drop the work folder's trailing slash, while tagListPath appends
    // tags.txt to it.
    QCOMPARE(lines.at(14), QStringLiteral("  <datainPath>/Users/u/Library/Orvel/Quindro1</datainPath>"));
    QCOMPARE(lines.at(15), QStringLiteral("  <inlinePath>/Users/u/Library/Orvel/Quindro1</inlinePath>"));
    QCOMPARE(lines.at(16), QStringLiteral("  <tagListPath>/Users/u/Library/Orvel/Quindro1/tags.txt</tagListPath>"));
    QVERIFY(TagScriptConfig::save(path(BridgeFiles::tagConfigName()), lines));
    QCOMPARE(fileBytes(path(BridgeFiles::tagConfigName())),
             QByteArray("\xEF\xBB\xBF"
                        "<?xml version=\"1.0\"?>\n"
                        "<data>\n"
                        " <docParameter>\n"
                        "  <return>$</return>\n"
                        "  <tab>#</tab>\n"
                        "  <openBracket>[</openBracket>\n"
                        "  <closedBracket>]</closedBracket>\n"
                        "  <styleSeparator>:</styleSeparator>\n"
                        "  <FileName>|</FileName>\n"
                        "  <markertag>marker</markertag>\n"
                        "  <imageTag>img</imageTag>\n"
                        "  <charStyleTag>CS</charStyleTag>\n"
                        "  <logLevel>0</logLevel>\n"
                        "  <errorlabel>Nessun dato</errorlabel>\n"
                        "  <datainPath>/Users/u/Library/Orvel/Quindro1</datainPath>\n"
                        "  <inlinePath>/Users/u/Library/Orvel/Quindro1</inlinePath>\n"
                        "  <tagListPath>/Users/u/Library/Orvel/Quindro1/tags.txt</tagListPath>\n"
                        "  <outputLineFeed>Windows</outputLineFeed>\n"
                        "  <outputEncoding>UTF-8</outputEncoding>\n"
                        " </docParameter>\n"
                        " <messages>\n"
                        "  <message id=\"999\" value=\"-\" type=\"0\"/>\n"
                        " </messages>\n"
                        "</data>\n"));
}

void TestBridgeFiles::tagConfigEscapesAndReadsBack()
{
    const QString work = QStringLiteral("/Users/A&B <x>/Library/Orvel/Quindro1/");
    const QStringList lines = TagScriptConfig::lines(work);
    // The path is escaped in the element text and restored by read().
    QCOMPARE(lines.at(14), QStringLiteral("  <datainPath>/Users/A&amp;B &lt;x&gt;/Library/Orvel/Quindro1</datainPath>"));
    QVERIFY(TagScriptConfig::save(path(BridgeFiles::tagConfigName()), lines));
    TagScriptSettings settings;
    QString error;
    QVERIFY2(TagScriptConfig::read(path(BridgeFiles::tagConfigName()), &settings, &error), qPrintable(error));
    QCOMPARE(settings.datainPath, QStringLiteral("/Users/A&B <x>/Library/Orvel/Quindro1"));
    QCOMPARE(settings.tagListPath, work + QStringLiteral("tags.txt"));
}

void TestBridgeFiles::runScript_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("status");
    QTest::newRow("CS6") << "CS6" << "Adobe InDesign CS6" << " CS6 ";
    QTest::newRow("CC") << "CC" << "Adobe InDesign CC" << " CC ";
    QTest::newRow("CC2014") << "CC2014" << "Adobe InDesign CC 2014" << " CC 2014 ";
    QTest::newRow("CC2015") << "CC2015" << "Adobe InDesign CC 2015" << " CC 2015 ";
    QTest::newRow("CC2017") << "CC2017" << "Adobe InDesign CC 2017" << " CC 2017 ";
    QTest::newRow("CC2018") << "CC2018" << "Adobe InDesign CC 2018" << " CC 2018 ";
    QTest::newRow("CC2019") << "CC2019" << "Adobe InDesign CC 2019" << " CC 2019 ";
    QTest::newRow("2020") << "2020" << "Adobe InDesign 2020" << " 2020 ";
    QTest::newRow("2021") << "2021" << "Adobe InDesign 2021" << " 2021 ";
    // Keys are matched exactly, case included, and an unknown key gives empty names.
    QTest::newRow("lower case key") << "cc2019" << "" << "";
    QTest::newRow("unknown key") << "2023" << "" << "";
    QTest::newRow("empty key") << "" << "" << "";
}

void TestBridgeFiles::runScript()
{
    QFETCH(QString, key);
    QFETCH(QString, application);
    QFETCH(QString, status);
    QCOMPARE(InDesignVersion::applicationName(key), application);
    QCOMPARE(InDesignVersion::statusName(key), status);
    const QString work = QStringLiteral("/Users/u/Library/Orvel/Quindro1/");
    const QString doLine = QStringLiteral(
        "\tdo script POSIX file \"/Users/u/Library/Orvel/Quindro1/QVTag.jsxbin\" language javascript undo mode entire script");
    QStringList expected{QStringLiteral("#!/bin/bash")};
    // For an unknown key no tell line is written, though "end tell" still is, and parse() refuses
    // the result.
    if (!application.isEmpty())
        expected.append(QStringLiteral("tell application \"%1\"").arg(application));
    expected << doLine << QStringLiteral("end tell");
    const QStringList lines = RunScript::lines(key, work, BridgeFiles::tagScriptName());
    QCOMPARE(lines, expected);
    QVERIFY(RunScript::save(path(BridgeFiles::tagRunScriptName()), lines));
    QCOMPARE(fileBytes(path(BridgeFiles::tagRunScriptName())), expectedFile(expected));

    const QStringList tools = RunScript::lines(key, work, BridgeFiles::toolsScriptName());
    // The tools run script differs only in the script name on its second-to-last line.
    QCOMPARE(tools.at(tools.size() - 2), QString(doLine).replace(QStringLiteral("QVTag"), QStringLiteral("QNTools")));

    RunScriptInfo info;
    QCOMPARE(RunScript::parse(lines, &info), !application.isEmpty());
    if (!application.isEmpty()) {
        QCOMPARE(info.applicationName, application);
        QCOMPARE(info.scriptPath, work + BridgeFiles::tagScriptName());
        // keyOfApplication inverts applicationName for every known key.
        QCOMPARE(InDesignVersion::keyOfApplication(application), key);
    }
}

void TestBridgeFiles::runScriptPathSurvivesEscaping_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("literal");
    QTest::newRow("blank") << "/Users/Anna Rossi/Q/" << "/Users/Anna Rossi/Q/QVTag.jsxbin";
    // A quotation mark and a backslash are each escaped with a backslash inside the script's
    // string literal.
    QTest::newRow("quotation mark") << "/Users/a\"b/Q/" << "/Users/a\\\"b/Q/QVTag.jsxbin";
    QTest::newRow("backslash") << "/Users/a\\b/Q/" << "/Users/a\\\\b/Q/QVTag.jsxbin";
    // A quote, a line break and command text in the folder name stay inside the one string
    // literal: the break is written as \n and the quotes are escaped, so the script keeps exactly
    // four lines.
    QTest::newRow("script injection") << "/x\" \n do shell script \"rm -rf ~\" --/"
                                      << "/x\\\" \\n do shell script \\\"rm -rf ~\\\" --/QVTag.jsxbin";
    QTest::newRow("non-ASCII") << "/Users/Jos\u00e9/Q/" << "/Users/Jos\u00e9/Q/QVTag.jsxbin";
}

void TestBridgeFiles::runScriptPathSurvivesEscaping()
{
    QFETCH(QString, work);
    QFETCH(QString, literal);
    const QStringList lines = RunScript::lines(QStringLiteral("2021"), work, BridgeFiles::tagScriptName());
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(2), QStringLiteral("\tdo script POSIX file \"%1\" language javascript undo mode entire script").arg(literal));
    QVERIFY(RunScript::save(path(BridgeFiles::tagRunScriptName()), lines));
    RunScriptInfo info;
    QString error;
    QVERIFY2(RunScript::read(path(BridgeFiles::tagRunScriptName()), &info, &error), qPrintable(error));
    // read() undoes the escaping and gives back the original path.
    QCOMPARE(info.scriptPath, work + BridgeFiles::tagScriptName());
}

void TestBridgeFiles::runScriptRefuses_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no tell line") << QStringList{"#!/bin/bash", "\tdo script POSIX file \"/a/QVTag.jsxbin\"", "end tell"};
    QTest::newRow("no do script line") << QStringList{"#!/bin/bash", "tell application \"Adobe InDesign 2021\"", "end tell"};
    QTest::newRow("unterminated path") << QStringList{"tell application \"Adobe InDesign 2021\"",
                                                      "\tdo script POSIX file \"/a/QVTag.jsxbin"};
    QTest::newRow("empty") << QStringList{};
}

void TestBridgeFiles::runScriptRefuses()
{
    QFETCH(QStringList, lines);
    RunScriptInfo info;
    QString error;
    QVERIFY(!RunScript::parse(lines, &info, &error));
    // Every refusal carries a non-empty reason.
    QVERIFY(!error.isEmpty());
}

void TestBridgeFiles::toolsConfig()
{
    const QString doc = QStringLiteral("/Volumes/Lavori/Catalogo & Listino <2021>.indd");
    QVERIFY(ToolsConfig::save(path(BridgeFiles::toolsConfigName()), ToolsConfig::openDocumentLines(doc)));
    // Unlike the command file, this declaration names UTF-8 as its encoding. The document path is
    // escaped, and mode 1 means open a document.
    QCOMPARE(fileBytes(path(BridgeFiles::toolsConfigName())),
             QByteArray("\xEF\xBB\xBF"
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<data>\n"
                        "  <TipoElaborazione>1</TipoElaborazione>\n"
                        "  <FileIndd>/Volumes/Lavori/Catalogo &amp; Listino &lt;2021&gt;.indd</FileIndd>\n"
                        "  <LogLevel>0</LogLevel>\n"
                        "</data>\n"));
    ToolsRequest request;
    QString error;
    QVERIFY2(ToolsConfig::read(path(BridgeFiles::toolsConfigName()), &request, &error), qPrintable(error));
    QCOMPARE(request.mode, 1);
    QCOMPARE(request.fileIndd, doc);

    // The version request writes mode 0 and no FileIndd line; the same request object is read into
    // again.
    QVERIFY(ToolsConfig::save(path(BridgeFiles::toolsConfigName()), ToolsConfig::versionLines()));
    QCOMPARE(fileBytes(path(BridgeFiles::toolsConfigName())),
             QByteArray("\xEF\xBB\xBF"
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<data>\n"
                        "  <TipoElaborazione>0</TipoElaborazione>\n"
                        "  <LogLevel>0</LogLevel>\n"
                        "</data>\n"));
    QVERIFY(ToolsConfig::read(path(BridgeFiles::toolsConfigName()), &request, &error));
    QCOMPARE(request.mode, 0);
}

void TestBridgeFiles::toolsConfigRefusesBadMode()
{
    // A mode that is not a number is refused, and the error names the element.
    writeBytes(path(BridgeFiles::toolsConfigName()), "<data><TipoElaborazione>open</TipoElaborazione></data>");
    ToolsRequest request;
    QString error;
    QVERIFY(!ToolsConfig::read(path(BridgeFiles::toolsConfigName()), &request, &error));
    QVERIFY2(error.contains(QStringLiteral("TipoElaborazione")), qPrintable(error));
}

void TestBridgeFiles::statusCodes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("slot");
    // The thirteen codes map, in the listed order, to consecutive UIText slots starting at 416.
    const QStringList codes{"001", "002", "003", "004", "005", "011", "012", "013", "014", "021", "022", "031", "032"};
    for (int i = 0; i < codes.size(); ++i)
        QTest::newRow(qPrintable(codes.at(i))) << codes.at(i) << 416 + i;
    // Only the exact three-digit codes listed count; shorter forms and unlisted numbers give -1.
    QTest::newRow("1 is no code") << "1" << -1;
    QTest::newRow("01 is no code") << "01" << -1;
    QTest::newRow("099") << "099" << -1;
    QTest::newRow("023") << "023" << -1;
    QTest::newRow("own message") << "Cannot write the document" << -1;
}

void TestBridgeFiles::statusCodes()
{
    QFETCH(QString, line);
    QFETCH(int, slot);
    QCOMPARE(StatusCodes::uiTextSlot(line), slot);
    if (slot >= 0)
        UIText[slot] = QStringLiteral("text of slot %1").arg(slot);
    // A recognised code is replaced by its slot's text; any other line is shown as it stands.
    QCOMPARE(StatusCodes::messageText(line), slot >= 0 ? QStringLiteral("text of slot %1").arg(slot) : line);
}

void TestBridgeFiles::doneFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<DoneFile::State>("state");
    QTest::addColumn<QString>("line");
    using S = DoneFile::State;
    // A missing file, an empty file and a blank first line all mean the script is still running.
    // Only the first line is read, so a later "OK" does not count.
    QTest::newRow("missing") << QByteArray() << false << S::Running << "";
    QTest::newRow("empty") << QByteArray() << true << S::Running << "";
    QTest::newRow("blank first line") << QByteArray("  \nOK\n") << true << S::Running << "";
    // The first line is trimmed and the byte-order mark removed. "ok" in any case, or "Done",
    // means success.
    QTest::newRow("ok with blanks") << QByteArray(" ok \n") << true << S::Succeeded << "ok";
    QTest::newRow("Done") << QByteArray("Done") << true << S::Succeeded << "Done";
    QTest::newRow("BOM, tab, CR LF") << QByteArray("\xEF\xBB\xBF\tOK\r\n") << true << S::Succeeded << "OK";
    // Any other non-blank first line is a failure, status codes and "OKAY" included, and is
    // returned trimmed.
    QTest::newRow("status code") << QByteArray("021\n") << true << S::Failed << "021";
    QTest::newRow("unknown code") << QByteArray(" 099 \nmore\n") << true << S::Failed << "099";
    QTest::newRow("OKAY is no success") << QByteArray("OKAY") << true << S::Failed << "OKAY";
}

void TestBridgeFiles::doneFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(DoneFile::State, state);
    QFETCH(QString, line);
    const QString file = path(BridgeFiles::doneName());
    // Removed first because the folder is shared and an earlier row may have left the file.
    QFile::remove(file);
    if (exists)
        writeBytes(file, bytes);
    QString read;
    QCOMPARE(DoneFile::read(file, &read), state);
    QCOMPARE(read, line);
}

void TestBridgeFiles::scriptRunFailure_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorOutput");
    QTest::addColumn<QString>("failure"); // empty: the layout program may still report
    // Exit code 0 is never a failure, even with warnings on the error output.
    QTest::newRow("normal end") << 0 << "" << "";
    QTest::newRow("normal end, warnings") << 0 << "some warning\n" << "";
    // The timed-out error line gives no failure, because the layout program may still finish and
    // report through its own files.
    QTest::newRow("Apple event timed out") << 1
        << "/w/qv_run.scpt: execution error: Adobe InDesign 2021 got an error: AppleEvent timed out. (-1712)\n" << "";
    QTest::newRow("no such application") << 1
        << "/w/qv_run.scpt: execution error: Can't get application \"Adobe InDesign CC\". (-1728)\n"
        << "/w/qv_run.scpt: execution error: Can't get application \"Adobe InDesign CC\". (-1728)";
    // The failure joins the non-blank error lines, trimmed, with LF.
    QTest::newRow("several lines, blanks") << 1 << "\n  first  \n\nsecond\n" << "first\nsecond";
    QTest::newRow("not started") << -1 << "osascript: execvp: No such file or directory"
                                 << "osascript: execvp: No such file or directory";
    // Exit code -1 with no output gives a fixed text; any other code with blank output names the
    // code, as in the next row.
    QTest::newRow("not started, nothing said") << -1 << "" << "osascript could not be started or did not end normally.";
    QTest::newRow("exit code alone") << 3 << " \n" << "osascript ended with exit code 3.";
}

void TestBridgeFiles::scriptRunFailure()
{
    QFETCH(int, exitCode);
    QFETCH(QString, errorOutput);
    QFETCH(QString, failure);
    QCOMPARE(ScriptRunResult::failure(exitCode, errorOutput), failure);
}

void TestBridgeFiles::countLogItems_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("count");
    // The first line is never counted. Repeats in a row count once: info 1, info 2, info 2, info 3
    // gives 3.
    QTest::newRow("repeated line counts once") << QStringList{"start", "info 1", "info 2", "info 2", "info 3"} << 3;
    QTest::newRow("no lines") << QStringList{} << 0;
    QTest::newRow("first line only") << QStringList{"info 1"} << 0;
    // Only the text from "info" onwards is compared, so "a: info 1" and "b: info 1" count once.
    QTest::newRow("text before info ignored") << QStringList{"s", "a: info 1", "b: info 1", "c: info 2"} << 2;
    // Lines without "info" compare whole, and only repeats in a row collapse: x, y, y, x counts 3.
    QTest::newRow("lines without info") << QStringList{"s", "x", "y", "y", "x"} << 3;
    QTest::newRow("empty part equals the start") << QStringList{"s", "", "info"} << 1;
}

void TestBridgeFiles::countLogItems()
{
    QFETCH(QStringList, lines);
    QFETCH(int, count);
    QCOMPARE(CountLogItems(lines), count);
}

void TestBridgeFiles::stoppedCommandTellsHowFar_data()
{
    QTest::addColumn<QByteArray>("log"); // empty: no log at all
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("done");
    QTest::newRow("no log yet") << QByteArray() << 33 << 0;
    QTest::newRow("first line only") << QByteArray("start\n") << 33 << 0;
    QTest::newRow("three items, fewer than the bar shows")
        << QByteArray("start\ninfo 1 a\ninfo 2 b\ninfo 3 c\n") << 33 << 3;
    // The count is capped at the number of items sent: three items read against a total of 2 gives
    // 2.
    QTest::newRow("more lines than items sent") << QByteArray("s\ninfo 1\ninfo 2\ninfo 3\n") << 2 << 2;
}

void TestBridgeFiles::stoppedCommandTellsHowFar()
{
    QFETCH(QByteArray, log);
    QFETCH(int, total);
    QFETCH(int, done);
    const QString file = path(BridgeFiles::logName());
    // A row with an empty log writes no file. "no log yet" comes first, before any row writes the
    // log into the shared folder.
    if (!log.isEmpty())
        writeBytes(file, log);
    QCOMPARE(CommandProgress::reportedDone(file, total), done);
    // The count reaches the status line, which also says that the command was stopped.
    const QString text = CommandProgress::stoppedText(false, done, total);
    // The status text carries the "done/total" pair, for example "3/33"; the first argument
    // selects a different text.
    QVERIFY2(text.contains(QStringLiteral("%1/%2").arg(done).arg(total)), qPrintable(text));
    QVERIFY(text != CommandProgress::stoppedText(true, done, total));
}

void TestBridgeFiles::tagList()
{
    const QString file = path(BridgeFiles::tagListName());
    QStringList tags;
    // A missing file reads as false.
    QVERIFY(!TagList::read(file, &tags));
    // The byte-order mark is skipped, lines may end in CR LF or LF, and the text is UTF-8.
    writeBytes(file, "\xEF\xBB\xBF_1_prezzo_2_codice_3_a12\r\n_1_caff\xC3\xA8_2_codice_3_b\n");
    QString error;
    QVERIFY2(TagList::read(file, &tags, &error), qPrintable(error));
    QCOMPARE(tags, (QStringList{"_1_prezzo_2_codice_3_a12", QStringLiteral("_1_caff\u00e8_2_codice_3_b")}));
    QVERIFY(TagList::write(file, tags));
    // write() emits no byte-order mark and LF only, unlike the line-list files.
    QCOMPARE(fileBytes(file), QByteArray("_1_prezzo_2_codice_3_a12\n_1_caff\xC3\xA8_2_codice_3_b\n"));
    writeBytes(file, "");
    // An empty file reads as true with no tags, unlike a missing one.
    QVERIFY(TagList::read(file, &tags));
    QVERIFY(tags.isEmpty());
}

void TestBridgeFiles::sendCheckPicture_data()
{
    QTest::addColumn<QString>("value"); // the cell's text; "<dir>" stands for the temporary folder
    QTest::addColumn<QString>("refusal"); // "" when the picture can go; "<path>" the file named
    QTest::newRow("file there") << "<dir>/a.jpg" << "";
    QTest::newRow("file missing") << "<dir>/d.jpg" << "[Foto] cell B4: picture file not found: <path>";
    QTest::newRow("a folder") << "<dir>/sub" << "[Foto] cell B4: the picture file cannot be read: <path>";
    QTest::newRow("nothing named") << "" << "[Foto] cell B4: the cell names no picture file";
    QTest::newRow("blanks named") << "  " << "[Foto] cell B4: the cell names no picture file";
}

void TestBridgeFiles::sendCheckPicture()
{
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    // Recreated for every row, since the rows share the folder.
    writeBytes(path(QStringLiteral("a.jpg")), "jpeg");
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
    value.replace(QStringLiteral("<dir>"), m_dir.path());
    // The placeholder is filled after the value's own, so <path> becomes the full path.
    refusal.replace(QStringLiteral("<path>"), value);
    // The checked cell is column 1, row 3, which the messages call B4: the column letter comes
    // from the index and the row number is the index plus one.
    const SheetTexts sheet = sheetOf({"Codice|Foto", "A1|x", "A2|y", "A3|" + value});
    SendCheck check(sheet, TagMethod::CR, 0);
    // A blank value is passed as a null string, so "" and "  " both give the "names no picture
    // file" refusal.
    QCOMPARE(check.pictureRefusal(1, 3, value.trimmed().isEmpty() ? QString() : value).value_or(QString()), refusal);
    // Under CR with code column 0, row 3's code "A3" is unique, so the cell has no tag refusal.
    QVERIFY(!check.tagRefusal(1, 3));
}

void TestBridgeFiles::sendCheckTags_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("codeColumn");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("refusal");
    const QString sharesA1 = "[Prezzo] cell B%1: the code \"%2\" makes the same link tag as row %3 (\"%4\"): "
                             "letter case and blanks do not count in a tag";
    const QString noCode = "[Prezzo] cell B%1: the row has no unique code, so its link tag does not tell it from "
                           "the other rows without one";
    QTest::newRow("CR unique") << "CR" << 0 << 2 << "";
    QTest::newRow("CR A1 shares with a1") << "CR" << 0 << 1 << sharesA1.arg(2).arg("A1").arg(4).arg("a1");
    QTest::newRow("CR a1 shares with A1") << "CR" << 0 << 3 << sharesA1.arg(4).arg("a1").arg(2).arg("A1");
    QTest::newRow("CREF A 1 shares with A1") << "CREF" << 0 << 5 << sharesA1.arg(6).arg("A 1").arg(2).arg("A1");
    QTest::newRow("CR empty code") << "CR" << 0 << 4 << noCode.arg(5);
    QTest::newRow("CR title row") << "CR" << 0 << 0 << "";
    QTest::newRow("CR no code column") << "CR" << -1 << 2 << noCode.arg(3);
    QTest::newRow("CA places by position") << "CA" << 0 << 1 << "";
    QTest::newRow("CAEF places by position") << "CAEF" << 0 << 4 << "";
    QTest::newRow("no method") << "XX" << 0 << 1 << "";
}

void TestBridgeFiles::sendCheckTags()
{
    QFETCH(QString, method);
    QFETCH(int, codeColumn);
    QFETCH(int, row);
    QFETCH(QString, refusal);
    // "A1", "a1" and "A 1" make one tag once letter case and blanks are dropped, and the row with
    // an empty code has none. A refusal names the first other row holding the same tag: row 1
    // names row 3 ("a1", shown as row 4), while rows 3 and 5 name row 1.
    const SheetTexts sheet = sheetOf({"Codice|Prezzo", "A1|1", "B2|2", "a1|3", "|4", "A 1|5"});
    // Under CA and CAEF elements are placed by position, so codes are not checked; an unknown
    // method key is not checked either.
    SendCheck check(sheet, TagMethodFromKey(method), codeColumn);
    QCOMPARE(check.tagRefusal(1, row).value_or(QString()), refusal);
}

void TestBridgeFiles::sendCheckReadBack()
{
    // Grid slot 1: the look-up never reads the title row back, so it is not
    // indexed; a tag that names two data rows, or a row without a code, is refused
    // whatever the tag method.
    const SheetTexts sheet = sheetOf({"Codice|Prezzo", "codice|1", "A1|2", "a 1|3", "|4", "Z|5"});
    SendCheck check(sheet, TagMethod::CA, 0, 1);
    // "codice" differs from the title "Codice" only in case; it passes because titles are not
    // indexed. "Z" in row 5 is unique.
    QVERIFY(!check.readBackRefusal(1, 1, "Listino"));
    QVERIFY(!check.readBackRefusal(1, 5, "Listino"));
    // "A1" and "a 1" collide, and the message numbers the rows from 1, giving rows 3 and 4.
    QCOMPARE(check.readBackRefusal(1, 2, "Listino").value_or(QString()),
             "[Prezzo] cell B3 in the sheet Listino: the link tag matches rows 3, 4 and does not say which is its "
             "own: the element was not updated");
    // The empty code is refused even though the method is CA.
    QCOMPARE(check.readBackRefusal(1, 4, "Listino").value_or(QString()),
             "[Prezzo] cell B5 in the sheet Listino: the link tag carries no unique code and does not tell its row "
             "from the others without one: the element was not updated");
}

QTEST_GUILESS_MAIN(TestBridgeFiles)
#include "tst_bridgefiles.moc"
