#include "ToolsScriptRun.h"

#include "BridgeFiles.h"
#include "StandinStore.h"
#include "ToolsConfig.h"

#include <QFileInfo>
#include <QTextStream>

ToolsScriptRun::ToolsScriptRun(const QString &scriptFolder)
    : m_scriptFolder(scriptFolder)
{
}

QString ToolsScriptRun::versionText()
{
    return QStringLiteral("QNTools stand-in 1.0");
}

int ToolsScriptRun::run(QTextStream &out, QTextStream &err)
{
    ToolsRequest request;
    QString error;
    if (!ToolsConfig::read(m_scriptFolder + QLatin1Char('/') + BridgeFiles::toolsConfigName(), &request, &error)) {
        err << "QNTools: " << error << Qt::endl;
        return 1;
    }
    if (request.mode == ToolsConfig::ReportVersion) {
        out << versionText() << Qt::endl;
        return 0;
    }
    if (request.mode != ToolsConfig::OpenDocument) {
        err << "QNTools: unknown TipoElaborazione " << request.mode << Qt::endl;
        return 1;
    }
    if (!QFileInfo(request.fileIndd).isFile()) {
        err << "QNTools: the document \"" << request.fileIndd << "\" does not exist" << Qt::endl;
        return 1;
    }
    StandinStore store(StandinStore::folderFromEnvironment(m_scriptFolder + QLatin1String("/InDesign-standin")));
    if (!store.load(&error)) {
        err << "QNTools: " << error << Qt::endl;
        return 1;
    }
    store.open(request.fileIndd);
    if (!store.save(&error)) {
        err << "QNTools: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
