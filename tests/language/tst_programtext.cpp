// The messages the program adds beside the interface texts: every one in Italian
// and in English, and the language loaders choosing between them.

#include "Language.h"
#include "LineListFile.h"
#include "ProgramText.h"
#include "ProjectFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The placeholders of a text, sorted: "%2 ... %1" gives {"%1", "%2"}.
QStringList Placeholders(const QString &text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    for (const QRegularExpressionMatch &m : marker.globalMatch(text))
        found << m.captured();
    found.sort();
    return found;
}

QString Edges(const QString &text)
{
    const QString trimmed = text.trimmed();
    return text.left(text.indexOf(trimmed)) + u'|' + text.mid(text.indexOf(trimmed) + trimmed.size());
}

} // namespace

class TestProgramText : public QObject
{
    Q_OBJECT

private slots:
    void everyMessageInBothLanguages();
    void loaderPicksTheTexts_data();
    void loaderPicksTheTexts();
    void switchingChangesAReadError();
    void switchingChangesAProjectRefusal();
    void fileLoadValuesShowAsWritten_data();
    void fileLoadValuesShowAsWritten();
};

void TestProgramText::everyMessageInBothLanguages()
{
    const auto table = ProgramTextTable();
    QCOMPARE(qsizetype(table.size()), qsizetype(ProgramTextId::Count));
    QSet<QString> italianTexts;
    for (size_t i = 0; i < table.size(); ++i) {
        const ProgramTextEntry &e = table[i];
        const QString italian = QString::fromUtf16(e.italian);
        const QString english = QString::fromUtf16(e.english);
        const QByteArray where = QByteArray::number(qulonglong(i)) + ": " + english.toUtf8();
        QCOMPARE(size_t(e.id), i);
        QVERIFY2(!italian.trimmed().isEmpty() && !english.trimmed().isEmpty(), where.constData());
        // Both texts take the same values in the same places of a longer message.
        QVERIFY2(Placeholders(italian) == Placeholders(english), where.constData());
        QVERIFY2(Edges(italian) == Edges(english), where.constData());
        // An Italian text is a translation, not a copy of the English one (a
        // message made only of values and quotes would be the same in both).
        QVERIFY2(italian != english, where.constData());
        QVERIFY2(!italianTexts.contains(italian), where.constData());
        italianTexts.insert(italian);
    }
}

void TestProgramText::loaderPicksTheTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("italian");
    QTest::newRow("IT") << "IT" << true;
    QTest::newRow("EN") << "EN" << false;
    // The other languages have no texts of their own for these messages.
    for (const char *code : { "FR", "SP", "DE", "PR", "GR", "RU" })
        QTest::newRow(code) << code << false;
    QTest::newRow("lower case") << "it" << false;
    QTest::newRow("region") << "IT-CH" << false;
    QTest::newRow("empty") << "" << false;
}

void TestProgramText::loaderPicksTheTexts()
{
    QFETCH(QString, code);
    QFETCH(bool, italian);
    // From each side, so the result does not depend on the language before.
    for (const char *before : { "IT", "EN" }) {
        LoadLanguage(QString::fromLatin1(before));
        LoadLanguage(code);
        for (const ProgramTextEntry &e : ProgramTextTable())
            QCOMPARE(ProgramText(e.id), QString::fromUtf16(italian ? e.italian : e.english));
    }
}

void TestProgramText::switchingChangesAReadError()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("History.cfg"));
    QStringList lines;
    QString error;
    LoadLanguage(QStringLiteral("IT"));
    QVERIFY(!LineListFile::load(missing, lines, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Impossibile aprire \"") + missing + u'"'), qPrintable(error));
    LoadLanguage(QStringLiteral("EN"));
    QVERIFY(!LineListFile::load(missing, lines, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot open \"") + missing + u'"'), qPrintable(error));
}

void TestProgramText::switchingChangesAProjectRefusal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zuz"));
    QVERIFY(LineListFile::save(path, { QStringLiteral("PRJ_DB_COUNT:x") }));
    ProjectRecord project;
    ProjectFormValues form;
    QString error;
    LoadLanguage(QStringLiteral("IT"));
    QVERIFY(!ProjectFile::read(path, project, form, &error));
    QCOMPARE(error,
        QStringLiteral("Riga 1 di \"%1\": il numero di PRJ_DB_COUNT non è un numero intero: \"x\"")
            .arg(path));
    LoadLanguage(QStringLiteral("GR"));
    QVERIFY(!ProjectFile::read(path, project, form, &error));
    QCOMPARE(error,
        QStringLiteral("Line 1 of \"%1\": the count of PRJ_DB_COUNT is not a whole number: \"x\"").arg(path));
}

// A file's name stands in the load's messages as it is written: placeholders in it
// are not filled, a name of any length is cut, the system's reason is Italian.
void TestProgramText::fileLoadValuesShowAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("says");
    QTest::newRow("placeholders, too large")
        << u"big %1 %2.zuz"_qs << true << u"big %1 %2.zuz\" è troppo grande (più di 4 byte)"_qs;
    QTest::newRow("markup, missing") << u"<u>Listino.cfg"_qs << false
                                     << u"<u>Listino.cfg\": "_qs;
    QTest::newRow("entity, missing") << u"&lt;x&gt;.cfg"_qs << false << u"&lt;x&gt;.cfg\": "_qs;
    QTest::newRow("100,000 characters, missing") << QString(100000, u'x') << false << u"xxx..."_qs;
}

void TestProgramText::fileLoadValuesShowAsWritten()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (exists)
        QVERIFY(LineListFile::save(path, {QStringLiteral("a line")}));
    LoadLanguage(QStringLiteral("IT"));
    QStringList lines;
    QString error;
    QVERIFY(!LineListFile::load(path, lines, &error, 4));
    LoadLanguage(QStringLiteral("EN"));
    QVERIFY2(error.contains(says), qPrintable(error.left(600)));
    QVERIFY2(error.size() < 1000, qPrintable(error.left(600)));
    // The system's reason is Italian too, not the English one.
    QVERIFY2(!error.contains(QStringLiteral("No such file")), qPrintable(error.left(600)));
}

QTEST_GUILESS_MAIN(TestProgramText)
#include "tst_programtext.moc"
