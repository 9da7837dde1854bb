#include "ProgramInstance.h"

#include "FileHandOver.h"
#include "ProgramText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QThread>

ProgramInstance::ProgramInstance(const QString &workFolder)
    : m_folder(workFolder)
{
}

ProgramInstance::~ProgramInstance() = default;

QString ProgramInstance::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("Quindro.lock"));
}

ProgramInstance::Start ProgramInstance::start(const QString &fileName, int waitMs)
{
    // A copy that answers takes the file whatever the lock says.
    if (!fileName.isEmpty() && FileHandOver::handToRunningInstance(fileName))
        return Start::HandedOver;
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock is never given up for its age: only one whose copy has ended is taken
    // over (the lock file names the process and the machine).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError)
        return Start::First;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (FileHandOver::handToRunningInstance(fileName))
            return Start::HandedOver;
        // The copy may have ended meanwhile.
        if (m_lock->tryLock(0))
            return Start::First;
        if (deadline.hasExpired())
            return Start::NoAnswer;
        QThread::msleep(100);
    }
}

QString ProgramInstance::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock || !m_lock->getLockInfo(&pid, &host, &application))
        return QDir::toNativeSeparators(lockPath());
    return ProgramText(ProgramTextId::ProgramCopyHolder, pid, host);
}
