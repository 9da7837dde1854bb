#include "Shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Shell {

namespace {

// Runs program to its end. With keepWaiting, pending events run while it works and
// the wait stops (the program is ended) once keepWaiting answers false.
int runProcess(const QString &program, const QStringList &arguments, const std::function<bool()> &keepWaiting)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    if (keepWaiting) {
        while (!process.waitForFinished(20)) {
            if (process.state() == QProcess::NotRunning)
                break;
            QCoreApplication::processEvents();
            if (!keepWaiting()) {
                process.kill();
                process.waitForFinished(-1);
                return -1;
            }
        }
    } else {
        process.waitForFinished(-1);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The runner a test has set; empty for the real one.
Runner &runner()
{
    static Runner r;
    return r;
}

QString firstOnPath(const QStringList &names)
{
    for (const QString &name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

void setRunner(Runner r)
{
    runner() = std::move(r);
}

void resetRunner()
{
    runner() = nullptr;
}

int run(const QString &program, const QStringList &arguments)
{
    return runner() ? runner()(program, arguments) : runProcess(program, arguments, nullptr);
}

int runKeepingEvents(const QString &program, const QStringList &arguments, const std::function<bool()> &keepWaiting)
{
    return runner() ? runner()(program, arguments) : runProcess(program, arguments, keepWaiting);
}

int open(const QString &target)
{
#ifdef Q_OS_MACOS
    return run(QStringLiteral("open"), {target});
#else
    return run(QStringLiteral("xdg-open"), {target});
#endif
}

int reveal(const QString &path)
{
#ifdef Q_OS_MACOS
    return run(QStringLiteral("open"), {QStringLiteral("-R"), path});
#else
    // Most Linux file managers have no "select this file"; open its folder.
    return run(QStringLiteral("xdg-open"), {QFileInfo(path).absolutePath()});
#endif
}

int say(const QString &text)
{
#ifdef Q_OS_MACOS
    return run(QStringLiteral("say"), {text});
#else
    const QString program = firstOnPath({QStringLiteral("espeak-ng"), QStringLiteral("spd-say")});
    if (program.isEmpty())
        return -1;
    return run(program, {text});
#endif
}

int osascript(const QString &scriptPath, const std::function<bool()> &keepWaiting)
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("osascript"));
    if (program.isEmpty())
        program = QStringLiteral("osascript");
    return keepWaiting ? runKeepingEvents(program, {scriptPath}, keepWaiting) : run(program, {scriptPath});
}

} // namespace Shell
