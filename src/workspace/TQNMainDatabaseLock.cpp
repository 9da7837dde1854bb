// The question before a save into a workbook that a spreadsheet program has open.
#include "TQNMain.h"

#include "Language.h"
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
    const QString question = UILanguage == QLatin1String("IT")
        ? QStringLiteral("Il file <b>%1</b> sembra aperto nel foglio di calcolo (accanto c'è il suo file di blocco "
                         "<b>%2</b>): il foglio di calcolo potrebbe in seguito salvare la sua copia sopra queste "
                         "modifiche.<br><br>Salvare comunque?")
        : QStringLiteral("The file <b>%1</b> seems to be open in the spreadsheet (its lock file <b>%2</b> is beside "
                         "it): the spreadsheet may later save its own copy over these changes.<br><br>Save anyway?");
    const auto shown = [](const QString &file) { return ClipForMessage(QFileInfo(file).fileName()).toHtmlEscaped(); };
    return QNMessage(UIText[256],
                     QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>: ")
                         + question.arg(shown(path), shown(lock)),
                     mkYesNo, mfNo)
        == ansYes;
}
