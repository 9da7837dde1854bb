#include "DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace wb {

namespace {

constexpr int kMaxSignificant = 15;

// Parses the output of std::to_chars in scientific form ("d.ddde+XX").
void parseScientific(const char *begin, const char *end, char *digits, int &count, int &exponent)
{
    count = 0;
    const char *p = begin;
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 20)
            digits[count++] = *p;
    }
    int e = 0;
    bool negative = false;
    if (p < end)
        ++p;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    for (; p < end; ++p)
        e = e * 10 + (*p - '0');
    exponent = (negative ? -e : e) + 1;
}

} // namespace

DecimalDigits::DecimalDigits(double value)
{
    if (!(value > 0))
        return;
    if (value < 1e15 && value == std::floor(value)) {
        // Whole numbers, the most common cell values, without the float printer.
        setScaled(static_cast<unsigned long long>(value), 0);
        return;
    }
    if (fewDecimals(value))
        return;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    parseScientific(buffer, r.ptr, m_digits, m_count, m_exponent);
    trim();
}

void DecimalDigits::setScaled(unsigned long long whole, int decimals)
{
    char reversed[24];
    int n = 0;
    while (whole) {
        reversed[n++] = char('0' + whole % 10);
        whole /= 10;
    }
    for (int i = 0; i < n; ++i)
        m_digits[i] = reversed[n - 1 - i];
    m_count = n;
    m_exponent = n - decimals;
    trim();
}

bool DecimalDigits::fewDecimals(double value)
{
    // Prices, percentages and the like have a few decimals: their shortest text is
    // found with a few multiplications instead of the float printer. k decimals
    // are the shortest when value x 10^k is a whole m that reads back as value
    // (m / 10^k, both exact, rounds once) and no whole number near
    // value x 10^(k-1) does: any text with fewer decimals is one of those. Below
    // 2^52 the product is within a quarter of m, so m is also the closest text of
    // k decimals, as the printer picks it.
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr double kExact = 4503599627370496.0; // 2^52
    for (int k = 1; k < int(std::size(kPowers)); ++k) {
        const double product = value * kPowers[k];
        if (!(product < kExact))
            return false;
        const auto m = static_cast<unsigned long long>(product);
        if (double(m) != product || double(m) / kPowers[k] != value)
            continue;
        const auto fewer = static_cast<unsigned long long>(value * kPowers[k - 1]);
        for (unsigned long long c = fewer > 0 ? fewer - 1 : 0; c <= fewer + 2; ++c) {
            if (double(c) / kPowers[k - 1] == value)
                return false; // fewer decimals read back too: left to the printer
        }
        setScaled(m, k);
        return true;
    }
    return false;
}

void DecimalDigits::trim()
{
    while (m_count > 0 && m_digits[m_count - 1] == '0')
        --m_count;
    if (m_count == 0)
        m_exponent = 0;
}

void DecimalDigits::roundAt(int keep)
{
    if (keep >= m_count)
        return;
    if (keep < 0) {
        m_count = 0;
        m_exponent = 0;
        return;
    }
    const bool up = m_digits[keep] >= '5';
    m_count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && m_digits[i] == '9')
            --i;
        if (i < 0) {
            m_digits[0] = '1';
            m_count = 1;
            ++m_exponent;
            return;
        }
        ++m_digits[i];
        m_count = i + 1;
    }
    trim();
}

void DecimalDigits::roundToDecimals(int decimals)
{
    if (m_count == 0)
        return;
    // Compare before adding: hostile codes ask for absurd decimal counts.
    roundAt(decimals > kMaxSignificant ? kMaxSignificant : std::min(m_exponent + decimals, kMaxSignificant));
}

void DecimalDigits::roundToSignificant(int digits)
{
    roundAt(std::clamp(digits, 1, kMaxSignificant));
}

double DecimalDigits::toDouble() const
{
    if (m_count == 0)
        return 0;
    char text[48];
    int n = 0;
    text[n++] = '.';
    for (int i = 0; i < m_count; ++i)
        text[n++] = m_digits[i];
    text[n++] = 'e';
    const auto r = std::to_chars(text + n, text + sizeof text, m_exponent);
    double value = 0;
    std::from_chars(text, r.ptr, value);
    return value;
}

long long DecimalDigits::integerPart() const
{
    long long v = 0;
    for (int i = 0; i < m_exponent && i < 18; ++i)
        v = v * 10 + (digit(i) - '0');
    return v;
}

void DecimalDigits::integerDigits(QVarLengthArray<char, 64> &out) const
{
    out.clear();
    for (int i = 0; i < m_exponent; ++i)
        out.append(digit(i));
}

void DecimalDigits::fractionDigits(int decimals, QVarLengthArray<char, 64> &out) const
{
    out.resize(decimals);
    for (int i = 0; i < decimals; ++i)
        out[i] = digit(m_exponent + i);
}

} // namespace wb
