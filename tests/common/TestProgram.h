#pragma once

// Starting the program's forms for a GUI test, as at start-up, in a folder of the
// test's own: HOME and the applications root there (with one InDesign version
// installed), the workspace fixtures copied in, the main window shown.

#include "GuiTest.h"
#include "Program.h"
#include "QNMessage.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "Vars.h"

#include <QDir>
#include <QTest>

// False when a step failed.
inline bool startTestProgram(const QString &dir)
{
    qputenv("HOME", dir.toLocal8Bit());
    qputenv("QUINDRO_APPLICATIONS_ROOT", (dir + QStringLiteral("/Applications")).toLocal8Bit());
    QDir().mkpath(dir + QStringLiteral("/Applications/Adobe InDesign 2021/Adobe InDesign 2021.app"));
    prepareGuiTest();
    if (!copyWorkspaceFixtures(dir))
        return false;
    SetExecutableFolder(dir + QStringLiteral("/Quindro.app/Contents/MacOS"));
    if (!CreateForms({QStringLiteral("Quindro")}))
        return false;
    QNMain->show();
    if (!QTest::qWaitForWindowExposed(QNMain))
        return false;
    TestHooks::shownMessages().clear();
    return true;
}
