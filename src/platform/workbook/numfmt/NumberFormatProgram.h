#pragma once

// Inside the number-format renderer: the parsed form of a code and the
// functions that read codes and write texts. Not part of the interface.

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <memory>
#include <vector>

namespace wb {
namespace numfmt {

using Out = QVarLengthArray<char16_t, 128>;
using Digits = QVarLengthArray<char, 64>;

enum class Tok : quint8 {
    Literal,       // lits[a, a + b)
    Digit,         // placeholder ch ('0', '#', '?'); role and pos set by the analysis
    Point,
    Comma,
    Percent,
    Exponent,      // ch is 'E' or 'e'; a = 1 when a '+' is shown for positive exponents
    Slash,
    FixedDen,      // a = denominator
    Text,          // '@'
    General,
    Year,          // a = run length
    MonthOrMinute, // resolved to Month or Minute
    Month,
    Minute,
    Day,
    Hour,
    Second,
    ElapsedHour,
    ElapsedMinute,
    ElapsedSecond,
    SubSecond,     // a = digits; shows the point too
    AmPm,          // a = 0 for AM/PM, 1 for A/P (ch and b: its two letters as written)
    Era,           // Japanese era name; a = run length
    EraYear,       // year of the Japanese era; a = run length
};

enum class Role : quint8 { None, Int, Dec, Exp, Num, Den, Between };

struct Token
{
    Tok kind = Tok::Literal;
    Role role = Role::None;
    char16_t ch = 0;
    int a = 0;
    int b = 0;
    int pos = 0; // placeholder position from the right (integer-like groups)
};

enum class Op : quint8 { None, Lt, Le, Gt, Ge, Eq, Ne };

enum class Kind : quint8 { Empty, Number, Scientific, Fraction, DateTime, General, Text };

// Month and day names, January and Sunday first.
struct DateNames
{
    std::array<QString, 12> months;
    std::array<QString, 12> monthsShort;
    std::array<QString, 7> days;
    std::array<QString, 7> daysShort;
};

struct Section
{
    Kind kind = Kind::Empty;
    std::vector<Token> tokens;
    QString lits;
    Op op = Op::None;
    double limit = 0;

    // Numbers.
    int intCount = 0;
    int decCount = 0;
    bool grouping = false;
    int scale = 0;    // thousands divisors
    int percents = 0; // hundreds multipliers
    int expCount = 0;
    bool engineering = false;
    int numCount = 0;
    int denCount = 0;
    int fixedDen = 0;
    bool fracHasInt = false;

    // Dates and times.
    bool hasDate = false;
    bool hasTime = false;
    bool elapsed = false;
    bool elapsedAlone = false;   // an elapsed unit is the only date or time unit ("[h]"): negatives show a minus
    bool unreadableTime = false; // an elapsed unit after a clock unit ("hh[m]"): the code is General
    bool twelveHour = false;
    int subDigits = 0;
    // The language of a locale tag ([$-410], [$-409], [$€-407]): its primary
    // language id, 0 when the code carries none.
    int tagLanguage = 0;

    // How the section writes, set once it is read: the characters standing for
    // the code's "." and "," and the names of months and days.
    char16_t decimal = u'.';
    char16_t group = u',';
    std::shared_ptr<const DateNames> names;

    bool matches(double v) const
    {
        switch (op) {
        case Op::None: return true;
        case Op::Lt: return v < limit;
        case Op::Le: return v <= limit;
        case Op::Gt: return v > limit;
        case Op::Ge: return v >= limit;
        case Op::Eq: return v == limit;
        case Op::Ne: return v != limit;
        }
        return true;
    }
};

// Reading codes (NumberFormatParser.cpp).
// The sections of a code, split at the semicolons outside quotes, escapes and brackets.
std::vector<QStringView> splitSections(QStringView code);
// The codes a section tagged as one of the system's formats shows instead of its
// own: the long date ([$-F800]) and the time ([$-F400]).
struct SystemCodes
{
    QStringView longDate;
    QStringView time;
};
// One section, read and analysed.
Section parseSection(QStringView text, const SystemCodes &system);

// Writing texts (NumberFormatWriter.cpp). `negative` asks for a minus sign,
// shown when the rounded value is not zero. A false return means the value
// cannot be shown in this section.
bool renderNumber(Out &out, const Section &s, double v, bool negative);
bool renderScientific(Out &out, const Section &s, double v, bool negative);
bool renderFraction(Out &out, const Section &s, double v, bool negative);
bool renderDateTime(Out &out, const Section &s, double v, bool negative, bool date1904);
void renderGeneralSection(Out &out, const Section &s, double v, bool negative);
void appendGeneral(Out &out, double v, char16_t decimal = u'.');
void put(Out &out, QStringView s);
QString toQString(const Out &out);

} // namespace numfmt

struct NumberFormatProgram
{
    std::vector<numfmt::Section> numeric; // at most three
    int textSection = -1;                 // index into all, or -1
    std::vector<numfmt::Section> all;
    bool explicitConditions = false;
    // What a number no section shows is written with: General's decimal separator,
    // and the word of the #NUM! error for a value that is no number.
    char16_t decimal = u'.';
    QString numError;
};

} // namespace wb
