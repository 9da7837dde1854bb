#include "ExpectedTexts.h"
#include "SheetTexts.h"
#include "Workbook.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

using namespace wb;

namespace {
const QString kFixtures = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES);

// The shared corpus of real-world workbooks, beside the source tree.
QString corpusDir()
{
    const QString own = qEnvironmentVariable("QUINDRO_CORPUS_DIR");
    if (!own.isEmpty())
        return own;
    return QDir(qEnvironmentVariable("QUINDRO_SOURCE_DIR") + QStringLiteral("/../shared/corpus")).absolutePath();
}

QStringList corpusFiles(const QStringList &patterns)
{
    QStringList files;
    QDirIterator it(corpusDir(), patterns, QDir::Files, QDirIterator::Subdirectories);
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
    void otherFormatsRefusedCleanly_data();
    void otherFormatsRefusedCleanly();
};

void TestWorkbookCorpus::initTestCase()
{
    if (!QDir(corpusDir()).exists())
        QSKIP("The shared corpus is not beside the source tree.");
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
    book.setPasswordProvider([&](QString *) {
        ++asked;
        return false;
    });
    Error error;
    if (!book.open(path, &error)) {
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
    QEXPECT_FAIL("date_quoted_format.xlsx", "Japanese era dates (ggge) are not rendered yet", Continue);
    int compared = 0;
    const QStringList differences = ExpectedTexts::compare(
        book, kFixtures + QStringLiteral("/corpus-expected"), QFileInfo(path).completeBaseName(), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(u'\n')));
}

void TestWorkbookCorpus::otherFormatsRefusedCleanly_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &f : corpusFiles({QStringLiteral("*.xls"), QStringLiteral("*.xlsb"), QStringLiteral("*.ods")}))
        QTest::newRow(qPrintable(QFileInfo(f).fileName())) << f;
}

void TestWorkbookCorpus::otherFormatsRefusedCleanly()
{
    QFETCH(QString, path);
    Workbook book;
    book.setPasswordProvider([](QString *) { return false; });
    Error error;
    if (!book.open(path, &error)) {
        QVERIFY(error.code != ErrorCode::None);
        QVERIFY(!error.message.isEmpty());
    } else {
        QVERIFY(book.sheetCount() >= 1);
    }
}

QTEST_GUILESS_MAIN(TestWorkbookCorpus)
#include "tst_workbook_corpus.moc"
