#include "Language.h"
#include "LineListFile.h"
#include "ProjectFile.h"
#include "ProjectMethods.h"
#include "ProjectRoutines.h"
#include "Vars.h"
#include "WorkbookLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Everything a read gives, as "name=value" texts, so that a table of cases can list
// just the values it is about. Unset form values read "<unset>".
QMap<QString, QString> describe(const ProjectRecord &p, const ProjectFormValues &f)
{
    QMap<QString, QString> m;
    const auto opt = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("<unset>"); };
    m[QStringLiteral("file")] = p.Project_FileName;
    m[QStringLiteral("name")] = p.Project_Name;
    m[QStringLiteral("description")] = p.Project_Description;
    m[QStringLiteral("version")] = p.Project_Indd_Version;
    m[QStringLiteral("useImagePath")] = p.Project_UseImagePath;
    m[QStringLiteral("dbCount")] = QString::number(p.DB_Count);
    for (int n = 1; n <= MaxDB; ++n) {
        const DBRecord &db = p.DB[n];
        const QString pre = QStringLiteral("db%1.").arg(n);
        m[pre + QStringLiteral("file")] = db.DB_FileName;
        m[pre + QStringLiteral("sheet")] = db.DB_ActiveSheet;
        m[pre + QStringLiteral("main")] = db.DB_MainField;
        m[pre + QStringLiteral("ragg")] = db.DB_RaggField;
        m[pre + QStringLiteral("image")] = db.DB_ImageField;
    }
    m[QStringLiteral("inddCount")] = QString::number(p.InddFile_Count);
    m[QStringLiteral("box")] = f.UseImagePath ? QString::number(*f.UseImagePath) : QStringLiteral("<unset>");
    m[QStringLiteral("imagePath")] = opt(f.ImagePath);
    m[QStringLiteral("tag")] = opt(f.Tag);
    m[QStringLiteral("method")] = opt(f.Method);
    m[QStringLiteral("rows")]
        = f.InddFileCount ? QString::number(*f.InddFileCount) : QStringLiteral("<unset>");
    for (int n = 1; n <= MaxInddFiles; ++n)
        m[QStringLiteral("indd%1").arg(n)] = opt(f.InddFileNames[n]);
    return m;
}

ProjectFileContent sampleContent()
{
    ProjectFileContent c;
    c.Name = QStringLiteral("Autumn catalogue");
    c.Description = QStringLiteral("Prices: retail, \u20ac");
    c.InddVersion = QStringLiteral("CC2019");
    c.UseImagePath = true;
    c.ImagePath = QStringLiteral("/catalogues/images");
    c.Tag = QStringLiteral("CREF");
    c.Method = QStringLiteral("TFFA");
    c.DataRows = {
        { QStringLiteral("Products.xlsx"), QStringLiteral("Chairs"), QStringLiteral("Code"),
            QStringLiteral("Family"), QStringLiteral("Photo,Drawing"),
            QStringLiteral("/data/Products.xlsx") },
        { QStringLiteral("Products.xlsx"), QStringLiteral("Tables"), QStringLiteral("Code"), QString(),
            QString(), QStringLiteral("/data/Products.xlsx") },
        { QStringLiteral("Prezzi listino.xls"), QStringLiteral("Foglio 1"), QStringLiteral("Codice articolo"),
            QStringLiteral("Gruppo"), QStringLiteral("Immagine"),
            QStringLiteral("/data/Prezzi listino.xls") },
    };
    c.InddFiles
        = { QStringLiteral("/layout/Autumn part 1.indd"), QStringLiteral("/layout/Autumn part 2.indd") };
    return c;
}

// The content the project form would hold after opening: the record's first DB_Count
// entries (file name rebuilt from the path) and the document rows.
ProjectFileContent contentAfterOpening(const ProjectRecord &p, const ProjectFormValues &f)
{
    ProjectFileContent c;
    c.Name = p.Project_Name;
    c.Description = p.Project_Description;
    c.InddVersion = p.Project_Indd_Version;
    c.UseImagePath = f.UseImagePath.value_or(false);
    c.ImagePath = f.ImagePath.value_or(QString());
    c.Tag = f.Tag.value_or(QString());
    c.Method = f.Method.value_or(QString());
    for (int n = 1; n <= p.DB_Count; ++n) {
        const DBRecord &db = p.DB[n];
        c.DataRows.append({ ProjectRoutines::FileNameOf(db.DB_FileName), db.DB_ActiveSheet, db.DB_MainField,
            db.DB_RaggField, db.DB_ImageField, db.DB_FileName });
    }
    for (int n = 1; n <= f.InddFileCount.value_or(0); ++n)
        c.InddFiles.append(f.InddFileNames[n].value_or(QString()));
    return c;
}

DataFileRow row(const QString &path, const QString &sheet, const QString &main = QString(),
    const QString &ragg = QString())
{
    return { ProjectRoutines::FileNameOf(path), sheet, main, ragg, QString(), path };
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void writesTheKnownLines();
    void roundTripKeepsEveryLine();
    void emptyProjectWritesCountsBackToBack();
    void writeRefusesWhatCannotBeReadBack_data();
    void writeRefusesWhatCannotBeReadBack();
    void failedWriteKeepsOldFile();
    void read_data();
    void read();
    void badNumbersDiscardTheProject_data();
    void badNumbersDiscardTheProject();
    void missingFileIsAnError();
    void incompleteProjectIsRefused_data();
    void incompleteProjectIsRefused();
    void resetKeepsImageFolder();
    void methodTable_data();
    void methodTable();
    void setDBNames();
    void setDBNamesStopsAt32();
    void campiDB();
    void searchField_data();
    void searchField();
    void itemIndexOf_data();
    void itemIndexOf();
    void workbookLock_data();
    void workbookLock();
    void lockOwner_data();
    void lockOwner();
    void lockOwnerOfAPipeIsNotWaitedFor();

private:
    QTemporaryDir m_dir;
};

void TestProjectFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The refusals are compared in English.
    LoadLanguage(QStringLiteral("EN"));
}

void TestProjectFile::init()
{
    InitVars();
    UIText[270] = QStringLiteral("Ignore");
    for (int slot = 397; slot <= 403; ++slot)
        UIText[slot] = QStringLiteral("description %1").arg(slot);
}

void TestProjectFile::writesTheKnownLines()
{
    const QString path = m_dir.filePath(QStringLiteral("sample.zuz"));
    QVERIFY(LineListFile::save(path,
        ProjectFile::lines(sampleContent(), QStringLiteral("/catalogues/Autumn: 2026.zuz"),
            QStringLiteral("14/12/26 10:00:00"))));
    QCOMPARE(readBytes(path), readBytes(QStringLiteral(QUINDRO_PROJECT_FIXTURES "/sample.zuz")));
}

void TestProjectFile::roundTripKeepsEveryLine()
{
    const QString first = m_dir.filePath(QStringLiteral("first.zuz"));
    const QString second = m_dir.filePath(QStringLiteral("second.zuz"));
    QString error;
    QVERIFY2(ProjectFile::write(first, sampleContent(), &error), qPrintable(error));

    ProjectRecord record;
    ProjectFormValues form;
    QVERIFY2(ProjectFile::read(first, record, form, &error), qPrintable(error));
    QCOMPARE(record.Project_FileName, first);
    QVERIFY2(ProjectFile::write(second, contentAfterOpening(record, form), &error), qPrintable(error));

    const QByteArray a = readBytes(first);
    const QByteArray b = readBytes(second);
    QVERIFY(a.startsWith("\xEF\xBB\xBF"));
    QVERIFY(b.startsWith("\xEF\xBB\xBF"));
    QVERIFY(a.endsWith('\n'));
    QVERIFY(!a.contains('\r') && !b.contains('\r'));
    QList<QByteArray> la = a.split('\n');
    QList<QByteArray> lb = b.split('\n');
    QCOMPARE(la.size(), lb.size());
    int differing = 0;
    for (qsizetype i = 0; i < la.size(); ++i) {
        if (la[i] == lb[i])
            continue;
        ++differing;
        QVERIFY2(la[i].startsWith("PRJ_FILE:") || la[i].startsWith("PRJ_LASTSAVE:"), la[i].constData());
        QCOMPARE(la[i].left(la[i].indexOf(':')), lb[i].left(lb[i].indexOf(':')));
    }
    QVERIFY(differing >= 1); // the path differs; the time may not
}

void TestProjectFile::emptyProjectWritesCountsBackToBack()
{
    const QStringList lines
        = ProjectFile::lines(ProjectFileContent {}, QStringLiteral("/p.zuz"), QStringLiteral("t"));
    const qsizetype at = lines.indexOf(QStringLiteral("PRJ_DB_COUNT:0"));
    QVERIFY(at > 0);
    QCOMPARE(lines.value(at + 1), QStringLiteral("PRJ_INDDFILE_COUNT:0"));
    QCOMPARE(lines.size(), at + 2);
    QCOMPARE(lines.value(12), QStringLiteral("PRJ_TAG:"));

    ProjectRecord record;
    ProjectFormValues form;
    QVERIFY(ProjectFile::parse(lines, QStringLiteral("/p.zuz"), record, form));
    QCOMPARE(record.DB_Count, 0);
    QCOMPARE(form.Tag, std::optional<QString>(QString()));
}

void TestProjectFile::writeRefusesWhatCannotBeReadBack_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("33 sheets") << 33 << 0 << "n"
                               << "at most 32";
    QTest::newRow("33 documents") << 1 << 33 << "n"
                                  << "at most 32";
    QTest::newRow("line feed in a value") << 1 << 0 << "a\nPRJ_DB_COUNT:0"
                                          << "PRJ_NAME holds a line break";
    QTest::newRow("carriage return in a value") << 1 << 0 << "a\rb"
                                                << "line break";
}

void TestProjectFile::writeRefusesWhatCannotBeReadBack()
{
    QFETCH(int, rows);
    QFETCH(int, documents);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    ProjectFileContent c;
    c.Name = name;
    for (int i = 0; i < rows; ++i)
        c.DataRows.append(row(QStringLiteral("/d/%1.xlsx").arg(i), QStringLiteral("S"), QStringLiteral("C")));
    for (int i = 0; i < documents; ++i)
        c.InddFiles.append(QStringLiteral("/l/%1.indd").arg(i));
    const QString path = m_dir.filePath(QStringLiteral("refused.zuz"));
    QVERIFY(writeBytes(path, "old"));
    QString error;
    QVERIFY(!ProjectFile::write(path, c, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(readBytes(path), QByteArray("old"));

    // 32 of each are written and read back whole.
    if (rows == 33 || documents == 33) {
        if (rows == 33)
            c.DataRows.removeLast();
        else
            c.InddFiles.removeLast();
        QVERIFY2(ProjectFile::write(path, c, &error), qPrintable(error));
        ProjectRecord record;
        ProjectFormValues form;
        QVERIFY(ProjectFile::read(path, record, form, &error));
        QCOMPARE(record.DB_Count, int(c.DataRows.size()));
        QCOMPARE(record.DB[size_t(record.DB_Count)].DB_FileName, c.DataRows.last()[dfcFullPath]);
        QCOMPARE(form.InddFileCount.value_or(0), int(c.InddFiles.size()));
        if (!c.InddFiles.isEmpty())
            QCOMPARE(
                form.InddFileNames[size_t(c.InddFiles.size())], std::optional<QString>(c.InddFiles.last()));
    }
}

void TestProjectFile::failedWriteKeepsOldFile()
{
    const QString folder = m_dir.filePath(QStringLiteral("no-such-folder"));
    QString error;
    QVERIFY(!ProjectFile::write(folder + QStringLiteral("/p.zuz"), sampleContent(), &error));
    QVERIFY(error.contains(QStringLiteral("no-such-folder")));
}

void TestProjectFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("value holding colons")
        << QByteArray("PRJ_DESCRIPTION:a:b\n") << QStringList { "description=a:b" };
    QTest::newRow("key without colon sets an empty value")
        << QByteArray("PRJ_NAME:x\nPRJ_NAME\n") << QStringList { "name=" };
    QTest::newRow("key in small letters is ignored")
        << QByteArray("PRJ_NAME:x\nprj_name:y\n") << QStringList { "name=x" };
    QTest::newRow("any character after the prefix")
        << QByteArray("PRJ_DB_FILENAMEX2:/a.xlsx\nPRJ_DB_MAINFIELD-2:Code\n")
        << QStringList { "db2.file=/a.xlsx", "db2.main=Code", "dbCount=0" };
    QTest::newRow("numbered lines without a count stay hidden in the record")
        << QByteArray("PRJ_DB_FILENAME_1:/a.xlsx\nPRJ_DB_ACTIVESHEET_1:S\n")
        << QStringList { "dbCount=0", "db1.file=/a.xlsx", "db1.sheet=S" };
    QTest::newRow("use image path 1")
        << QByteArray("PRJ_USEIMAGEPATH:1\n") << QStringList { "box=1", "useImagePath=1" };
    QTest::newRow("use image path true")
        << QByteArray("PRJ_USEIMAGEPATH:true\n") << QStringList { "box=0", "useImagePath=true" };
    QTest::newRow("use image path 01") << QByteArray("PRJ_USEIMAGEPATH:01\n") << QStringList { "box=0" };
    QTest::newRow("image path goes to the form only")
        << QByteArray("PRJ_IMAGEPATH:/img\n") << QStringList { "imagePath=/img", "box=<unset>" };
    QTest::newRow("later line overrides")
        << QByteArray("PRJ_DB_COUNT:2\nPRJ_NAME:a\nPRJ_DB_COUNT:1\nPRJ_NAME:b\n")
        << QStringList { "dbCount=1", "name=b" };
    QTest::newRow("keys in any order")
        << QByteArray("PRJ_DB_FILENAME_2:/b\nPRJ_DB_COUNT:2\nPRJ_DB_FILENAME_1:/a\n")
        << QStringList { "dbCount=2", "db1.file=/a", "db2.file=/b" };
    QTest::newRow("program lines and unknown keys are ignored")
        << QByteArray("ZUZ_VERSION:9\nPRJ_FILE:/elsewhere.zuz\nPRJ_LASTSAVE:x\nFOO:bar\n\n")
        << QStringList { "file=/in.zuz", "name=" };
    QTest::newRow("byte-order mark and CR LF")
        << QByteArray("\xEF\xBB\xBFPRJ_NAME:n\r\nPRJ_TAG:CA\r\n") << QStringList { "name=n", "tag=CA" };
    QTest::newRow("tag and method keys")
        << QByteArray("PRJ_TAG:CAEF\nPRJ_METHOD:TFTF\n") << QStringList { "tag=CAEF", "method=TFTF" };
    QTest::newRow("unknown tag key after a known one keeps the known one")
        << QByteArray("PRJ_TAG:CREF\nPRJ_TAG:cr\nPRJ_METHOD:TFFA\nPRJ_METHOD:\n")
        << QStringList { "tag=CREF", "method=TFFA" };
    QTest::newRow("unknown tag key alone selects nothing")
        << QByteArray("PRJ_TAG:XX\n") << QStringList { "tag=", "method=<unset>" };
    QTest::newRow("documents") << QByteArray("PRJ_INDDFILE_COUNT:2\nPRJ_INDDFILE_FILENAME_1:/a.indd\n"
                                             "PRJ_INDDFILE_FILENAME_2:/b.indd\n")
                               << QStringList { "rows=2", "inddCount=2", "indd1=/a.indd", "indd2=/b.indd" };
    QTest::newRow("database index 0 and 33 are ignored")
        << QByteArray("PRJ_DB_FILENAME_0:/zero\nPRJ_DB_FILENAME_33:/big\nPRJ_DB_FILENAME_32:/last\n")
        << QStringList { "db32.file=/last", "db1.file=" };
    QTest::newRow("huge and negative indexes are ignored") << QByteArray(
        "PRJ_DB_FILENAME_99999999999999999999:/a\nPRJ_DB_SHEET_-1:/b\nPRJ_DB_ACTIVESHEET_-3:x\n")
                                                           << QStringList { "db1.file=", "db1.sheet=" };
    QTest::newRow("document index 0 and 33 are ignored")
        << QByteArray("PRJ_INDDFILE_COUNT:1\nPRJ_INDDFILE_FILENAME_0:/zero\nPRJ_INDDFILE_FILENAME_33:/big\n")
        << QStringList { "rows=1", "indd1=<unset>", "indd32=<unset>" };
    QTest::newRow("signed numbers") << QByteArray("PRJ_DB_COUNT:+2\nPRJ_DB_FILENAME_+1:/a\n")
                                    << QStringList { "dbCount=2", "db1.file=/a" };
    QTest::newRow("long key reads at most 100 index characters")
        << (QByteArray("PRJ_DB_FILENAME_") + QByteArray(100, '0') + QByteArray("5:/x\n"))
        << QStringList { "db1.file=", "db5.file=" };
}

void TestProjectFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const QString path = m_dir.filePath(QStringLiteral("in.zuz"));
    QVERIFY(writeBytes(path, bytes));
    ProjectRecord record;
    record.Project_Name = QStringLiteral("left over");
    ProjectFormValues form;
    QString error;
    const bool ok = ProjectFile::read(path, record, form, &error);
    QVERIFY2(ok, qPrintable(error));
    const QMap<QString, QString> got = describe(record, form);
    for (const QString &item : expected) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        QString key = item.left(eq);
        QString value = item.mid(eq + 1);
        if (key == QLatin1String("file") && value == QLatin1String("/in.zuz"))
            value = path;
        QVERIFY2(got.contains(key), qPrintable(key));
        QCOMPARE(got.value(key), value);
    }
}

void TestProjectFile::badNumbersDiscardTheProject_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says"); // after the file's path ("<path>" stands for it)
    const QString number = QStringLiteral("not a whole number");
    QTest::newRow("count without colon") << QByteArray("PRJ_NAME:n\nPRJ_DB_COUNT\n") << "Line 2 of \"<path>\": the count of PRJ_DB_COUNT is " + number;
    QTest::newRow("count is text") << QByteArray("PRJ_NAME:n\nPRJ_DB_COUNT:three\n") << "Line 2 of \"<path>\": the count of PRJ_DB_COUNT is " + number;
    QTest::newRow("count with blanks") << QByteArray("PRJ_NAME:n\nPRJ_DB_COUNT: 3\n") << "Line 2 of \"<path>\": the count of PRJ_DB_COUNT is " + number;
    QTest::newRow("index is text") << QByteArray("PRJ_NAME:n\n\nPRJ_DB_RAGGFIELD_x:a\n") << "Line 3 of \"<path>\": the index of PRJ_DB_RAGGFIELD_x is " + number;
    QTest::newRow("key is the bare prefix") << QByteArray("PRJ_NAME:n\nPRJ_DB_IMAGEFIELD:a\n") << "Line 2 of \"<path>\": the index of PRJ_DB_IMAGEFIELD is " + number;
    QTest::newRow("prefix and separator only") << QByteArray("PRJ_NAME:n\nPRJ_DB_FILENAME_:a\n") << "Line 2 of \"<path>\": the index of PRJ_DB_FILENAME_ is " + number;
    QTest::newRow("document count is a fraction")
        << QByteArray("PRJ_NAME:n\nPRJ_INDDFILE_COUNT:1.5\n") << "Line 2 of \"<path>\": the count of PRJ_INDDFILE_COUNT is " + number;
    QTest::newRow("document index missing")
        << QByteArray("PRJ_NAME:n\nPRJ_INDDFILE_FILENAME_:a\n") << "Line 2 of \"<path>\": the index of PRJ_INDDFILE_FILENAME_ is " + number;
    // A count out of range would open an empty project, or lose entries.
    QTest::newRow("count above 32") << QByteArray("PRJ_NAME:n\nPRJ_DB_COUNT:33\n")
                                    << "Line 2 of \"<path>\": the count of PRJ_DB_COUNT is out of range (0 to 32): \"33\"";
    QTest::newRow("negative count") << QByteArray("PRJ_DB_COUNT:-1\n") << "Line 1 of \"<path>\": the count of PRJ_DB_COUNT is out of range";
    QTest::newRow("huge count") << QByteArray("PRJ_DB_COUNT:99999999999999999999\n")
                                << "Line 1 of \"<path>\": the count of PRJ_DB_COUNT is out of range";
    QTest::newRow("document count above 32") << QByteArray("PRJ_INDDFILE_COUNT:2000000000\n")
                                             << "Line 1 of \"<path>\": the count of PRJ_INDDFILE_COUNT is out of range";
    // Nothing of these is a project.
    const QString notProject = QStringLiteral("\"<path>\" is not a project file");
    QByteArray utf16("\xFF\xFE");
    for (const char c : QByteArray("PRJ_NAME:n\nPRJ_DB_COUNT:1\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    QTest::newRow("empty") << QByteArray() << notProject;
    QTest::newRow("blank lines") << QByteArray("\n\n\n") << notProject;
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20) << notProject;
    QTest::newRow("UTF-16") << utf16 << notProject;
    QTest::newRow("other key-value file") << QByteArray("PRG_LANGUAGE:EN\nPRG_DFCELLWIDTH:90\n") << notProject;
    QTest::newRow("keys in small letters") << QByteArray("prj_name:n\nprj_db_count:1\n") << notProject;
}

void TestProjectFile::badNumbersDiscardTheProject()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    const QString path = m_dir.filePath(QStringLiteral("bad.zuz"));
    QVERIFY(writeBytes(path, bytes));
    ProjectRecord record;
    record.Project_Name = QStringLiteral("left over");
    record.DB_Count = 4;
    ProjectFormValues form;
    form.ImagePath = QStringLiteral("kept");
    QString error;
    QVERIFY(!ProjectFile::read(path, record, form, &error));
    says.replace(QStringLiteral("<path>"), path);
    QVERIFY2(error.contains(says), qPrintable(error));
    QVERIFY(record.Project_Name.isEmpty());
    QVERIFY(record.Project_FileName.isEmpty());
    QCOMPARE(record.DB_Count, 0);
    QCOMPARE(form.ImagePath, std::optional<QString>(QStringLiteral("kept")));
}

void TestProjectFile::missingFileIsAnError()
{
    ProjectRecord record;
    ProjectFormValues form;
    QString error;
    QVERIFY(!ProjectFile::read(m_dir.filePath(QStringLiteral("missing.zuz")), record, form, &error));
    QVERIFY(error.contains(QStringLiteral("missing.zuz")));
}

void TestProjectFile::incompleteProjectIsRefused_data()
{
    QTest::addColumn<QStringList>("lines"); // the database lines of a project cut short
    QTest::addColumn<QString>("says");      // empty: the project can be opened
    QTest::newRow("whole") << QStringList{"PRJ_DB_COUNT:2", "PRJ_DB_FILENAME_1:/a.xlsx", "PRJ_DB_ACTIVESHEET_1:A",
                                          "PRJ_DB_FILENAME_2:/b.xlsx", "PRJ_DB_ACTIVESHEET_2:B"}
                           << QString();
    QTest::newRow("cut before the count") << QStringList{} << "is incomplete: it names no workbook";
    QTest::newRow("count of none") << QStringList{"PRJ_DB_COUNT:0"} << "is incomplete: it names no workbook";
    QTest::newRow("cut after the first entry")
        << QStringList{"PRJ_DB_COUNT:2", "PRJ_DB_FILENAME_1:/a.xlsx", "PRJ_DB_ACTIVESHEET_1:A"}
        << "is incomplete: database entry 2 of 2 names no workbook";
    QTest::newRow("cut within an entry")
        << QStringList{"PRJ_DB_COUNT:1", "PRJ_DB_FILENAME_1:/a.xlsx"} << "is incomplete: database entry 1 of 1 names no sheet";
}

void TestProjectFile::incompleteProjectIsRefused()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, says);
    ProjectRecord record;
    ProjectFormValues form;
    QVERIFY(ProjectFile::parse(QStringList{"ZUZ_VERSION:1", "PRJ_NAME:n"} + lines, QStringLiteral("p.zuz"), record, form));
    QString error;
    QCOMPARE(ProjectFile::checkComplete(record, &error), says.isEmpty());
    QVERIFY2(error.contains(says), qPrintable(error));
    if (!says.isEmpty())
        QVERIFY(error.contains(QStringLiteral("\"p.zuz\"")));
}

void TestProjectFile::resetKeepsImageFolder()
{
    ProjectRecord p;
    p.Project_FileName = p.Project_Name = p.Project_Description = p.Project_Indd_Version
        = QStringLiteral("x");
    p.Project_UseImagePath = QStringLiteral("1");
    p.Project_ImagePath = QStringLiteral("/img");
    p.DB_Count = 3;
    p.DB[32].DB_FileName = QStringLiteral("/a");
    p.DB[5].DB_Modified = true;
    p.InddFile_Count = 2;
    p.InddFile[1].InddFile_FileName = QStringLiteral("/a.indd");
    ProjectRoutines::ResetProject(p);
    QVERIFY(p.Project_FileName.isEmpty() && p.Project_Name.isEmpty() && p.Project_Description.isEmpty());
    QVERIFY(p.Project_Indd_Version.isEmpty());
    QCOMPARE(p.Project_UseImagePath, QStringLiteral("1"));
    QCOMPARE(p.Project_ImagePath, QStringLiteral("/img"));
    QCOMPARE(p.DB_Count, 0);
    QVERIFY(p.DB[32].DB_FileName.isEmpty());
    QVERIFY(!p.DB[5].DB_Modified);
    QCOMPARE(p.InddFile_Count, 0);
    QVERIFY(p.InddFile[1].InddFile_FileName.isEmpty());
}

void TestProjectFile::methodTable_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("tagCode");
    QTest::addColumn<int>("methodCode");
    QTest::addColumn<QString>("description");
    QTest::newRow("CR") << "CR" << 201 << 0 << "description 400";
    QTest::newRow("CREF") << "CREF" << 202 << 0 << "description 401";
    QTest::newRow("CA") << "CA" << 203 << 0 << "description 402";
    QTest::newRow("CAEF") << "CAEF" << 204 << 0 << "description 403";
    QTest::newRow("FAFA") << "FAFA" << 0 << 101 << "description 397";
    QTest::newRow("TFFA") << "TFFA" << 0 << 102 << "description 398";
    QTest::newRow("TFTF") << "TFTF" << 0 << 103 << "description 399";
    QTest::newRow("small letters") << "cr" << 0 << 0 << "";
    QTest::newRow("blank after key") << "FAFA " << 0 << 0 << "";
}

void TestProjectFile::methodTable()
{
    QFETCH(QString, key);
    QFETCH(int, tagCode);
    QFETCH(int, methodCode);
    QFETCH(QString, description);
    QCOMPARE(ProjectMethods::tagCode(key), tagCode);
    QCOMPARE(ProjectMethods::methodCode(key), methodCode);
    const int code = tagCode ? tagCode : methodCode;
    if (tagCode) {
        QCOMPARE(ProjectMethods::tagKey(code), key);
        QCOMPARE(ProjectMethods::TAGDescription(code), description);
        QCOMPARE(ProjectMethods::MethodDescription(code), QString());
    } else if (methodCode) {
        QCOMPARE(ProjectMethods::methodKey(code), key);
        QCOMPARE(ProjectMethods::MethodDescription(code), description);
        QCOMPARE(ProjectMethods::TAGDescription(code), QString());
    }
    QCOMPARE(ProjectMethods::TAGDescription(0), QString());
    QCOMPARE(ProjectMethods::MethodDescription(200), QString());
}

void TestProjectFile::setDBNames()
{
    DBNames[7] = QStringLiteral("stale");
    ProjectRoutines::SetDBNames({ row(QStringLiteral("/A.xlsx"), QStringLiteral("1")),
        row(QStringLiteral("/B.xlsx"), QStringLiteral("1")),
        row(QStringLiteral("/A.xlsx"), QStringLiteral("2")), row(QString(), QString()) });
    QCOMPARE(DBNamesCount, 2);
    QCOMPARE(DBNames[1], QStringLiteral("/A.xlsx"));
    QCOMPARE(DBNames[2], QStringLiteral("/B.xlsx"));
    QVERIFY(DBNames[3].isEmpty());
    QVERIFY(DBNames[7].isEmpty());
}

void TestProjectFile::setDBNamesStopsAt32()
{
    DataFileRows rows;
    for (int i = 1; i <= 40; ++i)
        rows.append(row(QStringLiteral("/w%1.xlsx").arg(i), QStringLiteral("S")));
    ProjectRoutines::SetDBNames(rows);
    QCOMPARE(DBNamesCount, 32);
    QCOMPARE(DBNames[32], QStringLiteral("/w32.xlsx"));
}

void TestProjectFile::campiDB()
{
    const DataFileRows rows { row(QStringLiteral("/d/A.xlsx"), QStringLiteral("S1"), QStringLiteral("Code1"),
                                  QStringLiteral("G1")),
        row(QStringLiteral("/d/A.xlsx"), QStringLiteral("S2"), QStringLiteral("Code2")),
        row(QStringLiteral("/d/A.xlsx"), QStringLiteral("S2"), QStringLiteral("Later")) };
    QString cu = QStringLiteral("cu"), ragg = QStringLiteral("ragg"), imgs = QStringLiteral("imgs");
    QCOMPARE(
        ProjectRoutines::CampiDB(rows, QStringLiteral("/d/A.xlsx"), QStringLiteral("S2"), cu, ragg, imgs), 1);
    QCOMPARE(cu, QStringLiteral("Code2"));
    QVERIFY(ragg.isEmpty() && imgs.isEmpty());

    cu = QStringLiteral("cu");
    ragg = QStringLiteral("ragg");
    QCOMPARE(
        ProjectRoutines::CampiDB(rows, QStringLiteral("/d/a.xlsx"), QStringLiteral("S1"), cu, ragg, imgs),
        -1);
    QCOMPARE(
        ProjectRoutines::CampiDB(rows, QStringLiteral("A.xlsx"), QStringLiteral("S1"), cu, ragg, imgs), -1);
    QCOMPARE(cu, QStringLiteral("cu"));
    QCOMPARE(ragg, QStringLiteral("ragg"));
}

void TestProjectFile::searchField_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("unique");
    QTest::addColumn<QString>("grouping");
    QTest::newRow("exact") << "Prodotti.xlsx"
                           << "Sedie"
                           << "Codice"
                           << "Famiglia";
    QTest::newRow("letter case and blanks") << "  prodotti.XLSX "
                                            << " SEDIE"
                                            << "Codice"
                                            << "Famiglia";
    QTest::newRow("second row") << "Prodotti.xlsx"
                                << "Tavoli"
                                << "Cod2"
                                << "";
    QTest::newRow("only ASCII letters fold") << "PRODOTTI.XLSX"
                                             << "PERÒ"
                                             << ""
                                             << "";
    QTest::newRow("accented sheet in its own case") << "PRODOTTI.XLSX"
                                                    << "però"
                                                    << "Cod3"
                                                    << "";
    QTest::newRow("folder is not compared") << "d/Prodotti.xlsx"
                                            << "Sedie"
                                            << ""
                                            << "";
    QTest::newRow("no match") << "Altro.xlsx"
                              << "Sedie"
                              << ""
                              << "";
}

void TestProjectFile::searchField()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, unique);
    QFETCH(QString, grouping);
    const DataFileRows rows {
        row(QStringLiteral("/d/Prodotti.xlsx"), QStringLiteral("Sedie"), QStringLiteral("Codice"),
            QStringLiteral("Famiglia")),
        row(QStringLiteral("/e/Prodotti.xlsx"), QStringLiteral("Tavoli"), QStringLiteral("Cod2")),
        row(QStringLiteral("/e/Prodotti.xlsx"), QStringLiteral("per\u00f2"), QStringLiteral("Cod3")),
    };
    QCOMPARE(ProjectRoutines::SearchField(rows, file, sheet, dfcMainField), unique);
    QCOMPARE(ProjectRoutines::SearchField(rows, file, sheet, dfcRaggField), grouping);
}

void TestProjectFile::itemIndexOf_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("last of equal items") << QStringList { "a", "b", "a" } << "a" << 2;
    QTest::newRow("none") << QStringList { "a", "b" } << "c" << -1;
    QTest::newRow("case counts") << QStringList { "a", "b" } << "A" << -1;
    QTest::newRow("no-choice item is never found") << QStringList { "[Ignore]", "b" } << "[Ignore]" << -1;
    QTest::newRow("empty list") << QStringList {} << "" << -1;
}

void TestProjectFile::itemIndexOf()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(ProjectRoutines::ItemIndexOf(items, text), index);
}

void TestProjectFile::workbookLock_data()
{
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QStringList>("present"); // files beside it ("dir/" a folder)
    QTest::addColumn<QString>("lock");        // the lock file found; empty: none
    QTest::newRow("none") << "Rovere.xlsx" << QStringList{} << QString();
    QTest::newRow("LibreOffice") << "Rovere.xlsx" << QStringList{".~lock.Rovere.xlsx#"} << ".~lock.Rovere.xlsx#";
    QTest::newRow("Excel") << "Rovere.xlsx" << QStringList{"~$Rovere.xlsx"} << "~$Rovere.xlsx";
    QTest::newRow("both: LibreOffice's first") << "Rovere.xls" << QStringList{"~$Rovere.xls", ".~lock.Rovere.xls#"}
                                               << ".~lock.Rovere.xls#";
    QTest::newRow("blanks and accents") << "Listino più 2027.xlsm" << QStringList{"~$Listino più 2027.xlsm"}
                                        << "~$Listino più 2027.xlsm";
    // Names compare exactly: another workbook's lock, or another letter case, is no lock of this one.
    QTest::newRow("another workbook") << "Rovere.xlsx" << QStringList{".~lock.Noce.xlsx#", "~$Rovere.xlsm"} << QString();
    QTest::newRow("other case") << "Rovere.xlsx" << QStringList{"~$rovere.xlsx"} << QString();
    QTest::newRow("no hash") << "Rovere.xlsx" << QStringList{".~lock.Rovere.xlsx"} << QString();
    QTest::newRow("a folder of that name") << "Rovere.xlsx" << QStringList{"~$Rovere.xlsx/"} << QString();
    // Office's owner file for a longer name drops its first one or two characters:
    // one for seven characters before the extension, two for eight or more.
    QTest::newRow("Excel, first two characters dropped")
        << "Catalogo2027.xlsx" << QStringList{"~$talogo2027.xlsx"} << "~$talogo2027.xlsx";
    QTest::newRow("eight characters, first two dropped")
        << "Catalogo.xlsx" << QStringList{"~$talogo.xlsx"} << "~$talogo.xlsx";
    QTest::newRow("seven characters, first dropped") << "Catalog.xlsx" << QStringList{"~$atalog.xlsx"} << "~$atalog.xlsx";
    QTest::newRow("seven characters, two dropped is no form")
        << "Catalog.xlsx" << QStringList{"~$talog.xlsx"} << QString();
    QTest::newRow("a long name, one dropped is no form")
        << "Catalogo2027.xlsx" << QStringList{"~$atalogo2027.xlsx"} << QString();
    QTest::newRow("six characters, no short form")
        << "Rovere.xlsx" << QStringList{"~$overe.xlsx", "~$vere.xlsx"} << QString();
    QTest::newRow("two characters, no short form") << "ab.xlsx" << QStringList{"~$b.xlsx"} << QString();
    QTest::newRow("one character, no short form") << "a.xlsx" << QStringList{"~$.xlsx"} << QString();
    QTest::newRow("dots before the extension count")
        << "Listino.2027.xlsx" << QStringList{"~$stino.2027.xlsx"} << "~$stino.2027.xlsx";
    QTest::newRow("Excel, whole name before a short form")
        << "Catalogo2027.xlsx" << QStringList{"~$talogo2027.xlsx", "~$Catalogo2027.xlsx"} << "~$Catalogo2027.xlsx";
    QTest::newRow("three characters dropped is no form")
        << "Catalogo2027.xlsx" << QStringList{"~$alogo2027.xlsx"} << QString();
    // A short form that is another workbook's owner file in the folder is not this one's.
    QTest::newRow("another workbook's whole name")
        << "Catalogo2027.xlsx" << QStringList{"talogo2027.xlsx", "~$talogo2027.xlsx"} << QString();
    QTest::newRow("another workbook's short form")
        << "Catalogo2027.xlsx" << QStringList{"Xatalogo2027.xlsx", "~$talogo2027.xlsx"} << QString();
    QTest::newRow("another workbook's, and this one's whole name")
        << "Catalogo2027.xlsx" << QStringList{"talogo2027.xlsx", "~$talogo2027.xlsx", "~$Catalogo2027.xlsx"}
        << "~$Catalogo2027.xlsx";
    QTest::newRow("a workbook whose owner file it is not")
        << "Catalogo2027.xlsx" << QStringList{"atalogo2027.xlsx", "ogo2027.xlsx", "~$talogo2027.xlsx"}
        << "~$talogo2027.xlsx";
    QTest::newRow("a folder of the other name is no workbook")
        << "Catalogo2027.xlsx" << QStringList{"talogo2027.xlsx/", "~$talogo2027.xlsx"} << "~$talogo2027.xlsx";
}

void TestProjectFile::lockOwner_data()
{
    QTest::addColumn<QString>("lock");      // the lock file's name
    QTest::addColumn<QByteArray>("bytes");  // its content
    QTest::addColumn<QString>("owner");     // the user it names; empty: none
    QTest::newRow("LibreOffice") << ".~lock.Rovere.xlsx#"
                                 << QByteArray("Mario Rossi,mrossi,studio-3,15.12.2026 09:12,file:///home/mrossi/.config/libreoffice/4;")
                                 << "Mario Rossi";
    QTest::newRow("LibreOffice, no name given: the login") << ".~lock.Rovere.xlsx#"
                                                           << QByteArray(",mrossi,studio-3,15.12.2026 09:12,file:///x;")
                                                           << "mrossi";
    QTest::newRow("LibreOffice, escaped comma and accents") << ".~lock.Rovere.xlsx#"
                                                           << QByteArray("Rossi\\, Nicol\xc3\xb2,nr,h,t,u;") << "Rossi, Nicolò";
    QTest::newRow("LibreOffice, with a byte-order mark") << ".~lock.Rovere.xlsx#"
                                                         << QByteArray("\xef\xbb\xbfsomeone,host,2026\n") << "someone";
    QTest::newRow("LibreOffice, empty") << ".~lock.Rovere.xlsx#" << QByteArray() << QString();
    QTest::newRow("LibreOffice, control characters") << ".~lock.Rovere.xlsx#" << QByteArray("a\x01" "b,c,d;") << QString();
    QTest::newRow("LibreOffice, an endless name") << ".~lock.Rovere.xlsx#" << QByteArray(5000, 'x') << QString();
    QByteArray office(162, ' ');
    office[0] = 11;
    office.replace(1, 11, "Anna Bianch");
    office[54] = 11;
    office[55] = 0;
    const QString wide = QStringLiteral("Anna Biànch");
    for (int i = 0; i < wide.size(); ++i) {
        office[56 + 2 * i] = char(wide.at(i).unicode() & 0xFF);
        office[57 + 2 * i] = char(wide.at(i).unicode() >> 8);
    }
    QTest::newRow("Office, the UTF-16 name") << "~$Rovere.xlsx" << office << wide;
    QTest::newRow("Office, short form") << "~$talogo2027.xlsx" << office << wide;
    QTest::newRow("Office, only the 8-bit name") << "~$Rovere.xlsx" << QByteArray("\x05Marco") << "Marco";
    QByteArray mismatched = office;
    mismatched[54] = 40; // the UTF-16 copy's length disagrees: the 8-bit name is taken
    QTest::newRow("Office, UTF-16 length disagrees") << "~$Rovere.xlsx" << mismatched << "Anna Bianch";
    QTest::newRow("Office, length past the end") << "~$Rovere.xlsx" << QByteArray("\x20Marco") << QString();
    QTest::newRow("Office, length past 53") << "~$Rovere.xlsx" << QByteArray(200, '\xC8') << QString();
    QTest::newRow("Office, no name") << "~$Rovere.xlsx" << QByteArray(162, '\0') << QString();
    QTest::newRow("Office, a text line") << "~$Rovere.xlsx" << QByteArray("someone,host,2026\n") << QString();
}

void TestProjectFile::lockOwner()
{
    QFETCH(QString, lock);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, owner);
    QCOMPARE(WorkbookLock::lockOwnerFromBytes(lock, bytes), owner);
    // Read from the file, the same.
    QTemporaryDir dir;
    QFile file(dir.filePath(lock));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(WorkbookLock::lockOwner(file.fileName()), owner);
}

void TestProjectFile::lockOwnerOfAPipeIsNotWaitedFor()
{
    // A pipe under a lock file's name is not read (the read would wait for a writer).
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral(".~lock.Rovere.xlsx#"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(WorkbookLock::lockOwner(pipe), QString());
    QCOMPARE(WorkbookLock::presentLockFile(dir.filePath(QStringLiteral("Rovere.xlsx"))), QString());
}

void TestProjectFile::workbookLock()
{
    QFETCH(QString, workbook);
    QFETCH(QStringList, present);
    QFETCH(QString, lock);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(LineListFile::save(dir.filePath(workbook), {QStringLiteral("workbook")}));
    for (const QString &name : present) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkpath(name));
        else
            QVERIFY(LineListFile::save(dir.filePath(name), {QStringLiteral("owner")}));
    }
    QCOMPARE(WorkbookLock::presentLockFile(dir.filePath(workbook)), lock.isEmpty() ? QString() : dir.filePath(lock));
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
