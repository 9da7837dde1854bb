#include "NumberFormat.h"

#include "DecimalDigits.h"

#include <QLocale>
#include <QVarLengthArray>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <vector>

namespace wb {

namespace {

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
    AmPm,          // a = 0 for AM/PM, 1 for A/P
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
    bool decAllHash = true;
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
    bool twelveHour = false;
    int subDigits = 0;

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

} // namespace

struct NumberFormatProgram
{
    std::vector<Section> numeric; // at most three
    int textSection = -1;         // index into all, or -1
    std::vector<Section> all;
    bool explicitConditions = false;
};

namespace {

const char *const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
const char *const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                             "Saturday"};

void put(Out &out, const char *s)
{
    while (*s)
        out.append(char16_t(*s++));
}

void put(Out &out, const char *s, int n)
{
    for (int i = 0; i < n && s[i]; ++i)
        out.append(char16_t(s[i]));
}

void put(Out &out, QStringView s)
{
    out.append(reinterpret_cast<const char16_t *>(s.utf16()), s.size());
}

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

QString toQString(const Out &out)
{
    return QString(reinterpret_cast<const QChar *>(out.constData()), out.size());
}

bool isLetterRun(QStringView s, char16_t lower)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c.toLower().unicode() != lower)
            return false;
    }
    return true;
}

bool startsWithNoCase(QStringView s, qsizetype i, QLatin1StringView word)
{
    return s.size() - i >= word.size() && s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Splits a code into its sections at the semicolons outside quotes, escapes and brackets.
std::vector<QStringView> splitSections(QStringView code)
{
    std::vector<QStringView> parts;
    qsizetype start = 0;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        if (quoted) {
            quoted = c != u'"';
        } else if (bracket) {
            bracket = c != u']';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            bracket = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u';') {
            parts.push_back(code.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(code.mid(start));
    return parts;
}

class SectionParser
{
public:
    explicit SectionParser(Section &s) : m_s(s) {}

    void parse(QStringView text)
    {
        // With no closing bracket after a position there is none after any later one.
        const qsizetype lastClose = text.lastIndexOf(u']');
        qsizetype i = 0;
        const qsizetype n = text.size();
        while (i < n) {
            const char16_t c = text[i].unicode();
            if (c == u'"') {
                qsizetype j = text.indexOf(u'"', i + 1);
                if (j < 0)
                    j = n;
                literal(text.mid(i + 1, j - i - 1));
                i = j + 1;
            } else if (c == u'\\') {
                if (i + 1 < n)
                    literal(text.mid(i + 1, 1));
                i += 2;
            } else if (c == u'_') {
                if (i + 1 < n)
                    blank(text[i + 1].unicode());
                i += 2;
            } else if (c == u'*') {
                // Fill characters repeat to the cell's width; the text alone has none.
                i += 2;
            } else if (c == u'[' && lastClose > i) {
                const qsizetype j = text.indexOf(u']', i + 1);
                bracket(text.mid(i + 1, j - i - 1));
                i = j + 1;
            } else if ((c == u'G' || c == u'g') && startsWithNoCase(text, i, QLatin1StringView("General"))) {
                add(Tok::General);
                i += 7;
            } else if (c == u'0' || c == u'#' || c == u'?') {
                Token t;
                t.kind = Tok::Digit;
                t.ch = c;
                m_s.tokens.push_back(t);
                m_sawDigit = true;
                ++i;
            } else if (c == u'.') {
                add(Tok::Point, c);
                ++i;
            } else if (c == u',') {
                add(Tok::Comma, c);
                ++i;
            } else if (c == u'%') {
                add(Tok::Percent, c);
                ++i;
            } else if ((c == u'E' || c == u'e') && m_sawDigit && i + 1 < n
                       && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
                Token t;
                t.kind = Tok::Exponent;
                t.ch = c;
                t.a = text[i + 1] == u'+' ? 1 : 0;
                m_s.tokens.push_back(t);
                i += 2;
            } else if (c == u'/') {
                if (i + 1 < n && text[i + 1] >= u'1' && text[i + 1] <= u'9' && m_sawDigit) {
                    add(Tok::Slash, c);
                    qsizetype j = i + 1;
                    long long den = 0;
                    while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
                        den = std::min<long long>(den * 10 + (text[j].unicode() - u'0'), 1000000000LL);
                        ++j;
                    }
                    Token t;
                    t.kind = Tok::FixedDen;
                    t.a = int(den);
                    m_s.tokens.push_back(t);
                    i = j;
                } else {
                    add(Tok::Slash, c);
                    ++i;
                }
            } else if (c == u'@') {
                add(Tok::Text, c);
                ++i;
            } else if ((c == u'A' || c == u'a') && startsWithNoCase(text, i, QLatin1StringView("AM/PM"))) {
                add(Tok::AmPm, 0, 0);
                i += 5;
            } else if ((c == u'A' || c == u'a') && startsWithNoCase(text, i, QLatin1StringView("A/P"))) {
                add(Tok::AmPm, 0, 1);
                i += 3;
            } else if (japanese && (c == u'g' || c == u'G' || c == u'e' || c == u'E')) {
                qsizetype j = i;
                while (j < n && text[j].toLower() == QChar(c).toLower())
                    ++j;
                const bool era = c == u'g' || c == u'G';
                add(era ? Tok::Era : Tok::EraYear, 0, int(std::min<qsizetype>(j - i, era ? 3 : 2)));
                i = j;
            } else if (Tok k; dateLetter(c, k)) {
                qsizetype j = i;
                while (j < n && text[j].toLower() == QChar(c).toLower())
                    ++j;
                dateRun(k, c, int(j - i));
                i = j;
            } else {
                literal(text.mid(i, 1));
                ++i;
            }
        }
    }

    bool systemLongDate = false;
    bool systemTime = false;
    bool japanese = false;

private:
    static bool dateLetter(char16_t c, Tok &k)
    {
        switch (c) {
        case u'y': case u'Y': k = Tok::Year; return true;
        case u'm': case u'M': k = Tok::MonthOrMinute; return true;
        case u'd': case u'D': k = Tok::Day; return true;
        case u'h': case u'H': k = Tok::Hour; return true;
        case u's': case u'S': k = Tok::Second; return true;
        default: return false;
        }
    }

    // A run of one date letter is read as the longest codes that fit: "yyyyy"
    // is "yyyy" then "y", and a lone "y" is no code at all.
    void dateRun(Tok kind, char16_t letter, int run)
    {
        while (run > 0) {
            int take = 0;
            switch (kind) {
            case Tok::Year: take = run >= 4 ? 4 : run >= 2 ? 2 : 0; break;
            case Tok::MonthOrMinute: take = std::min(run, 5); break;
            case Tok::Day: take = std::min(run, 4); break;
            default: take = std::min(run, 2); break;
            }
            if (take == 0) {
                const char16_t lone[] = {letter};
                literal(QStringView(lone, 1));
                take = 1;
            } else {
                add(kind, 0, take);
            }
            run -= take;
        }
    }

    void add(Tok kind, char16_t ch = 0, int a = 0)
    {
        Token t;
        t.kind = kind;
        t.ch = ch;
        t.a = a;
        m_s.tokens.push_back(t);
    }

    void literal(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (!m_s.tokens.empty() && m_s.tokens.back().kind == Tok::Literal
            && m_s.tokens.back().a + m_s.tokens.back().b == m_s.lits.size()) {
            m_s.tokens.back().b += int(text.size());
        } else {
            Token t;
            t.kind = Tok::Literal;
            t.a = int(m_s.lits.size());
            t.b = int(text.size());
            m_s.tokens.push_back(t);
        }
        m_s.lits.append(text);
    }

    // "_x" leaves room as wide as x: one or more spaces by the character's width.
    void blank(char16_t c)
    {
        static const char widths[] = "11123321111211112222222222112222322222232122233323222223222111221222221221121322221212222221112";
        const int n = c >= 32 && c < 127 ? widths[c - 32] - '0' : c >= 127 ? 2 : 0;
        static const char16_t spaces[] = u"   ";
        literal(QStringView(spaces, n));
    }

    void bracket(QStringView content)
    {
        if (content.startsWith(u'$')) {
            // Currency and locale: [$€-410] shows "€", [$-409] nothing.
            const QStringView rest = content.mid(1);
            const qsizetype dash = rest.indexOf(u'-');
            literal(dash < 0 ? rest : rest.left(dash));
            if (dash >= 0) {
                const QStringView locale = rest.mid(dash + 1);
                bool ok = false;
                const qulonglong lcid = locale.toULongLong(&ok, 16);
                if (ok && (lcid & 0xffff) == 0x0411)
                    japanese = true;
                if (locale.compare(QLatin1StringView("F800"), Qt::CaseInsensitive) == 0)
                    systemLongDate = true;
                else if (locale.compare(QLatin1StringView("F400"), Qt::CaseInsensitive) == 0)
                    systemTime = true;
            }
            return;
        }
        if (!content.isEmpty() && (content[0] == u'<' || content[0] == u'>' || content[0] == u'=')) {
            condition(content);
            return;
        }
        if (isLetterRun(content, u'h')) {
            add(Tok::ElapsedHour, 0, int(std::min<qsizetype>(content.size(), 1000)));
        } else if (isLetterRun(content, u'm')) {
            add(Tok::ElapsedMinute, 0, int(std::min<qsizetype>(content.size(), 1000)));
        } else if (isLetterRun(content, u's')) {
            add(Tok::ElapsedSecond, 0, int(std::min<qsizetype>(content.size(), 1000)));
        }
        // Colours ([Red], [Color10]) and other modifiers do not change the text.
    }

    void condition(QStringView content)
    {
        Op op = Op::None;
        qsizetype len = 1;
        if (content.startsWith(u"<=")) {
            op = Op::Le;
            len = 2;
        } else if (content.startsWith(u">=")) {
            op = Op::Ge;
            len = 2;
        } else if (content.startsWith(u"<>")) {
            op = Op::Ne;
            len = 2;
        } else if (content[0] == u'<') {
            op = Op::Lt;
        } else if (content[0] == u'>') {
            op = Op::Gt;
        } else {
            op = Op::Eq;
        }
        bool ok = false;
        const double limit = QLocale::c().toDouble(content.mid(len).trimmed(), &ok);
        if (ok && std::isfinite(limit)) {
            m_s.op = op;
            m_s.limit = limit;
        }
    }

    Section &m_s;
    bool m_sawDigit = false;
};

bool isDateToken(Tok k)
{
    switch (k) {
    case Tok::Year: case Tok::MonthOrMinute: case Tok::Month: case Tok::Minute: case Tok::Day:
    case Tok::Hour: case Tok::Second: case Tok::ElapsedHour: case Tok::ElapsedMinute:
    case Tok::ElapsedSecond: case Tok::AmPm: case Tok::Era: case Tok::EraYear:
        return true;
    default:
        return false;
    }
}

// Turns a token that has no meaning in its section into the text it came from.
void makeLiteral(Section &s, Token &t)
{
    QString text;
    switch (t.kind) {
    case Tok::Digit: case Tok::Point: case Tok::Comma: case Tok::Percent: case Tok::Slash:
    case Tok::Text:
        text = QString(QChar(t.ch));
        break;
    case Tok::Exponent:
        text = QString(QChar(t.ch)) + (t.a ? u'+' : u'-');
        break;
    case Tok::FixedDen:
        text = QString::number(t.a);
        break;
    default:
        break;
    }
    t.kind = Tok::Literal;
    t.role = Role::None;
    t.a = int(s.lits.size());
    t.b = int(text.size());
    s.lits.append(text);
}

void assignPositions(std::vector<Token> &tokens, Role role)
{
    int pos = 0;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (it->kind == Tok::Digit && it->role == role)
            it->pos = pos++;
    }
}

void analyseDateTime(Section &s)
{
    s.kind = Kind::DateTime;
    auto &t = s.tokens;
    const int n = int(t.size());
    auto prevDate = [&](int i) {
        for (int j = i - 1; j >= 0; --j) {
            if (isDateToken(t[j].kind))
                return t[j].kind;
        }
        return Tok::Literal;
    };
    auto nextDate = [&](int i) {
        for (int j = i + 1; j < n; ++j) {
            if (isDateToken(t[j].kind))
                return t[j].kind;
        }
        return Tok::Literal;
    };
    for (int i = 0; i < n; ++i) {
        if (t[i].kind != Tok::MonthOrMinute)
            continue;
        const Tok before = prevDate(i);
        const Tok after = nextDate(i);
        if (t[i].a <= 2 && (before == Tok::Hour || before == Tok::ElapsedHour || after == Tok::Second
                            || after == Tok::ElapsedSecond))
            t[i].kind = Tok::Minute;
        else
            t[i].kind = Tok::Month;
    }
    for (int i = 0; i < n; ++i) {
        Token &k = t[i];
        switch (k.kind) {
        case Tok::Year: case Tok::Month: case Tok::Day: case Tok::Era: case Tok::EraYear:
            s.hasDate = true;
            break;
        case Tok::Hour: case Tok::Minute: case Tok::Second:
            s.hasTime = true;
            break;
        case Tok::ElapsedHour: case Tok::ElapsedMinute: case Tok::ElapsedSecond:
            s.hasTime = true;
            s.elapsed = true;
            break;
        case Tok::AmPm:
            s.hasTime = true;
            s.twelveHour = true;
            break;
        case Tok::Point: {
            // Fractions of a second: "ss.00".
            const Tok before = prevDate(i);
            int j = i + 1;
            while (j < n && t[j].kind == Tok::Digit && t[j].ch == u'0')
                ++j;
            if ((before == Tok::Second || before == Tok::ElapsedSecond) && j > i + 1 && s.subDigits == 0) {
                k.kind = Tok::SubSecond;
                k.a = std::min(j - i - 1, 9);
                s.subDigits = k.a;
                for (int m = i + 1; m < j; ++m) {
                    t[m].kind = Tok::Literal;
                    t[m].a = 0;
                    t[m].b = 0;
                }
                i = j - 1;
            } else {
                makeLiteral(s, k);
            }
            break;
        }
        case Tok::Literal: case Tok::SubSecond:
            break;
        default:
            makeLiteral(s, k);
            break;
        }
    }
}

void analyseNumber(Section &s)
{
    auto &t = s.tokens;
    const int n = int(t.size());
    int expAt = -1;
    for (int i = 0; i < n; ++i) {
        if (t[i].kind == Tok::Exponent) {
            if (expAt < 0)
                expAt = i;
            else
                makeLiteral(s, t[i]);
        }
    }
    int slashAt = -1;
    if (expAt < 0) {
        for (int i = 1; i + 1 < n; ++i) {
            if (t[i].kind == Tok::Slash && t[i - 1].kind == Tok::Digit
                && (t[i + 1].kind == Tok::Digit || t[i + 1].kind == Tok::FixedDen)) {
                slashAt = i;
                break;
            }
        }
    }

    if (slashAt >= 0) {
        s.kind = Kind::Fraction;
        int numStart = slashAt;
        while (numStart > 0 && t[numStart - 1].kind == Tok::Digit)
            --numStart;
        for (int i = numStart; i < slashAt; ++i)
            t[i].role = Role::Num;
        s.numCount = slashAt - numStart;
        int intEnd = -1;
        for (int i = 0; i < numStart; ++i) {
            if (t[i].kind == Tok::Digit) {
                t[i].role = Role::Int;
                ++s.intCount;
                intEnd = i;
            }
        }
        s.fracHasInt = s.intCount > 0;
        for (int i = intEnd + 1; i < numStart && s.fracHasInt; ++i) {
            if (t[i].kind == Tok::Literal)
                t[i].role = Role::Between;
        }
        int end = slashAt + 1;
        if (t[end].kind == Tok::FixedDen) {
            s.fixedDen = std::max(1, t[end].a);
            t[end].role = Role::Den;
            ++end;
        } else {
            while (end < n && t[end].kind == Tok::Digit) {
                t[end].role = Role::Den;
                ++s.denCount;
                ++end;
            }
        }
        for (int i = 0; i < n; ++i) {
            Token &k = t[i];
            if (i == slashAt || k.kind == Tok::Literal || k.role != Role::None)
                continue;
            if (k.kind == Tok::Percent) {
                ++s.percents;
                continue;
            }
            makeLiteral(s, k);
        }
        assignPositions(t, Role::Int);
        assignPositions(t, Role::Num);
        return;
    }

    s.kind = expAt >= 0 ? Kind::Scientific : Kind::Number;
    const int mantissaEnd = expAt >= 0 ? expAt : n;
    int pointAt = -1;
    for (int i = 0; i < mantissaEnd; ++i) {
        if (t[i].kind == Tok::Point) {
            if (pointAt < 0)
                pointAt = i;
            else
                makeLiteral(s, t[i]);
        }
    }
    const int intEnd = pointAt >= 0 ? pointAt : mantissaEnd;
    for (int i = 0; i < mantissaEnd; ++i) {
        if (t[i].kind != Tok::Digit)
            continue;
        if (i < intEnd) {
            t[i].role = Role::Int;
            ++s.intCount;
            if (t[i].ch == u'#')
                s.engineering = true;
        } else {
            t[i].role = Role::Dec;
            ++s.decCount;
            if (t[i].ch != u'#')
                s.decAllHash = false;
        }
    }
    if (expAt >= 0) {
        for (int i = expAt + 1; i < n; ++i) {
            if (t[i].kind == Tok::Digit) {
                t[i].role = Role::Exp;
                ++s.expCount;
            } else if (t[i].kind != Tok::Literal) {
                break;
            }
        }
    }
    // Commas: between integer placeholders they group thousands; after a
    // placeholder and not followed by one (commas aside) they divide by 1000.
    // Computed from both ends so that long runs of commas stay linear.
    std::vector<char> intDigitAfter(n + 1, 0);
    std::vector<char> digitNext(n + 1, 0); // next token that is not a comma is a placeholder
    for (int i = n - 1; i >= 0; --i) {
        const bool placeholder = t[i].kind == Tok::Digit && (t[i].role == Role::Int || t[i].role == Role::Dec);
        intDigitAfter[i] = intDigitAfter[i + 1] || (t[i].kind == Tok::Digit && t[i].role == Role::Int);
        digitNext[i] = t[i].kind == Tok::Comma ? digitNext[i + 1] : placeholder;
    }
    bool digitBefore = false;
    for (int i = 0; i < n; ++i) {
        Token &k = t[i];
        if (k.kind == Tok::Comma) {
            if (i < intEnd && digitBefore && intDigitAfter[i + 1]) {
                s.grouping = true;
                k.kind = Tok::Literal;
                k.a = k.b = 0;
            } else if (digitBefore && !digitNext[i + 1] && i < mantissaEnd) {
                ++s.scale;
                k.kind = Tok::Literal;
                k.a = k.b = 0;
            } else {
                makeLiteral(s, k);
            }
            continue;
        }
        if (k.kind == Tok::Digit && (k.role == Role::Int || k.role == Role::Dec))
            digitBefore = true;
        if (k.kind == Tok::Percent) {
            ++s.percents;
        } else if (k.kind == Tok::Digit) {
            if (k.role == Role::None)
                makeLiteral(s, k);
        } else if (k.kind != Tok::Point && k.kind != Tok::Exponent && k.kind != Tok::Literal) {
            makeLiteral(s, k);
        }
    }
    assignPositions(t, Role::Int);
    assignPositions(t, Role::Exp);
    if (s.engineering && s.intCount <= 1)
        s.engineering = false;
}

void analyse(Section &s, bool longDate, bool systemTime)
{
    if (longDate || systemTime) {
        // Windows system formats stand in for whatever the rest of the code says.
        Section replaced;
        SectionParser p(replaced);
        p.parse(longDate ? u"dddd, mmmm d, yyyy" : u"hh:mm:ss AM/PM");
        replaced.op = s.op;
        replaced.limit = s.limit;
        s = std::move(replaced);
    }
    bool text = false, date = false, general = false, any = false;
    for (const Token &t : s.tokens) {
        if (t.kind == Tok::Text)
            text = true;
        else if (isDateToken(t.kind))
            date = true;
        else if (t.kind == Tok::General)
            general = true;
        if (t.kind != Tok::Literal)
            any = true;
    }
    if (text) {
        s.kind = Kind::Text;
        for (Token &t : s.tokens) {
            if (t.kind != Tok::Text && t.kind != Tok::Literal)
                makeLiteral(s, t);
        }
    } else if (date) {
        analyseDateTime(s);
    } else if (general) {
        s.kind = Kind::General;
        for (Token &t : s.tokens) {
            if (t.kind != Tok::General && t.kind != Tok::Literal)
                makeLiteral(s, t);
        }
    } else if (any) {
        analyseNumber(s);
    } else {
        s.kind = s.tokens.empty() ? Kind::Empty : Kind::Number;
    }
    std::erase_if(s.tokens, [](const Token &t) { return t.kind == Tok::Literal && t.b == 0; });
}

// ---- rendering ---------------------------------------------------------------

// Puts the digits of an integer-like group (integer part, numerator, exponent)
// into its placeholders: the rightmost placeholder takes the units, the leftmost
// also takes any digits beyond the placeholders.
struct IntGroup
{
    const char *digits = nullptr; // without leading zeros; none for zero
    int n = 0;
    int placeholders = 0;
    bool grouping = false;

    void digit(Out &out, int p) const
    {
        out.append(char16_t(digits[n - 1 - p]));
        if (grouping && p > 0 && p % 3 == 0)
            out.append(u',');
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
                out.append(u',');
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
            // "0." and "#.##" drop the point when no decimal digit shows.
            if (!(s.decAllHash && last < 0))
                out.append(u'.');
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
    renderPlaceholders(out, s, IntGroup{intDigits, n, s.intCount, s.grouping}, dd, dd.exponent(), nullptr, 0);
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
        double best = HUGE_VAL;
        for (long long d = 1; d <= maxDen; ++d) {
            const double nn = std::floor(f * double(d) + 0.5);
            const double err = std::fabs(f - nn / double(d));
            if (err < best) {
                best = err;
                num = static_cast<long long>(nn);
                den = d;
                if (err == 0)
                    break;
            }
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
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal:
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
                if (blank) {
                    out.append(u' ');
                } else {
                    const int i = denIndex++;
                    if (i == s.denCount - 1 && i < denDigits.size()) {
                        for (int j = i; j < denDigits.size(); ++j)
                            out.append(char16_t(denDigits[j]));
                    } else if (i < denDigits.size()) {
                        out.append(char16_t(denDigits[i]));
                    } else if (t.ch == u'?') {
                        out.append(u' ');
                    } else if (t.ch == u'0') {
                        out.append(u'0');
                    }
                }
            }
            break;
        case Tok::Slash:
            out.append(blank ? u' ' : u'/');
            break;
        case Tok::FixedDen:
            if (!blank) {
                for (char c : denDigits)
                    out.append(char16_t(c));
            }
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

void appendGeneral(Out &out, double v);

void renderGeneralSection(Out &out, const Section &s, double v, bool negative)
{
    if (negative && v != 0)
        out.append(u'-');
    for (const Token &t : s.tokens) {
        if (t.kind == Tok::Literal)
            put(out, QStringView(s.lits).mid(t.a, t.b));
        else if (t.kind == Tok::General)
            appendGeneral(out, v);
    }
}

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
// digits. Elapsed times round to the digits shown. Clock times first lose the
// binary noise (rounded to preDecimals), then round the fraction of a second
// unless that would reach the next second, which is cut instead: a clock never
// shows a second it has not reached.
struct Clock
{
    long long seconds = 0;
    Digits sub;
};

long long wholePart(const DecimalDigits &dd)
{
    Digits whole;
    dd.integerDigits(whole);
    long long v = 0;
    for (char ch : whole)
        v = v * 10 + (ch - '0');
    return v;
}

Clock clockOf(double seconds, int preDecimals, int subDigits, bool elapsed)
{
    Clock c;
    DecimalDigits dd(seconds);
    dd.roundToDecimals(elapsed ? subDigits : preDecimals);
    c.seconds = wholePart(dd);
    if (!elapsed && subDigits > 0) {
        DecimalDigits rounded = dd;
        rounded.roundToDecimals(subDigits);
        if (wholePart(rounded) == c.seconds)
            dd = rounded;
    }
    dd.fractionDigits(subDigits, c.sub);
    return c;
}

bool renderDateTime(Out &out, const Section &s, double v, bool negative, bool date1904)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return false;
    long long day = 0;
    long long totalSeconds = 0;
    Digits sub;
    if (s.elapsed) {
        const double a = std::fabs(v);
        Clock c = clockOf(a * 86400.0, 0, s.subDigits, true);
        totalSeconds = c.seconds;
        sub = c.sub;
        day = static_cast<long long>(std::floor(a));
        if (negative && (totalSeconds != 0 || lastSignificant(sub) >= 0))
            out.append(u'-');
    } else {
        day = static_cast<long long>(std::floor(v));
        const double secs = (v - double(day)) * 86400.0;
        if (s.hasDate) {
            // A time that rounds up to midnight belongs to the next day.
            const int roll = s.hasTime ? s.subDigits : 3;
            DecimalDigits dd(secs);
            dd.roundToDecimals(roll);
            if (dd.exponent() >= 5 && !dd.isZero()) {
                if (wholePart(dd) >= 86400) {
                    ++day;
                    totalSeconds = 0;
                    sub.resize(s.subDigits);
                    std::fill(sub.begin(), sub.end(), '0');
                    goto fields;
                }
            }
        }
        {
            // Clock times are cut, not rounded, after removing the binary noise
            // that grows with the size of the serial number.
            int pre = 9;
            const double a = std::fabs(v);
            if (a >= 1.0)
                pre = std::clamp(10 - int(std::ceil(std::log10(a))), 2, 9);
            Clock c = clockOf(secs, std::max(pre, s.subDigits), s.subDigits, false);
            totalSeconds = c.seconds % 86400;
            sub = c.sub;
        }
    }
fields:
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
                put(out, kMonths[date.month - 1], 3);
            else if (t.a == 5)
                put(out, kMonths[date.month - 1], 1);
            else
                put(out, kMonths[date.month - 1]);
            break;
        case Tok::Day:
            if (t.a <= 2)
                putNumber(out, date.day, t.a);
            else if (t.a == 3)
                put(out, kDays[weekday], 3);
            else
                put(out, kDays[weekday]);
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
            out.append(u'.');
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
                put(out, hour < 12 ? "AM" : "PM");
            else
                out.append(hour < 12 ? u'a' : u'p');
            break;
        default:
            break;
        }
    }
    return true;
}

// ---- General -----------------------------------------------------------------

constexpr int kGeneralWidth = 11;

// Scientific form with the given significant digits: "1.23457E+11".
void putScientific(Out &out, const DecimalDigits &dd)
{
    out.append(char16_t(dd.digit(0)));
    if (dd.count() > 1) {
        out.append(u'.');
        for (int i = 1; i < dd.count(); ++i)
            out.append(char16_t(dd.digit(i)));
    }
    const int e = dd.exponent() - 1;
    out.append(u'E');
    out.append(e < 0 ? u'-' : u'+');
    putNumber(out, e < 0 ? -e : e, 2);
}

void putFixed(Out &out, const DecimalDigits &dd)
{
    const int e = dd.exponent();
    if (e <= 0) {
        out.append(u'0');
    } else {
        for (int i = 0; i < e; ++i)
            out.append(char16_t(dd.digit(i)));
    }
    if (dd.count() > e) {
        out.append(u'.');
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

void appendGeneral(Out &out, double v)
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
        putFixed(out, full);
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
            putFixed(out, fixed);
            return;
        }
    }
    putScientific(out, sci);
}

} // namespace

QString NumberFormat::builtinCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("$#,##0_);($#,##0)");
    case 6: return QStringLiteral("$#,##0_);[Red]($#,##0)");
    case 7: return QStringLiteral("$#,##0.00_);($#,##0.00)");
    case 8: return QStringLiteral("$#,##0.00_);[Red]($#,##0.00)");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("m/d/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42: return QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
    case 43: return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)");
    case 44: return QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

NumberFormat::NumberFormat(const QString &code)
    : m_code(code), m_program(std::make_unique<NumberFormatProgram>())
{
    NumberFormatProgram &p = *m_program;
    std::vector<QStringView> parts = splitSections(code);
    if (parts.size() > 4)
        parts.resize(4);
    for (QStringView part : parts) {
        Section s;
        SectionParser parser(s);
        parser.parse(part);
        analyse(s, parser.systemLongDate, parser.systemTime);
        p.all.push_back(std::move(s));
    }
    const int count = int(p.all.size());
    if (count == 4) {
        p.textSection = 3;
    } else if (p.all[count - 1].kind == Kind::Text) {
        p.textSection = count - 1;
    }
    for (int i = 0; i < count && int(p.numeric.size()) < 3; ++i) {
        if (i == p.textSection)
            continue;
        Section s = p.all[i];
        if (s.kind == Kind::Text) {
            // "@" in a number section shows the number as General.
            s.kind = Kind::General;
            for (Token &t : s.tokens) {
                if (t.kind == Tok::Text)
                    t.kind = Tok::General;
            }
        }
        p.numeric.push_back(std::move(s));
    }
    // A code of one blank section ("") shows numbers as General.
    if (p.numeric.size() == 1 && p.numeric[0].kind == Kind::Empty && count == 1) {
        p.numeric[0].kind = Kind::General;
        p.numeric[0].tokens.push_back(Token{Tok::General});
    }
    for (const Section &s : p.numeric) {
        if (s.op != Op::None)
            p.explicitConditions = true;
    }
}

NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat &&) noexcept = default;
NumberFormat &NumberFormat::operator=(NumberFormat &&) noexcept = default;

QString NumberFormat::format(double value, bool date1904) const
{
    const NumberFormatProgram &p = *m_program;
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    const int count = int(p.numeric.size());
    if (count == 0)
        return formatGeneral(value);
    int index = 0;
    if (!p.explicitConditions) {
        if (count == 2)
            index = value < 0 ? 1 : 0;
        else if (count >= 3)
            index = value > 0 ? 0 : value < 0 ? 1 : 2;
    } else if (p.numeric[0].matches(value)) {
        index = 0;
    } else if (count == 1) {
        index = 0;
    } else {
        const Section &second = p.numeric[1];
        const bool secondMatches = second.op != Op::None ? second.matches(value)
                                                         : (count == 2 || value < 0);
        index = secondMatches || count == 2 ? 1 : 2;
    }
    const Section &s = p.numeric[index];
    // Only the first section shows the minus sign; the others carry their own.
    const bool negative = index == 0 && value < 0;
    const double a = std::fabs(value);
    Out out;
    bool ok = true;
    switch (s.kind) {
    case Kind::Empty:
        break;
    case Kind::Number:
        ok = renderNumber(out, s, a, negative);
        break;
    case Kind::Scientific:
        ok = renderScientific(out, s, a, negative);
        break;
    case Kind::Fraction:
        ok = renderFraction(out, s, a, negative);
        break;
    case Kind::DateTime:
        ok = renderDateTime(out, s, index == 0 ? value : a, negative, date1904);
        break;
    case Kind::General:
    case Kind::Text:
        renderGeneralSection(out, s, a, negative);
        break;
    }
    if (!ok)
        return QStringLiteral("###");
    return toQString(out);
}

QString NumberFormat::formatText(const QString &text) const
{
    const NumberFormatProgram &p = *m_program;
    if (p.textSection < 0)
        return text;
    const Section &s = p.all[p.textSection];
    Out out;
    for (const Token &t : s.tokens) {
        if (t.kind == Tok::Literal)
            put(out, QStringView(s.lits).mid(t.a, t.b));
        else if (t.kind == Tok::Text)
            put(out, text);
    }
    return toQString(out);
}

bool NumberFormat::isDateTime() const
{
    const NumberFormatProgram &p = *m_program;
    return !p.numeric.empty() && p.numeric[0].kind == Kind::DateTime;
}

QString formatGeneral(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    Out out;
    appendGeneral(out, value);
    return toQString(out);
}

} // namespace wb
