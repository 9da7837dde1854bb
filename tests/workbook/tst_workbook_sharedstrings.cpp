// The shared string table read in pieces: the table is cut between entries into
// pieces that several threads read at once, common entries are read straight
// from their bytes. The texts must be the ones one scan of the whole table
// gives, and whatever the pieces cannot decide falls back to that scan, which
// words the fault.

#include "HostileFiles.h"
#include "PieceScan.h"
#include "Workbook.h"
#include "XlsxSharedStrings.h"
#include "XlsxSheetParser.h"
#include "XmlScanner.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

using namespace wb;

class TestWorkbookSharedStrings : public QObject
{
    Q_OBJECT

private slots:
    void piecesReadAsTheWholeTable_data();
    void piecesReadAsTheWholeTable();
    void damagedTableIsWordedAsWhenReadWhole_data();
    void damagedTableIsWordedAsWhenReadWhole();
};

namespace {

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A text longer than a table's piece that a reader keeps whole: every entry's
// text differs from the next at every place.
QByteArray longerThanAPiece()
{
    QByteArray text;
    for (int i = 0; text.size() < XlsxSharedStrings::kPieceBytes + 70000; ++i)
        text += QByteArray::number(i) + ' ';
    return text;
}

// A table of `entries` entries in the forms a variant names; every entry names
// its index, so that a shifted or lost entry shows.
QByteArray tableXml(const QByteArray &variant, int entries, const QByteArray &countAttribute = {})
{
    QByteArray xml = kHead + countAttribute + ">";
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (variant == "plain") {
            xml += "<si><t>entry " + n + "</t></si>";
        } else if (variant == "mixed") {
            switch (i % 14) {
            case 0: // rich text runs, one of them with its own properties
                xml += "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>rich " + n + "</t></r><r><t xml:space=\"preserve\"> two</t></r></si>";
                break;
            case 1: // a phonetic run, left out
                xml += "<si><t>kanji " + n + "</t><rPh sb=\"0\" eb=\"1\"><t>kana</t></rPh><phoneticPr fontId=\"1\"/></si>";
                break;
            case 2: // references, one of them cut by any small read
                xml += "<si><t>a &amp; b &lt;" + n + "&gt; &#x1F600; &#233;&quot;&apos;&#13;</t></si>";
                break;
            case 3: // spaces kept
                xml += "<si><t xml:space=\"preserve\">  spaced " + n + "  </t></si>";
                break;
            case 4: // line ends as XML reads them
                xml += "<si><t>line\r\none\rtwo " + n + "</t></si>";
                break;
            case 5: // escapes of characters XML cannot hold
                xml += "<si><t>tab_x0009_" + n + "_x005F_x0041_</t></si>";
                break;
            case 6: // empty entries in every form
                xml += i % 28 == 6 ? QByteArray("<si/>") : QByteArray("<si><t/></si><si><t></t></si>");
                break;
            case 7: // CDATA
                xml += "<si><t><![CDATA[cdata <t>" + n + "</t> & more]]></t></si>";
                break;
            case 8: // a prefix, and spaces between the elements
                xml += "<x:si xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n  <x:t>prefixed " + n
                     + "</x:t>\n</x:si>";
                break;
            case 9: // a comment and a processing instruction between entries
                xml += "<!-- <t>not an entry</t> --><?pi <t>no?><si><t>after a comment " + n + "</t></si>";
                break;
            case 10: // UTF-8 of every length
                xml += "<si><t>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 " + n + "</t></si>";
                break;
            case 11: // an attribute value holding '>'
                xml += "<si><t xml:space=\"preserve\" x=\"a>b\">odd tag " + n + "</t></si>";
                break;
            case 12: // an element between the runs, not a text
                xml += "<si><r><t>run " + n + "</t></r><extLst><ext><t>in ext</t></ext></extLst></si>";
                break;
            default:
                xml += "<si><t>entry " + n + "</t></si>";
            }
        } else if (variant == "entries in markup") {
            // What looks like an entry inside CDATA or a comment: a cut there
            // leaves a piece that cannot be read apart.
            if (i % 3 == 1)
                xml += "<si><t><![CDATA[<si><t>" + n + "</t></si>]]></t></si>";
            else if (i % 3 == 2)
                xml += "<!-- <si><t>not " + n + "</t></si> --><si><t>after " + n + "</t></si>";
            else
                xml += "<si><t>entry " + n + "</t></si>";
        } else if (variant == "texts longer than a piece") {
            // Entries no piece holds whole, with no place to cut within: one a
            // reader keeps whole, one it cuts, between common entries.
            if (i == 2)
                xml += "<si><t>" + longerThanAPiece() + "</t></si>";
            else if (i == 5)
                xml += "<si><t xml:space=\"preserve\">" + QByteArray(3 << 20, 'm') + "</t></si>";
            else
                xml += "<si><t>entry " + n + "</t></si>";
        } else if (variant == "text past the longest piece" || variant == "text past the longest piece, first") {
            // An entry longer than the longest piece, with no place to cut
            // within: read as a stream, the pieces before it stored, the ones
            // after it (many, of several forms) read in pieces again.
            const int at = variant.endsWith("first") ? 0 : entries / 2;
            if (i == at)
                xml += "<si><t>" + n + QByteArray(PieceScan<PieceBase>::kLongestPiece + (1 << 20), 'w') + "</t></si>";
            else if (i % 3 == 1)
                xml += "<si><r><t>rich " + n + "</t></r><r><t xml:space=\"preserve\"> two</t></r></si>";
            else if (i % 3 == 2)
                xml += "<si><t>a &amp; b " + n + "</t></si>";
            else
                xml += "<si><t>entry " + n + "</t></si>";
        } else if (variant == "long texts") {
            // Longer than a cell keeps, plain and with references: cut on reading.
            const QByteArray text = i % 2 ? QByteArray(int(kMaxCellTextSource) + 9, 'x')
                                          : QByteArray(int(kMaxCellTextSource) / 2 - 3, 'y') + "&#x20AC;&amp;"
                                                + QByteArray(int(kMaxCellTextSource) / 2 + 5, 'z');
            xml += "<si><t>" + n + text + "</t></si>";
        }
    }
    return xml + "</sst>";
}

XmlScanner::Reader readerOf(const QByteArray &bytes, qint64 most)
{
    auto at = std::make_shared<qint64>(0);
    return [bytes, at, most](char *buf, qint64 max) -> qint64 {
        const qint64 n = std::min<qint64>({max, bytes.size() - *at, most});
        std::memcpy(buf, bytes.constData() + *at, size_t(n));
        *at += n;
        return n;
    };
}

// The table read whole, one entry after the other, as a workbook's open reads a
// small table.
bool readWhole(const QByteArray &table, std::vector<QString> &strings)
{
    XmlScanner xml(readerOf(table, 4096));
    bool root = true;
    Message problem;
    return XlsxSharedStrings::read(xml, {}, root, table.size(), strings, &problem);
}

// A workbook whose cell A1 refers to shared string `index`, with the table given.
QByteArray bookWithTable(const QByteArray &table, int index)
{
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook(
        {{"One", HostileFiles::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + QByteArray::number(index)
                                         + "</v></c></row>")}});
    HostileFiles::addSharedStrings(parts, table);
    return HostileFiles::zip(parts);
}

} // namespace

void TestWorkbookSharedStrings::piecesReadAsTheWholeTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<qsizetype>("pieceBytes");
    QTest::addColumn<qint64>("readBytes");
    QTest::addColumn<int>("apart"); // the pieces can be read apart: 1 yes, 0 no, -1 either way

    const QByteArray plain = tableXml("plain", 30000, " count=\"30000\" uniqueCount=\"30000\"");
    const QByteArray mixed = tableXml("mixed", 6000, " uniqueCount=\"6000\"");
    // Small pieces and odd small reads put every kind of entry, and every place
    // within one, at the end of a read and next to a cut.
    for (const auto &[pieceBytes, readBytes] : std::vector<std::pair<qsizetype, qint64>>{
             {XlsxSharedStrings::kPieceBytes, 64 * 1024}, {4096, 1000}, {300, 13}, {64, 7}}) {
        const QByteArray sizes = " (pieces " + QByteArray::number(pieceBytes) + ", reads " + QByteArray::number(readBytes)
                               + ")";
        QTest::newRow(QByteArray("plain" + sizes).constData()) << plain << pieceBytes << readBytes << 1;
        QTest::newRow(QByteArray("every form" + sizes).constData()) << mixed << pieceBytes << readBytes << 1;
        QTest::newRow(QByteArray("entries in markup" + sizes).constData()) << tableXml("entries in markup", 3000) << pieceBytes << readBytes << -1;
    }
    // A count that lies is only room reserved: the entries are what the table holds.
    QTest::newRow("count too small") << tableXml("plain", 30000, " uniqueCount=\"10\"") << qsizetype(4096) << qint64(1000)
                                     << 1;
    QTest::newRow("count too large") << tableXml("mixed", 3000, " uniqueCount=\"9999999999999\"") << qsizetype(4096)
                                     << qint64(1000) << 1;
    QTest::newRow("count not a number") << tableXml("plain", 3000, " uniqueCount=\"3e3\"") << qsizetype(4096)
                                        << qint64(1000) << 1;
    QTest::newRow("texts longer than a cell keeps") << tableXml("long texts", 8) << qsizetype(64 * 1024)
                                                    << qint64(10000) << 1;
    QTest::newRow("texts longer than a piece") << tableXml("texts longer than a piece", 9) << XlsxSharedStrings::kPieceBytes
                                               << qint64(64 * 1024) << 1;
    // An entry longer than the longest piece: read once, as a stream between
    // pieces, not again whole after them.
    QTest::newRow("text past the longest piece") << tableXml("text past the longest piece", 120000)
                                                 << XlsxSharedStrings::kPieceBytes << qint64(64 * 1024) << 1;
    QTest::newRow("text past the longest piece, first") << tableXml("text past the longest piece, first", 60000)
                                                        << XlsxSharedStrings::kPieceBytes << qint64(64 * 1024) << 1;
    QTest::newRow("no entry") << QByteArray(kHead + " uniqueCount=\"0\"/>") << qsizetype(64) << qint64(7) << 1;
    QTest::newRow("root only, closed") << QByteArray(kHead + "></sst>") << qsizetype(8) << qint64(3) << 1;
    // A root named like an entry is no entry: a first piece without the root
    // cannot be read apart.
    QTest::newRow("root named si, cut before it")
        << QByteArray("<?xml version=\"1.0\"?>\n<!--" + QByteArray(66, 'x') + "--><si/><si><t>one</t></si>")
        << qsizetype(100) << qint64(100) << 0;
    QTest::newRow("root named si") << QByteArray("<?xml version=\"1.0\"?>\n<si><si><t>one</t></si><si><t>two</t></si></si>")
                                   << qsizetype(4096) << qint64(3) << 1;
    // What only the scan of the whole table decides.
    // The first piece, 144 bytes, ends after the inner entry starts: it is cut
    // there, inside the outer entry.
    QTest::newRow("an entry inside an entry")
        << QByteArray(kHead + "><si><t>a</t><si><t>b</t></si><t>c</t></si><si><t>d</t></si></sst>") << qsizetype(144)
        << qint64(3) << 0;
    QTest::newRow("a table without its end") << QByteArray(kHead + "><si><t>a</t></si><si><t>b</t>") << qsizetype(8)
                                             << qint64(3) << 0;
}

void TestWorkbookSharedStrings::piecesReadAsTheWholeTable()
{
    QFETCH(QByteArray, table);
    QFETCH(qsizetype, pieceBytes);
    QFETCH(qint64, readBytes);
    QFETCH(int, apart);

    std::vector<QString> whole;
    const bool wholeOk = readWhole(table, whole);

    // Read after texts already in the store, which stay.
    std::vector<QString> pieces{QStringLiteral("before")};
    const bool ok = XlsxSharedStrings::readInPieces(readerOf(table, readBytes), table.size(), pieces, pieceBytes);
    if (apart >= 0)
        QCOMPARE(ok, apart == 1);
    if (!ok)
        return;
    QVERIFY(wholeOk);
    QCOMPARE(pieces.front(), QStringLiteral("before"));
    pieces.erase(pieces.begin());
    QCOMPARE(pieces.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        if (pieces[i] != whole[i])
            QFAIL(qPrintable(QStringLiteral("entry %1: \"%2\" instead of \"%3\"").arg(i).arg(pieces[i].left(80), whole[i].left(80))));
    }
    if (QByteArray(QTest::currentDataTag()).startsWith("every form")) {
        // The forms read as a spreadsheet program reads them.
        QCOMPARE(whole[0], QStringLiteral("rich 0 two"));
        QCOMPARE(whole[1], QStringLiteral("kanji 1"));
        QCOMPARE(whole[2], QStringLiteral("a & b <2> \U0001F600 \u00E9\"'\r"));
        QCOMPARE(whole[3], QStringLiteral("  spaced 3  "));
        QCOMPARE(whole[4], QStringLiteral("line\none\ntwo 4"));
        QCOMPARE(whole[5], QStringLiteral("tab\t5_x0041_"));
        QCOMPARE(whole[6], QString()); // <si/>
        QCOMPARE(whole[7], QStringLiteral("cdata <t>7</t> & more"));
        QCOMPARE(whole[8], QStringLiteral("prefixed 8"));
        QCOMPARE(whole[9], QStringLiteral("after a comment 9"));
        QCOMPARE(whole[11], QStringLiteral("odd tag 11"));
        QCOMPARE(whole[12], QStringLiteral("run 12in ext"));
        QCOMPARE(whole[20], QString()); // <si><t/></si>
        QCOMPARE(whole[21], QString()); // <si><t></t></si>
    }
    if (QByteArray(QTest::currentDataTag()) == "texts longer than a piece") {
        QCOMPARE(whole.size(), size_t(9));
        QCOMPARE(whole[2], QString::fromLatin1(longerThanAPiece()));
        QCOMPARE(whole[5], QString(kMaxCellTextSource + 1, u'm')); // cut as read, to be cut to a cell's length
        QCOMPARE(whole[8], QStringLiteral("entry 8"));
    }
    if (QByteArray(QTest::currentDataTag()) == "texts longer than a cell keeps") {
        for (const QString &text : whole)
            QVERIFY(text.size() > kMaxCellText && text.size() <= kMaxCellTextSource + 1);
    }
}

void TestWorkbookSharedStrings::damagedTableIsWordedAsWhenReadWhole_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("message");

    // Large enough to be read in pieces beside the sheet; the fault lies well
    // inside a later piece.
    const QByteArray table = tableXml("plain", 60000, " uniqueCount=\"60000\"");
    const QByteArray entry = "<si><t>entry 50000</t></si>";
    const qsizetype at = table.indexOf(entry);
    QVERIFY(at > 2 * XlsxSharedStrings::kPieceBytes);
    const QString where = QStringLiteral("is damaged: part \"xl/sharedStrings.xml\", byte %1: %2");
    // The offset of the entry's text.
    const qsizetype text = at + 7;

    QTest::newRow("unknown reference") << QByteArray(table).replace(entry, "<si><t>entry &nbsp; 50000</t></si>")
                                       << where.arg(text).arg(QStringLiteral("a malformed character reference in a text"));
    QTest::newRow("malformed reference") << QByteArray(table).replace(entry, "<si><t>entry &#xD800; 50000</t></si>")
                                         << where.arg(text).arg(QStringLiteral("a malformed character reference in a text"));
    QTest::newRow("tag without a name") << QByteArray(table).replace(entry, "<si><t>entry</t><>50000</si>")
                                        << where.arg(at + 16).arg(QStringLiteral("the XML holds a tag without a name"));
    QTest::newRow("document type") << QByteArray(table).replace(entry, "<!DOCTYPE x><si><t>entry 50000</t></si>")
                                   << where.arg(at).arg(
                                          QStringLiteral("the XML holds a document type declaration, which is not allowed"));
    QTest::newRow("table ends inside an entry") << table.left(at + 12)
                                                << where.arg(at + 12).arg(QStringLiteral("the XML ends inside a text"));
}

void TestWorkbookSharedStrings::damagedTableIsWordedAsWhenReadWhole()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bookWithTable(table, 1));
    file.close();
    Workbook book;
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, ErrorCode::Damaged);
    QVERIFY2(error.message.contains(message), qPrintable(error.message));

    // The same table, sound, opens.
    const QByteArray sound = tableXml("plain", 60000, " uniqueCount=\"60000\"");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bookWithTable(sound, 59999));
    file.close();
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(1, 1, 1), QStringLiteral("entry 59999"));
}

QTEST_GUILESS_MAIN(TestWorkbookSharedStrings)
#include "tst_workbook_sharedstrings.moc"
