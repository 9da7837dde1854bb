/*
 * Tests a lookup that reads link tags back into sheet values, using an indexed search that is
 * expected to agree with a plain row scan. A Fixture builds four small sheets over two workbooks
 * and lists them as ReadBackSheet entries, and Register places them in the lookup's numbered
 * slots. Most tests then call LookUpReadBackTag with an active grid, an active file, a tag, a show
 * flag and an update method. Results are flattened by Describe, so one string comparison covers
 * every field, either against fixed expectations or against RowScanLookUp. Other tests edit,
 * replace or remove sheets and check that invalidate, setSheet, removeSheet and clear make later
 * lookups see the change.
 */
#include "Language.h"
#include "LinkTag.h"
#include "ProgramText.h"
#include "ReadBackLookup.h"
#include "RowScanReference.h"
#include "TestSheets.h"

#include <QLocale>
#include <QTest>

#include <memory>

namespace {

// Sheets with duplicates, empty codes, a code equal to its column title,
// numeric and folded titles, spread over two workbooks.
struct Fixture
{
    // Codes are in column 0 and titles in row 0. "a 12" on row 3 and the second "A12" on row 6 are
    // both found for the code a12, as the show case lists rows 1, 3 and 6. Row 4 has no code, and
    // row 5 repeats the title "Codice" as a code.
    SheetTexts listino = MakeSheet({
        {u"Codice"_qs, u"Prezzo"_qs, u"Descrizione"_qs},
        {u"A12"_qs, u"9,50"_qs, u"Vite"_qs},
        {u"B/7"_qs, u"1,00"_qs, u"Dado"_qs},
        {u"a 12"_qs, u"2,00"_qs, u"same code, other spelling"_qs},
        {QString(), u"3,00"_qs, u"no code"_qs},
        {u"Codice"_qs, u"4,00"_qs, u"code equal to its title"_qs},
        {u"A12"_qs, u"5,00"_qs, u"exact duplicate"_qs},
    });
    // The code column is column 1 here and the price column is column 0, so matches come back as
    // column 0. Column 2 has the numeric title "12", and row 3 has a code of one space, which the
    // empty value matches.
    SheetTexts foglio2 = MakeSheet({
        {u"PREZZO"_qs, u"Codice"_qs, u"12"_qs},
        {u"7"_qs, u"C3"_qs, u"x"_qs},
        {u"8"_qs, u"A12"_qs, u"y"_qs},
        {u"9"_qs, u" "_qs, u"blank code"_qs},
    });
    // "Pre zzo" is still found by the part "prezzo" (grid 3, column 0, row 2 in the expected
    // results), and column 2 is found by the part "però".
    SheetTexts altro = MakeSheet({
        {u"Pre zzo"_qs, u"Codice"_qs, u"Per\u00C3\u00B2"_qs},
        {u"11"_qs, u"Z9"_qs, u"p"_qs},
        {u"12"_qs, u"A12"_qs, u"q"_qs},
    });
    // Sits in grid 5 of the second workbook, with a data row whose code equals its own title.
    SheetTexts titlesOnly = MakeSheet({{u"Codice"_qs, u"Prezzo"_qs}, {u"Codice"_qs, u"6,00"_qs}});

    // Fields are grid, file, path, sheet name and a pointer to this fixture's texts. The list is
    // only usable while the fixture lives, and edits to the fixture's sheets show through it.
    QList<ReadBackSheet> entries() const
    {
        return {
            {1, 1, u"/db/a.xlsx"_qs, u"Listino"_qs, &listino},
            {2, 1, u"/db/a.xlsx"_qs, u"Foglio2"_qs, &foglio2},
            {3, 2, u"/db/b.xls"_qs, u"Altro"_qs, &altro},
            {5, 2, u"/db/b.xls"_qs, u"Titoli"_qs, &titlesOnly},
        };
    }
};

// Slots are numbered from 1 in list order, so the fourth entry, grid 5, lands in slot 4.
void Register(ReadBackLookup &lookup, const QList<ReadBackSheet> &entries)
{
    int n = 0;
    for (const ReadBackSheet &e : entries)
        lookup.setSheet(++n, e);
}

// Puts the found flag, reportNotFound, the four tag parts, the message and every match into one
// string. A single QCOMPARE then checks the whole result, and a failure prints both sides in full.
QString Describe(const ReadBackResult &r)
{
    QString s = (r.found ? u"found"_qs : u"not found"_qs) + u" report=" + QString::number(r.reportNotFound)
                + u" parts=[" + r.parts.sheetLabel + u'|' + r.parts.p1 + u'|' + r.parts.p2 + u'|'
                + r.parts.p3 + u"] message=" + r.message;
    for (const ReadBackMatch &m : r.matches) {
        s += u" {g" + QString::number(m.grid) + u" c" + QString::number(m.col) + u" r"
             + QString::number(m.row) + u' ' + m.value + u' ' + m.fileName + u' ' + m.sheetName + u'}';
    }
    return s;
}

// Tags run through every method, grid and file in agreesWithRowScan. They cover found and missing
// codes, unknown columns, numeric and absolute parts, empty, garbage and reordered tags, a tab
// before a part and a code written differently.
const QStringList Tags = {
    u"_1_prezzo_2_codice_3_a12"_qs,
    u"listino_1_prezzo_2_codice_3_a12"_qs,
    u"_1_descrizione_2_codice_3_a12"_qs,
    u"_1_prezzo_2_codice_3_b.-002f-.7"_qs,
    u"_1_prezzo_2_codice_3_codice"_qs,
    u"_1_prezzo_2_codice_3_"_qs,
    u"_1_prezzo_2_codice_3_zz"_qs,
    u"_1_nope_2_codice_3_a12"_qs,
    u"_1_prezzo_2_nope_3_a12"_qs,
    u"_1_0_2_1"_qs,
    u"_1_2_2_0_3_a12"_qs,
    u"_1_prezzo_2_5_3_"_qs,
    u"_1_prezzo_2_-3_3_"_qs,
    u"_1_12_2_codice_3_a12"_qs,
    u"_1_però_2_codice_3_a12"_qs,
    u"_1_prezzo_2_\tcodice_3_a12"_qs,
    u"_1_prezzo_2_codice_3_A 12"_qs,
    u"_1_prezzo_2_codice_3_c3"_qs,
    u"_1_descrizione_2_codice_3_z9"_qs,
    u"_1_nope_2_descrizione_3_vite"_qs,
    QString(),
    u"garbage"_qs,
    u"_3_a12_2_codice_1_prezzo"_qs,
};

} // namespace

class TestReadBackLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parts_data();
    void parts();
    void knownResults_data();
    void knownResults();
    void agreesWithRowScan();
    void editsSeenAfterInvalidate();
    void replacedSheet();
    void rebuiltOverEarlierTables();
    void resultReusedFromTagToTag();
    void longestTagMadeIsLookedUp();
};

// These UIText entries are the words the not-found messages are built from, so the expected
// strings below read "field [x] not found" and "[a] with [b] = [c] not found".
void TestReadBackLookup::initTestCase()
{
    UIText[319] = u"field"_qs;
    UIText[320] = u"not found"_qs;
    UIText[322] = u"with"_qs;
    UIText[323] = u"="_qs;
    SetProgramTextLanguage(ProgramTextLanguage::English);
}

// Each row gives a tag and its four parts in the order sheet label, p1, p2, p3.
void TestReadBackLookup::parts_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("CR") << u"_1_prezzo_2_codice_3_a12"_qs
                        << QStringList{QString(), u"prezzo"_qs, u"codice"_qs, u"a12"_qs};
    QTest::newRow("CREF") << u"listino_1_prezzo_2_codice_3_a12"_qs
                          << QStringList{u"listino"_qs, u"prezzo"_qs, u"codice"_qs, u"a12"_qs};
    // With no "_3_" the value part runs from just after "=*" to the end marker.
    QTest::newRow("CA has no third part") << u"_1_0_2_1"_qs
                                          << QStringList{QString(), u"0"_qs, QString(), u"Y*=_1_0_2_1"_qs};
    // Only the first "_1_", "_2_" and "_3_" split the tag, so a later "_1_" stays inside the
    // value.
    QTest::newRow("value holding a separator") << u"_1_a_2_b_3_c_1_d"_qs
                                               << QStringList{QString(), u"a"_qs, u"b"_qs, u"c_1_d"_qs};
    // A missing start marker starts the text one character short of its length.
    QTest::newRow("no separators") << u"abc"_qs
                                   << QStringList{QString(), QString(), QString(), u"Y*=abc"_qs};
    QTest::newRow("only _2_") << u"xy_2_z"_qs
                              << QStringList{QString(), u"Y*=xy"_qs, QString(), u"Y*=xy_2_z"_qs};
    QTest::newRow("only _3_") << u"q_3_v"_qs
                              << QStringList{QString(), QString(), u"Y*=q"_qs, u"v"_qs};
    QTest::newRow("empty") << QString() << QStringList{QString(), QString(), QString(), u"Y*="_qs};
}

void TestReadBackLookup::parts()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, parts);
    const ReadBackTagParts p = ReadBackTagParts::fromTag(tag);
    QCOMPARE((QStringList{p.sheetLabel, p.p1, p.p2, p.p3}), parts);
}

// A found result is written as "grid col row value" for each match, joined by "; ". A miss is
// written as its message.
void TestReadBackLookup::knownResults_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("activeGrid");
    QTest::addColumn<int>("activeFile");
    QTest::addColumn<QString>("expected"); // "g c r value; ..." or the message

    QTest::newRow("FAFA first of duplicates") << u"_1_prezzo_2_codice_3_a12"_qs << u"FAFA"_qs << false
                                              << 1 << 1 << u"1 1 1 9,50"_qs;
    // With grid 2 active, Foglio2 is searched first and gives its price in column 0, row 2.
    QTest::newRow("FAFA other grid") << u"_1_prezzo_2_codice_3_a12"_qs << u"FAFA"_qs << false << 2
                                     << 1 << u"2 0 2 8"_qs;
    QTest::newRow("TFFA second workbook, folded and blank titles")
        << u"_1_però_2_codice_3_a12"_qs << u"TFFA"_qs << false << 1 << 2 << u"3 2 2 q"_qs;
    // Grids 3 and 5 both belong to file 2, and grid 3, in the earlier slot, gives the answer.
    QTest::newRow("TFFA first slot wins") << u"_1_prezzo_2_codice_3_a12"_qs << u"TFFA"_qs << false
                                          << 3 << 2 << u"3 0 2 12"_qs;
    QTest::newRow("TFTF first slot wins") << u"_1_prezzo_2_codice_3_c3"_qs << u"TFTF"_qs << false
                                          << 1 << 1 << u"2 0 1 7"_qs;
    // Every row that the tag names, "a 12" as well as "A12": the tag does not tell them apart.
    QTest::newRow("show lists every sheet and row") << u"_1_prezzo_2_codice_3_a12"_qs << u"FAFA"_qs << true
                                                    << 1 << 1 << u"1 1 1 9,50; 1 1 3 2,00; 1 1 6 5,00; 2 0 2 8; 3 0 2 12"_qs;
    QTest::newRow("show lists every row without a code") << u"_1_prezzo_2_codice_3_"_qs << u"FAFA"_qs << true
                                                         << 1 << 1 << u"1 1 4 3,00; 2 0 3 9"_qs;
    QTest::newRow("slot 1 skips its title row") << u"_1_prezzo_2_codice_3_codice"_qs << u"FAFA"_qs
                                                << false << 1 << 1 << u"1 1 5 4,00"_qs;
    QTest::newRow("other slots match the title row") << u"_1_prezzo_2_codice_3_codice"_qs << u"TFFA"_qs
                                                     << false << 1 << 2 << u"3 0 0 Pre zzo"_qs;
    QTest::newRow("empty value matches a blank code") << u"_1_prezzo_2_codice_3_"_qs << u"FAFA"_qs
                                                      << false << 2 << 1 << u"2 0 3 9"_qs;
    // Column 5 lies outside the grid, yet Listino's first row still comes back with its price.
    QTest::newRow("numeric column outside the grid, empty value")
        << u"_1_prezzo_2_5_3_"_qs << u"FAFA"_qs << false << 1 << 1 << u"1 1 1 9,50"_qs;
    // The numeric part is taken as column 12 of the active sheet, past its three columns, so the
    // row is found with an empty value.
    QTest::newRow("numeric column part") << u"_1_12_2_codice_3_a12"_qs << u"FAFA"_qs << false << 1
                                         << 1 << u"1 12 1 "_qs;
    QTest::newRow("no row") << u"_1_prezzo_2_codice_3_zz"_qs << u"FAFA"_qs << false << 1 << 1
                            << u"[prezzo] with [codice] = [zz] not found"_qs;
    QTest::newRow("no column") << u"_1_nope_2_codice_3_a12"_qs << u"FAFA"_qs << false << 1 << 1
                               << u"field [nope] not found"_qs;
    QTest::newRow("no unique-code column first") << u"_1_nope_2_nope2_3_a12"_qs << u"FAFA"_qs << false
                                                 << 1 << 1 << u"field [nope2] not found"_qs;
    QTest::newRow("absolute tag") << u"_1_0_2_1"_qs << u"TFTF"_qs << false << 1 << 1
                                  << u"field [] not found"_qs;
    // Of the sheets searched in vain the closest miss tells why: the code missing in a
    // sheet with both columns, not the missing column of the last sheet searched.
    QTest::newRow("code missing where the columns are") << u"_1_descrizione_2_codice_3_z9"_qs
                                                        << u"TFTF"_qs << false << 1 << 1
                                                        << u"[descrizione] with [codice] = [z9] not found"_qs;
    QTest::newRow("code missing, show") << u"_1_descrizione_2_codice_3_z9"_qs << u"FAFA"_qs << true << 2 << 1
                                        << u"[descrizione] with [codice] = [z9] not found"_qs;
    QTest::newRow("code missing in the active workbook") << u"_1_descrizione_2_codice_3_z9"_qs << u"TFFA"_qs
                                                         << false << 2 << 1
                                                         << u"[descrizione] with [codice] = [z9] not found"_qs;
    QTest::newRow("column missing before code column missing")
        << u"_1_nope_2_descrizione_3_vite"_qs << u"TFTF"_qs << false << 1 << 1 << u"field [nope] not found"_qs;
    QTest::newRow("same miss everywhere") << u"_1_nope_2_codice_3_a12"_qs << u"TFTF"_qs << false << 1 << 1
                                          << u"field [nope] not found"_qs;
    // A lower-case key is no method: no match, an empty message and, by the check in knownResults,
    // no not-found report.
    QTest::newRow("unknown method") << u"_1_prezzo_2_codice_3_a12"_qs << u"fafa"_qs << false << 1
                                    << 1 << QString();
    // Grid 9 is in no slot, and the lookup ends on the code column missing.
    QTest::newRow("unregistered active grid") << u"_1_prezzo_2_codice_3_a12"_qs << u"FAFA"_qs
                                              << false << 9 << 1 << u"field [codice] not found"_qs;
    // A tag as long as the longest this program makes is looked up; one longer is
    // none of its own: skipped, its length and start said, no not-found box.
    const QString found = u"_1_prezzo_2_codice_3_a12"_qs;
    // Padding with 'x' before the tag brings it to exactly MaxLinkTagLength characters, so the
    // three parts still parse and Listino's row is found.
    const QString longest = QString(MaxLinkTagLength - found.size(), u'x') + found;
    // One leading character puts the tag one over the bound.
    const QString longer = u'\n' + longest;
    // The length is formatted with the default QLocale, as the lookup's message is expected to be,
    // so the row holds whatever locale the test runs in.
    const QString skipped = u"A tag of "_qs + QLocale().toString(longer.size()) + u" characters (\" "_qs
                            + QString(39, u'x') + u"…\") is longer than any link tag this program makes: it is not one "
                                                  "of its own and was skipped"_qs;
    QTest::newRow("as long as the longest tag made") << longest << u"FAFA"_qs << false << 1 << 1 << u"1 1 1 9,50"_qs;
    QTest::newRow("longer than any tag made") << longer << u"FAFA"_qs << false << 1 << 1 << skipped;
    QTest::newRow("longer than any tag made, show") << longer << u"FAFA"_qs << true << 1 << 1 << skipped;
}

void TestReadBackLookup::knownResults()
{
    QFETCH(QString, tag);
    QFETCH(QString, method);
    QFETCH(bool, show);
    QFETCH(int, activeGrid);
    QFETCH(int, activeFile);
    QFETCH(QString, expected);

    // Each row gets a fresh fixture and lookup, so no index is left over from an earlier row.
    const Fixture f;
    ReadBackLookup lookup;
    Register(lookup, f.entries());
    const ReadBackResult r =
        lookup.LookUpReadBackTag(activeGrid, activeFile, tag, show, UpdateMethodFromKey(method));
    QString got;
    if (r.found) {
        QStringList all;
        for (const ReadBackMatch &m : r.matches) {
            all << QString::number(m.grid) + u' ' + QString::number(m.col) + u' '
                       + QString::number(m.row) + u' ' + m.value;
        }
        got = all.join(u"; ");
    } else {
        got = r.message;
    }
    QCOMPARE(got, expected);
    // A not-found report is wanted exactly when nothing was found, a method was given and the tag
    // is within the length bound.
    QCOMPARE(r.reportNotFound,
             !r.found && UpdateMethodFromKey(method) != UpdateMethod::None && !IsLongerThanAnyLinkTag(tag));
    // An overlong tag is not parsed: empty parts, no report, no matches, only the skip message.
    if (IsLongerThanAnyLinkTag(tag))
        QCOMPARE(Describe(r), u"not found report=0 parts=[|||] message="_qs + expected);
    // Without show, at most the first match is returned.
    if (!show)
        QVERIFY(r.matches.size() <= 1);
}

// Compares the indexed lookup with RowScanLookUp on every combination: 23 tags, four methods, two
// show flags, five grids and three files, 2760 results in all. Grid 7 is in no slot, and file 0 is
// no workbook's file.
void TestReadBackLookup::agreesWithRowScan()
{
    const Fixture f;
    const QList<ReadBackSheet> entries = f.entries();
    ReadBackLookup lookup;
    Register(lookup, entries);
    const UpdateMethod methods[] = {UpdateMethod::FAFA, UpdateMethod::TFFA, UpdateMethod::TFTF,
                                    UpdateMethod::None};
    int compared = 0;
    for (const QString &tag : Tags) {
        for (const UpdateMethod method : methods) {
            for (const bool show : {false, true}) {
                for (const int grid : {1, 2, 3, 5, 7}) {
                    for (const int file : {0, 1, 2}) {
                        const QString want =
                            Describe(RowScanLookUp(entries, grid, file, tag, show, method));
                        const QString got =
                            Describe(lookup.LookUpReadBackTag(grid, file, tag, show, method));
                        if (got != want) {
                            QFAIL(qPrintable(u"tag '" + tag + u"' method " + QString::number(int(method))
                                             + u" show " + QString::number(show) + u" grid "
                                             + QString::number(grid) + u" file " + QString::number(file)
                                             + u"\n  indexed:  " + got + u"\n  row scan: " + want));
                        }
                        ++compared;
                    }
                }
            }
        }
    }
    // Guards against the loops running zero times and passing without comparing anything.
    QVERIFY(compared > 0);
}

void TestReadBackLookup::editsSeenAfterInvalidate()
{
    Fixture f;
    const QList<ReadBackSheet> entries = f.entries();
    ReadBackLookup lookup;
    Register(lookup, entries);
    const QString tag = u"_1_prezzo_2_codice_3_a12"_qs;
    // Before any edit, the first A12, on row 1, is the match.
    QCOMPARE(lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA).matches.value(0).row, 1);

    // The first A12 gets another code: "a 12" further down, the same once
    // normalised, now wins.
    f.listino.setText(1, 0, u"Q1");
    // The sheet texts were changed behind the lookup's back, and invalidate makes the next lookup
    // read them again.
    lookup.invalidate(1);
    ReadBackResult r = lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA);
    QCOMPARE(Describe(r), Describe(RowScanLookUp(entries, 1, 1, tag, false, UpdateMethod::FAFA)));
    // Row 3's "a 12" now stands first among the rows the tag names, ahead of the duplicate on row
    // 6.
    QCOMPARE(r.matches.value(0).row, 3);
    QCOMPARE(r.matches.value(0).value, u"2,00"_qs);

    // A value edit in the found column shows up as the value sent.
    f.listino.setText(3, 1, u"2,50");
    lookup.invalidate(1);
    r = lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA);
    QCOMPARE(r.matches.value(0).value, u"2,50"_qs);

    // A renamed title: the column is found under its new name only.
    f.listino.setText(0, 1, u"Costo");
    lookup.invalidate(1);
    r = lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA);
    QVERIFY(!r.found);
    QCOMPARE(r.message, u"field [prezzo] not found"_qs);
    r = lookup.LookUpReadBackTag(1, 1, u"_1_costo_2_codice_3_a12", false, UpdateMethod::FAFA);
    QCOMPARE(r.matches.value(0).col, 1);

    // Invalidating one grid leaves the others' results as they were.
    f.foglio2.setText(2, 1, u"Z0");
    lookup.invalidateAll();
    for (const QString &t : Tags) {
        QCOMPARE(Describe(lookup.LookUpReadBackTag(1, 1, t, true, UpdateMethod::TFTF)),
                 Describe(RowScanLookUp(entries, 1, 1, t, true, UpdateMethod::TFTF)));
    }
}

void TestReadBackLookup::replacedSheet()
{
    Fixture f;
    ReadBackLookup lookup;
    Register(lookup, f.entries());
    const QString tag = u"_1_prezzo_2_codice_3_a12"_qs;
    // Slot 2 first holds Foglio2, whose A12 row has the price 8.
    QCOMPARE(lookup.LookUpReadBackTag(2, 1, tag, false, UpdateMethod::FAFA).matches.value(0).value,
             u"8"_qs);

    // Entry 2 is reloaded with other texts: the index of slot 2 must not survive.
    const SheetTexts reloaded = MakeSheet({{u"Codice"_qs, u"Prezzo"_qs}, {u"A12"_qs, u"77"_qs}});
    // The new sheet has a different layout under the same grid and name, so an index kept from the
    // old texts would give 8 or a wrong column instead of 77.
    lookup.setSheet(2, {2, 1, u"/db/a.xlsx"_qs, u"Foglio2"_qs, &reloaded});
    QCOMPARE(lookup.LookUpReadBackTag(2, 1, tag, false, UpdateMethod::FAFA).matches.value(0).value,
             u"77"_qs);

    // With slot 2 removed, grid 2 finds nothing, and TFTF over grid 1 skips Foglio2.
    lookup.removeSheet(2);
    QVERIFY(!lookup.LookUpReadBackTag(2, 1, tag, false, UpdateMethod::FAFA).found);
    const ReadBackResult r = lookup.LookUpReadBackTag(1, 1, tag, true, UpdateMethod::TFTF);
    // Listino's three rows that give the tag, then Altro's.
    QCOMPARE(r.matches.size(), 4);
    QCOMPARE(r.matches[2].sheetName, u"Listino"_qs);
    QCOMPARE(r.matches[3].sheetName, u"Altro"_qs);
    QCOMPARE(r.matches[3].fileName, u"/db/b.xls"_qs);

    // After clear no slot holds a sheet, so even the active grid gives no match.
    lookup.clear();
    QVERIFY(!lookup.LookUpReadBackTag(1, 1, tag, true, UpdateMethod::TFTF).found);
}

// Runs every slot of TestReadBackLookup through QTest::qExec and returns its result, which is zero
// when all pass.
int RunReadBackLookupTests(int argc, char **argv)
{
    TestReadBackLookup test;
    return QTest::qExec(&test, argc, argv);
}


void TestReadBackLookup::rebuiltOverEarlierTables()
{
    // A rebuilt index takes the room of an earlier one, whatever was left in it: a
    // large sheet, a smaller one and a larger one again, with other codes each
    // time, must give what the plain search gives.
    SheetTexts sheet;
    // One slot whose texts are resized and refilled in place, so each rebuild replaces the index
    // built over the earlier contents.
    const QList<ReadBackSheet> entries = {{1, 1, u"/db/a.xlsx"_qs, u"Listino"_qs, &sheet}};
    ReadBackLookup lookup;
    Register(lookup, entries);
    // Row counts and code multipliers for each pass. Row r gets the code "A" followed by r·code
    // mod 1000003, so with code 7, row 2 gets "A14".
    for (const auto &[rows, code] : {std::pair{90000, 7}, std::pair{40, 3}, std::pair{120000, 11}, std::pair{90000, 5}}) {
        sheet.resize(rows + 1, 2);
        sheet.setText(0, 0, u"Codice");
        sheet.setText(0, 1, u"Prezzo");
        for (int r = 1; r <= rows; ++r) {
            sheet.setText(r, 0, QString(u"A" + QString::number(r * code % 1000003)));
            sheet.setText(r, 1, QString::number(r));
        }
        // Without this, the lookup would keep answering from the previous pass's codes.
        lookup.invalidate(1);
        for (int k = 0; k < 120; ++k) {
            // Codes of this sheet, of the sheets before it, and none at all.
            const int r = 1 + k * 7919 % (rows + 500);
            // When k is a multiple of 3 the multiplier is 2 rather than this pass's code, giving
            // codes of no current row. k = 0 gives "a2". The lower-case "a" still finds "A" codes,
            // as a12 finds A12 in the fixture.
            const QString tag = u"_1_prezzo_2_codice_3_a" + QString::number(r * (k % 3 ? code : 2) % 1000003);
            QCOMPARE(Describe(lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA)),
                     Describe(RowScanLookUp(entries, 1, 1, tag, false, UpdateMethod::FAFA)));
        }
    }
}

// The overload that fills a caller's result must clear what the previous tag left: matches,
// message, parts and flags.
void TestReadBackLookup::resultReusedFromTagToTag()
{
    // One result filled tag after tag (found, missing, several matches, no
    // method) holds what a fresh one holds, nothing left from the tag before.
    Fixture f;
    ReadBackLookup lookup;
    Register(lookup, f.entries());
    ReadBackResult reused;
    // The second round starts from the state the first round's last tag left.
    for (int round = 0; round < 2; ++round) {
        for (const UpdateMethod method : {UpdateMethod::FAFA, UpdateMethod::TFTF, UpdateMethod::None}) {
            for (const bool show : {false, true}) {
                for (const QString &t : Tags) {
                    lookup.LookUpReadBackTag(2, 1, t, show, method, reused);
                    // The fresh result from the returning overload is the reference for the reused
                    // one.
                    QCOMPARE(Describe(reused), Describe(lookup.LookUpReadBackTag(2, 1, t, show, method)));
                }
            }
        }
    }
}

// Each of the title, the code-column title, the code and the sheet label is filled with one
// repeated character at its maximum length.
void TestReadBackLookup::longestTagMadeIsLookedUp()
{
    // The longest tag this program makes: a sheet label, a column title, the
    // unique-code column's title and a code at their longest, every character
    // escaped. It is as long as the bound says, and found.
    const QString title(MaxCellTextLength, u'/');
    const QString codeTitle(MaxCellTextLength, u'#');
    const QString code(MaxCellTextLength, u'&');
    const SheetTexts sheet = MakeSheet({{codeTitle, title}, {code, u"found"_qs}});
    const QString sheetName(MaxSheetLabelLength, u'!');
    // Builds the CREF tag that names row 1, column 1 of this sheet under its sheet label, as the
    // program makes it.
    const QString tag = ReturnItemTag(sheet, 1, 1, sheetName, codeTitle, 0, TagMethod::CREF);
    // The longest tag made must equal MaxLinkTagLength exactly, so the length check skips no tag
    // of the program's own.
    QCOMPARE(tag.size(), MaxLinkTagLength);
    QVERIFY(!IsLongerThanAnyLinkTag(tag));
    ReadBackLookup lookup;
    Register(lookup, {{1, 1, u"/db/a.xlsx"_qs, sheetName, &sheet}});
    const ReadBackResult r = lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA);
    QVERIFY(r.found);
    QCOMPARE(r.matches.first().value, u"found"_qs);
}

#include "TestReadBackLookup.moc"
