#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

// A folder whose writes a test can refuse. A user's permissions stop nothing for
// root, so as root the folder is a small file system of its own, remounted
// read-only on request; as anyone else the test changes permissions itself.
class ScratchFolder
{
public:
    ScratchFolder()
        : m_path(m_dir.filePath(QStringLiteral("books")))
    {
        if (!m_dir.isValid() || !QDir().mkpath(m_path))
            return;
        if (!asRoot()) {
            m_ready = true;
            return;
        }
        m_mounted = mount({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
            QStringLiteral("size=4m"), QStringLiteral("tmpfs"), m_path });
        m_ready = m_mounted;
    }
    ~ScratchFolder()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { m_path });
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    static bool asRoot() { return ::geteuid() == 0; }
    // False when the folder could not be made (as root: the file system mounted).
    bool ready() const { return m_ready; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    // As root, the whole file system refuses writes (or takes them again).
    bool setReadOnly(bool readOnly)
    {
        return m_mounted
            && mount({ QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                m_path });
    }

private:
    static bool mount(const QStringList &arguments)
    {
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    bool m_ready = false;
};
