#include "ExpectedTexts.h"
#include "SheetTexts.h"
#include "Workbook.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QTest>

using namespace wb;

namespace {
const QString kFixtures = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES);

// Real-world workbooks copied from a public reader's regression cases (see the
// README beside them).
const QString kCorpus = QStringLiteral(QUINDRO_CORPUS_FIXTURES);

// Opens path into book, counting in *asked the password prompts, each cancelled.
bool openWithoutPassword(Workbook &book, const QString &path, int *asked, Error *error)
{
    book.setPasswordProvider([asked](QString *) {
        ++*asked;
        return false;
    });
    return book.open(path, error);
}

QStringList corpusFiles(const QStringList &patterns)
{
    QStringList files;
    QDirIterator it(kCorpus, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}
} // namespace

// Every workbook of the corpus opens, or is refused with a message; no crash, no
// hang. Where LibreOffice could open it, the displayed texts agree with its own.
class TestWorkbookCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xlsx_data();
    void xlsx();
    void xls_data();
    void xls();
    void sameSheetsInBothFormats_data();
    void sameSheetsInBothFormats();
};

// Every book that LibreOffice's texts were written for is there: a missing workbook
// fails here instead of silently leaving out its rows.
void TestWorkbookCorpus::initTestCase()
{
    QStringList books;
    for (const QString &f : corpusFiles({QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm"), QStringLiteral("*.xls")}))
        books << QFileInfo(f).completeBaseName() + u'-';
    QVERIFY2(books.size() > 100, qPrintable(QStringLiteral("%1 workbooks in %2").arg(books.size()).arg(kCorpus)));
    for (const char *folder : {"/corpus-expected", "/corpus-expected-xls"}) {
        const QStringList expected = QDir(kFixtures + QLatin1String(folder)).entryList({QStringLiteral("*.csv")}, QDir::Files);
        QVERIFY2(!expected.isEmpty(), folder);
        for (const QString &csv : expected) {
            const bool found = std::any_of(books.begin(), books.end(), [&csv](const QString &b) { return csv.startsWith(b); });
            QVERIFY2(found, qPrintable(csv + QStringLiteral(": its workbook is missing from ") + kCorpus));
        }
    }
}

void TestWorkbookCorpus::xlsx_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &f : corpusFiles({QStringLiteral("*.xlsx"), QStringLiteral("*.xlsm")}))
        QTest::newRow(qPrintable(QFileInfo(f).fileName())) << f;
}

void TestWorkbookCorpus::xlsx()
{
    QFETCH(QString, path);
    Workbook book;
    int asked = 0;
    Error error;
    if (!openWithoutPassword(book, path, &asked, &error)) {
        QVERIFY(error.code != ErrorCode::None);
        QVERIFY(!error.message.isEmpty());
        qInfo("%s refused: %s", qPrintable(QFileInfo(path).fileName()), qPrintable(error.message));
        return;
    }
    QVERIFY(book.sheetCount() >= 1);
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SheetTexts texts;
        book.fillTexts(s, texts);
    }
    // Where LibreOffice itself shows something else than the file holds.
    QEXPECT_FAIL("errors.xlsx", "LibreOffice recalculates the formulas instead of showing the stored results", Continue);
    QEXPECT_FAIL("pivots.xlsx", "LibreOffice rebuilds the pivot tables on load", Continue);
    QEXPECT_FAIL("table_with_insertrow_attribute.xlsx", "LibreOffice recalculates the formulas on load", Continue);
    QEXPECT_FAIL("inlineStr_with_value.xlsx", "LibreOffice drops an inline string that also carries a <v>", Continue);
    int compared = 0;
    const QStringList differences = ExpectedTexts::compare(
        book, kFixtures + QStringLiteral("/corpus-expected"), QFileInfo(path).completeBaseName(), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(u'\n')));
}

// The .xls files: Excel 97-2003 (BIFF8) and Excel 5.0/95 (BIFF5) workbooks.
void TestWorkbookCorpus::xls_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &f : corpusFiles({QStringLiteral("*.xls")}))
        QTest::newRow(qPrintable(QFileInfo(f).fileName())) << f;
}

void TestWorkbookCorpus::xls()
{
    QFETCH(QString, path);
    const QString name = QFileInfo(path).fileName();
    Workbook book;
    int asked = 0;
    Error error;
    if (!openWithoutPassword(book, path, &asked, &error)) {
        qInfo("%s refused: %s", qPrintable(name), qPrintable(error.message));
        QVERIFY2(error.message.contains(name), qPrintable(error.message));
        // Only files that are no workbook at all or are broken.
        if (name == QLatin1String("too_small.xls")) {
            QCOMPARE(error.code, ErrorCode::NotAWorkbook);
            QVERIFY2(error.message.contains(QLatin1String("not a workbook")), qPrintable(error.message));
        } else {
            QVERIFY2(name == QLatin1String("OOM_alloc3.xls"), qPrintable(error.message));
            QCOMPARE(error.code, ErrorCode::Damaged);
            QVERIFY2(error.message.contains(QLatin1String("damaged")), qPrintable(error.message));
        }
        return;
    }
    QCOMPARE(asked, 0);
    QVERIFY(book.sheetCount() >= 1);
    int compared = 0;
    const QStringList differences = ExpectedTexts::compare(
        book, kFixtures + QStringLiteral("/corpus-expected-xls"), QFileInfo(path).completeBaseName(), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(u'\n')));
    QVERIFY2(compared > 0 || name == QLatin1String("OOM_alloc.xls"), "LibreOffice's texts are missing");
}

// A workbook saved both as .xls and as .xlsx lists the same sheets from either,
// chart and macro sheets included (as empty sheets).
void TestWorkbookCorpus::sameSheetsInBothFormats_data()
{
    QTest::addColumn<QString>("xls");
    QTest::addColumn<QString>("xlsx");
    for (const QString &f : corpusFiles({QStringLiteral("*.xls")})) {
        const QString twin = f + u'x';
        // issues.xlsx holds a sheet more than issues.xls: they are not one workbook.
        if (QFileInfo::exists(twin) && QFileInfo(f).completeBaseName() != QLatin1String("issues"))
            QTest::newRow(qPrintable(QFileInfo(f).completeBaseName())) << f << twin;
    }
}

void TestWorkbookCorpus::sameSheetsInBothFormats()
{
    QFETCH(QString, xls);
    QFETCH(QString, xlsx);
    auto sheets = [](const QString &path) {
        Workbook book;
        Error error;
        QStringList names;
        if (!book.open(path, &error))
            return QStringList{error.message};
        for (int s = 1; s <= book.sheetCount(); ++s)
            names << book.sheetName(s) + QStringLiteral(" (%1 rows)").arg(book.rowCount(s));
        return names;
    };
    QCOMPARE(sheets(xls), sheets(xlsx));
}

QTEST_GUILESS_MAIN(TestWorkbookCorpus)
#include "tst_workbook_corpus.moc"
