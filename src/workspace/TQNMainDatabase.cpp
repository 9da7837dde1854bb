// The database commands: grid edits saved into the workbook, reload, and the
// workbook opened or shown by the desktop.
#include "TQNMain.h"

#include "Language.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "Workbook.h"
#include "ShownText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

void TQNMain::Action_SalvaDatabase()
{
    SaveDatabase(General_ActiveDBFileIndex);
}

bool TQNMain::SaveEditedDatabases()
{
    for (const int n : EditedDatabases()) {
        if (!SaveDatabase(n))
            return false;
    }
    return true;
}

bool TQNMain::SaveDatabase(int n)
{
    // A cell still being edited is saved with what was typed into it.
    FinishGridEdits();
    const QString P = DBNames[size_t(n)];
    // A workbook without an edit since it was read or last saved is not written: the
    // file stays as it is, and so does the backup of the version before it.
    if (Xls[size_t(n)] && !Xls[size_t(n)]->isModified()) {
        LabelStatus->setText(
            ProgramText(ProgramTextId::NothingToSave, ClipForMessage(QFileInfo(P).fileName())));
        return true;
    }
    if (!SaveDespiteLock(P))
        return false;
    SetCommandsEnabled(false);
    const QString name = ClipForMessage(QFileInfo(P).fileName());
    LabelStatus->setText(UIText[281] + QStringLiteral(" ") + name + QStringLiteral("..."));

    // The commands, and the keyboard on the active grid, come back at the end.
    auto giveBack = [this] { SetCommandsEnabled(true); };
    auto fail = [&](const QString &reason) {
        // The status line stops saying that the file is being saved.
        LabelStatus->setText(UIText[284] + QStringLiteral(" ") + name);
        giveBack();
        QNMessage(UIText[250], UIText[284] + QStringLiteral(": ") + HtmlText(reason), mkError, mfCancel);
        return false;
    };

    // The backup comes first: without it the workbook is not touched. A workbook
    // another program changed since it was read is refused before the backup is
    // written, which keeps the user's previous copy then.
    wb::Workbook &xls = *Xls[size_t(n)];
    wb::Error backupError;
    if (!xls.backUp(wb::Workbook::backupPath(P), &backupError))
        return fail(backupError.text(CurrentProgramTextLanguage()));

    // The edited cells are in the workbook object since each edit ended (StoreTypedCell):
    // only they go back into the file; formulas, formats and types of every other
    // cell stay as they are.
    std::vector<int> savedSlots;
    for (int e = 1; e <= 1024; ++e) {
        const SlotInfoRecord &r = SlotInfo[size_t(e)];
        if (r.Slot == n && Grid(r.Grid))
            savedSlots.push_back(r.Grid);
    }
    PBMain->setValue(0);
    QCoreApplication::processEvents();

    wb::Error saveError;
    if (!xls.save(&saveError))
        return fail(saveError.text(CurrentProgramTextLanguage()));
    for (int slot : savedSlots)
        EditedCells.erase(slot);
    giveBack();
    // Edits of another workbook are still to be saved (or discarded after asking).
    DatabaseModified = !EditedCells.empty();
    // The workbooks whose edits this save did not write are named.
    QStringList unsaved;
    for (const int other : EditedDatabases())
        unsaved.append(ClipForMessage(QFileInfo(DBNames[size_t(other)]).fileName()));
    const QString still = unsaved.isEmpty()
        ? QString()
        : ProgramText(ProgramTextId::UnsavedEditsRemain, unsaved.join(QStringLiteral(", ")));
    LabelStatus->setText(UIText[316] + QStringLiteral(" ") + name + QStringLiteral(" ") + UIText[317]
                         + (still.isEmpty() ? QString() : QStringLiteral(" ") + still));
    QNMessage(UIText[255],
        QStringLiteral("<br><br>") + UIText[316] + QStringLiteral(" <b>") + ShownText::Html(name)
            + QStringLiteral("</b>") + QStringLiteral(" ") + UIText[317]
            + (still.isEmpty() ? QString() : QStringLiteral("<br><br>") + ShownText::Html(still)),
        mkInfo, mfCancel);
    return true;
}

std::set<int> TQNMain::EditedDatabases() const
{
    std::set<int> files;
    for (const auto &[slot, cells] : EditedCells) {
        const SlotInfoRecord *r = EntryOfGrid(slot);
        if (!cells.empty() && r)
            files.insert(r->Slot);
    }
    return files;
}

bool TQNMain::StoreTypedCell(int slot, int col, int row, const QString &typed)
{
    const SlotInfoRecord *r = EntryOfGrid(slot);
    SheetGrid *G = Grid(slot);
    if (!r || !G || !Xls[size_t(r->Slot)])
        return false;
    wb::Workbook &xls = *Xls[size_t(r->Slot)];
    const int active = xls.activeSheet();
    xls.setActiveSheet(r->SheetIndex);
    wb::Error error;
    const bool stored = xls.setCellFromText(row + 1, col + 1, typed, &error);
    xls.setActiveSheet(active);
    if (!stored) {
        // The status line tells the outcome of the last edit too.
        LabelStatus->setText(error.text(CurrentProgramTextLanguage()));
        // What was typed is refused, not a fault of the system: the plain error title.
        QNMessage(UIText[251],
            QStringLiteral("<br><br>") + HtmlText(error.text(CurrentProgramTextLanguage())), mkError,
            mfCancel);
        return false;
    }
    // The grid shows, and the commands send, what the workbook shows for it.
    G->SetCells(col, row, xls.cellText(r->SheetIndex, row + 1, col + 1));
    return true;
}

void TQNMain::Action_RicaricaDatabase()
{
    const QString path = ProjectFileName;
    if (path.isEmpty())
        return;
    FinishGridEdits();
    if (DatabaseModified && QNMessage(UIText[256], UIText[353], mkYesNo, mfNo) == ansNo)
        return;
    // Where the user was: the grid and its last selected cell. Slots are handed out
    // in the same order at each load, so the slot names the same sheet again.
    const int s = RitornaGriglia(General_ActiveDBFileIndex, General_ActiveSheet);
    const int x = GridX;
    const int y = GridY;
    // The edits are given up already: no second question.
    if (!ReopenProject(path, DatabaseModified ? 1 : 0))
        return;
    SetBusy(false);
    QCoreApplication::processEvents();
    if (TCMain->isHidden())
        return;
    GridActive(s);
    if (SheetGrid *G = Grid(s))
        G->setFocus();
    SelectTheCell(x, y);
}

void TQNMain::Action_ApriDocumento()
{
    OpenOnDesktop(DBNames[size_t(General_ActiveDBFileIndex)]);
}

void TQNMain::Action_RivelaDocumento()
{
    OpenOnDesktop(DBNames[size_t(General_ActiveDBFileIndex)], true);
}
