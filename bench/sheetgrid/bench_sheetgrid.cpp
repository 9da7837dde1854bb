// Sheet grid benchmark: 100,000 data rows by 20 columns (2 million cells) below a
// titles row. Two ways of filling are measured, each in a process of its own so
// that each peak memory figure is its own:
//   move   the whole sheet is moved in at once (LoadTexts)
//   cells  cell by cell inside one BeginUpdate/EndUpdate bracket, titles first
//          with their widths, as a sheet is set up from a workbook
// Each run then shows the grid, jumps to the last row and scrolls through the
// sheet. Run without arguments to run both and print the figures side by side.

#include "SheetGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int DataRows = 100000;
constexpr int Columns = 20;

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Texts of the kinds a catalogue sheet holds: codes, names, prices, sizes.
QString cellText(int col, int row)
{
    if (row == 0)
        return QStringLiteral("Field %1").arg(col + 1);
    switch (col % 5) {
    case 0:
        return QStringLiteral("ART-%1").arg(row, 6, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("Cotton shirt, long sleeves, model %1").arg(row % 977);
    case 2:
        return QStringLiteral("%1,%2").arg(row % 300).arg(row % 100, 2, 10, QLatin1Char('0'));
    case 3:
        return QStringLiteral("images/%1.jpg").arg(row);
    default:
        return QString::number(row % 13);
    }
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

int runOne(const QString &mode)
{
    SheetGrid grid;
    grid.resize(1200, 760);
    grid.show();
    QApplication::processEvents();
    const long baseKiB = peakKiB();

    QElapsedTimer timer;
    timer.start();
    double prepareMs = 0;
    if (mode == QLatin1String("move")) {
        SheetTexts texts(DataRows + 1, Columns);
        for (int r = 0; r <= DataRows; ++r)
            for (int c = 0; c < Columns; ++c)
                texts.setText(r, c, cellText(c, r));
        prepareMs = ms(timer);
        timer.restart();
        grid.LoadTexts(std::move(texts));
        for (int c = 0; c < Columns; ++c)
            grid.SetColumnWidths(c, 60 + 7 * c);
    } else {
        // The cost of making the texts alone, to set apart from the filling.
        qsizetype chars = 0;
        for (int r = 0; r <= DataRows; ++r)
            for (int c = 0; c < Columns; ++c)
                chars += cellText(c, r).size();
        prepareMs = ms(timer);
        std::printf(
            "cells: making the texts alone took %.1f ms (%lld characters)\n", prepareMs, qlonglong(chars));
        timer.restart();
        grid.BeginUpdate();
        grid.SetRowCount(0);
        grid.SetColumnCount(0);
        grid.SetRowCount(DataRows + 1);
        for (int c = 0; c < Columns; ++c) {
            grid.SetCells(c, 0, cellText(c, 0));
            grid.SetColumnWidths(c, 60 + 7 * c);
        }
        for (int r = 0; r <= DataRows; ++r)
            for (int c = 0; c < Columns; ++c)
                grid.SetCells(c, r, cellText(c, r));
        grid.EndUpdate();
    }
    grid.viewport()->repaint();
    grid.horizontalHeader()->viewport()->repaint();
    QApplication::processEvents();
    const double loadMs = ms(timer);

    timer.restart();
    grid.scrollToBottom();
    grid.viewport()->repaint();
    const double endMs = ms(timer);

    // Scrolling: jumps to random places, each painted at once.
    constexpr int Steps = 200;
    QRandomGenerator random(7);
    double worstMs = 0;
    timer.restart();
    for (int i = 0; i < Steps; ++i) {
        QElapsedTimer step;
        step.start();
        grid.verticalScrollBar()->setValue(random.bounded(grid.verticalScrollBar()->maximum() + 1));
        grid.viewport()->repaint();
        worstMs = std::max(worstMs, ms(step));
    }
    const double scrollMs = ms(timer) / Steps;

    const bool ok = grid.RowCount() == DataRows + 1 && grid.ColumnCount() == Columns
        && grid.Cells(0, DataRows) == cellText(0, DataRows) && grid.horizontalHeader()->sectionSize(3) == 81;
    const long peak = peakKiB();

    // The same painting on a sheet that fits a few screens: what a step costs
    // whatever the size of the sheet.
    SheetGrid small;
    small.resize(grid.size());
    {
        SheetTexts texts(121, Columns);
        for (int r = 0; r <= 120; ++r)
            for (int c = 0; c < Columns; ++c)
                texts.setText(r, c, cellText(c, r));
        small.LoadTexts(std::move(texts));
    }
    small.show();
    QApplication::processEvents();
    timer.restart();
    for (int i = 0; i < Steps; ++i) {
        small.verticalScrollBar()->setValue(random.bounded(small.verticalScrollBar()->maximum() + 1));
        small.viewport()->repaint();
    }
    const double smallMs = ms(timer) / Steps;

    std::printf(
        "%s prepare_ms=%.1f load_show_ms=%.1f scroll_to_end_ms=%.2f scroll_step_avg_ms=%.2f "
        "scroll_step_worst_ms=%.2f small_sheet_step_ms=%.2f store_MiB=%.1f peak_MiB=%.1f added_MiB=%.1f "
        "check=%s\n",
        qPrintable(mode), prepareMs, loadMs, endMs, scrollMs, worstMs, smallMs,
        double(grid.Texts().memoryBytes()) / (1024.0 * 1024.0), double(peak) / 1024.0,
        double(peak - baseKiB) / 1024.0, ok ? "ok" : "WRONG");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        return runOne(args.at(1));

    std::printf(
        "sheet grid: %d data rows x %d columns (%d cells)\n", DataRows, Columns, (DataRows + 1) * Columns);
    std::fflush(stdout);
    int status = 0;
    QHash<QString, QHash<QString, double>> figures;
    for (const QString &mode : { QStringLiteral("move"), QStringLiteral("cells") }) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QApplication::applicationFilePath(), { mode });
        run.waitForFinished(-1);
        status |= run.exitCode();
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        std::printf("%s", qPrintable(out));
        const QStringList lines = out.split(u'\n');
        for (const QString &line : lines) {
            if (!line.startsWith(mode + u' '))
                continue;
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            for (const QString &field : fields)
                figures[mode][field.section(u'=', 0, 0)] = field.section(u'=', 1).toDouble();
        }
    }
    const auto &move = figures[QStringLiteral("move")];
    const auto &cells = figures[QStringLiteral("cells")];
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("ratios, this run:\n");
    std::printf("  move: load and show / making the texts          = %.3f\n",
        ratio(move.value(QStringLiteral("load_show_ms")), move.value(QStringLiteral("prepare_ms"))));
    std::printf("  cells: fill and show / move: texts + load + show = %.2f\n",
        ratio(cells.value(QStringLiteral("load_show_ms")),
            move.value(QStringLiteral("prepare_ms")) + move.value(QStringLiteral("load_show_ms"))));
    std::printf("  move: scroll step / same step on a 120-row sheet = %.2f\n",
        ratio(move.value(QStringLiteral("scroll_step_avg_ms")),
            move.value(QStringLiteral("small_sheet_step_ms"))));
    std::printf("  move: peak memory added / text store             = %.2f\n",
        ratio(move.value(QStringLiteral("added_MiB")), move.value(QStringLiteral("store_MiB"))));
    return status;
}
