#pragma once

#include "CodeTagIndex.h"
#include "LinkTag.h"

#include <QString>

#include <optional>

class SheetTexts;

// Whether a grid cell can be sent to the layout program, checked before the
// command file is written, and if not, a line that names the cell and says why.
//
// - With the "CR" and "CREF" tag methods a cell goes only when its row's tag
//   tells it apart: the row has a unique code and no other row's code makes the
//   same tag (CodeTagIndex), among the rows an update's look-up searches (from
//   firstRow; the title row's code is the unique-code column's title). The
//   other methods place by position: every cell can go.
// - A picture cell (type "media") goes only when the file it names is there and
//   can be read: the layout program would otherwise stop the command at it,
//   after placing the items before it and not those after it.
class SendCheck
{
public:
    enum class Picture {
        Ready,       // a readable file
        NoName,      // the cell names no file
        NotFound,    // nothing at the path
        NotReadable  // something there that cannot be read as a file (a folder, no rights)
    };
    // What stands at path, for a cell whose text is value.
    static Picture CheckPicture(const QString &value, const QString &path);

    // The cell as messages name it: "[" + column title + "] " + the workbook
    // cell ("E5": column letters and grid row + 1).
    static QString CellName(const SheetTexts &texts, int col, int row);

    // texts: the grid's texts; method: the project's tag method; codeColumn: the
    // unique-code column, -1 when the sheet has none (every row then lacks a
    // code); firstRow: the first row a tag read back can be found in (the rows
    // above it are not compared). The index of the codes is built at the first
    // question that needs it.
    SendCheck(const SheetTexts &texts, TagMethod method, int codeColumn, int firstRow = 0);

    // The reason the cell's tag cannot go, or nothing.
    std::optional<QString> tagRefusal(int col, int row);
    // The reason a picture cell cannot go, or nothing; path is the file its text
    // names (the image folder applied).
    std::optional<QString> pictureRefusal(int col, int row, const QString &path) const;
    // The reason a tag read back, which the look-up found first at (col, row) of
    // the sheet sheetName, cannot update its element: other rows give the same
    // tag, or the row has no code. Whatever the tag method.
    std::optional<QString> readBackRefusal(int col, int row, const QString &sheetName);

private:
    const CodeTagIndex &index();

    const SheetTexts &m_texts;
    TagMethod m_method;
    int m_codeColumn;
    int m_firstRow;
    std::optional<CodeTagIndex> m_index;
};
