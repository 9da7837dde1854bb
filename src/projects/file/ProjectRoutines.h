#pragma once

#include "DataFileRow.h"
#include "ProjectRecord.h"

#include <QString>
#include <QStringList>

// The project look-ups that need no window: they work on the project record and on
// the rows of the project form's data-file list.
class ProjectRoutines
{
public:
    // Empties a project record. The image-folder pair keeps its values.
    static void ResetProject(ProjectRecord &project);

    // Recomputes the globals DBNames and DBNamesCount from the full paths of the
    // rows: distinct paths in row order, at most 32; an empty path is never added.
    static void SetDBNames(const DataFileRows &rows);

    // The first row whose full path and sheet equal the given ones exactly, -1 when
    // none does. On a match CU, Ragg and Imgs take its unique-code, grouping and image
    // fields; otherwise they keep their values.
    static int CampiDB(const DataFileRows &rows, const QString &activeDBFile, const QString &activeSheet,
        QString &CU, QString &Ragg, QString &Imgs);

    // Column `column` of the first row whose workbook file name (without folder) and
    // sheet equal the active file name and sheet, both trimmed and compared without
    // regard to the letter case of ASCII letters; empty when no row matches.
    static QString SearchField(
        const DataFileRows &rows, const QString &activeFileName, const QString &activeSheet, int column);

    // The index of the last item equal to text, -1 when there is none; -1 without
    // searching when text is the no-choice item "[" + UIText 270 + "]".
    static int ItemIndexOf(const QStringList &items, const QString &text);

    // The file name of a path without its folder.
    static QString FileNameOf(const QString &path);

    // The window caption that names the project file `path`: the program title,
    // " - ", UIText 315 ("Project"), ": " and the file name without its folder.
    static QString ProjectCaption(const QString &path);

    // How names are compared where letter case must not matter: trimmed, with the
    // ASCII letters upper-cased.
    static QString NameKey(const QString &name);
};
