#pragma once

#include <QStringList>

// The stand-in's "osascript": run with a generated run script it checks the
// "tell application" line (none, or an application it does not know: it fails as
// osascript does, writing nothing), reads the tool script named on the
// "do script POSIX file" line and plays that script. Run with "--standin ..." it
// is the command line that inspects and drives the simulated documents.
namespace StandinLauncher {

// The tool script a file stands for: "QVTag", "QVTagScript", "QNTools",
// "QNToolsScript", or empty when the file is not one of the stand-in's.
QString toolScriptKind(const QString &path);

// Runs with the program's arguments (without the program name); returns the exit code.
int run(const QStringList &arguments);

} // namespace StandinLauncher
