// Opens a project whose workbook holds 100,000 rows by 20 columns and prints, from one
// run: the engine's own read of the sheet (open + every displayed text), project open
// to grids shown, peak memory, and the time of a sheet-tab switch.
//
//   bench_workspace [ROWS]      (the workbook is generated once and cached)
//   bench_workspace --paste [N] a paste of 50,000 (or N) values into one column of a
//                               1,048,576-row sheet, where the cells exist and where
//                               the column is empty, and one typed edit there,
//                               against the same on a 1,000-row sheet: per pasted
//                               cell (processor time), each size measured in a
//                               process of its own
//   bench_workspace --paste-one ROWS N   one size of that, its figures on one line

#include "../../tests/workbook/HostileFiles.h"

#include "Clock.h"
#include "Program.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "Workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString bigWorkbook(int rows)
{
    const QString dir = QStringLiteral(QUINDRO_BENCH_CACHE);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/catalogue-%1.xlsx").arg(rows);
    if (!QFileInfo::exists(path)) {
        std::printf("generating %s ...\n", qPrintable(path));
        const int rc = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                         {QStringLiteral(QUINDRO_SOURCE_DIR) + QStringLiteral("/scripts/fixtures/make_big_workbook.py"),
                                          path, QString::number(rows)});
        if (rc != 0)
            return {};
    }
    return path;
}


// A price list of rows rows (titles included): code, family (a new one every
// ten rows), price, an empty column and the image column.
QString priceList(int rows)
{
    const QString dir = QStringLiteral(QUINDRO_BENCH_CACHE);
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/prices-%1.xlsx").arg(rows);
    if (QFileInfo::exists(path))
        return path;
    QByteArray xml = "<?xml version=\"1.0\"?><worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Codice</t></is></c>"
                     "<c r=\"B1\" t=\"inlineStr\"><is><t>Famiglia</t></is></c>"
                     "<c r=\"C1\" t=\"inlineStr\"><is><t>Prezzo</t></is></c>"
                     "<c r=\"D1\" t=\"inlineStr\"><is><t>Nuovo</t></is></c>"
                     "<c r=\"E1\" t=\"inlineStr\"><is><t>Immagine</t></is></c></row>";
    xml.reserve(qsizetype(rows) * 130);
    for (int r = 2; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>P" + n + "</t></is></c><c r=\"B"
            + n + "\"><v>" + QByteArray::number(r / 10) + "</v></c><c r=\"C" + n + "\"><v>" + n
            + ".5</v></c></row>";
    }
    xml += "</sheetData></worksheet>";
    if (!HostileFiles::write(path, HostileFiles::workbook({{"Listino", xml}})))
        return {};
    return path;
}

// Processor time of the process in nanoseconds, which a busy machine does not stretch.
qint64 cpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// One size: prints "ROWS typed-us existing-us-a-cell empty-us-a-cell".
int pasteOne(int rows, int pasted)
{
    const QString source = priceList(rows);
    if (source.isEmpty())
        return 1;
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    Clock::setScale(1000);
    TestHooks::setAutoAnswer(ansOk);
    const QString workbook = home.filePath(QStringLiteral("prices.xlsx"));
    QFile::copy(source, workbook);
    SetExecutableFolder(home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    CreateForms({QStringLiteral("Quindro")});
    QNMain->show();
    QApplication::processEvents();
    const QString project = writeTestProject(home.filePath(QStringLiteral("prices.zuz")),
                                             {{workbook, QStringLiteral("Listino"), QStringLiteral("Codice"),
                                               QStringLiteral("Famiglia"), QStringLiteral("Immagine")}});
    QNMain->Action_CaricaProgetto(project);
    frmProject->SetProject();
    QApplication::processEvents();
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    if (G->RowCount() != rows - 1 + 1) {
        std::fprintf(stderr, "the grid shows %d rows, not %d\n", G->RowCount(), rows);
        return 1;
    }
    // One typed edit: the median of 21, each into a price of its own row.
    std::vector<qint64> typed;
    for (int i = 0; i < 21; ++i) {
        const int row = std::min(rows - 2, rows / 2 + 7 * i);
        const QString old = G->Cells(2, row);
        const QString text = QStringLiteral("%1.75").arg(i + 3);
        const qint64 start = cpuNs();
        G->SetCells(2, row, text);
        QNMain->GridCellEditDone(1, 2, row, old, text);
        QApplication::processEvents();
        typed.push_back(cpuNs() - start);
    }
    std::sort(typed.begin(), typed.end());
    // The pastes: into the prices (cells that exist) and into the empty column,
    // from the middle of a large sheet, from the top of a small one (growing it).
    const int top = rows > 2 * pasted ? rows / 2 : 1;
    QString block;
    for (int i = 0; i < pasted; ++i)
        block += QString::number(2000 + i) + QStringLiteral(".25\n");
    QApplication::clipboard()->setText(block);
    double perCell[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const int col = k == 0 ? 2 : 3;
        G->SelectCell(col, top);
        const qint64 start = cpuNs();
        G->PasteFromClipboard();
        QApplication::processEvents();
        perCell[k] = double(cpuNs() - start) / pasted;
        if (G->Cells(col, top + pasted - 1) != QString::number(2000 + pasted - 1) + QStringLiteral(".25")) {
            std::fprintf(stderr, "the paste did not land\n");
            return 1;
        }
    }
    std::printf("%d %.2f %.2f %.2f\n", rows, double(typed[typed.size() / 2]) / 1000.0, perCell[0] / 1000.0,
                perCell[1] / 1000.0);
    DestroyForms();
    return 0;
}

int pasteTable(const QString &self, int count)
{
    std::vector<QList<QByteArray>> figures;
    for (const int rows : {1000, 1048576}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(self, {QStringLiteral("--paste-one"), QString::number(rows), QString::number(count)});
        if (!run.waitForFinished(-1) || run.exitCode() != 0)
            return 1;
        figures.push_back(run.readAllStandardOutput().trimmed().split('\n').last().split(' '));
        if (figures.back().size() != 4)
            return 1;
    }
    const char *names[] = {"", "one typed edit (us)", "paste into existing cells (us a cell)",
                           "paste into an empty column (us a cell)"};
    std::printf("window, %d values pasted%16s %12s %14s %7s\n", count, "", "1,000 rows", "1,048,576 rows", "ratio");
    for (int i = 1; i < 4; ++i) {
        const double small = figures[0][i].toDouble(), large = figures[1][i].toDouble();
        std::printf("%-40s %12.2f %14.2f %6.2fx\n", names[i], small, large, large / small);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--paste") == 0)
        return pasteTable(QApplication::applicationFilePath(), argc > 2 ? std::atoi(argv[2]) : 50000);
    if (argc > 3 && qstrcmp(argv[1], "--paste-one") == 0)
        return pasteOne(std::atoi(argv[2]), std::atoi(argv[3]));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString source = bigWorkbook(rows);
    if (source.isEmpty()) {
        std::fprintf(stderr, "cannot generate the workbook (python3-xlsxwriter needed)\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString apps = home.filePath(QStringLiteral("Applications"));
    QDir().mkpath(apps + QStringLiteral("/Adobe InDesign 2021/Adobe InDesign 2021.app"));
    qputenv("QUINDRO_APPLICATIONS_ROOT", apps.toLocal8Bit());
    Clock::setScale(1000);
    TestHooks::setAutoAnswer(ansOk);
    const QString workbook = home.filePath(QStringLiteral("catalogue.xlsx"));
    QFile::copy(source, workbook);
    const double baseMiB = peakMiB();

    // The floor: the engine's own read of the same file.
    QElapsedTimer t;
    t.start();
    qint64 engineMs = 0;
    {
        wb::Workbook book;
        if (!book.open(workbook)) {
            std::fprintf(stderr, "cannot open the workbook\n");
            return 1;
        }
        SheetTexts texts;
        book.fillTexts(1, texts);
        engineMs = t.elapsed();
        std::printf("engine read: %lld ms (%d x %d cells)\n", static_cast<long long>(engineMs), texts.rowCount(),
                    texts.columnCount());
    }
    const double afterEngineMiB = peakMiB();

    SetExecutableFolder(home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    CreateForms({QStringLiteral("Quindro")});
    QNMain->show();
    QApplication::processEvents();
    const QString project = writeTestProject(home.filePath(QStringLiteral("big.zuz")),
                                             {{workbook, QStringLiteral("Catalogo"), QStringLiteral("Codice"),
                                               QStringLiteral("Famiglia"), QStringLiteral("Immagine")},
                                              {workbook, QStringLiteral("Note"), QStringLiteral("Codice"), QString(), QString()}});
    t.restart();
    QNMain->Action_CaricaProgetto(project);
    frmProject->SetProject();
    QApplication::processEvents();
    const qint64 openMs = t.elapsed();
    std::printf("project open to grids shown: %lld ms (grid %d x %d)\n", static_cast<long long>(openMs),
                QNMain->SG1->RowCount(), QNMain->SG1->ColumnCount());

    // Tab switches between the big sheet and the small one.
    qint64 worst = 0;
    for (int i = 0; i < 10; ++i) {
        t.restart();
        QNMain->tcSheets[1]->setCurrentIndex(i % 2 == 0 ? 2 : 1);
        QApplication::processEvents();
        worst = std::max(worst, t.elapsed());
    }
    std::printf("sheet-tab switch: worst of 10 %lld ms (target 50 ms)\n", static_cast<long long>(worst));
    // A block pasted at the last rows of the big sheet, growing it, against one
    // typed edit: the grid recolours after each cell a paste changes.
    QNMain->tcSheets[1]->setCurrentIndex(0);
    QApplication::processEvents();
    QNMain->SetGridEditing(true);
    SheetGrid *G = QNMain->SG1;
    t.restart();
    G->SetCells(2, 1, QStringLiteral("typed"));
    QNMain->GridCellEditDone(1, 2, 1, QString(), QStringLiteral("typed"));
    const qint64 typedNs = std::max<qint64>(1, t.nsecsElapsed());
    const int pasteRows = 200, pasteColumns = 5;
    QString block;
    for (int r = 0; r < pasteRows; ++r) {
        for (int c = 0; c < pasteColumns; ++c)
            block += QStringLiteral("p%1-%2").arg(r).arg(c) + (c + 1 < pasteColumns ? u'\t' : u'\n');
    }
    QApplication::clipboard()->setText(block);
    G->SelectCell(0, G->RowCount() - 2);
    t.restart();
    G->PasteFromClipboard();
    QApplication::processEvents();
    const qint64 pasteNs = t.nsecsElapsed();
    std::printf("paste of %d x %d cells at the last rows: %lld ms; one typed edit %.2f ms; ratio paste / cells x "
                "typed edit: %.2f (grid now %d rows)\n",
                pasteRows, pasteColumns, static_cast<long long>(pasteNs / 1000000), double(typedNs) / 1e6,
                double(pasteNs) / (double(typedNs) * pasteRows * pasteColumns), G->RowCount());
    const double peak = peakMiB();
    std::printf("peak memory: %.0f MiB (before: %.0f MiB, after the engine read: %.0f MiB; target 400 MB)\n", peak,
                baseMiB, afterEngineMiB);
    std::printf("ratio open / engine read: %.2f (target <= 2)\n", engineMs > 0 ? double(openMs) / double(engineMs) : 0.0);
    DestroyForms();
    return 0;
}
