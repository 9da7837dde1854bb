#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the renderer; returns its exit code (-1 when it did not run) and its error output.
int render(const QStringList &args, QByteArray *errors)
{
    QProcess process;
    process.start(QStringLiteral(MKMANUAL), args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    *errors = process.readAllStandardError();
    return process.exitCode();
}

} // namespace

class TestManual : public QObject {
    Q_OBJECT

private slots:
    void manualsInBundle_data();
    void manualsInBundle();
    void rendersMarkdown();
    void badInput_data();
    void badInput();
};

void TestManual::manualsInBundle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("Italian") << "Quindro_IT.pdf" << QByteArray("Manuale di Quindro");
    QTest::newRow("English") << "Quindro_EN.pdf" << QByteArray("Quindro user manual");
}

void TestManual::manualsInBundle()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, title);
    const QByteArray pdf = readAll(QStringLiteral(HELP_FOLDER "/") + name);
    QVERIFY2(pdf.startsWith("%PDF"), qPrintable(name));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    QVERIFY(pdf.count("/Type /Page\n") >= 2); // a real manual, not an empty page
    // The title is kept in the document information as UTF-16.
    QByteArray utf16;
    for (char c : title)
        utf16 += QByteArray(1, '\0') + c;
    QVERIFY(pdf.contains(utf16));
}

void TestManual::rendersMarkdown()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("m.md"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Titolo è\n\nTesto con **grassetto**, ελληνικά e русский.\n");
    file.close();
    const QString output = dir.filePath(QStringLiteral("out dir/m.pdf"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out dir"))));
    QByteArray errors;
    QVERIFY2(render({source, output}, &errors) == 0, errors.constData());
    QVERIFY(readAll(output).startsWith("%PDF"));
}

void TestManual::badInput_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no input file at all
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("missing file") << QByteArray() << QByteArray("cannot read");
    QTest::newRow("empty file") << QByteArray(" \n\n") << QByteArray("is empty");
}

// A failed render says what was wrong and leaves the previous output untouched.
void TestManual::badInput()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("m.md"));
    if (!content.isEmpty()) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString output = dir.filePath(QStringLiteral("m.pdf"));
    QFile previous(output);
    QVERIFY(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();

    QByteArray errors;
    QCOMPARE(render({source, output}, &errors), 1);
    QVERIFY2(errors.contains(message), errors.constData());
    QVERIFY(errors.contains("m.md"));
    QCOMPARE(readAll(output), QByteArray("previous"));
}

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
