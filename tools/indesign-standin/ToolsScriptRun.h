#pragma once

#include <QString>

class QTextStream;

// One run of the stand-in tools script: reads "QNTools_config.xml" beside the
// script; mode 1 opens the document named in FileIndd in the simulated layout
// program and makes it the active one, mode 0 reports the script's version. A
// report, and every failure, is shown as the layout program's alert (kept with the
// simulated documents) and printed.
class ToolsScriptRun
{
public:
    explicit ToolsScriptRun(const QString &scriptFolder);
    // The version text that mode 0 prints.
    static QString versionText();
    // Returns the exit code; a failure (unreadable parameters, a document that
    // does not exist, an unknown mode) goes to err with a non-zero code.
    int run(QTextStream &out, QTextStream &err);

private:
    QString m_scriptFolder;
};
