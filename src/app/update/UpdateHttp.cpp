#include "UpdateHttp.h"

#include "ProgramText.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

UpdateHttp::UpdateHttp(const QString &userAgent, QObject *parent)
    : QObject(parent)
    , m_manager(std::make_unique<QNetworkAccessManager>())
    , m_userAgent(userAgent)
{ }

UpdateHttp::~UpdateHttp() = default;

bool UpdateHttp::fetch(const QUrl &url, qint64 maxBytes, QByteArray *body, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!get(url, &buffer, maxBytes, error))
        return false;
    *body = buffer.data();
    return true;
}

bool UpdateHttp::download(const QUrl &url, QIODevice *target, qint64 maxBytes, QString *error)
{
    return get(url, target, maxBytes, error);
}

bool UpdateHttp::get(const QUrl &url, QIODevice *target, qint64 maxBytes, QString *error)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // The bytes as sent, so that what arrives can be held against the announced length.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = m_manager->get(request);
    const std::unique_ptr<QNetworkReply> owner(reply);
    QString failure;
    qint64 received = 0;
    auto statusOk = [reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status < 300;
    };
    auto contentLength = [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : qint64(-1);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [&] {
        // An error page is not waited for.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
            reply->abort();
        } else if (statusOk() && contentLength() > maxBytes) {
            failure = ProgramText(ProgramTextId::UpdateAnnouncedTooMuch).arg(contentLength()).arg(maxBytes);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        if (!failure.isEmpty() || !statusOk()) {
            reply->readAll(); // an error page: not kept
            return;
        }
        const QByteArray piece = reply->readAll();
        if (received + piece.size() > maxBytes) {
            failure = ProgramText(ProgramTextId::UpdateSentTooMuch).arg(maxBytes);
            reply->abort();
            return;
        }
        if (target->write(piece) != piece.size()) {
            failure = ProgramText(ProgramTextId::UpdateDataNotWritten).arg(target->errorString());
            reply->abort();
            return;
        }
        received += piece.size();
        Q_EMIT work(
            received, contentLength(), QString::fromLatin1(reply->rawHeader("Transfer-Encoding")).toLower());
    });

    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(reply, nullptr, this, nullptr);

    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!failure.isEmpty())
        return fail(failure);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && !statusOk()) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return fail(ProgramText(ProgramTextId::UpdateHttpError)
                        .arg(status)
                        .arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason));
    }
    const qint64 announced = contentLength();
    const bool endedEarly = announced >= 0 && received < announced;
    if (endedEarly
        && (reply->error() == QNetworkReply::NoError
            || reply->error() == QNetworkReply::RemoteHostClosedError))
        return fail(ProgramText(ProgramTextId::UpdateEndedEarly).arg(received).arg(announced));
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::OperationCanceledError:
        return fail(ProgramText(ProgramTextId::UpdateTimedOut));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
        return fail(ProgramText(ProgramTextId::UpdateUnreachable).arg(reply->errorString()));
    default:
        return fail(ProgramText(ProgramTextId::UpdateTransferFailed).arg(reply->errorString()));
    }
    if (status == 0)
        return fail(ProgramText(ProgramTextId::UpdateNoHttpAnswer));
    return true;
}
