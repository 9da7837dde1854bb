// Prints how many cell texts per second the number-format renderer makes for
// typical codes, over a fixed mix of values like those of a product database.

#include "NumberFormat.h"
#include "NumberFormatCache.h"

#include <QElapsedTimer>
#include <QTextStream>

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

} // namespace

int main()
{
    QTextStream out(stdout);
    const std::vector<double> values = makeValues(1 << 16);
    const int rounds = 40;
    const char *codes[] = {"General", "0.00", "#,##0", "#,##0.00", "0%", "0.00E+00",
                           "# ?/?", "m/d/yyyy", "yyyy-mm-dd hh:mm:ss", "[h]:mm:ss",
                           "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"};
    out << "code\tcalls per second\n";
    for (const char *c : codes) {
        wb::NumberFormatCache cache;
        const QString code = QString::fromLatin1(c);
        const wb::NumberFormat &format = cache.get(code);
        qsizetype chars = 0;
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r) {
            for (double v : values)
                chars += format.format(v).size();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double calls = double(values.size()) * rounds;
        out << code << '\t' << qint64(calls / seconds) << '\t' << "(" << chars << " characters)\n";
    }
    // The cache lookup a reader makes for every cell, plus the General text.
    {
        wb::NumberFormatCache cache;
        const QString a = QStringLiteral("0.00");
        const QString b = QStringLiteral("#,##0");
        QElapsedTimer timer;
        timer.start();
        qsizetype chars = 0;
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < values.size(); ++i)
                chars += cache.get(i % 2 ? a : b).format(values[i]).size();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        out << "cache.get + format (two codes alternating)\t"
            << qint64(double(values.size()) * rounds / seconds) << "\t(" << chars << " characters)\n";
    }
    {
        QElapsedTimer timer;
        timer.start();
        qsizetype chars = 0;
        for (int r = 0; r < rounds; ++r) {
            for (double v : values)
                chars += wb::formatGeneral(v).size();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        out << "formatGeneral\t" << qint64(double(values.size()) * rounds / seconds) << "\t(" << chars
            << " characters)\n";
    }
    return 0;
}
