#include "UpdateHttp.h"

#include "ProgramText.h"
#include "SystemReason.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <utility>

namespace {

// Why the transfer failed: Qt's sentence (with the host's name) in English, the
// program's own words in Italian, where Qt and the secure-connection library
// speak only English.
QString NetworkErrorText(const QNetworkReply &reply)
{
    if (CurrentProgramTextLanguage() == ProgramTextLanguage::English)
        return reply.errorString();
    using enum ProgramTextId;
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return ProgramText(NetworkConnectionRefused);
    case QNetworkReply::RemoteHostClosedError:
        return ProgramText(NetworkConnectionClosed);
    case QNetworkReply::HostNotFoundError:
        return ProgramText(NetworkHostNotFound);
    case QNetworkReply::TimeoutError:
        return ProgramText(NetworkTimedOut);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return ProgramText(NetworkUnavailable);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return ProgramText(NetworkProxyFailed);
    case QNetworkReply::SslHandshakeFailedError:
        return ProgramText(NetworkSecureConnectionFailed);
    default:
        return ProgramText(NetworkOtherError, int(reply.error()));
    }
}

} // namespace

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

void UpdateHttp::stop(const QString &why)
{
    if (!m_reply || m_reply->isFinished())
        return;
    if (m_failure.isEmpty())
        m_failure = why;
    m_reply->abort();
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
    m_reply = reply;
    m_failure.clear();
    const auto ended = qScopeGuard([this] { m_reply = nullptr; });
    QString &failure = m_failure;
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
            failure = ProgramText(ProgramTextId::UpdateAnnouncedTooMuch, contentLength(), maxBytes);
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
            failure = ProgramText(ProgramTextId::UpdateSentTooMuch, maxBytes);
            reply->abort();
            return;
        }
        if (target->write(piece) != piece.size()) {
            failure
                = ProgramText(ProgramTextId::UpdateDataNotWritten, DeviceErrorText(target->errorString()));
            reply->abort();
            return;
        }
        received += piece.size();
        Q_EMIT work(
            received, contentLength(), QString::fromLatin1(reply->rawHeader("Transfer-Encoding")).toLower());
    });

    // The whole request within its deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        stop(ProgramText(ProgramTextId::UpdateNoAnswerWithin, QString::number(m_deadlineMs / 1000.0)));
    });
    // The bytes received over the last rate window, sampled 30 times per window: the
    // oldest sample still inside the window against the newest.
    QTimer rate;
    QElapsedTimer clock;
    std::deque<std::pair<qint64, qint64>> samples; // (milliseconds since the start, bytes)
    connect(&rate, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        samples.emplace_back(now, received);
        while (samples.size() > 1 && now - samples[1].first >= m_rateWindowMs)
            samples.pop_front();
        const auto [since, before] = samples.front();
        const qint64 span = now - since;
        if (span < m_rateWindowMs || (received - before) * 1000 >= m_minBytesPerSecond * span)
            return;
        stop(ProgramText(ProgramTextId::UpdateTooSlow, received - before,
            QString::number(span / 1000.0, 'g', 3), m_minBytesPerSecond));
    });
    if (!reply->isFinished()) {
        if (m_deadlineMs > 0)
            deadline.start(m_deadlineMs);
        if (m_minBytesPerSecond > 0 && m_rateWindowMs > 0) {
            clock.start();
            samples.emplace_back(0, 0);
            rate.start(std::max(1, m_rateWindowMs / 30));
        }
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(m_userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    deadline.stop();
    rate.stop();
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
        return fail(ProgramText(ProgramTextId::UpdateHttpError, status,
            reason.isEmpty() ? QString() : QLatin1Char(' ') + reason));
    }
    const qint64 announced = contentLength();
    const bool endedEarly = announced >= 0 && received < announced;
    if (endedEarly
        && (reply->error() == QNetworkReply::NoError
            || reply->error() == QNetworkReply::RemoteHostClosedError))
        return fail(ProgramText(ProgramTextId::UpdateEndedEarly, received, announced));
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
        return fail(ProgramText(ProgramTextId::UpdateUnreachable, NetworkErrorText(*reply)));
    default:
        return fail(ProgramText(ProgramTextId::UpdateTransferFailed, NetworkErrorText(*reply)));
    }
    if (status == 0)
        return fail(ProgramText(ProgramTextId::UpdateNoHttpAnswer));
    return true;
}
