#include "NumberFormatProgram.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

// Reads a format code into sections of tokens and works out what each
// section shows: a number, a fraction, a date or time, General or text.

namespace wb {
namespace numfmt {

namespace {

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

} // namespace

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

namespace {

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
                // "A/P" shows its letters as the code writes them: "a/p" gives "a" and "p".
                Token t;
                t.kind = Tok::AmPm;
                t.ch = c;
                t.a = 1;
                t.b = text[i + 2].unicode();
                m_s.tokens.push_back(t);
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
        if (!m_s.tokens.empty() && m_s.tokens.back().kind == Tok::Literal && m_s.tokens.back().ch != u'_'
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
        if (n == 0)
            return;
        // A token of its own (marked '_'), never merged with other literals.
        Token t;
        t.kind = Tok::Literal;
        t.ch = u'_';
        t.a = int(m_s.lits.size());
        t.b = n;
        m_s.tokens.push_back(t);
        m_s.lits.append(QStringView(u"   ").left(n));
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
                if (ok && (lcid & 0xffff) != 0)
                    m_s.tagLanguage = int(lcid & 0x3ff); // the language, in any of its countries
                // The system's long date and time, as older and newer versions write them.
                if (locale.compare(QLatin1StringView("F800"), Qt::CaseInsensitive) == 0
                    || locale.compare(QLatin1StringView("x-sysdate"), Qt::CaseInsensitive) == 0)
                    systemLongDate = true;
                else if (locale.compare(QLatin1StringView("F400"), Qt::CaseInsensitive) == 0
                         || locale.compare(QLatin1StringView("x-systime"), Qt::CaseInsensitive) == 0)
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
        case Tok::ElapsedHour: case Tok::ElapsedMinute: case Tok::ElapsedSecond: {
            // An elapsed time counts from the largest unit shown: it leads the
            // date and time tokens ("[h]:mm"). After a unit of the clock ("hh[m]")
            // the code is not read as a time at all.
            const Tok before = prevDate(i);
            // A count of one unit alone ("[h]", "[ss]") is a number of hours or
            // seconds and may be negative; with more units it is a time, which
            // the 1900 system does not show below zero ("[h]:mm:ss").
            if (before == Tok::Literal)
                s.elapsedAlone = std::count_if(t.begin(), t.end(), [](const Token &u) { return isDateToken(u.kind); }) == 1;
            else if (before == Tok::Hour || before == Tok::Minute || before == Tok::Second)
                s.unreadableTime = true;
            s.hasTime = true;
            s.elapsed = true;
            break;
        }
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
        // The first blank after the denominator may fall into its padding.
        for (int j = end; j < n && t[j].kind == Tok::Literal; ++j) {
            if (t[j].ch == u'_') {
                t[j].role = Role::Den;
                break;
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

void analyse(Section &s, bool longDate, bool systemTime, const SystemCodes &system)
{
    if (longDate || systemTime) {
        // The system's long date and time stand in for whatever the rest of the code says.
        Section replaced;
        SectionParser p(replaced);
        p.parse(longDate ? system.longDate : system.time);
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

} // namespace

Section parseSection(QStringView text, const SystemCodes &system)
{
    Section s;
    SectionParser parser(s);
    parser.parse(text);
    analyse(s, parser.systemLongDate, parser.systemTime, system);
    return s;
}

} // namespace numfmt
} // namespace wb
