#include "TypedInput.h"

#include "NumberFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace wb {

namespace {

// Serial of 1 January 1904 in the 1900 system: what a 1904 workbook's serials lack.
constexpr double kDays1900To1904 = 1462;

// An error value the spreadsheet program shows in English under every language.
constexpr QLatin1StringView kGettingData("#GETTING_DATA");

// The built-in format a typed number gets in a cell that has none of its own.
enum TypedNumber { PlainNumber = 0, Thousands = 3, ThousandsDecimals = 4, Percent = 9, PercentDecimals = 10,
    Scientific = 11 };

// The separators a number is typed with.
struct Separators
{
    QString decimal = QStringLiteral(".");
    QString group = QStringLiteral(",");
    bool isC() const { return decimal == QLatin1String(".") && group == QLatin1String(","); }
};

// "1,234.5", "-3", "2.5e3", "(12)", "15%" with the separators sep (C-locale ones by
// default; "1.234,5" with Italian ones). *shape tells how the number was written:
// with a percent sign, thousands separators or an exponent.
bool parseNumber(QString s, double *value, TypedNumber *shape, const Separators &sep = Separators())
{
    *shape = PlainNumber;
    bool percent = false;
    s = s.trimmed();
    if (s.isEmpty())
        return false;
    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    if (s.endsWith(u'%')) {
        percent = true;
        s.chop(1);
        s = s.trimmed();
    }
    // A group separator that is a kind of blank is typed as any blank.
    QString group = sep.group;
    if (group.size() == 1 && group.at(0).isSpace()) {
        for (QChar &ch : s) {
            if (ch.isSpace())
                ch = group.at(0);
        }
    }
    static const QRegularExpression cNumber(QStringLiteral(
        "^[+-]?(?:\\d{1,3}(?:,\\d{3})+|\\d+)?(?:\\.\\d*)?(?:[eE][+-]?\\d+)?$"));
    const QRegularExpression localNumber = sep.isC()
        ? cNumber
        : QRegularExpression(QStringLiteral("^[+-]?(?:\\d{1,3}(?:%1\\d{3})+|\\d+)?(?:%2\\d*)?(?:[eE][+-]?\\d+)?$")
                                 .arg(QRegularExpression::escape(group), QRegularExpression::escape(sep.decimal)));
    if (s.isEmpty() || group.isEmpty() || sep.decimal.isEmpty() || !localNumber.match(s).hasMatch())
        return false;
    if (!s.contains(QRegularExpression(QStringLiteral("\\d"))))
        return false;
    // The exponent needs digits before it.
    const qsizetype e = s.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    if (e >= 0 && !s.left(e).contains(QRegularExpression(QStringLiteral("\\d"))))
        return false;
    if (percent)
        *shape = Percent;
    else if (e >= 0)
        *shape = Scientific;
    else if (s.contains(group))
        *shape = s.contains(sep.decimal) ? ThousandsDecimals : Thousands;
    s.remove(group);
    s.replace(sep.decimal, QStringLiteral("."));
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (negative) {
        if (v < 0)
            return false;
        v = -v;
    }
    *value = percent ? v / 100 : v;
    if (percent)
        *shape = std::abs(v - std::round(v)) < 1e-9 ? Percent : PercentDecimals;
    return true;
}

// The currency symbols a number format shows: "[$€-410]", a quoted "€" or "EUR",
// a bare or escaped $, €, £ or ¥.
QStringList currencySymbols(const QString &code)
{
    QStringList symbols;
    const auto add = [&](const QString &symbol) {
        const QString t = symbol.trimmed();
        if (!t.isEmpty() && !symbols.contains(t) && !t.contains(QRegularExpression(QStringLiteral("[\\d.,%]"))))
            symbols.append(t);
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            add(code.mid(i + 1, end - i - 1));
            i = end;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            if (code.at(i + 1) == u'$') {
                const QString inside = code.mid(i + 2, end - i - 2);
                add(inside.left(inside.indexOf(u'-')));
            }
            i = end;
        } else if (ch == u'\\' && i + 1 < code.size()) {
            ++i;
            if (QStringView(u"$\u20AC\u00A3\u00A5").contains(code.at(i)))
                add(QString(code.at(i)));
        } else if (QStringView(u"$\u20AC\u00A3\u00A5").contains(ch)) {
            add(QString(ch));
        }
    }
    return symbols;
}

// text without one of the currency symbols before or after its figures ("€ 9,90",
// "-9,90 €", "€-9,90"), or text itself.
QString withoutCurrency(const QString &text, const QStringList &symbols)
{
    const QString t = text.trimmed();
    for (const QString &symbol : symbols) {
        if (t.size() > symbol.size() && t.startsWith(symbol, Qt::CaseInsensitive))
            return t.mid(symbol.size()).trimmed();
        if (t.size() > symbol.size() && t.endsWith(symbol, Qt::CaseInsensitive))
            return t.left(t.size() - symbol.size()).trimmed();
    }
    return text;
}

// A number as typed in the conventions' separators; a plain number with a decimal
// point (no group separators) is read under any conventions.
bool parseLocalNumber(const QString &text, const DisplayConventions &conventions, double *value, TypedNumber *shape)
{
    const Separators local{QString(conventions.decimal), QString(conventions.group)};
    if (parseNumber(text, value, shape, local))
        return true;
    return !local.isC() && !text.contains(u',') && parseNumber(text, value, shape);
}

double serialOf(const QDate &d)
{
    double days = double(QDate(1899, 12, 30).daysTo(d));
    if (d < QDate(1900, 3, 1))
        days -= 1; // the 1900 system counts a 29 February 1900
    return days;
}

// "10:30", "10:30:15", "2:05 PM" as a fraction of a day, or -1; *twelveHour tells
// whether AM or PM was typed.
double parseTime(const QString &text, bool *twelveHour = nullptr)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?\\s*([AaPp][Mm])?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return -1;
    int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).toInt();
    const double frac = m.captured(4).isEmpty() ? 0 : QString(QStringLiteral("0.") + m.captured(4)).toDouble();
    const QString ampm = m.captured(5).toUpper();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return -1;
        if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
        else if (ampm == QLatin1String("PM") && h != 12)
            h += 12;
    }
    if (h > 23 || min > 59 || sec > 59)
        return -1;
    if (twelveHour)
        *twelveHour = !ampm.isEmpty();
    return (h * 3600 + min * 60 + sec + frac) / 86400.0;
}

// A style like base that shows numbers as the built-in format id does; base itself
// when its format already is of that kind (a date for a date, a percentage for one).
quint32 styleFor(WorkbookData &data, quint32 base, int id)
{
    // Without a style table in the file there is nothing to extend.
    if (data.fileStyleCount == 0 || data.styleFormat.size() < data.fileStyleCount)
        return base;
    // A cell keeps a format of the typed kind; a number typed with separators or an
    // exponent changes only a General cell.
    const QString &current = data.formatCodeOfStyle(base);
    const bool keeps = [&] {
        switch (id) {
        case Percent:
        case PercentDecimals:
            return current.contains(u'%');
        case Thousands:
        case ThousandsDecimals:
        case Scientific:
            return !current.isEmpty() && current.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0;
        default:
            return NumberFormat(current).isDateTime();
        }
    }();
    if (keeps)
        return base;
    for (size_t i = 0; i < data.addedStyles.size(); ++i) {
        if (data.addedStyles[i].base == base && data.addedStyles[i].numFmtId == id)
            return data.fileStyleCount + quint32(i);
    }
    // A cell holds style indexes up to kMaxStyle, and a file of the format no more
    // styles than it holds: past them the cell keeps its style, and shows the value
    // as the saved file will.
    if (quint64(data.fileStyleCount) + data.addedStyles.size()
        >= std::min(data.styleCapacity, quint64(kMaxStyle) + 1))
        return base;
    data.addedStyles.push_back({base, id});
    const quint32 index = data.fileStyleCount + quint32(data.addedStyles.size() - 1);
    if (data.styleFormat.size() <= index)
        data.styleFormat.resize(index + 1, 0);
    data.styleFormat[index] = data.addFormatCode(NumberFormat::builtinCode(id));
    return index;
}

// A month name without a closing abbreviation point, in lower case.
QString plainMonthName(const QString &name)
{
    QString plain = name.toLower();
    if (plain.endsWith(u'.'))
        plain.chop(1);
    return plain;
}

// The month (1-12) of a month name, full or short, in the conventions' language or
// in English (an English name or its first three letters), any case; 0 for
// anything else.
int monthOfName(const QString &name, const DisplayConventions &conventions)
{
    const QString lower = plainMonthName(name);
    if (lower.isEmpty())
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (lower == plainMonthName(conventions.monthNames[size_t(i)])
            || lower == plainMonthName(conventions.monthShortNames[size_t(i)]))
            return i + 1;
    }
    static const char *const kMonths[] = {"january", "february", "march", "april", "may", "june", "july",
                                          "august", "september", "october", "november", "december"};
    for (int i = 0; i < 12; ++i) {
        const QLatin1StringView month(kMonths[i]);
        if (lower == month || (lower.size() == 3 && month.startsWith(lower)))
            return i + 1;
    }
    return 0;
}

// The system's long date as it is typed: the form of its long date code without
// the weekday ("d. mmmm yyyy" in Germany, "d mmmm yyyy" in Italy), the month by
// its full or short name, the year in two or four digits. The pattern's groups
// in order, each one of 'd', 'm' (a name), 'n' (a month number) or 'y'.
struct TypedLongDate
{
    QRegularExpression pattern;
    QString groups;
};

TypedLongDate typedLongDateOf(const QString &code)
{
    QString re = QStringLiteral("^");
    QString groups;
    bool afterWeekday = false; // the literals that follow a weekday go with it
    for (qsizetype i = 0; i < code.size();) {
        QChar c = code.at(i);
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const QString quoted = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            if (!afterWeekday)
                re += QRegularExpression::escape(quoted);
            i = end < 0 ? code.size() : end + 1;
            continue;
        }
        qsizetype n = 1;
        const QChar letter = c.toLower();
        if (letter == u'd' || letter == u'm' || letter == u'y') {
            while (i + n < code.size() && code.at(i + n).toLower() == letter)
                ++n;
        } else if (c == u'\\' && i + 1 < code.size()) {
            c = code.at(i + 1);
            n = 2;
        }
        i += n;
        if (letter == u'd' && n > 2) {
            // The weekday is not typed: neither it nor the blanks and commas that
            // separate it from the date, before or after.
            afterWeekday = true;
            while (re.endsWith(QLatin1String("\\s+")) || re.endsWith(QLatin1String("\\,")))
                re.chop(re.endsWith(QLatin1String("\\s+")) ? 3 : 2);
            continue;
        }
        if (letter == u'd' || letter == u'm' || letter == u'y') {
            afterWeekday = false;
            if (letter == u'd') {
                re += QStringLiteral("(\\d{1,2})");
                groups += u'd';
            } else if (letter == u'm') {
                re += n > 2 ? QStringLiteral("(\\p{L}{3,12}\\.?)") : QStringLiteral("(\\d{1,2})");
                groups += n > 2 ? u'm' : u'n';
            } else {
                re += QStringLiteral("(\\d{4}|\\d{2})");
                groups += u'y';
            }
        } else if (!afterWeekday) {
            re += c.isSpace() ? QStringLiteral("\\s+") : QRegularExpression::escape(QString(c));
        }
    }
    while (re.endsWith(QLatin1String("\\s+")))
        re.chop(3);
    re += u'$';
    if (groups.size() != 3 || !groups.contains(u'd') || !groups.contains(u'y'))
        return {};
    return {QRegularExpression(re), groups};
}

// The date of a text typed in the system's long date form, or an invalid one.
QDate parseLongDate(const QString &text, const DisplayConventions &conventions)
{
    // The form is made once per code and thread: typed cells come one at a time,
    // a paste brings many in the same conventions.
    thread_local QString madeFor;
    thread_local TypedLongDate form;
    if (madeFor != conventions.longDateCode || madeFor.isNull()) {
        form = typedLongDateOf(conventions.longDateCode);
        madeFor = conventions.longDateCode;
    }
    if (form.groups.isEmpty())
        return {};
    const QRegularExpressionMatch m = form.pattern.match(text);
    if (!m.hasMatch())
        return {};
    int day = 0;
    int month = 0;
    int year = 0;
    for (int g = 0; g < form.groups.size(); ++g) {
        const QString part = m.captured(g + 1);
        switch (form.groups.at(g).unicode()) {
        case u'd': day = part.toInt(); break;
        case u'm': month = monthOfName(part, conventions); break;
        case u'n': month = part.toInt(); break;
        default: year = part.size() == 2 ? part.toInt() + (part.toInt() < 30 ? 2000 : 1900) : part.toInt();
        }
    }
    return QDate(year, month, day);
}

// A number typed back as the cell's own format shows it ("2,250.00 €", "€ 9.90",
// "12 pz.", "1.234 pz." in Italy): the grid offers a cell's displayed text for
// editing. The figures are read without the format's literals (a point or comma
// of a literal after them left out) and taken only when the format shows that
// number exactly as typed.
bool parseAsShown(const WorkbookData &data, quint32 style, const QString &text,
    const DisplayConventions &conventions, double *value)
{
    const QString &code = data.formatCodeOfStyle(style);
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    const NumberFormat format(code, conventions);
    if (format.isDateTime())
        return false;
    QString figures;
    for (const QChar ch : text) {
        if (ch.isDigit() || ch == u'.' || ch == u',' || ch == conventions.decimal || ch == conventions.group
            || ch == u'-' || ch == u'(' || ch == u')')
            figures += ch;
    }
    QString trimmed = figures;
    while (!trimmed.isEmpty() && !trimmed.back().isDigit() && trimmed.back() != u')')
        trimmed.chop(1);
    const Separators local{QString(conventions.decimal), QString(conventions.group)};
    for (const QString &candidate : {figures, trimmed}) {
        for (const Separators &separators : {local, Separators()}) {
            TypedNumber shape = PlainNumber;
            double v = 0;
            if (parseNumber(candidate, &v, &shape, separators)
                && format.format(v, data.date1904).trimmed() == text.trimmed()) {
                *value = v;
                return true;
            }
            if (separators.isC())
                break;
        }
    }
    return false;
}

} // namespace

double TypedInput::parseDateAndFormat(const QString &text, int *format, const DisplayConventions &conventions,
                                      bool dayFirst)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](.+))?$"));
    static const QRegularExpression figures(
        QStringLiteral("^(\\d{1,2})([/-])(\\d{1,2})\\2(\\d{2}|\\d{4})(?:\\s+(.+))?$"));
    // "15-Mar-2024", "15 March 24", "3 aprile 2027", "Mar 15, 2024", "March 2024".
    static const QRegularExpression dayMonth(
        QStringLiteral("^(\\d{1,2})[- ](\\p{L}{3,12}\\.?)[- ](\\d{2}|\\d{4})$"));
    static const QRegularExpression monthDay(QStringLiteral("^(\\p{L}{3,12}\\.?) (\\d{1,2}),? (\\d{4})$"));
    static const QRegularExpression monthYear(QStringLiteral("^(\\p{L}{3,12}\\.?)[- ](\\d{4})$"));
    const auto fullYear = [](const QString &digits) {
        int year = digits.toInt();
        if (digits.size() == 2)
            year += year < 30 ? 2000 : 1900; // two-digit years as a spreadsheet reads them
        return year;
    };
    QString t = text.trimmed();
    // The system's own date separator ("3.4.2027") reads like a slash.
    const QChar separator = conventions.dateSeparator;
    if (separator != u'/' && separator != u'-' && separator.isPunct() && t.count(separator) == 2 && !t.contains(u'/'))
        t.replace(separator, u'/');
    QDate date;
    QString rest;
    int shownAs = 14; // the short date
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        rest = m.captured(4);
    } else if ((m = figures.match(t)).hasMatch()) {
        // One order only: "25/12/2027" read month first is no date, not 25 December.
        const int first = m.captured(1).toInt();
        const int second = m.captured(3).toInt();
        date = dayFirst ? QDate(fullYear(m.captured(4)), second, first) : QDate(fullYear(m.captured(4)), first, second);
        rest = m.captured(5);
    } else if ((m = dayMonth.match(t)).hasMatch()) {
        date = QDate(fullYear(m.captured(3)), monthOfName(m.captured(2), conventions), m.captured(1).toInt());
        shownAs = 15; // d-mmm-yy
    } else if ((m = monthDay.match(t)).hasMatch()) {
        date = QDate(m.captured(3).toInt(), monthOfName(m.captured(1), conventions), m.captured(2).toInt());
        shownAs = 15;
    } else if ((m = monthYear.match(t)).hasMatch()) {
        date = QDate(m.captured(2).toInt(), monthOfName(m.captured(1), conventions), 1);
        shownAs = 17; // mmm-yy
    } else if ((date = parseLongDate(text.trimmed(), conventions)).isValid()) {
        shownAs = 15; // the system's long date, as a date typed with a month name
    }
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return -1;
    double serial = serialOf(date);
    if (!rest.isEmpty()) {
        const double time = parseTime(rest);
        if (time < 0)
            return -1;
        serial += time;
        shownAs = 22; // the short date and the time
    }
    if (format)
        *format = shownAs;
    return serial;
}

CellEdit TypedInput::interpret(const QString &text, const DisplayConventions &conventions, const QString &formatCode,
                               int systemFormat)
{
    CellEdit e;
    if (text.isEmpty())
        return e;
    if (text.startsWith(u'\'')) {
        e.kind = CellKind::String;
        e.text = text.mid(1);
        return e;
    }
    if (text.size() > 1 && text.startsWith(u'=')) {
        e.kind = CellKind::String;
        e.formula = true;
        e.text = text.mid(1);
        return e;
    }
    const QString trimmed = text.trimmed();
    // The words of the conventions' language only: under Italian "VERO" is true and
    // "TRUE" a text, as the spreadsheet program reads them.
    const bool isTrue = trimmed.compare(conventions.trueWord, Qt::CaseInsensitive) == 0;
    if (isTrue || trimmed.compare(conventions.falseWord, Qt::CaseInsensitive) == 0) {
        e.kind = CellKind::Boolean;
        e.number = isTrue ? 1 : 0;
        return e;
    }
    QString error = conventions.storedError(trimmed);
    if (error.isEmpty() && trimmed.compare(kGettingData, Qt::CaseInsensitive) == 0)
        error = kGettingData;
    if (!error.isEmpty()) {
        e.kind = CellKind::Error;
        e.text = error;
        return e;
    }
    double v;
    TypedNumber shape = PlainNumber;
    if (parseLocalNumber(text, conventions, &v, &shape)) {
        // Automatic percent entry: "15" typed into a percentage cell is 15 %, and so
        // is "0.15".
        if (shape != Percent && shape != PercentDecimals && showsPercent(formatCode) && std::abs(v) >= 1)
            v /= 100;
        e.kind = CellKind::Number;
        e.number = v;
        e.impliedFormat = shape;
        return e;
    }
    // A price typed with the currency symbol its cell shows: the cell keeps its format.
    const QString figures = withoutCurrency(text, currencySymbols(formatCode));
    if (figures != text && parseLocalNumber(figures, conventions, &v, &shape)) {
        e.kind = CellKind::Number;
        e.number = v;
        return e;
    }
    // A cell in the system's short date, or one showing no day and month, takes the
    // system's order; another date format its own.
    bool known = false;
    bool dayFirst = formatShowsDayFirst(formatCode, &known);
    if (!known || systemFormat != 0)
        dayFirst = conventions.dateOrder == DisplayConventions::DateOrder::DayMonthYear;
    int dateFormat = 0;
    v = parseDateAndFormat(text, &dateFormat, conventions, dayFirst);
    if (v >= 0) {
        e.kind = CellKind::Number;
        e.number = v;
        e.impliedFormat = dateFormat;
        return e;
    }
    bool twelveHour = false;
    v = parseTime(text, &twelveHour);
    if (v >= 0) {
        // h:mm, h:mm:ss, or the same with AM/PM when the time was typed so.
        const bool seconds = text.count(u':') > 1;
        e.kind = CellKind::Number;
        e.number = v;
        e.impliedFormat = twelveHour ? (seconds ? 19 : 18) : (seconds ? 21 : 20);
        return e;
    }
    e.kind = CellKind::String;
    e.text = text;
    return e;
}

namespace {

// Visits the characters of a format code's first section that stand for
// themselves as placeholders: quoted and bracketed parts, escaped characters and
// the characters a "_" or "*" padding stands for are passed over. Stops where
// visit returns false.
template<class F>
void eachCodeCharacter(const QString &formatCode, F visit)
{
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar ch = formatCode.at(i);
        if (ch == u'"') {
            const qsizetype end = formatCode.indexOf(u'"', i + 1);
            i = end < 0 ? formatCode.size() : end;
        } else if (ch == u'[') {
            const qsizetype end = formatCode.indexOf(u']', i + 1);
            i = end < 0 ? formatCode.size() : end;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u';' || !visit(ch, i)) {
            return; // the first section tells
        }
    }
}

} // namespace

bool TypedInput::formatShowsDayFirst(const QString &formatCode, bool *known)
{
    *known = false;
    // The system's long date shows the system's order, whatever the code says.
    if (formatCode.contains(QLatin1String("[$-F800]"), Qt::CaseInsensitive)
        || formatCode.contains(QLatin1String("[$-x-sysdate]"), Qt::CaseInsensitive)
        || !NumberFormat(formatCode).isDateTime())
        return false;
    // The runs of date and time letters, outside quoted and bracketed parts; an "m"
    // after an hour or before seconds stands for minutes.
    struct Run
    {
        QChar letter;
        qsizetype at;
        int length;
    };
    std::vector<Run> runs;
    eachCodeCharacter(formatCode, [&](QChar c, qsizetype i) {
        const QChar ch = c.toLower();
        if (QStringView(u"dmyhs").contains(ch)) {
            if (runs.empty() || runs.back().letter != ch || runs.back().at != i - 1) {
                runs.push_back({ch, i, 1});
            } else {
                runs.back().at = i;
                ++runs.back().length;
            }
        }
        return true;
    });
    int day = -1;
    int month = -1;
    for (size_t r = 0; r < runs.size(); ++r) {
        // "ddd" and "dddd" name the weekday: the day of the month is "d" or "dd".
        if (runs[r].letter == u'd' && runs[r].length <= 2 && day < 0)
            day = int(r);
        if (runs[r].letter == u'm' && month < 0) {
            const bool minutes = (r > 0 && runs[r - 1].letter == u'h') || (r + 1 < runs.size() && runs[r + 1].letter == u's');
            if (!minutes)
                month = int(r);
        }
    }
    if (day < 0 || month < 0)
        return false;
    *known = true;
    return day < month;
}

bool TypedInput::showsPercent(const QString &formatCode)
{
    bool percent = false;
    eachCodeCharacter(formatCode, [&](QChar ch, qsizetype) {
        percent = ch == u'%';
        return !percent;
    });
    return percent;
}

CellEdit TypedInput::edit(const WorkbookData &data, const SheetData &sheet, int row, int col,
    const QString &text, const DisplayConventions &conventions)
{
    // A cell not yet in the store is made with the style of its row or column; a
    // style the file cannot resolve gives way to the default, as the save writes it.
    const Cell *typedInto = sheet.find(row, col);
    const quint32 style = data.knownStyle(typedInto ? quint32(typedInto->style) : sheet.newCellStyle(row, col));
    const bool styled = typedInto || style != 0;
    CellEdit e = styled
        ? interpret(text, conventions, data.formatCodeOfStyle(style), data.systemFormatOfStyle(style))
        : interpret(text, conventions);
    // A cell formatted as text ("@") takes what is typed as a text, as in the
    // spreadsheet program: codes keep their leading zeros, nothing turns into a
    // number, a date or a formula, not even a number typed as the cell shows one.
    const bool textCell = styled && data.formatCodeOfStyle(style).trimmed() == QLatin1String("@");
    if (e.kind != CellKind::Blank && !text.startsWith(u'\'') && textCell) {
        e = CellEdit();
        e.kind = CellKind::String;
        e.text = text;
    }
    if (e.formula)
        return e;
    // A workbook in the 1904 system counts its days from 1 January 1904; a day
    // before it is kept as the text typed, as the spreadsheet program does.
    const bool date = e.kind == CellKind::Number
        && (e.impliedFormat == 14 || e.impliedFormat == 15 || e.impliedFormat == 17 || e.impliedFormat == 22);
    if (date && data.date1904) {
        e.number -= kDays1900To1904;
        if (e.number < 0) {
            e = CellEdit();
            e.kind = CellKind::String;
            e.text = text;
        }
    }
    double shown = 0;
    if (e.kind == CellKind::String && !text.startsWith(u'\'') && !textCell && styled
        && parseAsShown(data, style, text, conventions, &shown)) {
        e = CellEdit();
        e.kind = CellKind::Number;
        e.number = shown;
    }
    return e;
}

bool TypedInput::apply(WorkbookData &data, SheetData &sheet, int row, int col, const QString &text,
    const DisplayConventions &conventions)
{
    const CellEdit e = edit(data, sheet, row, col, text, conventions);
    // A formula would be saved without a value, and shown and sent as empty once
    // the file is read again: it is refused, and the cell keeps what it holds.
    if (e.formula)
        return false;
    store(data, sheet, row, col, e);
    return true;
}

void TypedInput::store(WorkbookData &data, SheetData &sheet, int row, int col, const CellEdit &e)
{
    // The used range follows the change (valueChanged): no pass over the sheet.
    const Cell *old = sheet.find(row, col);
    const bool had = old && old->kind != CellKind::Blank;
    if (e.kind == CellKind::Blank) {
        if (old && data.knownStyle(quint32(old->style)) == 0)
            sheet.remove(row, col);
        else if (old) {
            Cell &c = sheet.place(row, col);
            c.kind = CellKind::Blank;
            c.flags = 0;
            c.number = 0;
            sheet.valueChanged(row, col, had, false);
        }
    } else {
        const bool made = !old;
        const quint32 style = made ? sheet.newCellStyle(row, col) : 0;
        Cell &c = sheet.place(row, col);
        // The style the cell is shown and saved with: one the file holds, else the
        // default (a cell, row or column may name a style past the file's table).
        c.style = std::min(data.knownStyle(made ? style : quint32(c.style)), kMaxStyle);
        c.kind = e.kind;
        c.flags = 0;
        if (e.impliedFormat)
            c.style = styleFor(data, c.style, e.impliedFormat);
        switch (e.kind) {
        case CellKind::Number:
        case CellKind::Boolean:
            c.number = e.number;
            break;
        case CellKind::String:
        case CellKind::Error:
            c.string = data.addString(e.text);
            break;
        case CellKind::Blank:
            break;
        }
        sheet.valueChanged(row, col, had, true);
    }
    sheet.edits[SheetData::key(quint32(row), quint32(col))] = e;
    // The used range is known again now, not while others read it.
    sheet.lastRow();
    sheet.lastColumn();
}

} // namespace wb
