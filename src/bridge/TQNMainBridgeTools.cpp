// The tools script: opening one of the project's layout documents from the menu and
// asking the script for its version. Both write the parameter file and the run
// script and hand the script to the layout program; nothing is read back and the
// window stays usable.
#include "TQNMain.h"

#include "BridgeFiles.h"
#include "InDesignVersion.h"
#include "Language.h"
#include "QNMessage.h"
#include "RunScript.h"
#include "ScriptRunResult.h"
#include "Shell.h"
#include "ToolsConfig.h"
#include "Vars.h"
#include "projects/config/TfrmConfig.h"
#include "ShownText.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

void TQNMain::ConnectBridgeTools()
{
    // Each document item holds the document's full path (its caption shows it with
    // each "&" doubled).
    for (int i = 1; i <= 10; ++i) {
        QAction *item = mnuInddFile[size_t(i)];
        connect(item, &QAction::triggered, this, [this, item] { Action_CallInDesign(item->data().toString()); });
    }
    connect(btnVersionInfo, &QPushButton::clicked, this, &TQNMain::Action_QNToolsVersionInfo);
}

void TQNMain::Action_CallInDesign(const QString &FileName)
{
    RunToolsScript(ToolsConfig::openDocumentLines(FileName));
}

void TQNMain::Action_QNToolsVersionInfo()
{
    RunToolsScript(ToolsConfig::versionLines());
}

void TQNMain::RunToolsScript(const QStringList &config)
{
    const auto status = [this](int slot, const QString &error = QString()) {
        LabelStatus->setText(UIText[size_t(slot)]);
        LabelStatus->setToolTip(error);
        QCoreApplication::processEvents();
    };
    status(288);
    const QString configPath = WorkPath + BridgeFiles::toolsConfigName();
    QString error;
    if (!ToolsConfig::save(configPath, config, &error)) {
        // The script would act on the file of an earlier request (open another
        // document than the one clicked): nothing is sent.
        ReportNotWritten(289, error);
        return;
    }
    LabelWP->setText(configPath);
    status(290);
    if (cbTest->isChecked())
        return;

    status(291);
    const QString versionKey = TheProject.Project_Indd_Version;
    const QString scriptPath = WorkPath + BridgeFiles::toolsRunScriptName();
    if (!RunScript::save(scriptPath, RunScript::lines(versionKey, WorkPath, BridgeFiles::toolsScriptName()), &error)) {
        // osascript would run an earlier script, or none: nothing is sent.
        ReportNotWritten(292, error);
        return;
    }
    status(293);
    const QString statusName = InDesignVersion::statusName(versionKey);
    if (!statusName.isEmpty()) {
        LabelStatus->setText(UIText[294] + statusName + UIText[295]);
        QCoreApplication::processEvents();
    }
    // Whatever the layout program makes of the script, nothing comes back to wait for;
    // but a script that osascript could not hand over was not sent.
    QString errorOutput;
    const QString failure = ScriptRunResult::failure(Shell::osascript(scriptPath, nullptr, &errorOutput), errorOutput);
    if (!failure.isEmpty()) {
        ReportScriptNotRun(failure);
        return;
    }
    if (frmConfig && frmConfig->CBVocalMessages->isChecked())
        Shell::say(QStringLiteral("Command start"));
    status(296);
}
