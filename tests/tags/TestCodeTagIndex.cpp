#include "CodeTagIndex.h"
#include "TestSheets.h"

#include <QTest>

namespace {

// "row:kind" for each data row: u unique, n no code, s shared (with the other row
// it names: "s3").
QString Describe(const CodeTagIndex &index, int rows)
{
    QStringList parts;
    for (int r = index.firstRow(); r < rows; ++r) {
        switch (index.classify(r)) {
        case CodeTagIndex::RowTag::Unique: parts << QString::number(r) + u":u"; break;
        case CodeTagIndex::RowTag::NoCode: parts << QString::number(r) + u":n"; break;
        case CodeTagIndex::RowTag::Shared:
            parts << QString::number(r) + u":s" + QString::number(index.otherRow(r));
            break;
        }
    }
    return parts.join(u' ');
}

QString Describe(const std::vector<std::vector<int>> &groups)
{
    QStringList parts;
    for (const std::vector<int> &g : groups) {
        QStringList rows;
        for (int r : g)
            rows << QString::number(r);
        parts << rows.join(u',');
    }
    return parts.join(u' ');
}

QString Describe(const std::vector<int> &rows)
{
    QStringList parts;
    for (int r : rows)
        parts << QString::number(r);
    return parts.join(u',');
}

} // namespace

class TestCodeTagIndex : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void titleRowIndexedFromZero();
    void columnOutsideTheSheet();
};

void TestCodeTagIndex::rows_data()
{
    QTest::addColumn<QStringList>("codes"); // rows 1, 2, ...
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("withoutCode");
    QTest::addColumn<int>("withCode");

    QTest::newRow("all distinct") << QStringList{"A1", "A2", "B1"} << "1:u 2:u 3:u" << "" << "" << 3;
    QTest::newRow("case and blanks make one tag")
        << QStringList{"A1", "a1", "B2", "A 1"} << "1:s2 2:s1 3:u 4:s1" << "1,2,4" << "" << 4;
    QTest::newRow("exact duplicate") << QStringList{"X", "Y", "X"} << "1:s3 2:u 3:s1" << "1,3" << "" << 3;
    QTest::newRow("empty and blank-only codes have none")
        << QStringList{"", "P", " ", "  "} << "1:n 2:u 3:n 4:n" << "" << "1,3,4" << 1;
    // The escaped form of a character spells the same tag as the character.
    QTest::newRow("escape spelled out") << QStringList{"x/y", "X.-002F-.Y"} << "1:s2 2:s1" << "1,2" << "" << 2;
    // Other letters keep their case in a tag: these are two tags.
    QTest::newRow("non-ASCII case counts") << QStringList{"É1", "é1"} << "1:u 2:u" << "" << "" << 2;
    QTest::newRow("no-break space is not a blank")
        << QStringList{"A\u00A01", "A1"} << "1:u 2:u" << "" << "" << 2;
    QTest::newRow("groups in tag order, rows in row order")
        << QStringList{"b", "A", "B", "a", "c", "a"} << "1:s3 2:s4 3:s1 4:s2 5:u 6:s2" << "2,4,6 1,3" << "" << 6;
    QTest::newRow("titles only") << QStringList{} << "" << "" << "" << 0;
}

void TestCodeTagIndex::rows()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, kinds);
    QFETCH(QString, groups);
    QFETCH(QString, withoutCode);
    QFETCH(int, withCode);
    QList<QStringList> rows{{"Codice", "Nome"}};
    for (const QString &c : codes)
        rows << QStringList{"n", c};
    const SheetTexts sheet = MakeSheet(rows);
    const CodeTagIndex index(sheet, 1, 1);
    QCOMPARE(Describe(index, sheet.rowCount()), kinds);
    QCOMPARE(Describe(index.sharedGroups()), groups);
    QCOMPARE(Describe(index.rowsWithoutCode()), withoutCode);
    QCOMPARE(index.rowsWithCode(), qsizetype(withCode));
    for (const std::vector<int> &g : index.sharedGroups())
        QCOMPARE(Describe(index.rowsLike(g.back())), Describe(g));
}

void TestCodeTagIndex::titleRowIndexedFromZero()
{
    // A code equal to the code column's title shares the title row's tag, when the
    // title row is indexed; a row not indexed is told apart.
    const SheetTexts sheet = MakeSheet({{"Codice"}, {"CODICE"}, {"Z"}});
    const CodeTagIndex fromTitles(sheet, 0, 0);
    QCOMPARE(Describe(fromTitles, 3), u"0:s1 1:s0 2:u"_qs);
    const CodeTagIndex fromData(sheet, 0, 1);
    QCOMPARE(Describe(fromData, 3), u"1:u 2:u"_qs);
    QCOMPARE(int(fromData.classify(0)), int(CodeTagIndex::RowTag::Unique));
    QCOMPARE(fromData.otherRow(0), -1);
}

void TestCodeTagIndex::columnOutsideTheSheet()
{
    // A sheet without a unique-code column: no row has a code.
    const SheetTexts sheet = MakeSheet({{"Nome"}, {"a"}, {"b"}});
    const CodeTagIndex index(sheet, -1, 1);
    QCOMPARE(Describe(index, 3), u"1:n 2:n"_qs);
    QCOMPARE(Describe(index.rowsWithoutCode()), u"1,2"_qs);
}

int RunCodeTagIndexTests(int argc, char **argv)
{
    TestCodeTagIndex test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCodeTagIndex.moc"
