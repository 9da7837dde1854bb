#include "RunScript.h"

#include "BridgeText.h"
#include "InDesignVersion.h"
#include "LineListFile.h"

QStringList RunScript::lines(const QString &versionKey, const QString &workPath,
                             const QString &toolScriptName)
{
    QStringList out;
    out.append(QStringLiteral("#!/bin/bash"));
    const QString application = InDesignVersion::applicationName(versionKey);
    if (!application.isEmpty())
        out.append(QLatin1String("tell application \"") + application + QLatin1Char('"'));
    out.append(QLatin1String("\tdo script POSIX file \"")
               + BridgeText::appleScriptEscape(workPath + toolScriptName)
               + QLatin1String("\" language javascript undo mode entire script"));
    out.append(QStringLiteral("end tell"));
    return out;
}

bool RunScript::save(const QString &path, const QStringList &lines, QString *error)
{
    return LineListFile::save(path, lines, error);
}

bool RunScript::read(const QString &path, RunScriptInfo *info, QString *error)
{
    QStringList lines;
    if (!LineListFile::load(path, lines, error))
        return false;
    QString why;
    if (parse(lines, info, &why))
        return true;
    if (error)
        *error = path + QLatin1String(": ") + why;
    return false;
}

namespace {

// The string literal after prefix on a line that starts with prefix (after
// leading blanks and tabs); -1 when the line does not, 0 when the literal is
// malformed, 1 when *value is set.
int literalAfter(const QString &line, QLatin1String prefix, QString *value)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(prefix))
        return -1;
    qsizetype at = prefix.size();
    while (at < trimmed.size() && trimmed.at(at) == QLatin1Char(' '))
        ++at;
    return BridgeText::appleScriptLiteral(trimmed, at, value, nullptr) ? 1 : 0;
}

} // namespace

bool RunScript::parse(const QStringList &lines, RunScriptInfo *info, QString *error)
{
    RunScriptInfo out;
    bool haveTell = false;
    bool haveScript = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        int r = literalAfter(line, QLatin1String("tell application"), &out.applicationName);
        if (r == 0) {
            if (error)
                *error = QStringLiteral("line %1: unterminated application name").arg(i + 1);
            return false;
        }
        if (r == 1) {
            haveTell = true;
            continue;
        }
        r = literalAfter(line, QLatin1String("do script POSIX file"), &out.scriptPath);
        if (r == 0) {
            if (error)
                *error = QStringLiteral("line %1: unterminated script path").arg(i + 1);
            return false;
        }
        if (r == 1)
            haveScript = true;
    }
    if (!haveTell) {
        if (error)
            *error = QStringLiteral("no \"tell application\" line");
        return false;
    }
    if (!haveScript) {
        if (error)
            *error = QStringLiteral("no \"do script POSIX file\" line");
        return false;
    }
    if (info)
        *info = out;
    return true;
}
