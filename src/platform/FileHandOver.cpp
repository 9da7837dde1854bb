#include "FileHandOver.h"

#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kTimeoutMs = 2000;
constexpr qint64 kMaxMessage = 64 * 1024;
} // namespace

FileHandOver::FileHandOver(QObject *parent)
    : QObject(parent)
{
}

FileHandOver::~FileHandOver()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

QString FileHandOver::channelName()
{
    const QByteArray home = PlatformPaths::homePath().toUtf8();
    return QStringLiteral("quindro-")
        + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16));
}

void FileHandOver::install(Receiver receiver, std::function<void()> showRequest)
{
    m_receiver = std::move(receiver);
    m_showRequest = std::move(showRequest);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Another instance that answers keeps the channel (listening would silently take
    // its name over); one left behind by an instance that crashed is replaced.
    QLocalSocket probe;
    probe.connectToServer(channelName());
    if (probe.waitForConnected(kTimeoutMs / 4)) {
        probe.disconnectFromServer();
        return;
    }
    m_server = std::make_unique<QLocalServer>();
    // Only this user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(channelName());
    m_server->listen(channelName());
    connect(m_server.get(), &QLocalServer::newConnection, this, &FileHandOver::readConnection);
}

void FileHandOver::readConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readName = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessage)
                    socket->abort();
                return;
            }
            const QString fileName = QString::fromUtf8(socket->readLine(kMaxMessage)).trimmed();
            socket->write("OK\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!fileName.isEmpty() && m_receiver)
                m_receiver(fileName);
            else if (fileName.isEmpty() && m_showRequest)
                m_showRequest();
        };
        connect(socket, &QLocalSocket::readyRead, this, readName);
        // The line may have arrived before the connection was taken.
        readName();
    }
}

bool FileHandOver::handToRunningInstance(const QString &fileName)
{
    QLocalSocket socket;
    socket.connectToServer(channelName());
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(fileName.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    if (!socket.waitForReadyRead(kTimeoutMs))
        return false;
    return socket.readLine(16).startsWith("OK");
}

bool FileHandOver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FileOpen && m_receiver) {
        m_receiver(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
