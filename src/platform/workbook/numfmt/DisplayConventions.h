#pragma once

#include <QLocale>
#include <QString>

#include <array>

namespace wb {

// How a spreadsheet on the user's system writes cell values: the decimal and group
// separators that stand for a format code's "." and ",", the system's short date
// (built-in formats 14 and 22), long date ([$-F800]) and time ([$-F400]), month
// and day names, and the words for TRUE, FALSE and the error values. One value, handed to the renderer and to typed input, so
// that a test or a tool pins it; enUS() is what the C locale gives.
struct DisplayConventions
{
    enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };
    // The error values in the order of ErrorWord.
    enum ErrorWord { Null, Div0, Value, Ref, Name, Num, NA, ErrorWordCount };

    QLocale locale = QLocale::c(); // for reading typed numbers
    QChar decimal = u'.';
    QChar group = u',';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    DateOrder dateOrder = DateOrder::MonthDayYear;
    // The system's short date as a format code with a four-digit year, as the
    // spreadsheet shows built-in 14 ("m/d/yyyy" in the US, "dd/mm/yyyy" in Italy).
    QString shortDateCode = QStringLiteral("m/d/yyyy");
    // The system's long date and its time with seconds (no time zone), as format
    // codes: what a code tagged [$-F800] or [$-F400] shows, whatever else it says.
    QString longDateCode = QStringLiteral("dddd\\,\\ mmmm\\ d\\,\\ yyyy");
    QString timeCode = QStringLiteral("h\\:mm\\:ss\\ AM/PM");
    // Full and short names, January and Sunday first.
    std::array<QString, 12> monthNames;
    std::array<QString, 12> monthShortNames;
    std::array<QString, 7> dayNames;
    std::array<QString, 7> dayShortNames;
    QString trueWord = QStringLiteral("TRUE");
    QString falseWord = QStringLiteral("FALSE");
    std::array<QString, ErrorWordCount> errorWords;

    // US English, as the C locale gives.
    static const DisplayConventions &enUS();
    // The conventions of a locale (QLocale() is the system's: LC_ALL, LC_NUMERIC, LANG).
    static DisplayConventions fromLocale(const QLocale &locale);
    // The conventions of the system locale.
    static DisplayConventions system() { return fromLocale(QLocale()); }
    // A QLocale date or time pattern ("dddd d MMMM yyyy", "h:mm:ss AP t") as a
    // format code showing the same; a time zone is left out. Empty when the
    // pattern shows nothing a code can.
    static QString formatCodeOf(const QString &pattern);

    // The word of an error value as stored ("#N/A", "#DIV/0!", ...); the text
    // unchanged when it is no error value the spreadsheet knows.
    QString errorWord(const QString &storedError) const;
    // The stored (English) error value for a displayed word; empty when none.
    QString storedError(const QString &word) const;

    bool operator==(const DisplayConventions &) const = default;
};

} // namespace wb
