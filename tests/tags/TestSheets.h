#pragma once

#include "SheetTexts.h"

#include <QList>
#include <QStringList>

#include <algorithm>

// A sheet from rows of cell texts; row 0 holds the titles. Short rows leave
// their remaining cells empty.
inline SheetTexts MakeSheet(const QList<QStringList> &rows)
{
    qsizetype columns = 0;
    for (const QStringList &row : rows)
        columns = std::max(columns, row.size());
    SheetTexts sheet(int(rows.size()), int(columns));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            sheet.setText(int(r), int(c), rows[r][c]);
    }
    return sheet;
}

// A sheet with the given titles and no data rows.
inline SheetTexts MakeTitles(const QString &pipeSeparated)
{
    return MakeSheet({pipeSeparated.split(u'|')});
}

int RunLinkTagTests(int argc, char **argv);
int RunSelectionStringTests(int argc, char **argv);
int RunReadBackLookupTests(int argc, char **argv);
int RunCoordinateDisplayTests(int argc, char **argv);
int RunCodeTagIndexTests(int argc, char **argv);
