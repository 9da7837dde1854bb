#include "DisplayConventions.h"

#include <vector>

namespace wb {

namespace {

// The error values as a workbook stores them, in the order of ErrorWord.
constexpr std::array<const char *, DisplayConventions::ErrorWordCount> kStoredErrors = {
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};

// The spreadsheet's own words for TRUE, FALSE and the error values in the
// languages it is localised into, where they differ from the English ones
// (its function and error-value translations).
struct Words
{
    QLocale::Language language;
    const char16_t *trueWord;
    const char16_t *falseWord;
    std::array<const char16_t *, DisplayConventions::ErrorWordCount> errors;
};

const Words kWords[] = {
    {QLocale::Italian, u"VERO", u"FALSO", {u"#NULLO!", u"#DIV/0!", u"#VALORE!", u"#RIF!", u"#NOME?", u"#NUM!", u"#N/D"}},
    {QLocale::German, u"WAHR", u"FALSCH", {u"#NULL!", u"#DIV/0!", u"#WERT!", u"#BEZUG!", u"#NAME?", u"#ZAHL!", u"#NV"}},
    {QLocale::French, u"VRAI", u"FAUX", {u"#NUL!", u"#DIV/0!", u"#VALEUR!", u"#REF!", u"#NOM?", u"#NOMBRE!", u"#N/A"}},
    {QLocale::Spanish, u"VERDADERO", u"FALSO",
     {u"#\u00A1NULO!", u"#\u00A1DIV/0!", u"#\u00A1VALOR!", u"#\u00A1REF!", u"#\u00BFNOMBRE?", u"#\u00A1NUM!", u"#N/A"}},
    {QLocale::Portuguese, u"VERDADEIRO", u"FALSO",
     {u"#NULO!", u"#DIV/0!", u"#VALOR!", u"#REF!", u"#NOME?", u"#N\u00DAM!", u"#N/D"}},
    {QLocale::Russian, u"\u0418\u0421\u0422\u0418\u041D\u0410", u"\u041B\u041E\u0416\u042C",
     {u"#\u041F\u0423\u0421\u0422\u041E!", u"#\u0414\u0415\u041B/0!", u"#\u0417\u041D\u0410\u0427!",
      u"#\u0421\u0421\u042B\u041B\u041A\u0410!", u"#\u0418\u041C\u042F?", u"#\u0427\u0418\u0421\u041B\u041E!",
      u"#\u041D/\u0414"}},
};

// A QLocale date pattern ("dd/MM/yy", "M/d/yy", "dd.MM.yyyy") as the short date
// the spreadsheet shows: the same order, separator and zero padding, with the
// year always in four digits.
QString shortDateCodeOf(const QString &pattern, QChar *separator, DisplayConventions::DateOrder *order)
{
    QString code;
    QString seen; // the order of d, m and y fields
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern.at(i + n) == c)
            ++n;
        if (c == u'd' && n <= 2) {
            code += QString(n, u'd');
            seen += u'd';
        } else if (c == u'M' && n <= 2) {
            code += QString(n, u'm');
            seen += u'm';
        } else if (c == u'y') {
            code += QStringLiteral("yyyy");
            seen += u'y';
        } else if (c.isLetter()) {
            return {}; // a weekday or a month name: no figures-only short date
        } else if (c == u'\'') {
            return {};
        } else {
            if (!separator->isNull() && *separator != c)
                return {};
            *separator = c;
            code += QString(n, c);
        }
        i += n;
    }
    if (seen == QLatin1String("dmy"))
        *order = DisplayConventions::DateOrder::DayMonthYear;
    else if (seen == QLatin1String("mdy"))
        *order = DisplayConventions::DateOrder::MonthDayYear;
    else if (seen == QLatin1String("ymd"))
        *order = DisplayConventions::DateOrder::YearMonthDay;
    else
        return {};
    return code;
}

// A piece of a date or time pattern: a field written as its format code, or a
// literal character.
struct PatternPiece
{
    QString field;
    QChar literal;
};

DisplayConventions makeEnUS()
{
    DisplayConventions c;
    const QLocale english = QLocale::c();
    for (int m = 0; m < 12; ++m) {
        c.monthNames[m] = english.monthName(m + 1, QLocale::LongFormat);
        c.monthShortNames[m] = english.monthName(m + 1, QLocale::ShortFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1, Sunday as 7
        c.dayNames[d] = english.dayName(qtDay, QLocale::LongFormat);
        c.dayShortNames[d] = english.dayName(qtDay, QLocale::ShortFormat);
    }
    for (int e = 0; e < DisplayConventions::ErrorWordCount; ++e)
        c.errorWords[e] = QString::fromLatin1(kStoredErrors[e]);
    return c;
}

} // namespace

const DisplayConventions &DisplayConventions::enUS()
{
    static const DisplayConventions conventions = makeEnUS();
    return conventions;
}

DisplayConventions DisplayConventions::fromLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return enUS();
    DisplayConventions c = enUS();
    c.locale = locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (decimal.size() == 1)
        c.decimal = decimal.at(0);
    if (group.size() == 1)
        c.group = group.at(0);
    if (c.group == c.decimal) // a locale with no distinct group separator
        c.group = c.decimal == u',' ? QChar(u'.') : QChar(u',');

    QChar separator;
    DateOrder order = DateOrder::MonthDayYear;
    const QString code = shortDateCodeOf(locale.dateFormat(QLocale::ShortFormat), &separator, &order);
    if (!code.isEmpty() && !separator.isNull()) {
        c.shortDateCode = code;
        c.dateSeparator = separator;
        c.dateOrder = order;
    }
    if (const QString longDate = formatCodeOf(locale.dateFormat(QLocale::LongFormat)); !longDate.isEmpty())
        c.longDateCode = longDate;
    if (const QString time = formatCodeOf(locale.timeFormat(QLocale::LongFormat)); !time.isEmpty())
        c.timeCode = time;
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    for (QChar ch : time) {
        if (!ch.isLetter() && !ch.isSpace() && ch != u'\'') {
            c.timeSeparator = ch;
            break;
        }
    }

    // The spreadsheet names months and days in English alike in every English
    // country (September is "Sep", not the "Sept" of some locale data).
    for (int m = 0; m < 12 && locale.language() != QLocale::English; ++m) {
        c.monthNames[m] = locale.standaloneMonthName(m + 1, QLocale::LongFormat);
        c.monthShortNames[m] = locale.standaloneMonthName(m + 1, QLocale::ShortFormat);
    }
    for (int d = 0; d < 7 && locale.language() != QLocale::English; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        c.dayNames[d] = locale.standaloneDayName(qtDay, QLocale::LongFormat);
        c.dayShortNames[d] = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
    }
    for (const Words &w : kWords) {
        if (w.language != locale.language())
            continue;
        c.trueWord = QString::fromUtf16(w.trueWord);
        c.falseWord = QString::fromUtf16(w.falseWord);
        for (int e = 0; e < ErrorWordCount; ++e)
            c.errorWords[e] = QString::fromUtf16(w.errors[e]);
    }
    return c;
}

QString DisplayConventions::formatCodeOf(const QString &pattern)
{
    std::vector<PatternPiece> pieces;
    bool zone = false;
    bool anyField = false;
    const auto field = [&](QChar letter, qsizetype n) {
        pieces.push_back({QString(n, letter), QChar()});
        anyField = true;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Quoted text; two quotes stand for one, inside quotes or out.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                pieces.push_back({{}, c});
                i += 2;
                continue;
            }
            for (++i; i < pattern.size(); ++i) {
                if (pattern.at(i) == u'\'') {
                    if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                        pieces.push_back({{}, pattern.at(i)});
                        ++i;
                        continue;
                    }
                    break;
                }
                pieces.push_back({{}, pattern.at(i)});
            }
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern.at(i + n) == c)
            ++n;
        switch (c.unicode()) {
        case u'd': field(u'd', std::min<qsizetype>(n, 4)); break;
        case u'M': field(u'm', std::min<qsizetype>(n, 4)); break;
        case u'y': field(u'y', n == 2 ? 2 : 4); break;
        case u'h': case u'H': field(u'h', std::min<qsizetype>(n, 2)); break;
        case u'm': field(u'm', std::min<qsizetype>(n, 2)); break;
        case u's': field(u's', std::min<qsizetype>(n, 2)); break;
        case u'z': break; // milliseconds: the system's time shows whole seconds
        case u't': zone = true; break;
        case u'a': case u'A':
            // "AP", "ap", "A" or "a": the 12-hour clock's AM and PM.
            if (n == 1 && i + 1 < pattern.size() && pattern.at(i + 1).toLower() == u'p')
                n = 2;
            pieces.push_back({QStringLiteral("AM/PM"), QChar()});
            break;
        default:
            for (qsizetype k = 0; k < n; ++k)
                pieces.push_back({{}, c});
        }
        i += n;
    }
    if (!anyField)
        return {};
    if (zone) {
        // The blanks and brackets that stood around the time zone go with it.
        const auto aroundZone = [](const PatternPiece &p) {
            return p.field.isEmpty() && (p.literal.isSpace() || p.literal == u'(' || p.literal == u')');
        };
        while (!pieces.empty() && aroundZone(pieces.back()))
            pieces.pop_back();
        while (!pieces.empty() && aroundZone(pieces.front()))
            pieces.erase(pieces.begin());
    }
    QString code;
    for (const PatternPiece &p : pieces) {
        if (p.field.isEmpty()) {
            code += u'\\';
            code += p.literal;
        } else {
            code += p.field;
        }
    }
    return code;
}

QString DisplayConventions::errorWord(const QString &storedError) const
{
    for (int e = 0; e < ErrorWordCount; ++e) {
        if (storedError == QLatin1String(kStoredErrors[e]))
            return errorWords[e];
    }
    return storedError;
}

QString DisplayConventions::storedError(const QString &word) const
{
    for (int e = 0; e < ErrorWordCount; ++e) {
        if (word.compare(errorWords[e], Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(kStoredErrors[e]);
    }
    return {};
}

} // namespace wb
