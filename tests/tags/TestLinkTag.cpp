/*
 * Checks the text helpers that tags are built from. These are ValidChars folding with its hash,
 * piecewise and comparing forms, plus title folding, column letters, integer parsing, column
 * look-up and whole item tags. Most slots are data-driven. Two of them run ValidChars over every
 * code unit and over seeded random texts, to show that a folded text folds to itself. itemTag also
 * passes each expected tag back through ValidChars, tying the tag builder to the folding rules.
 */
#include "LinkTag.h"
#include "PlatformInteger.h"
#include "TestSheets.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

class TestLinkTag : public QObject
{
    Q_OBJECT

private slots:
    void validChars_data();
    void validChars();
    void validCharsIdempotentOnEveryCodeUnit();
    void validCharsIdempotentOnRandomTexts();
    void foldTitle_data();
    void foldTitle();
    void columnLetters_data();
    void columnLetters();
    void platformInteger_data();
    void platformInteger();
    void findColumn_data();
    void findColumn();
    void itemTag_data();
    void itemTag();
};

void TestLinkTag::validChars_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("accented letter kept") << u"Città"_qs << u"città"_qs;
    // ASCII letters are lowered, while other letters, such as É here, keep their case.
    QTest::newRow("only ASCII lowered") << u"ÉTÉ"_qs << u"ÉtÉ"_qs;
    // Characters outside the kept set become .-XXXX-., four lower-case hex digits of the UTF-16
    // unit, so U+00A0 gives .-00a0-.
    QTest::newRow("no-break space escaped") << u"\u00A0"_qs << u".-00a0-."_qs;
    QTest::newRow("slash escaped") << u"/"_qs << u".-002f-."_qs;
    // Only the plain space is dropped; tab and no-break space are escaped instead.
    QTest::newRow("blank dropped") << u"A 12/B"_qs << u"a12.-002f-.b"_qs;
    QTest::newRow("euro, hex digits lowered") << u"Prezzo €"_qs << u"prezzo.-20ac-."_qs;
    QTest::newRow("tab escaped, not dropped") << u"a\tb"_qs << u"a.-0009-.b"_qs;
    QTest::newRow("kept punctuation") << u"_-."_qs << u"_-."_qs;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("hex letter in escape lowered") << u"{"_qs << u".-007b-."_qs;
    // Letters of any kind and decimal digits are kept; superscript two is not a decimal digit, so
    // it is escaped.
    QTest::newRow("superscript is not Nd") << u"x²"_qs << u"x.-00b2-."_qs;
    QTest::newRow("arabic-indic digit kept") << u"\u0663"_qs << u"\u0663"_qs;
    QTest::newRow("titlecase, modifier, other letters kept") << u"\u01C5\u02B0中"_qs
                                                             << u"\u01C5\u02B0中"_qs;
    QTest::newRow("combining mark escaped") << u"e\u0301"_qs << u"e.-0301-."_qs;
    // Escapes go by code unit, so a character beyond 0xFFFF gives two escapes, one per surrogate.
    QTest::newRow("surrogate halves escaped") << u"\U0001F600"_qs << u".-d83d-..-de00-."_qs;
    QTest::newRow("line separator escaped") << u"\u2028"_qs << u".-2028-."_qs;
    // An escape already in the text keeps its dots and dashes and only has its hex letter lowered,
    // which is what lets folding be repeated without change.
    QTest::newRow("escape-looking text kept") << u".-002F-."_qs << u".-002f-."_qs;
}

void TestLinkTag::validChars()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ValidChars(input), expected);
    // The hash of a raw text equals the hash of its folded form, so texts can be compared by hash
    // without folding first.
    QCOMPARE(ValidCharsHash(input), ValidCharsHash(expected));
    // Appended piece by piece, and compared without being built.
    QString pieces = u"_1_"_qs;
    // Splitting at half the length can cut a surrogate pair, and the result is still the same,
    // since escaping works per code unit.
    AppendValidChars(pieces, QStringView(input).left(input.size() / 2));
    AppendValidChars(pieces, QStringView(input).mid(input.size() / 2));
    QCOMPARE(pieces, u"_1_"_qs + expected);
    QVERIFY(ValidCharsEquals(input, expected));
    QVERIFY(!ValidCharsEquals(input, QString(expected + u"x"_qs)));
    QVERIFY(!ValidCharsEquals(QString(input + u"x"_qs), expected));
    if (!expected.isEmpty())
        QVERIFY(!ValidCharsEquals(input, QString(expected.chopped(1) + u"#"_qs)));
}

void TestLinkTag::validCharsIdempotentOnEveryCodeUnit()
{
    // Every UTF-16 code unit, lone surrogates included, is tested between A and z so that its
    // neighbours are folded as well.
    for (uint c = 0; c <= 0xFFFF; ++c) {
        const QString s = u"A" + QString(QChar(char16_t(c))) + u"z";
        const QString once = ValidChars(s);
        if (ValidChars(once) != once)
            QFAIL(qPrintable(u"not idempotent on U+" + QString::number(c, 16)));
        for (const QChar out : once) {
            // Folded output may hold only letters, digits, underscore, dash and dot; anything else
            // means an escape or drop was missed.
            if (!out.isLetterOrNumber() && out != u'_' && out != u'-' && out != u'.')
                QFAIL(qPrintable(u"unexpected character in the result for U+" + QString::number(c, 16)));
        }
    }
}

void TestLinkTag::validCharsIdempotentOnRandomTexts()
{
    // A fixed seed makes the 2000 texts the same on every run.
    QRandomGenerator random(20261214);
    for (int i = 0; i < 2000; ++i) {
        QString s(int(random.bounded(24)), Qt::Uninitialized);
        for (QChar &c : s)
            c = QChar(char16_t(random.bounded(i % 2 ? 0x10000 : 0x300)));
        const QString once = ValidChars(s);
        QCOMPARE(ValidChars(once), once);
        QCOMPARE(ValidCharsHash(s), ValidCharsHash(once));
    }
}

void TestLinkTag::foldTitle_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single A circumflex") << u"Â"_qs << u"§"_qs;
    QTest::newRow("a grave") << u"Citt\u00C3\u00A0"_qs << u"Città"_qs;
    QTest::newRow("e grave from e acute bytes") << u"Caff\u00C3\u00A9"_qs << u"Caffè"_qs;
    QTest::newRow("i, o, u grave") << u"\u00C3\u00AC\u00C3\u00B2\u00C3\u00B9"_qs << u"ìòù"_qs;
    // Every occurrence is replaced, not only the first.
    QTest::newRow("every occurrence") << u"Â-Â-\u00C3\u00B2\u00C3\u00B2"_qs << u"§-§-òò"_qs;
    // U+00C3 followed by a character outside the handled pairs stays as it is.
    QTest::newRow("lone A tilde stays") << u"\u00C3x"_qs << u"\u00C3x"_qs;
    QTest::newRow("plain text unchanged") << u"Prezzo"_qs << u"Prezzo"_qs;
}

void TestLinkTag::foldTitle()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(FoldTitle(input), expected);
}

void TestLinkTag::columnLetters_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    // 0 and negatives give no letters.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("negative") << -3 << QString();
    QTest::newRow("1") << 1 << u"A"_qs;
    QTest::newRow("26") << 26 << u"Z"_qs;
    // Letters count in base 26 with no zero digit: 27 is AA, 52 is AZ (1*26 + 26), 53 is BA and
    // 703 is AAA.
    QTest::newRow("27") << 27 << u"AA"_qs;
    QTest::newRow("28") << 28 << u"AB"_qs;
    QTest::newRow("52") << 52 << u"AZ"_qs;
    QTest::newRow("53") << 53 << u"BA"_qs;
    QTest::newRow("702") << 702 << u"ZZ"_qs;
    QTest::newRow("703") << 703 << u"AAA"_qs;
    QTest::newRow("16384") << 16384 << u"XFD"_qs;
}

void TestLinkTag::columnLetters()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(ColumnIndexToColumnLetter(n), expected);
}

void TestLinkTag::platformInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << u"12"_qs << true << 12;
    QTest::newRow("leading zeros") << u"0012"_qs << true << 12;
    QTest::newRow("plus") << u"+7"_qs << true << 7;
    QTest::newRow("minus") << u"-3"_qs << true << -3;
    QTest::newRow("leading blanks") << u"  5"_qs << true << 5;
    // Blanks may lead but not trail, and a tab does not count as a leading blank.
    QTest::newRow("trailing blank") << u"5 "_qs << false << 0;
    QTest::newRow("leading tab") << u"\t5"_qs << false << 0;
    // $, 0x, 0X, x and X all mark hex, and a sign goes before the prefix.
    QTest::newRow("dollar hex") << u"$1F"_qs << true << 31;
    QTest::newRow("0x hex") << u"0x1f"_qs << true << 31;
    QTest::newRow("0X hex") << u"0X1F"_qs << true << 31;
    QTest::newRow("x hex") << u"x10"_qs << true << 16;
    QTest::newRow("X hex") << u"X10"_qs << true << 16;
    QTest::newRow("negative hex") << u"-$10"_qs << true << -16;
    // Hex takes up to 32 bits as they stand, so $FFFFFFFF reads as -1 and a ninth digit fails.
    QTest::newRow("hex all ones") << u"$FFFFFFFF"_qs << true << -1;
    QTest::newRow("hex too wide") << u"$100000000"_qs << false << 0;
    // Decimal must fit the int range: 2147483647 and -2147483648 pass, and one past either fails.
    QTest::newRow("largest") << u"2147483647"_qs << true << 2147483647;
    QTest::newRow("past largest") << u"2147483648"_qs << false << 0;
    QTest::newRow("smallest") << u"-2147483648"_qs << true << int(-2147483647 - 1);
    QTest::newRow("past smallest") << u"-2147483649"_qs << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("sign only") << u"-"_qs << false << 0;
    QTest::newRow("prefix only") << u"$"_qs << false << 0;
    QTest::newRow("0x only") << u"0x"_qs << false << 0;
    QTest::newRow("exponent") << u"1e3"_qs << false << 0;
    QTest::newRow("not a hex digit") << u"$1G"_qs << false << 0;
    // X is taken as the hex prefix, and L is not a hex digit.
    QTest::newRow("word") << u"XL"_qs << false << 0;
    QTest::newRow("non-ASCII digits") << u"\u0661\u0662"_qs << false << 0;
    QTest::newRow("two signs") << u"--1"_qs << false << 0;
}

void TestLinkTag::platformInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const std::optional<int> n = ParsePlatformInteger(text);
    QCOMPARE(n.has_value(), ok);
    if (ok)
        QCOMPARE(*n, value);
}

void TestLinkTag::findColumn_data()
{
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rpFnc");
    QTest::addColumn<int>("rpFnc2");
    // Titles match the asked name after both are folded, so case and plain blanks do not matter.
    QTest::newRow("same case") << u"Codice|Prezzo"_qs << u"prezzo"_qs << 1 << 1;
    QTest::newRow("upper-case title") << u"Codice|PREZZO"_qs << u"prezzo"_qs << 1 << 1;
    QTest::newRow("title with a blank") << u"Codice|Pre zzo"_qs << u"prezzo"_qs << 1 << 1;
    // Text that parses as an integer is a column index taken as it is, even negative, and it wins
    // over a title spelled the same.
    QTest::newRow("number wins over a numeric title") << u"12|Codice"_qs << u"12"_qs << 12 << 12;
    QTest::newRow("number taken as it is") << u"Codice"_qs << u"-4"_qs << -4 << -4;
    QTest::newRow("hex number") << u"Codice"_qs << u"x10"_qs << 16 << 16;
    QTest::newRow("trimmed number") << u"Codice"_qs << u"\t3 "_qs << 3 << 3;
    QTest::newRow("empty") << u"Codice"_qs << QString() << -1 << -1;
    // A blank name does not match the empty first title.
    QTest::newRow("blanks only") << u"|Codice"_qs << u"  "_qs << -1 << -1;
    QTest::newRow("tab only") << u"|Codice"_qs << u"\t"_qs << -1 << -1;
    // This is the only case where the two differ: RP_FNC finds a title after a leading tab and
    // RP_FNC2 does not, though both trim a number's tab.
    QTest::newRow("leading tab") << u"Codice|Prezzo"_qs << u"\tPrezzo"_qs << 1 << -1;
    QTest::newRow("outer blanks") << u"Codice|Prezzo"_qs << u" prezzo "_qs << 1 << 1;
    QTest::newRow("first of equal titles") << u"A|B|a"_qs << u"a"_qs << 0 << 0;
    // Titles pass through FoldTitle before comparing.
    QTest::newRow("folded title") << u"Per\u00C3\u00B2"_qs << u"Però"_qs << 0 << 0;
    QTest::newRow("escaped form of a title") << u"Codice|Prezzo €"_qs << u"prezzo.-20ac-."_qs << 1 << 1;
    // The no-break space stays and folds to an escape, so the name matches no title.
    QTest::newRow("no-break space is not trimmed") << u"Prezzo"_qs << u"Prezzo\u00A0"_qs << -1 << -1;
    QTest::newRow("no match") << u"Codice|Prezzo"_qs << u"Nope"_qs << -1 << -1;
    QTest::newRow("no columns") << QString() << u"Codice"_qs << -1 << -1;
}

void TestLinkTag::findColumn()
{
    QFETCH(QString, titles);
    QFETCH(QString, title);
    QFETCH(int, rpFnc);
    QFETCH(int, rpFnc2);
    // With no titles an empty SheetTexts is used, so the look-up runs on a grid without columns.
    const SheetTexts grid = titles.isEmpty() ? SheetTexts() : MakeTitles(titles);
    QCOMPARE(RP_FNC(title, grid), rpFnc);
    QCOMPARE(RP_FNC2(title, grid), rpFnc2);
}

void TestLinkTag::itemTag_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("uniqueCodeX");
    QTest::addColumn<QString>("expected");
    // CR is _1_ column title, _2_ unique-code title, _3_ the row's code, each folded; CREF puts
    // the folded sheet name in front.
    QTest::newRow("CR") << u"CR"_qs << u"Listino"_qs << 1 << 1 << 0
                        << u"_1_prezzo.-20ac-._2_codice_3_a12.-002f-.b"_qs;
    QTest::newRow("CREF") << u"CREF"_qs << u"Listino"_qs << 1 << 1 << 0
                          << u"listino_1_prezzo.-20ac-._2_codice_3_a12.-002f-.b"_qs;
    QTest::newRow("CR plain") << u"CR"_qs << u"Listino"_qs << 2 << 2 << 0
                              << u"_1_prezzo_2_codice_3_a12"_qs;
    // Without a unique-code column the code part is empty, but the trailing _3_ is kept.
    QTest::newRow("CR without unique-code column") << u"CR"_qs << u"Listino"_qs << 1 << 1 << -1
                                                   << u"_1_prezzo.-20ac-._2_codice_3_"_qs;
    // On row 0 the code cell is the title Codice.
    QTest::newRow("CR on the title row") << u"CR"_qs << u"Listino"_qs << 1 << 0 << 0
                                         << u"_1_prezzo.-20ac-._2_codice_3_codice"_qs;
    // CA and CAEF give the indices as numbers, _1_ column and _2_ row; CAEF also puts the folded
    // sheet name first, with its blank dropped.
    QTest::newRow("CAEF first data cell") << u"CAEF"_qs << u"Foglio 1"_qs << 0 << 1 << 0
                                          << u"foglio1_1_0_2_1"_qs;
    QTest::newRow("CA") << u"CA"_qs << u"Listino"_qs << 2 << 4 << 0 << u"_1_2_2_4"_qs;
    QTest::newRow("CAEF") << u"CAEF"_qs << u"Listino"_qs << 2 << 4 << 0 << u"listino_1_2_2_4"_qs;
    QTest::newRow("CAEF sheet name escaped") << u"CAEF"_qs << u"Q1/2"_qs << 0 << 1 << 0
                                             << u"q1.-002f-.2_1_0_2_1"_qs;
    // Method keys are case-sensitive, and an unknown key gives an empty tag.
    QTest::newRow("lower-case key") << u"cr"_qs << u"Listino"_qs << 1 << 1 << 0 << QString();
    QTest::newRow("unknown key") << u"XX"_qs << u"Listino"_qs << 1 << 1 << 0 << QString();
}

void TestLinkTag::itemTag()
{
    QFETCH(QString, method);
    QFETCH(QString, sheet);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, uniqueCodeX);
    QFETCH(QString, expected);
    const SheetTexts grid = MakeSheet({
        {u"Codice"_qs, u"Prezzo €"_qs, u"Prezzo"_qs},
        {u"A 12/B"_qs, u"9,50"_qs, u"1"_qs},
        {u"A12"_qs, u"2,00"_qs, u"9,50"_qs},
    });
    const QString tag = ReturnItemTag(grid, col, row, sheet, u"Codice"_qs, uniqueCodeX, method);
    QCOMPARE(tag, expected);
    // Every tag is already folded, so folding it again must not change it.
    QCOMPARE(ValidChars(tag), tag);
}

// Runs every slot through QTest::qExec with the given arguments and returns its count of failed
// tests.
int RunLinkTagTests(int argc, char **argv)
{
    TestLinkTag test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestLinkTag.moc"
