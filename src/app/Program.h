#pragma once

#include <QStringList>

// The program block: creates the forms in their order, runs the event loop and
// returns the exit code. Tests call it with their own arguments.
int RunProgram(int argc, char **argv);

// Creates the forms (main window first) and runs the main window's creation step.
// Returns false when a command-line option ended the program.
bool CreateForms(const QStringList &arguments);
void DestroyForms();

// The folder of the running executable (with a trailing "/"); tests point it at a
// bundle of their own.
QString ExecutableFolder();
void SetExecutableFolder(const QString &folder);
