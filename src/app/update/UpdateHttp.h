#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// The HTTP client of the update check and download. Each request waits for its end
// in a local event loop that leaves user input for later: the windows keep painting
// and timers run, but nothing the user does starts another command meanwhile.
class UpdateHttp : public QObject
{
    Q_OBJECT

public:
    explicit UpdateHttp(const QString &userAgent, QObject *parent = nullptr);
    ~UpdateHttp() override;

    // A request that moves no byte for this long ends with an error.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // A request that has not ended this long after it began ends with an error, however
    // steadily its bytes come (0: no such limit).
    void setDeadline(int ms) { m_deadlineMs = ms; }
    // A request that receives fewer than bytesPerSecond on average over the last
    // windowMs ends with an error (the first check comes windowMs after the start;
    // 0 bytes: no minimum).
    void setMinimumRate(qint64 bytesPerSecond, int windowMs)
    {
        m_minBytesPerSecond = bytesPerSecond;
        m_rateWindowMs = windowMs;
    }
    // Whether the request's event loop delivers keys and clicks (the caller then
    // decides what they may do); by default they wait until the request has ended.
    void setUserInput(bool on) { m_userInput = on; }
    // Ends the running request; it fails with why. Nothing when none runs.
    void stop(const QString &why);

    // GETs a small text of at most maxBytes into body.
    bool fetch(const QUrl &url, qint64 maxBytes, QByteArray *body, QString *error);
    // GETs url into target as it arrives; refuses more than maxBytes, and a transfer
    // that ends before the announced length has arrived.
    bool download(const QUrl &url, QIODevice *target, qint64 maxBytes, QString *error);

Q_SIGNALS:
    // After each piece received: the bytes so far, the announced length (-1 when none
    // was announced) and the transfer encoding, lower-cased.
    void work(qint64 workCount, qint64 contentLength, const QString &transferEncoding);

private:
    bool get(const QUrl &url, QIODevice *target, qint64 maxBytes, QString *error);

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QString m_userAgent;
    int m_timeoutMs = 30000;
    int m_deadlineMs = 0;
    qint64 m_minBytesPerSecond = 0;
    int m_rateWindowMs = 30000;
    bool m_userInput = false;
    // The request under way and why it was ended early.
    QNetworkReply *m_reply = nullptr;
    QString m_failure;
};
