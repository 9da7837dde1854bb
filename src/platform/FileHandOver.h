#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// Files the operating system hands to the program. On macOS they arrive as file-open
// events; on Linux a second launch with a file argument passes the file to the
// instance already running and ends, and one without asks it to come to the front
// (as macOS brings a running program forward when it is started again).
class FileHandOver : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<void(const QString &fileName)>;

    explicit FileHandOver(QObject *parent = nullptr);
    ~FileHandOver() override;

    // Starts listening for files from later launches (and file-open events);
    // showRequest, when given, answers a launch without a file.
    void install(Receiver receiver, std::function<void()> showRequest = {});
    // Hands fileName to a running instance; false when none answered. An empty name
    // asks the instance to come to the front.
    static bool handToRunningInstance(const QString &fileName);
    // The channel name: one per user home, so separate users (and tests) never meet.
    static QString channelName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readConnection();

    Receiver m_receiver;
    std::function<void()> m_showRequest;
    std::unique_ptr<QLocalServer> m_server;
};
