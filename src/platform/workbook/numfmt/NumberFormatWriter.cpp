#include "NumberFormatProgram.h"

#include "DecimalDigits.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

// Writes the text of a value through a parsed section.

namespace wb {
namespace numfmt {

namespace {

// A month or day name, whole or its first n characters.
void putName(Out &out, const QString &name, qsizetype n = -1)
{
    const qsizetype size = n < 0 ? name.size() : std::min(n, name.size());
    out.append(reinterpret_cast<const char16_t *>(name.utf16()), size);
}

void putAscii(Out &out, const char *s)
{
    while (*s)
        out.append(char16_t(*s++));
}

} // namespace

void put(Out &out, QStringView s)
{
    // Texts and literals are where a text can grow long: cut at a cell's limit.
    const qsizetype room = NumberFormat::kMaxTextLength - out.size();
    if (room < s.size())
        s = s.first(std::max<qsizetype>(room, 0));
    out.append(reinterpret_cast<const char16_t *>(s.utf16()), s.size());
}

namespace {

void putNumber(Out &out, long long v, int minWidth)
{
    char buf[24];
    int n = 0;
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        out.append(u'-');
    for (int i = n; i < minWidth; ++i)
        out.append(u'0');
    while (n)
        out.append(char16_t(buf[--n]));
}

} // namespace

QString toQString(const Out &out)
{
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size());
}

namespace {

// Puts the digits of an integer-like group (integer part, numerator, exponent)
// into its placeholders: the rightmost placeholder takes the units, the leftmost
// also takes any digits beyond the placeholders.
struct IntGroup
{
    const char *digits = nullptr; // without leading zeros; none for zero
    int n = 0;
    int placeholders = 0;
    bool grouping = false;
    char16_t group = u',';

    void digit(Out &out, int p) const
    {
        out.append(char16_t(digits[n - 1 - p]));
        if (grouping && p > 0 && p % 3 == 0)
            out.append(group);
    }

    void render(Out &out, const Token &t) const
    {
        if (t.pos == placeholders - 1) {
            for (int p = n - 1; p >= placeholders; --p)
                digit(out, p);
        }
        if (t.pos < n) {
            digit(out, t.pos);
        } else if (t.ch == u'0') {
            out.append(u'0');
            if (grouping && t.pos > 0 && t.pos % 3 == 0)
                out.append(group);
        } else if (t.ch == u'?') {
            out.append(u' ');
        }
    }
};

void toDigits(unsigned long long v, Digits &out)
{
    out.clear();
    char buf[24];
    int n = 0;
    while (v) {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    }
    while (n)
        out.append(buf[--n]);
}

// Index of the last decimal digit that must show: trailing zeros beyond it
// follow their placeholders ('0' shows, '?' blank, '#' nothing).
int lastSignificant(const Digits &frac)
{
    int k = int(frac.size()) - 1;
    while (k >= 0 && frac[k] == '0')
        --k;
    return k;
}

double scaled(const Section &s, double v)
{
    // However many percent signs a code shows, it multiplies by 100 once.
    if (s.percents > 0)
        v *= 100;
    for (int i = 0; i < s.scale && v != 0; ++i)
        v /= 1000;
    return v;
}

// Writes a number or scientific section: the integer digits through their
// placeholders, the decimals dd.digit(offset + j) up to `last` (later decimal
// placeholders show '0', ' ' or nothing), and the exponent when there is one.
void renderPlaceholders(Out &out, const Section &s, const IntGroup &ig, const DecimalDigits &dd,
                        int offset, const IntGroup *exponent, int e)
{
    const int last = std::min(dd.count() - offset, s.decCount) - 1;
    int decIndex = 0;
    // With no integer placeholder ("%", ".00") the integer digits go before the decimals.
    bool intDone = s.intCount > 0;
    auto putLooseInteger = [&] {
        if (!intDone) {
            for (int i = 0; i < ig.n; ++i)
                out.append(char16_t(ig.digits[i]));
            intDone = true;
        }
    };
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            put(out, QStringView(s.lits).mid(t.a, t.b));
            break;
        case Tok::Digit:
            if (t.role == Role::Int) {
                ig.render(out, t);
            } else if (t.role == Role::Exp) {
                if (exponent)
                    exponent->render(out, t);
            } else {
                putLooseInteger();
                const int j = decIndex++;
                if (j <= last)
                    out.append(char16_t(dd.digit(offset + j)));
                else if (t.ch == u'0')
                    out.append(u'0');
                else if (t.ch == u'?')
                    out.append(u' ');
            }
            break;
        case Tok::Point:
            putLooseInteger();
            // The point shows even when no decimal digit does: "#.##" shows 1 as "1.".
            out.append(s.decimal);
            break;
        case Tok::Exponent:
            out.append(t.ch);
            if (e < 0)
                out.append(u'-');
            else if (t.a)
                out.append(u'+');
            break;
        case Tok::Percent:
            out.append(u'%');
            break;
        default:
            break;
        }
    }
}

} // namespace

bool renderNumber(Out &out, const Section &s, double v, bool negative)
{
    v = scaled(s, v);
    if (!std::isfinite(v))
        return false;
    DecimalDigits dd(v);
    dd.roundToDecimals(s.decCount);
    // At most 310 integer digits for a finite double.
    char intDigits[320];
    const int n = std::max(dd.exponent(), 0);
    for (int i = 0; i < n; ++i)
        intDigits[i] = dd.digit(i);
    if (negative && !dd.isZero())
        out.append(u'-');
    renderPlaceholders(out, s, IntGroup{intDigits, n, s.intCount, s.grouping, s.group}, dd, dd.exponent(), nullptr, 0);
    return true;
}

bool renderScientific(Out &out, const Section &s, double v, bool negative)
{
    v = scaled(s, v);
    if (!std::isfinite(v))
        return false;
    DecimalDigits dd(v);
    const int k = s.intCount;
    int e = 0;
    int intShown = 0;
    auto place = [&] {
        if (dd.isZero()) {
            e = 0;
            intShown = 0;
        } else if (s.engineering) {
            // "##0.0E+0": the exponent is a multiple of the integer placeholders.
            const int x = dd.exponent() - 1;
            e = (x >= 0 ? x / k : -((-x + k - 1) / k)) * k;
            intShown = dd.exponent() - e;
        } else {
            e = dd.exponent() - k;
            intShown = k;
        }
    };
    place();
    if (!dd.isZero()) {
        const int before = dd.exponent();
        dd.roundToSignificant(intShown + s.decCount);
        if (dd.exponent() != before)
            place();
    }
    Digits intDigits, expDigits;
    for (int i = 0; i < intShown; ++i)
        intDigits.append(dd.digit(i));
    while (!intDigits.isEmpty() && intDigits[0] == '0')
        intDigits.remove(0);
    toDigits(static_cast<unsigned long long>(e < 0 ? -static_cast<long long>(e) : e), expDigits);
    if (negative && !dd.isZero())
        out.append(u'-');
    const IntGroup eg{expDigits.constData(), int(expDigits.size()), s.expCount, false};
    renderPlaceholders(out, s, IntGroup{intDigits.constData(), int(intDigits.size()), s.intCount, false},
                       dd, intShown, &eg, e);
    return true;
}

bool renderFraction(Out &out, const Section &s, double v, bool negative)
{
    v = scaled(s, v);
    if (!std::isfinite(v) || v >= 9e15)
        return false;
    double whole = s.fracHasInt ? std::floor(v) : 0.0;
    const double f = v - whole;
    long long num = 0;
    long long den = 1;
    if (s.fixedDen > 0) {
        den = s.fixedDen;
        // Halves go down, as LibreOffice shows them.
        num = static_cast<long long>(std::ceil(f * double(den) - 0.5));
    } else {
        const int digits = std::min(s.denCount, 4);
        long long maxDen = 1;
        for (int i = 0; i < digits; ++i)
            maxDen *= 10;
        maxDen = std::max(1LL, maxDen - 1);
        // The last convergent of the continued fraction of f whose denominator
        // fits, as the spreadsheet program shows it (not the closest fraction:
        // 0.3 under "?/?" is 1/3, not 2/7).
        long long p0 = 0, q0 = 1, p1 = 1, q1 = 0; // the two convergents before
        double b = f;
        for (int step = 0; step < 64; ++step) {
            const double term = std::floor(b);
            const double q = term * double(q1) + double(q0);
            const double pd = term * double(p1) + double(p0);
            if (q > double(maxDen) || pd > 9e18)
                break;
            const long long p = static_cast<long long>(term) * p1 + p0;
            num = p;
            den = static_cast<long long>(q);
            const double rest = b - term;
            if (rest <= 0)
                break;
            b = 1 / rest;
            p0 = p1;
            q0 = q1;
            p1 = p;
            q1 = den;
        }
    }
    if (s.fracHasInt && num >= den) {
        whole += 1;
        num = 0;
    }
    const bool blank = s.fracHasInt && num == 0;
    const unsigned long long ip = static_cast<unsigned long long>(whole);
    if (negative && (ip != 0 || num != 0))
        out.append(u'-');
    Digits intDigits, numDigits, denDigits;
    toDigits(ip, intDigits);
    if (ip == 0 && blank)
        intDigits.append('0');
    toDigits(static_cast<unsigned long long>(num), numDigits);
    if (num == 0)
        numDigits.append('0');
    toDigits(static_cast<unsigned long long>(den), denDigits);
    const IntGroup ig{intDigits.constData(), int(intDigits.size()), s.intCount, false};
    const IntGroup ng{numDigits.constData(), int(numDigits.size()), s.numCount, false};
    int denIndex = 0;
    bool denPadded = false; // the denominator ended in padding spaces
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            // The first blank after a padded denominator falls into its padding.
            if (t.role == Role::Den && denPadded)
                break;
            if (blank && t.role == Role::Between) {
                for (int i = 0; i < t.b; ++i)
                    out.append(u' ');
            } else {
                put(out, QStringView(s.lits).mid(t.a, t.b));
            }
            break;
        case Tok::Digit:
            if (t.role == Role::Int) {
                ig.render(out, t);
            } else if (t.role == Role::Num) {
                if (blank)
                    out.append(u' ');
                else
                    ng.render(out, t);
            } else if (t.role == Role::Den) {
                const int i = denIndex++;
                denPadded = false;
                if (blank) {
                    out.append(u' ');
                    denPadded = true;
                } else if (i == s.denCount - 1 && i < denDigits.size()) {
                    for (int j = i; j < denDigits.size(); ++j)
                        out.append(char16_t(denDigits[j]));
                } else if (i < denDigits.size()) {
                    out.append(char16_t(denDigits[i]));
                } else if (t.ch == u'?') {
                    out.append(u' ');
                    denPadded = true;
                } else if (t.ch == u'0') {
                    out.append(u'0');
                }
            }
            break;
        case Tok::Slash:
            out.append(blank ? u' ' : u'/');
            break;
        case Tok::FixedDen:
            // A whole number keeps the room of the fraction it does not show.
            for (char c : denDigits)
                out.append(blank ? u' ' : char16_t(c));
            break;
        case Tok::Percent:
            out.append(u'%');
            break;
        default:
            break;
        }
    }
    return true;
}

void renderGeneralSection(Out &out, const Section &s, double v, bool negative)
{
    if (negative && v != 0)
        out.append(u'-');
    for (const Token &t : s.tokens) {
        if (t.kind == Tok::Literal)
            put(out, QStringView(s.lits).mid(t.a, t.b));
        else if (t.kind == Tok::General)
            appendGeneral(out, v, s.decimal);
    }
}

namespace {

struct Civil
{
    long long year;
    int month;
    int day;
};

// Proleptic Gregorian date of a day count from 1970-01-01.
Civil civilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// The calendar date of a serial day number. The 1900 system keeps the leap day
// that 1900 did not have (serial 60 is 29 February 1900) and shows serial 0 as
// 0 January 1900, as the spreadsheet that made the system does.
Civil dateOfSerial(long long serial, bool date1904, int &weekday)
{
    // 1899-12-30 is day -25569 from 1970-01-01; 1904-01-01 is day -24107.
    if (date1904) {
        weekday = int(((serial + 5) % 7 + 7) % 7);
        return civilFromDays(serial - 24107);
    }
    weekday = int(((serial + 6) % 7 + 7) % 7);
    if (serial == 0)
        return {1900, 1, 0};
    if (serial == 60)
        return {1900, 2, 29};
    if (serial > 0 && serial < 60)
        return civilFromDays(serial - 25568);
    return civilFromDays(serial - 25569);
}

// Japanese eras from their first day, newest first.
struct Era
{
    int year, month, day;
    const char16_t *name;
    char16_t letter;
};
const Era kEras[] = {
    {2019, 5, 1, u"\u4EE4\u548C", u'R'}, {1989, 1, 8, u"\u5E73\u6210", u'H'},
    {1926, 12, 25, u"\u662D\u548C", u'S'}, {1912, 7, 30, u"\u5927\u6B63", u'T'},
    {1868, 1, 1, u"\u660E\u6CBB", u'M'},
};

const Era &eraOf(const Civil &d)
{
    for (const Era &e : kEras) {
        if (std::tie(d.year, d.month, d.day) >= std::tie(e.year, e.month, e.day))
            return e;
    }
    return kEras[std::size(kEras) - 1];
}

// Splits a non-negative number of seconds into whole seconds and sub-second
// digits. Both first lose the binary noise (rounded to preDecimals), then round
// half up to the digits shown: 36.6 s shows as second 37, as the spreadsheet
// shows clock and elapsed times alike.
struct Clock
{
    long long seconds = 0;
    Digits sub;
};

Clock clockOf(double seconds, int preDecimals, int subDigits, bool elapsed)
{
    Clock c;
    if (subDigits == 0 && seconds < 1e9) {
        // Away from the points where rounding could tip over, plain arithmetic
        // gives the same seconds without printing the number.
        const double whole = std::floor(seconds);
        const double frac = seconds - whole;
        if (std::fabs(frac - 0.5) > 0.01) {
            c.seconds = static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0);
            return c;
        }
    }
    DecimalDigits dd(seconds);
    dd.roundToDecimals(preDecimals);
    if (elapsed || subDigits == 0)
        dd.roundToDecimals(subDigits);
    c.seconds = dd.integerPart();
    if (!elapsed && subDigits > 0) {
        // The fraction of a second of a clock time is the difference of two
        // doubles, so 29236.05 s shows ".0", not ".1"; one that rounds up to a
        // whole second carries into the seconds.
        DecimalDigits fraction(dd.toDouble() - double(c.seconds));
        fraction.roundToDecimals(subDigits);
        if (fraction.integerPart() != 0) {
            ++c.seconds;
            c.sub.resize(subDigits);
            std::fill(c.sub.begin(), c.sub.end(), '0');
            return c;
        }
        fraction.fractionDigits(subDigits, c.sub);
        return c;
    }
    dd.fractionDigits(subDigits, c.sub);
    return c;
}

// Decimals that carry meaning in the time of a serial number: fewer as the day
// count takes more of the double's digits.
int timeDecimals(double serial)
{
    const double a = std::fabs(serial);
    int digits = 0;
    for (double p = 1; a >= p && digits < 400; p *= 10)
        ++digits;
    return std::clamp(10 - digits, 2, 9);
}

} // namespace

bool renderDateTime(Out &out, const Section &s, double v, bool negative, bool date1904)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return false;
    long long day = 0;
    long long totalSeconds = 0;
    Digits sub;
    if (s.elapsed) {
        // Whole days and the time of day apart: the fraction of a day is exact,
        // its product with a large day count is not.
        const double a = std::fabs(v);
        day = static_cast<long long>(std::floor(a));
        const Clock c = clockOf((a - double(day)) * 86400.0, timeDecimals(a), s.subDigits, true);
        totalSeconds = day * 86400 + c.seconds;
        sub = c.sub;
        if (negative && (totalSeconds != 0 || lastSignificant(sub) >= 0))
            out.append(u'-');
    } else {
        day = static_cast<long long>(std::floor(v));
        const double secs = (v - double(day)) * 86400.0;
        // A time that rounds up to midnight belongs to the next day.
        bool rolled = false;
        if (s.hasDate && secs > 86399.0) {
            DecimalDigits dd(secs);
            dd.roundToDecimals(s.hasTime ? s.subDigits : 3);
            rolled = dd.integerPart() >= 86400;
        }
        if (rolled) {
            ++day;
            sub.resize(s.subDigits);
            std::fill(sub.begin(), sub.end(), '0');
        } else if (s.hasTime) {
            // Rounded after removing the binary noise that grows with the size of
            // the serial number; a time of day that rounds up to midnight shows 0:00.
            const Clock c = clockOf(secs, std::max(timeDecimals(v), s.subDigits), s.subDigits, false);
            totalSeconds = c.seconds % 86400;
            sub = c.sub;
        }
    }
    const long long hours = totalSeconds / 3600;
    const int hour = int(hours % 24);
    const long long minutes = totalSeconds / 60;
    const int minute = int(minutes % 60);
    const int second = int(totalSeconds % 60);
    int weekday = 0;
    Civil date{1900, 1, 0};
    if (s.hasDate)
        date = dateOfSerial(day, date1904, weekday);
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            put(out, QStringView(s.lits).mid(t.a, t.b));
            break;
        case Tok::Year:
            if (t.a <= 2)
                putNumber(out, ((date.year % 100) + 100) % 100, 2);
            else
                putNumber(out, date.year, 4);
            break;
        case Tok::Month:
            if (t.a <= 2)
                putNumber(out, date.month, t.a);
            else if (t.a == 3)
                putName(out, s.names->monthsShort[date.month - 1]);
            else if (t.a == 5)
                putName(out, s.names->months[date.month - 1], 1);
            else
                putName(out, s.names->months[date.month - 1]);
            break;
        case Tok::Day:
            if (t.a <= 2)
                putNumber(out, date.day, t.a);
            else if (t.a == 3)
                putName(out, s.names->daysShort[weekday]);
            else
                putName(out, s.names->days[weekday]);
            break;
        case Tok::Hour: {
            int h = hour;
            if (s.twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            putNumber(out, h, std::min(t.a, 2));
            break;
        }
        case Tok::Minute:
            putNumber(out, minute, std::min(t.a, 2));
            break;
        case Tok::Second:
            putNumber(out, second, std::min(t.a, 2));
            break;
        case Tok::ElapsedHour:
            putNumber(out, hours, std::min(t.a, 2));
            break;
        case Tok::ElapsedMinute:
            putNumber(out, minutes, std::min(t.a, 2));
            break;
        case Tok::ElapsedSecond:
            putNumber(out, totalSeconds, std::min(t.a, 2));
            break;
        case Tok::SubSecond:
            out.append(s.decimal);
            for (int i = 0; i < t.a && i < sub.size(); ++i)
                out.append(char16_t(sub[i]));
            break;
        case Tok::Era: {
            const Era &e = eraOf(date);
            if (t.a == 1)
                out.append(e.letter);
            else
                out.append(e.name, t.a == 2 ? 1 : 2);
            break;
        }
        case Tok::EraYear:
            putNumber(out, date.year - eraOf(date).year + 1, t.a);
            break;
        case Tok::AmPm:
            if (t.a == 0)
                putAscii(out, hour < 12 ? "AM" : "PM");
            else
                out.append(hour < 12 ? t.ch : char16_t(t.b));
            break;
        default:
            break;
        }
    }
    return true;
}

// ---- General -----------------------------------------------------------------

namespace {

constexpr int kGeneralWidth = 11;

// Scientific form with the given significant digits: "1.23457E+11".
void putScientific(Out &out, const DecimalDigits &dd, char16_t decimal)
{
    out.append(char16_t(dd.digit(0)));
    if (dd.count() > 1) {
        out.append(decimal);
        for (int i = 1; i < dd.count(); ++i)
            out.append(char16_t(dd.digit(i)));
    }
    const int e = dd.exponent() - 1;
    out.append(u'E');
    out.append(e < 0 ? u'-' : u'+');
    putNumber(out, e < 0 ? -e : e, 2);
}

void putFixed(Out &out, const DecimalDigits &dd, char16_t decimal)
{
    const int e = dd.exponent();
    if (e <= 0) {
        out.append(u'0');
    } else {
        for (int i = 0; i < e; ++i)
            out.append(char16_t(dd.digit(i)));
    }
    if (dd.count() > e) {
        out.append(decimal);
        for (int i = std::min(e, 0); i < dd.count() - std::max(e, 0); ++i)
            out.append(char16_t(dd.digit(std::max(e, 0) + i)));
    }
}

int fixedWidth(const DecimalDigits &dd)
{
    const int e = dd.exponent();
    const int intLen = e <= 0 ? 1 : e;
    const int decimals = dd.count() > e ? dd.count() - e : 0;
    return intLen + (decimals > 0 ? decimals + 1 : 0);
}

} // namespace

void appendGeneral(Out &out, double v, char16_t decimal)
{
    if (v < 0) {
        out.append(u'-');
        v = -v;
    }
    if (v == 0 || !std::isfinite(v)) {
        out.append(u'0');
        return;
    }
    const DecimalDigits full(v);
    // Fixed notation from 1E-9 up to eleven integer digits, as long as it fits.
    const bool fixedRange = full.exponent() >= -8 && full.exponent() <= kGeneralWidth;
    if (fixedRange && fixedWidth(full) <= kGeneralWidth) {
        putFixed(out, full, decimal);
        return;
    }
    DecimalDigits sci = full;
    sci.roundToSignificant(std::abs(full.exponent() - 1) >= 100 ? 5 : 6);
    if (fixedRange && full.exponent() <= kGeneralWidth) {
        DecimalDigits fixed = full;
        const int intLen = full.exponent() <= 0 ? 1 : full.exponent();
        fixed.roundToDecimals(std::max(0, kGeneralWidth - intLen - 1));
        if (!fixed.isZero() && fixed.exponent() <= kGeneralWidth && fixedWidth(fixed) <= kGeneralWidth
            && (fixed.exponent() > 0 || fixed.count() >= sci.count())) {
            putFixed(out, fixed, decimal);
            return;
        }
    }
    putScientific(out, sci, decimal);
}

} // namespace numfmt
} // namespace wb
