#include "Shell.h"

#include "SystemReason.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Why a program did not start: Qt words it "execve: " and the system's reason,
// which is told in the interface's language.
QString StartFailureText(const QString &qtReason)
{
    const qsizetype colon = qtReason.lastIndexOf(QLatin1String(": "));
    if (const int e = ErrnoOfQtReason(colon < 0 ? qtReason : qtReason.mid(colon + 2)))
        return SystemErrorText(e);
    return qtReason;
}

} // namespace

namespace Shell {

namespace {

// Runs program to its end. With keepWaiting, pending events run while it works and
// the wait stops (the program is ended) once keepWaiting answers false.
int runProcess(const QString &program, const QStringList &arguments, const std::function<bool()> &keepWaiting,
               QString *errorOutput = nullptr)
{
    QProcess process;
    // The error channel is kept when the caller wants it, and passed on as well.
    process.setProcessChannelMode(errorOutput ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    const auto collect = [&process, errorOutput] {
        if (!errorOutput)
            return;
        const QByteArray bytes = process.readAllStandardError();
        if (bytes.isEmpty())
            return;
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        *errorOutput += QString::fromLocal8Bit(bytes);
    };
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        if (errorOutput)
            *errorOutput = program + QLatin1String(": ") + StartFailureText(process.errorString());
        return -1;
    }
    if (keepWaiting) {
        while (!process.waitForFinished(20)) {
            if (process.state() == QProcess::NotRunning)
                break;
            collect();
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
    collect();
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

int osascript(const QString &scriptPath, const std::function<bool()> &keepWaiting, QString *errorOutput)
{
    if (errorOutput)
        errorOutput->clear();
    QString program = QStandardPaths::findExecutable(QStringLiteral("osascript"));
    if (program.isEmpty())
        program = QStringLiteral("osascript");
    if (runner())
        return runner()(program, {scriptPath});
    return runProcess(program, {scriptPath}, keepWaiting, errorOutput);
}

} // namespace Shell
