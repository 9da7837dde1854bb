#pragma once

#include <QList>
#include <QString>

#include <vector>

class SheetTexts;

// The image columns of a sheet and the files their cells name. A project lists, for
// each sheet, the titles of its image columns as one text separated by ","; the
// preview, the grid colours and the command file all decide through these routines.
namespace ImageFields {

// The indices of the columns of grid whose title (grid row 0) equals one of the names
// of the comma-separated list, name by name in list order; empty and blank names
// are skipped (they name no column, not even one whose title is empty).
// Titles compare exactly: case-sensitive and nothing trimmed, so "Foto1, Foto2"
// names "Foto1" and " Foto2". A column matching two names is listed twice.
QList<int> MatchingColumns(const SheetTexts &grid, const QString &list);

// The matching columns as decimal numbers joined by "," and enclosed in ",":
// ",4,7," (just ",," when none matches).
QString ReturnCoord(const SheetTexts &grid, const QString &list);

// Whether grid column col is an image column under the list.
bool IsImageField(const SheetTexts &grid, int col, const QString &list);

// One flag per column of grid: whether it is an image column under the list.
std::vector<bool> ImageColumns(const SheetTexts &grid, const QString &list);

// A cell value that already names its folder: it begins with "\\", "//", "/" or
// "\", or its second character is ":" (a drive letter, "C:\pictures\a.jpg").
bool IsAbsolutePath(const QString &value);

// The file a cell value names: the value itself when it is absolute; otherwise,
// when the project's image folder is in use and not empty, the folder (with a "/"
// added when it lacks one) followed by the value; otherwise the value.
QString FilePath(const QString &value, bool useFolder, const QString &folder);

// The text after the last path separator ("/" or "\").
QString FileName(const QString &path);

} // namespace ImageFields
