// Prints the workbook engine's figures on a generated workbook of 20 columns of
// texts, numbers, dates, percentages and a formula column (100,000 rows unless
// told otherwise; texts in the shared string table unless --inline):
//   floor  - inflating the sheet and the shared strings alone
//   read   - opening the workbook and computing every displayed text
//   peak   - the process's peak resident memory after the read
//   save   - saving after one edited cell
// The workbooks are generated once and cached beside the executable.
//
//   bench_workbook [--rows N] [--inline] [--saved COPY] [file.xlsx]
//                               (a file: any other workbook; COPY: where the saved
//                                workbook is kept, to compare it with the original)
//   bench_workbook --table      (10k, 100k and 400k rows, shared and inline strings,
//                                each measured in a process of its own)

#include "SheetTexts.h"
#include "Workbook.h"

#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

int kRows = 100000;
constexpr int kCols = 20;
bool kInline = false;

std::string colName(int c)
{
    std::string s;
    for (; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

bool addPart(zip_t *z, const char *name, const std::string &data, std::vector<std::string> &keep)
{
    keep.push_back(data);
    zip_source_t *src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    const zip_int64_t i = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
    return i >= 0 && zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 6) == 0;
}

bool generate(const QString &path)
{
    std::vector<std::string> keep;
    keep.reserve(16);
    const char *words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
    std::string sst;
    int strings = 0;
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                        "<dimension ref=\"A1:T" + std::to_string(kRows) + "\"/><sheetData>";
    sheet.reserve(size_t(kRows) * kCols * 40);
    for (int r = 1; r <= kRows; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + "\" spans=\"1:20\">";
        for (int c = 1; c <= kCols; ++c) {
            const std::string ref = colName(c) + std::to_string(r);
            switch (c % 5) {
            case 1: { // text: a unique code in column A, repeated words elsewhere
                std::string text = c == 1 ? "CODE-" + std::to_string(r) : std::string(words[(r + c) % 8]) + " "
                                                                              + std::to_string((r * c) % 97);
                if (kInline) {
                    sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
                    break;
                }
                sst += "<si><t>" + text + "</t></si>";
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(strings++) + "</v></c>";
                break;
            }
            case 2: // number with two decimals
                sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(r * 1.25 + c) + "</v></c>";
                break;
            case 3: // date
                sheet += "<c r=\"" + ref + "\" s=\"2\"><v>" + std::to_string(40000 + (r * 7 + c) % 9000) + "</v></c>";
                break;
            case 4: // percentage
                sheet += "<c r=\"" + ref + "\" s=\"3\"><v>" + std::to_string(((r + c) % 1000) / 1000.0) + "</v></c>";
                break;
            default: // formula with its cached value
                sheet += "<c r=\"" + ref + "\"><f>" + colName(c - 3) + std::to_string(r) + "*2</f><v>"
                       + std::to_string((r * 1.25 + c - 3) * 2) + "</v></c>";
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
        + std::to_string(strings) + "\" uniqueCount=\"" + std::to_string(strings) + "\">" + sst + "</sst>";
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    bool ok = addPart(z, "[Content_Types].xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>",
                      keep)
        && addPart(z, "_rels/.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
                   keep)
        && addPart(z, "xl/_rels/workbook.xml.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
                   "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/></Relationships>",
                   keep)
        && addPart(z, "xl/workbook.xml",
                   "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"" + rel.substr(0, rel.size() - 1)
                       + "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
                   keep)
        && addPart(z, "xl/styles.xml",
                   "<?xml version=\"1.0\"?><styleSheet " + ns + "><cellXfs count=\"4\"><xf numFmtId=\"0\"/>"
                   "<xf numFmtId=\"4\" applyNumberFormat=\"1\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
                   "<xf numFmtId=\"10\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>",
                   keep)
        && addPart(z, "xl/sharedStrings.xml", sst, keep) && addPart(z, "xl/worksheets/sheet1.xml", sheet, keep);
    if (!ok || zip_close(z) != 0) {
        zip_discard(z);
        return false;
    }
    return true;
}

// Inflates the given parts, discarding the bytes: the floor any reader pays.
qint64 inflateOnly(const QString &path, const std::vector<std::string> &parts, qint64 *bytes)
{
    QElapsedTimer t;
    t.start();
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return -1;
    std::vector<char> buf(1 << 20);
    *bytes = 0;
    for (const std::string &p : parts) {
        zip_file_t *f = zip_fopen(z, p.c_str(), ZIP_FL_NOCASE);
        if (!f)
            continue;
        zip_int64_t n;
        while ((n = zip_fread(f, buf.data(), buf.size())) > 0)
            *bytes += n;
        zip_fclose(f);
    }
    zip_discard(z);
    return t.nsecsElapsed();
}

qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// Runs this program once per size and kind of strings, each in a process of its
// own (peak memory is per process), and prints one table.
int table(const QString &self)
{
    std::printf("%8s %7s %10s %10s %12s %8s %10s %9s %10s %10s\n", "rows", "strings", "floor ms", "read ms",
                "read/floor", "us/row", "peak MB", "KB/row", "save ms", "save/floor");
    for (const char *kind : {"shared", "inline"}) {
        for (int rows : {10000, 100000, 400000}) {
            QProcess run;
            QStringList args{QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--machine")};
            if (QByteArray(kind) == "inline")
                args << QStringLiteral("--inline");
            run.start(self, args);
            if (!run.waitForFinished(-1) || run.exitCode() != 0) {
                std::fprintf(stderr, "%s\n", run.readAllStandardError().constData());
                return 1;
            }
            // The last line: floor read peakKb save (ms, ms, KB, ms).
            const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
            const QList<QByteArray> f = lines.last().split(' ');
            if (f.size() != 4)
                return 1;
            const double floorMs = f[0].toDouble(), readMs = f[1].toDouble(), peakKb = f[2].toDouble(),
                         saveMs = f[3].toDouble();
            std::printf("%8d %7s %10.1f %10.1f %12.2f %8.2f %10.1f %9.2f %10.1f %10.2f\n", rows, kind, floorMs, readMs,
                        readMs / floorMs, readMs * 1000 / rows, peakKb / 1024, peakKb / rows, saveMs, saveMs / floorMs);
            std::fflush(stdout);
        }
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--table")))
        return table(app.applicationFilePath());
    const bool machine = args.removeAll(QStringLiteral("--machine")) > 0;
    kInline = args.removeAll(QStringLiteral("--inline")) > 0;
    QString savedCopy;
    const qsizetype savedAt = args.indexOf(QStringLiteral("--saved"));
    if (savedAt >= 0 && savedAt + 1 < args.size()) {
        savedCopy = args[savedAt + 1];
        args.remove(savedAt, 2);
    }
    const qsizetype rowsAt = args.indexOf(QStringLiteral("--rows"));
    if (rowsAt >= 0 && rowsAt + 1 < args.size()) {
        kRows = args[rowsAt + 1].toInt();
        args.remove(rowsAt, 2);
    }
    const QString cache = QStringLiteral(QUINDRO_BENCH_CACHE_DIR "/bench-%1k%2.xlsx")
                              .arg(kRows / 1000)
                              .arg(kInline ? QStringLiteral("-inline") : QString());
    QString path = !args.isEmpty() ? args.first() : cache;
    if (args.isEmpty() && !QFileInfo::exists(path)) {
        std::printf("generating %s ...\n", qPrintable(path));
        if (!generate(path)) {
            std::fprintf(stderr, "cannot generate %s\n", qPrintable(path));
            return 1;
        }
        // Measure in a fresh process, so the generator's memory does not count.
        execv(argv[0], argv);
    }
    std::printf("workbook: %s (%lld bytes)\n", qPrintable(path), QFileInfo(path).size());

    qint64 inflated = 0;
    std::vector<qint64> floors;
    for (int i = 0; i < 3; ++i)
        floors.push_back(inflateOnly(path, {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}, &inflated));
    std::sort(floors.begin(), floors.end());
    const double floorMs = floors[1] / 1e6;

    QElapsedTimer t;
    t.start();
    wb::Workbook book;
    wb::Error error;
    if (!book.open(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    const double openMs = t.nsecsElapsed() / 1e6;
    const qint64 openPeak = peakKb();
    qint64 cells = 0;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        SheetTexts texts;
        book.fillTexts(s, texts);
        cells += qint64(texts.rowCount()) * texts.columnCount();
    }
    const double readMs = t.nsecsElapsed() / 1e6;
    const qint64 peak = peakKb();

    QTemporaryDir dir(QFileInfo(path).absolutePath() + QStringLiteral("/bench-save-XXXXXX"));
    const QString copy = dir.filePath(QStringLiteral("copy.xlsx"));
    QFile::copy(path, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    wb::Workbook edited;
    if (!edited.open(copy, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    edited.setCellFromText(500, 2, QStringLiteral("123.5"));
    t.restart();
    if (!edited.save(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    const double saveMs = t.nsecsElapsed() / 1e6;
    if (!savedCopy.isEmpty()) {
        QFile::remove(savedCopy);
        QFile::copy(copy, savedCopy);
    }

    if (machine) {
        std::printf("%.1f %.1f %lld %.1f\n", floorMs, readMs, peak, saveMs);
        return 0;
    }
    std::printf("inflated bytes (sheet + shared strings): %lld\n", inflated);
    std::printf("floor (inflate only):          %8.1f ms\n", floorMs);
    std::printf("open:                          %8.1f ms\n", openMs);
    std::printf("open + all displayed texts:    %8.1f ms  = %.2f x floor  (%.2f M cells/s)\n", readMs,
                readMs / floorMs, cells / readMs / 1000.0);
    std::printf("peak resident memory:          %8.1f MB  (%.1f MB after the open)\n", peak / 1024.0,
                openPeak / 1024.0);
    std::printf("save after one edit:           %8.1f ms  = %.2f x floor\n", saveMs, saveMs / floorMs);
    return 0;
}
