// The search over the grids' texts, the unique-code check, located message lines
// and the item models of the lower panel's lists.
#include "CellSearch.h"
#include "LocatedMessage.h"
#include "MessageListModel.h"
#include "ResultListModel.h"
#include "TestSheets.h"
#include "UniqueCodeCheck.h"

#include <QAbstractItemModelTester>
#include <QTest>

// Registering the enum lets QTest::addColumn<SearchScope> and QFETCH store and read it through
// QVariant; without it scopeGrids_data does not compile.
Q_DECLARE_METATYPE(SearchScope)

namespace {

// "c,r c,r ..." of the hits, 0-based.
QString Describe(const std::vector<SearchHit> &hits)
{
    // Each hit becomes "col,row" and the hits are joined by single blanks, so an empty vector
    // gives "", which is what the "no hit" row expects.
    QStringList parts;
    for (const SearchHit &h : hits)
        parts << QString::number(h.col) + u',' + QString::number(h.row);
    return parts.join(u' ');
}

// Grid numbers joined by blanks, in the order ScopeGrids returned them, so the order is checked as
// well as the set.
QString Describe(const std::vector<int> &grids)
{
    QStringList parts;
    for (int g : grids)
        parts << QString::number(g);
    return parts.join(u' ');
}

// "row row ..." of the duplicates, each as code@row.
QString Describe(const UniqueCodeReport &r)
{
    // Each code is kept as it stands, so blank codes show up: two " " codes give " @1  @2", as the
    // blank-code row expects.
    QStringList parts;
    for (const DuplicateCode &d : r.duplicates)
        parts << d.code + u'@' + QString::number(d.row);
    return parts.join(u' ');
}

} // namespace

// Data-driven Qt test: each *_data slot fills a table, and the slot of the same name runs once per
// row, reading the columns with QFETCH.
class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchRules_data();
    void matchRules();
    void scanOrder_data();
    void scanOrder();
    void scanRowRanges();
    void scopeGrids_data();
    void scopeGrids();
    void uniqueCodes_data();
    void uniqueCodes();
    void uniqueCodeTags_data();
    void uniqueCodeTags();
    void zeroPad_data();
    void zeroPad();
    void duplicateLine();
    void locatedLine_data();
    void locatedLine();
    void resultModel();
    void messageModel();
};

// The hits column lists the matching cells in the order they appear in cells, because matchRules
// collects them in that order.
void TestSearch::matchRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("hits");
    // Traced for "ab": case and exact together need the cell to be "ab" itself, and none is. Case
    // alone finds it inside "xab". Exact alone accepts "AB". With neither, every cell holds some
    // case form of "ab".
    const QStringList cells{"Abc", "xab", "AB"};
    QTest::newRow("case and exact") << "ab" << true << true << cells << QStringList{};
    QTest::newRow("case alone") << "ab" << true << false << cells << QStringList{"xab"};
    QTest::newRow("exact alone") << "ab" << false << true << cells << QStringList{"AB"};
    QTest::newRow("neither") << "ab" << false << false << cells << cells;
    // Every letter is folded, not only "a" to "z": accented, Cyrillic, Greek, and
    // letters beyond the Basic Multilingual Plane (Deseret).
    const QStringList accented { u"\u00C8lite"_qs, u"\u00E8lite"_qs, u"\u00E8LITE"_qs, u"ELITE"_qs,
        u"STRASSE"_qs };
    // The small accented letter finds its capital and all-capital forms, but not "ELITE": folding
    // changes case only and keeps accents.
    QTest::newRow("accented letter folded")
        << u"\u00E8lite"_qs << false << false << accented
        << QStringList { u"\u00C8lite"_qs, u"\u00E8lite"_qs, u"\u00E8LITE"_qs };
    QTest::newRow("accented capital folded")
        << u"\u00C8"_qs << false << false << accented
        << QStringList { u"\u00C8lite"_qs, u"\u00E8lite"_qs, u"\u00E8LITE"_qs };
    // An exact match ignores case only, so all three cells that differ from the text just in
    // letter case match.
    QTest::newRow("accented exact") << u"\u00C8LITE"_qs << false << true << accented
                                    << QStringList { u"\u00C8lite"_qs, u"\u00E8lite"_qs, u"\u00E8LITE"_qs };
    QTest::newRow("accented, case sensitive")
        << u"\u00E8lite"_qs << true << false << accented << QStringList { u"\u00E8lite"_qs };
    // A fold that takes two letters is not made: "\u00DF" stays one letter.
    QTest::newRow("sharp s not expanded")
        << u"stra\u00DFe"_qs << false << false << accented << QStringList {};
    // The second cell carries extra text after the word, which is what the exact row below turns
    // on.
    const QStringList cyrillic { u"\u041C\u043E\u0441\u043A\u0432\u0430"_qs,
        u"\u041C\u041E\u0421\u041A\u0412\u0410 2026"_qs, u"\u043C\u0438\u0440"_qs };
    // Without case the word is found in both the mixed-case and the all-capital cell; the third
    // cell holds a different word.
    QTest::newRow("cyrillic") << u"\u043C\u043E\u0441\u043A\u0432\u0430"_qs << false << false << cyrillic
                              << QStringList { cyrillic[0], cyrillic[1] };
    // Only the first cell matches exactly; the second has trailing text after the same letters.
    QTest::newRow("cyrillic exact") << u"\u041C\u041E\u0421\u041A\u0412\u0410"_qs << false << true << cyrillic
                                    << QStringList { cyrillic[0] };
    // A piece from the middle of the word is found in either case form.
    QTest::newRow("cyrillic inside") << u"\u0421\u041A\u0412"_qs << false << false << cyrillic
                                     << QStringList { cyrillic[0], cyrillic[1] };
    // With case on, the all-small text matches neither cell, since each of them differs from it in
    // the case of at least one letter.
    QTest::newRow("cyrillic, case sensitive")
        << u"\u043C\u043E\u0441\u043A\u0432\u0430"_qs << true << false << cyrillic << QStringList {};
    // The Latin "ab" in the third cell is not a case form of the Greek text, so it is not found.
    QTest::newRow("greek") << u"\u03B1b"_qs << false << false
                           << QStringList { u"\u0391B"_qs, u"x\u03B1B"_qs, u"ab"_qs }
                           << QStringList { u"\u0391B"_qs, u"x\u03B1B"_qs };
    // Final and medial sigma fold to one letter.
    QTest::newRow("greek sigma") << u"\u03A3\u039F\u03A3"_qs << false << true
                                 << QStringList { u"\u03C3\u03BF\u03C2"_qs }
                                 << QStringList { u"\u03C3\u03BF\u03C2"_qs };
    // The Kelvin sign folds to "k"; a text starting with "k" finds it.
    QTest::newRow("kelvin sign") << "kg" << false << false << QStringList { u"5 \u212AG"_qs, "5 KG", "5 g" }
                                 << QStringList { u"5 \u212AG"_qs, "5 KG" };
    // Deseret capital and small long I (U+10400, U+10428), one surrogate pair each.
    const QString deseretCapital = QString::fromUcs4(U"\U00010400x");
    // The same letter as deseretCapital in its small form, followed by a capital "X", so both
    // halves need folding to match.
    const QString deseretSmall = QString::fromUcs4(U"\U00010428X");
    // Folding works on the whole surrogate pair; U+10401 is a different letter and is not found.
    QTest::newRow("beyond the BMP") << deseretSmall << false << false
                                    << QStringList { deseretCapital, u"\U00010401x"_qs }
                                    << QStringList { deseretCapital };
    // Exact match across the pair and across "x"/"X"; the one-letter cell "x" is too short.
    QTest::newRow("beyond the BMP, exact")
        << deseretCapital << false << true << QStringList { deseretSmall, "x" }
        << QStringList { deseretSmall };
    // A lone surrogate compares as it is.
    QTest::newRow("lone surrogate") << QString(QChar(0xD801)) << false << false
                                    << QStringList { QString(QChar(0xD801)), "a" }
                                    << QStringList { QString(QChar(0xD801)) };
    // The text is taken as typed, blanks included.
    QTest::newRow("blank kept") << " ab" << false << false << QStringList{"ab", "x AB", " ab "} << QStringList{"x AB", " ab "};
    // The trailing blank is part of the text, so "ab" fails the exact match and "AB " passes.
    QTest::newRow("blank kept, exact") << "ab " << false << true << QStringList{"ab", "AB "} << QStringList{"AB "};
    // A text longer than the cell, or an empty cell, gives no match.
    QTest::newRow("longer than the cell") << "abcd" << false << false << QStringList{"abc", ""} << QStringList{};
    // In "AAAB" the first attempt fails at the third letter, and the search must restart one
    // letter on to find "AAB". "aaxab" never holds "aab".
    QTest::newRow("repeated start") << "aab" << false << false << QStringList{"AAAB", "aaxab"} << QStringList{"AAAB"};
    // Brackets are compared as plain letters and are not read as a pattern.
    QTest::newRow("symbols") << "[a]" << false << false << QStringList{"x[A]y", "[b]"} << QStringList{"x[A]y"};
    // An empty text matches nothing, not even an empty cell, whatever the options.
    QTest::newRow("empty text finds nothing") << "" << false << false << QStringList{"", "a"} << QStringList{};
    QTest::newRow("empty text exact finds nothing") << "" << true << true << QStringList{"", "a"} << QStringList{};
}

void TestSearch::matchRules()
{
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, exact);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, hits);
    // One matcher is built per row with the options {caseSensitive, exact} and then reused for
    // every cell.
    const CellMatcher matcher(text, {caseSensitive, exact});
    QStringList found;
    for (const QString &c : cells) {
        if (matcher.matches(c))
            found << c;
    }
    QCOMPARE(found, hits);
}

void TestSearch::scanOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hits");
    // Row by row from the title row, left to right within a row.
    QTest::newRow("every row and column") << "a1" << "0,1 4,1 2,2";
    QTest::newRow("first data cell") << "A1" << "0,1 4,1 2,2";
    // Row 0 is scanned too: "Codice" at col 0 and "Altro codice" at col 3.
    QTest::newRow("title row included") << "codice" << "0,0 3,0";
    QTest::newRow("first cell of all") << "Codice" << "0,0 3,0";
    // The bottom-right cell is reached.
    QTest::newRow("last cell") << "fine" << "4,3";
    QTest::newRow("no hit") << "zzz" << "";
}

void TestSearch::scanOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, hits);
    // Five columns by four rows, title row included; some cells are empty.
    const SheetTexts sheet = MakeSheet({
        {"Codice", "Famiglia", "Descrizione", "Altro codice", "Immagine"},
        {"A1", "Sedie", "Sedia", "", "a1.png"},
        {"A2", "Sedie", "see a1", "", "a2.png"},
        {"A3", "", "", "", "fine"},
    });
    std::vector<SearchHit> found;
    // Default options {} search without case and not exactly, as the expected hits show. The
    // returned count is the number of cells examined, 5 × 4 = 20, so empty cells count too.
    const qint64 examined = ScanSheet(sheet, CellMatcher(text, {}), 0, sheet.rowCount(), found);
    QCOMPARE(Describe(found), hits);
    QCOMPARE(examined, qint64(20));
}

void TestSearch::scanRowRanges()
{
    // Scanning in pieces gives the same hits, in the same order, as one scan.
    const SheetTexts sheet = MakeSheet({{"x", "ax"}, {"xa", "b"}, {"a", "a"}, {"c", "xxa"}});
    const CellMatcher matcher(QStringLiteral("a"), {});
    std::vector<SearchHit> whole, pieces;
    ScanSheet(sheet, matcher, 0, 4, whole);
    // r = 0 scans rows 0 to 2 and r = 3 scans rows 3 to 5; the end is exclusive and is clipped to
    // the sheet, so the pieces cover the same four rows once each.
    for (int r = 0; r < 4; r += 3)
        ScanSheet(sheet, matcher, r, r + 3, pieces);
    QCOMPARE(Describe(pieces), Describe(whole));
    QCOMPARE(Describe(whole), QStringLiteral("1,0 0,1 0,2 1,2 1,3"));
    // Rows outside the sheet are skipped.
    std::vector<SearchHit> outside;
    // Rows -5 to 1 are clipped to row 0 alone: two cells examined and one hit.
    QCOMPARE(ScanSheet(sheet, matcher, -5, 1, outside), qint64(2));
    QCOMPARE(Describe(outside), QStringLiteral("1,0"));
    // A range that starts at rowCount examines nothing and leaves outside unchanged, as does an
    // empty sheet.
    QCOMPARE(ScanSheet(sheet, matcher, 4, 10, outside), qint64(0));
    QCOMPARE(ScanSheet(SheetTexts(), matcher, 0, 10, outside), qint64(0));
}

void TestSearch::scopeGrids_data()
{
    QTest::addColumn<SearchScope>("scope");
    QTest::addColumn<int>("activeGrid");
    QTest::addColumn<int>("activeFile");
    QTest::addColumn<QString>("grids");
    // Entries 1-2 workbook 1, 3-4 workbook 2, 5 workbook 1 again (listed later in the project).
    QTest::newRow("active sheet") << SearchScope::ActiveSheet << 3 << 2 << "3";
    // The grids of workbook 1 come back in table order, so entry 5 comes after 1 and 2 even though
    // it is listed later in the project.
    QTest::newRow("active workbook 1") << SearchScope::ActiveWorkbook << 1 << 1 << "1 2 5";
    QTest::newRow("active workbook 2") << SearchScope::ActiveWorkbook << 4 << 2 << "3 4";
    QTest::newRow("all workbooks") << SearchScope::AllWorkbooks << 4 << 2 << "1 2 3 4 5";
    // No entry belongs to workbook 9, so the list is empty.
    QTest::newRow("no such workbook") << SearchScope::ActiveWorkbook << 1 << 9 << "";
}

void TestSearch::scopeGrids()
{
    QFETCH(SearchScope, scope);
    QFETCH(int, activeGrid);
    QFETCH(int, activeFile);
    QFETCH(QString, grids);
    // Each slot pairs a grid with its workbook, following the layout in scopeGrids_data.
    std::vector<SearchSlot> table{{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 1}};
    // The table is padded with default-constructed slots up to 1024, and the expected lists show
    // that the padding never appears in the result, not even for AllWorkbooks.
    table.resize(1024);
    QCOMPARE(Describe(ScopeGrids(scope, table, activeGrid, activeFile)), grids);
}

void TestSearch::uniqueCodes_data()
{
    QTest::addColumn<QStringList>("codes"); // rows 1, 2, ...
    QTest::addColumn<QString>("duplicates");
    QTest::addColumn<int>("entries");
    // Rows count from 1 under the title. Empty codes are skipped, so entries is 5 (A, B, A, C, A),
    // and only A repeats: rows 1, 5 and 9.
    QTest::newRow("A B A C A") << QStringList{"A", "B", "", "", "A", "", "C", "", "A"} << "A@1 A@5 A@9" << 5;
    QTest::newRow("empty codes ignored") << QStringList{"", "X", "", "Y", ""} << "" << 2;
    QTest::newRow("all distinct") << QStringList{"P1", "P2", "P3"} << "" << 3;
    QTest::newRow("letter case counts") << QStringList{"ab", "AB", "Ab"} << "" << 3;
    // Groups are sorted by code and the rows within each group ascend.
    QTest::newRow("groups in code order, rows in row order")
        << QStringList{"b", "a", "b", "a", "c"} << "a@2 a@4 b@1 b@3" << 5;
    // A blank code is not empty, so it is counted and can repeat.
    QTest::newRow("blank code is a code") << QStringList{" ", " ", "x"} << " @1  @2" << 3;
    // A code holding the work list's separator does not split another code's group.
    QTest::newRow("separator in a code") << QStringList{"A", "A|||0000002", "A"} << "A@1 A@3" << 3;
    // "A" sorts before "A!", and the prefix does not merge the two groups.
    QTest::newRow("prefix codes") << QStringList{"A", "A!", "A", "A!"} << "A@1 A@3 A!@2 A!@4" << 4;
    QTest::newRow("no code at all") << QStringList{"", ""} << "" << 0;
    QTest::newRow("titles only") << QStringList{} << "" << 0;
}

void TestSearch::uniqueCodes()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, duplicates);
    QFETCH(int, entries);
    // Row 0 holds the titles, and the code column is 0.
    QList<QStringList> rows{{"Codice", "Nome"}};
    for (const QString &c : codes)
        rows << QStringList{c, "n"};
    // The title equals a code: row 0 is not checked.
    rows[0][0] = codes.value(0, "Codice");
    // In the "A B A C A" row the title is "A", yet the expected A@1 and an entries count of 5 show
    // that row 0 is skipped.
    const UniqueCodeReport report = CheckUniqueCodes(MakeSheet(rows), 0);
    QCOMPARE(Describe(report), duplicates);
    QCOMPARE(report.entries, qsizetype(entries));
}

void TestSearch::uniqueCodeTags_data()
{
    QTest::addColumn<QStringList>("codes"); // rows 1, 2, ...
    QTest::addColumn<QString>("duplicates");
    QTest::addColumn<QString>("withoutCode");
    QTest::addColumn<int>("entries");
    QTest::newRow("A1 a1 A 1, an empty code and a duplicate")
        << QStringList{"A1", "B7", "a1", "", "A 1", "B7", "C3"} << "A1@1 a1@3 A 1@5 B7@2 B7@6" << "4" << 6;
    // Codes of blanks only count as no code here, unlike the exact check, where " " is a code.
    QTest::newRow("blank-only codes have none") << QStringList{" ", "X", "  ", ""} << "" << "1 3 4" << 1;
    // "/" and "." still tell tags apart.
    QTest::newRow("all distinct tags") << QStringList{"P1", "P2", "P/3", "P.3"} << "" << "" << 4;
    // The title row is not checked, even when a code makes its tag.
    QTest::newRow("code equal to the title") << QStringList{"CODICE", "x"} << "" << "" << 2;
    QTest::newRow("no code at all") << QStringList{"", ""} << "" << "1 2" << 0;
    QTest::newRow("titles only") << QStringList{} << "" << "" << 0;
}

void TestSearch::uniqueCodeTags()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, duplicates);
    QFETCH(QString, withoutCode);
    QFETCH(int, entries);
    QList<QStringList> rows{{"Nome", "Codice"}};
    for (const QString &c : codes)
        rows << QStringList{"n", c};
    // Codes are read from column 1, the same column the rows put them in.
    const UniqueCodeReport report = CheckUniqueCodeTags(MakeSheet(rows), 1);
    QCOMPARE(Describe(report), duplicates);
    QStringList missing;
    for (int r : report.withoutCode)
        missing << QString::number(r);
    QCOMPARE(missing.join(u' '), withoutCode);
    QCOMPARE(report.entries, qsizetype(entries));
    // The exact check of the other tag methods still tells these codes apart.
    QVERIFY(CheckUniqueCodes(MakeSheet(rows), 1).withoutCode.empty());
}

void TestSearch::zeroPad_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    // Numbers are padded with zeros to seven digits; longer numbers are kept whole.
    QTest::newRow("row 12") << 12 << "0000012";
    QTest::newRow("zero") << 0 << "0000000";
    QTest::newRow("seven digits") << 1234567 << "1234567";
    QTest::newRow("longer") << 12345678 << "12345678";
}

void TestSearch::zeroPad()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(ZeroPad(n), text);
}

void TestSearch::duplicateLine()
{
    const QString line = DuplicateCodeLine(QStringLiteral("A"), 3, 0, 12);
    // The line is the code, 2000 blanks, then the marker (_g<grid>_x<col>_y<row>) with the row
    // zero-padded by ZeroPad.
    QCOMPARE(line, QStringLiteral("A") + QString(2000, u' ') + QStringLiteral("(_g3_x0_y0000012)"));
    // Reading the line back gives the same grid, column and row, so the writer and the reader
    // agree on the format.
    const LocatedCell cell = ReadLocatedLine(line);
    QCOMPARE(int(cell.kind), int(LocatedCell::Kind::Located));
    QCOMPARE(cell.grid, 3);
    QCOMPARE(cell.col, 0);
    QCOMPARE(cell.row, 12);
}

void TestSearch::locatedLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cell"); // "g x y" or the error
    const int notLocated = int(LocatedCell::Kind::NotLocated);
    const int located = int(LocatedCell::Kind::Located);
    const int bad = int(LocatedCell::Kind::BadNumber);
    QTest::newRow("no marker") << "[Prezzo] not found" << notLocated << "";
    // A marker that does not follow a blank is not taken as a location.
    QTest::newRow("marker without blank") << "x(_g1_x2_y3)" << notLocated << "";
    QTest::newRow("empty") << "" << notLocated << "";
    QTest::newRow("located") << "A12 (_g2_x4_y0000007)" << located << "2 4 7";
    // A missing ")" at the end is tolerated.
    QTest::newRow("closing bracket added") << "A12 (_g2_x4_y0000007" << located << "2 4 7";
    // The first " (_g" marker has empty numbers, yet the expected 5 0 3 shows that the last marker
    // is the one read.
    QTest::newRow("code holding the markers") << "P_g9_x (_g1_x_y)" + QString(30, u' ') + "(_g5_x0_y0000003)"
                                              << located << "5 0 3";
    // A field that is not a number gives BadNumber, with a message that quotes the field text; an
    // empty field gives the same message with ''.
    QTest::newRow("not a number") << "A (_gx_x0_y1)" << bad << "'x' is not a valid integer value";
    QTest::newRow("empty number") << "A (_g_x0_y1)" << bad << "'' is not a valid integer value";
}

void TestSearch::locatedLine()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, cell);
    const LocatedCell c = ReadLocatedLine(line);
    QCOMPARE(int(c.kind), kind);
    // The error text is compared only when the line is not located, so NotLocated rows expect an
    // empty error.
    if (c.kind == LocatedCell::Kind::Located)
        QCOMPARE(QString::number(c.grid) + u' ' + QString::number(c.col) + u' ' + QString::number(c.row), cell);
    else
        QCOMPARE(c.error, cell);
}

void TestSearch::resultModel()
{
    ResultListModel model;
    // The tester checks the model's consistency after each change and reports any failure through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setHeaderLabels({"Num.", "Text", "Sheet", "File", "X", "Y", "Grid"});
    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Grid"));
    // The fields are text, sheet, file, x, y and grid; the model fills the number column itself.
    model.appendRow({"A1", "Arredo", "catalog.xlsx", 1, 2, 1});
    // Hits are copied from the sheet: a later change of the sheet leaves them.
    SheetTexts prezzi = MakeSheet({{"Codice", "Listino"}, {"A1", "45.00"}, {"L2", "A1 bis"}});
    const std::vector<SearchHit> hits{{0, 1}, {1, 2}};
    // Each hit copies its cell text from prezzi, and x and y are shown 1-based: hit {0,1} becomes
    // X 1, Y 2.
    model.appendHits(prezzi, hits.data(), hits.size(), "Prezzi", "listino.xlsx", 3);
    // A count of zero appends nothing, so rowCount stays at 3.
    model.appendHits(prezzi, hits.data(), 0, "Prezzi", "listino.xlsx", 3);
    prezzi.setText(1, 0, QStringLiteral("changed"));
    QCOMPARE(model.rowCount(), 3);
    QStringList row;
    for (int c = 0; c < 7; ++c)
        row << model.data(model.index(1, c)).toString();
    // The number column shows the row position plus one, so the second row shows "2".
    QCOMPARE(row, (QStringList{"2", "A1", "Prezzi", "listino.xlsx", "1", "2", "3"}));
    QCOMPARE(model.cellText(2, 1), QStringLiteral("A1 bis"));
    QCOMPARE(model.cellText(2, 4), QStringLiteral("2"));
    QCOMPARE(model.cellText(0, 2), QStringLiteral("Arredo"));
    const auto result = model.resultAt(2);
    QVERIFY(result);
    QCOMPARE(result->text, QStringLiteral("A1 bis"));
    QCOMPARE(result->x, 2);
    QCOMPARE(result->y, 3);
    QCOMPARE(result->grid, 3);
    // Past the last row, resultAt gives nothing and cellText gives an empty string.
    QVERIFY(!model.resultAt(3));
    QCOMPARE(model.cellText(3, 0), QString());

    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // A notice puts its text in column 1, leaves the other columns empty and carries no result.
    model.appendNotice(QStringLiteral("No results found"));
    QCOMPARE(model.cellText(0, 0), QString());
    QCOMPARE(model.cellText(0, 1), QStringLiteral("No results found"));
    QCOMPARE(model.cellText(0, 6), QString());
    QVERIFY(!model.resultAt(0));
    model.appendRow({"x", "S", "f", 1, 1, 1});
    // The notice row still takes a number position, so the next row shows "2".
    QCOMPARE(model.cellText(1, 0), QStringLiteral("2"));
}

void TestSearch::messageModel()
{
    MessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.appendLine(QStringLiteral("[Prezzo] not found"));
    // Each duplicate becomes one line, after the line already there, giving three rows.
    model.appendDuplicates({{"A", 1, 0, 1}, {"A", 1, 0, 5}});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.lineText(0), QStringLiteral("[Prezzo] not found"));
    // The line text is the same one DuplicateCodeLine builds from the code, grid, column and row,
    // so ReadLocatedLine can locate it.
    QCOMPARE(model.data(model.index(2, 0)).toString(), DuplicateCodeLine(QStringLiteral("A"), 1, 0, 5));
    QCOMPARE(model.lineText(3), QString());
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

// Runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
