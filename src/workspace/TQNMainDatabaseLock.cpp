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
    const auto shown = [](const QString &file) { return HtmlValue(QFileInfo(file).fileName()); };
    // The user the lock file names, where it can be read, says who has it open.
    const QString owner = WorkbookLock::lockOwner(lock);
    const QString question = owner.isEmpty()
        ? ProgramText(ProgramTextId::WorkbookLockedSave, shown(path), shown(lock))
        : ProgramText(ProgramTextId::WorkbookLockedSaveBy, shown(path), shown(lock), HtmlValue(owner));
    return QNMessage(UIText[256],
               QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>: ") + question, mkYesNo,
               mfNo)
        == ansYes;
}
