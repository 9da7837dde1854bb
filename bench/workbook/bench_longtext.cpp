// Prints how long a workbook holding one very long text takes to read: a text
// with no place to cut the part within a piece, in the shared string table (shown
// on every cell) or inline in the sheet (in its first cell, short texts in the
// others). For each package:
//   wbdump - the whole program run over it (open, every displayed text, printed)
//   whole  - a program that reads the part holding the text whole, the way an
//            open reads a part it cannot read in pieces (this program run with
//            --whole, timed as wbdump is, from its start to its end): the floor
//            wbdump is held to
//   pieces - the same part read in pieces, in this process (its memory warm),
//            "*" when they cannot be read apart (an open then reads the part
//            whole after them)
//   inflate - a program that only unpacks the part holding the text (this
//            program run with --inflate, timed as wbdump is): the cost no read
//            can go below; wbdump's ratio to it follows wbdump's own columns
// The packages are generated once and cached beside the executable.
//
//   bench_longtext [--wbdump PATH]... [--runs N] [--series | --limit]
//   bench_longtext --whole FILE shared|CELLS    (reads the part whole, once)
//   bench_longtext --inflate FILE shared|CELLS  (unpacks the part, once)
//       default: one 60 MB text on 64 cells, shared and inline
//       --series: texts of 4, 8, 16 and 31 MB on 8 cells, shared and inline;
//                 the time per MB shows whether the read grows linearly
//       --limit: texts of 31 and 36 MB on 8 cells, shared and inline: just
//                 below and just past the longest piece (32 MB)
//       several --wbdump: those programs run in turns on each package (before
//                 and after a change), each figure the median of the runs

#include "../../tests/workbook/HostileFiles.h"

#include "PrefetchReader.h"
#include "WorkbookData.h"
#include "XlsxSharedStrings.h"
#include "XlsxSheetParser.h"
#include "XmlScanner.h"
#include "ZipPackage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Package
{
    int megabytes = 0;
    int cells = 0;
    bool shared = true;
    QString path;
};

// The text: words and blanks, no markup, nothing escaped.
QByteArray longText(int megabytes)
{
    const QByteArray words = "Listino prezzi valido dal primo gennaio IVA esclusa ";
    QByteArray text;
    const qsizetype size = qsizetype(megabytes) << 20;
    text.reserve(size + words.size());
    while (text.size() < size)
        text += words;
    text.truncate(size);
    return text;
}

bool generate(const Package &p)
{
    const QByteArray text = longText(p.megabytes);
    const int columns = p.cells >= 64 ? 8 : 4;
    const int rows = p.cells / columns;
    QByteArray rowsXml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        rowsXml += "<row r=\"" + n + "\">";
        for (int c = 1; c <= columns; ++c) {
            const QByteArray ref = QByteArray(1, char('A' + c - 1)) + n;
            if (p.shared)
                rowsXml += "<c r=\"" + ref + "\" t=\"s\"><v>0</v></c>";
            else
                rowsXml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>"
                         + (r == 1 && c == 1 ? text : "short " + ref) + "</t></is></c>";
        }
        rowsXml += "</row>";
    }
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook({{"Data", HostileFiles::worksheet(rowsXml)}});
    if (p.shared)
        HostileFiles::addSharedStrings(
            parts, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                   "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\""
                       + QByteArray::number(p.cells) + "\" uniqueCount=\"1\"><si><t>" + text + "</t></si></sst>");
    return HostileFiles::write(p.path, parts);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ms of one run of a program over the package, -1 when it fails.
double runProgram(const QString &program, const QStringList &args)
{
    QProcess run;
    run.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    run.start(program, args);
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), run.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

// ms to read the package from disk and have read() take the part that holds
// the text; -1 when the package cannot be opened or read() fails.
template<class F>
double timePartRead(const Package &p, F read)
{
    QElapsedTimer t;
    t.start();
    QFile file(p.path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll(); // outlives the package
    wb::ZipPackage zip;
    wb::Error error;
    if (!zip.open(bytes, &error))
        return -1;
    const QString part = p.shared ? QStringLiteral("xl/sharedStrings.xml") : QStringLiteral("xl/worksheets/sheet1.xml");
    wb::XmlScanner::Reader reader = zip.reader(part, &error);
    if (!reader || !read(reader, zip.declaredSize(part)))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// ms the attempt to read the part that holds the text in pieces takes (whether
// or not the pieces can be read apart), -1 when the package cannot be opened.
double readInPieces(const Package &p, bool *apart)
{
    return timePartRead(p, [&](wb::XmlScanner::Reader &reader, qint64 size) {
        if (p.shared) {
            std::vector<QString> strings;
            *apart = wb::XlsxSharedStrings::readInPieces(reader, size, strings);
        } else {
            std::vector<QString> texts;
            wb::SheetData sheet;
            *apart = wb::XlsxSheetParser::parseInPieces(reader, size, 0, QStringLiteral("Data"), false, texts, 0,
                                                        wb::kMaxSheetCells, sheet);
        }
        return true;
    });
}

// ms to read the part that holds the text whole, as an open reads a part it
// cannot read in pieces (the package read from disk included), -1 on a failure.
double readWhole(const Package &p)
{
    return timePartRead(p, [&](wb::XmlScanner::Reader &reader, qint64 size) {
        if (p.shared) {
            wb::XmlScanner xml(reader);
            xml.splitLongTexts();
            std::vector<QString> strings;
            bool root = true;
            wb::Message problem;
            return wb::XlsxSharedStrings::read(xml, {}, root, size, strings, &problem) && strings.size() == 1;
        }
        wb::XmlScanner xml(wb::PrefetchReader::wrap(std::move(reader)));
        xml.splitLongTexts();
        std::vector<QString> texts;
        wb::SheetData sheet;
        wb::Error error;
        return wb::XlsxSheetParser::parse(xml, 0, QStringLiteral("Data"), false, texts, 0, wb::kMaxSheetCells, sheet,
                                          &error)
            && qint64(sheet.cells.size()) == p.cells;
    });
}

// ms to read the package from disk and unpack the part that holds the text,
// -1 on a failure.
double inflateOnly(const Package &p)
{
    return timePartRead(p, [](wb::XmlScanner::Reader &reader, qint64) {
        std::vector<char> buffer(size_t(1) << 20);
        for (;;) {
            const qint64 n = reader(buffer.data(), qint64(buffer.size()));
            if (n <= 0)
                return n == 0;
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList wbdumps;
    int runs = 3;
    bool series = false;
    bool limit = false;
    if (args.size() == 3 && args[0] == QLatin1String("--whole")) {
        Package p;
        p.path = args[1];
        p.shared = args[2] == QLatin1String("shared");
        p.cells = args[2].toInt();
        return readWhole(p) >= 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == QLatin1String("--inflate")) {
        Package p;
        p.path = args[1];
        p.shared = args[2] == QLatin1String("shared");
        p.cells = args[2].toInt();
        return inflateOnly(p) >= 0 ? 0 : 1;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--wbdump") && i + 1 < args.size()) {
            wbdumps << args[++i];
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--series")) {
            series = true;
        } else if (args[i] == QLatin1String("--limit")) {
            limit = true;
        } else {
            std::fprintf(stderr, "usage: bench_longtext [--wbdump PATH]... [--runs N] [--series | --limit]\n");
            return 2;
        }
    }
    if (wbdumps.isEmpty())
        wbdumps << QStringLiteral(QUINDRO_WBDUMP);

    std::vector<Package> packages;
    for (bool shared : {true, false}) {
        const std::vector<int> sizes = series ? std::vector<int>{4, 8, 16, 31}
                                     : limit  ? std::vector<int>{31, 36}
                                              : std::vector<int>{60};
        for (int mb : sizes) {
            Package p;
            p.megabytes = mb;
            p.cells = series || limit ? 8 : 64;
            p.shared = shared;
            p.path = QStringLiteral(QUINDRO_BENCH_CACHE_DIR "/longtext-%1mb-%2cells-%3.xlsx")
                         .arg(mb)
                         .arg(p.cells)
                         .arg(shared ? QStringLiteral("shared") : QStringLiteral("inline"));
            if (!QFileInfo::exists(p.path)) {
                std::printf("generating %s ...\n", qPrintable(p.path));
                std::fflush(stdout);
                if (!generate(p)) {
                    std::fprintf(stderr, "cannot generate %s\n", qPrintable(p.path));
                    return 1;
                }
            }
            packages.push_back(p);
        }
    }

    std::printf("%-7s %5s %6s %9s %10s %11s %11s", "text", "MB", "cells", "package", "whole ms", "pieces ms",
                "inflate ms");
    for (qsizetype w = 0; w < wbdumps.size(); ++w)
        std::printf("  %9s%lld %8s %8s %9s", "wbdump ", static_cast<long long>(w + 1), "/whole", "ms/MB", "/inflate");
    std::printf("\n");
    for (const Package &p : packages) {
        std::vector<double> whole;
        std::vector<double> inflate;
        std::vector<double> pieces;
        bool apart = false;
        std::vector<std::vector<double>> dumps(size_t(wbdumps.size()));
        // In turns, so that a busy moment of the machine weighs on each alike.
        for (int r = 0; r < runs; ++r) {
            whole.push_back(runProgram(app.applicationFilePath(),
                                       {QStringLiteral("--whole"), p.path,
                                        p.shared ? QStringLiteral("shared") : QString::number(p.cells)}));
            inflate.push_back(runProgram(app.applicationFilePath(),
                                         {QStringLiteral("--inflate"), p.path,
                                          p.shared ? QStringLiteral("shared") : QString::number(p.cells)}));
            pieces.push_back(readInPieces(p, &apart));
            for (qsizetype w = 0; w < wbdumps.size(); ++w)
                dumps[size_t(w)].push_back(runProgram(wbdumps[w], {p.path}));
        }
        const double wholeMs = median(whole);
        const double inflateMs = median(inflate);
        std::printf("%-7s %5d %6d %8lldK %10.1f %10.1f%s %11.1f", p.shared ? "shared" : "inline", p.megabytes, p.cells,
                    static_cast<long long>(QFileInfo(p.path).size() / 1024), wholeMs, median(pieces),
                    apart ? " " : "*", inflateMs);
        for (const std::vector<double> &d : dumps) {
            const double ms = median(d);
            std::printf("  %10.1f %8.2f %8.1f %9.2f", ms, ms / wholeMs, ms / p.megabytes, ms / inflateMs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
