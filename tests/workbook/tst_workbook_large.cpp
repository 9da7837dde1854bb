// Large sheets. Reading: a large part is cut at row boundaries into pieces that
// several threads scan; the result must be the one scan of the whole part gives,
// and whatever the pieces cannot decide falls back to that scan. Saving: the
// part is rewritten row by row (rows without edits copied whole), compressed on
// several threads and put into a package built from the old one's bytes; the
// result must be a zip that any reader accepts, holding every cell as it was
// plus the edits.

#include "CellReference.h"
#include "HostileFiles.h"
#include "PieceScan.h"
#include "PythonCheck.h"
#include "SheetTexts.h"
#include "Workbook.h"
#include "XlsxSheetParser.h"
#include "XlsxSheetWriter.h"
#include "XmlScanner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

using namespace wb;

class TestWorkbookLarge : public QObject
{
    Q_OBJECT

private slots:
    void piecesReadAsTheWholePart_data();
    void piecesReadAsTheWholePart();
    void piecesJoinInFileOrder_data();
    void piecesJoinInFileOrder();
    void dimensionSizesTheStoreWithinBounds_data();
    void dimensionSizesTheStoreWithinBounds();
    void piecesStopAtTheCellLimit();
    void dimensionCells_data();
    void dimensionCells();
    void faultInAPieceIsReportedAsInTheWholePart();
    void textPastTheLongestPieceIsReadOnce_data();
    void textPastTheLongestPieceIsReadOnce();
    void textsLongerThanTheirRoomKeepTheirCells();
    void longSharedTextIsKeptOncePerThread();
    void savedPackageIsWholeAndKeepsEveryCell_data();
    void savedPackageIsWholeAndKeepsEveryCell();
    void piecesRewriteAsTheWholePart_data();
    void piecesRewriteAsTheWholePart();
};

namespace {

// About 5 MB of rows; `odd` puts in the forms a piece cannot always decide alone.
QByteArray sheetXml(const QByteArray &variant)
{
    const QByteArray x = variant == "prefixed" ? "x:" : "";
    QByteArray xml = "<?xml version=\"1.0\"?><" + x + "worksheet xmlns" + QByteArray(x.isEmpty() ? "" : ":x")
                   + "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + x + "cols><" + x
                   + "col min=\"7\" max=\"9\" width=\"12\" style=\"3\"/></" + x + "cols><" + x + "sheetData>";
    const int rows = 40000;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        const bool noNumber = (variant == "some rows without numbers" && r % 997 == 0)
            || variant == "rows without numbers";
        // Now and then a formatted row, whose style the pieces must find as well.
        const QByteArray format = r % 4999 == 0 ? QByteArray(" s=\"2\" customFormat=\"1\"") : QByteArray();
        if (variant == "self-closing rows" && r % 5 == 0) {
            xml += "<" + x + "row r=\"" + n + "\"" + format + "/>";
            continue;
        }
        xml += noNumber ? QByteArray("<" + x + "row" + format + ">")
                        : QByteArray("<" + x + "row r=\"" + n + "\" spans=\"1:4\"" + format + ">");
        xml += "<" + x + "c t=\"inlineStr\"><" + x + "is><" + x + "r><" + x + "t>rich </" + x + "t></" + x + "r><"
             + x + "r><" + x + "t>";
        if ((variant == "some markup" && r % 50 == 0) || variant == "markup everywhere")
            xml += "<![CDATA[</" + x + "row><" + x + "row r=\"1\"><c>]]>";
        else
            xml += "text " + n + " &amp; more";
        xml += "</" + x + "t></" + x + "r></" + x + "is></" + x + "c>";
        if (variant == "some markup" && r % 41 == 0)
            xml += "<!-- <" + x + "row r=\"2\"> -->";
        if (variant == "shared formulas" && r % 10000 == 0)
            xml += "<c r=\"B" + n + "\"><f t=\"shared\" ref=\"B" + n + ":B" + QByteArray::number(r + 5000) + "\" si=\""
                 + QByteArray::number(r / 10000) + "\">C" + n + "*2</f><v>1</v></c>";
        else if (variant == "shared formulas" && r > 10000 && r % 10000 == 5000)
            xml += "<c r=\"B" + n + "\"><f t=\"shared\" si=\"" + QByteArray::number(r / 10000) + "\"/><v>1</v></c>";
        xml += "<" + x + "c r=\"C" + n + "\" s=\"1\"><" + x + "v>" + QByteArray::number(r * 0.25) + "</" + x + "v></"
             + x + "c><" + x + "c r=\"D" + n + "\" t=\"e\"><" + x + "v>#N/A</" + x + "v></" + x + "c>"
             + "<" + x + "c r=\"E" + n + "\" t=\"str\"><" + x + "f"
             + (r % 7919 == 0 ? QByteArray(" t=\"array\" ref=\"E" + n + ":E" + QByteArray::number(r + 1) + "\"") : QByteArray()) + ">A1</" + x
             + "f><" + x + "v>f" + n + "</" + x + "v></"
             + x + "c></" + x + "row>";
        if (variant == "styled blanks") // after each row's values, and rows of them after the last
            xml.insert(xml.size() - x.size() - 6, "<" + x + "c r=\"Z" + n + "\" s=\"1\"/>");
        if (variant == "cells between rows" && r % 3000 == 0)
            xml += "<" + x + "c r=\"G" + n + "\"><" + x + "v>9</" + x + "v></" + x + "c>";
        if (variant == "a row of 33 MB" && r == 20001) // a text, with no row start within
            xml.insert(xml.size() - x.size() - 6, "<c r=\"F" + n + "\" t=\"inlineStr\"><is><t>" + QByteArray(33 << 20, 'w')
                                                      + "</t></is></c>");
    }
    if (variant == "styled blanks") {
        for (int r = rows + 1; r <= rows + 100; ++r)
            xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\" s=\"1\"/></row>";
    }
    xml += "</" + x + "sheetData><" + x + "mergeCells count=\"2\"><" + x + "mergeCell ref=\"G1:H2\"/><" + x
         + "mergeCell ref=\"A39990:B40000\"/></" + x + "mergeCells></" + x + "worksheet>";
    return xml;
}

XmlScanner::Reader readerOf(const QByteArray &bytes)
{
    auto at = std::make_shared<qint64>(0);
    return [bytes, at](char *buf, qint64 max) -> qint64 {
        // Odd-sized reads, as an inflater gives them.
        const qint64 n = std::min<qint64>({max, bytes.size() - *at, 333331});
        std::memcpy(buf, bytes.constData() + *at, size_t(n));
        *at += n;
        return n;
    };
}

struct Parsed
{
    bool ok = false;
    SheetData sheet;
    std::vector<QString> texts;
    Error error;
};

Parsed whole(const QByteArray &xml)
{
    Parsed p;
    XmlScanner scanner{std::string_view(xml.constData(), size_t(xml.size()))};
    p.ok = XlsxSheetParser::parse(scanner, 0, QStringLiteral("Data"), false, p.texts, 5, kMaxSheetCells, p.sheet,
                                  &p.error);
    return p;
}

// Compares what the pieces read with what the whole part gave: every cell, the
// texts, the order flag and the used range.
void compareWithWhole(const SheetData &sheet, const std::vector<QString> &texts, const Parsed &expected)
{
    QCOMPARE(sheet.cells.size(), expected.sheet.cells.size());
    QCOMPARE(texts, expected.texts);
    for (size_t i = 0; i < sheet.cells.size(); ++i) {
        const Cell &a = sheet.cells[i];
        const Cell &b = expected.sheet.cells[i];
        const bool same = a.row == b.row && a.col == b.col && a.kind == b.kind && a.flags == b.flags
            && a.style == b.style
            && ((a.kind == CellKind::String || a.kind == CellKind::Error) ? a.string == b.string : a.number == b.number);
        if (!same)
            QFAIL(qPrintable(QStringLiteral("cell %1 (row %2, column %3) differs").arg(i).arg(b.row).arg(b.col)));
    }
    QCOMPARE(sheet.inFileOrder, expected.sheet.inFileOrder);
    // The array formulas and merges, in file order.
    QCOMPARE(sheet.locks.size(), expected.sheet.locks.size());
    for (size_t i = 0; i < sheet.locks.size(); ++i) {
        const CellLock &a = sheet.locks[i];
        const CellLock &b = expected.sheet.locks[i];
        QVERIFY(a.kind == b.kind && a.area.text() == b.area.text());
    }
    QCOMPARE(sheet.lastRow(), expected.sheet.lastRow());
    QCOMPARE(sheet.lastColumn(), expected.sheet.lastColumn());
    // The styles of formatted columns and rows.
    QCOMPARE(sheet.columnStyles.size(), expected.sheet.columnStyles.size());
    for (size_t i = 0; i < sheet.columnStyles.size(); ++i) {
        const ColumnStyle &a = sheet.columnStyles[i];
        const ColumnStyle &b = expected.sheet.columnStyles[i];
        QVERIFY(a.first == b.first && a.last == b.last && a.style == b.style);
    }
    QVERIFY(sheet.rowStyles == expected.sheet.rowStyles);
}

// Reads xml in pieces into sheet (its own texts into texts), which must come out
// as the whole part's reading.
void readInPiecesAsWhole(const QByteArray &xml, SheetData &sheet, std::vector<QString> &texts)
{
    const Parsed expected = whole(xml);
    QVERIFY2(expected.ok, qPrintable(expected.error.message));
    QVERIFY(XlsxSheetParser::parseInPieces(readerOf(xml), xml.size(), 0, QStringLiteral("Data"), false, texts, 5,
                                           kMaxSheetCells, sheet));
    compareWithWhole(sheet, texts, expected);
}

void readInPiecesAsWhole(const QByteArray &xml, SheetData &sheet)
{
    std::vector<QString> texts;
    readInPiecesAsWhole(xml, sheet, texts);
}

// An inline text longer than a third of a piece that a reader keeps whole, marked
// with mark: three of them make a row longer than a piece.
QByteArray longInlineText(char mark)
{
    QByteArray text(1, mark);
    for (int i = 0; text.size() < 200000; ++i)
        text += QByteArray::number(i) + ' ';
    return text;
}

// A row element of one cell per column from firstCol to lastCol, each worth
// row * 100000 + col + mark; all columns of a row make one element larger than a
// piece, so that pieces end where such elements do.
QByteArray wideRow(int row, int firstCol, int lastCol, double mark)
{
    const QByteArray n = QByteArray::number(row);
    QByteArray xml = "<row r=\"" + n + "\">";
    for (int c = firstCol; c <= lastCol; ++c)
        xml += "<c r=\"" + QByteArray::fromStdString(CellReference::toString(row, c)) + "\" s=\"1\"><f>ROUND(A" + n + "*1.5+B" + n
             + "/3,2)+SUM(C" + n + ":D" + n + ")</f><v>" + QByteArray::number(row * 100000.0 + c + mark, 'f', 2) + "</v></c>";
    return xml + "</row>";
}

} // namespace

void TestWorkbookLarge::piecesReadAsTheWholePart_data()
{
    QTest::addColumn<QByteArray>("variant");
    QTest::addColumn<int>("inPieces"); // 1: the pieces decide it alone, 0: they cannot, -1: either
    QTest::newRow("plain") << QByteArray("plain") << 1;
    QTest::newRow("prefixed") << QByteArray("prefixed") << 1;
    QTest::newRow("self-closing rows") << QByteArray("self-closing rows") << 1;
    QTest::newRow("cells between rows") << QByteArray("cells between rows") << 1;
    QTest::newRow("styled blanks") << QByteArray("styled blanks") << 1;
    QTest::newRow("some rows without numbers") << QByteArray("some rows without numbers") << -1;
    QTest::newRow("rows without numbers") << QByteArray("rows without numbers") << 0;
    QTest::newRow("some markup") << QByteArray("some markup") << -1;
    QTest::newRow("markup everywhere") << QByteArray("markup everywhere") << 0;
}

void TestWorkbookLarge::piecesReadAsTheWholePart()
{
    QFETCH(QByteArray, variant);
    QFETCH(int, inPieces);
    const QByteArray xml = sheetXml(variant);
    QVERIFY(xml.size() > 4 * 1024 * 1024);
    const Parsed expected = whole(xml);
    QVERIFY2(expected.ok, qPrintable(expected.error.message));

    SheetData sheet;
    std::vector<QString> texts;
    const bool pieces = XlsxSheetParser::parseInPieces(readerOf(xml), xml.size(), 0, QStringLiteral("Data"), false, texts, 5,
                                                       kMaxSheetCells, sheet);
    if (inPieces >= 0)
        QCOMPARE(pieces, inPieces == 1);
    if (pieces) {
        compareWithWhole(sheet, texts, expected);
        if (QTest::currentTestFailed())
            return;
    }
    // Through the engine: the same texts, whichever way the part was read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Data", xml}})));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    const SheetData &read = book.data().sheets.front();
    QCOMPARE(read.cells.size(), expected.sheet.cells.size());
    for (size_t i = 0; i < read.cells.size(); i += 101) {
        const Cell &c = read.cells[i];
        QCOMPARE(c.row, expected.sheet.cells[i].row);
        QCOMPARE(c.col, expected.sheet.cells[i].col);
    }
    QCOMPARE(book.cellText(1, 1), expected.texts.front());
    QCOMPARE(book.cellText(39999, 5), QStringLiteral("f39999"));
    // A cell made in a formatted row takes its style, else its column's.
    for (const SheetData *s : { &expected.sheet, &read }) {
        QCOMPARE(s->rowStyles.size(), size_t(8));
        QCOMPARE(s->newCellStyle(4999 * 7, 8), 2u);
        QCOMPARE(s->newCellStyle(4998, 8), 3u);
        QCOMPARE(s->newCellStyle(4998, 10), 0u);
    }
    QVERIFY(book.editRefusal(1, 2, 8).english().contains(QLatin1String("merged cells G1:H2")));
    QVERIFY(book.editRefusal(1, 7920, 5).english().contains(QLatin1String("array formula (E7919:E7920)")));
    // A cell beside them takes an edit, unless the writer could not put it in its
    // place among cells out of order: then it is refused as it is typed.
    QCOMPARE(book.editRefusal(1, 7921, 5).isEmpty(), read.inFileOrder);
}

void TestWorkbookLarge::piecesJoinInFileOrder_data()
{
    // Row elements larger than a piece: each piece holds one, and what is out of
    // order lies where two pieces meet, never inside one.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("inOrder");
    const int last = kMaxColumns;
    auto wide = [last](int row) { return wideRow(row, 1, last, 0); };
    QTest::newRow("in order") << (wide(1) + wide(2) + wide(3) + wide(4)) << true;
    QTest::newRow("a row before the one ahead") << (wide(1) + wide(3) + wide(2) + wide(4)) << false;
    QTest::newRow("rows backwards") << (wide(4) + wide(3) + wide(2) + wide(1)) << false;
    // Row 2 in two elements; the second starts with the cell the first ends with,
    // holding another value: the later one counts.
    QTest::newRow("a cell twice where pieces meet")
        << (wide(1) + wideRow(2, 1, 9000, 0) + wideRow(2, 9000, last, 0.5) + wide(3)) << false;
    // Row 2 in two elements, its cells in order: the writer, which puts edits
    // between rows by their numbers, takes no edit there either.
    QTest::newRow("a row split in order")
        << (wide(1) + wideRow(2, 1, 9000, 0) + wideRow(2, 9001, last, 0) + wide(3)) << false;
    // Rows no piece holds whole, with no place to cut within: three texts a
    // reader keeps whole, and one of 3 MB that it cuts.
    auto inlineCell = [](const QByteArray &ref, const QByteArray &text) -> QByteArray {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    QTest::newRow("rows of long texts")
        << (wide(1) + "<row r=\"2\">" + inlineCell("A2", longInlineText('a')) + inlineCell("B2", longInlineText('b'))
            + inlineCell("C2", longInlineText('c')) + "</row><row r=\"3\">" + inlineCell("A3", QByteArray(3 << 20, 't'))
            + "</row>" + wide(4))
        << true;
}

void TestWorkbookLarge::piecesJoinInFileOrder()
{
    QFETCH(QByteArray, rows);
    QFETCH(bool, inOrder);
    SheetData sheet;
    std::vector<QString> texts;
    readInPiecesAsWhole(HostileFiles::worksheet(rows), sheet, texts);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sheet.inFileOrder, inOrder);
    if (QTest::currentDataTag() == QByteArray("rows of long texts")) {
        QCOMPARE(texts.size(), size_t(4));
        QCOMPARE(texts[0], QString::fromLatin1(longInlineText('a')));
        QCOMPARE(texts[1], QString::fromLatin1(longInlineText('b')));
        QCOMPARE(texts[2], QString::fromLatin1(longInlineText('c')));
        QCOMPARE(texts[3], QString(kMaxCellTextSource + 1, u't')); // cut as read, to be cut to a cell's length
        const Cell *last = sheet.find(3, 1);
        QVERIFY(last);
        QCOMPARE(last->string, quint32(5 + 3));
    }
    if (QTest::currentDataTag() == QByteArray("a cell twice where pieces meet")) {
        const Cell *twice = sheet.find(2, 9000);
        QVERIFY(twice);
        QCOMPARE(twice->number, 2 * 100000.0 + 9000 + 0.5);
    }
}

void TestWorkbookLarge::dimensionSizesTheStoreWithinBounds_data()
{
    // The sheet's own <dimension> sizes the cell store when it can be true; one
    // that lies costs neither memory (the store stays within a byte per byte of
    // XML) nor a cell.
    QTest::addColumn<QByteArray>("dimension"); // empty: none
    QTest::addColumn<bool>("dense");           // short cells, more than the part's size suggests
    QTest::addColumn<bool>("exact");           // the store holds no more room than its cells
    QTest::newRow("none") << QByteArray() << false << false;
    QTest::newRow("true") << QByteArray("A1:E40000") << false << false;
    QTest::newRow("true, dense cells") << QByteArray("A1:H40000") << true << true;
    QTest::newRow("too small") << QByteArray("A1") << false << false;
    QTest::newRow("too small, dense cells") << QByteArray("A1:B2") << true << false;
    QTest::newRow("the whole sheet") << QByteArray("A1:XFD1048576") << false << false;
    QTest::newRow("the whole sheet, dense cells") << QByteArray("A1:XFD1048576") << true << false;
    QTest::newRow("backwards") << QByteArray("H40000:A1") << true << true;
    QTest::newRow("malformed") << QByteArray("A0:ZZZZ9") << false << false;
}

void TestWorkbookLarge::dimensionSizesTheStoreWithinBounds()
{
    QFETCH(QByteArray, dimension);
    QFETCH(bool, dense);
    QFETCH(bool, exact);
    QByteArray xml;
    if (dense) {
        // 20 bytes a cell: the part's size alone would reserve too little.
        QByteArray rows;
        for (int r = 1; r <= 40000; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\">";
            for (char c = 'A'; c <= 'H'; ++c)
                rows += "<c r=\"" + QByteArray(1, c) + n + "\"><v>" + QByteArray::number(r % 10) + "</v></c>";
            rows += "</row>";
        }
        xml = HostileFiles::worksheet(rows);
    } else {
        xml = sheetXml("plain");
    }
    if (!dimension.isEmpty()) {
        const qsizetype at = xml.indexOf("<sheetData");
        QVERIFY(at > 0);
        xml.insert(at, "<dimension ref=\"" + dimension + "\"/>");
    }
    SheetData sheet;
    readInPiecesAsWhole(xml, sheet);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(qint64(sheet.cells.capacity() * sizeof(Cell)) <= qint64(xml.size()),
             qPrintable(QStringLiteral("%1 cells of room for %2 bytes of XML").arg(sheet.cells.capacity()).arg(xml.size())));
    if (exact)
        QCOMPARE(sheet.cells.capacity(), sheet.cells.size());
}

void TestWorkbookLarge::piecesStopAtTheCellLimit()
{
    // One cell past the limit and the pieces give up (the whole part's scan then
    // words the refusal); at the limit they read it all.
    const QByteArray xml = sheetXml("plain");
    const Parsed expected = whole(xml);
    QVERIFY2(expected.ok, qPrintable(expected.error.message));
    const qint64 cells = qint64(expected.sheet.cells.size());
    for (const qint64 limit : {cells - 1, cells}) {
        SheetData sheet;
        std::vector<QString> texts;
        const bool read = XlsxSheetParser::parseInPieces(readerOf(xml), xml.size(), 0, QStringLiteral("Data"), false,
                                                         texts, 5, limit, sheet);
        QCOMPARE(read, limit == cells);
        QVERIFY(qint64(sheet.cells.capacity()) <= limit);
    }
}

void TestWorkbookLarge::dimensionCells_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("cells");
    const QByteArray start = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QTest::newRow("range") << (start + "<dimension ref=\"A1:T100000\"/><sheetData><row r=\"1\">") << qint64(2000000);
    QTest::newRow("one cell") << (start + "<dimension ref=\"C7\"/><sheetData>") << qint64(1);
    QTest::newRow("backwards") << (start + "<dimension ref=\"T10:B2\"/><sheetData>") << qint64(9 * 19);
    QTest::newRow("whole sheet") << (start + "<dimension ref=\"A1:XFD1048576\"/><sheetData>")
                                 << qint64(kMaxColumns) * kMaxRows;
    QTest::newRow("prefixed") << QByteArray("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                            "<x:sheetPr/><x:dimension ref=\"B2:C3\"/><x:sheetData>")
                              << qint64(4);
    QTest::newRow("cut off") << (start + "<dimension ref=\"A1:T1") << qint64(-1);
    QTest::newRow("none") << (start + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") << qint64(-1);
    QTest::newRow("after the cells") << (start + "<sheetData/><dimension ref=\"A1:B2\"/>") << qint64(-1);
    QTest::newRow("past the limits") << (start + "<dimension ref=\"A1:XFE1\"/>") << qint64(-1);
    QTest::newRow("malformed") << (start + "<dimension ref=\"A1:\"/>") << qint64(-1);
    QTest::newRow("no reference") << (start + "<dimension/>") << qint64(-1);
}

void TestWorkbookLarge::dimensionCells()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, cells);
    QCOMPARE(XlsxSheetParser::dimensionCells(std::string_view(head.constData(), size_t(head.size()))), cells);
}

void TestWorkbookLarge::faultInAPieceIsReportedAsInTheWholePart()
{
    // A fault far into a large part: the message (with its byte offset) is the one
    // the scan of the whole part gives.
    QByteArray xml = sheetXml("plain");
    const QByteArray good = "<c r=\"C30000\" s=\"1\"><v>7500</v>";
    const qsizetype at = xml.indexOf(good);
    QVERIFY(at > 0);
    xml.replace(at, good.size(), "<c r=\"C30000\" s=\"1\"><v>75x0</v>");
    const Parsed expected = whole(xml);
    QVERIFY(!expected.ok);
    QVERIFY2(expected.error.message.contains(QStringLiteral("not a number")), qPrintable(expected.error.message));

    SheetData sheet;
    std::vector<QString> texts;
    QVERIFY(!XlsxSheetParser::parseInPieces(readerOf(xml), xml.size(), 0, QStringLiteral("Data"), false, texts, 5, kMaxSheetCells,
                                            sheet));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Data", xml}})));
    Workbook book;
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, ErrorCode::Damaged);
    QCOMPARE(error.message, QStringLiteral("The file \"broken.xlsx\" ") + expected.error.message.mid(9));
}

void TestWorkbookLarge::textPastTheLongestPieceIsReadOnce_data()
{
    // An inline text longer than the longest piece, with no place to cut within:
    // read as a stream once the pieces before it are stored, the rows after it in
    // pieces again, not again whole after the pieces. Rows without their number
    // right after it follow the last row before.
    QTest::addColumn<int>("rowsBefore");
    QTest::newRow("in the first row") << 0;
    QTest::newRow("after rows") << 60000;
}

void TestWorkbookLarge::textPastTheLongestPieceIsReadOnce()
{
    QFETCH(int, rowsBefore);
    QByteArray rows;
    for (int r = 1; r <= rowsBefore; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n
              + "\" t=\"inlineStr\"><is><t>b" + n + "</t></is></c></row>";
    }
    const int at = rowsBefore + 1;
    const QByteArray n = QByteArray::number(at);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>"
          + QByteArray(PieceScan<PieceBase>::kLongestPiece + (1 << 20), 'w') + "</t></is></c></row>";
    for (int r = at + 1; r <= at + 30000; ++r) {
        const QByteArray m = QByteArray::number(r);
        rows += (r % 3 && r < at + 30 ? QByteArray("<row>") : "<row r=\"" + m + "\">") + "<c><v>" + m
              + "</v></c><c t=\"inlineStr\"><is><t>b" + m + "</t></is></c><c t=\"e\"><v>#N/A</v></c></row>";
    }
    rows += "<row r=\"" + QByteArray::number(at + 40000) + "\"><c r=\"C" + QByteArray::number(at + 40000)
          + "\"><f t=\"array\" ref=\"C" + QByteArray::number(at + 40000) + ":C" + QByteArray::number(at + 40001)
          + "\">1</f><v>1</v></c></row>";
    const QByteArray xml = HostileFiles::worksheet(rows);
    SheetData sheet;
    readInPiecesAsWhole(xml, sheet);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(sheet.cells.back().row, quint32(at + 40000));
    QCOMPARE(sheet.cells[sheet.cells.size() - 2].row, quint32(at + 30000));
    QCOMPARE(sheet.locks.size(), size_t(1));
}

void TestWorkbookLarge::textsLongerThanTheirRoomKeepTheirCells()
{
    // Texts are rendered on several threads, each into room set aside by a guess;
    // a format that repeats the text outgrows it now and then (every fifth row),
    // and those texts go aside: every cell must still show its own.
    QByteArray rows;
    const int count = 30000;
    for (int r = 1; r <= count; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"" + (r % 5 == 0 ? " s=\"1\"" : "")
              + "><is><t>" + QByteArray(60 + r % 7, char('a' + r % 26)) + n + "</t></is></c><c r=\"B" + n
              + "\"><v>" + n + "</v></c></row>";
    }
    const QByteArray styles =
        "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"@@@@@@\"/></numFmts>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"170\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Data", HostileFiles::worksheet(rows)}}, styles)));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    SheetTexts texts;
    QVERIFY(book.fillTexts(1, texts, &error));
    QCOMPARE(texts.rowCount(), count);
    for (int r = 1; r <= count; ++r) {
        const QString text = QString(60 + r % 7, QChar(u'a' + r % 26)) + QString::number(r);
        const QString expected = r % 5 == 0 ? text.repeated(6) : text;
        if (texts.text(r - 1, 0) != expected || texts.text(r - 1, 1) != QString::number(r))
            QFAIL(qPrintable(QStringLiteral("row %1 shows \"%2\"").arg(r).arg(texts.textString(r - 1, 0))));
    }
    // The characters are in one buffer that every span points into.
    const SheetTexts::Span last = texts.span(count - 1, 0);
    QCOMPARE(texts.characters().mid(last.start, last.length), texts.textString(count - 1, 0));
}

void TestWorkbookLarge::longSharedTextIsKeptOncePerThread()
{
    // Two sheets large enough for several threads: the first shows one long
    // shared string in every cell, the second in a third of them, numbers in
    // another third and nothing in the rest. Each thread keeps the long text
    // once, and the second sheet filled into the first one's texts shows its
    // empty cells empty.
    const QString longText = QStringLiteral("Listino prezzi valido dal primo gennaio, IVA esclusa");
    const int rows = 6000;
    const int columns = 9;
    QByteArray full;
    QByteArray holes;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        full += "<row r=\"" + n + "\">";
        holes += "<row r=\"" + n + "\">";
        for (int c = 1; c <= columns; ++c) {
            const QByteArray ref = QByteArray(1, char('A' + c - 1)) + n;
            full += "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>";
            if (c % 3 == 1)
                holes += "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>";
            else if (c % 3 == 2)
                holes += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * c) + "</v></c>";
        }
        full += "</row>";
        holes += "</row>";
    }
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook(
        {{"Full", HostileFiles::worksheet(full)}, {"Holes", HostileFiles::worksheet(holes)}});
    bool linked = false;
    for (HostileFiles::Part &part : parts) {
        if (part.name == "xl/_rels/workbook.xml.rels") {
            part.data.replace("</Relationships>",
                              "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
            linked = true;
        }
    }
    QVERIFY(linked);
    parts.push_back({"xl/sharedStrings.xml",
                     "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "count=\"1\" uniqueCount=\"1\"><si><t>"
                         + longText.toUtf8() + "</t></si></sst>"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
    QVERIFY(HostileFiles::write(path, parts));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    SheetTexts texts;
    QVERIFY(book.fillTexts(1, texts, &error));
    QCOMPARE(texts.rowCount(), rows);
    QCOMPARE(texts.columnCount(), columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (texts.text(r, c) != longText)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 of the first sheet shows \"%3\"").arg(r).arg(c).arg(texts.textString(r, c))));
        }
    }
    QVERIFY2(texts.characters().size() <= 8 * longText.size(), qPrintable(QString::number(texts.characters().size())));
    QVERIFY(book.fillTexts(2, texts, &error));
    QCOMPARE(texts.rowCount(), rows);
    QCOMPARE(texts.columnCount(), columns - 1); // the last column is empty
    qsizetype numbers = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c < columns; ++c) {
            const QString expected = c % 3 == 1 ? longText : c % 3 == 2 ? QString::number(r * c) : QString();
            numbers += c % 3 == 2 ? expected.size() : 0;
            if (texts.text(r - 1, c - 1) != expected)
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 of the second sheet shows \"%3\"").arg(r).arg(c).arg(texts.textString(r - 1, c - 1))));
        }
    }
    QVERIFY(texts.characters().size() <= numbers + 8 * longText.size());
}

void TestWorkbookLarge::savedPackageIsWholeAndKeepsEveryCell_data()
{
    QTest::addColumn<bool>("withMarkup"); // comments and CDATA in rows, where rows are not skipped blindly
    QTest::newRow("plain rows") << false;
    QTest::newRow("rows with comments and CDATA") << true;
}

void TestWorkbookLarge::savedPackageIsWholeAndKeepsEveryCell()
{
    QFETCH(bool, withMarkup);
    // About 6 MB of sheet XML: several blocks for the compressor.
    const int rows = 30000;
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>";
        xml += withMarkup && r % 100 == 0 ? QByteArray("<![CDATA[</row><row r=\"1\">]]>") : QByteArray("text " + n);
        xml += "</t></is></c>";
        if (withMarkup && r % 77 == 0)
            xml += "<!-- </row> -->";
        xml += "<c r=\"B" + n + "\"><v>" + QByteArray::number(r * 1.5) + "</v></c>"
               "<c r=\"C" + n + "\"><f>B" + n + "*2</f><v>" + QByteArray::number(r * 3) + "</v></c></row>";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Data", HostileFiles::worksheet(xml)}})));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    SheetTexts before;
    QVERIFY(book.fillTexts(1, before, &error));
    QCOMPARE(before.rowCount(), rows);
    QVERIFY(book.setCellFromText(2, 2, QStringLiteral("first edit")));
    QVERIFY(book.setCellFromText(15000, 1, QStringLiteral("middle edit")));
    QVERIFY(book.setCellFromText(rows + 2, 4, QStringLiteral("7")));
    QVERIFY2(book.save(&error), qPrintable(error.message));

    // Another reader checks every entry's data against its CRC.
    const PythonRun python = runPython(QStringLiteral("import sys, zipfile\n"
                                                      "z = zipfile.ZipFile(sys.argv[1])\n"
                                                      "bad = z.testzip()\n"
                                                      "sys.exit(0 if bad is None else 3)\n"),
        { path });
    QVERIFY2(python.ok(), qPrintable(python.failure()));

    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    SheetTexts after;
    QVERIFY(again.fillTexts(1, after, &error));
    QCOMPARE(after.rowCount(), rows + 2);
    QCOMPARE(after.columnCount(), 4);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            QString expected = before.textString(r, c);
            if (r == 1 && c == 1)
                expected = QStringLiteral("first edit");
            else if (r == 14999 && c == 0)
                expected = QStringLiteral("middle edit");
            if (after.text(r, c) != expected)
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: \"%3\", not \"%4\"")
                                     .arg(r + 1).arg(c + 1).arg(after.textString(r, c), expected)));
        }
    }
    QCOMPARE(after.textString(rows + 1, 3), QStringLiteral("7"));
    if (withMarkup)
        QCOMPARE(after.textString(99, 0), QStringLiteral("</row><row r=\"1\">"));
}

void TestWorkbookLarge::piecesRewriteAsTheWholePart_data()
{
    QTest::addColumn<QByteArray>("variant");
    QTest::addColumn<int>("inPieces"); // 1: the pieces take it alone, 0: they cannot, -1: either
    QTest::newRow("plain") << QByteArray("plain") << 1;
    QTest::newRow("prefixed") << QByteArray("prefixed") << 1;
    QTest::newRow("self-closing rows") << QByteArray("self-closing rows") << 1;
    QTest::newRow("rows without numbers") << QByteArray("rows without numbers") << 1;
    QTest::newRow("some rows without numbers") << QByteArray("some rows without numbers") << 1;
    // Shared formula groups whose first cell is overwritten hand it on to a cell
    // some 5,000 rows (a piece or more) further down.
    QTest::newRow("shared formulas") << QByteArray("shared formulas") << 1;
    QTest::newRow("some markup") << QByteArray("some markup") << -1;
    QTest::newRow("markup everywhere") << QByteArray("markup everywhere") << 0;
    QTest::newRow("cells between rows") << QByteArray("cells between rows") << -1;
    // Gathered whole as it is unpacked, not read again whole after the stream.
    QTest::newRow("a row of 33 MB") << QByteArray("a row of 33 MB") << 1;
}

void TestWorkbookLarge::piecesRewriteAsTheWholePart()
{
    QFETCH(QByteArray, variant);
    QFETCH(int, inPieces);
    const QByteArray xml = sheetXml(variant);
    Parsed parsed = whole(xml);
    QVERIFY2(parsed.ok, qPrintable(parsed.error.message));
    SheetData &sheet = parsed.sheet;
    // Edits at the start, far in, on the first cells of shared formula groups, in
    // self-closing rows, past the last column and past the last row.
    auto edit = [&sheet](int row, int col, CellKind kind, double number, const QString &text) {
        CellEdit e;
        e.kind = kind;
        e.number = number;
        e.text = text;
        sheet.edits[SheetData::key(quint32(row), quint32(col))] = e;
    };
    edit(1, 2, CellKind::String, 0, QStringLiteral("first & <new>"));
    edit(5, 1, CellKind::Number, 5.5, QString());
    edit(10000, 2, CellKind::Number, 1, QString());
    edit(20000, 2, CellKind::Number, 2, QString());
    edit(12345, 3, CellKind::Blank, 0, QString());
    edit(29999, 4, CellKind::Boolean, 1, QString());
    edit(40000, 8, CellKind::Number, 8, QString());
    edit(40003, 1, CellKind::String, 0, QStringLiteral("after the last row"));
    auto inlineTexts = [](const QString &) -> qint64 { return -1; };

    QByteArray expected;
    XlsxSheetWriter::Result expectedResult;
    Message problem;
    const bool wholeOk = XlsxSheetWriter::rewrite(
        xml, sheet, inlineTexts, [&](const char *d, qsizetype n) { expected.append(d, n); }, &expectedResult, &problem);
    QByteArray streamed;
    XlsxSheetWriter::Result streamedResult;
    const bool piecesOk = XlsxSheetWriter::rewriteStream(
        readerOf(xml), sheet, inlineTexts, [&](const char *d, qsizetype n) { streamed.append(d, n); }, &streamedResult);
    if (inPieces >= 0)
        QCOMPARE(piecesOk, inPieces == 1);
    if (!piecesOk)
        return;
    QVERIFY2(wholeOk, qPrintable(problem.english()));
    QVERIFY(streamed == expected);
    QCOMPARE(streamedResult.overwrittenFormulas, expectedResult.overwrittenFormulas);
    if (variant == "shared formulas") {
        // The groups' texts moved on to their next cells.
        QVERIFY(expected.contains("<c r=\"B15000\"><f ref=\"B15000:B15000\" t=\"shared\" si=\"1\">C15000*2</f>"));
        QVERIFY(expected.contains("<c r=\"B25000\"><f ref=\"B25000:B25000\" t=\"shared\" si=\"2\">C25000*2</f>"));
    }
}

QTEST_GUILESS_MAIN(TestWorkbookLarge)
#include "tst_workbook_large.moc"
