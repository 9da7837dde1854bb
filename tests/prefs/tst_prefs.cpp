/*
 * Unit tests for the preferences layer: colour text reading and writing in ColorText, the
 * PreferencesFile and ColourScheme line formats saved through LineListFile, the recent-projects
 * HistoryList, and the language picked on a first run or when a stored code is refused. Each
 * data-driven slot pairs a _data table with a test that fetches one row at a time. Many checks
 * first fill an output with a sentinel value, which proves that refused input leaves the output
 * untouched. File tests write into one temporary directory that all slots share. They compare raw
 * bytes, so line endings and the leading byte order mark are checked too.
 */
#include "ColorText.h"
#include "ColourScheme.h"
#include "HistoryList.h"
#include "ProgramText.h"
#include "LineListFile.h"
#include "PreferencesFile.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using OptionalColour = std::optional<quint32>;
// Registers the optional colour with Qt's meta-type system so QTest data columns can hold it. An
// empty optional stands for text that must be refused.
Q_DECLARE_METATYPE(OptionalColour)

namespace {

// Reads a whole file as raw bytes. If the file cannot be opened it returns an empty array, so a
// later byte comparison fails instead of the test crashing.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Preferences that differ from the defaults in every field.
Preferences unusual()
{
    // Every field is set away from its default so that a round trip which drops or mixes up any
    // field changes the comparison.
    Preferences p;
    p.version = QStringLiteral("1.1.0");
    p.vocalMessages = QStringLiteral("1");
    p.language = QStringLiteral("RU");
    p.defaultCellWidth = QStringLiteral("120");
    for (int c = 0; c < PreferenceColourCount; ++c)
        p.colours[size_t(c)] = 0x01020304u * quint32(c + 1);
    // Overwritten after the loop so that at least one colour takes the keyword path and one takes
    // the Null path when written.
    p.colours[pcCellFg] = 0xFFF0F8FF; // a keyword: Aliceblue
    p.colours[pcCellBg] = 0; // Null
    p.selectionBold = false;
    p.toolsPanelOpen = true;
    p.showTag = true;
    p.showNewProjectTips = false;
    p.showUpdateTips = false;
    p.checkNewVersion = false;
    return p;
}

} // namespace

// QTest runs each private slot as a test case, and for each X it runs X_data first to build the
// rows.
class TestPrefs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourTextRead_data();
    void colourTextRead();
    void colourTextWrite_data();
    void colourTextWrite();
    void everyKeywordIsCss();
    void codeTail_data();
    void codeTail();
    void preferencesRoundTripByteForByte();
    void preferencesLines_data();
    void preferencesLines();
    void manyRefusedLinesAreCounted();
    void unreadablePreferences();
    void schemeRoundTripByteForByte();
    void schemeLines_data();
    void schemeLines();
    void historyManage_data();
    void historyManage();
    void historyFile();
    void firstRunLanguage_data();
    void firstRunLanguage();
    void unknownLanguage_data();
    void unknownLanguage();

private:
    // One directory for the whole test object, created when the object is built. Slots that reuse
    // a file name (Conf.cfg, first.cfg) overwrite each other's files.
    QTemporaryDir m_dir;
};

void TestPrefs::colourTextRead_data()
{
    QTest::addColumn<QString>("text");
    // Each row says whether fromText accepts the text and, if it does, the ARGB value it must
    // give.
    QTest::addColumn<OptionalColour>("argb"); // empty: refused
    const OptionalColour refused;
    // Keywords in any letter case, with or without "cla".
    QTest::newRow("Black") << "Black" << OptionalColour(0xFF000000);
    QTest::newRow("black") << "black" << OptionalColour(0xFF000000);
    QTest::newRow("claBlack") << "claBlack" << OptionalColour(0xFF000000);
    QTest::newRow("CLAWHITE") << "CLAWHITE" << OptionalColour(0xFFFFFFFF);
    QTest::newRow("white") << "white" << OptionalColour(0xFFFFFFFF);
    QTest::newRow("cyan") << "Cyan" << OptionalColour(0xFF00FFFF);
    QTest::newRow("grey") << "grey" << OptionalColour(0xFF808080);
    QTest::newRow("lightgoldenrodyellow") << "Lightgoldenrodyellow" << OptionalColour(0xFFFAFAD2);
    // Null.
    QTest::newRow("Null") << "Null" << OptionalColour(0);
    QTest::newRow("claNull") << "claNull" << OptionalColour(0);
    // Numbers: alpha variants, "#", "x", "$", "0x", decimal.
    QTest::newRow("#FFFFFFFF") << "#FFFFFFFF" << OptionalColour(0xFFFFFFFF);
    QTest::newRow("decimal white") << "4294967295" << OptionalColour(0xFFFFFFFF);
    QTest::newRow("#80FF0000") << "#80FF0000" << OptionalColour(0x80FF0000);
    QTest::newRow("x80FF0000") << "x80FF0000" << OptionalColour(0x80FF0000);
    QTest::newRow("$80ff0000") << "$80ff0000" << OptionalColour(0x80FF0000);
    QTest::newRow("0X80FF0000") << "0X80FF0000" << OptionalColour(0x80FF0000);
    // Six hex digits are taken as a number, not as web RRGGBB, so the top byte (alpha) stays 0.
    // The opaque web reading lives in fromOpaqueCode, tested below.
    QTest::newRow("six digits: alpha 00") << "#FF0000" << OptionalColour(0x00FF0000);
    QTest::newRow("#00FFFFFF") << "#00FFFFFF" << OptionalColour(0x00FFFFFF);
    // Numbers of up to sixteen hex digits are accepted and cut to their low 32 bits: 0x12FF0000FF
    // keeps 0xFF0000FF.
    QTest::newRow("sixteen digits: low 32 bits") << "#12FF0000FF" << OptionalColour(0xFF0000FF);
    QTest::newRow("sixteen F") << "#FFFFFFFFFFFFFFFF" << OptionalColour(0xFFFFFFFF);
    // Decimal numbers are read as signed 64-bit values and cut to 32 bits. -1 becomes
    // 0xFFFFFFFFFFFFFFFF, which keeps 0xFFFFFFFF. -16777216 is -0x1000000, which keeps 0xFF000000.
    QTest::newRow("minus one") << "-1" << OptionalColour(0xFFFFFFFF);
    QTest::newRow("plus") << "+255" << OptionalColour(0xFF);
    QTest::newRow("int64 max") << "9223372036854775807" << OptionalColour(0xFFFFFFFF);
    // The lowest 64-bit value is 0x8000000000000000, whose low 32 bits are all zero, so the result
    // is 0.
    QTest::newRow("int64 min") << "-9223372036854775808" << OptionalColour(0);
    QTest::newRow("decimal of a signed colour") << "-16777216" << OptionalColour(0xFF000000);
    // Refused texts.
    QTest::newRow("empty") << "" << refused;
    QTest::newRow("#") << "#" << refused;
    QTest::newRow("$") << "$" << refused;
    QTest::newRow("x") << "x" << refused;
    QTest::newRow("0x") << "0x" << refused;
    QTest::newRow("misspelt") << "Blak" << refused;
    QTest::newRow("cla alone") << "cla" << refused;
    QTest::newRow("leading blank") << " Black" << refused;
    QTest::newRow("trailing blank") << "Black " << refused;
    // Seventeen hex digits no longer fit in 64 bits, so the text is refused rather than cut.
    QTest::newRow("seventeen digits") << "#1FFFFFFFFFFFFFFFF" << refused;
    QTest::newRow("not hex") << "#FFGG0000" << refused;
    // One past the 64-bit signed maximum overflows the decimal reading and is refused.
    QTest::newRow("int64 max + 1") << "9223372036854775808" << refused;
    QTest::newRow("decimal garbage") << "12a" << refused;
    QTest::newRow("two signs") << "--1" << refused;
    QTest::newRow("hash and name") << "#red" << refused;
    // Qt's colour table includes "transparent", but the keyword list deliberately leaves it out,
    // which everyKeywordIsCss checks as well.
    QTest::newRow("transparent is no CSS 3 keyword") << "transparent" << refused;
    QTest::newRow("non-ASCII") << QStringLiteral("bl\u00e4ck") << refused;
}

void TestPrefs::colourTextRead()
{
    QFETCH(QString, text);
    QFETCH(OptionalColour, argb);
    // Sentinel value: on refusal fromText must not write to the output, so the value must still be
    // this afterwards.
    quint32 got = 0x12345678;
    QCOMPARE(ColorText::fromText(text, &got), argb.has_value());
    QCOMPARE(got, argb.value_or(0x12345678)); // untouched when refused
}

void TestPrefs::colourTextWrite_data()
{
    QTest::addColumn<quint32>("argb");
    QTest::addColumn<QString>("text");
    // The written form is a capitalised keyword when the exact ARGB value has one, otherwise "#"
    // and eight upper-case hex digits.
    QTest::newRow("white") << 0xFFFFFFFFu << "White";
    QTest::newRow("null") << 0u << "Null";
    // Cyan and aqua share one value; the writer picks the alphabetically first name, so the text
    // reads back as the same value.
    QTest::newRow("aqua, not cyan") << 0xFF00FFFFu << "Aqua";
    QTest::newRow("fuchsia, not magenta") << 0xFFFF00FFu << "Fuchsia";
    QTest::newRow("gray, not grey") << 0xFF808080u << "Gray";
    QTest::newRow("darkgray") << 0xFFA9A9A9u << "Darkgray";
    QTest::newRow("darkslategray") << 0xFF2F4F4Fu << "Darkslategray";
    QTest::newRow("aliceblue") << 0xFFF0F8FFu << "Aliceblue";
    // Any alpha other than FF rules out a keyword, even when the RGB part matches one, as white
    // and black here show.
    QTest::newRow("white but see-through") << 0x00FFFFFFu << "#00FFFFFF";
    QTest::newRow("black but see-through") << 0xFE000000u << "#FE000000";
    QTest::newRow("default cells") << 0xFFF9FFF8u << "#FFF9FFF8";
    QTest::newRow("tool key focus") << 0x0A00FF00u << "#0A00FF00";
    QTest::newRow("selection") << 0x93FFFF66u << "#93FFFF66";
    QTest::newRow("low digits padded") << 0x00000001u << "#00000001";
}

void TestPrefs::colourTextWrite()
{
    QFETCH(quint32, argb);
    QFETCH(QString, text);
    QCOMPARE(ColorText::toText(argb), text);
    // Seeded with the bitwise complement so the comparison below can only pass if fromText
    // actually wrote the value.
    quint32 back = ~argb;
    QVERIFY(ColorText::fromText(text, &back));
    QCOMPARE(back, argb);
}

void TestPrefs::everyKeywordIsCss()
{
    // CSS Color Module Level 3 has 147 keywords; Qt's SVG table holds the same ones.
    QCOMPARE(ColorText::keywordCount(), 147);
    // Qt's own SVG colour names are the reference list: the same 147 names once "transparent" is
    // removed.
    QStringList qtNames = QColor::colorNames();
    qtNames.removeAll(QStringLiteral("transparent"));
    QCOMPARE(qtNames.size(), 147);
    for (int i = 0; i < ColorText::keywordCount(); ++i) {
        quint32 argb = 0;
        const QString name = ColorText::keyword(i, &argb);
        QVERIFY2(qtNames.contains(name), qPrintable(name));
        // Each keyword's stored ARGB must equal what QColor parses for the same name, so the two
        // tables agree value by value.
        QCOMPARE(argb, QColor::fromString(name).rgba());
        // Written as a keyword (or its alphabetically first twin) and read back.
        const QString text = ColorText::toText(argb);
        // The written keyword is capitalised: first letter upper case, the rest lower case, as in
        // "Darkslategray".
        QVERIFY2(text.front().isUpper() && text.mid(1) == text.mid(1).toLower(), qPrintable(text));
        // When several keywords share a value, the writer may pick a different name, but it is
        // never later in the alphabet. For example, cyan gives "Aqua", and "aqua" <= "cyan".
        QVERIFY(text.toLower() <= name);
        quint32 back = 0;
        // Reading the all-upper-case spelling checks that keyword lookup ignores letter case.
        QVERIFY(ColorText::fromText(name.toUpper(), &back));
        QCOMPARE(back, argb);
    }
}

// The two readings of the colour dialog's code edit: the last eight digits of a long
// code, and the short web form "#RRGGBB" as an opaque colour.
void TestPrefs::codeTail_data()
{
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalColour>("argb");
    // The opaque column chooses between the two readers: false tests fromCodeTail, true tests
    // fromOpaqueCode.
    QTest::newRow("eight digits") << false << "#FFFF0000" << OptionalColour(0xFFFF0000);
    QTest::newRow("lower case") << false << "#ffff0000" << OptionalColour(0xFFFF0000);
    QTest::newRow("longer: last eight") << false << "#12FF0000FF" << OptionalColour(0xFF0000FF);
    // The tail reader needs at least eight digits after "#". Fewer are refused rather than
    // zero-padded.
    QTest::newRow("six digits") << false << "#FF0000" << OptionalColour();
    QTest::newRow("seven digits") << false << "#FF00000" << OptionalColour();
    QTest::newRow("a name") << false << "Black" << OptionalColour();
    QTest::newRow("bad digit") << false << "#FFFF000G" << OptionalColour();
    // Only the last eight characters are read as digits, so a "#" among them makes the tail
    // invalid.
    QTest::newRow("hash inside the tail") << false << "#1#FF0000F" << OptionalColour();
    QTest::newRow("opaque: six digits") << true << "#FF0000" << OptionalColour(0xFFFF0000);
    QTest::newRow("opaque: lower case") << true << "#00ff7f" << OptionalColour(0xFF00FF7F);
    // fromOpaqueCode accepts exactly "#" plus six hex digits and sets alpha to FF. Eight digits
    // belong to the other reader.
    QTest::newRow("opaque: eight digits are not this form") << true << "#80FF0000" << OptionalColour();
    QTest::newRow("opaque: five digits") << true << "#FF000" << OptionalColour();
    QTest::newRow("opaque: without #") << true << "FF0000" << OptionalColour();
    QTest::newRow("opaque: bad digit") << true << "#FF00G0" << OptionalColour();
}

void TestPrefs::codeTail()
{
    QFETCH(bool, opaque);
    QFETCH(QString, text);
    QFETCH(OptionalColour, argb);
    // Sentinel value 7 shows whether a refused code left the output unwritten.
    quint32 got = 7;
    const bool read = opaque ? ColorText::fromOpaqueCode(text, &got) : ColorText::fromCodeTail(text, &got);
    QCOMPARE(read, argb.has_value());
    QCOMPARE(got, argb.value_or(7));
}

void TestPrefs::preferencesRoundTripByteForByte()
{
    const QString first = m_dir.filePath(QStringLiteral("first.cfg"));
    const QString second = m_dir.filePath(QStringLiteral("second.cfg"));
    // The file is written from lines() and read back with read(). Saving the lines that come back
    // must give identical bytes, so writing and reading agree on every field.
    QVERIFY(LineListFile::save(first, PreferencesFile::lines(unusual())));
    const QByteArray bytes = readBytes(first);
    // The file starts with the UTF-8 byte order mark. The text fields come first, in a fixed
    // order.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "PRG_VER:1.1.0\nPRG_VOCALMSG:1\nPRG_ACTIVELANGUAGE:RU\n"));
    QVERIFY(bytes.endsWith("PRG_CHECKNEWVER:0\n"));
    // Lines end with a bare line feed on every platform; no carriage return may appear.
    QVERIFY(!bytes.contains('\r'));
    // The file has one line per field, each ended by a line feed, with none left empty and no
    // blank line at the end.
    QCOMPARE(bytes.count('\n'), 23);
    // In a written file the background line comes before the foreground one, and Null and keywords
    // are written as words.
    QVERIFY(bytes.contains("\nPRG_COLORCELLBG:Null\nPRG_COLORCELLFG:Aliceblue\n"));

    Preferences read;
    QStringList problems;
    QVERIFY(PreferencesFile::read(first, read, &problems));
    // A file written by the program itself must read back without a single refused line.
    QVERIFY(problems.isEmpty());
    QCOMPARE(read, unusual());
    QVERIFY(LineListFile::save(second, PreferencesFile::lines(read)));
    QCOMPARE(readBytes(second), bytes);

    // The defaults as the program writes them on a first run.
    const QStringList lines = PreferencesFile::lines(Preferences());
    // The four text lines come first, so the slice of three lines starting at index 4 is the first
    // three colours, as written from the defaults.
    QCOMPARE(lines.mid(4, 3),
        (QStringList { "PRG_BTNFILL:#0A00FF00", "PRG_BTNSTROKE:Black", "PRG_COLORCELLBG:#FFF9FFF8" }));
}

void TestPrefs::preferencesLines_data()
{
    QTest::addColumn<QStringList>("lines");
    // Compared against describeChanges output, so only fields that differ from a default
    // Preferences appear. Rows list them in field order.
    QTest::addColumn<QStringList>("expected"); // "field=value" texts of what changed
    // One-based numbers of the input lines that must each produce a problem message, in order.
    QTest::addColumn<QList<int>>("refusedLines");
    // Keys must match in upper case exactly. Lower-case or mixed-case keys are ignored silently,
    // without being reported as problems.
    QTest::newRow("lower-case key ignored")
        << QStringList { "prg_showtag:1", "Prg_Ver:9" } << QStringList {} << QList<int> {};
    QTest::newRow("boolean one") << QStringList { "PRG_SHOWTAG:1" } << QStringList { "showTag=1" }
                                 << QList<int> {};
    // A boolean is on only for the value "1". Any other value, including an empty value or a
    // missing colon, turns it off without a problem report. These four fields must therefore
    // default to on, since they show up as changed.
    QTest::newRow("boolean anything else unticks")
        << QStringList { "PRG_SHOWNEWPRJWIZ:0", "PRG_SHOWUPDATEWIZ:", "PRG_CHECKNEWVER:true",
               "PRG_COLORSELEBL" }
        << QStringList { "selectionBold=0", "showNewProjectTips=0", "showUpdateTips=0", "checkNewVersion=0" }
        << QList<int> {};
    // A two-letter language code is stored in upper case.
    QTest::newRow("language de") << QStringList { "PRG_ACTIVELANGUAGE:de" } << QStringList { "language=DE" }
                                 << QList<int> {};
    // A code with a region part is refused and reported on its line, and the language stays as it
    // was.
    QTest::newRow("language with region refused")
        << QStringList { "PRG_ACTIVELANGUAGE:it-it" } << QStringList {} << QList<int> { 1 };
    QTest::newRow("width kept as text")
        << QStringList { "PRG_DFCELLWIDTH:120" } << QStringList { "defaultCellWidth=120" } << QList<int> {};
    // Only the first colon separates key from value, so later colons belong to the value.
    QTest::newRow("colon in value") << QStringList { "PRG_VER:1:2" } << QStringList { "version=1:2" }
                                    << QList<int> {};
    // A repeated key overwrites the earlier one: Red then Blue leaves colour 2, the cell
    // background, as opaque blue.
    QTest::newRow("last wins") << QStringList { "PRG_COLORCELLBG:Red", "PRG_COLORCELLBG:Blue" }
                               << QStringList { "colour2=FF0000FF" } << QList<int> {};
    QTest::newRow("empty and unknown lines") << QStringList { "", "PRG_UNKNOWN:1", ":", "PRG_SHOWTAG:1" }
                                             << QStringList { "showTag=1" } << QList<int> {};
    // A bad colour line is reported and leaves that colour at its previous value. Lines before and
    // after it still apply, and an empty colour value counts as bad.
    QTest::newRow("bad colour keeps its value, the rest applies")
        << QStringList { "PRG_SHOWTAG:1", "PRG_COLORCELLBG:Blak", "PRG_COLORCELLFG:Red", "PRG_COLORUNIQBG:" }
        << QStringList { "showTag=1", "colour3=FFFF0000" } << QList<int> { 2, 4 };
    // Unlike a boolean, a colour key with no colon is refused, because an empty colour text is not
    // a colour.
    QTest::newRow("colour key without colon") << QStringList { "PRG_BTNFILL", "PRG_BTNSTROKE:White" }
                                              << QStringList { "colour1=FFFFFFFF" } << QList<int> { 1 };
}

namespace {

// Lists each field whose value differs between the two Preferences, as "name=new value", in field
// order. Flags are written as 0 or 1. Colours are written as "colourN=" with eight upper-case hex
// digits, so red at index 3 gives "colour3=FFFF0000".
QStringList describeChanges(const Preferences &before, const Preferences &after)
{
    QStringList out;
    auto text = [&out](const char *name, const QString &a, const QString &b) {
        if (a != b)
            out << QLatin1String(name) + QLatin1Char('=') + b;
    };
    auto flag = [&out](const char *name, bool a, bool b) {
        if (a != b)
            out << QLatin1String(name) + QLatin1Char('=') + QString::number(int(b));
    };
    text("version", before.version, after.version);
    text("vocalMessages", before.vocalMessages, after.vocalMessages);
    text("language", before.language, after.language);
    text("defaultCellWidth", before.defaultCellWidth, after.defaultCellWidth);
    flag("selectionBold", before.selectionBold, after.selectionBold);
    flag("toolsPanelOpen", before.toolsPanelOpen, after.toolsPanelOpen);
    flag("showTag", before.showTag, after.showTag);
    flag("showNewProjectTips", before.showNewProjectTips, after.showNewProjectTips);
    flag("showUpdateTips", before.showUpdateTips, after.showUpdateTips);
    flag("checkNewVersion", before.checkNewVersion, after.checkNewVersion);
    for (int c = 0; c < PreferenceColourCount; ++c) {
        if (before.colours[size_t(c)] != after.colours[size_t(c)])
            out << QStringLiteral("colour%1=").arg(c)
                    + QStringLiteral("%1").arg(after.colours[size_t(c)], 8, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

void TestPrefs::preferencesLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, refusedLines);
    const Preferences before;
    Preferences p;
    QStringList problems;
    // parse works on lines already in memory. The path is used only in problem messages, so it
    // need not exist.
    PreferencesFile::parse(lines, QStringLiteral("/w/Conf.cfg"), p, &problems);
    QCOMPARE(describeChanges(before, p), expected);
    QCOMPARE(problems.size(), refusedLines.size());
    for (int i = 0; i < refusedLines.size(); ++i)
        QVERIFY2(problems[i].startsWith(QStringLiteral("Line %1 of \"/w/Conf.cfg\": ").arg(refusedLines[i])),
            qPrintable(problems[i]));
}

void TestPrefs::manyRefusedLinesAreCounted()
{
    // 25 identical refused lines followed by one good line for the same key.
    QStringList lines(25, QStringLiteral("PRG_COLORCELLBG:nocolour"));
    lines << QStringLiteral("PRG_COLORCELLBG:Red");
    Preferences p;
    QStringList problems;
    PreferencesFile::parse(lines, QStringLiteral("C.cfg"), p, &problems);
    // Reaching the message limit does not stop parsing: the last line still sets the colour.
    QCOMPARE(p.colours[pcCellBg], 0xFFFF0000u);
    // Only MaxProblems lines are reported one by one, plus one summary. With 25 refused lines the
    // summary counts the other 15, so the limit here works out to 10.
    QCOMPARE(problems.size(), PreferencesFile::MaxProblems + 1);
    QCOMPARE(problems.last(), QStringLiteral("15 more lines of \"C.cfg\" were passed over."));
    // A long value is quoted cut short.
    problems.clear();
    PreferencesFile::parse({ QStringLiteral("PRG_COLORCELLBG:") + QString(100, QLatin1Char('z')) },
        QStringLiteral("C.cfg"), p, &problems);
    QCOMPARE(problems.size(), 1);
    // A long refused value is quoted as its first 40 characters followed by "...", so a message
    // never shows the whole 100-character value.
    QVERIFY(problems[0].contains(QString(40, QLatin1Char('z')) + QStringLiteral("...\"")));
    QVERIFY(!problems[0].contains(QString(41, QLatin1Char('z'))));
}

void TestPrefs::unreadablePreferences()
{
    Preferences p = unusual();
    QString error;
    const QString missing = m_dir.filePath(QStringLiteral("missing.cfg"));
    // The problem list is passed as null, so only the error text is collected. A read that fails
    // must leave every field as it was.
    QVERIFY(!PreferencesFile::read(missing, p, nullptr, &error));
    QVERIFY(error.contains(missing));
    QCOMPARE(p, unusual());
}

void TestPrefs::schemeRoundTripByteForByte()
{
    PreferenceColourSet colours = PreferenceColours::defaults();
    // Two fields are changed from the defaults: one value that has no keyword and is written in
    // hex, and one that shares a value with cyan, which the writer names Aqua.
    colours[pcSelectionBg] = 0x12345678;
    colours[pcCellFg] = 0xFF00FFFF;
    const QString first = m_dir.filePath(QStringLiteral("first.qns"));
    const QString second = m_dir.filePath(QStringLiteral("second.qns"));
    // The false argument is the selection-bold flag. A scheme file holds only the colour lines and
    // PRG_COLORSELEBL, with the same keys and order as in the preferences file.
    QVERIFY(LineListFile::save(first, ColourScheme::lines(colours, false)));
    const QByteArray bytes = readBytes(first);
    QCOMPARE(bytes,
        QByteArray("\xEF\xBB\xBF"
                   "PRG_BTNFILL:#0A00FF00\nPRG_BTNSTROKE:Black\nPRG_COLORCELLBG:#FFF9FFF8\n"
                   "PRG_COLORCELLFG:Aqua\nPRG_COLORUNIQBG:#FF66CC99\nPRG_COLORUNIQFG:Black\n"
                   "PRG_COLORCOLRBG:#FFACE1FC\nPRG_COLORCOLRFG:Black\nPRG_COLORCOLIFG:Blue\n"
                   "PRG_COLORRAGRBG:#FFDAF7D8\nPRG_COLORRAGRFG:Black\nPRG_COLORSELEBG:#12345678\n"
                   "PRG_COLORSELEFG:Black\nPRG_COLORSELEBL:0\n"));
    ColourScheme scheme;
    QString error;
    QVERIFY2(ColourScheme::read(first, scheme, &error), qPrintable(error));
    // A scheme holds optional colours. Each must be present after reading a full file before they
    // are copied into a plain set.
    PreferenceColourSet back {};
    for (int c = 0; c < PreferenceColourCount; ++c) {
        QVERIFY(scheme.colours[size_t(c)].has_value());
        back[size_t(c)] = *scheme.colours[size_t(c)];
    }
    QCOMPARE(back, colours);
    QCOMPARE(scheme.selectionBold, std::optional<bool>(false));
    // Writing back the colours and bold flag just read must reproduce the first file byte for
    // byte.
    QVERIFY(LineListFile::save(second, ColourScheme::lines(back, *scheme.selectionBold)));
    QCOMPARE(readBytes(second), bytes);
}

void TestPrefs::schemeLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("loads");
    // For a loaded scheme this is the present colours as "index=ARGB" joined by commas, then ";"
    // and the bold flag or "-" when unset. For a refused scheme it is the start of the error.
    QTest::addColumn<QString>("found"); // "colour=value,...;bold" or the start of the error
    QTest::newRow("some keys only") << QStringList { "PRG_COLORCELLBG:Red" } << true << "2=FFFF0000;-";
    // Lines that belong to preferences but not to a scheme are passed over, so a preferences file
    // loads as a scheme holding only its colours and bold flag.
    QTest::newRow("preferences file as a scheme") << QStringList { "PRG_VER:1", "PRG_ACTIVELANGUAGE:EN",
        "PRG_SHOWTAG:1", "PRG_COLORSELEFG:White", "PRG_COLORSELEBL:1" }
                                                  << true << "12=FFFFFFFF;1";
    QTest::newRow("bold anything but 1") << QStringList { "PRG_COLORSELEBL:yes" } << true << ";0";
    QTest::newRow("lower-case key passed over")
        << QStringList { "prg_colorcellbg:nonsense", "PRG_COLORSELEBL:1" } << true << ";1";
    QTest::newRow("bad colour refuses all") << QStringList { "PRG_COLORCELLBG:Red", "PRG_COLORSELEBL:0", "",
        "PRG_COLORCELLFG:Blak", "PRG_COLORSELEBG:Red" }
                                            << false << "Line 4 of \"/s/my.qns\": \"Blak\" is not a colour";
    QTest::newRow("colour key without colon") << QStringList { "PRG_BTNFILL:Red", "PRG_BTNSTROKE" } << false
                                              << "Line 2 of \"/s/my.qns\": \"\" is not a colour";
    // A file without a single line of a scheme (another kind of file chosen by mistake)
    // is refused with a message instead of changing nothing in silence.
    QTest::newRow("empty file") << QStringList {} << false << "\"/s/my.qns\" holds no colour scheme";
    // Lower-case keys do not count as scheme lines, so this file is treated the same as an empty
    // one.
    QTest::newRow("no scheme line") << QStringList { "ZUZ_VERSION:1", "prg_colorcellbg:Red" } << false
                                    << "\"/s/my.qns\" holds no colour scheme";
}

void TestPrefs::schemeLines()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, loads);
    QFETCH(QString, found);
    ColourScheme scheme;
    // Refusal must not change even the colours set before parsing, so parse applies nothing until
    // the whole file has been accepted.
    scheme.colours[0] = 0xABCDEF01; // a scheme that is refused leaves this as it was
    QString error;
    QCOMPARE(ColourScheme::parse(lines, QStringLiteral("/s/my.qns"), scheme, &error), loads);
    if (!loads) {
        QVERIFY2(error.startsWith(found), qPrintable(error));
        QCOMPARE(scheme.colours[0], OptionalColour(0xABCDEF01));
        return;
    }
    QStringList colours;
    for (int c = 0; c < PreferenceColourCount; ++c) {
        if (scheme.colours[size_t(c)])
            colours << QStringLiteral("%1=%2")
                           .arg(c)
                           .arg(*scheme.colours[size_t(c)], 8, 16, QLatin1Char('0'))
                           .toUpper();
    }
    const QString bold
        = scheme.selectionBold ? QString::number(int(*scheme.selectionBold)) : QStringLiteral("-");
    QCOMPARE(colours.join(QLatin1Char(',')) + QLatin1Char(';') + bold, found);
}

void TestPrefs::historyManage_data()
{
    QTest::addColumn<QStringList>("start"); // the file's lines
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("written"); // the lines written after it
    const QStringList seven { "/p/1", "/p/2", "/p/3", "/p/4", "/p/5", "/p/6", "/p/7" };
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("/p/%1").arg(i);
    // Opening the path already at the top reports no change, so the caller can skip writing the
    // file.
    QTest::newRow("first again: nothing") << seven << "/p/1" << false << seven;
    QTest::newRow("place 5 of 7 to the top")
        << seven << "/p/5" << true << QStringList { "/p/5", "/p/1", "/p/2", "/p/3", "/p/4", "/p/6", "/p/7" };
    QTest::newRow("new path shifts down") << seven << "/p/new" << true << QStringList { "/p/new" } + seven;
    // The list keeps at most ten paths. A new eleventh path goes on top and pushes out the oldest
    // one, the tenth.
    QTest::newRow("eleventh drops the tenth")
        << ten << "/p/11" << true << QStringList { "/p/11" } + ten.mid(0, 9);
    // Paths are compared with letter case, so paths that differ only in case are kept as separate
    // entries.
    QTest::newRow("letter case counts")
        << QStringList { "/p/A.zuz" } << "/p/a.zuz" << true << QStringList { "/p/a.zuz", "/p/A.zuz" };
    QTest::newRow("into an empty list") << QStringList {} << "/p/x" << true << QStringList { "/p/x" };
    // An empty path, as from an opening that failed, changes nothing.
    QTest::newRow("failed opening: empty path") << seven << "" << false << seven;
    // fromLines reads only the first ten lines of a longer file.
    QTest::newRow("twelve lines: ten read")
        << ten + QStringList { "/p/11", "/p/12" } << "/p/1" << false << ten;
    // An empty line is a shown item until a new path hides it.
    QTest::newRow("empty line kept by a move")
        << QStringList { "/p/1", "", "/p/3" } << "/p/3" << true << QStringList { "/p/3", "/p/1", "" };
    QTest::newRow("empty line dropped by a new path")
        << QStringList { "/p/1", "", "/p/3" } << "/p/4" << true << QStringList { "/p/4", "/p/1", "/p/3" };
}

void TestPrefs::historyManage()
{
    QFETCH(QStringList, start);
    QFETCH(QString, opened);
    QFETCH(bool, changed);
    QFETCH(QStringList, written);
    HistoryList list = HistoryList::fromLines(start);
    QCOMPARE(list.manage(opened), changed);
    QCOMPARE(list.lines(), written);
    // The menu separator shows exactly when the list has at least one line.
    QCOMPARE(list.separatorShown(), !written.isEmpty());
}

void TestPrefs::historyFile()
{
    const QString path = m_dir.filePath(QStringLiteral("History.cfg"));
    HistoryList list;
    QString error;
    // Reading a missing file fails, and the error names the path.
    QVERIFY(!HistoryList::read(path, &list, &error));
    QVERIFY(error.contains(path));
    // The "&" is kept as it is in the file, so whatever interprets it in a menu does not change
    // the stored path.
    list.manage(QStringLiteral("/a/R&D.zuz"));
    list.manage(QStringLiteral("/b/\u00e8.zuz"));
    QVERIFY(list.write(path));
    // Newest path first, UTF-8 encoded after the byte order mark, each line ended by a line feed.
    QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF/b/\xC3\xA8.zuz\n/a/R&D.zuz\n"));
    HistoryList back;
    QVERIFY(HistoryList::read(path, &back));
    QCOMPARE(back, list);
    // Cleared: an empty file, read back as an empty list.
    list.clear();
    QVERIFY(!list.separatorShown());
    QVERIFY(list.write(path));
    // A cleared list writes only the byte order mark, and that reads back as an empty list.
    QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF"));
    QVERIFY(HistoryList::read(path, &back));
    QCOMPARE(back, HistoryList());
    // A failed write leaves the file as it was.
    list.manage(QStringLiteral("/c.zuz"));
    // The folder does not exist, so the write fails and its error names the file.
    QVERIFY(!list.write(m_dir.filePath(QStringLiteral("no/such/folder/History.cfg")), &error));
    QVERIFY(error.contains(QStringLiteral("History.cfg")));
    // A path holding a line break would stand in the file as two entries that name
    // nothing: it is left out of the list, and the file keeps its one line a path.
    list = HistoryList::fromLines({ QStringLiteral("/a.zuz") });
    // Line feed, carriage return and both together are all refused, even a path that is nothing
    // but a line break.
    for (const QString &split : { QStringLiteral("/x/a\nb.zuz"), QStringLiteral("/x/a\rb.zuz"),
             QStringLiteral("/x/a\r\nb.zuz"), QStringLiteral("\n") }) {
        QVERIFY(!list.manage(split));
        QCOMPARE(list.lines(), QStringList { QStringLiteral("/a.zuz") });
    }
    QVERIFY(list.write(path));
    QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF/a.zuz\n"));
}

void TestPrefs::firstRunLanguage_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("stored");
    // The stored code is the leading two-letter language part in upper case, whatever the
    // separator, region, script or encoding after it. Only IT and EN are ever chosen here.
    QTest::newRow("it") << "it" << "IT";
    QTest::newRow("it-IT") << "it-IT" << "IT";
    QTest::newRow("it_CH with encoding") << "it_CH.UTF-8" << "IT";
    QTest::newRow("IT-SM") << "IT-SM" << "IT";
    QTest::newRow("Latn script") << "it-Latn-IT" << "IT";
    QTest::newRow("en-US") << "en-US" << "EN";
    QTest::newRow("en-GB") << "en-GB" << "EN";
    // Languages the preferences do not offer show English, and say so.
    QTest::newRow("de-DE") << "de-DE" << "EN";
    QTest::newRow("fr") << "fr" << "EN";
    // A longer language word or a three-letter code does not match the two-letter form, so it gets
    // the English fallback.
    QTest::newRow("Italian spelled out") << "italian" << "EN";
    QTest::newRow("ita") << "ita" << "EN";
    QTest::newRow("empty") << "" << "EN";
}

void TestPrefs::firstRunLanguage()
{
    QFETCH(QString, system);
    QFETCH(QString, stored);
    QCOMPARE(FirstRunLanguage(system), stored);
}

void TestPrefs::unknownLanguage_data()
{
    QTest::addColumn<QString>("value"); // of PRG_ACTIVELANGUAGE
    QTest::addColumn<QString>("system"); // the system's preferred language
    QTest::addColumn<QString>("language"); // the language read
    QTest::addColumn<bool>("refused");
    // The eight codes the interface has texts for, in any letter case.
    for (const char *code : { "IT", "EN", "FR", "SP", "DE", "PR", "GR", "RU" })
        QTest::addRow("%s", code) << QString::fromLatin1(code) << "it-IT" << QString::fromLatin1(code) << false;
    QTest::newRow("lower case") << "sp" << "it-IT" << "SP" << false;
    // Anything else would show English to an Italian and be written back: it gives
    // way to the language a first start takes from the system.
    QTest::newRow("empty, Italian system") << "" << "it-IT" << "IT" << true;
    QTest::newRow("XX, Italian system") << "XX" << "it-IT" << "IT" << true;
    // The accepted code for Spanish is SP, so ES is refused like any unknown code.
    QTest::newRow("ES is not Spanish's code") << "ES" << "it_IT" << "IT" << true;
    QTest::newRow("region part") << "IT-IT" << "en-GB" << "EN" << true;
    QTest::newRow("blank around") << " IT" << "de-DE" << "EN" << true;
    // With no system language to derive from, the language held before reading (DE) stays.
    QTest::newRow("no system language: kept") << "XX" << "" << "DE" << true;
}

void TestPrefs::unknownLanguage()
{
    QFETCH(QString, value);
    QFETCH(QString, system);
    QFETCH(QString, language);
    QFETCH(bool, refused);
    Preferences p;
    // A value other than the default, so the row with no system language can show that it was
    // kept.
    p.language = QStringLiteral("DE"); // what the program held before reading
    QStringList problems;
    const QString path = m_dir.filePath(QStringLiteral("Conf.cfg"));
    QVERIFY(LineListFile::save(path, { QStringLiteral("PRG_SHOWTAG:1"), QStringLiteral("PRG_ACTIVELANGUAGE:") + value }));
    // A refused language does not make read fail. The fifth argument replaces the real system
    // language, so each row can set its own.
    QVERIFY(PreferencesFile::read(path, p, &problems, nullptr, system));
    QCOMPARE(p.language, language);
    QVERIFY(p.showTag); // the rest of the file applies
    if (!refused) {
        QVERIFY(problems.isEmpty());
        return;
    }
    // Told as a refused colour line is: where, and the value.
    QCOMPARE(problems,
        QStringList { ProgramText(ProgramTextId::PreferencesNotALanguage,
            ProgramText(ProgramTextId::LineOfFileLead, 2, path), u'"' + value + u'"') });
    // The next save writes the language in use, not the refused value.
    QVERIFY(PreferencesFile::lines(p).contains(QStringLiteral("PRG_ACTIVELANGUAGE:") + language));
}

// Creates the test program's main function. The moc output is included because the class with
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
