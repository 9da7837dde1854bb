#pragma once

#include <QString>

// The commands that show a file in the desktop's file manager are named after the
// macOS Finder in every language. Where the program runs on another system the file
// manager is named instead: DesktopText gives the interface text of slot as it is on
// macOS, and there elsewhere the same command with the file manager's name, in the
// language the slot's text is in.
QString DesktopText(int slot);

// The text of the command on a system without the Finder, for the text it has on
// macOS; any other text as it is.
QString WithoutFinder(const QString &text);
