// The commands as the user gives them, and the two-phase commands that start from
// the link tags the layout program reports: the wait for "tags.txt", the look-up of
// each tag in the sheets, the results and messages lists.
#include "TQNMain.h"

#include "BridgeFiles.h"
#include "CommandFile.h"
#include "Language.h"
#include "LinkTag.h"
#include "MessageList.h"
#include "MessageValue.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "ReadBackTag.h"
#include "ResultList.h"
#include "SheetGrid.h"
#include "TagList.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "projects/config/TfrmConfig.h"
#include "ShownText.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QScopeGuard>

namespace {

// Marks one of the user's commands as under way for as long as it lives, unless one
// already is: a key pressed twice in a row reaches the actions again while the first
// command is being prepared (the commands are turned off only once its script runs).
class UserCommand
{
public:
    UserCommand(bool &busy, bool running)
        : m_busy(busy)
        , m_owner(!busy && !running)
    {
        if (m_owner)
            m_busy = true;
    }
    ~UserCommand()
    {
        if (m_owner)
            m_busy = false;
    }
    UserCommand(const UserCommand &) = delete;
    UserCommand &operator=(const UserCommand &) = delete;
    bool refused() const { return !m_owner; }

private:
    bool &m_busy;
    const bool m_owner;
};

} // namespace

void TQNMain::Action_Inserisci()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    if (Command_Insert())
        Command_Start();
}

void TQNMain::Action_EliminaInserimento()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    if (Command_Delete())
        Command_Start();
}

void TQNMain::Action_AggiornaSelezione()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    if (Command_UpdateSelection())
        Command_Start();
}

void TQNMain::Action_EliminaInserimentoInDesign()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    if (Command_DeleteInDesignSelection())
        Command_Start();
}

void TQNMain::Action_AggiornaInteroDocumento()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    ShowTagNotFound = true;
    const int answer = QNMessage(UIText[256],
                                 UIText[349] + QStringLiteral(" <b>") + LabelMetodo->text() + QStringLiteral("</b>.<br>")
                                     + UIText[350],
                                 mkYesNo, mfYes);
    if (answer == ansNo)
        return;
    QCoreApplication::processEvents();
    if (!Command_UpdateDocument())
        return;
    QCoreApplication::processEvents();
    Command_Start();
}

void TQNMain::Action_AggiornaDaSelezioneInDesign()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    ShowTagNotFound = true;
    ShowUpdateHint();
    if (Command_UpdateInDesignSelection())
        Command_Start();
}

void TQNMain::Action_MostraDaSelezioneInDesign()
{
    const UserCommand command(m_userCommand, m_commandRunning);
    if (command.refused())
        return;
    ShowUpdateHint();
    Command_ShowInDesignSelection();
}

void TQNMain::ShowUpdateHint()
{
    if (!frmConfig || !frmConfig->cbShowUpdateWiz->isChecked())
        return;
    const int answer = QNMessage(UIText[257], UIText[351] + QStringLiteral("<b>") + LabelMetodo->text()
                                                  + QStringLiteral("</b>") + UIText[352],
                                 mkHintDontShow, mfCancel);
    if (answer == ansYes) {
        frmConfig->cbShowUpdateWiz->setChecked(false);
        frmConfig->SConfig(false);
    }
}

bool TQNMain::Command_UpdateDocument()
{
    return TwoPhaseCommand(CommandFile::ReadAllTags, CommandFile::UpdateReadBack);
}

bool TQNMain::Command_UpdateInDesignSelection()
{
    return TwoPhaseCommand(CommandFile::ReadTagsFromSelection, CommandFile::UpdateReadBack);
}

bool TQNMain::Command_DeleteInDesignSelection()
{
    return TwoPhaseCommand(CommandFile::ReadTagsFromSelection, CommandFile::DeleteReadBack);
}

bool TQNMain::Command_ShowInDesignSelection()
{
    return TwoPhaseCommand(CommandFile::ReadTagsFromSelection, CommandFile::ShowReadBack);
}

bool TQNMain::TwoPhaseCommand(int readMode, int secondMode)
{
    const bool show = secondMode == CommandFile::ShowReadBack;
    // From the read phase until the second command is written, the end of a run
    // leaves the commands off; every way out below gives them back.
    m_twoPhase = true;
    const auto done = qScopeGuard([this] { m_twoPhase = false; });
    auto searchStatus = [this, show](const QString &text) {
        if (!show)
            return;
        LabelSearchStatus->setText(text);
        QCoreApplication::processEvents();
    };
    if (show) {
        SGRisultati->clear();
        LabelSearchStatus->clear();
        LabelMessagesStatus->clear();
        PanelEngine->show();
        TabControlEngine->setCurrentWidget(TabItemRisultati);
        searchStatus(UIText[303]);
    }
    QCoreApplication::processEvents();
    const QString tagsPath = WorkPath + BridgeFiles::tagListName();
    if (QFile::exists(tagsPath))
        QFile::remove(tagsPath);
    QCoreApplication::processEvents();
    if (!Command(readMode, 2))
        return false; // the status line says the command file was not written
    QCoreApplication::processEvents();
    Command_Start();
    QCoreApplication::processEvents();
    searchStatus(UIText[304]);

    // A read run that could not even be handed over has nothing to wait for.
    if (m_runFailed || !WaitForFile(tagsPath)) {
        // Interrupted, or the read phase ended with a status code: nothing more is sent.
        // The status line says which, as the Stop key or the end of the run set it.
        LabelSearchStatus->clear();
        LabelMessagesStatus->clear();
        QCoreApplication::processEvents();
        TimerReadDone.stop();
        m_commandRunning = false;
        SetActivityIndicator(false);
        SetCommandsEnabled(true);
        PanelInterrompi->hide();
        QCoreApplication::processEvents();
        return false;
    }
    searchStatus(UIText[305]);
    ListOfTags.clear();
    searchStatus(UIText[306]);
    QString error;
    if (!TagList::read(tagsPath, &ListOfTags, &error)) {
        LabelStatus->setText(error);
        SetCommandsEnabled(true);
        return false;
    }
    searchStatus(UIText[307]);
    SystemDelay(500);
    searchStatus(UIText[308]);
    const bool written = Command(secondMode, 2);
    searchStatus(QString());
    // The show writes no command file: the status line, which the command set to
    // "Creation of the command file...", says again that the work is over.
    if (show && written)
        LabelStatus->setText(UIText[265]);
    // The update and delete give the commands back when their second run has ended;
    // the show has nothing more to run.
    if (!written || show)
        SetCommandsEnabled(true);
    return written;
}

bool TQNMain::WaitForFile(const QString &FileName)
{
    // GeneralOk was set when the run began: a Stop pressed before the wait ends it too.
    m_waiting = true;
    PlaceInterruptPanel();
    qint64 largest = 0;
    while (GeneralOk && !m_runFailed) {
        QCoreApplication::processEvents();
        SystemDelay(1500);
        const QFileInfo info(FileName);
        const qint64 size = info.exists() ? info.size() : -1;
        if (size == largest)
            break;
        if (size < 0 && m_runSucceeded) {
            // The tag script writes its list before it reports its end: a run that
            // has ended without one will not write it any more.
            m_runFailed = true;
            LabelStatus->setText(TagList::missingText());
            LabelStatus->setToolTip(FileName);
            QNMessage(UIText[251], QStringLiteral("<br><br><b>") + ShownText::Html(TagList::missingText())
                                       + QStringLiteral("</b><br><br>") + ShownText::Html(FileName),
                      mkWarning, mfCancel);
            break;
        }
        largest = std::max(largest, size);
    }
    SystemDelay(1000);
    QCoreApplication::processEvents();
    m_waiting = false;
    if (!m_commandRunning)
        PanelInterrompi->hide();
    return GeneralOk && !m_runFailed;
}

void TQNMain::SyncReadBackSheets()
{
    // The look-up keeps an index per grid until that grid's cells change; it is told
    // about the slot-table entries that changed since the last command.
    auto watch = [this](SheetGrid *G, int slot) {
        if (m_readBackGrids.count(slot) && m_readBackGrids[slot] == G)
            return;
        m_readBackGrids[slot] = G;
        QAbstractItemModel *model = G->model();
        auto drop = [this, slot, G]() {
            if (m_readBackGrids.count(slot) && m_readBackGrids[slot] == G)
                m_readBack.invalidate(slot);
        };
        connect(model, &QAbstractItemModel::dataChanged, &m_readBackWatch, drop);
        connect(model, &QAbstractItemModel::modelReset, &m_readBackWatch, drop);
        connect(model, &QAbstractItemModel::layoutChanged, &m_readBackWatch, drop);
        connect(model, &QAbstractItemModel::rowsInserted, &m_readBackWatch, drop);
        connect(model, &QAbstractItemModel::rowsRemoved, &m_readBackWatch, drop);
        connect(model, &QAbstractItemModel::columnsInserted, &m_readBackWatch, drop);
        connect(model, &QAbstractItemModel::columnsRemoved, &m_readBackWatch, drop);
        // A grid freed with its project: nothing of it may be looked up again, even
        // when a new grid later takes its address.
        connect(G, &QObject::destroyed, &m_readBackWatch, [this, slot, G]() {
            if (!m_readBackGrids.count(slot) || m_readBackGrids[slot] != G)
                return;
            m_readBackGrids.erase(slot);
            for (auto it = m_readBackSheets.begin(); it != m_readBackSheets.end();) {
                if (it->second.gridSlot == slot) {
                    m_readBack.removeSheet(it->first);
                    it = m_readBackSheets.erase(it);
                } else {
                    ++it;
                }
            }
            m_readBack.invalidate(slot);
        });
    };
    auto registerSheet = [this, &watch](int entry, const ReadBackSheet &sheet, SheetGrid *G) {
        watch(G, sheet.gridSlot);
        const auto old = m_readBackSheets.find(entry);
        if (old != m_readBackSheets.end() && old->second.gridSlot == sheet.gridSlot
            && old->second.fileNo == sheet.fileNo && old->second.fileName == sheet.fileName
            && old->second.sheetName == sheet.sheetName && old->second.texts == sheet.texts)
            return;
        m_readBackSheets[entry] = sheet;
        m_readBack.setSheet(entry, sheet);
    };
    auto unregister = [this](int entry) {
        if (m_readBackSheets.erase(entry))
            m_readBack.removeSheet(entry);
    };
    bool activeListed = false;
    for (int e = 1; e <= 1024; ++e) {
        const SlotInfoRecord &info = SlotInfo[size_t(e)];
        SheetGrid *G = info.Slot > 0 ? Grid(info.Grid) : nullptr;
        if (!G) {
            unregister(e);
            continue;
        }
        activeListed |= info.Grid == General_ActiveGrid;
        registerSheet(e, {info.Grid, info.Slot, info.FileName, info.SheetName, &G->Texts()}, G);
    }
    // The active grid is searched by the one-sheet method even without an entry.
    constexpr int activeEntry = 1025;
    SheetGrid *active = activeListed ? nullptr : Grid(General_ActiveGrid);
    if (active)
        registerSheet(activeEntry, {General_ActiveGrid, 0, QString(), QString(), &active->Texts()}, active);
    else
        unregister(activeEntry);
}

void TQNMain::ShowMissingCount()
{
    PanelEngine->show();
    TabControlEngine->setCurrentWidget(TabItemMessaggi);
    // The tags found but not sent are counted apart from those not found.
    QString status = UIText[311] + QLatin1Char(' ') + QString::number(ListBoxMessaggi->count() - m_refusedReadBack)
                     + QLatin1Char(' ') + UIText[313];
    if (m_refusedReadBack > 0)
        status += QStringLiteral("; ") + ProgramText(ProgramTextId::ReadBackRefusedStatus, m_refusedReadBack);
    LabelMessagesStatus->setText(status);
    QCoreApplication::processEvents();
}

void TQNMain::PerformReadBack(int Grid, int Mode)
{
    if (Mode == CommandFile::ShowReadBack)
        SGRisultati->clear();
    if (SheetGrid *G = this->Grid(Grid))
        G->setFocus();
    ListBoxMessaggi->clear();
    LabelMessagesStatus->clear();
    m_refusedReadBack = 0;
    ItemCount = int(ListOfTags.size());
    ListCommand.reserve(ListCommand.size() + 6 * ListOfTags.size() + 1);
    if (Mode != CommandFile::DeleteReadBack)
        SyncReadBackSheets();
    int g = Grid;
    SheetGrid *focused = nullptr;
    for (const QString &T : std::as_const(ListOfTags)) {
        int col = 0, row = 0;
        QString value, message;
        if (Mode == CommandFile::DeleteReadBack && IsLongerThanAnyLinkTag(T)) {
            // Not one of this program's tags: it is not sent back to be deleted.
            ListBoxMessaggi->addItem(ReadBackLookup::NotOurTagMessage(T));
            ShowMissingCount();
        } else if (Mode == CommandFile::DeleteReadBack) {
            CommandFile::openItem(ListCommand);
            CommandFile::addTag(ListCommand, T, &m_lineStore);
            CommandFile::closeItem(ListCommand);
        } else if (Mode == CommandFile::UpdateReadBack) {
            if (LookUpReadBackTag(g, T, false, g, col, row, value, message)) {
                SheetGrid *G = this->Grid(g);
                if (G && G != focused) {
                    G->setFocus();
                    focused = G;
                }
                m_itemType = ReturnItemType(QStringLiteral("element"), g, col);
                // An element goes back only to the one row its tag names, and only
                // with a picture the layout program can place.
                SendCheck &check = SendCheckFor(g, m_lookUp.matches.constFirst().codeCol);
                std::optional<QString> refusal = check.readBackRefusal(col, row, RitornaSheetName(g));
                if (!refusal && m_itemType == QLatin1String("media") && G)
                    refusal = check.pictureRefusal(col, row, ImageFilePath(G->Texts().textString(row, col)));
                if (refusal) {
                    ListRefusedItem(*refusal, g, col, row);
                    ShowMissingCount();
                    KeepResponsive();
                    continue;
                }
                CommandFile::openItem(ListCommand);
                WriteItemType(m_itemType);
                CommandFile::addTag(ListCommand, T, &m_lineStore);
                WriteItemValue(g, col, row);
                CommandFile::closeItem(ListCommand);
            } else {
                ListBoxMessaggi->addItem(message);
                ShowMissingCount();
            }
        } else {
            if (!LookUpReadBackTag(g, T, true, g, col, row, value, message))
                ListBoxMessaggi->addItem(message);
        }
        KeepResponsive();
    }
    if (Mode == CommandFile::ShowReadBack) {
        if (SGRisultati->rowCount() == 0)
            ListBoxMessaggi->addItem(UIText[321]);
        if (ListBoxMessaggi->count() > 0)
            ShowMissingCount();
        else
            TabControlEngine->setCurrentWidget(TabItemRisultati); // the run may have moved off it
    }
}

bool TQNMain::LookUpReadBackTag(int Grid, const QString &Tag, bool IsShow, int &FoundGrid, int &Col, int &Row,
                                QString &Value, QString &Message)
{
    m_lookUpTag = Tag;
    // The developer line is rich text, costly to lay out ten thousand times: it is
    // written only while the developer tab shows it, and never for a tag longer
    // than any this program makes, which the look-up skips.
    if (HTMLGeneralCoordView->isVisible() && !IsLongerThanAnyLinkTag(Tag))
        HTMLGeneralCoordView->setText(ReadBackDisplayLine(Grid, ReadBackTagParts::fromTag(Tag)));
    const UpdateMethod method = IsShow ? UpdateMethod::TFTF
                                       : UpdateMethodFromKey(frmProject ? frmProject->RitornaMetodo() : QString());
    m_readBack.LookUpReadBackTag(Grid, General_ActiveDBFileIndex, Tag, IsShow, method, m_lookUp);
    if (m_lookUp.found && !m_lookUp.matches.isEmpty()) {
        const ReadBackMatch &first = m_lookUp.matches.first();
        FoundGrid = first.grid;
        Col = first.col;
        Row = first.row;
        Value = first.value;
        if (IsShow) {
            for (const ReadBackMatch &m : std::as_const(m_lookUp.matches))
                AddShowResult(m.grid, m.value, m.fileName, m.sheetName, m.col, m.row);
        }
    }
    Message = m_lookUp.message;
    if (m_lookUp.reportNotFound)
        ReportTagNotFound();
    return m_lookUp.found;
}

bool TQNMain::FindTagInGrid(int Grid)
{
    // The look-up in progress, in one grid alone.
    const ReadBackResult r =
        m_readBack.LookUpReadBackTag(Grid, General_ActiveDBFileIndex, m_lookUpTag, false, UpdateMethod::FAFA);
    m_lookUp.message = r.message;
    if (r.found) {
        m_lookUp.found = true;
        m_lookUp.matches = r.matches;
    }
    return r.found;
}

void TQNMain::AddShowResult(int Grid, const QString &Value, const QString &FileName, const QString &SheetName,
                            int Col, int Row)
{
    SGRisultati->addRow({Value, SheetName, QFileInfo(FileName).fileName(), Col + 1, Row + 1, Grid});
}

void TQNMain::ReportTagNotFound()
{
    if (!ShowTagNotFound)
        return;
    const ReadBackTagParts &p = m_lookUp.parts;
    const int answer = QNMessage(UIText[255],
                                 UIText[362] + HtmlValue(p.p1) + UIText[363] + HtmlValue(p.p2) + UIText[364]
                                     + HtmlValue(p.p3) + UIText[365] + LabelMetodo->text() + UIText[366],
                                 mkInfoDontShow, mfCancel);
    if (answer == ansYes)
        ShowTagNotFound = false;
}
