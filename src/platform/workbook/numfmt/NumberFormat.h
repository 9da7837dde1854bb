#pragma once

#include "DisplayConventions.h"

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>

namespace wb {

struct NumberFormatProgram;

// Scratch space the formatting calls that return a view write into; one per
// thread, reused from cell to cell so that no text needs an allocation.
using TextBuffer = QVarLengthArray<char16_t, 128>;

// A spreadsheet number-format code ("0.00", "#,##0;[Red]-#,##0", "d-mmm-yy",
// "[h]:mm:ss", "@", ...) parsed once and then applied to any number of cell
// values. The output is the text a spreadsheet shows in the cell on a system of
// the given conventions (en-US unless told): the code's "." and "," placeholders
// show as the system's decimal and group separators (a quoted or escaped "." or
// "," stays as written), months and days are named in the system's language, or
// in the language of the code's locale tag ([$-410] Italian, [$-409] English)
// where it has one; a section tagged [$-F800] or [$-F400] ([$-x-sysdate] or
// [$-x-systime] in newer files) shows the system's long date or time, whatever
// else it says. Every number is written in the system's conventions, also one
// that a code of a text section alone ("@") shows as General. Any code string
// is accepted; parts that mean nothing are shown as literals.
//
// The texts are Excel's. Most agree with LibreOffice's (its CSV export "as
// shown"): numbers round half away from zero on their shortest decimal text
// (1.005 shows 1.01 with "0.00"); a value that rounds to zero shows no sign; "*x"
// fills are dropped and "_x" blanks are one to three spaces by the width of x.
// Where the two differ, Excel's way holds: the 1900 date system keeps the leap
// day (serial 60 is 29 Feb 1900, serial 0 is "1/0/1900"); "General" fits a
// normal-width cell; times round to the shown second (16:17:36.6 is "4:17:37
// PM"); a negative date or time (1900 system) or one after 31 December 9999
// shows "###", the 1904 system shows a negative one with a minus sign; "A/P" shows its letters as written; the decimal point always shows
// ("#.##" shows 1 as "1."); with explicit conditions only the third section
// shows a minus sign, else only a code of one section does.
//
// format() and formatText() are const and may run on several threads at once.
class NumberFormat
{
public:
    // Excel's limit on a code: a longer one is taken as "General".
    static constexpr qsizetype kMaxCodeLength = 255;
    // Excel's limit on a cell's text: no displayed text is longer.
    static constexpr qsizetype kMaxTextLength = 32767;

    // The code of a built-in format id (0-49) as an en-US spreadsheet shows it;
    // empty for other ids.
    static QString builtinCode(int id);
    // The code of a built-in format id as a spreadsheet shows it on a system of
    // these conventions: the system's short date for the ids that stand for it
    // (see systemBuiltin), the en-US code for the others.
    static QString builtinCode(int id, const DisplayConventions &conventions);
    // The built-in id whose code is the system's: 14 for the short date (14, and
    // the East Asian date ids shown as it elsewhere), 22 for the short date and
    // time; 0 for the other ids, whose codes are the same everywhere.
    static int systemBuiltin(int id);

    explicit NumberFormat(const QString &code, const DisplayConventions &conventions = DisplayConventions::enUS());
    ~NumberFormat();
    NumberFormat(NumberFormat &&) noexcept;
    NumberFormat &operator=(NumberFormat &&) noexcept;
    NumberFormat(const NumberFormat &) = delete;
    NumberFormat &operator=(const NumberFormat &) = delete;

    // The displayed text of a number; date1904 selects the workbook's 1904 date system.
    QString format(double value, bool date1904 = false) const;
    // The same text written into buffer (cleared first); the view lives as long as buffer is untouched.
    QStringView format(double value, bool date1904, TextBuffer &buffer) const;
    // The displayed text of a text cell: through the text section (the fourth one or the
    // one holding "@"), or the text unchanged when the code has none.
    QString formatText(const QString &text) const;
    // True when the code shows dates or times (the section for positive numbers does).
    bool isDateTime() const;

    const QString &code() const { return m_code; }

private:
    QString m_code;
    std::unique_ptr<NumberFormatProgram> m_program;
};

// A number as the "General" format shows it in a cell of normal width: at most
// eleven characters, switching to scientific notation when the digits do not fit;
// the decimal separator is the conventions' one.
QString formatGeneral(double value, const DisplayConventions &conventions = DisplayConventions::enUS());
// The same text written into buffer (cleared first), as a view of it.
QStringView formatGeneral(double value, TextBuffer &buffer,
                          const DisplayConventions &conventions = DisplayConventions::enUS());

} // namespace wb
