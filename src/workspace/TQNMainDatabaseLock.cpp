// The question before a save into a workbook that a spreadsheet program has open.
#include "TQNMain.h"

#include "Language.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "Universal.h"
#include "Vars.h"
#include "WorkbookLock.h"

#include <QFileInfo>

bool TQNMain::SaveDespiteLock(const QString &path)
{
    const QString lock = WorkbookLock::presentLockFile(path);
    if (lock.isEmpty())
        return true;
    const QString question = ProgramText(ProgramTextId::WorkbookLockedSave);
    const auto shown = [](const QString &file) { return ClipForMessage(QFileInfo(file).fileName()).toHtmlEscaped(); };
    return QNMessage(UIText[256],
                     QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>: ")
                         + question.arg(shown(path), shown(lock)),
                     mkYesNo, mfNo)
        == ansYes;
}
