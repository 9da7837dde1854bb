#pragma once

// The whole program as the GUI tests run it: settings, applications root and fixture
// workbooks in a folder of the test's own.

#include "Clock.h"
#include "Program.h"
#include "QNMessage.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProject.h"
#include "Vars.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Starts the program in dir: HOME there, InDesign 2021 installed under its applications
// root, the clock sped up, every box without a queued answer answered OK, the fixture
// workbooks copied, the forms created and the main window shown. False when a step
// failed.
inline bool startTestProgram(const QTemporaryDir &dir)
{
    qputenv("HOME", dir.path().toLocal8Bit());
    qputenv("QUINDRO_APPLICATIONS_ROOT", dir.filePath(QStringLiteral("Applications")).toLocal8Bit());
    QDir().mkpath(dir.filePath(QStringLiteral("Applications/Adobe InDesign 2021/Adobe InDesign 2021.app")));
    Clock::setScale(1000);
    TestHooks::clear();
    TestHooks::setAutoAnswer(ansOk);
    InitVars();
    if (!copyWorkspaceFixtures(dir.path()))
        return false;
    SetExecutableFolder(dir.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    if (!CreateForms({ QStringLiteral("Quindro") }))
        return false;
    QNMain->show();
    if (!QTest::qWaitForWindowExposed(QNMain))
        return false;
    TestHooks::shownMessages().clear();
    return true;
}

// Ends what startTestProgram started.
inline void stopTestProgram()
{
    DestroyForms();
    TestHooks::clear();
}
