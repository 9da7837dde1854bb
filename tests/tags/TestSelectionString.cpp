#include "SelectionString.h"
#include "TestSheets.h"

#include <QTest>

class TestSelectionString : public QObject
{
    Q_OBJECT

private slots:
    void fromRange_data();
    void fromRange();
    void cellString();
    void decode_data();
    void decode();
    void writtenStringsDecodeBack_data();
    void writtenStringsDecodeBack();
    void highlight_data();
    void highlight();
};

void TestSelectionString::fromRange_data()
{
    QTest::addColumn<QList<int>>("range"); // startCol, startRow, endCol, endRow (0-based)
    QTest::addColumn<QString>("selItem");
    QTest::addColumn<QStringList>("fields"); // initCol, endCol, initRow, endRow
    QTest::newRow("one cell") << QList<int>{2, 4, 2, 4} << u"c_3 r_5"_qs
                              << QStringList{u"3"_qs, u"3"_qs, u"5"_qs, u"5"_qs};
    QTest::newRow("first cell") << QList<int>{0, 0, 0, 0} << u"c_1 r_1"_qs
                                << QStringList{u"1"_qs, u"1"_qs, u"1"_qs, u"1"_qs};
    QTest::newRow("one column, several rows") << QList<int>{2, 4, 2, 7} << u"ci_3 cf_3 ri_5 rf_8"_qs
                                              << QStringList{u"3"_qs, u"3"_qs, u"5"_qs, u"8"_qs};
    QTest::newRow("one row, several columns") << QList<int>{1, 4, 3, 4} << u"ci_2 cf_4 ri_5 rf_5"_qs
                                              << QStringList{u"2"_qs, u"4"_qs, u"5"_qs, u"5"_qs};
    QTest::newRow("rectangle") << QList<int>{0, 1, 9, 99} << u"ci_1 cf_10 ri_2 rf_100"_qs
                               << QStringList{u"1"_qs, u"10"_qs, u"2"_qs, u"100"_qs};
}

void TestSelectionString::fromRange()
{
    QFETCH(QList<int>, range);
    QFETCH(QString, selItem);
    QFETCH(QStringList, fields);
    const SelectionTexts t = SelectionFromRange(range[0], range[1], range[2], range[3]);
    QCOMPARE(t.selItem, selItem);
    QCOMPARE((QStringList{t.initCol, t.endCol, t.initRow, t.endRow}), fields);
}

void TestSelectionString::cellString()
{
    QCOMPARE(CellSelectionString(2, 4), u"c_3 r_5"_qs);
    QCOMPARE(CellSelectionString(0, 0), u"c_1 r_1"_qs);
}

void TestSelectionString::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("bounds"); // c1, c2, r1, r2
    QTest::addColumn<bool>("error");
    const QList<int> none{0, 0, 0, 0};
    // The grid has 40 rows and 12 columns.
    QTest::newRow("cell") << u"c_3 r_5"_qs << 1 << QList<int>{3, 3, 5, 5} << false;
    QTest::newRow("column") << u"c_3"_qs << 2 << QList<int>{3, 3, 1, 40} << false;
    QTest::newRow("row") << u"r_2"_qs << 3 << QList<int>{1, 12, 2, 2} << false;
    QTest::newRow("column range") << u"ci_2 cf_4"_qs << 4 << QList<int>{2, 4, 0, 0} << false;
    QTest::newRow("row range") << u"ri_2 rf_9"_qs << 5 << QList<int>{0, 0, 2, 9} << false;
    QTest::newRow("rectangle") << u"ci_2 cf_4 ri_3 rf_9"_qs << 6 << QList<int>{2, 4, 3, 9} << false;
    QTest::newRow("reversed bounds as written") << u"ci_4 cf_2 ri_9 rf_3"_qs << 6
                                                << QList<int>{4, 2, 9, 3} << false;
    QTest::newRow("outside the grid as written") << u"c_500 r_-2"_qs << 1
                                                 << QList<int>{500, 500, -2, -2} << false;
    QTest::newRow("hex and signs") << u"c_$10 r_+0x2"_qs << 1 << QList<int>{16, 16, 2, 2} << false;
    QTest::newRow("two blanks") << u"c_3  r_5"_qs << 0 << none << false;
    QTest::newRow("leading blank") << u" c_3 r_5"_qs << 0 << none << false;
    QTest::newRow("swapped tokens") << u"r_5 c_3"_qs << 0 << none << false;
    QTest::newRow("upper-case prefixes") << u"C_3 R_5"_qs << 0 << none << false;
    QTest::newRow("bare number") << u"5"_qs << 0 << none << false;
    QTest::newRow("empty prefix") << u"_5"_qs << 0 << none << false;
    QTest::newRow("empty text") << QString() << 0 << none << false;
    QTest::newRow("three tokens") << u"c_3 r_5 c_x"_qs << 0 << none << false;
    QTest::newRow("four tokens, wrong prefixes") << u"c_3 r_5 ri_1 rf_2"_qs << 0 << none << false;
    QTest::newRow("rectangle half given") << u"ci_2 cf_4 ri_3"_qs << 0 << none << false;
    QTest::newRow("mixed pair") << u"ci_2 rf_4"_qs << 0 << none << false;
    QTest::newRow("letter for a number") << u"c_x r_5"_qs << 0 << none << true;
    QTest::newRow("empty number") << u"c_3 r_"_qs << 0 << none << true;
    QTest::newRow("second underscore") << u"c_3_4 r_5"_qs << 0 << none << true;
    QTest::newRow("trailing blank") << u"c_3 "_qs << 0 << none << true;
    QTest::newRow("bad last bound") << u"ci_2 cf_4 ri_3 rf_y"_qs << 0 << none << true;
    QTest::newRow("too large") << u"c_99999999999 r_1"_qs << 0 << none << true;
    QTest::newRow("bad number, unknown prefix") << u"q_z"_qs << 0 << none << true;
}

void TestSelectionString::decode()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QList<int>, bounds);
    QFETCH(bool, error);
    const DecodedSelection d = DecodeCoord(text, 40, 12);
    QCOMPARE(int(d.kind), kind);
    QCOMPARE((QList<int>{d.c1, d.c2, d.r1, d.r2}), bounds);
    QCOMPARE(d.failed(), error);
}

void TestSelectionString::writtenStringsDecodeBack_data()
{
    QTest::addColumn<QList<int>>("range");
    QTest::newRow("cell") << QList<int>{2, 4, 2, 4};
    QTest::newRow("column strip") << QList<int>{2, 4, 2, 9};
    QTest::newRow("rectangle") << QList<int>{0, 0, 11, 39};
}

void TestSelectionString::writtenStringsDecodeBack()
{
    QFETCH(QList<int>, range);
    const DecodedSelection d =
        DecodeCoord(SelectionFromRange(range[0], range[1], range[2], range[3]).selItem, 40, 12);
    const bool single = range[0] == range[2] && range[1] == range[3];
    QCOMPARE(d.kind, single ? SelectionKind::Cell : SelectionKind::Rectangle);
    QCOMPARE((QList<int>{d.c1 - 1, d.r1 - 1, d.c2 - 1, d.r2 - 1}), range);
}

void TestSelectionString::highlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("what");
    QTest::addColumn<QList<int>>("target"); // col, row, endCol, endRow
    QTest::newRow("cell") << u"c_3 r_5"_qs << int(SelectionTarget::Cell) << QList<int>{2, 4, 2, 4};
    QTest::newRow("column") << u"c_3"_qs << int(SelectionTarget::Column) << QList<int>{2, 0, 2, 0};
    QTest::newRow("column range") << u"ci_3 cf_6"_qs << int(SelectionTarget::Column)
                                  << QList<int>{2, 0, 2, 0};
    QTest::newRow("row") << u"r_5"_qs << int(SelectionTarget::Row) << QList<int>{0, 4, 0, 4};
    QTest::newRow("row range") << u"ri_5 rf_8"_qs << int(SelectionTarget::Row) << QList<int>{0, 4, 0, 4};
    QTest::newRow("rectangle") << u"ci_2 cf_4 ri_3 rf_9"_qs << int(SelectionTarget::Range)
                               << QList<int>{1, 2, 3, 8};
    QTest::newRow("nothing") << u"r_5 c_3"_qs << int(SelectionTarget::Nothing) << QList<int>{0, 0, 0, 0};
    QTest::newRow("smallest integer wraps") << u"c_-2147483648 r_1"_qs << int(SelectionTarget::Cell)
                                            << QList<int>{2147483647, 0, 2147483647, 0};
}

void TestSelectionString::highlight()
{
    QFETCH(QString, text);
    QFETCH(int, what);
    QFETCH(QList<int>, target);
    const SelectionTarget t = HighlightFor(DecodeCoord(text, 40, 12));
    QCOMPARE(int(t.what), what);
    QCOMPARE((QList<int>{t.col, t.row, t.endCol, t.endRow}), target);
}

int RunSelectionStringTests(int argc, char **argv)
{
    TestSelectionString test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSelectionString.moc"
