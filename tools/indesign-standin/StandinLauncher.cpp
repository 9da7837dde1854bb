#include "StandinLauncher.h"

#include "InDesignVersion.h"
#include "RunScript.h"
#include "StandinCommandLine.h"
#include "TagScriptRun.h"
#include "ToolsScriptRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace StandinLauncher {

QString toolScriptKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first = file.readLine(256).trimmed();
    const QByteArray prefix("Quindro stand-in tool script: ");
    if (!first.startsWith(prefix))
        return {};
    const QString kind = QString::fromLatin1(first.mid(prefix.size()));
    static const QStringList known = {QStringLiteral("QVTag"), QStringLiteral("QVTagScript"),
                                      QStringLiteral("QNTools"), QStringLiteral("QNToolsScript")};
    return known.contains(kind) ? kind : QString();
}

int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.isEmpty()) {
        err << "usage: osascript SCRIPT | osascript --standin COMMAND ..." << Qt::endl;
        return 1;
    }
    if (arguments.first() == QLatin1String("--standin"))
        return StandinCommandLine::run(arguments.mid(1), out, err);

    const QString scriptFile = arguments.first();
    RunScriptInfo info;
    QString error;
    if (!RunScript::read(scriptFile, &info, &error)) {
        err << "osascript: " << error << Qt::endl;
        return 1;
    }
    if (InDesignVersion::keyOfApplication(info.applicationName).isEmpty()) {
        err << scriptFile << ": execution error: Can't get application \"" << info.applicationName
            << "\". (-1728)" << Qt::endl;
        return 1;
    }
    const QString kind = toolScriptKind(info.scriptPath);
    const QString folder = QFileInfo(info.scriptPath).absolutePath();
    if (kind == QLatin1String("QVTag"))
        return TagScriptRun(folder).run(err);
    if (kind == QLatin1String("QNTools"))
        return ToolsScriptRun(folder).run(out, err);
    err << scriptFile << ": execution error: " << info.applicationName << " got an error: \""
        << info.scriptPath << "\" is not a script that can be run. (-2753)" << Qt::endl;
    return 1;
}

} // namespace StandinLauncher
