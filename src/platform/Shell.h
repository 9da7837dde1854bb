#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Runs outside programs with an argument list, never through a shell, so a path or
// address with blanks, quotes or shell characters reaches the program as itself.
namespace Shell {

// Replaces the process runner (tests record calls instead of running them).
// The runner returns the program's exit code, or -1 when it could not start.
using Runner = std::function<int(const QString &program, const QStringList &arguments)>;
void setRunner(Runner runner);
void resetRunner();

// Runs program with arguments and waits for it to end; returns its exit code,
// -1 when it could not be started or crashed.
int run(const QString &program, const QStringList &arguments);
// The same, letting the interface's pending events run while the program works.
// When keepWaiting answers false the wait ends at once: the program is ended and
// -1 returned. A runner set by a test is called as run() calls it.
int runKeepingEvents(const QString &program, const QStringList &arguments, const std::function<bool()> &keepWaiting);

// How handing a file, a folder or an address to the desktop ended.
struct HandOver
{
    enum class Outcome {
        Done,
        Missing,   // the file is not there (nothing was handed over), or the opener says so
        NoProgram, // no program on this computer shows that kind of file (or no opener at all)
        Failed,    // the opener ran and failed for a reason of its own
    };
    Outcome outcome = Outcome::Done;
    QString program; // the opener that ran
    int exitCode = 0; // its exit code; -1 when it could not start
    bool done() const { return outcome == Outcome::Done; }
};

// Opens a path or address with the desktop's default program ("open"). A path
// that is not there is not handed over.
HandOver open(const QString &target);
// Shows a file selected in the file manager ("open -R"). A path that is not
// there is not handed over.
HandOver reveal(const QString &path);
// What the user is told of a hand-over that did not succeed, in the interface's
// language: what failed (no program for that kind of file, no file manager, the
// file missing, the opener's failure), then where the file is, its path written
// plainly, or the address. Empty for one that succeeded.
QString handOverMessage(const HandOver &result, const QString &target, bool reveal);
// A path as the user should read it: absolute, with no "." or ".." and no link
// in between (the file's real place, where it is there), in the system's separators.
QString plainPath(const QString &path);
// Whether target is an address ("https://...", "mailto:...") rather than a path.
bool isAddress(const QString &target);
// Speaks a text with the first speech program found ("say").
int say(const QString &text);
// Runs an AppleScript file with the first "osascript" on PATH; with keepWaiting, as
// runKeepingEvents() does. With errorOutput, what osascript writes to its error
// channel is kept there too (the reason it could not run the script); a runner set
// by a test leaves it empty.
int osascript(const QString &scriptPath, const std::function<bool()> &keepWaiting = nullptr,
              QString *errorOutput = nullptr);

} // namespace Shell
