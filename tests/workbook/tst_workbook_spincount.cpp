// An encrypted workbook asking for the most password hashing rounds the format
// allows. Its open and its save take seconds of one processor each, however many
// the machine has: a program of their own, so that the other hostile files keep
// their time limit to themselves on a busy machine.

#include "Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace wb;

namespace {

const QString kFixtures = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES);

// A copy of a fixture that the test may change.
QString writableCopy(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!QFile::copy(kFixtures + u'/' + name, path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace

class TestWorkbookSpinCount : public QObject
{
    Q_OBJECT

private slots:
    void mostHashingRoundsStillOpen();
};

void TestWorkbookSpinCount::mostHashingRoundsStillOpen()
{
    // An encrypted workbook asking for the most password hashing rounds the format
    // allows is read and saved like any other (made by make_fixtures.py,
    // spin_count_books).
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("encrypted_spin_limit.xlsx"));
    QVERIFY(!path.isEmpty());
    QString given;
    int asked = 0;
    Workbook book;
    book.setPasswordProvider([&given, &asked](QString *password) {
        ++asked;
        *password = given;
        return !given.isEmpty();
    });
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, ErrorCode::PasswordCancelled);
    // (A wrong password takes the same way whatever the count: tst_workbook's
    // encryptedOpen tries one on encrypted_agile.xlsx, at a hundredth of the rounds.)
    given = QStringLiteral("Secret-1");
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(asked, 2);
    QVERIFY(book.isEncrypted());
    QCOMPARE(book.cellText(1, 1), QStringLiteral("name"));
    // Saved encrypted again, with the count it was read with.
    QVERIFY2(book.setCellFromText(1, 1, QStringLiteral("label"), &error), qPrintable(error.message));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0")));
    QVERIFY(bytes.contains(QByteArrayLiteral("spinCount=\"10000000\"")));
    QVERIFY(!bytes.contains(QByteArrayLiteral("label")));
}

QTEST_GUILESS_MAIN(TestWorkbookSpinCount)
#include "tst_workbook_spincount.moc"
