#pragma once

// A small HTTP server on 127.0.0.1 for the update tests. It answers each path with
// the response set for it and sends a body in pieces: the first with the headers,
// each further one when sendNext() is called. A test calls sendNext() from the
// client's progress, so every piece arrives on its own whatever the machine's load.
// A response with a drip interval sends its pieces by itself instead, one each
// interval at the most (a slow service: never faster, slower on a loaded machine).

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class UpdateTestServer : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Length, Chunked, Truncated };
    struct Response
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Length;
        int pieces = 1;
        int dripMs = 0;
    };
    struct Request
    {
        QString path;
        QUrlQuery query;
        QByteArray userAgent;
    };

    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    void route(const QString &path, const Response &response) { m_routes.insert(path, response); }

    QList<Request> requests;
    // Called when a request has arrived, before anything of the answer is sent.
    std::function<void(const Request &)> onRequest;

    // Sends the next piece of the body being sent; nothing when none is left.
    void sendNext()
    {
        if (!m_socket || m_next >= m_pieces.size()) {
            m_drip.stop();
            return;
        }
        const QByteArray &piece = m_pieces[m_next++];
        if (m_current.mode == Mode::Chunked)
            m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            m_socket->write(piece);
        if (m_next == m_pieces.size()) {
            if (m_current.mode == Mode::Chunked)
                m_socket->write("0\r\n\r\n");
            m_socket->flush();
            m_socket->disconnectFromHost();
        }
    }

    UpdateTestServer()
    {
        connect(&m_drip, &QTimer::timeout, this, &UpdateTestServer::sendNext);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            }
        });
    }

private:
    void readRequest(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QUrl url(QString::fromLatin1(first.value(1)));
        Request request;
        request.path = url.path();
        request.query = QUrlQuery(url);
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                request.userAgent = line.mid(11).trimmed();
        }
        requests.append(request);
        if (onRequest)
            onRequest(request);
        if (!m_routes.contains(request.path)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        m_current = m_routes.value(request.path);
        m_socket = socket;
        m_pieces.clear();
        m_next = 0;
        const QByteArray &body = m_current.body;
        const qsizetype size
            = qMax<qsizetype>(1, (body.size() + m_current.pieces - 1) / qMax(1, m_current.pieces));
        for (qsizetype at = 0; at < body.size(); at += size)
            m_pieces.append(body.mid(at, size));
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_current.status) + " "
            + (m_current.status == 200 ? "OK" : "Failed")
            + "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
        if (m_current.mode == Mode::Chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (m_current.mode == Mode::Truncated)
            head += "Content-Length: " + QByteArray::number(body.size() + 1000) + "\r\n";
        else
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        socket->write(head + "\r\n");
        if (m_pieces.isEmpty()) {
            if (m_current.mode == Mode::Chunked)
                socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        sendNext();
        if (m_current.dripMs > 0)
            m_drip.start(m_current.dripMs);
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QPointer<QTcpSocket> m_socket;
    Response m_current;
    QList<QByteArray> m_pieces;
    qsizetype m_next = 0;
    QTimer m_drip;
};
