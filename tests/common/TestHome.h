#pragma once

// A home folder of the test's own for the GUI tests, with one installed layout program
// so that the splash's detection has nothing to report.

#include <QDir>
#include <QString>

inline void useTestHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    const QString apps = home + QStringLiteral("/Applications");
    QDir().mkpath(apps + QStringLiteral("/Adobe InDesign 2021/Adobe InDesign 2021.app"));
    qputenv("QUINDRO_APPLICATIONS_ROOT", apps.toLocal8Bit());
}
