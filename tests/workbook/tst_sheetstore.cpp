// The sheet's cell store under edits: cells made apart from the read ones,
// removed in place, joined again; the used range kept without a pass; the
// columns' styles and the lock index over structures of any count.
#include "HostileFiles.h"
#include "Workbook.h"
#include "WorkbookData.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace wb;

class TestSheetStore : public QObject
{
    Q_OBJECT
private slots:
    void editsAgreeWithAPlainModel_data();
    void editsAgreeWithAPlainModel();
    void columnStyleOfOverlappingRanges_data();
    void columnStyleOfOverlappingRanges();
    void typedCellsTakeTheirColumnsStyle();
    void locksListedOutOfOrder();
    void editsSurviveTheSave();
};

namespace {

Cell valueCell(int row, int col, double value)
{
    Cell c;
    c.row = quint32(row);
    c.col = quint16(col);
    c.kind = CellKind::Number;
    c.number = value;
    return c;
}

} // namespace

void TestSheetStore::editsAgreeWithAPlainModel_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("styledEvery"); // read cells with a style: cleared they stay blank
    QTest::newRow("small sheet, few edits") << 40 << 300 << 3;
    // More cells made than the store keeps apart: they are joined on the way.
    QTest::newRow("small sheet, many edits") << 60 << 20000 << 5;
    QTest::newRow("no read cell styled") << 200 << 6000 << 0;
}

// Random values and clears against a map of what each cell holds: the same cells,
// in order, and the same used range after every step.
void TestSheetStore::editsAgreeWithAPlainModel()
{
    QFETCH(int, rows);
    QFETCH(int, edits);
    QFETCH(int, styledEvery);
    const int columns = 12;
    SheetData sheet;
    std::map<quint64, Cell> model;
    for (int r = 1; r <= rows; r += 2) {
        for (int c = 1; c <= columns; c += 3) {
            Cell cell = valueCell(r, c, r * 100 + c);
            if (styledEvery > 0 && (r + c) % styledEvery == 0)
                cell.style = 7;
            sheet.cells.push_back(cell);
            model[SheetData::key(quint32(r), quint32(c))] = cell;
        }
    }
    sheet.normalize();
    QRandomGenerator random(4711);
    auto check = [&](int step) {
        int lastRow = 0, lastColumn = 0;
        for (const auto &[key, cell] : model) {
            if (cell.kind != CellKind::Blank) {
                lastRow = std::max(lastRow, int(cell.row));
                lastColumn = std::max(lastColumn, int(cell.col));
            }
        }
        QVERIFY2(sheet.lastRow() == lastRow,
                 qPrintable(QStringLiteral("step %1: last row %2, not %3").arg(step).arg(sheet.lastRow()).arg(lastRow)));
        QVERIFY2(sheet.lastColumn() == lastColumn, qPrintable(QStringLiteral("step %1: last column %2, not %3")
                                                                  .arg(step).arg(sheet.lastColumn()).arg(lastColumn)));
        QCOMPARE(sheet.cellCount(), model.size());
    };
    for (int i = 0; i < edits; ++i) {
        // Edits near the edges of the used range most of the time, where it moves.
        const int row = 1 + int(random.bounded(quint32(rows + 8)));
        const int col = 1 + int(random.bounded(quint32(columns + 3)));
        const quint64 key = SheetData::key(quint32(row), quint32(col));
        const Cell *old = sheet.find(row, col);
        const auto known = model.find(key);
        QCOMPARE(old != nullptr, known != model.end());
        const bool had = old && old->kind != CellKind::Blank;
        if (random.bounded(3u) == 0) {
            // Cleared: a cell without a style goes, one with a style stays blank.
            if (old && old->style == 0) {
                sheet.remove(row, col);
                model.erase(key);
            } else if (old) {
                Cell &c = sheet.place(row, col);
                c.kind = CellKind::Blank;
                c.number = 0;
                sheet.valueChanged(row, col, had, false);
                model[key].kind = CellKind::Blank;
            }
        } else {
            Cell &c = sheet.place(row, col);
            c.kind = CellKind::Number;
            c.number = i;
            sheet.valueChanged(row, col, had, true);
            Cell expected = known == model.end() ? valueCell(row, col, i) : known->second;
            expected.kind = CellKind::Number;
            expected.number = i;
            model[key] = expected;
        }
        if (i % 97 == 0 || i + 1 == edits) {
            check(i);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // Every cell, in order, with its value and style; then the same once joined.
    for (const bool settled : {false, true}) {
        if (settled)
            sheet.settle();
        auto expected = model.begin();
        bool same = true;
        sheet.forEachCell([&](const Cell &c) {
            if (expected == model.end() || expected->first != SheetData::key(quint32(c.row), quint32(c.col))
                || expected->second.kind != c.kind || expected->second.style != c.style
                || (c.kind == CellKind::Number && expected->second.number != c.number))
                same = false;
            if (expected != model.end())
                ++expected;
        });
        QVERIFY2(same && expected == model.end(), settled ? "after the join" : "before the join");
        check(edits);
    }
    QVERIFY(sheet.settled());
    QCOMPARE(sheet.cells.size(), model.size());
}

void TestSheetStore::columnStyleOfOverlappingRanges_data()
{
    QTest::addColumn<QList<int>>("ranges"); // first, last, style of each range, in file order
    QTest::addColumn<QList<int>>("expected"); // column, style
    QTest::newRow("one range") << QList<int>{2, 4, 5} << QList<int>{1, 0, 2, 5, 4, 5, 5, 0};
    QTest::newRow("a later range wins where it overlaps")
        << QList<int>{1, 10, 3, 4, 6, 8} << QList<int>{1, 3, 3, 3, 4, 8, 6, 8, 7, 3, 10, 3, 11, 0};
    QTest::newRow("an earlier range under a later one") << QList<int>{5, 6, 2, 1, 16384, 9}
                                                        << QList<int>{5, 9, 6, 9, 16384, 9};
    QTest::newRow("a later range without style clears") << QList<int>{1, 20, 4, 5, 6, 0}
                                                        << QList<int>{4, 4, 5, 0, 6, 0, 7, 4};
    QTest::newRow("ranges past the sheet are cut") << QList<int>{16380, 20000, 2} << QList<int>{16384, 2, 16379, 0};
}

void TestSheetStore::columnStyleOfOverlappingRanges()
{
    QFETCH(QList<int>, ranges);
    QFETCH(QList<int>, expected);
    SheetData sheet;
    for (qsizetype i = 0; i + 2 < ranges.size(); i += 3)
        sheet.columnStyles.push_back({ranges[i], ranges[i + 1], quint32(ranges[i + 2])});
    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        QCOMPARE(sheet.newCellStyle(3, expected[i]), quint32(expected[i + 1]));
    // A row's style comes first, and ranges read later count.
    sheet.rowStyles[3] = 77;
    QCOMPARE(sheet.newCellStyle(3, expected[0]), 77u);
    sheet.columnStyles.push_back({1, 16384, 12});
    QCOMPARE(sheet.newCellStyle(4, expected[0]), 12u);
}

// A value typed into an empty column of a file with many overlapping <col>
// ranges takes the style the last of them gives it.
void TestSheetStore::typedCellsTakeTheirColumnsStyle()
{
    QByteArray xml = "<?xml version=\"1.0\"?><worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cols>";
    for (int i = 0; i < 3000; ++i)
        xml += "<col min=\"" + QByteArray::number(1 + i % 40) + "\" max=\"" + QByteArray::number(41 + i % 40)
            + "\" style=\"" + QByteArray::number(1 + i % 2) + "\"/>";
    xml += "</cols><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
    const QByteArray styles = "<?xml version=\"1.0\"?><styleSheet "
                              "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs "
                              "count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\" applyNumberFormat=\"1\"/>"
                              "<xf numFmtId=\"49\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cols.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Cols", xml}}, styles)));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // The last range over column 45 is the one of i = 2999 (columns 40..80, style 2: text).
    QVERIFY(book.setCellFromText(5, 45, QStringLiteral("0012")));
    QCOMPARE(book.cellText(5, 45), QStringLiteral("0012"));
    // Column 81 lies past every range: General.
    QVERIFY(book.setCellFromText(5, 81, QStringLiteral("0012")));
    QCOMPARE(book.cellText(5, 81), QStringLiteral("12"));
    // Column 1: the last range over it is i = 2960 (1..41, style 1: two decimals).
    QVERIFY(book.setCellFromText(6, 1, QStringLiteral("3")));
    QCOMPARE(book.cellText(6, 1), QStringLiteral("3.00"));
}

// Locks listed in any order answer as those listed from the top down: the inner
// one (starting lower) wins, of the same start the last listed.
void TestSheetStore::locksListedOutOfOrder()
{
    SheetData sheet;
    sheet.locks.push_back(CellLock{CellLockKind::PivotTable, CellArea{5, 1, 5, 3}, {}});
    sheet.locks.push_back(CellLock{CellLockKind::MergedCells, CellArea{1, 1, 10, 4}, {}});
    sheet.locks.push_back(CellLock{CellLockKind::ArrayFormula, CellArea{5, 2, 6, 2}, {}});
    QCOMPARE(sheet.lockAt(1, 1), nullptr); // the merge's first cell
    QCOMPARE(sheet.lockAt(2, 1), &sheet.locks[1]);
    QCOMPARE(sheet.lockAt(5, 1), &sheet.locks[0]);
    QCOMPARE(sheet.lockAt(5, 2), &sheet.locks[2]);
    QCOMPARE(sheet.lockAt(6, 2), &sheet.locks[2]);
    QCOMPARE(sheet.lockAt(6, 3), &sheet.locks[1]);
    QCOMPARE(sheet.lockAt(11, 1), nullptr);
    // Listed from the top down, the same answers.
    SheetData sorted;
    sorted.locks = {sheet.locks[1], sheet.locks[0], sheet.locks[2]};
    QCOMPARE(sorted.lockAt(2, 1), &sorted.locks[0]);
    QCOMPARE(sorted.lockAt(5, 1), &sorted.locks[1]);
    QCOMPARE(sorted.lockAt(5, 2), &sorted.locks[2]);
    QVERIFY(sorted.lockIndexBytes() > 0);
}

// Cells made and removed by edits reach the file, and the store is whole after.
void TestSheetStore::editsSurviveTheSave()
{
    QByteArray rows;
    for (int r = 1; r <= 50; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"C" + n + "\"><v>" + n
            + "</v></c></row>";
    }
    const QByteArray xml = "<?xml version=\"1.0\"?><worksheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edits.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Edits", xml}})));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    for (int r = 1; r <= 50; ++r)
        QVERIFY(book.setCellFromText(r, 2, QString::number(r * 2)));
    QVERIFY(book.setCellFromText(50, 3, QString()));  // the last row keeps A and B
    QVERIFY(book.setCellFromText(60, 5, QStringLiteral("x")));
    QCOMPARE(book.rowCount(), 60);
    QCOMPARE(book.colCount(), 5);
    QVERIFY(book.setCellFromText(60, 5, QString()));
    QCOMPARE(book.rowCount(), 50);
    QCOMPARE(book.colCount(), 3);
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QVERIFY(book.data().sheets.front().settled());
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.data().sheets.front().cellCount(), size_t(50 * 3 - 1));
    for (int r = 1; r <= 50; ++r) {
        QCOMPARE(again.cellText(r, 1), QString::number(r));
        QCOMPARE(again.cellText(r, 2), QString::number(r * 2));
        QCOMPARE(again.cellText(r, 3), r == 50 ? QString() : QString::number(r));
    }
    QCOMPARE(again.rowCount(), 50);
}

QTEST_GUILESS_MAIN(TestSheetStore)
#include "tst_sheetstore.moc"
