#pragma once

#include <QVarLengthArray>

namespace wb {

// The decimal digits of a non-negative finite number as spreadsheets use them:
// the shortest decimal text that reads back as the same double (so 1.005 is
// 1.005, not 1.00499999999999989...), rounded once, half away from zero, at the
// place a format asks for but never beyond 15 significant digits (so 0.1 + 0.2
// shows as 0.3 at any number of decimals). The value is 0.d1d2...dn x 10^exponent.
class DecimalDigits
{
public:
    explicit DecimalDigits(double value);

    bool isZero() const { return m_count == 0; }
    int count() const { return m_count; }
    // Position of the decimal point: digits before it when positive.
    int exponent() const { return m_exponent; }
    char digit(int i) const { return i >= 0 && i < m_count ? m_digits[i] : '0'; }

    // Rounds half away from zero to the given number of decimals (may be
    // negative), or to 15 significant digits when that comes first.
    void roundToDecimals(int decimals);
    // Rounds half away from zero to the given number of significant digits
    // (1 to 15).
    void roundToSignificant(int digits);

    // The nearest double.
    double toDouble() const;
    // The integer part as a number (meant for values below 1e18).
    long long integerPart() const;
    // Integer part digits without leading zeros (none for values below 1).
    void integerDigits(QVarLengthArray<char, 64> &out) const;
    // The first `decimals` digits after the point.
    void fractionDigits(int decimals, QVarLengthArray<char, 64> &out) const;

private:
    // Sets the digits of a value that has at most a few decimals; false otherwise.
    bool fewDecimals(double value);
    // Sets the digits of whole / 10^decimals.
    void setScaled(unsigned long long whole, int decimals);
    void roundAt(int keep);
    void trim();

    char m_digits[24] = {};
    int m_count = 0;
    int m_exponent = 0;
};

} // namespace wb
