#pragma once

#include "DisplayConventions.h"
#include "WorkbookData.h"

#include <QString>

namespace wb {

// Interprets a text as if a user had typed it into a cell and stores the result in
// the cell store, recording the edit for saving.
//
// What is typed is read in the conventions the cells are shown in: numbers with
// their decimal and group separators (a plain number with a decimal point, "1234.5",
// is read under any conventions) and with the currency symbol the cell's number
// format shows; TRUE, FALSE and the error values in their words; dates typed with
// figures ("3/4/2027") day first or month first by the cell's own date format, or by
// the system's short date where the cell shows that (built-in 14 and 22), its long
// date ([$-F800]) or no date at all; month names in their language and in English;
// the system's long date as typed without its weekday ("3. April 2027" in Germany). An entry that is no date in
// that order is no date at all. ISO dates ("2027-04-03") are read everywhere.
// A number typed without "%" into a percentage cell is a percentage when it is 1 or
// more ("15" is 15 %) and a fraction below that ("0.15" is 15 %), as the spreadsheet
// program's automatic percent entry takes it.
// A formula ("=..." outside a cell formatted as text) is not taken: this engine
// computes no formulas, so it could show and save no value for it.
class TypedInput
{
public:
    // The value a typed text stands for in a cell of number format formatCode; a
    // formula comes back as a text with formula set. systemFormat is the built-in
    // id (14 or 22) when the cell's format is the system's short date
    // (WorkbookData::systemFormatOfStyle), whose en-US code formatCode then holds.
    static CellEdit interpret(const QString &text, const DisplayConventions &conventions = DisplayConventions::enUS(),
                              const QString &formatCode = QString(), int systemFormat = 0);
    // The edit that typing text into (row, col) of sheet makes, as apply() would
    // store it; a formula comes back with formula set.
    static CellEdit edit(const WorkbookData &data, const SheetData &sheet, int row, int col,
        const QString &text, const DisplayConventions &conventions = DisplayConventions::enUS());
    // Sets (row, col) of sheet from text; the cell keeps its style, and a cell it
    // makes takes that of its row or column (SheetData::newCellStyle). A date becomes
    // a serial of the workbook's date system (1900 or 1904). False, with the cell
    // and the recorded edits unchanged, when the text is a formula.
    static bool apply(WorkbookData &data, SheetData &sheet, int row, int col, const QString &text,
                      const DisplayConventions &conventions = DisplayConventions::enUS());
    // The same for the edit edit() gave for (row, col) of sheet, which is no formula.
    static void store(WorkbookData &data, SheetData &sheet, int row, int col, const CellEdit &e);
    // Date part of a typed text as a serial in the 1900 system, or -1; in *format
    // (when given) the built-in format id the date is shown with: the short date
    // (14) for figures, d-mmm-yy or mmm-yy for a month name, the short date and
    // time (22) when a time follows. dayFirst reads "3/4/2027" as 3 April.
    static double parseDateAndFormat(const QString &text, int *format, const DisplayConventions &conventions,
                                     bool dayFirst);
    // Whether a number format shows the day before the month; false when it shows
    // no day and month (or no date at all) in *known.
    static bool formatShowsDayFirst(const QString &formatCode, bool *known);
    // Whether a number format shows percentages (a "%" of its first section).
    static bool showsPercent(const QString &formatCode);
};

} // namespace wb
