// The run of the tag script: its parameter file and AppleScript, the osascript
// call, and the poll of "QVTag.done" and "log.txt" until the script has finished.
#include "TQNMain.h"

#include "BridgeFiles.h"
#include "Clock.h"
#include "CommandProgress.h"
#include "DoneFile.h"
#include "InDesignVersion.h"
#include "Language.h"
#include "LineListFile.h"
#include "LogFile.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "RunScript.h"
#include "ScriptRunResult.h"
#include "SheetGrid.h"
#include "Shell.h"
#include "ShownText.h"
#include "StatusCodes.h"
#include "TagScriptConfig.h"
#include "Vars.h"
#include "projects/config/TfrmConfig.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

void processEventsTwice()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

void TQNMain::ConnectBridge()
{
    // The poll disarms itself on entry and re-arms at its end, so polls never overlap.
    TimerReadDone.setSingleShot(true);
    connect(&TimerReadDone, &QTimer::timeout, this, &TQNMain::TimerReadDoneTimer);
    connect(btnInvia, &QPushButton::clicked, this, &TQNMain::btnInviaClick);
    connect(btnInterrompi, &QPushButton::clicked, this, &TQNMain::btnInterrompiClick);
    connect(this, &TQNMain::GridEdited, this, [this](int slot) { m_readBack.invalidate(slot); });
}

void TQNMain::SetCommandsEnabled(bool on)
{
    TCMain->setEnabled(on);
    ToolBarMain->setEnabled(on);
    PanelKeys->setEnabled(on);
    SetAllMenus(on);
    // The grids lost the keyboard when they were disabled: it goes back to the
    // active one, so the arrow keys and F2 work on at once.
    if (on) {
        if (SheetGrid *G = Grid(RitornaGriglia(General_ActiveDBFileIndex, General_ActiveSheet)))
            G->setFocus();
    }
}

QString TQNMain::CommandUnderWayText()
{
    return ProgramText(ProgramTextId::CommandUnderWay);
}

void TQNMain::SetActivityIndicator(bool on)
{
    if (AniIndicator1->isHidden() == !on)
        return;
    AniIndicator1->setVisible(on);
    // The status line starts after the indicator while it shows.
    LayOutStatusLine();
}

void TQNMain::PlaceInterruptPanel()
{
    const int bottom = height() - (StatusBar1 ? StatusBar1->height() : 0);
    PanelInterrompi->move(std::max(0, width() - PanelInterrompi->width() - 8),
                          std::max(0, bottom - PanelInterrompi->height() - 8));
    PanelInterrompi->show();
    PanelInterrompi->raise();
}

void TQNMain::Command_Start()
{
    // A new run: a Stop pressed from here on ends it, whichever step it has reached.
    GeneralOk = true;
    m_runFailed = false;
    m_runSucceeded = false;
    LabelStatus->setText(UIText[288]);
    processEventsTwice();
    const QString donePath = WorkPath + BridgeFiles::doneName();
    if (QFile::exists(donePath))
        QFile::remove(donePath);
    // The poll reads the log while osascript still works: the log of an earlier run
    // would show its count as this run's progress until the tag script starts anew.
    const QString logPath = WorkPath + BridgeFiles::logName();
    if (QFile::exists(logPath))
        QFile::remove(logPath);

    const QString configPath = WorkPath + BridgeFiles::tagConfigName();
    const QStringList config = TagScriptConfig::lines(WorkPath);
    QCoreApplication::processEvents();
    QString error;
    if (!TagScriptConfig::save(configPath, config, &error)) {
        // The script would act on the parameters of an earlier command: nothing is
        // sent, and the status line keeps saying which file is missing.
        ReportNotWritten(289, error);
        m_runFailed = true;
        return;
    }
    LabelWP->setText(configPath);
    LabelStatus->setText(UIText[290]);
    QCoreApplication::processEvents();
    if (cbTest->isChecked())
        return;

    LabelStatus->setText(UIText[291]);
    QCoreApplication::processEvents();
    const QString versionKey = TheProject.Project_Indd_Version;
    const QString scriptPath = WorkPath + BridgeFiles::tagRunScriptName();
    if (!RunScript::save(scriptPath, RunScript::lines(versionKey, WorkPath, BridgeFiles::tagScriptName()), &error)) {
        // osascript would run an earlier script, or none: nothing is sent.
        ReportNotWritten(292, error);
        m_runFailed = true;
        return;
    }
    LabelStatus->setText(UIText[293]);
    processEventsTwice();

    PBMain->setMinimum(0);
    // At least 1: a bar whose maximum is its minimum shows the busy animation, also
    // once the command has ended.
    PBMain->setMaximum(std::max(1, ItemCount));
    PBMain->setValue(0);
    QCoreApplication::processEvents();
    LabelProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelProgress->setText(QStringLiteral("0/") + QString::number(ItemCount));
    Last_n = 0;
    LabelMax->setText(QString::number(ItemCount));
    LabelValue->setText(QStringLiteral("0"));
    SetActivityIndicator(true);
    QCoreApplication::processEvents();
    const QString statusName = InDesignVersion::statusName(versionKey);
    if (!statusName.isEmpty())
        LabelStatus->setText(UIText[294] + statusName + UIText[295]);
    processEventsTwice();

    // The commands are given back by the poll; it runs from now on, also while
    // osascript works, so the progress follows the items as the layout program
    // reports them, and the Stop key can end the run at any moment.
    SetCommandsEnabled(false);
    m_commandRunning = true;
    PlaceInterruptPanel();
    QCoreApplication::processEvents();
    TimerReadDone.start(Clock::scaled(200));
    m_connecting = LabelStatus->text();
    // The tag script reports through "QVTag.done"; a run that never reports is ended
    // with the Stop key. But when osascript could not hand the script over (no
    // layout program, or not the version the project names), nothing will report:
    // the command ends here as failed.
    QString errorOutput;
    const int exitCode = Shell::osascript(scriptPath, [this] { return m_commandRunning && GeneralOk; }, &errorOutput);
    if (m_commandRunning && GeneralOk) {
        const QString failure = ScriptRunResult::failure(exitCode, errorOutput);
        if (!failure.isEmpty() && DoneFile::read(donePath) == DoneFile::State::Running) {
            // No poll while the message is shown: there is nothing to wait for.
            m_runFailed = true;
            m_commandRunning = false;
            TimerReadDone.stop();
            ReportScriptNotRun(failure);
            EndCommand();
            return;
        }
    }
    // Stopped while osascript worked: the layout program may have logged more items
    // before osascript was ended.
    if (!GeneralOk)
        ShowStopped();
    if (frmConfig && frmConfig->CBVocalMessages->isChecked())
        Shell::say(QStringLiteral("Command start"));
    if (m_commandRunning && LabelStatus->text() == m_connecting)
        LabelStatus->setText(UIText[268]);
    processEventsTwice();
}

void TQNMain::ReportNotWritten(int slot, const QString &error)
{
    // The status line says which exchange file is missing; the box names the file
    // and the system's reason.
    LabelStatus->setText(UIText[size_t(slot)]);
    LabelStatus->setToolTip(error);
    QCoreApplication::processEvents();
    QNMessage(UIText[250],
              QStringLiteral("<br><br><b>") + ShownText::Html(UIText[size_t(slot)]) + QStringLiteral("</b><br><br>")
                  + ShownText::Html(error).replace(QLatin1Char('\n'), QLatin1String("<br>")),
              mkError, mfCancel);
}

void TQNMain::ReportScriptNotRun(const QString &reason)
{
    LabelStatus->setText(ScriptRunResult::statusText());
    LabelStatus->setToolTip(reason);
    QCoreApplication::processEvents();
    QNMessage(UIText[251],
              QStringLiteral("<br><br><b>") + ShownText::Html(ScriptRunResult::statusText()) + QStringLiteral("</b><br><br>")
                  + ShownText::Html(reason).replace(QLatin1Char('\n'), QLatin1String("<br>")),
              mkWarning, mfCancel);
}

void TQNMain::TimerReadDoneTimer()
{
    TimerReadDone.stop();
    QCoreApplication::processEvents();
    if (!m_commandRunning)
        return; // stopped meanwhile
    const QString donePath = WorkPath + BridgeFiles::doneName();
    if (!QFile::exists(donePath)) {
        ShowLogProgress();
        return;
    }
    QCoreApplication::processEvents();
    QStringList lines;
    LineListFile::load(donePath, lines);
    lbDone->clear();
    lbDone->addItems(lines);
    QString line;
    const DoneFile::State state = DoneFile::read(donePath, &line);
    if (state == DoneFile::State::Running) {
        ShowLogProgress();
        return;
    }
    // The command has ended.
    m_commandRunning = false;
    PBMain->setValue(std::max(0, ItemCount));
    QCoreApplication::processEvents();
    LabelProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelProgress->setText(QString::number(ItemCount) + QLatin1Char('/') + QString::number(ItemCount));
    QCoreApplication::processEvents();
    // The read run of a two-phase command has ended, not the command: its tag list
    // is awaited next.
    LabelStatus->setText(m_twoPhase && state != DoneFile::State::Failed ? CommandProgress::awaitingTagsText()
                                                                          : UIText[265]);
    LabelStatus->setToolTip(QString());
    QCoreApplication::processEvents();
    m_runSucceeded = state == DoneFile::State::Succeeded;
    if (state == DoneFile::State::Failed) {
        // The status line keeps saying how the command ended once the box is closed.
        LabelStatus->setText(StatusCodes::messageText(line));
        // A read phase that failed has no tag list to wait for.
        m_runFailed = true;
        QNMessage(UIText[251], QStringLiteral("<br><br><b>") + ShownText::Html(StatusCodes::messageText(line))
                                   + QStringLiteral("</b>"),
                  mkWarning, mfCancel);
    }
    EndCommand();
}

void TQNMain::EndCommand()
{
    m_commandRunning = false;
    TimerReadDone.stop();
    PBMain->setValue(0);
    LabelProgress->clear();
    SetActivityIndicator(false);
    QCoreApplication::processEvents();
    // A read phase that has ended still waits for its tag list to settle: the
    // commands stay off until the two-phase command gives them back, so no other
    // command starts inside the wait and takes the list for its own.
    if (!m_twoPhase)
        SetCommandsEnabled(true);
    if (!m_waiting)
        PanelInterrompi->hide();
    QCoreApplication::processEvents();
}

void TQNMain::ShowLogProgress()
{
    int n = 0;
    const QString logPath = WorkPath + BridgeFiles::logName();
    if (QFile::exists(logPath)) {
        QStringList lines;
        if (LineListFile::load(logPath, lines)) {
            m_logLines = lines;
            // The developer list is filled only while it can be seen: a long log
            // would otherwise be copied into it at every poll.
            if (TabControlEngine->currentWidget() == TabItemInDesignInterface && PanelEngine->isVisible()) {
                lbLogInDesign->clear();
                lbLogInDesign->addItems(m_logLines);
            }
            n = CountLogItems();
            Last_n = std::max(Last_n, n);
            if (n >= 3) {
                if (LabelStatus->text() == UIText[268] || LabelStatus->text() == m_connecting) {
                    // The counts show from here on that the layout program works.
                    SetActivityIndicator(false);
                    LabelStatus->setText(UIText[269]);
                    QCoreApplication::processEvents();
                }
                PBMain->setValue(std::min(n, PBMain->maximum()));
                QCoreApplication::processEvents();
                LabelProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                LabelProgress->setText(QString::number(n) + QLatin1Char('/') + QString::number(ItemCount));
                QCoreApplication::processEvents();
            }
        } else {
            PBMain->setValue(std::min(Last_n, PBMain->maximum()));
            LabelProgress->setText(QString::number(Last_n) + QLatin1Char('/') + QString::number(ItemCount));
        }
    }
    QCoreApplication::processEvents();
    LabelValue->setText(QString::number(n));
    QCoreApplication::processEvents();
    if (m_commandRunning)
        TimerReadDone.start(Clock::scaled(200));
    QCoreApplication::processEvents();
}

int TQNMain::CountLogItems()
{
    return ::CountLogItems(m_logLines);
}

void TQNMain::btnInviaClick()
{
    LabelStatus->setText(UIText[278]);
    QCoreApplication::processEvents();
    Command_Start();
}

void TQNMain::btnInterrompiClick()
{
    // Ends the wait for the tag list and a poll that would otherwise wait for ever
    // (a script that never reports); the commands become usable again.
    const bool underWay = m_commandRunning || m_waiting;
    GeneralOk = false;
    if (underWay)
        ShowStopped();
    if (m_commandRunning)
        EndCommand();
    PanelInterrompi->hide();
}

void TQNMain::ShowStopped()
{
    // The read run of a two-phase command and the wait for its tag list send nothing
    // that changes the document; a run of items has got as far as its log says.
    const int done = m_twoPhase ? 0 : CommandProgress::reportedDone(WorkPath + BridgeFiles::logName(), ItemCount);
    const QString stopped = CommandProgress::stoppedText(m_twoPhase, done, ItemCount);
    LabelStatus->setText(stopped);
    LabelStatus->setToolTip(stopped);
    QCoreApplication::processEvents();
}
