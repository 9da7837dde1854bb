// The unique-code check: are the codes of the active grid's unique-code column
// unique? Duplicates are listed as located lines in the messages panel. Where the
// link tags carry the code ("CR", "CREF"), codes that make the same tag count as
// duplicates, and rows without a code are listed too.
#include "TQNMain.h"

#include "Language.h"
#include "LinkTag.h"
#include "MessageList.h"
#include "QNMessage.h"
#include "ProgramText.h"
#include "SheetGrid.h"
#include "TfrmProject.h"
#include "UniqueCodeCheck.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

void TQNMain::Action_DatabaseCheck()
{
    ListBoxMessaggi->clear();
    LabelMessagesStatus->clear();
    LastRowSelected = 0;
    const int s = RitornaGriglia(General_ActiveDBFileIndex, General_ActiveSheet);
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    if (General_ActiveUniqueCodeX == -1) {
        QNMessage(UIText[251], UIText[386], mkError, mfCancel);
        return;
    }

    const SheetGrid *G = Grid(s);
    const TagMethod method = TagMethodFromKey(frmProject ? frmProject->RitornaTAG() : QString());
    const bool byTag = method == TagMethod::CR || method == TagMethod::CREF;
    UniqueCodeReport report;
    if (G)
        report = byTag ? CheckUniqueCodeTags(G->Texts(), General_ActiveUniqueCodeX)
                       : CheckUniqueCodes(G->Texts(), General_ActiveUniqueCodeX);
    std::vector<MessageListModel::Duplicate> lines;
    lines.reserve(report.duplicates.size() + report.withoutCode.size());
    for (const DuplicateCode &d : report.duplicates)
        lines.push_back({d.code, s, General_ActiveUniqueCodeX, d.row});
    const QString noCode = ProgramText(ProgramTextId::CodeCheckNoCode);
    for (int row : report.withoutCode)
        lines.push_back({noCode, s, General_ActiveUniqueCodeX, row});
    ListBoxMessaggi->Model()->appendDuplicates(std::move(lines));

    // A grid without any code has found no duplicate either.
    const qsizetype count = qsizetype(report.duplicates.size());
    QString status;
    if (count > 0) {
        status = UIText[311] + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + UIText[312]
                 + QStringLiteral(" (") + UIText[314] + QLatin1Char(' ') + QString::number(report.entries)
                 + QLatin1Char(')');
    } else {
        status = UIText[277];
    }
    if (!report.withoutCode.empty())
        status += QStringLiteral("; ") + ProgramText(ProgramTextId::CodeCheckRowsWithoutCode, report.withoutCode.size());
    LabelMessagesStatus->setText(status);
    PanelEngine->show();
    TabControlEngine->setCurrentWidget(TabItemMessaggi);
    QCoreApplication::processEvents();
}
