#pragma once

// Another reader checks what the program wrote: a script run by the system's
// python3. A machine without python3 or without a module the script imports
// fails the test with the Debian package to install (scripts/deps.sh installs
// every one the tests use); the check is never left out.

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct PythonRun
{
    // Not empty when the check could not be made here: python3 or a module is not
    // installed; names the Debian package that brings it.
    QString missing;
    bool finished = false; // ended by itself (whatever its exit code)
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    bool ok() const { return missing.isEmpty() && finished && exitCode == 0; }
    // Why the run did not succeed: the missing package, else the script's own errors.
    QString failure() const
    {
        if (!missing.isEmpty())
            return missing;
        if (!finished)
            return QStringLiteral("python3 did not finish: ") + QString::fromUtf8(errors);
        return QStringLiteral("python3 ended with code %1: ").arg(exitCode) + QString::fromUtf8(errors);
    }
};

// The Debian package of a Python module the tests import.
inline QString debianPackageOfPythonModule(const QString &module)
{
    if (module == QLatin1String("msoffcrypto"))
        return QStringLiteral("python3-msoffcrypto-tool");
    return QStringLiteral("python3-") + module.toLower();
}

// Runs "python3 -c script arguments..." and waits for its end.
inline PythonRun runPython(const QString &script, const QStringList &arguments, int timeoutMs = 60000)
{
    static const QString hint = QStringLiteral(" (bash scripts/deps.sh installs what the tests need)");
    PythonRun run;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{ QStringLiteral("-c"), script } + arguments);
    if (!python.waitForStarted(timeoutMs)) {
        run.missing = QStringLiteral("/usr/bin/python3 cannot be started: install the Debian package python3")
            + hint;
        return run;
    }
    run.finished = python.waitForFinished(timeoutMs) && python.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        python.kill();
    run.exitCode = run.finished ? python.exitCode() : -1;
    run.output = python.readAllStandardOutput();
    run.errors = python.readAllStandardError();
    static const QRegularExpression notFound(QStringLiteral("No module named '([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = notFound.match(QString::fromUtf8(run.errors));
    if (run.exitCode != 0 && m.hasMatch()) {
        run.missing = QStringLiteral("the Python module %1 is not installed: install the Debian package %2")
                          .arg(m.captured(1), debianPackageOfPythonModule(m.captured(1)))
            + hint;
    }
    return run;
}
