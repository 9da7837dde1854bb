#pragma once

#include "WorkbookData.h"

#include <QLocale>
#include <QString>

namespace wb {

// Interprets a text as if a user had typed it into a cell and stores the result in
// the cell store, recording the edit for saving.
//
// Numbers are read with the decimal and group separators of the given locale, and
// with the currency symbol the cell's number format shows; a plain number with a
// decimal point ("1234.5") is read under any locale. Dates typed with figures
// ("3/4/2027") are read day first or month first by the cell's own date format,
// else by the locale; an entry that is no date in that order is no date at all.
// ISO dates ("2027-04-03") are read everywhere.
class TypedInput
{
public:
    // The value a typed text stands for in a cell of number format formatCode.
    static CellEdit interpret(const QString &text, const QLocale &locale = QLocale::c(),
                              const QString &formatCode = QString());
    // Sets (row, col) of sheet from text; the cell keeps its style. A date becomes
    // a serial of the workbook's date system (1900 or 1904).
    static void apply(WorkbookData &data, SheetData &sheet, int row, int col, const QString &text,
                      const QLocale &locale = QLocale::c());
    // Date part of a typed text as a serial in the 1900 system, or -1 (month first).
    static double parseDate(const QString &text);
    // The same, and in *format (when given) the built-in format id the date is shown
    // with: m/d/yyyy, d-mmm-yy, mmm-yy or m/d/yyyy h:mm, by the way it was typed.
    // dayFirst reads "3/4/2027" as 3 April, and a date so typed is shown d-mmm-yy.
    static double parseDateAndFormat(const QString &text, int *format, bool dayFirst = false,
                                     QChar extraSeparator = QChar());
    // Whether a number format shows the day before the month; false when it shows
    // no day and month (or no date at all) in *known.
    static bool formatShowsDayFirst(const QString &formatCode, bool *known);
    // Whether the locale writes short dates with the day before the month.
    static bool localeShowsDayFirst(const QLocale &locale);
};

} // namespace wb
