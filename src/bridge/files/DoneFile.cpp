#include "DoneFile.h"

#include "AtomicWrite.h"
#include "BridgeText.h"
#include "LineListFile.h"

QString DoneFile::readLine(const QString &path)
{
    QStringList lines;
    if (!LineListFile::load(path, lines) || lines.isEmpty())
        return {};
    return BridgeText::trimControl(lines.first());
}

DoneFile::State DoneFile::classify(const QString &trimmedLine)
{
    if (trimmedLine.isEmpty())
        return State::Running;
    const QString upper = trimmedLine.toUpper();
    if (upper == QLatin1String("OK") || upper == QLatin1String("DONE"))
        return State::Succeeded;
    return State::Failed;
}

DoneFile::State DoneFile::read(const QString &path, QString *line)
{
    const QString first = readLine(path);
    if (line)
        *line = first;
    return classify(first);
}

bool DoneFile::write(const QString &path, const QString &status, QString *error)
{
    return AtomicWrite(path, status.toUtf8() + '\n', error);
}
