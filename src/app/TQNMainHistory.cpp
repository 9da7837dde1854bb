// The "Open recent" menu of the main window.
#include "TQNMain.h"

#include "TfrmProject.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>

void TQNMain::ConnectHistory()
{
    for (int k = 1; k <= 10; ++k)
        connect(mnuHistFile[size_t(k)], &QAction::triggered, this, [this, k] { mnuHistFileClick(k); });
}

void TQNMain::mnuHistFileClick(int k)
{
    // The item holds the path as it was opened (its caption escapes "&").
    if (frmProject)
        frmProject->OpenProjectFromHistory(mnuHistFile[size_t(k)]->data().toString());
}

void TQNMain::Action_ClearHistory()
{
    if (frmConfig)
        frmConfig->ClearHistory();
}
