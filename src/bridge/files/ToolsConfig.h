#pragma once

#include <QString>
#include <QStringList>

// What the tools script is asked to do.
struct ToolsRequest
{
    int mode = -1;      // 1 open a document, 0 report the version
    QString fileIndd;   // the document to open (mode 1)
};

// The tools script's parameter file "QNTools_config.xml".
class ToolsConfig
{
public:
    enum Mode { ReportVersion = 0, OpenDocument = 1 };

    // The six lines that open the document at documentPath (XML-escaped).
    static QStringList openDocumentLines(const QString &documentPath);
    // The five lines that ask for the script's version.
    static QStringList versionLines();
    // Writes the lines atomically (UTF-8 + BOM, LF).
    static bool save(const QString &path, const QStringList &lines, QString *error = nullptr);

    // Reads a request back; refuses malformed XML, a document type declaration,
    // a missing or non-numeric mode.
    static bool read(const QString &path, ToolsRequest *request, QString *error = nullptr);
};
