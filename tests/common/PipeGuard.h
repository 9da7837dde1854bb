#pragma once

// A pipe (FIFO) for a test of code that must never open one, watched over so that
// the test fails instead of hanging should the code open it after all: while the
// guard lives, a watcher opens the writing end of the pipe whenever some reader has
// it open and closes it at once, which ends the reader's wait with an end of file.

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class PipeGuard
{
public:
    explicit PipeGuard(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_watcher = std::thread([this] { watch(); });
    }
    ~PipeGuard()
    {
        m_stop = true;
        if (m_watcher.joinable())
            m_watcher.join();
    }
    PipeGuard(const PipeGuard &) = delete;
    PipeGuard &operator=(const PipeGuard &) = delete;

    bool made() const { return m_made; }
    // Whether a reader opened the pipe (and had to be let go).
    bool opened() const { return m_opened; }

private:
    void watch()
    {
        while (!m_stop) {
            // Succeeds only while a reader holds the pipe open.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_opened = true;
                ::close(fd);
            }
            ::usleep(20000);
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_watcher;
};
