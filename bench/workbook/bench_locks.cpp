// Prints how long the question "may this cell take an edit" takes on a sheet whose
// rows each merge B:C, with and without one tall merge A1:A<rows> beside them (a
// merged label column beside a product list):
//   first  - the first question, which builds what the look-up keeps
//   every  - asking every cell of columns A to D once (the first question
//            included), as the grid does for the cells it paints while editing
//            is on
//   paste  - a paste of 50,000 values into column D, asked twice a cell as the
//            grid does (before the paste and on each cell it sets)
// and the ratio of the sheet with the tall merge to the sheet without it.
//
//   bench_locks [--rows N]...   (default: 50,000 and 200,000 rows)

#include "../../tests/workbook/HostileFiles.h"

#include "Workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kColumns = 4;
constexpr int kPasted = 50000;

// A sheet of rows rows, each with a code in A, a text merged over B:C and a
// price in D; with tall, A1:A<rows> is merged as well.
QByteArray sheetXml(int rows, bool tall)
{
    QByteArray xml = "<?xml version=\"1.0\"?><worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    xml.reserve(qsizetype(rows) * 160);
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n
            + "\" t=\"inlineStr\"><is><t>item " + n + "</t></is></c><c r=\"D" + n + "\"><v>" + n
            + ".5</v></c></row>";
    }
    xml += "</sheetData><mergeCells count=\"" + QByteArray::number(rows + (tall ? 1 : 0)) + "\">";
    if (tall)
        xml += "<mergeCell ref=\"A1:A" + QByteArray::number(rows) + "\"/>";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<mergeCell ref=\"B" + n + ":C" + n + "\"/>";
    }
    xml += "</mergeCells></worksheet>";
    return xml;
}

struct Figures
{
    double first = 0; // seconds
    double every = 0;
    double paste = 0;
    qint64 refused = 0; // cells refused while asking every cell, to check both sheets agree
};

bool measure(const QString &dir, int rows, bool tall, Figures *figures)
{
    const QString path = dir + QStringLiteral("/locks-%1-%2.xlsx").arg(rows).arg(tall ? "tall" : "rows");
    if (!HostileFiles::write(path, HostileFiles::workbook({ { "Prices", sheetXml(rows, tall) } })))
        return false;
    wb::Workbook book;
    wb::Error error;
    if (!book.open(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return false;
    }
    // The first question builds whatever the look-up keeps; it is timed with the rest.
    QElapsedTimer timer;
    timer.start();
    qint64 refused = book.editRefusal(1, rows, 1).isEmpty() ? 0 : 1;
    figures->first = double(timer.nsecsElapsed()) / 1e9;
    for (int r = 1; r <= rows; ++r) {
        for (int c = r == rows ? 2 : 1; c <= kColumns; ++c)
            refused += book.editRefusal(1, r, c).isEmpty() ? 0 : 1;
    }
    figures->every = double(timer.nsecsElapsed()) / 1e9;
    figures->refused = refused;
    timer.restart();
    qint64 free = 0;
    for (int i = 0; i < kPasted; ++i) {
        const int row = 1 + int(qint64(i) * rows / kPasted);
        free += book.editRefusal(1, row, 4).isEmpty() ? 1 : 0;
        free += book.editRefusal(1, row, 4).isEmpty() ? 1 : 0;
    }
    figures->paste = double(timer.nsecsElapsed()) / 1e9;
    return free == 2 * kPasted;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            sizes.push_back(args.at(++i).toInt());
    }
    if (sizes.empty())
        sizes = { 50000, 200000 };
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("%8s  %12s %12s  %12s %12s %7s  %12s %12s %7s\n", "rows", "first plain", "first tall",
        "every plain", "every tall", "ratio", "paste plain", "paste tall", "ratio");
    for (const int rows : sizes) {
        Figures plain, tall;
        if (rows < 1 || !measure(dir.path(), rows, false, &plain)
            || !measure(dir.path(), rows, true, &tall)) {
            std::fprintf(stderr, "could not measure %d rows\n", rows);
            return 1;
        }
        // The tall merge refuses every cell of column A but the first.
        if (tall.refused != plain.refused + rows - 1) {
            std::fprintf(
                stderr, "the sheets disagree: %lld refusals against %lld\n", tall.refused, plain.refused);
            return 1;
        }
        std::printf("%8d  %10.3f s %10.3f s  %10.3f s %10.3f s %6.2fx  %10.3f s %10.3f s %6.2fx\n", rows,
            plain.first, tall.first, plain.every, tall.every, tall.every / plain.every, plain.paste,
            tall.paste, tall.paste / plain.paste);
    }
    return 0;
}
