#include "ProjectRoutines.h"

#include "ShownText.h"

#include "Language.h"
#include "Vars.h"

void ProjectRoutines::ResetProject(ProjectRecord &project)
{
    project.Project_FileName.clear();
    project.Project_Name.clear();
    project.Project_Description.clear();
    project.Project_Indd_Version.clear();
    project.DB_Count = 0;
    for (DBRecord &db : project.DB)
        db = DBRecord {};
    project.InddFile_Count = 0;
    for (InddFileRecord &indd : project.InddFile)
        indd.InddFile_FileName.clear();
}

void ProjectRoutines::SetDBNames(const DataFileRows &rows)
{
    DBNamesCount = 0;
    for (QString &name : DBNames)
        name.clear();
    for (const DataFileRow &row : rows) {
        const QString &path = row[dfcFullPath];
        bool known = false;
        for (int i = 1; i <= MaxDB; ++i) {
            if (DBNames[i] == path) {
                known = true;
                break;
            }
        }
        if (!known && DBNamesCount < MaxDB) {
            ++DBNamesCount;
            DBNames[DBNamesCount] = path;
        }
    }
}

int ProjectRoutines::CampiDB(const DataFileRows &rows, const QString &activeDBFile,
    const QString &activeSheet, QString &CU, QString &Ragg, QString &Imgs)
{
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const DataFileRow &row = rows.at(r);
        if (row[dfcFullPath] == activeDBFile && row[dfcSheet] == activeSheet) {
            CU = row[dfcMainField];
            Ragg = row[dfcRaggField];
            Imgs = row[dfcImageFields];
            return int(r);
        }
    }
    return -1;
}

QString ProjectRoutines::SearchField(
    const DataFileRows &rows, const QString &activeFileName, const QString &activeSheet, int column)
{
    const QString file = NameKey(activeFileName);
    const QString sheet = NameKey(activeSheet);
    for (const DataFileRow &row : rows) {
        if (NameKey(FileNameOf(row[dfcFullPath])) == file && NameKey(row[dfcSheet]) == sheet)
            return row[column];
    }
    return QString();
}

int ProjectRoutines::ItemIndexOf(const QStringList &items, const QString &text)
{
    int result = -1;
    if (text == QLatin1String("[") + UIText[270] + QLatin1String("]"))
        return result;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i) == text)
            result = int(i);
    }
    return result;
}

QString ProjectRoutines::FileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ProjectRoutines::ProjectCaption(const QString &path)
{
    return PrgTitle + QStringLiteral(" - ") + UIText[315] + QStringLiteral(": ")
        + ShownText::WindowTitle(FileNameOf(path));
}

QString ProjectRoutines::NameKey(const QString &name)
{
    QString out = name.trimmed();
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}
