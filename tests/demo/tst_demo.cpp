// The demo project as the build lays it out in the bundle: its project file, the
// workbooks and pictures it names, and the data the workbooks hold (read from the
// manifest that the generator writes beside them in the sources).

#include "LineListFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ManifestRow
{
    int row = 0;
    QString code;
    QString group;
    QString picture;
};

struct ManifestSheet
{
    QString workbook;
    QString sheet;
    QStringList titles;
    QList<ManifestRow> rows;
};

QString sheetKey(const QString &workbook, const QString &sheet)
{
    return workbook + QLatin1Char('|') + sheet;
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void projectFileIsLineListText();
    void keysInWriterOrder();
    void projectSettings_data();
    void projectSettings();
    void databaseEntries_data();
    void databaseEntries();
    void picturesExist_data();
    void picturesExist();
    void codesUniqueInWorkbook_data();
    void codesUniqueInWorkbook();
    void groupsContiguous_data();
    void groupsContiguous();
    void demoStaysSmall();

private:
    bool readManifest(QString *error);
    const ManifestSheet *sheetOf(const QString &workbook, const QString &sheet) const;
    QString value(const QString &key) const { return m_values.value(key); }

    QString m_folder;
    QString m_projectPath;
    QStringList m_lines;
    QStringList m_keys; // in file order
    QHash<QString, QString> m_values; // key -> value
    QHash<QString, QByteArray> m_hashes; // workbook file name -> SHA-256 (hex)
    QList<ManifestSheet> m_sheets;
};

bool TestDemo::readManifest(QString *error)
{
    QStringList lines;
    if (!LineListFile::load(QStringLiteral(DEMO_SOURCE "/manifest.tsv"), lines, error))
        return false;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const auto bad = [&](const char *what) {
            *error = QStringLiteral("Line %1 of the manifest: %2").arg(i + 1).arg(QLatin1String(what));
            return false;
        };
        if (f.at(0) == QLatin1String("workbook")) {
            if (f.size() != 3)
                return bad("a workbook line has three fields");
            m_hashes.insert(f.at(1), f.at(2).toLatin1());
        } else if (f.at(0) == QLatin1String("columns")) {
            if (f.size() < 4)
                return bad("a columns line names a workbook, a sheet and at least one title");
            index.insert(sheetKey(f.at(1), f.at(2)), m_sheets.size());
            m_sheets.append({ f.at(1), f.at(2), f.mid(3), {} });
        } else if (f.at(0) == QLatin1String("row")) {
            bool ok = false;
            const int row = f.size() == 7 ? f.at(3).toInt(&ok) : 0;
            if (!ok)
                return bad("a row line has seven fields, the fourth a row number");
            const auto it = index.constFind(sheetKey(f.at(1), f.at(2)));
            if (it == index.constEnd())
                return bad("a row of a sheet whose columns line has not come yet");
            m_sheets[*it].rows.append({ row, f.at(4), f.at(5), f.at(6) });
        } else {
            return bad("unknown kind of line");
        }
    }
    if (m_sheets.isEmpty()) {
        *error = QStringLiteral("The manifest lists no sheet");
        return false;
    }
    return true;
}

const ManifestSheet *TestDemo::sheetOf(const QString &workbook, const QString &sheet) const
{
    for (const ManifestSheet &s : m_sheets) {
        if (s.workbook == workbook && s.sheet == sheet)
            return &s;
    }
    return nullptr;
}

void TestDemo::initTestCase()
{
    m_folder = QStringLiteral(DEMO_FOLDER);
    m_projectPath = m_folder + QStringLiteral("/Demo.zuz");
    QVERIFY2(QFileInfo(m_projectPath).isFile(), qPrintable(m_projectPath + QStringLiteral(" is missing")));
    QString error;
    QVERIFY2(LineListFile::load(m_projectPath, m_lines, &error), qPrintable(error));
    for (const QString &line : std::as_const(m_lines)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString key = colon < 0 ? line : line.left(colon);
        m_keys.append(key);
        m_values.insert(key, colon < 0 ? QString() : line.mid(colon + 1));
    }
    QVERIFY2(readManifest(&error), qPrintable(error));
}

void TestDemo::projectFileIsLineListText()
{
    QFile file(m_projectPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), "the project file does not start with the byte-order mark");
    QVERIFY2(!bytes.contains('\r'), "the project file holds a carriage return");
    QVERIFY2(!bytes.contains("@DEMO_DIR@"), "the build left the folder placeholder in the project file");

    // Byte for byte what the program writes for the same lines.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("Demo.zuz"));
    QString error;
    QVERIFY2(LineListFile::save(copy, m_lines, &error), qPrintable(error));
    QFile written(copy);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(bytes, written.readAll());
}

void TestDemo::keysInWriterOrder()
{
    QStringList expected { "ZUZ_VERSION", "PRG_NAME", "PRG_VERSION", "PRG_BUILD", "PRG_DATE", "PRJ_FILE",
        "PRJ_LASTSAVE", "PRJ_NAME", "PRJ_DESCRIPTION", "PRJ_INDD_VERSION", "PRJ_USEIMAGEPATH",
        "PRJ_IMAGEPATH", "PRJ_TAG", "PRJ_METHOD", "PRJ_DB_COUNT" };
    const int entries = value(QStringLiteral("PRJ_DB_COUNT")).toInt();
    for (int n = 1; n <= entries; ++n) {
        for (const char *prefix : { "PRJ_DB_FILENAME_", "PRJ_DB_ACTIVESHEET_", "PRJ_DB_MAINFIELD_",
                 "PRJ_DB_RAGGFIELD_", "PRJ_DB_IMAGEFIELD_" })
            expected.append(QLatin1String(prefix) + QString::number(n));
    }
    expected.append(QStringLiteral("PRJ_INDDFILE_COUNT"));
    const int documents = value(QStringLiteral("PRJ_INDDFILE_COUNT")).toInt();
    for (int n = 1; n <= documents; ++n)
        expected.append(QStringLiteral("PRJ_INDDFILE_FILENAME_") + QString::number(n));
    QCOMPARE(m_keys, expected);
    QCOMPARE(value(QStringLiteral("PRG_NAME")), QStringLiteral("Quindro"));
}

void TestDemo::projectSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString folder = QStringLiteral(DEMO_FOLDER);
    QTest::newRow("own path") << "PRJ_FILE" << folder + QStringLiteral("/Demo.zuz");
    QTest::newRow("image folder") << "PRJ_IMAGEPATH" << folder + QStringLiteral("/Immagini");
    QTest::newRow("image folder in use") << "PRJ_USEIMAGEPATH"
                                         << "1";
    QTest::newRow("tag method") << "PRJ_TAG"
                                << "CR";
    QTest::newRow("update method") << "PRJ_METHOD"
                                   << "TFFA";
    QTest::newRow("InDesign version") << "PRJ_INDD_VERSION"
                                      << "2021";
}

void TestDemo::projectSettings()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY2(m_values.contains(key), qPrintable(key + QStringLiteral(" is missing")));
    QCOMPARE(value(key), expected);
}

void TestDemo::databaseEntries_data()
{
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("uniqueCode");
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QString>("images");
    bool ok = false;
    const int entries = value(QStringLiteral("PRJ_DB_COUNT")).toInt(&ok);
    QVERIFY2(ok && entries >= 2 && entries <= 32, "PRJ_DB_COUNT is not a count of database entries");
    for (int n = 1; n <= entries; ++n) {
        const auto field
            = [&](const char *prefix) { return value(QLatin1String(prefix) + QString::number(n)); };
        QTest::addRow("entry %d", n) << field("PRJ_DB_FILENAME_") << field("PRJ_DB_ACTIVESHEET_")
                                     << field("PRJ_DB_MAINFIELD_") << field("PRJ_DB_RAGGFIELD_")
                                     << field("PRJ_DB_IMAGEFIELD_");
    }
}

void TestDemo::databaseEntries()
{
    QFETCH(QString, workbook);
    QFETCH(QString, sheet);
    QFETCH(QString, uniqueCode);
    QFETCH(QString, grouping);
    QFETCH(QString, images);

    const QFileInfo info(workbook);
    QVERIFY2(info.isAbsolute(), qPrintable(workbook + QStringLiteral(" is not an absolute path")));
    QVERIFY2(info.isFile(), qPrintable(workbook + QStringLiteral(" does not exist")));
    QCOMPARE(info.absolutePath(), m_folder);

    // The manifest describes the workbook as the generator wrote it: a workbook saved
    // over by hand in the sources without running the generator is caught here. The
    // installed copy is not compared, since using the demo may save into it.
    QVERIFY2(m_hashes.contains(info.fileName()),
        qPrintable(QStringLiteral("the manifest does not describe ") + info.fileName()));
    QCOMPARE(sha256Of(QStringLiteral(DEMO_SOURCE "/") + info.fileName()), m_hashes.value(info.fileName()));

    const ManifestSheet *it = sheetOf(info.fileName(), sheet);
    QVERIFY2(it, qPrintable(info.fileName() + QStringLiteral(" has no sheet ") + sheet));
    QVERIFY2(!it->rows.isEmpty(), qPrintable(sheet + QStringLiteral(" has no rows")));
    QVERIFY2(!uniqueCode.isEmpty(), "no unique-code column");
    QStringList named { uniqueCode };
    if (!grouping.isEmpty())
        named.append(grouping);
    if (!images.isEmpty())
        named += images.split(QLatin1Char(','));
    for (const QString &title : std::as_const(named))
        QVERIFY2(
            it->titles.contains(title), qPrintable(sheet + QStringLiteral(" has no column titled ") + title));
}

void TestDemo::picturesExist_data()
{
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("sheet");
    const int entries = value(QStringLiteral("PRJ_DB_COUNT")).toInt();
    int withPictures = 0;
    for (int n = 1; n <= entries; ++n) {
        if (value(QStringLiteral("PRJ_DB_IMAGEFIELD_") + QString::number(n)).isEmpty())
            continue;
        const QString workbook
            = QFileInfo(value(QStringLiteral("PRJ_DB_FILENAME_") + QString::number(n))).fileName();
        const QString sheet = value(QStringLiteral("PRJ_DB_ACTIVESHEET_") + QString::number(n));
        QTest::newRow(qPrintable(sheet)) << workbook << sheet;
        ++withPictures;
    }
    QVERIFY2(withPictures > 0, "no sheet of the demo has an image column");
}

void TestDemo::picturesExist()
{
    QFETCH(QString, workbook);
    QFETCH(QString, sheet);
    const QDir pictures(value(QStringLiteral("PRJ_IMAGEPATH")));
    QVERIFY2(pictures.exists(), qPrintable(pictures.path() + QStringLiteral(" does not exist")));
    const ManifestSheet *it = sheetOf(workbook, sheet);
    QVERIFY(it);
    QStringList missing;
    for (const ManifestRow &row : it->rows) {
        if (row.picture.isEmpty() || !QFileInfo(pictures.filePath(row.picture)).isFile())
            missing.append(QStringLiteral("row %1 (%2): \"%3\"").arg(row.row).arg(row.code, row.picture));
    }
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("pictures missing: ") + missing.join(QStringLiteral(", "))));
}

void TestDemo::codesUniqueInWorkbook_data()
{
    QTest::addColumn<QString>("workbook");
    for (auto it = m_hashes.cbegin(); it != m_hashes.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// Unique per workbook, not only per sheet: the project updates by looking a tag up in
// every sheet of the active workbook.
void TestDemo::codesUniqueInWorkbook()
{
    QFETCH(QString, workbook);
    QHash<QString, QString> seen; // code -> sheet
    QStringList clashes;
    int codes = 0;
    for (const ManifestSheet &s : std::as_const(m_sheets)) {
        if (s.workbook != workbook)
            continue;
        for (const ManifestRow &row : s.rows) {
            ++codes;
            if (row.code.trimmed().isEmpty())
                clashes.append(QStringLiteral("empty code in %1 row %2").arg(s.sheet).arg(row.row));
            else if (seen.contains(row.code))
                clashes.append(
                    QStringLiteral("%1 in %2 and %3").arg(row.code, seen.value(row.code), s.sheet));
            seen.insert(row.code, s.sheet);
        }
    }
    QVERIFY(codes > 0);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
}

void TestDemo::groupsContiguous_data()
{
    QTest::addColumn<int>("sheetIndex");
    for (qsizetype i = 0; i < m_sheets.size(); ++i)
        QTest::newRow(qPrintable(m_sheets.at(i).sheet)) << int(i);
}

// The grouping column colours each run of equal values as one band: every family is
// one run, so each shows as a single block.
void TestDemo::groupsContiguous()
{
    QFETCH(int, sheetIndex);
    const ManifestSheet &s = m_sheets.at(sheetIndex);
    QSet<QString> finished;
    QString current;
    int expectedRow = 2;
    for (const ManifestRow &row : s.rows) {
        QCOMPARE(row.row, expectedRow++);
        QVERIFY2(!row.group.isEmpty(), qPrintable(QStringLiteral("row %1 has no group").arg(row.row)));
        if (row.group == current)
            continue;
        QVERIFY2(!finished.contains(row.group),
            qPrintable(QStringLiteral("%1 comes back at row %2").arg(row.group).arg(row.row)));
        if (!current.isEmpty())
            finished.insert(current);
        current = row.group;
    }
    QVERIFY2(finished.size() >= 2, "a sheet of the demo should show several groups");
}

void TestDemo::demoStaysSmall()
{
    constexpr qint64 workbookLimit = 200 * 1024;
    constexpr qint64 picturesLimit = 2 * 1024 * 1024;
    for (auto it = m_hashes.cbegin(); it != m_hashes.cend(); ++it) {
        const qint64 size = QFileInfo(m_folder + QLatin1Char('/') + it.key()).size();
        QVERIFY2(
            size > 0 && size < workbookLimit, qPrintable(it.key() + QStringLiteral(": %1 bytes").arg(size)));
    }
    qint64 total = 0;
    const QDir pictures(value(QStringLiteral("PRJ_IMAGEPATH")));
    const QFileInfoList files = pictures.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        total += file.size();
    QVERIFY2(total < picturesLimit, qPrintable(QStringLiteral("pictures: %1 bytes").arg(total)));
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
