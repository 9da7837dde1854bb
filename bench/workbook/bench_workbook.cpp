// Prints the workbook engine's figures on a 100,000-row by 20-column workbook of
// texts, numbers, dates, percentages and a formula column:
//   floor  - inflating the sheet and the shared strings alone
//   read   - opening the workbook and computing every displayed text
//   peak   - the process's peak resident memory after the read
//   save   - saving after one edited cell
// The workbook is generated once and cached beside the executable.
//
//   bench_workbook [file.xlsx]   (any other workbook instead of the generated one)

#include "SheetTexts.h"
#include "Workbook.h"

#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;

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
                        "<dimension ref=\"A1:T100000\"/><sheetData>";
    sheet.reserve(size_t(kRows) * kCols * 40);
    for (int r = 1; r <= kRows; ++r) {
        sheet += "<row r=\"" + std::to_string(r) + "\" spans=\"1:20\">";
        for (int c = 1; c <= kCols; ++c) {
            const std::string ref = colName(c) + std::to_string(r);
            switch (c % 5) {
            case 1: { // text: a unique code in column A, repeated words elsewhere
                std::string text = c == 1 ? "CODE-" + std::to_string(r) : std::string(words[(r + c) % 8]) + " "
                                                                              + std::to_string((r * c) % 97);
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QUINDRO_BENCH_CACHE);
    if (argc <= 1 && !QFileInfo::exists(path)) {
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

    std::printf("inflated bytes (sheet + shared strings): %lld\n", inflated);
    std::printf("floor (inflate only):          %8.1f ms\n", floorMs);
    std::printf("open:                          %8.1f ms\n", openMs);
    std::printf("open + all displayed texts:    %8.1f ms  = %.2f x floor  (%.2f M cells/s)\n", readMs,
                readMs / floorMs, cells / readMs / 1000.0);
    std::printf("peak resident memory:          %8.1f MB\n", peak / 1024.0);
    std::printf("save after one edit:           %8.1f ms  = %.2f x floor\n", saveMs, saveMs / floorMs);
    return 0;
}
