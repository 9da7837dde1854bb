#pragma once

#include "WorkbookBackend.h"

#include <QString>

#include <vector>

namespace wb {

class ZipPackage;

// .xlsx / .xlsm (Office Open XML workbook in a zip package): streaming read of
// the sheets, surgical write of the sheets that hold edited cells.
class XlsxBackend : public WorkbookBackend
{
public:
    bool read(const QByteArray &file, const ReadContext &context, WorkbookData &data,
              Error *error) override;
    bool write(const QByteArray &file, const WorkbookData &data, QByteArray *out,
               Error *error) override;
    Message editRefusal(
        const WorkbookData &data, size_t sheet, int row, int col, const CellEdit *edit) const override;

    // Where the parts of a package are, found through its relationships.
    struct SheetPart
    {
        QString name;
        QString part;     // empty for a sheet kind that holds no cells (chart sheet)
        quint32 sheetId = 0;
    };
    struct Layout
    {
        QString workbook;      // "xl/workbook.xml"
        QString workbookRels;  // "xl/_rels/workbook.xml.rels"
        QString sharedStrings; // empty when there is none
        QString styles;
        QString calcChain;
        std::vector<SheetPart> sheets;
        bool date1904 = false;
        int activeTab = 0; // 0-based
    };
    static bool readLayout(ZipPackage &zip, Layout *layout, Error *error);
    // Resolves a relationship target against the folder of the part that holds it.
    static QString resolveTarget(const QString &sourcePart, const QString &target);

private:
    // Reads the parts; concurrent lets a second thread read a large shared string
    // table. *retry: the concurrent read could not decide, read again without it.
    static bool readParts(const QByteArray &file, WorkbookData &data, bool concurrent, bool *retry, Error *error);
};

} // namespace wb
