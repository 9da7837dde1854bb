#include "ProjectSelectRules.h"

#include "Language.h"
#include "ProjectRoutines.h"

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString ProjectSelectRules::RemoveSpaces(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

bool ProjectSelectRules::isAlreadyListed(const DataFileRows &rows, const QString &path, const QString &sheet)
{
    const QString pathKey = ProjectRoutines::NameKey(path);
    const QString sheetKey = ProjectRoutines::NameKey(sheet);
    for (const DataFileRow &row : rows) {
        if (ProjectRoutines::NameKey(row[dfcFullPath]) == pathKey
            && ProjectRoutines::NameKey(row[dfcSheet]) == sheetKey)
            return true;
    }
    return false;
}

QStringList ProjectSelectRules::separatorsIn(const QString &title)
{
    QStringList found;
    for (const char *separator : { "_1_", "_2_", "_3_" }) {
        if (title.contains(QLatin1String(separator)))
            found.append(QLatin1String(separator));
    }
    return found;
}

ProjectSelectRules::TitleRefusal ProjectSelectRules::checkTitles(
    const QStringList &titles, const std::function<bool(const QString &)> &allowed)
{
    TitleRefusal refusal;
    const int n = int(titles.size());
    for (int i = 0; i < n; ++i) {
        if (!isBlank(titles.at(i)) && !allowed(titles.at(i))) {
            refusal.kind = TitleRefusal::Separator;
            refusal.first = i;
            return refusal;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (titles.at(i).isEmpty())
            continue;
        const QString key = RemoveSpaces(titles.at(i));
        for (int j = i + 1; j < n; ++j) {
            if (!isBlank(titles.at(j)) && RemoveSpaces(titles.at(j)) == key) {
                refusal.kind = TitleRefusal::Duplicate;
                refusal.first = i;
                refusal.second = j;
                return refusal;
            }
        }
    }
    return refusal;
}

QStringList ProjectSelectRules::listedTitles(const QStringList &titles)
{
    QStringList listed;
    for (const QString &title : titles) {
        if (!isBlank(title))
            listed.append(title);
    }
    return listed;
}

QList<int> ProjectSelectRules::listedSheetNumbers(const QStringList &names)
{
    QList<int> numbers;
    for (int i = 0; i < names.size(); ++i) {
        if (!isBlank(names.at(i)))
            numbers.append(i + 1);
    }
    return numbers;
}

QString ProjectSelectRules::fieldEntry(const QString &title, const QString &imageFields)
{
    const QString comma = QStringLiteral(",");
    const QString listed = comma + imageFields + comma;
    if (listed.contains(comma + title + comma))
        return QStringLiteral("* ") + title;
    return title;
}

QString ProjectSelectRules::toggleImageField(QStringList &entries, int selected)
{
    QStringList marked;
    for (int i = 0; i < entries.size(); ++i) {
        QString &entry = entries[i];
        if (i == selected)
            entry = entry.startsWith(QLatin1Char('*')) ? entry.mid(2) : QStringLiteral("* ") + entry;
        if (entry.startsWith(QLatin1Char('*')))
            marked.append(entry.mid(2));
    }
    return marked.join(QLatin1Char(','));
}

QString ProjectSelectRules::ignoreEntry()
{
    return QLatin1String("[") + UIText[270] + QLatin1String("]");
}
