#pragma once

#include "DataFileRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The rules of the database selection dialog that need no widget: which sheets and
// column titles it lists, which sheets it refuses, and the marking of image fields.
class ProjectSelectRules
{
public:
    // The text with every blank (U+0020) removed; other white space stays.
    static QString RemoveSpaces(const QString &text);

    // True when a row lists the workbook `path` with the sheet `sheet`: both sides
    // trimmed and compared without regard to the case of ASCII letters.
    static bool isAlreadyListed(const DataFileRows &rows, const QString &path, const QString &sheet);

    // The link-tag separators ("_1_", "_2_", "_3_") that the title holds, in that order.
    static QStringList separatorsIn(const QString &title);

    // Why a sheet's titles refuse it. Titles are counted from 0.
    struct TitleRefusal
    {
        enum Kind { None, Separator, Duplicate };
        Kind kind = None;
        int first = -1; // the refused title; with Duplicate the first of the pair
        int second = -1; // with Duplicate, the title equal to the first once blanks are removed
    };
    // Checks the titles in two passes, the first refusal ending the check: every
    // non-blank title is offered to `allowed` (false refuses: the title holds a
    // separator), then every pair of non-empty titles is compared with their blanks
    // removed (letter case counts). Blank titles are neither listed nor checked.
    static TitleRefusal checkTitles(const QStringList &titles, const std::function<bool(const QString &)> &allowed);

    // The titles that the dialog lists: those not blank, untrimmed, in column order.
    static QStringList listedTitles(const QStringList &titles);

    // The sheets that Browse lists, by their 1-based number in the workbook: those
    // whose name is not blank, in sheet order.
    static QList<int> listedSheetNumbers(const QStringList &names);

    // A title as the field list shows it: "* " + title when it is one of the image
    // fields (a comma-separated list), else the title itself.
    static QString fieldEntry(const QString &title, const QString &imageFields);

    // Toggles the mark of entry `selected` of the field list (in place) and returns
    // the new image-field text: the marked titles in list order joined by ",".
    static QString toggleImageField(QStringList &entries, int selected);

    // The grouping list's first entry, which stands for no grouping column.
    static QString ignoreEntry();
};
