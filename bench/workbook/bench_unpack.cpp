// Prints how long unpacking one part of a workbook takes: the engine's reader
// (ZipPackage, the way an open reads the part) against libzip's own zip_fread,
// each into one reused 1 MB buffer, CRC checked, run after run in turns; medians.
//
//   bench_unpack [--runs N] FILE [PART]     (PART: xl/worksheets/sheet1.xml)

#include "ZipPackage.h"

#include <zip.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ms to unpack part through libzip, or -1; *bytes its unpacked size.
double throughLibzip(const QByteArray &file, const QByteArray &part, std::vector<char> &buf, qint64 *bytes)
{
    QElapsedTimer t;
    t.start();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(file.constData(), zip_uint64_t(file.size()), 0, &error);
    zip_t *z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!z)
        return -1;
    zip_file_t *f = zip_fopen(z, part.constData(), ZIP_FL_NOCASE);
    *bytes = 0;
    zip_int64_t n = -1;
    while (f && (n = zip_fread(f, buf.data(), buf.size())) > 0)
        *bytes += n;
    if (f)
        zip_fclose(f);
    zip_discard(z);
    return n == 0 ? t.nsecsElapsed() / 1e6 : -1;
}

// ms to unpack part through the engine's reader, or -1.
double throughEngine(const QByteArray &file, const QString &part, std::vector<char> &buf, qint64 *bytes)
{
    QElapsedTimer t;
    t.start();
    wb::ZipPackage zip;
    wb::Error error;
    if (!zip.open(file, &error))
        return -1;
    wb::XmlScanner::Reader reader = zip.reader(part, &error);
    if (!reader)
        return -1;
    *bytes = 0;
    qint64 n = -1;
    while ((n = reader(buf.data(), qint64(buf.size()))) > 0)
        *bytes += n;
    return n == 0 ? t.nsecsElapsed() / 1e6 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt >= 0 && runsAt + 1 < args.size()) {
        runs = std::max(1, args[runsAt + 1].toInt());
        args.remove(runsAt, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_unpack [--runs N] FILE [PART]\n");
        return 2;
    }
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    const QByteArray file = in.readAll();
    const QString part = args.size() > 1 ? args[1] : QStringLiteral("xl/worksheets/sheet1.xml");
    std::vector<char> buf(1 << 20);
    std::vector<double> libzip, engine;
    qint64 libzipBytes = 0, engineBytes = 0;
    for (int i = 0; i < runs; ++i) {
        libzip.push_back(throughLibzip(file, part.toUtf8(), buf, &libzipBytes));
        engine.push_back(throughEngine(file, part, buf, &engineBytes));
        if (libzip.back() < 0 || engine.back() < 0 || libzipBytes != engineBytes) {
            std::fprintf(stderr, "cannot unpack %s\n", qPrintable(part));
            return 1;
        }
    }
    std::printf("%s: %lld bytes unpacked, medians of %d runs\n", qPrintable(part), engineBytes, runs);
    std::printf("libzip zip_fread:  %8.1f ms  %6.2f GB/s\n", median(libzip), engineBytes / median(libzip) / 1e6);
    std::printf("engine reader:     %8.1f ms  %6.2f GB/s  = %.2f x libzip\n", median(engine),
                engineBytes / median(engine) / 1e6, median(engine) / median(libzip));
    return 0;
}
