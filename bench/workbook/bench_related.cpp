// Prints what a sheet's relationships cost an open: the time to open a package
// whose sheet relates to one part many times as a table, against the same
// package without those relationships ("without") and with as many
// relationships of a kind an open does not follow ("links": what reading the
// relationships part alone costs); each figure the fastest of the runs. And the
// peak memory of an open whose sheet relates to many distinct one-cell table
// parts, against the package's unpacked size, beside the peak of an open of the
// same parts unrelated (what the package's directory and bytes take alone).
//
//   bench_related [--runs N] [--large]
//       default: 5,000 table relationships to the sheet's own relationships part;
//                1,000 to a 100,000-row sheet part; 25,000 distinct table parts
//       --large: 100,000 distinct table parts as well
//       --keep: the packages are written into DIR (and left there), not a temporary folder
//   bench_related --peak FILE    (opens FILE, prints its peak resident KB)
//
// Peak memory is measured in a child process (its VmHWM after the open); the
// child's own floor, the same program opening a one-cell workbook, is taken off.

#include "../../tests/workbook/HostileFiles.h"

#include "Workbook.h"
#include "ZipPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QByteArray kRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QByteArray rowsXml(int rows)
{
    QByteArray xml;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\" t=\"inlineStr\"><is><t>item "
             + n + "</t></is></c></row>";
    }
    return xml;
}

// A workbook of one sheet of `rows` rows, related to each target (beside the
// sheet part) as a table, or as a hyperlink when linked; extra parts added. No
// targets: no relationships part.
std::vector<HostileFiles::Part> package(int rows, const std::vector<QByteArray> &targets,
                                        const std::vector<HostileFiles::Part> &extra = {}, bool linked = false)
{
    std::vector<HostileFiles::Part> parts = HostileFiles::workbook({{"Data", HostileFiles::worksheet(rowsXml(rows))}});
    if (!targets.empty()) {
        QByteArray rels = "<?xml version=\"1.0\"?><Relationships "
                          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (size_t i = 0; i < targets.size(); ++i)
            rels += "<Relationship Id=\"rId" + QByteArray::number(qulonglong(i + 1)) + "\" Type=\"" + kRelationship
                  + (linked ? "/hyperlink\" TargetMode=\"External\"" : "/table\"") + " Target=\"" + targets[i] + "\"/>";
        parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels", rels + "</Relationships>"});
    }
    parts.insert(parts.end(), extra.begin(), extra.end());
    return parts;
}

qint64 unpackedSize(const std::vector<HostileFiles::Part> &parts)
{
    qint64 size = 0;
    for (const HostileFiles::Part &p : parts)
        size += p.data.size();
    return size;
}

// ms of the fastest of runs opens of path; -1 when it does not open.
double openMs(const QString &path, int runs)
{
    double best = -1;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        wb::Workbook book;
        wb::Error error;
        if (!book.open(path, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error.message));
            return -1;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// Peak resident KB of a child process that opens path; -1 on a failure.
qint64 peakKb(const QString &program, const QString &path)
{
    QProcess child;
    child.start(program, {QStringLiteral("--peak"), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", child.readAllStandardError().constData());
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toLongLong();
}

bool writePackage(const QString &path, const std::vector<HostileFiles::Part> &parts)
{
    // More entries than the end record counts: found through a ZIP64 end record.
    HostileFiles::ZipForm form;
    form.zip64End = parts.size() >= 0xFFFF;
    const QByteArray bytes = HostileFiles::zip(parts, {}, form);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--peak")) {
        wb::Workbook book;
        wb::Error error;
        if (!book.open(args[1], &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message));
            return 1;
        }
        // The peak of this program's own memory: getrusage's ru_maxrss keeps what
        // the parent held when it started this one (it survives the exec).
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                std::printf("%lld\n", line.mid(6).trimmed().split(' ').front().toLongLong());
                return 0;
            }
        }
        return 1;
    }
    int runs = 5;
    bool large = false;
    QString keep;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) {
            keep = args[++i];
        } else if (args[i] == QLatin1String("--large")) {
            large = true;
        } else {
            std::fprintf(stderr, "usage: bench_related [--runs N] [--large] [--keep DIR] | --peak FILE\n");
            return 2;
        }
    }
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return 1;
    const QDir dir(keep.isEmpty() ? temporary.path() : keep);

    // One part named again and again.
    // "without": the same package without those relationships; "links": with as
    // many relationships of a kind an open does not follow (what reading the
    // relationships part alone costs).
    std::printf("%-46s %8s %8s %8s %8s %8s\n", "relationships to one part", "ms", "without", "ratio", "links",
                "ratio");
    struct Repeated
    {
        const char *what;
        int rows;
        int times;
        QByteArray target;
    };
    for (const Repeated &c : {Repeated{"5,000 to the sheet's own relationships part", 10, 5000, "_rels/sheet1.xml.rels"},
                              Repeated{"1,000 to the 100,000-row sheet part", 100000, 1000, "sheet1.xml"}}) {
        const QString with = dir.filePath(QStringLiteral("repeated.xlsx"));
        const QString without = dir.filePath(QStringLiteral("plain.xlsx"));
        const QString links = dir.filePath(QStringLiteral("links.xlsx"));
        const std::vector<QByteArray> targets(size_t(c.times), c.target);
        if (!writePackage(with, package(c.rows, targets)) || !writePackage(without, package(c.rows, {}))
            || !writePackage(links, package(c.rows, targets, {}, true)))
            return 1;
        const double withMs = openMs(with, runs);
        const double withoutMs = openMs(without, runs);
        const double linksMs = openMs(links, runs);
        std::printf("%-46s %8.1f %8.1f %8.2f %8.1f %8.2f\n", c.what, withMs, withoutMs, withMs / withoutMs, linksMs,
                    withMs / linksMs);
        std::fflush(stdout);
    }

    // Many distinct parts, one lock each.
    const QString floorPath = dir.filePath(QStringLiteral("floor.xlsx"));
    if (!writePackage(floorPath, package(1, {})))
        return 1;
    const qint64 floor = peakKb(app.applicationFilePath(), floorPath);
    std::printf("\nfloor (a one-cell workbook): %lld KB; ratio: (peak - floor) / unpacked\n",
                static_cast<long long>(floor));
    std::printf("\n%-30s %8s %10s %11s %10s %8s %14s\n", "distinct one-cell table parts", "ms", "package KB",
                "unpacked KB", "peak KB", "ratio", "unrelated KB");
    std::vector<int> counts{25000};
    if (large)
        counts.push_back(100000);
    for (int count : counts) {
        std::vector<QByteArray> targets;
        std::vector<HostileFiles::Part> tables;
        for (int i = 1; i <= count; ++i) {
            const QByteArray n = QByteArray::number(i);
            targets.push_back("../tables/table" + n + ".xml");
            tables.push_back({"xl/tables/table" + n + ".xml",
                              "<?xml version=\"1.0\"?><table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                              "2006/main\" id=\""
                                  + n + "\" name=\"T" + n + "\" displayName=\"T" + n + "\" ref=\"C" + n + ":C" + n
                                  + "\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"C\"/></tableColumns>"
                                    "</table>"});
        }
        const std::vector<HostileFiles::Part> parts = package(1, targets, tables);
        const QString path = dir.filePath(QStringLiteral("tables.xlsx"));
        if (!writePackage(path, parts))
            return 1;
        const double ms = openMs(path, std::min(runs, 3));
        const qint64 peak = peakKb(app.applicationFilePath(), path);
        const qint64 unpacked = unpackedSize(parts) / 1024;
        // The same parts with no relationship to them: what the package's
        // directory and bytes take alone.
        const QString unrelatedPath = dir.filePath(QStringLiteral("unrelated.xlsx"));
        if (!writePackage(unrelatedPath, package(1, {}, tables)))
            return 1;
        const qint64 unrelated = peakKb(app.applicationFilePath(), unrelatedPath);
        std::printf("%-30d %8.1f %10lld %11lld %10lld %8.2f %14lld\n", count, ms,
                    static_cast<long long>(QFile(path).size() / 1024), static_cast<long long>(unpacked),
                    static_cast<long long>(peak), double(peak - floor) / double(unpacked),
                    static_cast<long long>(unrelated));
        std::fflush(stdout);
    }
    return 0;
}
