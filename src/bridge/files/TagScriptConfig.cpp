#include "TagScriptConfig.h"

#include "BridgeFiles.h"
#include "BridgeText.h"
#include "LineListFile.h"
#include "Universal.h"
#include "XmlInput.h"

QStringList TagScriptConfig::lines(const QString &workPath)
{
    const QString folder = BridgeText::xmlEscape(NotSlash(workPath));
    const QString tagList = BridgeText::xmlEscape(workPath + BridgeFiles::tagListName());
    return {
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QStringLiteral("<data>"),
        QStringLiteral(" <docParameter>"),
        QStringLiteral("  <return>$</return>"),
        QStringLiteral("  <tab>#</tab>"),
        QStringLiteral("  <openBracket>[</openBracket>"),
        QStringLiteral("  <closedBracket>]</closedBracket>"),
        QStringLiteral("  <styleSeparator>:</styleSeparator>"),
        QStringLiteral("  <FileName>|</FileName>"),
        QStringLiteral("  <markertag>marker</markertag>"),
        QStringLiteral("  <imageTag>img</imageTag>"),
        QStringLiteral("  <charStyleTag>CS</charStyleTag>"),
        QStringLiteral("  <logLevel>0</logLevel>"),
        QStringLiteral("  <errorlabel>Nessun dato</errorlabel>"),
        QLatin1String("  <datainPath>") + folder + QLatin1String("</datainPath>"),
        QLatin1String("  <inlinePath>") + folder + QLatin1String("</inlinePath>"),
        QLatin1String("  <tagListPath>") + tagList + QLatin1String("</tagListPath>"),
        QStringLiteral("  <outputLineFeed>Windows</outputLineFeed>"),
        QStringLiteral("  <outputEncoding>UTF-8</outputEncoding>"),
        QStringLiteral(" </docParameter>"),
        QStringLiteral(" <messages>"),
        QStringLiteral("  <message id=\"999\" value=\"-\" type=\"0\"/>"),
        QStringLiteral(" </messages>"),
        QStringLiteral("</data>"),
    };
}

bool TagScriptConfig::save(const QString &path, const QStringList &lines, QString *error)
{
    // XML: a line feed inside a value is text of the value.
    return LineListFile::save(path, lines, error, LineListFile::LineBreaks::Kept);
}

bool TagScriptConfig::read(const QString &path, TagScriptSettings *settings, QString *error)
{
    TagScriptSettings out;
    bool haveData = false;
    const auto onText = [&](const QString &element, const QString &text) {
        if (element == QLatin1String("data/docParameter/datainPath")) {
            out.datainPath = text;
            haveData = true;
        } else if (element == QLatin1String("data/docParameter/tagListPath")) {
            out.tagListPath = text;
        }
    };
    if (!XmlInput::readFile(path, {}, onText, error))
        return false;
    if (!haveData || out.datainPath.isEmpty()) {
        if (error)
            *error = BridgeFiles::tagConfigName() + QLatin1String(": no datainPath");
        return false;
    }
    if (out.tagListPath.isEmpty())
        out.tagListPath = Slash(out.datainPath) + BridgeFiles::tagListName();
    if (settings)
        *settings = out;
    return true;
}
