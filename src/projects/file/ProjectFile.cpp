#include "ProjectFile.h"

#include "LineListFile.h"
#include "ProgramText.h"
#include "ProjectMethods.h"
#include "ProjectRoutines.h"
#include "Universal.h"
#include "Vars.h"

#include <QLocale>

#include <limits>
#include <optional>

const char *const ProjectFile::BuildNumber = "110";

namespace {

const QLatin1String kDbFileName("PRJ_DB_FILENAME");
const QLatin1String kDbActiveSheet("PRJ_DB_ACTIVESHEET");
const QLatin1String kDbMainField("PRJ_DB_MAINFIELD");
const QLatin1String kDbRaggField("PRJ_DB_RAGGFIELD");
const QLatin1String kDbImageField("PRJ_DB_IMAGEFIELD");
const QLatin1String kInddFileName("PRJ_INDDFILE_FILENAME");

// A whole decimal number: an optional sign and at least one digit, nothing else.
// Numbers too large for any count saturate; they are out of range either way.
std::optional<qint64> wholeNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        if (value < std::numeric_limits<qint32>::max())
            value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

QString clipped(const QString &text)
{
    return ClipForMessage(text, 40);
}

// The keys a project file is written with, the numbered ones by their prefix.
bool isProjectKey(const QString &key)
{
    static const QLatin1String plain[] = {
        QLatin1String("ZUZ_VERSION"), QLatin1String("PRG_NAME"), QLatin1String("PRG_VERSION"),
        QLatin1String("PRG_BUILD"), QLatin1String("PRG_DATE"), QLatin1String("PRJ_FILE"),
        QLatin1String("PRJ_LASTSAVE"), QLatin1String("PRJ_NAME"), QLatin1String("PRJ_DESCRIPTION"),
        QLatin1String("PRJ_INDD_VERSION"), QLatin1String("PRJ_USEIMAGEPATH"), QLatin1String("PRJ_IMAGEPATH"),
        QLatin1String("PRJ_TAG"), QLatin1String("PRJ_METHOD"), QLatin1String("PRJ_DB_COUNT"),
        QLatin1String("PRJ_INDDFILE_COUNT"),
    };
    for (const QLatin1String &k : plain) {
        if (key == k)
            return true;
    }
    for (const QLatin1String &prefix : {kDbFileName, kDbActiveSheet, kDbMainField, kDbRaggField, kDbImageField, kInddFileName}) {
        if (key.startsWith(prefix))
            return true;
    }
    return false;
}

QString where(const QString &path, qsizetype line)
{
    return ProgramText(ProgramTextId::LineOfFile, line, path);
}

} // namespace

QString ProjectFile::lastSaveText(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::LongFormat);
}

QStringList ProjectFile::lines(
    const ProjectFileContent &content, const QString &path, const QString &lastSave)
{
    QStringList out;
    const auto add
        = [&out](const QString &key, const QString &value) { out.append(key + QLatin1Char(':') + value); };
    add(QStringLiteral("ZUZ_VERSION"), QStringLiteral("1"));
    add(QStringLiteral("PRG_NAME"), QStringLiteral("Quindro"));
    add(QStringLiteral("PRG_VERSION"), PrgVersion);
    add(QStringLiteral("PRG_BUILD"), QString::fromLatin1(BuildNumber));
    add(QStringLiteral("PRG_DATE"), QStringLiteral("26/10/2020"));
    add(QStringLiteral("PRJ_FILE"), path);
    add(QStringLiteral("PRJ_LASTSAVE"), lastSave);
    add(QStringLiteral("PRJ_NAME"), content.Name);
    add(QStringLiteral("PRJ_DESCRIPTION"), content.Description);
    add(QStringLiteral("PRJ_INDD_VERSION"), content.InddVersion);
    add(QStringLiteral("PRJ_USEIMAGEPATH"), content.UseImagePath ? QStringLiteral("1") : QStringLiteral("0"));
    add(QStringLiteral("PRJ_IMAGEPATH"), content.ImagePath);
    add(QStringLiteral("PRJ_TAG"), content.Tag);
    add(QStringLiteral("PRJ_METHOD"), content.Method);
    add(QStringLiteral("PRJ_DB_COUNT"), QString::number(content.DataRows.size()));
    for (qsizetype r = 0; r < content.DataRows.size(); ++r) {
        const DataFileRow &row = content.DataRows.at(r);
        const QString n = QString::number(r + 1);
        add(kDbFileName + QLatin1Char('_') + n, row[dfcFullPath]);
        add(kDbActiveSheet + QLatin1Char('_') + n, row[dfcSheet]);
        add(kDbMainField + QLatin1Char('_') + n, row[dfcMainField]);
        add(kDbRaggField + QLatin1Char('_') + n, row[dfcRaggField]);
        add(kDbImageField + QLatin1Char('_') + n, row[dfcImageFields]);
    }
    add(QStringLiteral("PRJ_INDDFILE_COUNT"), QString::number(content.InddFiles.size()));
    for (qsizetype r = 0; r < content.InddFiles.size(); ++r)
        add(kInddFileName + QLatin1Char('_') + QString::number(r + 1), content.InddFiles.at(r));
    return out;
}

bool ProjectFile::write(const QString &path, const ProjectFileContent &content, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = ProgramText(ProgramTextId::CannotWriteFile, path, reason);
        return false;
    };
    if (content.DataRows.size() > MaxDB)
        return fail(ProgramText(ProgramTextId::ProjectTooManySheets, content.DataRows.size(), MaxDB));
    if (content.InddFiles.size() > MaxInddFiles)
        return fail(
            ProgramText(ProgramTextId::ProjectTooManyDocuments, content.InddFiles.size(), MaxInddFiles));
    const QStringList out = lines(content, path, lastSaveText(QDateTime::currentDateTime()));
    for (const QString &line : out) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            return fail(
                ProgramText(ProgramTextId::ProjectValueLineBreak, line.left(line.indexOf(QLatin1Char(':')))));
    }
    return LineListFile::save(path, out, error);
}

bool ProjectFile::parse(const QStringList &lines, const QString &path, ProjectRecord &project,
    ProjectFormValues &form, QString *error)
{
    ProjectRoutines::ResetProject(project);
    ProjectRecord rec = project;
    ProjectFormValues values;

    struct Prefix
    {
        QLatin1String name;
        QString DBRecord::*field;
    };
    const Prefix prefixes[] = {
        { kDbFileName, &DBRecord::DB_FileName },
        { kDbActiveSheet, &DBRecord::DB_ActiveSheet },
        { kDbMainField, &DBRecord::DB_MainField },
        { kDbRaggField, &DBRecord::DB_RaggField },
        { kDbImageField, &DBRecord::DB_ImageField },
    };

    bool knownKey = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString key = colon < 0 ? line : line.left(colon);
        const QString value = colon < 0 ? QString() : line.mid(colon + 1);
        rec.Project_FileName = path;

        const auto number = [&](QStringView text, const QString &what) -> std::optional<qint64> {
            std::optional<qint64> n = wholeNumber(text);
            if (!n && error)
                *error = ProgramText(
                    ProgramTextId::ProjectNotWholeNumber, where(path, i + 1), what, clipped(text.toString()));
            return n;
        };
        const auto countOf = [&](int limit, int *target) {
            const std::optional<qint64> n = number(value, ProgramText(ProgramTextId::ProjectCountOf, key));
            if (!n)
                return false;
            if (*n < 0 || *n > limit) {
                // A project that would silently open empty, or lose entries.
                if (error)
                    *error = ProgramText(ProgramTextId::ProjectCountOutOfRange, where(path, i + 1), key,
                        limit, clipped(value));
                return false;
            }
            *target = int(*n);
            return true;
        };
        if (!knownKey && isProjectKey(key))
            knownKey = true;

        if (key == QLatin1String("PRJ_NAME")) {
            rec.Project_Name = value;
        } else if (key == QLatin1String("PRJ_DESCRIPTION")) {
            rec.Project_Description = value;
        } else if (key == QLatin1String("PRJ_INDD_VERSION")) {
            rec.Project_Indd_Version = value;
        } else if (key == QLatin1String("PRJ_IMAGEPATH")) {
            values.ImagePath = value;
        } else if (key == QLatin1String("PRJ_USEIMAGEPATH")) {
            rec.Project_UseImagePath = value;
            values.UseImagePath = value == QLatin1String("1");
        } else if (key == QLatin1String("PRJ_TAG")) {
            if (ProjectMethods::tagCode(value) != 0)
                values.Tag = value;
            else if (!values.Tag)
                values.Tag = QString();
        } else if (key == QLatin1String("PRJ_METHOD")) {
            if (ProjectMethods::methodCode(value) != 0)
                values.Method = value;
            else if (!values.Method)
                values.Method = QString();
        } else if (key == QLatin1String("PRJ_DB_COUNT")) {
            if (!countOf(MaxDB, &rec.DB_Count))
                return false;
        } else if (const Prefix *prefix = [&]() -> const Prefix * {
                       for (const Prefix &p : prefixes) {
                           if (key.startsWith(p.name))
                               return &p;
                       }
                       return nullptr;
                   }()) {
            // The one character after the prefix, normally "_", is not looked at.
            const QStringView indexText = QStringView(key).mid(prefix->name.size() + 1, 100);
            const std::optional<qint64> n
                = number(indexText, ProgramText(ProgramTextId::ProjectIndexOf, clipped(key)));
            if (!n)
                return false;
            if (*n >= 1 && *n <= MaxDB)
                rec.DB[size_t(*n)].*(prefix->field) = value;
        } else if (key == QLatin1String("PRJ_INDDFILE_COUNT")) {
            int count = -1;
            if (!countOf(MaxInddFiles, &count))
                return false;
            rec.InddFile_Count = count;
            values.InddFileCount = count;
        } else if (key.startsWith(kInddFileName)) {
            const QStringView indexText = QStringView(key).mid(kInddFileName.size() + 1);
            const std::optional<qint64> n
                = number(indexText, ProgramText(ProgramTextId::ProjectIndexOf, clipped(key)));
            if (!n)
                return false;
            if (*n >= 1 && *n <= MaxInddFiles)
                values.InddFileNames[size_t(*n)] = value;
        }
    }
    if (!knownKey) {
        // An empty, binary or differently encoded file: nothing of it is a project.
        if (error)
            *error = ProgramText(ProgramTextId::ProjectNotProjectFile, path);
        return false;
    }
    project = rec;
    form = values;
    return true;
}

bool ProjectFile::checkComplete(const ProjectRecord &project, QString *error)
{
    const auto fail = [&](const QString &what) {
        if (error)
            *error = ProgramText(ProgramTextId::ProjectIncomplete, project.Project_FileName, what);
        return false;
    };
    if (project.DB_Count <= 0)
        return fail(ProgramText(ProgramTextId::ProjectNamesNoWorkbook));
    for (int n = 1; n <= project.DB_Count && n <= MaxDB; ++n) {
        const DBRecord &db = project.DB[size_t(n)];
        if (db.DB_FileName.trimmed().isEmpty())
            return fail(ProgramText(ProgramTextId::ProjectEntryNoWorkbook, n, project.DB_Count));
        if (db.DB_ActiveSheet.trimmed().isEmpty())
            return fail(ProgramText(ProgramTextId::ProjectEntryNoSheet, n, project.DB_Count));
    }
    return true;
}

bool ProjectFile::read(const QString &path, ProjectRecord &project, ProjectFormValues &form, QString *error)
{
    QStringList fileLines;
    if (!LineListFile::load(path, fileLines, error, LineListFile::SettingsFileLimit)) {
        ProjectRoutines::ResetProject(project);
        return false;
    }
    return parse(fileLines, path, project, form, error);
}
