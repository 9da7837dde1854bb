// Writes the command file for a whole column of 100,000 rows (one item per row:
// type, link tag and value lines) and prints how long building and saving take,
// against a budget of 0.3 s; then how long the tag script's side takes to read it.
#include "BridgeFiles.h"
#include "CommandFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const int runs = 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(BridgeFiles::dataInName());
    QTextStream out(stdout);

    // Cell texts as a sheet would hold them: a product code and a description with
    // characters that must be escaped now and then.
    QStringList codes;
    QStringList values;
    codes.reserve(rows);
    values.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        codes.append(QStringLiteral("a%1").arg(100000 + r));
        values.append(r % 10 == 0 ? QStringLiteral("Vite & bullone <M%1> inox").arg(r % 97)
                                  : QStringLiteral("Vite autofilettante %1 mm, zincata").arg(r % 97));
    }

    QList<qint64> build;
    QList<qint64> total;
    QList<double> cpu; // processor time: less disturbed by other work on a shared machine
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        QStringList lines;
        CommandFile::addHeader(lines, CommandFile::Insert);
        for (int r = 0; r < rows; ++r) {
            CommandFile::openItem(lines);
            CommandFile::addType(lines, QStringLiteral("text"));
            CommandFile::addTag(lines, QString(QLatin1String("_1_descrizione_2_codice_3_") + codes.at(r)));
            CommandFile::addValue(lines, values.at(r));
            CommandFile::closeItem(lines);
        }
        CommandFile::addFooter(lines);
        build.append(timer.nsecsElapsed());
        QString error;
        if (!CommandFile::save(path, lines, &error)) {
            out << "save failed: " << error << Qt::endl;
            return 1;
        }
        total.append(timer.nsecsElapsed());
        cpu.append(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(build.begin(), build.end());
    std::sort(total.begin(), total.end());

    QElapsedTimer timer;
    timer.start();
    CommandData data;
    QString error;
    if (!CommandFile::read(path, &data, &error) || data.items.size() != rows) {
        out << "read back failed: " << error << Qt::endl;
        return 1;
    }
    const qint64 read = timer.nsecsElapsed();

    const double budget = 0.3;
    const double median = total.at(runs / 2) / 1e9;
    out << "command file, one column of " << rows << " rows (" << QFileInfo(path).size() / 1024 << " KiB), "
        << runs << " runs\n";
    out << QStringLiteral("  build lines      median %1 s  best %2 s\n")
               .arg(build.at(runs / 2) / 1e9, 0, 'f', 4).arg(build.first() / 1e9, 0, 'f', 4);
    out << QStringLiteral("  build and save   median %1 s  best %2 s  (budget %3 s, median/budget %4)\n")
               .arg(median, 0, 'f', 4).arg(total.first() / 1e9, 0, 'f', 4).arg(budget, 0, 'f', 1)
               .arg(median / budget, 0, 'f', 2);
    out << QStringLiteral("  build and save, processor time  median %1 s  best %2 s\n")
               .arg(cpu.at(runs / 2), 0, 'f', 4).arg(cpu.first(), 0, 'f', 4);
    out << QStringLiteral("  read back (tag script side) %1 s\n").arg(read / 1e9, 0, 'f', 4);
    out << (median <= budget ? "within budget" : "OVER BUDGET") << Qt::endl;
    return 0;
}
