#pragma once

// The stand-in layout program for the GUI tests: the bundle's "osascript" first on
// PATH, its simulated documents and the installed versions in a test's own folder.

#include <QDir>
#include <QFile>
#include <QString>

// The bundle's MacOS folder, where the stand-in "osascript" is built.
inline QString bundleMacOS()
{
    return QString::fromLocal8Bit(qgetenv("QUINDRO_BUNDLE_MACOS"));
}

// Puts the bundle's MacOS folder first on PATH; false when the stand-in is not built.
inline bool putStandinOnPath()
{
    if (!QFile::exists(bundleMacOS() + QStringLiteral("/osascript")))
        return false;
    qputenv("PATH", (bundleMacOS() + QLatin1Char(':') + QString::fromLocal8Bit(qgetenv("PATH"))).toLocal8Bit());
    return true;
}

// HOME, the folder the version detection scans and the stand-in's documents, all in dir.
inline void useTestFolders(const QString &dir)
{
    qputenv("HOME", dir.toLocal8Bit());
    qputenv("QUINDRO_APPLICATIONS_ROOT", QDir(dir).filePath(QStringLiteral("Applications")).toLocal8Bit());
    qputenv("QUINDRO_STANDIN_DIR", QDir(dir).filePath(QStringLiteral("standin")).toLocal8Bit());
    qunsetenv("QUINDRO_STANDIN_STATUS");
    qunsetenv("QUINDRO_STANDIN_DELAY_MS");
}
