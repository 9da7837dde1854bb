// Hostile and unlucky files: each fixture is generated here, small, and shows one
// way a file (or the disk under it) can try to crash, stall or mislead the engine.

#include "CellReference.h"
#include "HostileFiles.h"
#include "NumberFormat.h"
#include "ScratchFolder.h"
#include "ShardedTestMain.h"
#include "SheetTexts.h"
#include "Workbook.h"
#include "XlsOleFile.h"
#include "ZipPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace wb;

Q_DECLARE_METATYPE(wb::ErrorCode)

namespace {

const QString kFixtures = QStringLiteral(QUINDRO_WORKBOOK_FIXTURES);

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of a fixture that the test may change.
QString writableCopy(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!QFile::copy(kFixtures + u'/' + name, path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A file's modification time, to the nanosecond; and setting it back.
struct timespec modifiedOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return st.st_mtim;
}

bool setModified(const QString &path, struct timespec when)
{
    const struct timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct timespec earlier(struct timespec t)
{
    t.tv_sec -= 100;
    return t;
}

QByteArray numberRows(int rows, const QByteArray &style)
{
    QByteArray xml;
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" s=\"" + style
             + "\"><v>1.5</v></c></row>";
    return xml;
}

// A styles part whose cell style 1 uses the custom code (XML-escaped by the caller).
QByteArray stylesWithCode(const QByteArray &code)
{
    return "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"" + code + "\"/></numFmts>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"170\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
}

} // namespace

class TestWorkbookHostile : public QObject
{
    Q_OBJECT

private slots:
    void refusedFiles_data();
    void refusedFiles();
    void compoundDirectoryOfARealSizeStillOpens();
    void sheetPastTheCellLimitIsRefused();
    void xlsSheetPastTheCellLimitIsRefused();
    void longFormatCodeIsGeneral();
    void cellTextIsBounded();
    void largeStringTableCountIsChecked_data();
    void largeStringTableCountIsChecked();
    void fullDiskKeepsTheSystemsReason_data();
    void fullDiskKeepsTheSystemsReason();
    void saveRefusesReplacedFile_data();
    void saveRefusesReplacedFile();
    void saveWritesIntoTheBytesReadAtOpen();
    void saveThroughALinkKeepsTheLink();
    void wbdumpFailsOnATooLargeSheet();
    void saveIntoOddSheetKeepsTheEdit_data();
    void saveIntoOddSheetKeepsTheEdit();
    void failedSaveLeavesTheFileAndCanBeRetried_data();
    void failedSaveLeavesTheFileAndCanBeRetried();
    void saveCopiesOtherEntriesWhole_data();
    void saveCopiesOtherEntriesWhole();
    void saveIntoAZip64Package();
    void partOf4GbIsRefused();

    // Files other programs read differently, and the backup a save keeps.
    void readDifferentlyElsewhere_data();
    void readDifferentlyElsewhere();
    void backupRefusedWhenContentChanged();
    void backupTakesTheWorkbooksModeAndGroup();
    void backupReplacesTheNameNotWhatItNames_data();
    void backupReplacesTheNameNotWhatItNames();
    void backupInAReadOnlyFolderNamesTheFolder_data();
    void backupInAReadOnlyFolderNamesTheFolder();
    void largeFileIsReadWhole();
    void saveRemovesWhatAKilledSaveLeft_data();
    void saveRemovesWhatAKilledSaveLeft();
    void saveAfterBackupSeesAChangeInPlace_data();
    void saveAfterBackupSeesAChangeInPlace();

    // Memory bounded by what a sheet shows, not by what a file asks for.
    void smallFileAskingForGigabytes_data();
    void smallFileAskingForGigabytes();
    void longTextsAreCutAndSaidSo();
    void repeatedTextsAreHeldOnce_data();
    void repeatedTextsAreHeldOnce();
    void outOfMemoryIsSaidInWords();

    // Entries whose data does not match what the zip directory says of it.
    void entryFaultsAreFound_data();
    void entryFaultsAreFound();
};

void TestWorkbookHostile::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<wb::ErrorCode>("code");
    QTest::addColumn<QString>("message");

    // 40,000 entries in one sibling chain: the compound-file library would recurse
    // once per entry. Refused whatever the name says the file is.
    const QByteArray chain = HostileFiles::compoundChain(40000);
    QTest::newRow("directory chain .xls") << "chain.xls" << chain << ErrorCode::Damaged << "more than 4096 entries";
    QTest::newRow("directory chain .xlsx") << "chain.xlsx" << chain << ErrorCode::Damaged << "more than 4096 entries";
    // Few entries, but one chain deeper than any workbook's tree.
    QTest::newRow("deep directory") << "deep.xls" << HostileFiles::compoundChain(1500) << ErrorCode::Damaged
                                    << "more than 512 levels";

    const QByteArray sheet = HostileFiles::worksheet(numberRows(3, "0"));
    // Two sheets naming one part.
    QTest::newRow("sheets share a part")
        << "shared.xlsx"
        << HostileFiles::zip(HostileFiles::workbook({{"One", sheet}, {"Two", sheet}}, {},
                                                    {"worksheets/sheet1.xml", "worksheets/sheet1.xml"}))
        << ErrorCode::Damaged << "\"One\" and \"Two\" are stored in the same part";
    // Two central-directory entries sharing one local header (the second sheet's
    // part is the first one's bytes).
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook({{"One", sheet}, {"Two", sheet}});
    int first = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == "xl/worksheets/sheet1.xml")
            first = int(i);
    }
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const HostileFiles::Part &p) { return p.name == "xl/worksheets/sheet2.xml"; }),
                parts.end());
    QTest::newRow("zip entries share a header")
        << "aliased.xlsx" << HostileFiles::zip(parts, {{"xl/worksheets/sheet2.xml", first}}) << ErrorCode::Damaged
        << "zip entries overlap";
    // A sheet large enough to be unpacked by a thread of its own while it is
    // scanned in pieces, its data not what its CRC says, in small sheets too.
    for (int rows : {3, 80000}) {
        HostileFiles::ZipForm form;
        form.faulty = "xl/worksheets/sheet1.xml";
        form.crcFlip = 0x80;
        QTest::addRow("sheet of %d rows with a wrong CRC", rows)
            << "crc.xlsx" << HostileFiles::zip(HostileFiles::workbook({{"One", HostileFiles::worksheet(numberRows(rows, "0"))}}), {}, form)
            << ErrorCode::Damaged << "the part \"xl/worksheets/sheet1.xml\" cannot be unpacked (CRC error)";
    }
}

void TestWorkbookHostile::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(wb::ErrorCode, code);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    Workbook book;
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, code);
    QVERIFY2(error.message.contains(message), qPrintable(error.message));
    QVERIFY2(error.message.contains(name), qPrintable(error.message));
    QCOMPARE(book.sheetCount(), 1); // left empty
}

void TestWorkbookHostile::compoundDirectoryOfARealSizeStillOpens()
{
    // A compound file with a few dozen entries in a chain is looked at by the
    // library as before: it holds no workbook, and says so.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("few.xls"));
    QVERIFY(writeFile(path, HostileFiles::compoundChain(40)));
    Workbook book;
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, ErrorCode::NotAWorkbook);
    // Real compound files open: an .xls and an encrypted package.
    QVERIFY2(book.open(kFixtures + QStringLiteral("/../xls/plain.xls"), &error), qPrintable(error.message));
    book.setPasswordProvider([](QString *password) {
        *password = QStringLiteral("Secret-1");
        return true;
    });
    QVERIFY2(book.open(kFixtures + QStringLiteral("/encrypted_agile.xlsx"), &error), qPrintable(error.message));
}

void TestWorkbookHostile::sheetPastTheCellLimitIsRefused()
{
    // One cell more than the largest grid the program shows, in 1,025 rows of
    // empty cells: refused while it is read, with its name.
    QByteArray row = "<row>";
    for (int c = 0; c < 16384; ++c)
        row += "<c/>";
    row += "</row>";
    QByteArray rows;
    rows.reserve(row.size() * 1025);
    for (int r = 0; r < 1024; ++r)
        rows += row;
    rows += "<row><c/></row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xlsx"));
    QVERIFY(writeFile(path, HostileFiles::zip(HostileFiles::workbook(
                                {{"Small", HostileFiles::worksheet(numberRows(2, "0"))},
                                 {"Huge", HostileFiles::worksheet(rows)}}))));
    Workbook book;
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, ErrorCode::TooLarge);
    QVERIFY2(error.message.contains(QStringLiteral("sheet \"Huge\" holds more than 16,777,216 cells")),
             qPrintable(error.message));
}

void TestWorkbookHostile::xlsSheetPastTheCellLimitIsRefused()
{
    // An Excel 97-2003 sheet of empty cells, 256 to a record, one more than the
    // largest grid shown (the same cells over again: a file may repeat them).
    auto record = [](QByteArray &out, quint16 id, const QByteArray &body) {
        char head[4];
        qToLittleEndian(id, head);
        qToLittleEndian(quint16(body.size()), head + 2);
        out.append(head, 4);
        out += body;
    };
    auto u16 = [](quint32 v) {
        char b[2];
        qToLittleEndian(quint16(v), b);
        return QByteArray(b, 2);
    };
    auto u32 = [](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    };
    const QByteArray bof = u16(0x0600) + u16(0x0005) + QByteArray(12, '\0');
    QByteArray stream;
    record(stream, 0x0809, bof);
    const QByteArray name = "Many";
    const qsizetype sheetAt = stream.size() + 4; // offset field of the sheet entry
    record(stream, 0x0085, u32(0) + u16(0) + char(name.size()) + char(0) + name);
    record(stream, 0x000A, {});
    qToLittleEndian(quint32(stream.size()), stream.data() + sheetAt);
    record(stream, 0x0809, u16(0x0600) + u16(0x0010) + QByteArray(12, '\0'));
    QByteArray row = u16(0) + u16(0);
    for (int c = 0; c < 256; ++c)
        row += u16(0);
    row += u16(255);
    const qint64 records = kMaxSheetCells / 256 + 1;
    stream.reserve(stream.size() + records * (row.size() + 4) + 8);
    for (qint64 i = 0; i < records; ++i) {
        qToLittleEndian(quint16(i % 65536), row.data());
        record(stream, 0x00BE, row);
    }
    record(stream, 0x000A, {});
    QByteArray file;
    Error error;
    QVERIFY2(xls::XlsOleFile::replaceWorkbookStream(readFile(kFixtures + QStringLiteral("/../xls/plain.xls")),
                                                    QStringLiteral("Workbook"), stream, &file, &error),
             qPrintable(error.message));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.xls"));
    QVERIFY(writeFile(path, file));
    Workbook book;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, ErrorCode::TooLarge);
    QVERIFY2(error.message.contains(QStringLiteral("sheet \"Many\" holds more than 16,777,216 cells")),
             qPrintable(error.message));
}

void TestWorkbookHostile::longFormatCodeIsGeneral()
{
    // Past Excel's 255 characters a code is "General"; up to them it is honoured.
    const QByteArray pad(250, 'x');
    const QByteArray kept = "&quot;" + pad + "&quot;0.0";                 // 255 characters once read
    const QByteArray tooLong = "&quot;" + QByteArray(100000, 'x') + "&quot;0.0";
    QTemporaryDir dir;
    for (const auto &[code, expected] : {std::pair{kept, QString(QString::fromLatin1(pad) + QStringLiteral("1.5"))},
                                         std::pair{tooLong, QStringLiteral("1.5")}}) {
        const QString path = dir.filePath(QStringLiteral("format%1.xlsx").arg(code.size()));
        QVERIFY(writeFile(path, HostileFiles::zip(HostileFiles::workbook(
                                    {{"Data", HostileFiles::worksheet(numberRows(20000, "1"))}}, stylesWithCode(code)))));
        Workbook book;
        Error error;
        QVERIFY2(book.open(path, &error), qPrintable(error.message));
        SheetTexts texts;
        QVERIFY(book.fillTexts(1, texts, &error));
        QCOMPARE(texts.rowCount(), 20000);
        QCOMPARE(texts.text(0, 0).toString(), expected);
        QCOMPARE(texts.text(19999, 0).toString(), expected);
    }
    QCOMPARE(NumberFormat(QString(NumberFormat::kMaxCodeLength, u'0')).format(7), QString(255, u'0').chopped(1) + u'7');
    QCOMPARE(NumberFormat(QString(NumberFormat::kMaxCodeLength + 1, u'0')).format(7), QStringLiteral("7"));
}

void TestWorkbookHostile::cellTextIsBounded()
{
    // A text section repeating the text is cut at a cell's limit, however long
    // the text; so are literals.
    const NumberFormat repeat(QStringLiteral("0;0;0;") + QString(200, u'@'));
    const QString text(1000, u'y');
    const QString shown = repeat.formatText(text);
    QCOMPARE(shown.size(), NumberFormat::kMaxTextLength);
    QCOMPARE(shown, QString(NumberFormat::kMaxTextLength, u'y'));
    QCOMPARE(NumberFormat(QStringLiteral("@\"!\"")).formatText(QStringLiteral("short")), QStringLiteral("short!"));
}

void TestWorkbookHostile::largeStringTableCountIsChecked_data()
{
    QTest::addColumn<QByteArray>("countAttribute"); // on the table's root
    QTest::addColumn<int>("index");                 // of the shared string cell A1 refers to
    QTest::addColumn<QString>("message");           // empty: the file opens

    // The table holds 20,000 entries, enough to be read beside the sheet.
    QTest::newRow("true count") << QByteArray(" uniqueCount=\"20000\"") << 19999 << QString();
    QTest::newRow("count too small") << QByteArray(" uniqueCount=\"10\"") << 19999 << QString();
    QTest::newRow("count too large") << QByteArray(" uniqueCount=\"30000\"") << 19999 << QString();
    QTest::newRow("no count") << QByteArray() << 19999 << QString();
    QTest::newRow("count not a number") << QByteArray(" uniqueCount=\"2e4\"") << 19999 << QString();
    const QString past = QStringLiteral("cell A1 refers to shared string %1, but the table holds 20000");
    QTest::newRow("true count, index past the table") << QByteArray(" uniqueCount=\"20000\"") << 20000
                                                      << past.arg(20000);
    QTest::newRow("count too large, index past the table") << QByteArray(" uniqueCount=\"30000\"") << 25000
                                                           << past.arg(25000);
    QTest::newRow("count too small, index past the table") << QByteArray(" uniqueCount=\"10\"") << 20001
                                                           << past.arg(20001);
    QTest::newRow("no count, index past the table") << QByteArray() << 20000 << past.arg(20000);
}

void TestWorkbookHostile::largeStringTableCountIsChecked()
{
    QFETCH(QByteArray, countAttribute);
    QFETCH(int, index);
    QFETCH(QString, message);
    constexpr int entries = 20000;
    QByteArray table = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                       + countAttribute + ">";
    for (int i = 0; i < entries; ++i)
        table += "<si><t>entry " + QByteArray::number(i) + " of the table</t></si>";
    table += "</sst>";
    // The sheet's own texts (an error value, an inline string) follow the table's entries.
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + QByteArray::number(index)
                          + "</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c>"
                            "<c r=\"C1\" t=\"inlineStr\"><is><t>own</t></is></c></row>"
                            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>";
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook({{"One", HostileFiles::worksheet(rows)}});
    HostileFiles::addSharedStrings(parts, table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.xlsx"));
    QVERIFY(HostileFiles::write(path, parts));

    Workbook book;
    Error error;
    const bool opened = book.open(path, &error);
    if (!message.isEmpty()) {
        QVERIFY(!opened);
        QCOMPARE(error.code, ErrorCode::Damaged);
        QVERIFY2(error.message.contains(message), qPrintable(error.message));
        return;
    }
    QVERIFY2(opened, qPrintable(error.message));
    QCOMPARE(book.cellText(1, 1, 1), QStringLiteral("entry %1 of the table").arg(index));
    QCOMPARE(book.cellText(1, 1, 2), QStringLiteral("#N/A"));
    QCOMPARE(book.cellText(1, 1, 3), QStringLiteral("own"));
    QCOMPARE(book.cellText(1, 2, 1), QStringLiteral("entry 0 of the table"));
}

void TestWorkbookHostile::fullDiskKeepsTheSystemsReason_data()
{
    QTest::addColumn<bool>("fullDisk"); // else: a file size limit
    QTest::newRow("no space left") << true;
    QTest::newRow("file size limit") << false;
}

void TestWorkbookHostile::fullDiskKeepsTheSystemsReason()
{
    QFETCH(bool, fullDisk);
    QTemporaryDir dir;
    QString folder = dir.path();
    std::optional<ScratchFolder> small;
    if (fullDisk) {
        // A small file system of its own, filled up once the workbook is open.
        if (!ScratchFolder::asRoot())
            QSKIP("only root may mount a small file system of the test's own");
        small.emplace();
        QVERIFY2(small->ready(), qPrintable(small->problem()));
        folder = small->path();
    }
    const QString path = QDir(folder).filePath(QStringLiteral("edit.xlsx"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/edit.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = readFile(path);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("edited")));
    bool saved = false;
    if (fullDisk) {
        // Leave less room than the saved file needs.
        const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
        QFile f(filler);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (f.write(block) == block.size() && f.flush()) {
        }
        f.close();
        QVERIFY(f.resize(QFileInfo(filler).size() - before.size() / 2));
        saved = book.save(&error);
    } else {
        struct rlimit old;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = rlim_t(before.size() / 2);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = book.save(&error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    QVERIFY(!saved);
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    const QString reason = fullDisk ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    QVERIFY2(error.message.contains(reason), qPrintable(error.message));
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), fullDisk ? 2 : 1); // no temporary file left
    QVERIFY(book.isModified());
}

void TestWorkbookHostile::saveRefusesReplacedFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("link to a file of the same size and time") << "link" << "replaced by a link";
    QTest::newRow("other file of the same size and time") << "replace" << "changed or replaced";
    QTest::newRow("removed") << "remove" << "removed or renamed";
    QTest::newRow("grown") << "append" << "changed or replaced";
}

void TestWorkbookHostile::saveRefusesReplacedFile()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    // Another file with the same size and time as the workbook.
    const QString other = dir.filePath(QStringLiteral("other.bin"));
    QByteArray otherBytes = readFile(path);
    otherBytes.fill('o');
    QVERIFY(writeFile(other, otherBytes));
    const struct timespec when = earlier(modifiedOf(path));
    QVERIFY(setModified(path, when));
    QVERIFY(setModified(other, when));

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.checkFileUnchanged(&error));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    if (how == QLatin1String("link")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(other, path));
    } else if (how == QLatin1String("replace")) {
        const QString moved = dir.filePath(QStringLiteral("moved.bin"));
        QVERIFY(QFile::copy(other, moved));
        QVERIFY(setModified(moved, when));
        QVERIFY(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(path).constData()) == 0);
    } else if (how == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
    }
    const QByteArray onDisk = readFile(path);
    QVERIFY(!book.checkFileUnchanged(&error));
    QVERIFY2(error.message.contains(message), qPrintable(error.message));
    error = {};
    QVERIFY(!book.save(&error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(message), qPrintable(error.message));
    QVERIFY2(error.message.contains(QStringLiteral("edit.xlsx")), qPrintable(error.message));
    // Nothing was written, through the link or in place.
    QCOMPARE(readFile(other), otherBytes);
    QCOMPARE(readFile(path), onDisk);
    QVERIFY(book.isModified());
}

void TestWorkbookHostile::saveWritesIntoTheBytesReadAtOpen()
{
    // The file is changed in place after the open, keeping its file, size and
    // time: nothing but its content tells. The edits are never written into that
    // content: the save is refused and the other program's change stays.
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    const struct timespec when = earlier(modifiedOf(path));
    QVERIFY(setModified(path, when));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    // First a save on an unchanged file, then a change after it: the check holds
    // for what the last save wrote.
    QVERIFY2(book.save(&error), qPrintable(error.message));
    const struct timespec saved = modifiedOf(path);
    QVERIFY(book.setCellFromText(3, 1, QStringLiteral("again")));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray garbage(int(f.size() / 2), '\x55');
        QVERIFY(f.seek(f.size() / 4));
        QCOMPARE(f.write(garbage), qint64(garbage.size()));
    }
    QVERIFY(setModified(path, saved));
    const QByteArray changed = readFile(path);
    QVERIFY(book.checkFileUnchanged(&error)); // the same file, size and time
    QVERIFY(!book.save(&error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(QStringLiteral("was changed by another program")), qPrintable(error.message));
    QCOMPARE(readFile(path), changed);
    QVERIFY(book.isModified());
}

void TestWorkbookHostile::saveThroughALinkKeepsTheLink()
{
    // A workbook opened through a link (as it was when opened) is saved into the
    // file the link names; the link stays.
    QTemporaryDir dir;
    const QString target = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!target.isEmpty());
    const QString link = dir.filePath(QStringLiteral("link.xlsx"));
    QVERIFY(QFile::link(target, link));
    Workbook book;
    Error error;
    QVERIFY2(book.open(link, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("through")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QVERIFY(QFileInfo(link).isSymLink());
    Workbook again;
    QVERIFY2(again.open(target, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("through"));
    QVERIFY(book.checkFileUnchanged(&error));
}

void TestWorkbookHostile::wbdumpFailsOnATooLargeSheet()
{
    // Two cells, far apart: a grid of 2,000 x 16,384 cells, too large to show.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    QVERIFY(writeFile(path, HostileFiles::zip(HostileFiles::workbook(
                                {{"Wide", HostileFiles::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                                  "<row r=\"2000\"><c r=\"XFD2000\"><v>2</v></c></row>")}}))));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    SheetTexts texts;
    QVERIFY(!book.fillTexts(1, texts, &error));
    QCOMPARE(error.code, ErrorCode::TooLarge);
    QProcess dump;
    dump.start(QStringLiteral(QUINDRO_WBDUMP), {path});
    QVERIFY(dump.waitForFinished(60000));
    QCOMPARE(dump.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dump.exitCode(), 1);
    const QString stderrText = QString::fromUtf8(dump.readAllStandardError());
    QVERIFY2(stderrText.contains(QStringLiteral("The sheet \"Wide\" is too large to show: 2000 rows by 16384 columns")),
             qPrintable(stderrText));
}

void TestWorkbookHostile::saveIntoOddSheetKeepsTheEdit_data()
{
    // Sheets whose rows or cells are not in the order the format asks for, which
    // the reader still takes (the last of a position wins). An edit saved into them
    // shows when the file is read again and every other cell keeps its value; where
    // the edit cannot be put in its place the save is refused, the file left alone.
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QString>("cell"); // the edited cell
    QTest::addColumn<QStringList>("expected"); // "A1=text" after the save; "A1=" empty; none: refused

    QTest::newRow("rows out of order")
        << QByteArray("<row r=\"5\"><c r=\"A5\"><v>5</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")
        << "A3" << QStringList();
    QTest::newRow("a row given twice")
        << QByteArray("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"2\"><c r=\"B2\"><v>2</v></c></row>")
        << "B2" << QStringList();
    QTest::newRow("a cell given twice")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>3</v></c></row>")
        << "A1" << QStringList();
    QTest::newRow("cells of a row out of order")
        << QByteArray("<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>")
        << "A1" << QStringList();
    QTest::newRow("new cell before cells out of order")
        << QByteArray("<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>")
        << "B1" << QStringList();
    QTest::newRow("rows without numbers, cells with references")
        << QByteArray("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"A3\"><v>3</v></c></row>"
                      "<row><c r=\"A4\"><v>4</v></c></row>")
        << "A3" << QStringList{"A1=1", "A2=", "A3=edited", "A4=4"};
    QTest::newRow("new row among rows without numbers")
        << QByteArray("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"A3\"><v>3</v></c></row>"
                      "<row><c r=\"A4\"><v>4</v></c></row>")
        << "A2" << QStringList{"A1=1", "A2=edited", "A3=3", "A4=4"};
    QTest::newRow("a cell naming another row than its own")
        << QByteArray("<row r=\"1\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")
        << "A2" << QStringList();
    QTest::newRow("a cell between rows")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><c r=\"B1\"><v>2</v></c>")
        << "B1" << QStringList();
    QTest::newRow("empty rows out of order")
        << QByteArray("<row r=\"9\"/><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>") << "A5" << QStringList();
    QTest::newRow("rows out of order far from the edit")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"8\"><c r=\"A8\"><v>8</v></c></row>"
                      "<row r=\"7\"><c r=\"A7\"><v>7</v></c></row>")
        << "A1" << QStringList();
    QTest::newRow("rows and cells without numbers")
        << QByteArray("<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row><row><c><v>4</v></c></row>")
        << "B2" << QStringList{"A1=1", "B1=2", "A2=3", "B2=edited", "A3=4"};
    // Rows the writer copies without an edit, holding markup that looks like the
    // end of the row and a new one: the edit goes into the real row.
    QTest::newRow("row end in a comment of a row")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><!-- </row><row r=\"3\"><c r=\"A3\"><v>0</v></c></row> -->"
                      "</row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")
        << "A3" << QStringList{"A1=1", "A3=edited"};
    QTest::newRow("row end in CDATA of a row")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v><![CDATA[</row><row r=\"3\"><c r=\"A3\"><v>0</v></c></row>]]>"
                      "</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")
        << "A3" << QStringList{"A1=</row><row r=\"3\"><c r=\"A3\"><v>0</v></c></row>", "A3=edited"};
    QTest::newRow("row end in a processing instruction of a row")
        << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><?keep </row><row r=\"3\"><c r=\"A3\"><v>0</v></c></row>?>"
                      "</row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")
        << "A3" << QStringList{"A1=1", "A3=edited"};
}

void TestWorkbookHostile::saveIntoOddSheetKeepsTheEdit()
{
    QFETCH(QByteArray, rows);
    QFETCH(QString, cell);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.xlsx"));
    QVERIFY(HostileFiles::write(path, HostileFiles::workbook({{"Odd", HostileFiles::worksheet(rows)}})));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    int row = 0, col = 0;
    QCOMPARE(CellReference::parse(cell.toStdString(), &row, &col), CellReference::Ok);
    if (expected.isEmpty()) {
        // Where an edit cannot be put in its place it is refused as it is typed,
        // with the reason a save would give: no save fails for it.
        QVERIFY(!book.setCellFromText(row, col, QStringLiteral("edited"), &error));
        QCOMPARE(error.code, ErrorCode::WriteFailed);
        QVERIFY2(error.message.contains(QStringLiteral("not stored in row and column order")), qPrintable(error.message));
        QVERIFY(!book.isModified());
        return;
    }
    QVERIFY(book.setCellFromText(row, col, QStringLiteral("edited")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QVERIFY(again.data().sheets[0].inFileOrder); // and can be saved into again
    for (const QString &e : expected) {
        const QStringList kv{e.section(u'=', 0, 0), e.section(u'=', 1)}; // the text may hold a '='
        QCOMPARE(CellReference::parse(kv[0].toStdString(), &row, &col), CellReference::Ok);
        QVERIFY2(again.cellText(1, row, col) == kv[1],
                 qPrintable(QStringLiteral("%1 shows \"%2\", not \"%3\"").arg(kv[0], again.cellText(1, row, col), kv[1])));
    }
}

void TestWorkbookHostile::failedSaveLeavesTheFileAndCanBeRetried_data()
{
    QTest::addColumn<QString>("file");     // under the fixtures
    QTest::addColumn<QString>("password"); // empty: none asked
    QTest::addColumn<QString>("how");      // what stands in the way of the first save
    const QList<std::pair<QString, QString>> files = {{"edit.xlsx", ""},
                                                      {"encrypted_agile.xlsx", "Secret-1"},
                                                      {"encrypted_standard.xlsx", "Secret-1"},
                                                      {"../xls/plain.xls", ""},
                                                      {"../xls/encrypted_rc4.xls", "secret"}};
    for (const auto &[file, password] : files) {
        for (const QString how : {"read-only folder", "file size limit"})
            QTest::addRow("%s, %s", qPrintable(QFileInfo(file).fileName()), qPrintable(how)) << file << password << how;
    }
}

void TestWorkbookHostile::failedSaveLeavesTheFileAndCanBeRetried()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, how);
    ScratchFolder scratch;
    QVERIFY2(scratch.ready(), qPrintable(scratch.problem()));
    const bool root = ScratchFolder::asRoot();
    const QString folder = scratch.path();
    const QString path = QDir(folder).filePath(QFileInfo(file).fileName());
    QVERIFY(QFile::copy(kFixtures + u'/' + file, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QByteArray before = readFile(path);
    Workbook book;
    book.setPasswordProvider([password](QString *p) {
        *p = password;
        return !password.isEmpty();
    });
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("first try")));

    bool saved;
    QString reason;
    if (how == QLatin1String("read-only folder")) {
        QVERIFY(scratch.refuseWrites(true));
        saved = book.save(&error);
        reason = root ? QStringLiteral("not writable") : QStringLiteral("Permission denied");
        QVERIFY(scratch.refuseWrites(false));
    } else {
        struct rlimit old;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = rlim_t(before.size() / 2);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = book.save(&error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        reason = QStringLiteral("File too large");
    }
    QVERIFY(!saved);
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(reason), qPrintable(error.message));
    QVERIFY2(!error.message.contains(QStringLiteral("Unknown error")), qPrintable(error.message));
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    QVERIFY(book.isModified());

    // Once the way is free, the same edits are saved, with one more.
    QVERIFY(book.setCellFromText(3, 1, QStringLiteral("second try")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QVERIFY(!book.isModified());
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    Workbook again;
    again.setPasswordProvider([password](QString *p) {
        *p = password;
        return !password.isEmpty();
    });
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.isEncrypted(), book.isEncrypted());
    QCOMPARE(again.cellText(book.activeSheet(), 2, 1), QStringLiteral("first try"));
    QCOMPARE(again.cellText(book.activeSheet(), 3, 1), QStringLiteral("second try"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

void TestWorkbookHostile::saveCopiesOtherEntriesWhole_data()
{
    QTest::addColumn<int>("descriptor");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QByteArray>("comment");
    QTest::newRow("plain") << int(HostileFiles::ZipForm::NoDescriptor) << QByteArray() << QByteArray();
    QTest::newRow("data descriptors") << int(HostileFiles::ZipForm::SignedDescriptor) << QByteArray() << QByteArray();
    QTest::newRow("data descriptors without signature")
        << int(HostileFiles::ZipForm::UnsignedDescriptor) << QByteArray() << QByteArray();
    // What a writer streaming to a pipe writes: the ZIP64 field in each local
    // header and 8-byte sizes in the descriptor, though every entry is small.
    QTest::newRow("ZIP64 data descriptors") << int(HostileFiles::ZipForm::Zip64Descriptor) << QByteArray() << QByteArray();
    // An extended-timestamp field, and an archive comment.
    QTest::newRow("extra fields and a comment") << int(HostileFiles::ZipForm::NoDescriptor)
                                                << QByteArray("UT\x05\x00\x03\x10\x20\x30\x40", 9)
                                                << QByteArray("made by hand");
}

void TestWorkbookHostile::saveCopiesOtherEntriesWhole()
{
    // Every entry that holds no edit keeps each of its bytes: local header, data
    // and data descriptor, whatever form the writer of the file chose.
    QFETCH(int, descriptor);
    QFETCH(QByteArray, extra);
    QFETCH(QByteArray, comment);
    HostileFiles::ZipForm form;
    form.descriptor = HostileFiles::ZipForm::Descriptor(descriptor);
    form.extra = extra;
    form.comment = comment;
    const QByteArray rows = numberRows(5, "0");
    const QByteArray original = HostileFiles::zip(
        HostileFiles::workbook({{"One", HostileFiles::worksheet(rows)}, {"Two", HostileFiles::worksheet(rows)}}), {}, form);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("form.xlsx"));
    QVERIFY(writeFile(path, original));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setActiveSheet(1));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("7")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    const QByteArray saved = readFile(path);

    // Each entry's bytes from its local header to the next entry (or the directory).
    auto entries = [](const QByteArray &zip) {
        std::map<QByteArray, QByteArray> out;
        const qint64 end = zip.lastIndexOf(QByteArray("PK\5\6", 4));
        const quint32 directory = qFromLittleEndian<quint32>(zip.constData() + end + 16);
        std::vector<std::pair<quint32, QByteArray>> starts;
        for (qint64 at = directory; at + 46 <= end && zip.mid(at, 4) == QByteArray("PK\1\2", 4);) {
            const quint16 name = qFromLittleEndian<quint16>(zip.constData() + at + 28);
            const quint16 more = qFromLittleEndian<quint16>(zip.constData() + at + 30);
            const quint16 note = qFromLittleEndian<quint16>(zip.constData() + at + 32);
            starts.emplace_back(qFromLittleEndian<quint32>(zip.constData() + at + 42), zip.mid(at + 46, name));
            at += 46 + name + more + note;
        }
        std::sort(starts.begin(), starts.end());
        for (size_t i = 0; i < starts.size(); ++i) {
            const quint32 next = i + 1 < starts.size() ? starts[i + 1].first : directory;
            out[starts[i].second] = zip.mid(starts[i].first, next - starts[i].first);
        }
        return out;
    };
    const auto before = entries(original);
    const auto after = entries(saved);
    QCOMPARE(after.size(), before.size());
    for (const auto &[name, bytes] : before) {
        if (name == "xl/worksheets/sheet1.xml" || name == "xl/workbook.xml")
            continue;
        QVERIFY2(after.count(name) && after.at(name) == bytes, name.constData());
    }
    QVERIFY(saved.endsWith(comment));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("7"));
    QCOMPARE(again.cellText(2, 2, 1), QStringLiteral("1.5"));
}

void TestWorkbookHostile::saveIntoAZip64Package()
{
    // A package whose directory is found through a ZIP64 end record is rebuilt by
    // the zip library: every part keeps its content, the edit goes in.
    HostileFiles::ZipForm form;
    form.zip64End = true;
    form.descriptor = HostileFiles::ZipForm::SignedDescriptor;
    const QByteArray original = HostileFiles::zip(
        HostileFiles::workbook({{"One", HostileFiles::worksheet(numberRows(5, "0"))}, {"Two", HostileFiles::worksheet(numberRows(3, "0"))}}),
        {}, form);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zip64.xlsx"));
    QVERIFY(writeFile(path, original));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setActiveSheet(1));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("zip64")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    Workbook again;
    QVERIFY2(again.open(path, &error), qPrintable(error.message));
    QCOMPARE(again.cellText(1, 2, 1), QStringLiteral("zip64"));
    QCOMPARE(again.cellText(1, 5, 1), QStringLiteral("1.5"));
    QCOMPARE(again.cellText(2, 3, 1), QStringLiteral("1.5"));
    ZipPackage before, after;
    const QByteArray saved = readFile(path);
    QVERIFY(before.open(original, &error));
    QVERIFY2(after.open(saved, &error), qPrintable(error.message));
    QStringList names = before.partNames();
    QStringList savedNames = after.partNames();
    names.sort();
    savedNames.sort();
    QCOMPARE(savedNames, names);
    for (const QString &name : names) {
        if (name == QLatin1String("xl/worksheets/sheet1.xml") || name == QLatin1String("xl/workbook.xml"))
            continue;
        QByteArray a, b;
        QVERIFY(before.read(name, &a, &error));
        QVERIFY2(after.read(name, &b, &error), qPrintable(name));
        QVERIFY2(a == b, qPrintable(name));
    }
}

void TestWorkbookHostile::partOf4GbIsRefused()
{
    // A part that would unpack to 4 GB or more needs ZIP64 sizes, which the
    // package writer does not write: it says so instead of cutting the sizes.
    const QByteArray package = HostileFiles::zip(HostileFiles::workbook({{"One", HostileFiles::worksheet(numberRows(2, "0"))}}));
    ZipPackage::Deflated huge;
    huge.data = QByteArray("\x03\x00", 2); // an empty deflate stream stands in for the data
    huge.size = qint64(5) << 30;
    for (const char *name : {"xl/worksheets/sheet1.xml", "xl/new.xml"}) {
        QByteArray out;
        Error error;
        QVERIFY(!ZipPackage::rewrite(package, {}, {{QString::fromLatin1(name), huge}}, {}, &out, &error));
        QCOMPARE(error.code, ErrorCode::WriteFailed);
        QVERIFY2(error.message.contains(QStringLiteral("4 GB")), qPrintable(error.message));
        QVERIFY(out.isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Memory bounded by what a sheet shows, not by what a file asks for.

namespace {

// A workbook package of the sheets (name, rows XML), with a shared string table
// of the texts (when any) and a styles part (when given).
QByteArray bookWithStrings(const std::vector<std::pair<QByteArray, QByteArray>> &sheets, const QList<QByteArray> &shared,
                           const QByteArray &styles = {})
{
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    for (const auto &[name, rows] : sheets)
        parts.emplace_back(name, HostileFiles::worksheet(rows));
    std::vector<HostileFiles::Part> package = HostileFiles::workbook(parts, styles);
    if (!shared.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (const QByteArray &text : shared)
            sst += "<si><t>" + text + "</t></si>";
        sst += "</sst>";
        HostileFiles::addSharedStrings(package, sst);
    }
    return HostileFiles::zip(package);
}

// Rows of `columns` cells each, every cell the same XML.
QByteArray sameCells(int rows, int columns, const QByteArray &cell)
{
    QByteArray xml;
    xml.reserve(qsizetype(rows) * (columns * cell.size() + 24));
    for (int r = 1; r <= rows; ++r) {
        xml += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < columns; ++c)
            xml += cell;
        xml += "</row>";
    }
    return xml;
}

// 60,000 sheets, each in a part of its own holding one cell: every part is read
// through a zip stream of its own. Built here directly, as a package of this many
// parts is beyond what the generic helper is made for.
QByteArray manySheets(int count)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray list;
    std::vector<HostileFiles::Part> parts;
    parts.push_back({"[Content_Types].xml",
                     "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"});
    parts.push_back({"_rels/.rels",
                     "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    const QByteArray sheet = HostileFiles::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/s" + n + ".xml\"/>";
        list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        parts.push_back({"xl/worksheets/s" + n + ".xml", sheet});
    }
    parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    parts.push_back({"xl/workbook.xml",
                     "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"" + rel + "\"><sheets>" + list + "</sheets></workbook>"});
    return HostileFiles::zip(parts);
}

// A 255-character number format: a literal and a number.
QByteArray longFormatStyles()
{
    return stylesWithCode("&quot;" + QByteArray(250, 'x') + "&quot;0.0");
}

struct DumpResult
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString errors;
};

// wbdump on path with `addressSpace` bytes of address space, as `prlimit --as`
// gives it; what it prints is thrown away.
DumpResult dumpWithin(const QString &path, quint64 addressSpace)
{
    QProcess dump;
    dump.setStandardOutputFile(QProcess::nullDevice());
    dump.setChildProcessModifier([addressSpace] {
        const struct rlimit limit = {rlim_t(addressSpace), rlim_t(addressSpace)};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    dump.start(QStringLiteral(QUINDRO_WBDUMP), {path});
    DumpResult result;
    if (!dump.waitForFinished(120000)) {
        dump.kill();
        dump.waitForFinished();
        result.errors = QStringLiteral("(wbdump did not finish)");
        return result;
    }
    result.status = dump.exitStatus();
    result.exitCode = dump.exitCode();
    result.errors = QString::fromUtf8(dump.readAllStandardError());
    return result;
}

constexpr quint64 k2GiB = quint64(2) << 30;

} // namespace

void TestWorkbookHostile::smallFileAskingForGigabytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on wbdump's error output

    const QByteArray longText(kMaxCellText, 'L');
    // 163,840 cells showing one text of the most a cell holds: 5.4 billion
    // characters to show, past what a sheet may show even when held once.
    QTest::newRow("one long text in 163,840 cells")
        << bookWithStrings({{"Long", sameCells(10240, 16, "<c t=\"s\"><v>0</v></c>")}}, {longText}) << 1
        << "The sheet \"Long\" is too large to show";
    // 64 cells showing one text of 60 MB: held as the 32,767 characters a cell
    // holds, and said so.
    QTest::newRow("a text of 60 MB in 64 cells")
        << bookWithStrings({{"Huge", sameCells(8, 8, "<c t=\"s\"><v>0</v></c>")}}, {QByteArray(60 << 20, 'H')}) << 0
        << "note: One text of the file is longer than the 32,767 characters a cell holds";
    // A 255-character format on 1,638,400 cells of one value: one text, shown by
    // every cell.
    QTest::newRow("a long format on 1,638,400 cells")
        << bookWithStrings({{"Format", sameCells(102400, 16, "<c s=\"1\"><v>1.5</v></c>")}}, {}, longFormatStyles())
        << 0 << "";
    // 60,000 sheets in parts of their own: a part's zip stream goes once it is read.
    QTest::newRow("60,000 sheets on parts of their own") << manySheets(60000) << 0 << "";
}

void TestWorkbookHostile::smallFileAskingForGigabytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QVERIFY2(bytes.size() < (20 << 20), "the fixture is a small file");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("asking.xlsx"));
    QVERIFY(writeFile(path, bytes));
    const DumpResult result = dumpWithin(path, k2GiB);
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.errors));
    QVERIFY2(result.errors.contains(says), qPrintable(result.errors));
    QVERIFY2(!result.errors.contains(QStringLiteral("bad_alloc")), qPrintable(result.errors));
}

void TestWorkbookHostile::longTextsAreCutAndSaidSo()
{
    // Texts past a cell's 32,767 characters, from the shared string table, an
    // inline string and a formula's text result, are held as a spreadsheet holds
    // them; one of exactly that length is kept whole. A surrogate pair is not split.
    const QByteArray over(kMaxCellText + 10, 's');
    const QByteArray exact(kMaxCellText, 'e');
    const QByteArray pairAtEdge = QByteArray(kMaxCellText - 1, 'p') + "\xF0\x9F\x98\x80" + "tail";
    const QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                            "<c r=\"C1\" t=\"inlineStr\"><is><t>" + QByteArray(100000, 'i') + "</t></is></c>"
                            "<c r=\"D1\" t=\"str\"><f>REPT(\"f\",40000)</f><v>" + QByteArray(40000, 'f') + "</v></c>"
                            "<c r=\"E1\" t=\"s\"><v>2</v></c></row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    QVERIFY(writeFile(path, bookWithStrings({{"Texts", rows}}, {over, exact, pairAtEdge})));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(1, 1), QString(kMaxCellText, u's'));
    QCOMPARE(book.cellText(1, 2), QString::fromLatin1(exact));
    QCOMPARE(book.cellText(1, 3), QString(kMaxCellText, u'i'));
    QCOMPARE(book.cellText(1, 4), QString(kMaxCellText, u'f'));
    QCOMPARE(book.cellText(1, 5), QString(kMaxCellText - 1, u'p'));
    QCOMPARE(book.note(),
             QStringLiteral("4 texts of the file are longer than the 32,767 characters a cell holds: they are shown "
                            "cut to that length."));
    // A file without such texts has nothing to say.
    Workbook plain;
    QVERIFY(plain.open(kFixtures + QStringLiteral("/handmade.xlsx"), &error));
    QVERIFY(plain.note().isEmpty());
}

void TestWorkbookHostile::repeatedTextsAreHeldOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("rows");

    const QByteArray text(kMaxCellText, 'R');
    // Few cells are rendered by one thread, many by several: both share (20,000
    // cells of the long text show 655 million characters, within what a sheet may).
    for (int rows : {100, 5000}) {
        QTest::addRow("one shared text, %d rows", rows)
            << bookWithStrings({{"S", sameCells(rows, 4, "<c t=\"s\"><v>0</v></c>")}}, {text}) << QString::fromLatin1(text)
            << QString::fromLatin1(text) << rows;
        QTest::addRow("one long format, %d rows", rows)
            << bookWithStrings({{"S", sameCells(rows, 4, "<c s=\"1\"><v>1.5</v></c>")}}, {}, longFormatStyles())
            << QString(250, u'x') + QStringLiteral("1.5") << QString(250, u'x') + QStringLiteral("1.5") << rows;
    }
    // Long texts that differ between cells are each held: the last cells differ
    // from the first.
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>" + QByteArray::number(r % 3) + "</v></c></row>";
    QTest::newRow("three long texts, alternating")
        << bookWithStrings({{"S", rows}}, {QByteArray(40, 'a'), QByteArray(40, 'b'), QByteArray(40, 'c')})
        << QString(40, u'b') << QString(40, u'c') << 20000;
}

void TestWorkbookHostile::repeatedTextsAreHeldOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("repeated.xlsx"));
    QVERIFY(writeFile(path, bytes));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    SheetTexts texts;
    QVERIFY2(book.fillTexts(1, texts, &error), qPrintable(error.message));
    QCOMPARE(texts.rowCount(), rows);
    QCOMPARE(texts.text(0, 0).toString(), first);
    QCOMPARE(texts.text(rows - 1, texts.columnCount() - 1).toString(), last);
    qint64 shown = 0;
    for (int r = 0; r < texts.rowCount(); ++r) {
        for (int c = 0; c < texts.columnCount(); ++c)
            shown += texts.text(r, c).size();
    }
    // Each distinct text is held a few times at most (once per rendering thread),
    // not once per cell.
    QVERIFY2(texts.characters().size() <= 8 * (3 * 40 + kMaxCellText), qPrintable(QString::number(texts.characters().size())));
    QVERIFY(shown >= qint64(rows) * first.size());
}

void TestWorkbookHostile::outOfMemoryIsSaidInWords()
{
    // Memory that runs out while a workbook is read gives the program's message,
    // not an abort or the name of an exception. The limit: the least address space
    // (to 8 MB) in which wbdump opens a one-cell workbook, and 48 MB more, far
    // less than the 60 MB of texts (120 MB once read) a table of 3,000 texts
    // keeps. (One text of 60 MB no longer does: it is read as a stream.)
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.xlsx"));
    QVERIFY(writeFile(small, HostileFiles::zip(HostileFiles::workbook({{"One", HostileFiles::worksheet(numberRows(1, "0"))}}))));
    quint64 fails = quint64(16) << 20;
    quint64 opens = k2GiB;
    QCOMPARE(dumpWithin(small, opens).exitCode, 0);
    while (opens - fails > (quint64(8) << 20)) {
        const quint64 middle = (fails + opens) / 2;
        (dumpWithin(small, middle).exitCode == 0 ? opens : fails) = middle;
    }
    const QString path = dir.filePath(QStringLiteral("huge.xlsx"));
    QList<QByteArray> texts;
    for (int i = 0; i < 3000; ++i)
        texts << QByteArray(20000, char('A' + i % 26)) + QByteArray::number(i);
    QVERIFY(writeFile(path, bookWithStrings({{"Huge", sameCells(8, 8, "<c t=\"s\"><v>0</v></c>")}}, texts)));
    const DumpResult result = dumpWithin(path, opens + (quint64(48) << 20));
    QCOMPARE(result.status, QProcess::NormalExit);
    QVERIFY2(result.exitCode == 1, qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QStringLiteral("There is not enough memory to open the file \"huge.xlsx\".")),
             qPrintable(result.errors));
    QVERIFY2(!result.errors.contains(QStringLiteral("bad_alloc")), qPrintable(result.errors));
}

// ---- Entries whose data does not match what the zip directory says of it ----

void TestWorkbookHostile::entryFaultsAreFound_data()
{
    QTest::addColumn<QByteArray>("content");   // of the part "part.xml"
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QString>("fault");        // empty: the part reads as content

    // Some 800 KB: the packed data comes in many reads, the unpacked in many more.
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r * 7) + "</v></c></row>";
    auto package = [](const QByteArray &content, HostileFiles::ZipForm form) {
        return HostileFiles::zip({{"part.xml", content}}, {}, form);
    };
    auto form = [](auto change) {
        HostileFiles::ZipForm f;
        change(f);
        return f;
    };
    const QString crc = QStringLiteral("the part \"part.xml\" cannot be unpacked (CRC error)");
    QTest::newRow("deflated") << rows << package(rows, {}) << QString();
    QTest::newRow("stored") << rows << package(rows, form([](auto &f) { f.stored = true; })) << QString();
    // Bytes that do not compress: deflate keeps them in stored blocks.
    QByteArray noise(300000, '\0');
    quint32 seed = 12345;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    QTest::newRow("deflated, incompressible") << noise << package(noise, {}) << QString();
    // The deflate stream of nothing: one empty fixed-code block.
    const QByteArray emptyStream = QByteArray::fromHex("0300");
    QTest::newRow("deflated, empty") << QByteArray() << package({}, form([&](auto &f) { f.packed = emptyStream; }))
                                     << QString();
    // An entry without any data unpacks to nothing, whatever its CRC says (as
    // libzip reads it).
    QTest::newRow("no data") << QByteArray() << package({}, {}) << QString();
    QTest::newRow("no data, wrong CRC") << QByteArray() << package({}, form([](auto &f) { f.crcFlip = 1; })) << QString();
    QTest::newRow("stored, empty") << QByteArray() << package({}, form([](auto &f) { f.stored = true; })) << QString();

    QTest::newRow("wrong CRC") << rows << package(rows, form([](auto &f) { f.crcFlip = 0x10000; })) << crc;
    QTest::newRow("stored, wrong CRC") << rows << package(rows, form([](auto &f) {
        f.stored = true;
        f.crcFlip = 1;
    })) << crc;
    QTest::newRow("empty, wrong CRC") << QByteArray() << package({}, form([&](auto &f) {
        f.packed = emptyStream;
        f.crcFlip = 1;
    })) << crc;
    // Data that ends before its stream does: the CRC of what came out tells.
    QTest::newRow("deflate data cut short") << rows << package(rows, form([](auto &f) { f.cut = 40; })) << crc;
    // Cut in the last block's end code only: every byte came out, as the CRC shows.
    QTest::newRow("deflate data without its last byte")
        << rows << package(rows, form([](auto &f) { f.cut = 1; })) << QString();
    QTest::newRow("not deflate data") << rows << package(rows, form([](auto &f) { f.packed = QByteArray(4000, '\xFF'); }))
                                      << QStringLiteral("the part \"part.xml\" cannot be unpacked (zlib error: data error)");
    // Data deflated against a preset dictionary: its first match reaches back
    // past the start of the data.
    QTest::newRow("reference before the start")
        << rows << package(rows, form([](auto &f) { f.packed = QByteArray::fromHex("b3411730b7d1078aea03d9fa40293b00"); }))
        << QStringLiteral("the part \"part.xml\" cannot be unpacked (zlib error: data error)");
    QTest::newRow("size said smaller") << rows << package(rows, form([](auto &f) { f.sizeChange = -1; }))
                                       << QStringLiteral("the part \"part.xml\" unpacks to more than its declared size");
    QTest::newRow("one byte, size said none") << QByteArray("x") << package("x", form([](auto &f) { f.sizeChange = -1; }))
                                              << QStringLiteral("the part \"part.xml\" unpacks to more than its declared size");
    QTest::newRow("stored, size said smaller")
        << rows << package(rows, form([](auto &f) {
               f.stored = true;
               f.sizeChange = -100;
           }))
        << QStringLiteral("the part \"part.xml\" unpacks to more than its declared size");
    // A size said larger than the data is not a fault of its own (other zip
    // readers take the data the CRC vouches for).
    QTest::newRow("size said larger") << rows << package(rows, form([](auto &f) { f.sizeChange = 1000; })) << QString();
}

void TestWorkbookHostile::entryFaultsAreFound()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, package);
    QFETCH(QString, fault);
    const QString part = QStringLiteral("part.xml");
    // Read whole, and through a reader in pieces of a few sizes.
    {
        ZipPackage zip;
        Error error;
        QVERIFY(zip.open(package, &error));
        QByteArray out;
        const bool read = zip.read(part, &out, &error);
        if (fault.isEmpty()) {
            QVERIFY2(read, qPrintable(error.message));
            QVERIFY(out == content);
        } else {
            QVERIFY(!read);
            QCOMPARE(error.code, ErrorCode::Damaged);
            QCOMPARE(error.message, fault);
        }
    }
    for (qint64 piece : {1, 777, 65536, 1 << 20}) {
        ZipPackage zip;
        Error error;
        QVERIFY(zip.open(package, &error));
        XmlScanner::Reader reader = zip.reader(part, &error);
        QVERIFY(reader);
        QByteArray out;
        QByteArray buffer(piece, '\0');
        qint64 n = 0;
        int reads = 0;
        while ((n = reader(buffer.data(), piece)) > 0 && ++reads < 5000000)
            out.append(buffer.constData(), n);
        if (fault.isEmpty()) {
            QVERIFY2(n == 0, qPrintable(zip.readError().english()));
            QVERIFY(out == content);
            QCOMPARE(reader(buffer.data(), piece), 0); // and stays at its end
        } else {
            QCOMPARE(n, -1);
            QCOMPARE(zip.readError().english(), fault);
            QVERIFY(content.startsWith(out));
            QCOMPARE(reader(buffer.data(), piece), -1); // and stays failed
        }
    }
}

QUINDRO_TEST_SHARDED_MAIN(TestWorkbookHostile)
// ---- Files other programs read differently, and the backup a save keeps ----

void TestWorkbookHostile::readDifferentlyElsewhere_data()
{
    // Generated by scripts/fixtures/workbook/make_fixtures.py (package_faults).
    QTest::addColumn<QString>("name");
    QTest::addColumn<wb::ErrorCode>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("a part stored twice") << "dup_part.xlsx" << ErrorCode::Damaged
                                         << "is damaged: it holds the part \"xl/worksheets/sheet1.xml\" twice";
    QTest::newRow("a part stored twice, in another letter case")
        << "dup_part_case.xlsx" << ErrorCode::Damaged
        << "it holds the part \"xl/worksheets/sheet1.xml\" twice, also as \"xl/worksheets/Sheet1.xml\"";
    QTest::newRow(".xls string past the table")
        << "xls_bad_sst_index.xls" << ErrorCode::Damaged
        << "is damaged: sheet \"Data\": the cell in row 1, column 1 refers to shared string 5000, but the table holds";
    QTest::newRow(".xls stream cut inside its last sheet")
        << "xls_cut_sheet.xls" << ErrorCode::Damaged
        << "is damaged: sheet \"Last\": the workbook stream ends before the sheet does";
    QTest::newRow(".xls sheet said to start in the globals")
        << "xls_sheet_in_globals.xls" << ErrorCode::Damaged
        << "is damaged: sheet \"Last\": it is said to start inside the workbook globals";
    QTest::newRow("encryption header with a document type declaration")
        << "encrypted_dtd.xlsx" << ErrorCode::UnsupportedFormat
        << "is protected with an encryption this program does not read";
    // Refused from the header alone: no password is asked, no key derived (each
    // round more would be one more hash on every open and save).
    QTest::newRow("encryption asking for one hashing round more than allowed")
        << "encrypted_spin_over.xlsx" << ErrorCode::Damaged
        << "is damaged: its encryption asks for more than 10,000,000 rounds of password hashing, which the format "
           "does not allow.";
    QTest::newRow("encryption asking for more hashing rounds than 32 bits hold")
        << "encrypted_spin_huge.xlsx" << ErrorCode::Damaged
        << "is damaged: its encryption asks for more than 10,000,000 rounds of password hashing";
}

void TestWorkbookHostile::readDifferentlyElsewhere()
{
    QFETCH(QString, name);
    QFETCH(wb::ErrorCode, code);
    QFETCH(QString, message);
    const QString path = kFixtures + u'/' + name;
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    Workbook book;
    bool asked = false;
    book.setPasswordProvider([&asked](QString *password) {
        asked = true;
        *password = QStringLiteral("Secret-1");
        return true;
    });
    Error error;
    QVERIFY(!book.open(path, &error));
    QCOMPARE(error.code, code);
    QVERIFY2(error.message.contains(message), qPrintable(error.message));
    QVERIFY2(error.message.contains(u'"' + name + u'"'), qPrintable(error.message));
    QCOMPARE(book.sheetCount(), 1); // left empty
    // No password is asked for an encryption that cannot be read anyway.
    QVERIFY(!asked);
}

void TestWorkbookHostile::backupRefusedWhenContentChanged()
{
    // Another program changes the workbook in place, keeping its size and time:
    // the backup is refused before the previous one is touched.
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    const QString backup = path + QStringLiteral(".old");
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // While the file is unchanged, the backup is a copy of it.
    QVERIFY2(book.backUp(backup, &error), qPrintable(error.message));
    QCOMPARE(readFile(backup), readFile(path));
    QVERIFY(writeFile(backup, "the previous backup"));
    const struct timespec when = modifiedOf(path);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() / 3));
        QCOMPARE(f.write(QByteArray(64, '\x55')), qint64(64));
    }
    QVERIFY(setModified(path, when));
    const QByteArray changed = readFile(path);
    QVERIFY(book.checkFileUnchanged(&error)); // the same file, size and time
    QVERIFY(!book.backUp(backup, &error));
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    QVERIFY2(error.message.contains(QStringLiteral("\"edit.xlsx\" was changed by another program")),
             qPrintable(error.message));
    QCOMPARE(readFile(backup), QByteArray("the previous backup"));
    QCOMPARE(readFile(path), changed);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
}

void TestWorkbookHostile::backupTakesTheWorkbooksModeAndGroup()
{
    // A private workbook's backup is as private as the workbook, whatever the
    // previous backup's mode; it and the saved workbook keep the workbook's group
    // where the system lets the user give it.
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    const QByteArray native = QFile::encodeName(path);
    const QString backup = path + QStringLiteral(".old");
    QVERIFY(writeFile(backup, "the previous backup"));
    QCOMPARE(::chmod(QFile::encodeName(backup).constData(), 0644), 0);
    QCOMPARE(::chmod(native.constData(), 0600), 0);
    // A group other than the user's own that the user may give a file: any for
    // the superuser, else one the user belongs to.
    gid_t group = ::getegid();
    if (::geteuid() == 0) {
        group = 4242;
    } else {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i) {
            if (groups[i] != ::getegid())
                group = groups[i];
        }
    }
    QCOMPARE(::chown(native.constData(), uid_t(-1), group), 0);
    auto statOf = [](const QString &file) {
        struct stat st {};
        ::stat(QFile::encodeName(file).constData(), &st);
        return st;
    };
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY2(book.backUp(backup, &error), qPrintable(error.message));
    QCOMPARE(statOf(backup).st_mode & 0777, mode_t(0600));
    QCOMPARE(statOf(backup).st_gid, group);
    QCOMPARE(readFile(backup), readFile(path));
    // The saved workbook is a new file in its place: still private, same group.
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QCOMPARE(statOf(path).st_mode & 0777, mode_t(0600));
    QCOMPARE(statOf(path).st_gid, group);
}

void TestWorkbookHostile::backupReplacesTheNameNotWhatItNames_data()
{
    QTest::addColumn<QString>("what"); // what stands at NAME.old before the backup
    QTest::newRow("a link to another file") << "link to file";
    QTest::newRow("a dangling link") << "dangling link";
    QTest::newRow("a link to a folder") << "link to folder";
    QTest::newRow("a read-only older backup") << "read-only file";
}

void TestWorkbookHostile::backupReplacesTheNameNotWhatItNames()
{
    // Whoever can write the workbook's folder may put a link at NAME.old: the
    // backup replaces the link, in the workbook's folder, and writes nothing
    // where it points.
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString books = dir.filePath(QStringLiteral("books"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(books) && QDir().mkpath(elsewhere));
    const QString path = QDir(books).filePath(QStringLiteral("edit.xlsx"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/edit.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString backup = path + QStringLiteral(".old");
    const QString victim = QDir(elsewhere).filePath(QStringLiteral("precious.txt"));
    if (what == QLatin1String("link to file")) {
        QVERIFY(writeFile(victim, "a file of the user's"));
        QVERIFY(QFile::link(victim, backup));
    } else if (what == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(victim, backup));
    } else if (what == QLatin1String("link to folder")) {
        QVERIFY(QFile::link(elsewhere, backup));
    } else {
        QVERIFY(writeFile(backup, "the previous backup"));
        QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner));
    }
    const QByteArray before = readFile(path);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    QVERIFY2(book.backUp(backup, &error), qPrintable(error.message));
    // The name itself now holds the copy, as a file of its own.
    QVERIFY(!QFileInfo(backup).isSymLink());
    QVERIFY(QFileInfo(backup).isFile());
    QCOMPARE(readFile(backup), before);
    QCOMPARE(readFile(path), before);
    // Nothing was written where the link pointed, and no temporary file is left.
    const QStringList there = QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (what == QLatin1String("link to file")) {
        QCOMPARE(there, QStringList{QStringLiteral("precious.txt")});
        QCOMPARE(readFile(victim), QByteArray("a file of the user's"));
    } else {
        QVERIFY2(there.isEmpty(), qPrintable(there.join(u',')));
    }
    QCOMPARE(QDir(books).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("edit.xlsx"), QStringLiteral("edit.xlsx.old")}));
    // The save that follows writes the workbook, and only it.
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QCOMPARE(readFile(backup), before);
    QVERIFY(readFile(path) != before);
}

void TestWorkbookHostile::backupInAReadOnlyFolderNamesTheFolder_data()
{
    QTest::addColumn<bool>("older"); // an older backup is there
    QTest::newRow("with an older backup") << true;
    QTest::newRow("without an older backup") << false;
}

void TestWorkbookHostile::backupInAReadOnlyFolderNamesTheFolder()
{
    // Whether an older backup is there or not, the reason is the folder.
    QFETCH(bool, older);
    ScratchFolder scratch;
    QVERIFY2(scratch.ready(), qPrintable(scratch.problem()));
    const QString folder = scratch.path();
    const QString path = QDir(folder).filePath(QStringLiteral("edit.xlsx"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/edit.xlsx"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString backup = path + QStringLiteral(".old");
    if (older)
        QVERIFY(writeFile(backup, "the previous backup"));
    const QByteArray before = readFile(path);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(scratch.refuseWrites(true));
    const bool made = book.backUp(backup, &error);
    QVERIFY(scratch.refuseWrites(false));
    QVERIFY(!made);
    QCOMPARE(error.code, ErrorCode::WriteFailed);
    const QString expected = QStringLiteral("the backup copy \"%1\" was not made: the folder \"%2\" cannot be written to (")
                                 .arg(backup, QDir::toNativeSeparators(folder));
    QVERIFY2(error.message.startsWith(expected), qPrintable(error.message));
    QVERIFY2(!error.message.contains(QStringLiteral("Unknown error")), qPrintable(error.message));
    QCOMPARE(readFile(path), before);
    QCOMPARE(QFile::exists(backup), older);
    if (older)
        QCOMPARE(readFile(backup), QByteArray("the previous backup"));
}

void TestWorkbookHostile::largeFileIsReadWhole()
{
    // A workbook of several megabytes, whose every stretch differs from the others
    // (a part that does not compress): a stretch read into the wrong place, twice,
    // or not at all shows in the backup, which is what was read, and in the save.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xlsx"));
    QByteArray noise(17 * 1024 * 1024 + 12345, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    std::vector<HostileFiles::Part> package = HostileFiles::workbook({{"Data", HostileFiles::worksheet(numberRows(50, "0"))}});
    package.push_back({"customXml/noise.bin", noise});
    QVERIFY(writeFile(path, HostileFiles::zip(package)));
    const QByteArray original = readFile(path);
    QVERIFY(original.size() > noise.size());
    QVERIFY(original.size() % 4096 != 0);

    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QCOMPARE(book.cellText(50, 1), QStringLiteral("1.5"));
    const QString backup = path + QStringLiteral(".old");
    QVERIFY2(book.backUp(backup, &error), qPrintable(error.message));
    QCOMPARE(readFile(backup), original);
    // The save after the backup writes the edit into the same bytes.
    QVERIFY(book.setCellFromText(51, 1, QStringLiteral("mine")));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    QCOMPARE(readFile(backup), original);
    Workbook saved;
    QVERIFY2(saved.open(path, &error), qPrintable(error.message));
    QCOMPARE(saved.cellText(50, 1), QStringLiteral("1.5"));
    QCOMPARE(saved.cellText(51, 1), QStringLiteral("mine"));
    const QByteArray written = readFile(path);
    ZipPackage zip;
    QVERIFY2(zip.open(written, &error), qPrintable(error.message));
    QByteArray kept;
    QVERIFY2(zip.read(QStringLiteral("customXml/noise.bin"), &kept, &error), qPrintable(error.message));
    QVERIFY(kept == noise);
}

void TestWorkbookHostile::saveRemovesWhatAKilledSaveLeft_data()
{
    QTest::addColumn<QString>("name"); // planted beside edit.xlsx
    QTest::addColumn<QString>("what"); // "file", "link", "folder" or "locked file"
    QTest::addColumn<bool>("removed"); // by the next backup and save
    // A kill during the backup or during the save leaves the copy under its
    // temporary name.
    QTest::newRow("the backup's copy") << "edit.xlsx.old.quindro-tmp-Ab3dE9"
                                       << "file" << true;
    QTest::newRow("the save's new file") << "edit.xlsx.quindro-tmp-x7Y2k0"
                                         << "file" << true;
    // Nothing else is this program's to remove.
    QTest::newRow("another workbook's") << "other.xlsx.quindro-tmp-Ab3dE9"
                                        << "file" << false;
    QTest::newRow("a longer workbook name") << "xedit.xlsx.quindro-tmp-Ab3dE9"
                                            << "file" << false;
    QTest::newRow("another letter case") << "Edit.xlsx.quindro-tmp-Ab3dE9"
                                         << "file" << false;
    QTest::newRow("another program's temporary file") << "edit.xlsx.old.Ab3dE9"
                                                      << "file" << false;
    QTest::newRow("another program's, same ending") << "edit.xlsx.tmp-Ab3dE9"
                                                    << "file" << false;
    QTest::newRow("five letters") << "edit.xlsx.quindro-tmp-Ab3dE"
                                  << "file" << false;
    QTest::newRow("seven letters") << "edit.xlsx.quindro-tmp-Ab3dE9x"
                                   << "file" << false;
    QTest::newRow("a sign among the letters") << "edit.xlsx.quindro-tmp-Ab3-E9"
                                              << "file" << false;
    QTest::newRow("a link of that name") << "edit.xlsx.quindro-tmp-Ab3dE9"
                                         << "link" << false;
    QTest::newRow("a folder of that name") << "edit.xlsx.old.quindro-tmp-Ab3dE9"
                                           << "folder" << false;
    // Another copy of the program is writing it at this moment.
    QTest::newRow("a file being written") << "edit.xlsx.quindro-tmp-Ab3dE9"
                                          << "locked file" << false;
}

void TestWorkbookHostile::saveRemovesWhatAKilledSaveLeft()
{
    QFETCH(QString, name);
    QFETCH(QString, what);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    const QString planted = dir.filePath(name);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere/precious.xlsx"));
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    QVERIFY(writeFile(elsewhere, "a file of the user's"));
    int held = -1;
    if (what == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, planted));
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(planted));
    } else {
        QVERIFY(writeFile(planted, readFile(path)));
        if (what == QLatin1String("locked file")) {
            held = ::open(QFile::encodeName(planted).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(held >= 0);
            QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
    }
    const QByteArray plantedBytes = readFile(planted);
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    QVERIFY2(book.backUp(path + QStringLiteral(".old"), &error), qPrintable(error.message));
    QVERIFY2(book.save(&error), qPrintable(error.message));
    if (held >= 0)
        ::close(held);
    QStringList expected{QStringLiteral("edit.xlsx"), QStringLiteral("edit.xlsx.old"), QStringLiteral("elsewhere")};
    if (!removed)
        expected.append(name);
    expected.sort();
    QCOMPARE(
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        expected);
    if (!removed && what != QLatin1String("folder"))
        QCOMPARE(readFile(planted), plantedBytes);
    QCOMPARE(readFile(elsewhere), QByteArray("a file of the user's"));
    Workbook saved;
    QVERIFY2(saved.open(path, &error), qPrintable(error.message));
    QCOMPARE(saved.cellText(2, 1), QStringLiteral("mine"));
}

void TestWorkbookHostile::saveAfterBackupSeesAChangeInPlace_data()
{
    QTest::addColumn<int>("at");     // where another program writes, in sixteenths of the file; -1: nowhere
    QTest::addColumn<bool>("saved");
    QTest::newRow("unchanged") << -1 << true;
    QTest::newRow("changed near the start") << 0 << false;
    QTest::newRow("changed in the middle") << 8 << false;
    QTest::newRow("changed in the last bytes") << 16 << false;
}

void TestWorkbookHostile::saveAfterBackupSeesAChangeInPlace()
{
    // Between the backup and the save another program changes the workbook in
    // place, keeping its size and time: the save, which finds the bytes the backup
    // read, still refuses to write the edits into them.
    QFETCH(int, at);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = writableCopy(dir, QStringLiteral("edit.xlsx"));
    QVERIFY(!path.isEmpty());
    const QString backup = path + QStringLiteral(".old");
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(2, 1, QStringLiteral("mine")));
    QVERIFY2(book.backUp(backup, &error), qPrintable(error.message));
    const QByteArray original = readFile(path);
    QCOMPARE(readFile(backup), original);
    if (at >= 0) {
        const struct timespec when = modifiedOf(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 offset = std::min(f.size() - 1, f.size() * at / 16);
        QVERIFY(f.seek(offset));
        const char flipped = char(~f.read(1).at(0));
        QVERIFY(f.seek(offset));
        QCOMPARE(f.write(&flipped, 1), qint64(1));
        f.close();
        QVERIFY(setModified(path, when));
    }
    const QByteArray before = readFile(path);
    QVERIFY(book.checkFileUnchanged(&error)); // the same file, size and time
    QCOMPARE(book.save(&error), saved);
    if (!saved) {
        QCOMPARE(error.code, ErrorCode::WriteFailed);
        QVERIFY2(error.message.contains(QStringLiteral("\"edit.xlsx\" was changed by another program")),
                 qPrintable(error.message));
        QCOMPARE(readFile(path), before);
        QVERIFY(book.isModified());
        // Refused again when tried again, with the file read anew.
        QVERIFY(!book.save(&error));
        QCOMPARE(readFile(path), before);
    } else {
        QVERIFY2(error.code == ErrorCode::None, qPrintable(error.message));
        Workbook reread;
        QVERIFY2(reread.open(path, &error), qPrintable(error.message));
        QCOMPARE(reread.cellText(2, 1), QStringLiteral("mine"));
    }
    QCOMPARE(readFile(backup), original);
}

#include "tst_workbook_hostile.moc"
