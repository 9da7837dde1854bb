/*
 * Checks how a cell's coordinates are shown: the short and full lines with their plain label, HTML
 * and runs. It also covers fitting runs into a measured width with middle elision, and the
 * read-back line built from a tag. Each data function gives its slot one row per case.
 * initTestCase, which QTest runs before the other slots, puts known words into the UIText entries
 * that the expected strings use.
 */
#include "CoordinateDisplay.h"
#include "Language.h"
#include "ReadBackTag.h"
#include "TestSheets.h"

#include <QTest>

class TestCoordinateDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void readBackLine();
    void fitRuns_data();
    void fitRuns();
    void elideMiddle_data();
    void elideMiddle();
};

void TestCoordinateDisplay::initTestCase()
{
    // Twelve labels are copied in order to UIText 238 to 249, so the expected lines can spell R,
    // C, CC, CU, RG and the rest.
    const char16_t *texts[] = {u"R", u"C", u"CC", u"CU", u"RG", u"Tag", u"Grid", u"File", u"Sheet",
                               u"Parameter", u"Code", u"Value"};
    for (int i = 0; i < 12; ++i)
        UIText[238 + i] = QString::fromUtf16(texts[i]);
}

void TestCoordinateDisplay::lines_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<bool>("showTag");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("html");

    // Rows are shown by their index and columns one-based with their letter, so col 2, row 4 gives
    // R4/C3 (C); the label adds the column's title and the cell, Prezzo: 9,50.
    QTest::newRow("short, column C row 5") << false << 2 << 4 << QString() << false
                                           << u" R4/C3 (C)   Prezzo: 9,50"_qs << u" R4/C3 (C)"_qs;
    // Row 0 is raised to 1 before the cell is read, so the label shows row 1's code A12.
    QTest::newRow("title row shown as row 1") << false << 0 << 0 << QString() << false
                                              << u" R1/C1 (A)   Codice: A12"_qs << u" R1/C1 (A)"_qs;
    // Column -1 is raised to 0, giving C1 (A) and the Codice cell of row 2.
    QTest::newRow("negative column shown as the first") << false << -1 << 2 << QString() << false
                                                        << u" R2/C1 (A)   Codice: B7"_qs
                                                        << u" R2/C1 (A)"_qs;
    // The full HTML drops the title and value and instead gives the unique-code title (CC) and
    // that row's code (CU) in bold.
    QTest::newRow("full") << true << 2 << 4 << QString() << false << u" R4/C3 (C)   Prezzo: 9,50"_qs
                          << u" R4/C3 (C)   CC: <b>Codice</b>    CU: <b>Z/4</b>"_qs;
    // A non-empty grouping adds RG with the row's cell in column groupingX; its < and > are
    // escaped in the HTML but not in the label.
    QTest::newRow("full with grouping") << true << 2 << 4 << u"Gruppo"_qs << false
                                        << u" R4/C3 (C)   Prezzo: 9,50"_qs
                                        << u" R4/C3 (C)   CC: <b>Codice</b>    CU: <b>Z/4</b>   "
                                           u"RG: <b>Viti &lt;M6&gt;</b>"_qs;
    // A code typed as markup, a value holding "<", an empty title: all as written.
    QTest::newRow("markup in the cells") << true << 3 << 5 << u"Gruppo"_qs << false
                                         << u" R5/C4 (D)   <b>grassetto</b>: <i>M3</i>"_qs
                                         << u" R5/C4 (D)   CC: <b>Codice</b>    CU: <b>&lt;x&gt;</b>   "
                                            u"RG: <b>&lt;i&gt;M3&lt;/i&gt;</b>"_qs;
    // showTag appends the CREF tag of the cell. Sheet, column title, unique-code title and row
    // code are each folded by ValidChars, so Z/4 becomes z.-002f-.4.
    QTest::newRow("full with tag") << true << 2 << 4 << QString() << true
                                   << u" R4/C3 (C)   Prezzo: 9,50"_qs
                                   << u" R4/C3 (C)   CC: <b>Codice</b>    CU: <b>Z/4</b>   "
                                      u"Tag: <b>listino_1_prezzo_2_codice_3_z.-002f-.4</b>"_qs;
}

void TestCoordinateDisplay::lines()
{
    QFETCH(bool, full);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, grouping);
    QFETCH(bool, showTag);
    QFETCH(QString, label);
    QFETCH(QString, html);

    const SheetTexts grid = MakeSheet({
        {u"Codice"_qs, u"Gruppo"_qs, u"Prezzo"_qs, u"<b>grassetto</b>"_qs},
        {u"A12"_qs, u"Dadi"_qs, u"1,00"_qs, QString()},
        {u"B7"_qs, u"Dadi"_qs, u"2,00"_qs, QString()},
        {u"C1"_qs, u"Dadi"_qs, u"3,00"_qs, QString()},
        {u"Z/4"_qs, u"Viti <M6>"_qs, u"9,50"_qs, QString()},
        {u"<x>"_qs, u"<i>M3</i>"_qs, u"1"_qs, u"<i>M3</i>"_qs},
    });
    CoordinateContext context;
    context.uniqueCodeLabel = u"Codice"_qs;
    context.uniqueCodeX = 0;
    context.groupingCode = grouping;
    context.groupingX = 1;
    context.showTag = showTag;
    context.sheet = u"Listino"_qs;
    context.uniqueCode = u"Codice"_qs;
    context.method = TagMethod::CREF;
    // CoordLines builds the full line from the context, while CoordVoidLines builds the short one
    // from the grid alone.
    const CoordinateLines lines =
        full ? CoordLines(grid, col, row, context) : CoordVoidLines(grid, col, row);
    QCOMPARE(lines.label, label);
    QCOMPARE(lines.html, html);
    // The returned coordinates are the clamped ones: col at least 0 and row at least 1.
    QCOMPARE(lines.col, qMax(col, 0));
    QCOMPARE(lines.row, qMax(row, 1));
    // The runs make the same line, and their plain text is what the user reads.
    QCOMPARE(CoordinateHtml(lines.runs), html);
    // The expected HTML holds only bold tags and the two escapes, so removing and undoing them
    // gives the plain text.
    QString plain = html;
    plain.remove(u"<b>"_qs).remove(u"</b>"_qs).replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs);
    QCOMPARE(CoordinatePlainText(lines.runs), plain);
}

void TestCoordinateDisplay::fitRuns_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("shown");

    // One unit per character, two per bold character.
    const QString whole = u" R4/C3 (C)   Tag: listino_1_prezzo_2_codice_3_z12345"_qs; // 18 + 2 * 34
    QTest::newRow("room for all") << 200 << whole;
    QTest::newRow("exactly room") << 18 + 2 * 34 << whole;
    // The tag is cut in its middle: its start and its code's end stay.
    QTest::newRow("one less") << 18 + 2 * 34 - 1 << u" R4/C3 (C)   Tag: listino_1_prezzo\u2026_codice_3_z12345"_qs;
    // 36 units leave 18 for the tag, that is 9 bold characters: the ellipsis with 4 kept at each
    // end.
    QTest::newRow("little room") << 18 + 2 * 9 << u" R4/C3 (C)   Tag: list\u20262345"_qs;
    QTest::newRow("only the dots") << 18 + 2 << u" R4/C3 (C)   Tag: \u2026"_qs;
    // The program's own words are never cut.
    QTest::newRow("no room") << 5 << u" R4/C3 (C)   Tag: \u2026"_qs;
}

void TestCoordinateDisplay::fitRuns()
{
    QFETCH(int, room);
    QFETCH(QString, shown);
    const CoordinateRuns runs{{u" R4/C3 (C)"_qs, false},
                              {u"   Tag: "_qs, false},
                              {u"listino_1_prezzo_2_codice_3_z12345"_qs, true}};
    const RunMeasure measure = [](QStringView text, bool bold) { return int(text.size()) * (bold ? 2 : 1); };
    const CoordinateRuns fitted = FitCoordinateRuns(runs, room, measure);
    QCOMPARE(CoordinatePlainText(fitted), shown);
    int width = 0;
    for (const CoordinateRun &run : fitted)
        width += measure(run.text, run.bold);
    // Below 20 units the plain runs and the ellipsis alone exceed the room, so the width bound is
    // checked only from 20 on.
    if (room >= 18 + 2)
        QVERIFY(width <= room);
}

void TestCoordinateDisplay::elideMiddle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("elided");
    QTest::newRow("whole") << u"abcdef"_qs << 6 << u"abcdef"_qs;
    // keep counts the characters besides the ellipsis; an odd 3 splits as 1 at the head and 2 at
    // the tail.
    QTest::newRow("end gets the odd one") << u"abcdef"_qs << 3 << u"a\u2026ef"_qs;
    QTest::newRow("nothing kept") << u"abcdef"_qs << 0 << u"\u2026"_qs;
    // The emoji takes two code units. A head of 2 would end inside it, so the head keeps only a.
    QTest::newRow("pair not split at the head") << u"a\U0001F600bcdef"_qs << 4 << u"a\u2026ef"_qs;
    // The two kept tail units are exactly the surrogate pair, so it stays whole.
    QTest::newRow("pair not split at the tail") << u"abcde\U0001F600"_qs << 3 << u"a\u2026\U0001F600"_qs;
}

void TestCoordinateDisplay::elideMiddle()
{
    QFETCH(QString, text);
    QFETCH(int, keep);
    QFETCH(QString, elided);
    QCOMPARE(ElideMiddle(text, keep), elided);
}

void TestCoordinateDisplay::readBackLine()
{
    // The tag's pieces around _1_, _2_ and _3_ become sheet, parameter, code and value, each in
    // bold, and the < in the value is escaped.
    QCOMPARE(ReadBackDisplayLine(3, ReadBackTagParts::fromTag(u"listino_1_prezzo_2_codice_3_a<1")),
             u"Grid: <b>3</b> Sheet: <b>listino</b> Parameter: <b>prezzo</b> Code: <b>codice</b> "
             u"Value: <b>a&lt;1</b>"_qs);
}

// Runs every slot through QTest::qExec with the given arguments and returns its count of failed
// tests.
int RunCoordinateDisplayTests(int argc, char **argv)
{
    TestCoordinateDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCoordinateDisplay.moc"
