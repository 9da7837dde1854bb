#include "Shell.h"

#include "ProgramText.h"
#include "SystemReason.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

namespace {

#ifdef Q_OS_MACOS
const QString kOpener = QStringLiteral("open");
#else
const QString kOpener = QStringLiteral("xdg-open");
#endif

// What the opener's exit code says. xdg-open ends with 2 for a file that is not
// there, 3 when no program opens it (no desktop entry, no browser for the
// address); macOS's open ends with 1 for both, and the file was found before.
HandOver outcomeOf(int exitCode)
{
    HandOver result;
    result.program = kOpener;
    result.exitCode = exitCode;
    if (exitCode == 0)
        result.outcome = HandOver::Outcome::Done;
    else if (exitCode < 0)
        result.outcome = HandOver::Outcome::NoProgram; // no opener at all
#ifdef Q_OS_MACOS
    else
        result.outcome = HandOver::Outcome::NoProgram;
#else
    else if (exitCode == 2)
        result.outcome = HandOver::Outcome::Missing;
    else if (exitCode == 3)
        result.outcome = HandOver::Outcome::NoProgram;
    else
        result.outcome = HandOver::Outcome::Failed;
#endif
    return result;
}

HandOver missing()
{
    HandOver result;
    result.outcome = HandOver::Outcome::Missing;
    result.program = kOpener;
    return result;
}

} // namespace

HandOver open(const QString &target)
{
    if (!isAddress(target) && !QFileInfo::exists(target))
        return missing();
    return outcomeOf(run(kOpener, {target}));
}

HandOver reveal(const QString &path)
{
    if (!QFileInfo::exists(path))
        return missing();
#ifdef Q_OS_MACOS
    return outcomeOf(run(kOpener, {QStringLiteral("-R"), path}));
#else
    // Most Linux file managers have no "select this file"; open its folder.
    return outcomeOf(run(kOpener, {QFileInfo(path).absolutePath()}));
#endif
}

bool isAddress(const QString &target)
{
    // A scheme of two letters or more, then a colon ("C:" is a drive).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return !target.startsWith(u'/') && scheme.match(target).hasMatch();
}

QString plainPath(const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return QDir::toNativeSeparators(real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real);
}

QString handOverMessage(const HandOver &result, const QString &target, bool reveal)
{
    using enum HandOver::Outcome;
    if (result.outcome == Done)
        return {};
    const bool address = isAddress(target);
    const QString where = address ? ProgramText(ProgramTextId::HandOverAddressIs, target)
                                  : ProgramText(ProgramTextId::HandOverFileAt, plainPath(target));
    QString failure;
    switch (result.outcome) {
    case Missing:
        return ProgramText(ProgramTextId::HandOverFileMissing, plainPath(target));
    case NoProgram:
        if (reveal) {
            failure = ProgramText(ProgramTextId::HandOverNoFileManager);
        } else if (address) {
            failure = ProgramText(ProgramTextId::HandOverNoBrowser);
        } else {
            const QString suffix = QFileInfo(target).suffix();
            failure = suffix.isEmpty() || QFileInfo(target).isDir()
                ? ProgramText(ProgramTextId::HandOverNoProgramForFile)
                : ProgramText(ProgramTextId::HandOverNoProgramForType, u'.' + suffix.toLower());
        }
        break;
    case Failed:
        failure = ProgramText(ProgramTextId::HandOverOpenerFailed, result.program, result.exitCode);
        break;
    case Done:
        break;
    }
    return failure + QStringLiteral("\n\n") + where;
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
