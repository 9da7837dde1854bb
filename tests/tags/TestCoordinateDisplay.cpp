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
};

void TestCoordinateDisplay::initTestCase()
{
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

    QTest::newRow("short, column C row 5") << false << 2 << 4 << QString() << false
                                           << u" R4/C3 (C)   Prezzo: 9,50"_qs << u" R4/C3 (C)"_qs;
    QTest::newRow("title row shown as row 1") << false << 0 << 0 << QString() << false
                                              << u" R1/C1 (A)   Codice: A12"_qs << u" R1/C1 (A)"_qs;
    QTest::newRow("negative column shown as the first") << false << -1 << 2 << QString() << false
                                                        << u" R2/C1 (A)   Codice: B7"_qs
                                                        << u" R2/C1 (A)"_qs;
    QTest::newRow("full") << true << 2 << 4 << QString() << false << u" R4/C3 (C)   Prezzo: 9,50"_qs
                          << u" R4/C3 (C)   CC: <b>Codice</b>    CU: <b>Z/4</b>"_qs;
    QTest::newRow("full with grouping") << true << 2 << 4 << u"Gruppo"_qs << false
                                        << u" R4/C3 (C)   Prezzo: 9,50"_qs
                                        << u" R4/C3 (C)   CC: <b>Codice</b>    CU: <b>Z/4</b>   "
                                           u"RG: <b>Viti &lt;M6&gt;</b>"_qs;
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
        {u"Codice"_qs, u"Gruppo"_qs, u"Prezzo"_qs},
        {u"A12"_qs, u"Dadi"_qs, u"1,00"_qs},
        {u"B7"_qs, u"Dadi"_qs, u"2,00"_qs},
        {u"C1"_qs, u"Dadi"_qs, u"3,00"_qs},
        {u"Z/4"_qs, u"Viti <M6>"_qs, u"9,50"_qs},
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
    const CoordinateLines lines =
        full ? CoordLines(grid, col, row, context) : CoordVoidLines(grid, col, row);
    QCOMPARE(lines.label, label);
    QCOMPARE(lines.html, html);
    QCOMPARE(lines.col, qMax(col, 0));
    QCOMPARE(lines.row, qMax(row, 1));
}

void TestCoordinateDisplay::readBackLine()
{
    QCOMPARE(ReadBackDisplayLine(3, ReadBackTagParts::fromTag(u"listino_1_prezzo_2_codice_3_a<1")),
             u"Grid: <b>3</b> Sheet: <b>listino</b> Parameter: <b>prezzo</b> Code: <b>codice</b> "
             u"Value: <b>a&lt;1</b>"_qs);
}

int RunCoordinateDisplayTests(int argc, char **argv)
{
    TestCoordinateDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCoordinateDisplay.moc"
