// The update check and download of the main window: the questions, the status line
// and the progress bar. The service, the transfer and the unpacking live in the
// update library.
#include "TQNMain.h"

#include "Clock.h"
#include "Language.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "Shell.h"
#include "UpdateDownload.h"
#include "UpdateHttp.h"
#include "UpdateService.h"
#include "Vars.h"
#include "projects/config/TfrmConfig.h"
#include "ShownText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

QString TQNMain::NewsPageIT = QStringLiteral("https://www.orvel.it/quindro/novita");
QString TQNMain::NewsPageEN = QStringLiteral("https://www.orvel.it/en/quindro/news");

namespace {

// The running program's version numbers, "1.1.0", from its version text.
QString RunningVersion()
{
    return PrgVersionText.section(QLatin1Char(' '), 1, 1);
}

// A failure in the status line: a short summary that fits it, the reason in its tooltip.
void ShowFailure(QLabel *status, const QString &summary, const QString &why)
{
    status->setText(summary);
    status->setToolTip(summary + QStringLiteral(": ") + why);
}

// While the download runs, keys and clicks do nothing but end it: Esc anywhere or a
// click on the Stop key. Every other one is dropped, so no command starts meanwhile.
class DownloadInputGate : public QObject
{
public:
    DownloadInputGate(QWidget *stopKey, std::function<void()> stop)
        : m_stopKey(stopKey)
        , m_stop(std::move(stop))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                m_stop();
            return true;
        case QEvent::Shortcut:
            if (static_cast<QShortcutEvent *>(event)->key() == QKeySequence(Qt::Key_Escape))
                m_stop();
            return true;
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // A click reaches the window first, then the widget under the pointer.
            return watched->isWidgetType() && watched != m_stopKey;
        default:
            return false;
        }
    }

private:
    QWidget *m_stopKey;
    std::function<void()> m_stop;
};

} // namespace

void TQNMain::ConnectUpdate()
{
    connect(&TimerNewVersion, &QTimer::timeout, this, &TQNMain::TimerNewVersionTimer);
    connect(&TimerUpgrade, &QTimer::timeout, this, &TQNMain::TimerUpgradeTimer);
}

void TQNMain::mnuCheckNewVersionClick()
{
    Action_RicercaAggiornamenti(true);
}

void TQNMain::TimerNewVersionTimer()
{
    TimerNewVersion.stop();
    Action_RicercaAggiornamenti(false);
}

void TQNMain::Action_RicercaAggiornamenti(bool Verbose)
{
    // One check (and its download) at a time: the automatic check may come due while
    // one asked for from the menu is waiting for the service.
    if (m_updateRunning)
        return;
    m_updateRunning = true;
    const auto running = qScopeGuard([this] { m_updateRunning = false; });

    // A failure is shown in the status line; from the menu a message says why.
    auto failed = [this, Verbose](const QString &why) {
        ShowFailure(LabelStatus, ProgramText(ProgramTextId::UpdateCheckFailed), why);
        if (Verbose)
            QNMessage(UIText[255], QStringLiteral("<br>") + ShownText::Html(why), mkError, mfCancel);
    };
    UpdateSettings settings;
    QString error;
    if (!UpdateSettings::fromEnvironment(&settings, &error)) {
        failed(error);
        return;
    }
    if (!settings.enabled) {
        // Switched off: the automatic check does nothing at all.
        if (Verbose)
            failed(ProgramText(ProgramTextId::UpdateSwitchedOff));
        return;
    }

    const QString newsPage = frmConfig && frmConfig->rbLanguageIta->isChecked() ? NewsPageIT : NewsPageEN;
    LabelStatus->setToolTip(QString());
    LabelStatus->setText(UIText[348]);
    QCoreApplication::processEvents();

    UpdateHttp http(settings.userAgent);
    // The answer is a few bytes: a service that stalls or sends them slowly does not
    // hold the window long.
    http.setTimeout(10000);
    http.setDeadline(UpdateQueryDeadlineMs);
    QByteArray body;
    UpdateAnswer answer;
    if (!http.fetch(UpdateService::queryUrl(settings, RunningVersion()), UpdateService::kMaxAnswerBytes,
            &body, &error)
        || !UpdateService::parseAnswer(body, &answer, &error)) {
        failed(error);
        return;
    }
    m_updateVersionText = answer.versionText;
    const QString answerText = answer.n > 0 ? UIText[79] + QLatin1Char(' ') + answer.versionText : UIText[80];
    LabelStatus->setText(answerText);

    if (answer.n == 1) {
        if (QNMessage(UIText[255],
                QStringLiteral("<br>") + answerText + QStringLiteral("<br><br>") + UIText[62], mkYesNo, mfYes)
            == ansYes) {
            if (QNMessage(UIText[255], UIText[67] + QStringLiteral("<br><br>") + UIText[62], mkYesNo, mfYes)
                != ansYes)
                return;
            if (ToolBarMain->isEnabled()) {
                QNMessage(UIText[255], QStringLiteral("<br>") + UIText[66], mkInfo, mfCancel);
                return;
            }
            if (!Action_ScaricaAggiornamenti())
                return;
        }
    } else if (answer.n > 1) {
        if (QNMessage(UIText[255],
                QStringLiteral("<br>") + UIText[63] + QLatin1Char(' ') + PrgVersion + QStringLiteral("<br>")
                    + QStringLiteral("<br>") + answerText + QStringLiteral("<br><br>") + UIText[64],
                mkYesNo, mfYes)
            == ansYes)
            OpenOnDesktop(newsPage);
    } else if (Verbose) {
        QNMessage(UIText[255], QStringLiteral("<br>") + UIText[80], mkInfo, mfCancel);
    }
    LabelStatus->setText(UIText[264]);
}

bool TQNMain::Action_ScaricaAggiornamenti()
{
    LabelStatus->setText(UIText[271]);
    QCoreApplication::processEvents();
    const QString stopped = ProgramText(ProgramTextId::UpdateStoppedByUser);
    auto failed = [this, &stopped](const QString &why) {
        PBMain->setValue(0);
        ShowFailure(LabelStatus,
            ProgramText(why == stopped ? ProgramTextId::UpdateDownloadStopped : ProgramTextId::UpdateDownloadFailed),
            why);
        QNMessage(UIText[255], QStringLiteral("<br>") + ShownText::Html(why), why == stopped ? mkInfo : mkError,
            mfCancel);
        return false;
    };
    UpdateSettings settings;
    QString error;
    if (!UpdateSettings::fromEnvironment(&settings, &error))
        return failed(error);

    auto http = std::make_unique<UpdateHttp>(settings.userAgent, this);
    http->setObjectName(QStringLiteral("HttpUpdate"));
    PBMain->setRange(0, 100);
    connect(http.get(), &UpdateHttp::work, this, &TQNMain::HttpWork);
    http->setMinimumRate(UpdateMinBytesPerSecond, UpdateRateWindowMs);
    // Only the Stop key and Esc act while the archive arrives.
    http->setUserInput(true);
    UpdateHttp *transfer = http.get();
    auto stop = [transfer, &stopped] { transfer->stop(stopped); };
    connect(BtnUpdateStop, &QPushButton::clicked, transfer, stop);
    DownloadInputGate gate(BtnUpdateStop, stop);
    qApp->installEventFilter(&gate);
    BtnUpdateStop->setText(UIText[24]);
    BtnUpdateStop->show();
    BtnUpdateStop->raise();
    const QString archiveName = UpdateService::archiveName(m_updateVersionText);
    const QUrl address = UpdateService::downloadUrl(settings, PrgVersion, archiveName);
    QCoreApplication::processEvents();
    const bool ok = UpdateDownload::fetchAndUnpack(
        *http, address, DownloadPath, archiveName, UpdateArchive::Limits {}, &error);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&gate);
    BtnUpdateStop->hide();
    http.reset();
    if (!ok)
        return failed(error);

    // Where the new program lies is said when no file manager shows it.
    OpenOnDesktop(DownloadPath + QStringLiteral("Quindro.app"), true);
    LabelStatus->setText(UIText[272]);
    QCoreApplication::processEvents();
    return true;
}

void TQNMain::HttpWork(qint64 AWorkCount, qint64 ContentLength, const QString &TransferEncoding)
{
    if (TransferEncoding.toLower().contains(QLatin1String("chunked")) || ContentLength <= 0)
        return;
    const qint64 p = AWorkCount * 100 / ContentLength;
    PBMain->setValue(int(p));
    if (p == 100)
        TimerUpgrade.start(Clock::scaled(1000));
}

void TQNMain::TimerUpgradeTimer()
{
    TimerUpgrade.stop();
    QCoreApplication::processEvents();
    PBMain->setValue(0);
}
