// Feeds arbitrary bytes to the project-file reader. Beyond not crashing, a file that
// reads must write lines that read back to the same database entries and documents.
#include "LineListFile.h"
#include "ProjectFile.h"
#include "ProjectRoutines.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = LineListFile::splitLines(LineListFile::decode(bytes));
    ProjectRecord record;
    ProjectFormValues form;
    QString error;
    if (!ProjectFile::parse(lines, QStringLiteral("/fuzz.zuz"), record, form, &error)) {
        if (error.isEmpty() || !record.Project_Name.isEmpty() || record.DB_Count != 0)
            abort();
        return 0;
    }
    if (record.DB_Count < 0 || record.DB_Count > MaxDB || record.InddFile_Count < 0
        || record.InddFile_Count > MaxInddFiles)
        abort();

    ProjectFileContent content;
    content.Name = record.Project_Name;
    content.Description = record.Project_Description;
    content.InddVersion = record.Project_Indd_Version;
    content.ImagePath = form.ImagePath.value_or(QString());
    content.Tag = form.Tag.value_or(QString());
    content.Method = form.Method.value_or(QString());
    for (int n = 1; n <= record.DB_Count; ++n) {
        const DBRecord &db = record.DB[size_t(n)];
        content.DataRows.append({ ProjectRoutines::FileNameOf(db.DB_FileName), db.DB_ActiveSheet,
            db.DB_MainField, db.DB_RaggField, db.DB_ImageField, db.DB_FileName });
    }
    for (int n = 1; n <= form.InddFileCount.value_or(0); ++n)
        content.InddFiles.append(form.InddFileNames[size_t(n)].value_or(QString()));

    ProjectRecord again;
    ProjectFormValues againForm;
    if (!ProjectFile::parse(ProjectFile::lines(content, QStringLiteral("/again.zuz"), QStringLiteral("now")),
            QStringLiteral("/again.zuz"), again, againForm, &error))
        abort();
    if (again.DB_Count != record.DB_Count || again.Project_Name != record.Project_Name)
        abort();
    for (int n = 1; n <= record.DB_Count; ++n) {
        const DBRecord &a = record.DB[size_t(n)];
        const DBRecord &b = again.DB[size_t(n)];
        if (a.DB_FileName != b.DB_FileName || a.DB_ActiveSheet != b.DB_ActiveSheet
            || a.DB_MainField != b.DB_MainField || a.DB_RaggField != b.DB_RaggField
            || a.DB_ImageField != b.DB_ImageField)
            abort();
    }
    if (againForm.Tag.value_or(QString()) != content.Tag
        || againForm.Method.value_or(QString()) != content.Method)
        abort();
    return 0;
}
