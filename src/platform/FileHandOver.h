#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// Files the operating system hands to the program. On macOS they arrive as file-open
// events; on Linux a second launch with a file argument passes the file to the
// instance already running and ends.
class FileHandOver : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QString &fileName)>;

    explicit FileHandOver(QObject *parent = nullptr);
    ~FileHandOver() override;

    // Starts listening for files from later launches (and file-open events).
    void install(Receiver receiver);
    // Hands fileName to a running instance; false when none answered.
    static bool handToRunningInstance(const QString &fileName);
    // The channel name: one per user home, so separate users (and tests) never meet.
    static QString channelName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readConnection();

    Receiver m_receiver;
    std::unique_ptr<QLocalServer> m_server;
};
