#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// What reading a picture file gave.
struct PictureAnswer
{
    enum class State { Picture, Missing, Unreadable };
    State state = State::Missing;
    QString path;
    QImage image;     // the picture, fitted into the bound asked for
    QSize sourceSize; // the picture's own size, upright; invalid when unknown
    QString error;    // why an unreadable file could not be read
};
Q_DECLARE_METATYPE(PictureAnswer)

// Reads picture files for the preview on a thread of its own, so the window never
// waits for a large file. A picture is decoded at the size it will be shown (the
// reader's scaled decoding), not at full size. Only the latest request matters: a
// request replaces any request that has not started yet, and the answer of one
// that was running when it was replaced is dropped.
class PictureDecoder : public QObject
{
    Q_OBJECT

public:
    explicit PictureDecoder(QObject *parent = nullptr);
    ~PictureDecoder() override;

    // Reads path, decoded no larger than bound with its proportions kept (an
    // invalid bound reads it at full size). Returns the ticket its answer carries.
    quint64 Request(const QString &path, const QSize &bound);
    // Drops the waiting request and the answer of the running one.
    void Cancel();
    // The ticket of the latest request; 0 before the first.
    quint64 Ticket() const { return m_ticket.load(); }
    // Requests read so far (those replaced before they started are not counted).
    int Decoded() const { return m_decoded.load(); }

    // The work of one request, on the calling thread.
    static PictureAnswer Decode(const QString &path, const QSize &bound);

Q_SIGNALS:
    // The answer to the latest request, on the thread the decoder lives in.
    void Answered(quint64 ticket, const PictureAnswer &answer);

private:
    struct Job
    {
        quint64 ticket = 0;
        QString path;
        QSize bound;
    };
    void Work();

    std::atomic<quint64> m_ticket{0};
    std::atomic<int> m_decoded{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_waiting; // guarded by m_mutex
    bool m_stop = false;          // guarded by m_mutex
    std::thread m_thread;
};
