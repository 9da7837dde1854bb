// The main window's bridge commands on a large sheet:
//  1. the look-ups of a whole-document update: 10,000 link tags read back from the
//     layout program looked up in a 100,000-row sheet (the second phase of the
//     command, items written included), next to the plain row scan of the same
//     tags (timed on a sample and scaled up);
//  2. the command file of an insert of a whole 100,000-row column, with the
//     longest pause of the event loop while it is built and saved;
//  3. a whole-document update of 200 tags whose document also holds six hostile
//     tags (3.3 million characters: one of 1 MB and one of 2 MB, shaped as the
//     program's tags and longer than any it makes, and four of 38 KB of odd forms),
//     against the same update without them: the tag list read and every tag looked
//     up, the not-found box answered.
//
//   bench_bridgegui [--rows N] [--tags N] [--scan-sample N]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchSupport.h"
#include "BridgeFiles.h"
#include "Clock.h"
#include "CommandFile.h"
#include "LinkTag.h"
#include "MessageList.h"
#include "Program.h"
#include "QNMessage.h"
#include "RowScanReference.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "TQNMain.h"
#include "TagList.h"
#include "TestHooks.h"
#include "TfrmProject.h"
#include "Vars.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

SheetTexts MakeSheet(int rows)
{
    const QStringList titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Prezzo €"),
                                QStringLiteral("Colore"), QStringLiteral("Note")};
    SheetTexts sheet(rows + 1, int(titles.size()));
    sheet.reserveCharacters(qsizetype(rows) * 60);
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles[c]);
    QRandomGenerator random(5);
    for (int r = 1; r <= rows; ++r) {
        const QString n = QString::number(r).rightJustified(6, QLatin1Char('0'));
        sheet.setText(r, 0, QString((r % 2 ? QStringLiteral("ART ") : QStringLiteral("A/")) + n));
        sheet.setText(r, 1, QString(QStringLiteral("Vite & bullone <M") + QString::number(r % 30) + QLatin1Char('>')));
        sheet.setText(r, 2, QString::number(random.bounded(100000) / 100.0, 'f', 2));
        sheet.setText(r, 3, r % 3 ? QStringLiteral("Rosso") : QStringLiteral("Blu"));
        sheet.setText(r, 4, QString());
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    UseBenchEnvironment(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = BenchOption(args, QStringLiteral("--rows"), 100000);
    const int tagCount = BenchOption(args, QStringLiteral("--tags"), 10000);
    const int scanSample = BenchOption(args, QStringLiteral("--scan-sample"), 200);

    // Start-up waits (splash) are not what is measured.
    Clock::setScale(1000);
    TestHooks::setAutoAnswer(ansOk);
    InitVars();
    SetExecutableFolder(home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    if (!CreateForms({QStringLiteral("Quindro")})) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }
    QNMain->show();
    Clock::setScale(1);

    QElapsedTimer timer;
    timer.start();
    QNMain->SG1->LoadTexts(MakeSheet(rows));
    // The window lays the new sheet out once before anything is measured.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const SheetTexts &sheet = QNMain->SG1->Texts();
    std::printf("sheet: %d rows x %d columns, loaded in %lld ms\n", rows, sheet.columnCount(), timer.elapsed());

    const QString workbook = home.filePath(QStringLiteral("listino.xlsx"));
    QNMain->SlotInfo[1] = {1, workbook, QStringLiteral("Listino"), 1, 1, 1};
    QNMain->General_ActiveGrid = 1;
    QNMain->General_ActiveDBFileIndex = 1;
    QNMain->General_ActiveSheet = QStringLiteral("Listino");
    QNMain->General_ActiveUniqueCode = QStringLiteral("Codice");
    QNMain->General_ActiveUniqueCodeX = 0;
    frmProject->SelectTAG(QStringLiteral("CR"));
    frmProject->SelectMethod(QStringLiteral("FAFA"));
    ShowTagNotFound = false;

    // Tags as an insert wrote them, for random cells of the sheet.
    QRandomGenerator random(11);
    QStringList tags;
    tags.reserve(tagCount);
    for (int i = 0; i < tagCount; ++i) {
        const int r = 1 + int(random.bounded(rows));
        const int c = 1 + int(random.bounded(sheet.columnCount() - 1));
        tags.append(ReturnItemTag(sheet, c, r, QStringLiteral("Listino"), QStringLiteral("Codice"), 0, TagMethod::CR));
    }

    // 1. The second phase of the whole-document update: every tag looked up and
    //    its item written (the index of the sheet is built inside, as after an edit).
    // In the program the read phase comes first and its wait runs the event loop
    // for seconds: the grid has the focus and the window is painted by then.
    QNMain->ListOfTags = tags;
    QNMain->ListCommand.clear();
    QNMain->SG1->setFocus();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    timer.restart();
    QNMain->PerformSelection(1, CommandFile::UpdateReadBack, QStringLiteral("element"), QString(),
                             QStringLiteral("Codice"), 0);
    const double updateMs = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype items = QNMain->ListCommand.count(QStringLiteral("  <item>"));

    int found = 0, col = 0, row = 0;
    QString value, message;
    timer.restart();
    for (const QString &tag : std::as_const(tags)) {
        int g = 1;
        found += QNMain->LookUpReadBackTag(g, tag, false, g, col, row, value, message) ? 1 : 0;
    }
    const double lookUpMs = double(timer.nsecsElapsed()) / 1e6;

    // The same with the index in place, and the first look-up after an edit of
    // the sheet, which rebuilds the index.
    QNMain->ListCommand.clear();
    timer.restart();
    QNMain->PerformSelection(1, CommandFile::UpdateReadBack, QStringLiteral("element"), QString(),
                             QStringLiteral("Codice"), 0);
    const double updateWarmMs = double(timer.nsecsElapsed()) / 1e6;
    Q_EMIT QNMain->GridEdited(1);
    timer.restart();
    {
        int g = 1;
        QNMain->LookUpReadBackTag(g, tags[0], false, g, col, row, value, message);
    }
    const double rebuildMs = double(timer.nsecsElapsed()) / 1e6;

    const QList<ReadBackSheet> entries = {{1, 1, workbook, QStringLiteral("Listino"), &sheet}};
    const int sample = scanSample <= 0 || scanSample > tagCount ? tagCount : scanSample;
    timer.restart();
    int scanFound = 0;
    for (int i = 0; i < sample; ++i)
        scanFound += RowScanLookUp(entries, 1, 1, tags[i], false, UpdateMethod::FAFA).found ? 1 : 0;
    const double scanMs = double(timer.nsecsElapsed()) / 1e6 / sample * tagCount;

    std::printf("whole-document update, %d tags read back (%lld items written, %d found):\n", tagCount,
                static_cast<long long>(items), found);
    std::printf("  second phase, index built inside: %9.2f ms  (target <= 50 ms)\n", updateMs);
    std::printf("  second phase, index in place:     %9.2f ms\n", updateWarmMs);
    std::printf("  look-ups alone, index in place:   %9.2f ms\n", lookUpMs);
    std::printf("  first look-up after an edit (index rebuilt): %9.2f ms\n", rebuildMs);
    std::printf("  plain row scan (%d-tag sample, %d found, scaled): %9.2f ms\n", sample, scanFound, scanMs);
    std::printf("  ratio indexed second phase / row scan: 1 : %.0f\n", scanMs / std::max(updateMs, 0.001));

    // 2. Insert of the whole second column: the command file of every row.
    GapMeter gaps;
    QNMain->EditSelItem->setText(QStringLiteral("c_2"));
    gaps.start();
    timer.restart();
    const bool written = QNMain->Command(CommandFile::Insert, 2);
    const double commandMs = double(timer.nsecsElapsed()) / 1e6;
    gaps.stop();
    std::printf("insert command file for a whole column (%d items, %s, %.1f MB):\n", ItemCount,
                written ? "written" : "NOT written",
                double(QFileInfo(WorkPath + BridgeFiles::dataInName()).size()) / 1e6);
    std::printf("  built and saved: %9.2f ms  (target <= 300 ms)\n", commandMs);
    std::printf("  longest pause of the event loop meanwhile: %.2f ms  (target <= ~50 ms)\n", gaps.longestMs());
    // The highlight of the column has rewritten the selection field: set it again.
    QNMain->EditSelItem->setText(QStringLiteral("c_2"));
    gaps.start();
    timer.restart();
    QNMain->Command(CommandFile::Insert, 2);
    std::printf("  the same command again: %9.2f ms (longest pause %.2f ms)\n", double(timer.nsecsElapsed()) / 1e6,
                (gaps.stop(), gaps.longestMs()));
    QNMain->ListCommand.clear();
    timer.restart();
    QNMain->PerformSelection(1, CommandFile::Insert, QStringLiteral("element"), QStringLiteral("c_2"),
                             QStringLiteral("Codice"), 0);
    std::printf("  of which the items alone: %9.2f ms\n", double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    qsizetype tagChars = 0;
    for (int r = 0; r <= rows; ++r)
        tagChars += ReturnItemTag(sheet, 1, r, QStringLiteral("Listino"), QStringLiteral("Codice"), 0, TagMethod::CR).size();
    std::printf("  of which the link tags: %9.2f ms (%lld characters)\n", double(timer.nsecsElapsed()) / 1e6,
                static_cast<long long>(tagChars));
    timer.restart();
    CommandFile::save(WorkPath + BridgeFiles::dataInName(), QNMain->ListCommand);
    std::printf("  of which saving the %lld lines: %9.2f ms\n", static_cast<long long>(QNMain->ListCommand.size()),
                double(timer.nsecsElapsed()) / 1e6);

    // 3. Hostile tags in the document.
    {
        const QString ours = QStringLiteral("_1_descrizione_2_codice_3_");
        QStringList hostile;
        // Shaped as the program's tags, longer than any it makes: a code of 1 MB no
        // sheet holds, a column title of 2 MB no sheet has.
        hostile << ours + QString((1 << 20) - ours.size(), u'z');
        hostile << QStringLiteral("_1_") + QString((2 << 20) - 17, u'p') + QStringLiteral("_2_codice_3_a1");
        // Four of odd forms, each as long as a tag the program can make.
        const qsizetype small = (3300000 - (3 << 20)) / 4;
        hostile << QStringLiteral("_1__2__3_").repeated(small / 9);                   // separators only
        hostile << QStringLiteral("\t<&>\"").repeated(small / 5);                     // markup and controls
        hostile << QString::fromUtf16(u"\U0001F600").repeated(small / 2);             // surrogate pairs
        hostile << ours + QString(small - ours.size(), u'z');                         // a code no sheet holds
        qsizetype hostileChars = 0;
        for (const QString &t : std::as_const(hostile))
            hostileChars += t.size();
        const QStringList plain = tags.mid(0, 200);
        // The lists: without hostile tags, with one ordinary tag not found (what
        // showing a message costs), with the two longer than any the program
        // makes, with all six.
        std::vector<QString> lists;
        for (const int count : {0, -1, 2, 6}) {
            QStringList list = plain;
            for (int i = 0; i < count; ++i)
                list.insert(30 * (i + 1), hostile[i]);
            if (count < 0)
                list.insert(30, ours + QStringLiteral("zz9"));
            lists.push_back(home.filePath(QStringLiteral("tags-%1.txt").arg(count)));
            TagList::write(lists.back(), list);
        }
        // The tag list read and the second phase of the update, as the command
        // runs them (the not-found box is shown until the user silences it).
        double readMs = 0;
        auto update = [&](const QString &list) {
            QElapsedTimer t;
            t.start();
            QNMain->ListOfTags.clear();
            TagList::read(list, &QNMain->ListOfTags);
            readMs = double(t.nsecsElapsed()) / 1e6;
            QNMain->ListCommand.clear();
            ShowTagNotFound = true;
            QNMain->PerformSelection(1, CommandFile::UpdateReadBack, QStringLiteral("element"), QString(),
                                     QStringLiteral("Codice"), 0);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            return double(t.nsecsElapsed()) / 1e6;
        };
        update(lists[0]); // the index of the sheet built before anything is timed
        std::vector<std::vector<double>> times(lists.size()), reads(lists.size());
        std::vector<int> messages(lists.size());
        for (int round = 0; round < 5; ++round) {
            for (size_t l = 0; l < lists.size(); ++l) {
                times[l].push_back(update(lists[l]));
                reads[l].push_back(readMs);
                messages[l] = QNMain->ListBoxMessaggi->count();
            }
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("whole-document update of %lld tags read back (medians of 5, in turns), hostile tags of "
                    "%lld characters in all:\n",
                    static_cast<long long>(plain.size()), static_cast<long long>(hostileChars));
        const char *names[] = {"no hostile tag", "one ordinary tag missing", "the 1 MB and 2 MB tags",
                               "six hostile tags"};
        const double base = median(times[0]);
        for (size_t l = 0; l < lists.size(); ++l) {
            std::printf("  %-24s %9.2f ms (tag list read %7.2f ms, %d messages)  ratio to none: %6.2f\n", names[l],
                        median(times[l]), median(reads[l]), messages[l], median(times[l]) / base);
        }
    }

    DestroyForms();
    return 0;
}
