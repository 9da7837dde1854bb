// Prints how long opening a 65,536-row by 20-column .xls takes, with every
// displayed text computed, next to reading the bare workbook stream, saving
// after one edit, and (when they are installed) xlrd and LibreOffice on the
// same file in the same run. The file is generated once and kept.
//
//   bench_xls --structures   an edit against the structures of a sheet: a paste of
//                            50,000 values into a sheet whose file holds 1,000,000
//                            COLINFO records, against the same without them; and
//                            the first question whether a cell takes an edit on
//                            1,000,000 merged ranges, against the open (processor
//                            time, which a busy machine does not stretch)

#include "BiffRecord.h"
#include "CellTextRenderer.h"
#include "SheetTexts.h"
#include "WorkbookData.h"
#include "XlsBackend.h"
#include "XlsOleFile.h"
#include "Workbook.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace wb;
namespace biff = wb::xls::biff;

namespace {

constexpr int Rows = 65536;
constexpr int Columns = 20;

class Records
{
public:
    void add(quint16 id, const QByteArray &body)
    {
        uchar h[4];
        biff::put16(h, id);
        biff::put16(h + 2, quint32(body.size()));
        data.append(reinterpret_cast<const char *>(h), 4);
        data.append(body);
    }
    QByteArray data;
};

QByteArray le16(quint32 v)
{
    QByteArray b(2, '\0');
    biff::put16(reinterpret_cast<uchar *>(b.data()), v);
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    biff::put32(reinterpret_cast<uchar *>(b.data()), v);
    return b;
}
QByteArray le64(double d)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}
QByteArray cell(int row, int col, int xf)
{
    return le16(row) + le16(col) + le16(xf);
}

// A product table as spreadsheet programs write it: codes and names in the
// shared string table, whole numbers and cents as RK runs (MULRK), prices as
// NUMBER, dates, percentages, amounts with thousands separators and a formula
// column with cached results.
QByteArray makeStream()
{
    Records g;
    g.add(biff::Bof, le16(0x0600) + le16(biff::Globals) + QByteArray(12, '\0'));
    g.add(biff::CodePage, le16(1200));
    g.add(biff::Window1, QByteArray(10, '\0') + le16(0) + le16(0) + le16(1) + le16(600));
    g.add(biff::DateMode, le16(0));
    g.add(biff::Format, le16(164) + le16(10) + QByteArray(1, '\0') + "yyyy-mm-dd");
    for (int i = 0; i < 15; ++i)
        g.add(biff::Xf, le16(0) + le16(0) + le16(0xFFF5) + QByteArray(14, '\0'));
    for (int fmt : { 0, 164, 10, 4, 2 })
        g.add(biff::Xf, le16(0) + le16(fmt) + le16(0x0001) + QByteArray(14, '\0'));
    const qint64 sheetEntry = g.data.size();
    g.add(biff::BoundSheet, le32(0) + QByteArray(2, '\0') + QByteArray("\x08\x00", 2) + "Products");

    // Shared strings: two distinct texts per row and a few categories.
    const QStringList categories { "Chairs", "Tables", "Lamps", "Shelves", "Beds", "Rugs" };
    QList<QByteArray> strings;
    for (int r = 0; r < Rows; ++r) {
        strings << QStringLiteral("P-%1").arg(r, 6, 10, QLatin1Char('0')).toLatin1();
        strings << QStringLiteral("Product name number %1, oak").arg(r).toLatin1();
    }
    for (const QString &c : categories)
        strings << c.toLatin1();
    QByteArray sst = le32(quint32(strings.size() + Rows)) + le32(quint32(strings.size()));
    bool first = true;
    for (const QByteArray &s : strings) {
        const QByteArray entry = le16(quint32(s.size())) + QByteArray(1, '\0') + s;
        if (sst.size() + entry.size() > biff::MaxRecordData) {
            g.add(first ? biff::Sst : biff::Continue, sst);
            first = false;
            sst.clear();
        }
        sst += entry;
    }
    g.add(first ? biff::Sst : biff::Continue, sst);
    g.add(biff::Eof, {});

    const qint64 bof = g.data.size();
    biff::put32(reinterpret_cast<uchar *>(g.data.data()) + sheetEntry + 4, quint32(bof));
    g.add(biff::Bof, le16(0x0600) + le16(biff::Worksheet) + QByteArray(12, '\0'));
    g.add(biff::Dimensions, le32(0) + le32(Rows) + le16(0) + le16(Columns) + le16(0));
    for (int r = 0; r < Rows; ++r) {
        g.add(biff::LabelSst, cell(r, 0, 15) + le32(quint32(2 * r)));
        g.add(biff::LabelSst, cell(r, 1, 15) + le32(quint32(2 * r + 1)));
        QByteArray mulrk = le16(r) + le16(2);
        for (int c = 2; c < 10; ++c) {
            const quint32 rk = c % 2 ? ((quint32((r * 7 + c * 13) % 100000) << 2) | 2)
                                     : ((quint32((r * 31 + c) % 1000000) << 2) | 3); // cents
            mulrk += le16(15) + le32(rk);
        }
        mulrk += le16(9);
        g.add(biff::MulRk, mulrk);
        g.add(biff::Number, cell(r, 10, 15) + le64(12.5 + r * 0.37));
        g.add(biff::Rk, cell(r, 11, 16) + le32((quint32(40000 + r % 5000) << 2) | 2));
        g.add(biff::Number, cell(r, 12, 17) + le64((r % 1000) / 1000.0));
        for (int c = 13; c < 18; ++c)
            g.add(biff::Number, cell(r, c, 18) + le64(r * 1234.5678 + c));
        // =K*2 with its cached result (one PtgInt token stands for the formula).
        g.add(biff::Formula,
            cell(r, 18, 19) + le64((12.5 + r * 0.37) * 2) + le16(0) + le32(0) + le16(3)
                + QByteArray("\x1e\x02\x00", 3));
        g.add(biff::LabelSst, cell(r, 19, 15) + le32(quint32(2 * Rows + r % 6)));
    }
    g.add(biff::Window2, le16(0x06B6) + QByteArray(16, '\0'));
    g.add(biff::Eof, {});
    return g.data;
}

bool writeCompound(const QString &path, const QByteArray &stream)
{
    gsf_init();
    GError *err = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &err);
    if (!sink)
        return false;
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    GsfOutput *book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const bool ok
        = gsf_output_write(book, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    gsf_output_close(book);
    g_object_unref(book);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    g_object_unref(sink); // closed with the compound file
    return ok;
}


// One sheet of rows rows with a number in A; with colInfos COLINFO records, each
// over-laying the one before; with merges ranges merged 16 to a row (B:C, E:F, ...).
QByteArray structuresStream(int rows, int colInfos, int merges)
{
    Records g;
    g.add(biff::Bof, le16(0x0600) + le16(biff::Globals) + QByteArray(12, '\0'));
    g.add(biff::CodePage, le16(1200));
    g.add(biff::Window1, QByteArray(10, '\0') + le16(0) + le16(0) + le16(1) + le16(600));
    for (int i = 0; i < 15; ++i)
        g.add(biff::Xf, le16(0) + le16(0) + le16(0xFFF5) + QByteArray(14, '\0'));
    for (int fmt : { 0, 2, 49 })
        g.add(biff::Xf, le16(0) + le16(fmt) + le16(0x0001) + QByteArray(14, '\0'));
    const qint64 sheetEntry = g.data.size();
    g.add(biff::BoundSheet, le32(0) + QByteArray(2, '\0') + QByteArray("\x06\x00", 2) + "Prices");
    g.add(biff::Eof, {});
    const qint64 bof = g.data.size();
    biff::put32(reinterpret_cast<uchar *>(g.data.data()) + sheetEntry + 4, quint32(bof));
    g.add(biff::Bof, le16(0x0600) + le16(biff::Worksheet) + QByteArray(12, '\0'));
    for (int i = 0; i < colInfos; ++i) {
        const int first = 10 + i % 200; // none over the pasted column
        g.add(biff::ColInfo, le16(first) + le16(first + 50) + le16(2300) + le16(16 + i % 2) + le16(0) + le16(0));
    }
    g.add(biff::Dimensions, le32(0) + le32(rows) + le16(0) + le16(1) + le16(0));
    for (int r = 0; r < rows; ++r)
        g.add(biff::Number, cell(r, 0, 15) + le64(r + 0.5));
    for (int done = 0; done < merges;) {
        const int n = std::min(1026, merges - done);
        QByteArray body = le16(n);
        for (int i = done; i < done + n; ++i) {
            const int first = 1 + 3 * (i % 16);
            body += le16(i / 16) + le16(i / 16) + le16(first) + le16(first + 1);
        }
        g.add(biff::MergedCells, body);
        done += n;
    }
    g.add(biff::Window2, le16(0x06B6) + QByteArray(16, '\0'));
    g.add(biff::Eof, {});
    return g.data;
}

// Processor time of the process in seconds, which a busy machine does not stretch.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int structures()
{
    QTemporaryDir dir;
    constexpr int kRows = 1000, kPasted = 50000, kColInfos = 1000000, kMerges = 1000000;
    auto pasteSeconds = [&](int colInfos, double *seconds) {
        const QString path = dir.filePath(QStringLiteral("cols-%1.xls").arg(colInfos));
        if (!writeCompound(path, structuresStream(kRows, colInfos, 0)))
            return false;
        Workbook book;
        Error error;
        if (!book.open(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message));
            return false;
        }
        const double start = cpuSeconds();
        for (int i = 0; i < kPasted; ++i) {
            const QString text = QString::number(1000 + i) + QStringLiteral(".25");
            if (!book.typedRefusal(1, 2 + i, 3, text).isEmpty() || !book.setCellFromText(2 + i, 3, text))
                return false;
        }
        *seconds = cpuSeconds() - start;
        return true;
    };
    double plain = 0, ranged = 0;
    if (!pasteSeconds(0, &plain) || !pasteSeconds(kColInfos, &ranged))
        return 1;
    std::printf("paste of %d values into an empty column: %.2f us a cell; with %d COLINFO records %.2f us "
                "(%.2fx)\n",
                kPasted, plain / kPasted * 1e6, kColInfos, ranged / kPasted * 1e6, ranged / plain);

    const QString merged = dir.filePath(QStringLiteral("merged.xls"));
    if (!writeCompound(merged, structuresStream(kMerges / 16, 0, kMerges)))
        return 1;
    double start = cpuSeconds();
    Workbook book;
    Error error;
    if (!book.open(merged, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    const double open = cpuSeconds() - start;
    start = cpuSeconds();
    const bool refused = !book.editRefusal(1, 1, 3).isEmpty();
    const double first = cpuSeconds() - start;
    const SheetData &sheet = book.data().sheets.front();
    const double ranges = double(sheet.locks.size() * sizeof(CellArea));
    const double index = double(sheet.lockIndexBytes());
    std::printf("%zu merged ranges (.xls, %lld KiB): open %.3f s, first edit question %.3f s (%.2fx the open%s); "
                "index %.1f MB = %.2fx the ranges (%.1f MB)\n",
                sheet.locks.size(), QFileInfo(merged).size() / 1024, open, first, first / open,
                refused ? "" : ", WRONG ANSWER", index / 1e6, index / ranges, ranges / 1e6);
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double timeProcess(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // --open-only: just the open runs (for profiling).
    const bool openOnlyRun = argc > 1 && qstrcmp(argv[1], "--open-only") == 0;
    if (argc > 1 && qstrcmp(argv[1], "--structures") == 0)
        return structures();
    QTextStream out(stdout);
    const QString path = QStringLiteral(XLS_BENCH_FILE);
    if (!QFileInfo::exists(path)) {
        out << "generating " << path << "\n";
        out.flush();
        if (!writeCompound(path, makeStream())) {
            out << "cannot write " << path << "\n";
            return 1;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    out << "file: " << path << " (" << bytes.size() / 1024 << " KiB, " << Rows << " rows x " << Columns
        << " columns)\n";

    constexpr int Runs = 5;
    std::vector<double> streamOnly, openOnly, openTexts;
    qsizetype chars = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        QByteArray stream;
        QString name;
        Error error;
        xls::XlsOleFile::readWorkbookStream(bytes, &stream, &name, &error);
        streamOnly.push_back(t.nsecsElapsed() / 1e9);

        t.restart();
        xls::XlsBackend backend;
        WorkbookData data;
        if (!backend.read(bytes, {}, data, &error)) {
            out << "read failed: " << error.message << "\n";
            return 1;
        }
        openOnly.push_back(t.nsecsElapsed() / 1e9);
        CellTextRenderer renderer(data);
        SheetTexts texts;
        renderer.fill(data.sheets.front(), texts);
        openTexts.push_back(t.nsecsElapsed() / 1e9);
        chars = texts.memoryBytes();
    }
    const double best = *std::min_element(openTexts.begin(), openTexts.end());
    out << QStringLiteral("OLE + workbook stream only:     best %1 s, median %2 s\n")
               .arg(*std::min_element(streamOnly.begin(), streamOnly.end()), 0, 'f', 3)
               .arg(median(streamOnly), 0, 'f', 3);
    out << QStringLiteral("open (cell store):              best %1 s, median %2 s\n")
               .arg(*std::min_element(openOnly.begin(), openOnly.end()), 0, 'f', 3)
               .arg(median(openOnly), 0, 'f', 3);
    out << QStringLiteral(
        "open + all displayed texts:     best %1 s, median %2 s  (target <= 0.300 s; %3 M cells/s)\n")
               .arg(best, 0, 'f', 3)
               .arg(median(openTexts), 0, 'f', 3)
               .arg(Rows * Columns / best / 1e6, 0, 'f', 1);
    out << "displayed texts held: " << chars / 1024 << " KiB\n";
    if (openOnlyRun)
        return 0;

    {
        xls::XlsBackend backend;
        WorkbookData data;
        Error error;
        backend.read(bytes, {}, data, &error);
        SheetData &sheet = data.sheets.front();
        CellEdit edit;
        edit.kind = CellKind::String;
        edit.text = QStringLiteral("edited");
        Cell &c = sheet.insert(30000, 2);
        c.kind = CellKind::String;
        c.string = data.addString(edit.text);
        sheet.edits[SheetData::key(30000, 2)] = edit;
        QElapsedTimer t;
        t.start();
        QByteArray saved;
        if (!backend.write(bytes, data, &saved, &error)) {
            out << "save failed: " << error.message << "\n";
            return 1;
        }
        out << QStringLiteral("save after one edit (in memory): %1 s\n")
                   .arg(t.nsecsElapsed() / 1e9, 0, 'f', 3);
    }
    out << "peak memory: " << peakKilobytes() / 1024 << " MiB\n";

    // Other readers on the same file, in this run.
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QFileInfo::exists(python)) {
        const double xlrd = timeProcess(python,
            { QStringLiteral("-c"),
                QStringLiteral("import sys,xlrd\n"
                               "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
                               "s=b.sheet_by_index(0)\n"
                               "[s.row_values(i) for i in range(s.nrows)]\n"),
                path });
        if (xlrd > 0)
            out << QStringLiteral("xlrd (values, no texts):         %1 s = %2 x ours\n")
                       .arg(xlrd, 0, 'f', 3)
                       .arg(xlrd / best, 0, 'f', 1);
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        QTemporaryDir dir;
        const double lo = timeProcess(soffice,
            { QStringLiteral("--headless"),
                QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                QStringLiteral("--convert-to"), QStringLiteral("csv"), QStringLiteral("--outdir"), dir.path(),
                path });
        if (lo > 0)
            out << QStringLiteral("LibreOffice (to CSV, with start): %1 s = %2 x ours\n")
                       .arg(lo, 0, 'f', 3)
                       .arg(lo / best, 0, 'f', 1);
    }
    return 0;
}
