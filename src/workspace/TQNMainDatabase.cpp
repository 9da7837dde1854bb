// The database commands: grid edits saved into the workbook, reload, and the
// workbook opened or shown by the desktop.
#include "TQNMain.h"

#include "Language.h"
#include "QNMessage.h"
#include "SaveFile.h"
#include "SheetGrid.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>

namespace {

// Copies source to target through a temporary file, replacing target only when the
// whole copy was written; a failure says which file and why (missing, no room,
// no permission, ...), as the system tells it.
bool copyReplacing(const QString &source, const QString &target, QString *error)
{
    const auto failed = [&](const QString &why) {
        *error = QStringLiteral("the backup copy \"%1\" was not made: %2").arg(target, why);
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read \"%1\": %2").arg(source, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return failed(QStringLiteral("cannot read \"%1\": %2").arg(source, in.errorString()));
    QString why;
    if (!saveFileAtomically(target, bytes, &why))
        return failed(why);
    return true;
}

} // namespace

void TQNMain::Action_SalvaDatabase()
{
    SaveDatabase(General_ActiveDBFileIndex);
}

bool TQNMain::SaveEditedDatabases()
{
    std::set<int> files;
    for (const auto &[slot, cells] : EditedCells) {
        const SlotInfoRecord *r = EntryOfGrid(slot);
        if (!cells.empty() && r)
            files.insert(r->Slot);
    }
    for (const int n : files) {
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
    if (!SaveDespiteLock(P))
        return false;
    SetCommandsEnabled(false);
    const QString name = QFileInfo(P).fileName();
    LabelStatus->setText(UIText[281] + QStringLiteral(" ") + name + QStringLiteral("..."));

    // The commands, and the keyboard on the active grid, come back at the end.
    auto giveBack = [this] { SetCommandsEnabled(true); };
    auto fail = [&](const QString &reason) {
        // The status line stops saying that the file is being saved.
        LabelStatus->setText(UIText[284] + QStringLiteral(" ") + name);
        giveBack();
        QNMessage(UIText[250], UIText[284] + QStringLiteral(": ") + reason, mkError, mfCancel);
        return false;
    };

    // A workbook another program changed since it was read is not saved: that is
    // found out before the backup, which must keep the user's previous copy then.
    wb::Workbook &xls = *Xls[size_t(n)];
    wb::Error changed;
    if (!xls.checkFileUnchanged(&changed))
        return fail(changed.message);
    // The backup comes next: without it the workbook is not touched.
    QString error;
    if (!copyReplacing(P, P + QStringLiteral(".old"), &error))
        return fail(error);

    // Only the cells the user edited go back into the workbook: formulas, formats
    // and types of every other cell stay as they are in the file.
    std::vector<int> savedSlots;
    for (int e = 1; e <= 1024; ++e) {
        const SlotInfoRecord &r = SlotInfo[size_t(e)];
        if (r.Slot != n)
            continue;
        SheetGrid *G = Grid(r.Grid);
        if (!G)
            continue;
        xls.setActiveSheet(r.SheetIndex);
        const auto edited = EditedCells.find(r.Grid);
        PBMain->setRange(0, std::max(1, G->RowCount() - 1)); // 0 would show the busy animation
        PBMain->setValue(0);
        if (edited != EditedCells.end()) {
            int done = 0;
            for (const auto &[col, row] : edited->second) {
                wb::Error cellError;
                if (!xls.setCellFromText(row + 1, col + 1, G->Cells(col, row), &cellError))
                    return fail(cellError.message);
                PBMain->setValue(std::min(++done, PBMain->maximum()));
            }
        }
        savedSlots.push_back(r.Grid);
        QCoreApplication::processEvents();
    }
    PBMain->setValue(0);
    QCoreApplication::processEvents();

    wb::Error saveError;
    if (!xls.save(&saveError))
        return fail(saveError.message);
    for (int slot : savedSlots) {
        ShowSavedCells(xls, slot);
        EditedCells.erase(slot);
    }
    giveBack();
    // Edits of another workbook are still to be saved (or discarded after asking).
    DatabaseModified = !EditedCells.empty();
    LabelStatus->setText(UIText[316] + QStringLiteral(" ") + name + QStringLiteral(" ") + UIText[317]);
    QNMessage(UIText[255],
              QStringLiteral("<br><br>") + UIText[316] + QStringLiteral(" <b>") + name + QStringLiteral("</b>")
                  + QStringLiteral(" ") + UIText[317],
              mkInfo, mfCancel);
    return true;
}

void TQNMain::ShowSavedCells(const wb::Workbook &xls, int slot)
{
    const SlotInfoRecord *r = EntryOfGrid(slot);
    SheetGrid *G = Grid(slot);
    const auto edited = EditedCells.find(slot);
    if (!r || !G || edited == EditedCells.end())
        return;
    for (const auto &[col, row] : edited->second) {
        // A formula has no value until the spreadsheet program works it out: its
        // cell keeps the formula as typed.
        const QString shown = xls.cellText(r->SheetIndex, row + 1, col + 1);
        if (!shown.isEmpty() || G->Cells(col, row).isEmpty())
            G->SetCells(col, row, shown);
    }
    // The coordinate lines follow when they show one of those cells.
    const GridCell focus = G->FocusedCell();
    if (G->isVisible() && edited->second.count({focus.Col, focus.Row}))
        GridSelectCell(slot, focus.Col, focus.Row);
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
