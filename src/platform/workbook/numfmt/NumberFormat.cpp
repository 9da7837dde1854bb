#include "NumberFormat.h"

#include "NumberFormatProgram.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace wb {

using namespace numfmt;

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
    // Ids reserved for East Asian formats show as these outside those locales.
    case 23: case 24: case 25: case 26: return QStringLiteral("General");
    case 27: case 28: case 29: case 30: case 31: case 36: return QStringLiteral("m/d/yyyy");
    case 32: case 33: case 34: case 35: return QStringLiteral("h:mm:ss");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00 ;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00 ;[Red](#,##0.00)");
    case 41: return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
    case 42: return QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
    case 43: return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)");
    case 44: return QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

int NumberFormat::systemBuiltin(int id)
{
    switch (id) {
    case 14: case 27: case 28: case 29: case 30: case 31: case 36: return 14;
    case 22: return 22;
    default: return 0;
    }
}

QString NumberFormat::builtinCode(int id, const DisplayConventions &conventions)
{
    switch (systemBuiltin(id)) {
    case 14:
        return conventions.shortDateCode;
    case 22: {
        // The short date, then hours and minutes with the system's time separator.
        const QChar sep = conventions.timeSeparator;
        const QString minutes = sep == u':' ? QStringLiteral(":mm") : QStringLiteral("\\") + sep + QStringLiteral("mm");
        return conventions.shortDateCode + QStringLiteral(" h") + minutes;
    }
    default:
        return builtinCode(id);
    }
}

namespace {

// The month and day names of a language, from its locale data; English is
// named as the en-US system names it, whatever the country.
std::shared_ptr<const DateNames> namesOf(const QLocale &locale)
{
    auto names = std::make_shared<DateNames>();
    const QLocale source = locale.language() == QLocale::English ? QLocale::c() : locale;
    for (int m = 0; m < 12; ++m) {
        names->months[m] = source.standaloneMonthName(m + 1, QLocale::LongFormat);
        names->monthsShort[m] = source.standaloneMonthName(m + 1, QLocale::ShortFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1, Sunday as 7
        names->days[d] = source.standaloneDayName(qtDay, QLocale::LongFormat);
        names->daysShort[d] = source.standaloneDayName(qtDay, QLocale::ShortFormat);
    }
    return names;
}

// The names of the language of a locale tag's primary language id (the low ten
// bits of a Windows locale id: 0x10 Italian, 0x09 English, ...); null for a
// language not listed here, which is named in the system's language.
std::shared_ptr<const DateNames> tagNames(int language)
{
    struct Entry
    {
        int id;
        QLocale::Language language;
    };
    static constexpr Entry kLanguages[] = {
        {0x09, QLocale::English}, {0x10, QLocale::Italian}, {0x07, QLocale::German}, {0x0C, QLocale::French},
        {0x0A, QLocale::Spanish}, {0x16, QLocale::Portuguese}, {0x19, QLocale::Russian}, {0x13, QLocale::Dutch},
    };
    static const auto table = [] {
        std::vector<std::pair<int, std::shared_ptr<const DateNames>>> t;
        for (const Entry &e : kLanguages)
            t.emplace_back(e.id, namesOf(QLocale(e.language)));
        return t;
    }();
    for (const auto &[id, names] : table) {
        if (id == language)
            return names;
    }
    return nullptr;
}

std::shared_ptr<const DateNames> conventionNames(const DisplayConventions &c)
{
    static const std::shared_ptr<const DateNames> english = namesOf(QLocale::c());
    if (c.monthNames == DisplayConventions::enUS().monthNames
        && c.monthShortNames == DisplayConventions::enUS().monthShortNames
        && c.dayNames == DisplayConventions::enUS().dayNames
        && c.dayShortNames == DisplayConventions::enUS().dayShortNames)
        return english;
    auto names = std::make_shared<DateNames>();
    names->months = c.monthNames;
    names->monthsShort = c.monthShortNames;
    names->days = c.dayNames;
    names->daysShort = c.dayShortNames;
    return names;
}

// Sets how a section writes: the separators and names of the conventions, or
// the names of the language its locale tag names.
void writeAs(Section &s, const DisplayConventions &c, const std::shared_ptr<const DateNames> &names)
{
    s.decimal = c.decimal.unicode();
    s.group = c.group.unicode();
    s.names = nullptr;
    if (s.tagLanguage != 0)
        s.names = tagNames(s.tagLanguage);
    if (!s.names)
        s.names = names;
}

} // namespace

NumberFormat::NumberFormat(const QString &code, const DisplayConventions &conventions)
    : m_code(code), m_program(std::make_unique<NumberFormatProgram>())
{
    NumberFormatProgram &p = *m_program;
    const QStringView source = code.size() > kMaxCodeLength ? QStringView(u"General") : QStringView(code);
    std::vector<QStringView> parts = splitSections(source);
    if (parts.size() > 4)
        parts.resize(4);
    const SystemCodes system{conventions.longDateCode, conventions.timeCode};
    for (QStringView part : parts)
        p.all.push_back(parseSection(part, system));
    // A code the spreadsheet program cannot read as a time shows numbers as General.
    if (std::any_of(p.all.begin(), p.all.end(), [](const Section &s) { return s.unreadableTime; })) {
        p.all.clear();
        p.all.push_back(parseSection(u"General", system));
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
    p.decimal = conventions.decimal.unicode();
    p.numError = conventions.errorWords[DisplayConventions::Num];
    const std::shared_ptr<const DateNames> names = conventionNames(conventions);
    for (Section &s : p.all)
        writeAs(s, conventions, names);
    for (Section &s : p.numeric)
        writeAs(s, conventions, names);
}

NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat &&) noexcept = default;
NumberFormat &NumberFormat::operator=(NumberFormat &&) noexcept = default;

namespace {
// The serial numbers of 1 January 10000 in the two date systems.
constexpr double kPastLastDay1900 = 2958466;
constexpr double kPastLastDay1904 = 2958466 - 1462;

// Whether a condition lets only negative values through ("[<0]", "[<=-25]").
bool onlyNegatives(Op op, double limit)
{
    switch (op) {
    case Op::Lt: return limit <= 0;
    case Op::Le: case Op::Eq: return limit < 0;
    default: return false;
    }
}

// The condition that takes the values another one leaves.
Op complement(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Ge;
    case Op::Le: return Op::Gt;
    case Op::Gt: return Op::Le;
    case Op::Ge: return Op::Lt;
    case Op::Eq: return Op::Ne;
    case Op::Ne: return Op::Eq;
    case Op::None: break;
    }
    return Op::None;
}

// Whether a negative value shown by section index carries its minus sign. A
// section meant for negative values shows their size alone: the second of a
// code without conditions ("0;(0)"), and a section whose condition, stated or
// left to it by the first section's, only negative values meet ("[<-25]0" shows
// -26 as "26"; "[>=-1]0;0" shows -2 as "2"). Any other section shows the sign:
// "[<=9999999]###-####;..." shows -1.2 as "--1", "[>=1]0;0" shows -2 as "-2",
// and the section that takes what two conditions leave shows it too.
bool showsMinus(const NumberFormatProgram &p, int index)
{
    const int count = int(p.numeric.size());
    if (!p.explicitConditions)
        return count == 1;
    const Section &first = p.numeric[0];
    if (index == 0)
        return !onlyNegatives(first.op, first.limit);
    if (index == 1) {
        const Section &second = p.numeric[1];
        if (second.op != Op::None)
            return !onlyNegatives(second.op, second.limit);
        if (count == 2)
            return !onlyNegatives(complement(first.op), first.limit);
        return false; // the negatives the first section leaves
    }
    return true;
}

QStringView viewOf(const Out &out)
{
    return QStringView(out.constData(), out.size());
}

QStringView ascii(Out &out, const char *text)
{
    out.clear();
    while (*text)
        out.append(char16_t(*text++));
    return viewOf(out);
}

QStringView textOf(Out &out, const QString &text)
{
    out.clear();
    put(out, text);
    return viewOf(out);
}
} // namespace

QString NumberFormat::format(double value, bool date1904) const
{
    TextBuffer buffer;
    return format(value, date1904, buffer).toString();
}

QStringView NumberFormat::format(double value, bool date1904, TextBuffer &out) const
{
    static_assert(std::is_same_v<TextBuffer, Out>);
    const NumberFormatProgram &p = *m_program;
    if (!std::isfinite(value))
        return textOf(out, p.numError);
    const int count = int(p.numeric.size());
    if (count == 0) {
        // A code of a text section alone ("@") shows numbers as General.
        out.clear();
        appendGeneral(out, value, p.decimal);
        return viewOf(out);
    }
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
    const bool negative = value < 0 && showsMinus(p, index);
    const double a = std::fabs(value);
    out.clear();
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
        if (s.elapsedAlone && value < 0) {
            // An elapsed count is a number of units, which may be negative: -1.2
            // days under "[h]" is "-28". Past the largest date it shows hashes too.
            // An elapsed time of more units ("[h]:mm:ss") is a time, and shows
            // hashes below zero in the 1900 system, as every time does.
            ok = a < (date1904 ? kPastLastDay1904 : kPastLastDay1900) && renderDateTime(out, s, a, negative, date1904);
            break;
        }
        // No date comes before the first day of the 1900 system nor after 31
        // December 9999: such a value shows hashes, whichever section took it.
        if ((!date1904 && value < 0) || value >= (date1904 ? kPastLastDay1904 : kPastLastDay1900)) {
            ok = false;
            break;
        }
        if (date1904 && value < 0 && !s.elapsed) {
            // The 1904 system shows a negative time as the time of its size with a
            // minus sign (-0.5 is "-12:00"), where the 1900 system shows hashes.
            ok = renderDateTime(out, s, a, false, date1904);
            if (ok && negative)
                out.insert(out.begin(), u'-');
            break;
        }
        ok = renderDateTime(out, s, index == 0 ? value : a, negative, date1904);
        break;
    case Kind::General:
    case Kind::Text:
        renderGeneralSection(out, s, a, negative);
        break;
    }
    if (!ok)
        return ascii(out, "###");
    return viewOf(out);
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
        else if (t.kind == Tok::Text || t.kind == Tok::General)
            put(out, text); // "General" in the text section shows the text as it is
    }
    return toQString(out);
}

bool NumberFormat::isDateTime() const
{
    const NumberFormatProgram &p = *m_program;
    return !p.numeric.empty() && p.numeric[0].kind == Kind::DateTime;
}

QString formatGeneral(double value, const DisplayConventions &conventions)
{
    TextBuffer buffer;
    return formatGeneral(value, buffer, conventions).toString();
}

QStringView formatGeneral(double value, TextBuffer &out, const DisplayConventions &conventions)
{
    if (!std::isfinite(value))
        return textOf(out, conventions.errorWords[DisplayConventions::Num]);
    out.clear();
    appendGeneral(out, value, conventions.decimal.unicode());
    return viewOf(out);
}

} // namespace wb
