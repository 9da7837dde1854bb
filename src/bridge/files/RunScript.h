#pragma once

#include <QString>
#include <QStringList>

// What a generated run script asks for.
struct RunScriptInfo
{
    QString applicationName; // from the "tell application" line
    QString scriptPath;      // from the "do script POSIX file" line
};

// The AppleScript that makes the layout program run a tool script: "qv_run.scpt"
// for the tag script, "qn_run.scpt" for the tools script. Four lines:
//
//     #!/bin/bash
//     tell application "Adobe InDesign 2021"
//     <tab>do script POSIX file "<WorkPath>QVTag.jsxbin" language javascript undo mode entire script
//     end tell
//
// The "tell application" line is left out for a version key outside the table.
// The path is escaped for the string literal (backslash, quotation mark, line
// breaks), so no folder name can change what the script does.
class RunScript
{
public:
    // The lines for the version key, the work folder (with its trailing "/") and
    // the tool script's file name (BridgeFiles::tagScriptName() or toolsScriptName()).
    static QStringList lines(const QString &versionKey, const QString &workPath,
                             const QString &toolScriptName);
    // Writes the lines atomically (UTF-8 + BOM, LF).
    static bool save(const QString &path, const QStringList &lines, QString *error = nullptr);

    // Reads a run script. False with *error when it has no "tell application" line
    // or no "do script POSIX file" line, or a literal is not closed.
    static bool read(const QString &path, RunScriptInfo *info, QString *error = nullptr);
    static bool parse(const QStringList &lines, RunScriptInfo *info, QString *error = nullptr);
};
