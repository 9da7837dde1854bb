#include "ScriptRunResult.h"

#include "ProgramText.h"

#include <QStringList>

namespace ScriptRunResult {

QString failure(int exitCode, const QString &errorOutput)
{
    if (exitCode == 0)
        return {};
    // AppleScript gives up waiting for an answer after a while (error -1712), but
    // the layout program goes on with the script and writes its completion file.
    if (errorOutput.contains(QLatin1String("(-1712)")))
        return {};
    QString detail;
    const QStringList lines = errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty()) {
            if (!detail.isEmpty())
                detail += QLatin1Char('\n');
            detail += line.trimmed();
        }
    }
    if (exitCode < 0 && detail.isEmpty())
        return ProgramText(ProgramTextId::ScriptNotStarted);
    if (detail.isEmpty())
        return ProgramText(ProgramTextId::ScriptExitCode, exitCode);
    return detail;
}

QString statusText()
{
    return ProgramText(ProgramTextId::ScriptDidNotRun);
}

} // namespace ScriptRunResult
