#include "Shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Shell {

namespace {

int runProcess(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

Runner &runner()
{
    static Runner r = runProcess;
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
    runner() = runProcess;
}

int run(const QString &program, const QStringList &arguments)
{
    return runner()(program, arguments);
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

int osascript(const QString &scriptPath)
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("osascript"));
    if (program.isEmpty())
        program = QStringLiteral("osascript");
    return run(program, {scriptPath});
}

} // namespace Shell
