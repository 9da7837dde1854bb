// Opens a project whose workbook holds 100,000 rows by 20 columns and prints, from one
// run: the engine's own read of the sheet (open + every displayed text), project open
// to grids shown, peak memory, and the time of a sheet-tab switch.
//
//   bench_workspace [ROWS]      (the workbook is generated once and cached)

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

#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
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
