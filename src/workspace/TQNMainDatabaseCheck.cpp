// The unique-code check: are the codes of the active grid's unique-code column
// unique? Duplicates are listed as located lines in the messages panel.
#include "TQNMain.h"

#include "Language.h"
#include "MessageList.h"
#include "QNMessage.h"
#include "SheetGrid.h"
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
    const UniqueCodeReport report = G ? CheckUniqueCodes(G->Texts(), General_ActiveUniqueCodeX) : UniqueCodeReport{};
    std::vector<MessageListModel::Duplicate> lines;
    lines.reserve(report.duplicates.size());
    for (const DuplicateCode &d : report.duplicates)
        lines.push_back({d.code, s, General_ActiveUniqueCodeX, d.row});
    ListBoxMessaggi->Model()->appendDuplicates(std::move(lines));

    // A grid without any code has found no duplicate either.
    const int count = ListBoxMessaggi->count();
    if (count > 0) {
        LabelMessagesStatus->setText(UIText[311] + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ')
                                     + UIText[312] + QStringLiteral(" (") + UIText[314] + QLatin1Char(' ')
                                     + QString::number(report.entries) + QLatin1Char(')'));
    } else {
        LabelMessagesStatus->setText(UIText[277]);
    }
    PanelEngine->show();
    TabControlEngine->setCurrentWidget(TabItemMessaggi);
    QCoreApplication::processEvents();
}
