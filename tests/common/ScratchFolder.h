#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

// A folder whose writes a test can refuse, whoever runs the test. A user's
// permissions stop nothing for root (as CI runs), so as root the folder is a small
// file system of its own, remounted read-only on request; as anyone else the
// folder's permissions refuse the writes.
class ScratchFolder
{
public:
    ScratchFolder()
        : m_path(m_dir.filePath(QStringLiteral("books")))
    {
        if (!m_dir.isValid() || !QDir().mkpath(m_path)) {
            m_problem = QStringLiteral("the folder %1 cannot be made").arg(m_path);
            return;
        }
        if (!asRoot())
            return;
        m_mounted = mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=4m"), QStringLiteral("tmpfs"), m_path });
    }
    ~ScratchFolder()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_path });
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    static bool asRoot() { return ::geteuid() == 0; }
    // False when the folder could not be made (as root: the file system mounted);
    // problem() then says why.
    bool ready() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    // As root, the whole file system refuses writes (or takes them again).
    bool setReadOnly(bool readOnly)
    {
        return m_mounted
            && mount({ QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                m_path });
    }
    // The folder refuses to have files made, replaced or removed in it (or allows
    // it again): as root its file system is read-only, else the folder is.
    bool refuseWrites(bool refuse)
    {
        if (asRoot())
            return setReadOnly(refuse);
        return QFile::setPermissions(m_path,
            refuse ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    bool mount(const QStringList &arguments)
    {
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"), arguments);
        if (!mount.waitForStarted(30000)) {
            m_problem = QStringLiteral("mount cannot be started: install the Debian package mount "
                                       "(bash scripts/deps.sh installs what the tests need)");
            return false;
        }
        if (mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0)
            return true;
        m_problem = QStringLiteral("as root, a folder that refuses writes is a file system of the test's own, "
                                   "and this machine refuses to mount one (run the tests as another user, or "
                                   "with the right to mount): ")
            + QString::fromLocal8Bit(mount.readAll()).trimmed();
        return false;
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    QString m_problem;
};
