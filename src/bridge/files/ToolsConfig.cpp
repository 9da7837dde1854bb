#include "ToolsConfig.h"

#include "BridgeFiles.h"
#include "BridgeText.h"
#include "LineListFile.h"
#include "XmlInput.h"

QStringList ToolsConfig::openDocumentLines(const QString &documentPath)
{
    return {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<data>"),
        QStringLiteral("  <TipoElaborazione>1</TipoElaborazione>"),
        QLatin1String("  <FileIndd>") + BridgeText::xmlEscape(documentPath) + QLatin1String("</FileIndd>"),
        QStringLiteral("  <LogLevel>0</LogLevel>"),
        QStringLiteral("</data>"),
    };
}

QStringList ToolsConfig::versionLines()
{
    return {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<data>"),
        QStringLiteral("  <TipoElaborazione>0</TipoElaborazione>"),
        QStringLiteral("  <LogLevel>0</LogLevel>"),
        QStringLiteral("</data>"),
    };
}

bool ToolsConfig::save(const QString &path, const QStringList &lines, QString *error)
{
    // XML: a line feed inside a value is text of the value.
    return LineListFile::save(path, lines, error, LineListFile::LineBreaks::Kept);
}

bool ToolsConfig::read(const QString &path, ToolsRequest *request, QString *error)
{
    ToolsRequest out;
    QString modeText;
    bool haveMode = false;
    const auto onText = [&](const QString &element, const QString &text) {
        if (element == QLatin1String("data/TipoElaborazione")) {
            modeText = text.trimmed();
            haveMode = true;
        } else if (element == QLatin1String("data/FileIndd")) {
            out.fileIndd = text;
        }
    };
    if (!XmlInput::readFile(path, {}, onText, error))
        return false;
    bool ok = false;
    out.mode = modeText.toInt(&ok);
    if (!haveMode || !ok) {
        if (error)
            *error = BridgeFiles::toolsConfigName()
                     + QStringLiteral(": TipoElaborazione \"%1\" is not a number").arg(modeText);
        return false;
    }
    if (request)
        *request = out;
    return true;
}
