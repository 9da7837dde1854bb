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

#include <functional>

// How a test starts the program, where it differs from the usual start.
struct TestStart
{
    QStringList arguments{QStringLiteral("Quindro")};
    bool inDesignInstalled = true;
    // Runs once the hooks are reset, before the forms are created (answers queued
    // here serve the start-up).
    std::function<void()> beforeStart;
    // The messages shown during the start are kept for the test to look at.
    bool keepStartMessages = false;
};

// False when a step failed.
inline bool startTestProgram(const QString &dir, const TestStart &how = {})
{
    qputenv("HOME", dir.toLocal8Bit());
    qputenv("QUINDRO_APPLICATIONS_ROOT", (dir + QStringLiteral("/Applications")).toLocal8Bit());
    const QString inDesign = dir + QStringLiteral("/Applications/Adobe InDesign 2021/Adobe InDesign 2021.app");
    if (how.inDesignInstalled)
        QDir().mkpath(inDesign);
    else
        QDir(inDesign).removeRecursively();
    prepareGuiTest();
    if (!copyWorkspaceFixtures(dir))
        return false;
    SetExecutableFolder(dir + QStringLiteral("/Quindro.app/Contents/MacOS"));
    if (how.beforeStart)
        how.beforeStart();
    if (!CreateForms(how.arguments))
        return false;
    QNMain->show();
    if (!QTest::qWaitForWindowExposed(QNMain))
        return false;
    if (!how.keepStartMessages)
        TestHooks::shownMessages().clear();
    return true;
}
