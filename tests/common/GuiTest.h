#pragma once

// The common start of a main-window test: quick timers, no queued answers (every
// message box answered OK), the real process runner and fresh shared globals.

#include "Clock.h"
#include "QNMessage.h"
#include "Shell.h"
#include "TestHooks.h"
#include "Vars.h"

inline void prepareGuiTest()
{
    Clock::setScale(1000);
    TestHooks::clear();
    TestHooks::setAutoAnswer(ansOk);
    Shell::resetRunner();
    InitVars();
}
