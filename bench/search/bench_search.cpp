// The lower panel's search and the unique-code check on large sheets:
//  1. a text found in 10 % of the cells of a 2,000,000-cell project (three grids
//     in two workbooks), all grids searched: the scan alone, and the whole command
//     in the main window (hits listed, first hit shown) with the longest pause of
//     the event loop meanwhile; then a text found nowhere;
//  2. the unique-code check of a 100,000-row sheet with 1,000 duplicated codes,
//     alone and as the command (messages listed).
//
//   bench_search [--cells N] [--rows N]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "CellSearch.h"
#include "Clock.h"
#include "BenchSupport.h"
#include "Language.h"
#include "MessageList.h"
#include "Program.h"
#include "QNMessage.h"
#include "ResultList.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "UniqueCodeCheck.h"
#include "Vars.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Columns = 10;

// A catalogue sheet of rows data rows by ten columns; every tenth cell, spread
// over all columns, holds "Ricerca".
SheetTexts MakeSheet(int rows, int seed)
{
    SheetTexts sheet(rows + 1, Columns);
    sheet.reserveCharacters(qsizetype(rows) * Columns * 12);
    const QStringList titles{"Codice", "Famiglia", "Nome", "Descrizione", "Materiale",
                             "Colore", "Prezzo", "Fornitore", "Paese", "Note"};
    for (int c = 0; c < Columns; ++c)
        sheet.setText(0, c, titles[c]);
    const QString words[] = {QStringLiteral("Divano in lino"), QStringLiteral("Sedia rovere"), QStringLiteral("Tavolo"),
                             QStringLiteral("Lampada ottone"), QStringLiteral("Tappeto lana")};
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const qint64 cell = qint64(r) * Columns + c + seed;
            QString text;
            if (c == 0)
                text = QStringLiteral("P%1").arg(r, 7, 10, QLatin1Char('0'));
            else if ((cell * 7) % 10 == 3)
                text = words[cell % 5] + QStringLiteral(" Ricerca ") + QString::number(cell % 97);
            else if (c == 6)
                text = QString::number(double(cell % 300000) / 100.0, 'f', 2);
            else
                text = words[(cell / 3) % 5] + QLatin1Char(' ') + QString::number(cell % 997);
            sheet.setText(r, c, text);
        }
    }
    return sheet;
}

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    UseBenchEnvironment(home);
    qputenv("QUINDRO_APPLICATIONS_ROOT", home.filePath(QStringLiteral("Applications")).toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int cells = BenchOption(args, QStringLiteral("--cells"), 2000000);
    const int checkRows = BenchOption(args, QStringLiteral("--rows"), 100000);

    // ---- 1. the search ------------------------------------------------------------
    // Three grids, the cells shared out between them.
    const int rowsPerGrid = cells / 3 / Columns;
    std::vector<SheetTexts> sheets;
    for (int g = 0; g < 3; ++g)
        sheets.push_back(MakeSheet(rowsPerGrid, g));
    qint64 total = 0;
    for (const SheetTexts &s : sheets)
        total += qint64(s.rowCount()) * s.columnCount();

    const CellMatcher folded(QStringLiteral("ricerca"), {false, false});
    const CellMatcher exactCase(QStringLiteral("Ricerca"), {true, false});
    const CellMatcher nowhere(QStringLiteral("nessun risultato"), {false, false});
    std::vector<SearchHit> found;
    auto scanAll = [&sheets, &found](const CellMatcher &m, size_t &hits) {
        QElapsedTimer t;
        t.start();
        hits = 0;
        for (const SheetTexts &s : sheets) {
            found.clear();
            ScanSheet(s, m, 0, s.rowCount(), found);
            hits += found.size();
        }
        return Ms(t);
    };
    size_t hits = 0, caseHits = 0, noHits = 0;
    scanAll(folded, hits); // warm the caches once
    const double scanMs = scanAll(folded, hits);
    const double scanCaseMs = scanAll(exactCase, caseHits);
    const double scanNoneMs = scanAll(nowhere, noHits);
    std::printf("project: %lld cells in 3 grids; \"ricerca\" in %.1f %% of them\n", static_cast<long long>(total),
                100.0 * double(hits) / double(total));
    std::printf("scan alone, not case sensitive:  %8.2f ms  (%zu hits)\n", scanMs, hits);
    std::printf("scan alone, case sensitive:      %8.2f ms  (%zu hits)\n", scanCaseMs, caseHits);
    std::printf("scan alone, no hit:              %8.2f ms  (%zu hits)\n", scanNoneMs, noHits);

    // The whole command in the main window, on a project whose grids hold the sheets.
    Clock::setScale(1000);
    TestHooks::setAutoAnswer(ansOk);
    InitVars();
    SetExecutableFolder(home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    const QString fixtures = QStringLiteral(QUINDRO_SOURCE_DIR) + QStringLiteral("/tests/fixtures/workspace/");
    for (const char *name : {"catalog.xlsx", "listino.xlsx"})
        QFile::copy(fixtures + QLatin1String(name), home.filePath(QLatin1String(name)));
    if (!CreateForms({QStringLiteral("Quindro")})) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }
    QNMain->show();
    Clock::setScale(1);
    const QString project = writeTestProject(home.filePath(QStringLiteral("big.zuz")),
                                             {{home.filePath(QStringLiteral("catalog.xlsx")), "Arredo", "Codice", "Famiglia", ""},
                                              {home.filePath(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "", ""},
                                              {home.filePath(QStringLiteral("listino.xlsx")), "Prezzi", "Codice", "", ""}});
    if (!QNMain->Action_CaricaProgetto(project)) {
        std::fprintf(stderr, "the project could not be opened\n");
        return 1;
    }
    frmProject->SetProject();
    for (int g = 1; g <= 3; ++g) {
        QNMain->Grid(g)->LoadTexts(std::move(sheets[size_t(g - 1)]));
        QNMain->RefreshGrid(QNMain->SlotInfo[size_t(g)].Slot, QNMain->SlotInfo[size_t(g)].SheetName);
    }
    sheets.clear();
    Settle();

    GapMeter gaps;
    QElapsedTimer t;
    auto command = [&](const QString &text, int &listed) {
        QNMain->Action_Trova(); // the search tab, shown with an empty list
        QNMain->EditStringaRicerca->setText(text);
        Settle();
        gaps.start();
        t.restart();
        QNMain->Action_TrovaSuccessivo();
        const double ms = Ms(t);
        gaps.stop();
        listed = QNMain->SGResult->rowCount();
        QNMain->Action_Trova(); // hidden again
        return ms;
    };
    QNMain->rbTutteLeGriglie->setChecked(true);
    int listed = 0;
    const double commandMs = command(QStringLiteral("ricerca"), listed);
    const double commandGap = gaps.longestMs();
    std::printf("whole command, all grids (%d hits listed, first hit shown): %8.2f ms  (target <= 300 ms)\n", listed,
                commandMs);
    std::printf("  longest pause of the event loop meanwhile: %.2f ms\n", commandGap);
    std::printf("  ratio whole command / scan alone: %.2f\n", commandMs / std::max(scanMs, 0.001));
    const double againMs = command(QStringLiteral("ricerca"), listed);
    std::printf("  the same search again: %8.2f ms (longest pause %.2f ms)\n", againMs, gaps.longestMs());
    const double noneMs = command(QStringLiteral("nessun risultato"), listed);
    std::printf("whole command, no hit (%d notice row): %8.2f ms  (target <= 100 ms; longest pause %.2f ms)\n", listed,
                noneMs, gaps.longestMs());
    QNMain->rbGrigliaSelezionata->setChecked(true);
    const double sheetMs = command(QStringLiteral("nessun risultato"), listed);
    std::printf("whole command, no hit, active sheet only: %8.2f ms\n", sheetMs);
    std::printf("ratios to target: all grids %.2f, no hit %.2f\n", commandMs / 300.0, noneMs / 100.0);

    // ---- 2. the unique-code check ---------------------------------------------------
    // checkRows codes, of which the last 1,000 repeat 1,000 earlier ones.
    SheetTexts codes(checkRows + 1, 4);
    codes.setText(0, 0, QStringLiteral("Codice"));
    codes.setText(0, 1, QStringLiteral("Nome"));
    for (int r = 1; r <= checkRows; ++r) {
        const int code = r > checkRows - 1000 ? (r - (checkRows - 1000)) * 37 : r;
        codes.setText(r, 0, QStringLiteral("C%1").arg(code, 6, 10, QLatin1Char('0')));
        codes.setText(r, 1, QStringLiteral("Articolo %1").arg(r));
    }
    t.restart();
    const UniqueCodeReport report = CheckUniqueCodes(codes, 0);
    const double checkAloneMs = Ms(t);
    // The same codes as the "CR" and "CREF" tags see them (an index by tag), and
    // on twice the rows: the cost grows with the rows, not with their pairs.
    t.restart();
    const UniqueCodeReport byTag = CheckUniqueCodeTags(codes, 0);
    const double byTagMs = Ms(t);
    SheetTexts twice(2 * checkRows, 2);
    for (int r = 0; r < twice.rowCount(); ++r)
        twice.setText(r, 0, QString(codes.text(r % checkRows, 0).toString() + (r < checkRows ? QString() : QStringLiteral("b"))));
    t.restart();
    const UniqueCodeReport byTagTwice = CheckUniqueCodeTags(twice, 0);
    const double byTagTwiceMs = Ms(t);
    QNMain->GridActive(1);
    QNMain->SG1->LoadTexts(std::move(codes));
    QNMain->General_ActiveUniqueCodeX = 0;
    Settle();
    gaps.start();
    t.restart();
    QNMain->Action_DatabaseCheck();
    const double checkMs = Ms(t);
    gaps.stop();
    std::printf("unique-code check, %d rows, %zu lines for duplicated codes:\n", checkRows, report.duplicates.size());
    std::printf("  check alone:   %8.2f ms\n", checkAloneMs);
    std::printf("  by link tag:   %8.2f ms  (%zu lines; ratio to the exact check %.2f)\n", byTagMs,
                byTag.duplicates.size(), byTagMs / checkAloneMs);
    std::printf("  by link tag, %d rows: %8.2f ms  (%zu lines; ratio to %d rows %.2f)\n", 2 * checkRows, byTagTwiceMs,
                byTagTwice.duplicates.size(), checkRows, byTagTwiceMs / byTagMs);
    std::printf("  whole command: %8.2f ms  (target <= 200 ms; %d lines listed; status \"%s\")\n", checkMs,
                QNMain->ListBoxMessaggi->count(), qPrintable(QNMain->LabelMessagesStatus->text()));
    std::printf("  ratio to target: %.2f\n", checkMs / 200.0);

    DestroyForms();
    return 0;
}
