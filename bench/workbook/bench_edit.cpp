// Prints what an edit and a paste cost in the engine, against the size of the
// sheet and of its structures, from one run:
//   paste   - 50,000 values typed into one column, each asked first whether the
//             cell takes it (as the grid asks before a paste lands), into a
//             column whose cells exist and into an empty one; on a 1,000-row
//             sheet and on a 1,048,576-row sheet; per pasted cell, and the ratio
//             of the large sheet to the small one
//   typed   - one typed edit (the median of 21, each into a cell of its own)
//   cols    - the paste into the empty column of a sheet whose file gives
//             1,000,000 overlapping <col> ranges, against the same without them
//   merges  - a sheet of 1,000,000 merged ranges: the open, the first question
//             whether a cell takes an edit (which builds the index of the
//             ranges), and the index's memory against the ranges themselves
//
// Times are the process's processor time, which a busy machine does not stretch.
//
//   bench_edit [--rows N] [--paste N] [--cols N] [--merges N]

#include "../../tests/workbook/HostileFiles.h"

#include "BenchSupport.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

// Processor time of the process in seconds.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

const QByteArray kHead = "<?xml version=\"1.0\"?><worksheet "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
const QByteArray kStyles = "<?xml version=\"1.0\"?><styleSheet "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\" applyNumberFormat=\"1\"/>"
                           "<xf numFmtId=\"49\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";

// A price list of rows rows: a code in A, a price in B, C empty; with cols, the
// file gives that many <col> ranges, each over-laying the one before, none over C.
QByteArray priceList(int rows, int cols)
{
    QByteArray xml = kHead;
    xml.reserve(qsizetype(rows) * 48 + qsizetype(cols) * 40);
    if (cols > 0) {
        xml += "<cols>";
        for (int i = 0; i < cols; ++i) {
            // Over columns 10 on: the pasted column lies under none of them,
            // the case where every range was looked at.
            const int first = 10 + i % 1000;
            xml += "<col min=\"" + QByteArray::number(first) + "\" max=\"" + QByteArray::number(first + 500)
                + "\" style=\"" + QByteArray::number(1 + i % 2) + "\" width=\"9\"/>";
        }
        xml += "</cols>";
    }
    xml += "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>" + n
            + ".5</v></c></row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

// A sheet with merges merged ranges, 16 to a row (B:C, E:F, ...), a value in A.
QByteArray mergedSheet(int merges)
{
    const int rows = (merges + 15) / 16;
    QByteArray xml = kHead + "<sheetData>";
    xml.reserve(qsizetype(merges) * 30 + qsizetype(rows) * 40);
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c></row>";
    }
    xml += "</sheetData><mergeCells count=\"" + QByteArray::number(merges) + "\">";
    auto column = [](int c) {
        QByteArray s;
        for (; c > 0; c = (c - 1) / 26)
            s.prepend(char('A' + (c - 1) % 26));
        return s;
    };
    for (int i = 0; i < merges; ++i) {
        const QByteArray n = QByteArray::number(1 + i / 16);
        const int first = 2 + 3 * (i % 16);
        xml += "<mergeCell ref=\"" + column(first) + n + ":" + column(first + 1) + n + "\"/>";
    }
    xml += "</mergeCells></worksheet>";
    return xml;
}

bool openBook(wb::Workbook &book, const QString &path)
{
    wb::Error error;
    if (!book.open(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error.message));
        return false;
    }
    return true;
}

// Seconds of a paste of count values into column col from row top: each cell
// asked first, as the grid does, then set.
double paste(wb::Workbook &book, int top, int col, int count)
{
    const double start = cpuSeconds();
    for (int i = 0; i < count; ++i) {
        const QString text = QString::number(1000 + i) + QStringLiteral(".25");
        if (!book.typedRefusal(1, top + i, col, text).isEmpty() || !book.setCellFromText(top + i, col, text)) {
            std::fprintf(stderr, "the paste was refused at row %d\n", top + i);
            return -1;
        }
    }
    return cpuSeconds() - start;
}

// The median of 21 typed edits, each into a new cell of column D around row.
double typedEdit(wb::Workbook &book, int row)
{
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        const double start = cpuSeconds();
        book.setCellFromText(row + i * 7, 4, QStringLiteral("12.5"));
        times.push_back(cpuSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct PasteFigures
{
    double existing = 0; // seconds per pasted cell
    double empty = 0;
    double typed = 0;
};

bool pasteFigures(const QString &dir, int rows, int cols, int count, PasteFigures *f)
{
    const QString path = dir + QStringLiteral("/prices-%1-%2.xlsx").arg(rows).arg(cols);
    if (!QFile::exists(path)
        && !HostileFiles::write(path, HostileFiles::workbook({{"Prices", priceList(rows, cols)}}, kStyles)))
        return false;
    wb::Workbook book;
    if (!openBook(book, path))
        return false;
    // In the middle of a large sheet (the cells after it are the most); from the
    // top of a small one, growing it.
    const int top = rows > 2 * count ? rows / 2 : 2;
    const double existing = paste(book, top, 2, count);
    const double empty = paste(book, top, 3, count);
    if (existing < 0 || empty < 0)
        return false;
    f->existing = existing / count;
    f->empty = empty / count;
    f->typed = typedEdit(book, std::min(rows, top + count) / 2);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int large = BenchOption(args, QStringLiteral("--rows"), 1048576);
    const int count = BenchOption(args, QStringLiteral("--paste"), 50000);
    const int cols = BenchOption(args, QStringLiteral("--cols"), 1000000);
    const int merges = BenchOption(args, QStringLiteral("--merges"), 1000000);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    PasteFigures small, big, ranges;
    if (!pasteFigures(dir.path(), 1000, 0, count, &small) || !pasteFigures(dir.path(), large, 0, count, &big))
        return 1;
    std::printf("paste of %d values, per cell:   %8s %12s %12s %7s\n", count, "", "1,000 rows",
                qPrintable(QString::number(large) + QStringLiteral(" rows")), "ratio");
    std::printf("  into existing cells           %8s %10.2f us %10.2f us %6.2fx\n", "", small.existing * 1e6,
                big.existing * 1e6, big.existing / small.existing);
    std::printf("  into an empty column          %8s %10.2f us %10.2f us %6.2fx\n", "", small.empty * 1e6,
                big.empty * 1e6, big.empty / small.empty);
    std::printf("one typed edit                  %8s %10.2f us %10.2f us %6.2fx\n", "", small.typed * 1e6,
                big.typed * 1e6, big.typed / small.typed);

    if (!pasteFigures(dir.path(), 1000, cols, count, &ranges))
        return 1;
    std::printf("paste into the empty column with %d <col> ranges: %.2f us a cell, %.2fx the paste without\n",
                cols, ranges.empty * 1e6, ranges.empty / small.empty);

    const QString mergedPath = dir.filePath(QStringLiteral("merged.xlsx"));
    if (!HostileFiles::write(mergedPath, HostileFiles::workbook({{"Merged", mergedSheet(merges)}})))
        return 1;
    QElapsedTimer t;
    t.start();
    double start = cpuSeconds();
    wb::Workbook book;
    if (!openBook(book, mergedPath))
        return 1;
    const double openSeconds = cpuSeconds() - start;
    const double openWall = double(t.nsecsElapsed()) / 1e9;
    t.restart();
    start = cpuSeconds();
    const bool refused = !book.editRefusal(1, 1, 3).isEmpty();
    const double firstSeconds = cpuSeconds() - start;
    const double firstWall = double(t.nsecsElapsed()) / 1e9;
    const wb::SheetData &sheet = book.data().sheets.front();
    const double rangeBytes = double(sheet.locks.size() * sizeof(wb::CellArea));
    const double indexBytes = double(sheet.lockIndexBytes());
    std::printf("%zu merged ranges (.xlsx): open %.3f s (%.3f s elapsed), first edit question %.3f s (%.3f s elapsed; "
                "%.2fx the open%s); index %.1f MB = %.2fx the ranges (%.1f MB)\n",
                sheet.locks.size(), openSeconds, openWall, firstSeconds, firstWall, firstSeconds / openSeconds,
                refused ? "" : ", WRONG ANSWER", indexBytes / 1e6, indexBytes / rangeBytes, rangeBytes / 1e6);
    return 0;
}
