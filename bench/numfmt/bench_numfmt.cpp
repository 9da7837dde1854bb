// Prints how many cell texts per second the number-format renderer makes for
// typical codes, over a fixed mix of values like those of a product database,
// in the conventions of the system locale (LANG=it_IT.UTF-8 for Italian ones; C
// gives en-US).

#include "NumberFormat.h"
#include "NumberFormatCache.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<double> makeValues(int count)
{
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> price(0.5, 5000.0);
    std::uniform_int_distribution<int> units(0, 100000);
    std::uniform_real_distribution<double> ratio(-1.0, 1.0);
    std::uniform_real_distribution<double> serial(36526.0, 47000.0);
    std::vector<double> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0: values.push_back(price(rng)); break;              // prices with long binary tails
        case 1: values.push_back(double(units(rng))); break;      // whole numbers
        case 2: values.push_back(ratio(rng)); break;              // small fractions, negatives
        case 3: values.push_back(double(units(rng)) / 100); break; // two-decimal amounts
        default: values.push_back(serial(rng)); break;            // dates with times
        }
    }
    return values;
}

// Calls per second of `call` over all values: the best and the median of
// several runs, since other work on the machine only ever slows a run down.
template<typename Call>
void measure(QTextStream &out, const QString &label, const std::vector<double> &values, Call call)
{
    const int runs = 7;
    const int rounds = 8;
    std::vector<double> rates;
    qsizetype chars = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < values.size(); ++i)
                chars += call(i, values[i]);
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        rates.push_back(double(values.size()) * rounds / seconds);
    }
    std::sort(rates.begin(), rates.end());
    out << label << '\t' << qint64(rates.back()) << '\t' << qint64(rates[rates.size() / 2]) << '\t'
        << chars / runs / rounds << '\n';
    out.flush();
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const std::vector<double> values = makeValues(1 << 16);
    const wb::DisplayConventions conventions = wb::DisplayConventions::system();
    const char *codes[] = {"General", "0.00", "#,##0", "#,##0.00", "0%", "0.00E+00",
                           "# ?/?", "m/d/yyyy", "yyyy-mm-dd hh:mm:ss", "[h]:mm:ss",
                           "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", "@",
                           "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", "[$-F400]h:mm:ss\\ AM/PM"};
    out << "code\tbest calls/s\tmedian calls/s\tcharacters per pass\n";
    for (const char *c : codes) {
        const wb::NumberFormat format{QString::fromLatin1(c), conventions};
        measure(out, format.code(), values,
                [&](size_t, double v) { return format.format(v).size(); });
    }
    // What a reader does for every cell: look the code up, then format.
    wb::NumberFormatCache cache(conventions);
    const QString a = QStringLiteral("0.00");
    const QString b = QStringLiteral("#,##0");
    measure(out, QStringLiteral("cache.get + format, two codes alternating"), values,
            [&](size_t i, double v) { return cache.get(i % 2 ? a : b).format(v).size(); });
    measure(out, QStringLiteral("formatGeneral"), values,
            [&](size_t, double v) { return wb::formatGeneral(v, conventions).size(); });
    return 0;
}
