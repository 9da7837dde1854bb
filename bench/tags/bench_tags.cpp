// Read-back look-ups of a whole-document update: a 100,000-row sheet and
// 10,000 link tags read back, looked up through ReadBackLookup (index built on
// the first look-up) and by the plain row scan on a sample of the same tags.
//
//   bench_tags [--rows N] [--tags N] [--scan-sample N]
//   --scan-sample 0 runs the row scan on every tag (minutes at full size).

#include "BenchSupport.h"
#include "LinkTag.h"
#include "ReadBackLookup.h"
#include "RowScanReference.h"
#include "SheetTexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

namespace {

// Reads the VmRSS line of /proc/self/status and returns its first number, which the kernel gives
// in kB. It returns -1 when the file cannot be opened or has no such line, so where that file is
// missing the memory figure printed later comes out as 0.
long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Builds a header row of eight titles and then rows data rows. The code in column 0 takes one of
// three prefixes by r % 3: r = 3 gives "ART 000003", r = 4 gives "ART-000004" and r = 5 gives
// "A/000005".
SheetTexts MakeCatalogue(int rows)
{
    const QStringList titles = {u"Codice"_qs, u"Descrizione"_qs, u"Prezzo €"_qs, u"Categoria"_qs,
                                u"Peso kg"_qs, u"Colore"_qs, u"Immagine"_qs, u"Note"_qs};
    SheetTexts sheet(rows + 1, int(titles.size()));
    // Reserves about 90 characters a row as an estimate, so the store grows fewer times while
    // filling.
    sheet.reserveCharacters(qsizetype(rows) * 90);
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles[c]);
    // The fixed seed gives the same prices on every run, so runs can be compared.
    QRandomGenerator random(7);
    for (int r = 1; r <= rows; ++r) {
        // Codes in the shapes catalogues use: plain, with a blank, with a slash.
        const QString n = QString::number(r).rightJustified(6, u'0');
        const QString prefix = r % 3 == 0 ? u"ART "_qs : r % 3 == 1 ? u"ART-"_qs : u"A/"_qs;
        const QString code = prefix + n;
        sheet.setText(r, 0, code);
        sheet.setText(r, 1, QString(u"Vite testa esagonale zincata M" + QString::number(r % 30)));
        sheet.setText(r, 2, QString::number(random.bounded(100000) / 100.0, 'f', 2));
        sheet.setText(r, 3, QString(u"Città " + QString::number(r % 50)));
        sheet.setText(r, 4, QString(QString::number(r % 97) + u",5"));
        sheet.setText(r, 5, r % 2 ? u"Rosso"_qs : u"Blu"_qs);
        sheet.setText(r, 6, QString(u"img/" + n + u".jpg"));
        sheet.setText(r, 7, QString());
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = BenchOption(args, u"--rows"_qs, 100000);
    const int tagCount = BenchOption(args, u"--tags"_qs, 10000);
    const int scanSample = BenchOption(args, u"--scan-sample"_qs, 200);

    QElapsedTimer timer;
    timer.start();
    const SheetTexts sheet = MakeCatalogue(rows);
    std::printf("sheet: %d rows x %d columns, built in %lld ms\n", rows, sheet.columnCount(),
                timer.elapsed());

    // Tags as the insert command wrote them (CR), for random cells; one in
    // twenty names a code that is no longer in the sheet.
    QRandomGenerator random(11);
    QStringList tags;
    tags.reserve(tagCount);
    // Rows are drawn from 1..rows and columns from 1..7, so no tag is taken from the titles row or
    // the code column.
    for (int i = 0; i < tagCount; ++i) {
        const int r = 1 + int(random.bounded(rows));
        const int c = 1 + int(random.bounded(7));
        QString tag = ReturnItemTag(sheet, c, r, u"Listino"_qs, u"Codice"_qs, 0, TagMethod::CR);
        // Every twentieth tag gets an "x" appended: 500 of the default 10,000. These include
        // tags[0], the one timed on the fresh index below.
        if (i % 20 == 0)
            tag += u"x";
        tags.append(tag);
    }

    // The entry holds a pointer to the local sheet, so the sheet must outlive every look-up
    // through it.
    const QList<ReadBackSheet> entries = {{1, 1, u"/db/listino.xlsx"_qs, u"Listino"_qs, &sheet}};
    {
        // A separate object, destroyed at the end of the block, times one look-up on its own. The
        // object used next starts empty again, so its first pass also pays for its build.
        ReadBackLookup first;
        first.setSheet(1, entries[0]);
        timer.restart();
        first.LookUpReadBackTag(1, 1, tags[0], false, UpdateMethod::FAFA);
        std::printf("first look-up on a fresh index (builds it): %.2f ms\n",
                    double(timer.nsecsElapsed()) / 1e6);
    }
    ReadBackLookup lookup;
    lookup.setSheet(1, entries[0]);

    // The two readings bracket only the first pass, so the difference counts the index together
    // with anything else allocated during that pass.
    const long rssBefore = ResidentKiB();
    int found = 0;
    timer.restart();
    for (const QString &tag : tags)
        found += lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA).found;
    const double coldMs = double(timer.nsecsElapsed()) / 1e6;
    const long rssAfter = ResidentKiB();

    // The same tags again, now with the index already in place.
    timer.restart();
    for (const QString &tag : tags)
        lookup.LookUpReadBackTag(1, 1, tag, false, UpdateMethod::FAFA);
    const double warmMs = double(timer.nsecsElapsed()) / 1e6;

    // The same tags with the flag set and the other update method, timed the same way.
    timer.restart();
    for (const QString &tag : tags)
        lookup.LookUpReadBackTag(1, 1, tag, true, UpdateMethod::TFTF);
    const double showMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("indexed: %d tags, %d found\n", tagCount, found);
    std::printf("  first pass (index built inside): %8.2f ms  (target <= 50 ms)\n", coldMs);
    std::printf("  second pass (index in place):    %8.2f ms\n", warmMs);
    std::printf("  show command (every sheet):      %8.2f ms\n", showMs);
    std::printf("  resident memory added by the index: %ld KiB\n", rssAfter - rssBefore);

    // Zero, a negative value or a count above tagCount means every tag. Otherwise only the first
    // scanSample tags are scanned, 200 by default.
    const int sample = scanSample <= 0 || scanSample > tagCount ? tagCount : scanSample;
    int mismatches = 0;
    timer.restart();
    for (int i = 0; i < sample; ++i) {
        const ReadBackResult plain =
            RowScanLookUp(entries, 1, 1, tags[i], false, UpdateMethod::FAFA);
        const ReadBackResult indexed =
            lookup.LookUpReadBackTag(1, 1, tags[i], false, UpdateMethod::FAFA);
        // Results count as equal when found, message and the number of matches agree, and, for a
        // found tag, the row, column and value of the first match agree. Later matches are not
        // compared.
        const bool same = plain.found == indexed.found && plain.message == indexed.message
                          && plain.matches.size() == indexed.matches.size()
                          && (!plain.found
                              || (plain.matches[0].row == indexed.matches[0].row
                                  && plain.matches[0].col == indexed.matches[0].col
                                  && plain.matches[0].value == indexed.matches[0].value));
        mismatches += same ? 0 : 1;
    }
    const double sampleMs = double(timer.nsecsElapsed()) / 1e6;
    // Scales the sample to all tags at the same rate: 200 tags in 400 ms gives 400 / 200 × 10,000
    // = 20,000 ms.
    const double scanMs = sampleMs / sample * tagCount;
    std::printf("row scan: %d of the %d tags in %.1f ms (%s)\n", sample, tagCount, sampleMs,
                sample == tagCount ? "all measured" : "the rest at the same rate");
    std::printf("  all tags by row scan:            %8.1f ms\n", scanMs);
    std::printf("  ratio row scan / indexed (first pass): %.0f : 1\n", scanMs / coldMs);
    std::printf("  results differing from the row scan: %d\n", mismatches);
    // A nonzero exit status when any sampled tag differs, so the run also serves as a check.
    return mismatches == 0 ? 0 : 1;
}
