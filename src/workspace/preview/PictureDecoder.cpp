#include "PictureDecoder.h"

#include "ReadFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Larger files are read from the disk as they are decoded.
constexpr qint64 InMemoryLimit = qint64(64) * 1024 * 1024;

} // namespace

PictureDecoder::PictureDecoder(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<PictureAnswer>();
}

PictureDecoder::~PictureDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_waiting.reset();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

quint64 PictureDecoder::Request(const QString &path, const QSize &bound)
{
    const quint64 ticket = ++m_ticket;
    {
        std::lock_guard lock(m_mutex);
        m_waiting = Job{ticket, path, bound};
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Work(); });
    }
    m_wake.notify_one();
    return ticket;
}

void PictureDecoder::Cancel()
{
    ++m_ticket;
    std::lock_guard lock(m_mutex);
    m_waiting.reset();
}

void PictureDecoder::Work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_waiting.has_value(); });
            if (m_stop)
                return;
            job = std::move(*m_waiting);
            m_waiting.reset();
        }
        if (job.ticket != m_ticket.load())
            continue;
        ++m_decoded;
        PictureAnswer answer = Decode(job.path, job.bound);
        // Delivered on the decoder's own thread, and only while still the latest.
        QMetaObject::invokeMethod(
            this,
            [this, ticket = job.ticket, answer = std::move(answer)] {
                if (ticket == m_ticket.load())
                    Q_EMIT Answered(ticket, answer);
            },
            Qt::QueuedConnection);
    }
}

PictureAnswer PictureDecoder::Decode(const QString &path, const QSize &bound)
{
    PictureAnswer answer;
    answer.path = path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        answer.state = PictureAnswer::State::Missing;
        return answer;
    }
    // Opened only as the file it was a moment ago: a pipe put in its place would
    // keep the reading thread waiting for ever.
    QFile file;
    if (QString why; !ReadFile::open(file, path, &why)) {
        answer.state = PictureAnswer::State::Unreadable;
        answer.error = why;
        return answer;
    }
    // The file is read from memory: the JPEG reader skips a damaged segment two bytes
    // per file read, which takes tens of milliseconds on a file but nothing in memory.
    QBuffer buffer;
    QIODevice *device = &file;
    if (file.size() <= InMemoryLimit) {
        buffer.setData(file.readAll());
        buffer.open(QIODevice::ReadOnly);
        device = &buffer;
    }
    // The content decides the format; the name's suffix only where the content does
    // not tell (formats without a signature).
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        device->seek(0);
        reader.setDecideFormatFromContent(false);
        reader.setFormat(QFileInfo(path).suffix().toLower().toLatin1());
    }
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        answer.sourceSize = upright;
        if (bound.isValid() && (upright.width() > bound.width() || upright.height() > bound.height())) {
            const QSize fit = upright.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            reader.setScaledSize(turned ? fit.transposed() : fit);
        }
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        answer.state = PictureAnswer::State::Unreadable;
        answer.error = reader.errorString();
        return answer;
    }
    if (!stored.isValid()) {
        // A format that tells its size only by decoding: fitted afterwards.
        answer.sourceSize = image.size();
        if (bound.isValid() && (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    answer.state = PictureAnswer::State::Picture;
    answer.image = std::move(image);
    return answer;
}
