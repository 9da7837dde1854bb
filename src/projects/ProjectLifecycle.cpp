// Opening, saving and closing projects: the main window's project commands and the
// project form's routines that put a project into the main window.
#include "TQNMain.h"

#include "Clock.h"
#include "Language.h"
#include "LinkTag.h"
#include "ProgramText.h"
#include "PlatformPaths.h"
#include "ProjectRoutines.h"
#include "QNMessage.h"
#include "ReadFile.h"
#include "SheetGrid.h"
#include "TestHooks.h"
#include "ClickLabel.h"
#include "TfrmProject.h"
#include "Universal.h"
#include "Vars.h"
#include "Workbook.h"
#include "projects/config/TfrmConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>


// ---- InDesign detection ---------------------------------------------------------------

void TQNMain::SearchInDesign()
{
    static const struct {
        const char *folder;
        const char *marker;
    } known[] = {{"adobe indesign cs6", "cs6-"},         {"adobe indesign cc", "cc-"},
                 {"adobe indesign cc 2014", "14-"},      {"adobe indesign cc 2015", "15-"},
                 {"adobe indesign cc 2017", "17-"},      {"adobe indesign cc 2018", "18-"},
                 {"adobe indesign cc 2019", "19-"},      {"adobe indesign 2020", "20-"},
                 {"adobe indesign 2021", "21-"}};
    SID_Scanning = true;
    SID_Stop_requested = false;
    SID_Files_Found = 0;
    SID_InDesignFound.clear();
    QCoreApplication::processEvents();
    const QString root = PlatformPaths::applicationsRoot();
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (SID_Stop_requested)
            break;
        const QString lower = entry.toLower();
        for (const auto &k : known) {
            if (lower != QLatin1String(k.folder))
                continue;
            const QStringList inside = QDir(root + QLatin1Char('/') + entry).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            const bool hasApp = std::any_of(inside.begin(), inside.end(), [&](const QString &name) {
                return name.toLower() == lower + QStringLiteral(".app");
            });
            if (hasApp) {
                SID_InDesignFound += QLatin1String(k.marker);
                ++SID_Files_Found;
            }
        }
    }
    SID_Scanning = false;
}

void TfrmProject::SetInDesign()
{
    IsPossibleToChange = false;
    QNMain->SearchInDesign();
    QCoreApplication::processEvents();
    if (QNMain->SID_Files_Found <= 0) {
        QNMessage(UIText[258], UIText[377], mkInfo, mfCancel);
    } else {
        cbImpaginatore->clear();
        static const struct {
            const char *marker;
            const char *key;
        } keys[] = {{"21-", "2021"},   {"20-", "2020"},   {"19-", "CC2019"}, {"18-", "CC2018"}, {"17-", "CC2017"},
                    {"15-", "CC2015"}, {"14-", "CC2014"}, {"cs6-", "CS6"},   {"cc-", "CC"}};
        for (const auto &k : keys) {
            if (QNMain->SID_InDesignFound.contains(QLatin1String(k.marker)))
                cbImpaginatore->addItem(QLatin1String(k.key));
        }
        cbImpaginatore->setCurrentIndex(0);
    }
    IsPossibleToChange = true;
    QCoreApplication::processEvents();
}

void TfrmProject::MenageInDesignFile()
{
    for (int i = 1; i <= 10; ++i)
        QNMain->mnuInddFile[size_t(i)]->setVisible(false);
    QNMain->mnuInDesignFiles->menuAction()->setEnabled(false);
    for (int r = 0; r < 10; ++r) {
        const QTableWidgetItem *item = SGFileName->item(r, 0);
        if (!item || item->text().isEmpty())
            continue;
        // The item carries the document's path; its caption shows it as it stands.
        QNMain->mnuInddFile[size_t(r + 1)]->setData(item->text());
        QNMain->mnuInddFile[size_t(r + 1)]->setText(PlainCaption(item->text()));
        QNMain->mnuInddFile[size_t(r + 1)]->setVisible(true);
        QNMain->mnuInDesignFiles->menuAction()->setEnabled(true);
    }
}

// ---- putting a project into the main window -------------------------------------------------

void TfrmProject::SetProject()
{
    TQNMain &M = *QNMain;
    // The opening ends here, also where it stops early: a project still named (left
    // to correct, or a workbook not reconnected) can be closed, an abandoned one not.
    const auto opened = qScopeGuard([&M] {
        M.ProjectLoading = false;
        M.mnuChiudiProgetto->setEnabled(!M.TCMain->isHidden() || !ProjectFileName.isEmpty());
    });
    M.DoActive = false;
    M.LabelWP->setText(WorkPath);
    EditNomeProgetto->setText(TheProject.Project_Name);
    EditDescrizione->setText(TheProject.Project_Description);
    SGFileDati->setRowCount(TheProject.DB_Count);
    TQNMain::SetTabItemVisible(M.DBFile[1], false);

    const int version = cbImpaginatore->findText(TheProject.Project_Indd_Version, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (version >= 0)
        cbImpaginatore->setCurrentIndex(version);
    else
        QNMessage(UIText[258], UIText[377], mkInfo, mfCancel);

    for (int i = 1; i <= TheProject.DB_Count; ++i) {
        const DBRecord &db = TheProject.DB[size_t(i)];
        const QString values[] = {ProjectRoutines::FileNameOf(db.DB_FileName), db.DB_ActiveSheet, db.DB_MainField,
                                  db.DB_RaggField,            db.DB_ImageField,  db.DB_FileName};
        for (int c = 0; c < 6; ++c)
            SGFileDati->setItem(i - 1, c, new QTableWidgetItem(values[c]));
    }
    SetDBNames();
    M.CancellaSlotInfo();

    for (int k = 1; k <= DBNamesCount; ++k) {
        // The workbook whose sheets the project names: the one replaced when this
        // workbook is reconnected below.
        QString sheetsSetFor = DBNames[size_t(k)];
        // Whether the user was told that no file stands where the workbook should.
        bool absenceTold = false;
        // A folder, a pipe or a device of the workbook's name is no workbook either,
        // and the question says what it is instead.
        if (!QFileInfo(DBNames[size_t(k)]).isFile()) {
            const QString name = HtmlValue(ProjectRoutines::FileNameOf(DBNames[size_t(k)]));
            const QString notAFile = ReadFile::kindText(ReadFile::kindOf(DBNames[size_t(k)]));
            const int answer = QNMessage(UIText[258],
                UIText[372] + name
                    + (notAFile.isEmpty() ? UIText[373]
                                          : ProgramText(ProgramTextId::WorkbookNotAFile, notAFile)),
                mkYesNo, mfYes);
            absenceTold = answer != ansYes;
            if (answer == ansYes) {
                const QString old = DBNames[size_t(k)];
                QString folder = QFileInfo(old).absolutePath();
                if (!M.SelectFile(EditMissingFileDati, folder, QStringLiteral("xlsx"),
                                  QStringLiteral("Excel files|*.xls;*.xlsx;*.xlsm|All files|*.*"),
                                  QStringLiteral("Nuovo file dati"), false))
                    return;
                const QString chosen = EditMissingFileDati->text();
                QString error;
                const bool opens = OpenXlsTemp(chosen, &error);
                XlsTemp->reset(); // only a test: the load below reads the workbook
                if (!opens) {
                    setWindowTitle(PrgTitle);
                    // The chosen file is the cause: not a system error.
                    QNMessage(UIText[251],
                        UIText[374] + QStringLiteral(" <b>") + HtmlText(error) + QStringLiteral("</b>"),
                        mkError, mfCancel);
                    return;
                }
                DBNames[size_t(k)] = chosen;
                WorkbookRelinked = true;
                for (int r = 0; r < SGFileDati->rowCount(); ++r) {
                    QTableWidgetItem *item = SGFileDati->item(r, 5);
                    if (item && item->text() == old) {
                        item->setText(chosen);
                        if (r + 1 <= MaxDB)
                            TheProject.DB[size_t(r + 1)].DB_FileName = chosen;
                    }
                }
            }
        }
        bool setupFlag = true;
        bool failureSaid = false;
        const bool loaded = M.LoadFile(k, DBNames[size_t(k)], setupFlag, &failureSaid, absenceTold);
        if (!loaded && setupFlag) {
            // A workbook that could not be read at all has had its one message, and
            // its entries keep what the project holds: the user corrects the path or
            // the workbook, not settings the project already has. A workbook that was
            // read but lacks the project's sheets says so, and those entries' sheet
            // and fields are to be chosen again.
            if (!failureSaid) {
                // The workbook's own sheets are the cause: not a system error.
                QNMessage(UIText[251],
                          UIText[375] + HtmlValue(ProjectRoutines::FileNameOf(sheetsSetFor)) + UIText[376]
                              + QStringLiteral(" [") + HtmlValue(ProjectRoutines::FileNameOf(DBNames[size_t(k)]))
                              + QStringLiteral("]."),
                          mkError, mfCancel);
                for (int r = 0; r < SGFileDati->rowCount(); ++r) {
                    const QTableWidgetItem *item = SGFileDati->item(r, 5);
                    if (item && item->text() == DBNames[size_t(k)]) {
                        for (int c : {1, 2, 3})
                            SGFileDati->setItem(r, c, new QTableWidgetItem(QString()));
                    }
                }
            }
            M.mnuImpostazioneProgetto->setEnabled(true);
            // The list is corrected and saved as in the project settings, whatever
            // the form was last used for.
            Normal();
            btnElimina->setEnabled(SGFileDati->rowCount() >= 1);
            btnModifica->setEnabled(SGFileDati->rowCount() >= 1);
            for (QPushButton *b : {btnUp, btnDown, btnUpSheet, btnDownSheet})
                b->setEnabled(SGFileDati->rowCount() >= 2);
            M.ShowFormInFront(this, SGFileDati);
            return;
        }
        if (!loaded) {
            M.Action_AbortProgetto();
            return;
        }
        TQNMain::SetTabName(M.TCMain, k - 1, ProjectRoutines::FileNameOf(DBNames[size_t(k)]));
        TQNMain::SetTabItemVisible(M.DBFile[size_t(k)], true);
    }

    if (cbUsaCartellaImmagini->isChecked() && !EditImagePath->text().trimmed().isEmpty()
        && !QFileInfo(EditImagePath->text().trimmed()).isDir()) {
        if (QNMessage(UIText[258], UIText[380], mkYesNo, mfYes) == ansYes) {
            QString chosen;
            if (!TestHooks::takeFileName(&chosen)) {
                const QString start = QFileInfo(EditImagePath->text().trimmed()).absolutePath();
                chosen = QFileDialog::getExistingDirectory(&M, UIText[302], start);
            }
            if (!chosen.isEmpty())
                EditImagePath->setText(chosen);
        }
    }

    M.TCMain->show();
    M.PanelKeys->setEnabled(true);
    M.ToolBarMain->setEnabled(true);

    M.General_ActiveSheet = M.RitornaPrimoFoglio(1);
    M.General_ActiveSheetIdx = M.RitornaPrimoIndiceFoglio(1);
    M.LabelFoglioSelezionato->setText(M.General_ActiveSheet);
    M.tcSheets[1]->setCurrentIndex(1);
    M.TCMain->setCurrentWidget(M.DBFile[1]);
    M.General_ActiveDBFile = ProjectRoutines::FileNameOf(DBNames[1]);
    M.General_ActiveDBFileIndex = M.TCMain->currentIndex() + 1;
    M.LabelDBSelezionato->setText(M.General_ActiveDBFile);
    M.General_ActiveUniqueCode = SearchUniqueCode();
    M.General_ActiveUniqueCodeX = RP_FNCInGrid(M.General_ActiveUniqueCode, 1);
    M.LabelCodiceUnivocoSelezionato->setText(M.General_ActiveUniqueCode);
    M.EditCampoCodiceUnivoco->setText(M.General_ActiveUniqueCode);
    M.LabelTAG->setText(LabelRiepilogo_TAG->text());
    M.LabelMetodo->setText(LabelRiepilogo_Metodo->text());
    M.General_ActiveRaggrCode = SearchRaggrCode();
    M.General_ActiveRaggrCodeX = RP_FNCInGrid(M.General_ActiveRaggrCode, 1);

    // Each file shows its first sheet.
    int previous = M.SlotInfo[1].Slot;
    for (int e = 2; e <= 1024; ++e) {
        const TQNMain::SlotInfoRecord &r = M.SlotInfo[size_t(e)];
        if (r.Slot == 0)
            continue;
        if (SheetGrid *G = M.Grid(r.Grid))
            G->setVisible(r.Slot != previous);
        previous = r.Slot;
    }
    M.SG1->setVisible(true);

    if (M.GridEditing)
        M.SetGridEditing(false);
    UIText[230] = UIText[231];

    M.DoActive = true;
    M.tcSheets1Change();
    // The keys work on the first sheet at once.
    M.SG1->setFocus();
    MenageInDesignFile();
    M.SetMenus(true);
    M.popRivelaImmagineInEsploraRisorse->setEnabled(false);
    M.mnuRivelaImmagineInEsploraRisorse->setEnabled(false);
    frmConfig->ManageHistory(ProjectFileName);
    QCoreApplication::processEvents();
}

int TfrmProject::RP_FNCInGrid(const QString &title, int slot) const
{
    return QNMain->ColumnOfTitle(title, slot);
}

bool TfrmProject::RefuseNotAFile(const QString &path)
{
    const QString error = ReadFile::notAFileError(path);
    if (error.isEmpty())
        return true; // a file, or nothing: the opening says what it finds
    showError(error);
    return false;
}

bool TfrmProject::OpenProject()
{
    QString chosen;
    if (!TestHooks::takeFileName(&chosen)) {
        chosen = QFileDialog::getOpenFileName(QNMain, QStringLiteral("Apertura progetto"), QString(),
                                              QStringLiteral("Quindro Project (*.zuz)"));
    }
    if (chosen.isEmpty())
        return false;
    // A pipe, a folder or a device of that name is refused before the open project
    // is closed for it.
    if (!RefuseNotAFile(chosen))
        return false;
    if (!ProjectFileName.isEmpty() && !QNMain->Action_ChiudiProgetto(0))
        return false;
    return QNMain->Action_CaricaProgetto(chosen);
}

void TfrmProject::OpenProjectFromHistory(const QString &PName)
{
    // A folder where the project was is reported as missing, a pipe or a device as
    // what it is, before the open project is closed for it.
    const ReadFile::Kind kind = ReadFile::kindOf(PName);
    if (kind == ReadFile::Kind::Missing || kind == ReadFile::Kind::Folder) {
        QNMessage(UIText[255], UIText[342] + HtmlValue(ProjectRoutines::FileNameOf(PName)) + UIText[343],
            mkInfo, mfCancel);
        return;
    }
    if (!RefuseNotAFile(PName))
        return;
    if (!ProjectFileName.isEmpty() && !QNMain->Action_ChiudiProgetto(0))
        return;
    if (QNMain->Action_CaricaProgetto(PName))
        SetProject();
    frmConfig->ManageHistory(ProjectFileName);
    QNMain->SetBusy(false);
    QCoreApplication::processEvents();
}

bool TfrmProject::SalvaProject()
{
    QString chosen;
    if (!TestHooks::takeFileName(&chosen)) {
        QFileDialog dialog(QNMain, QStringLiteral("Salvataggio progetto"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Quindro Project (*.zuz)"));
        dialog.setDefaultSuffix(QStringLiteral("zuz"));
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(EditNomeProgetto->text() + QStringLiteral(".zuz"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return false;
    bool verbose = false;
    if (QFileInfo::exists(chosen)) {
        const int answer = QNMessage(UIText[256],
            UIText[392] + HtmlValue(ProjectRoutines::FileNameOf(chosen)) + UIText[393], mkYesNoCancel, mfYes);
        if (answer == ansCancel || answer == ansNo)
            return false;
        verbose = true;
    }
    // The project now lives in the chosen file, once it is written: the next save
    // goes there and the window names it.
    const QString previous = ProjectFileName;
    ProjectFileName = chosen;
    if (!SProject(ProjectFileName, verbose)) {
        ProjectFileName = previous;
        return false;
    }
    QNMain->setWindowTitle(ProjectRoutines::ProjectCaption(ProjectFileName));
    return true;
}

// ---- the main window's project commands -------------------------------------------------------

int TQNMain::ColumnOfTitle(const QString &title, int slot) const
{
    SheetGrid *G = Grid(slot);
    return G ? RP_FNC(title, G->Texts()) : -1;
}

bool TQNMain::Action_CaricaProgetto(const QString &FileName)
{
    ProjectFileName = FileName;
    ProjectLoading = true;
    if (!frmProject->OProject(ProjectFileName)) {
        ProjectLoading = false;
        ProjectFileName.clear();
        setWindowTitle(PrgTitle);
        return false;
    }
    setWindowTitle(ProjectRoutines::ProjectCaption(ProjectFileName));
    QCoreApplication::processEvents();
    return true;
}

void TQNMain::SetGridEditing(bool on)
{
    GridEditing = on;
    // The grid of a chart, macro or dialog sheet stays read-only: it cannot hold cells.
    auto editable = [&](int grid) {
        const SlotInfoRecord *r = EntryOfGrid(grid);
        const wb::Workbook *book = r && r->Slot >= 1 && r->Slot <= 32 ? Xls[size_t(r->Slot)].get() : nullptr;
        return on && (!book || book->holdsCells(r->SheetIndex));
    };
    // Within a sheet that holds cells, those that its structure owns (array
    // formulas, merges, pivot tables, table headers) stay read-only, with the
    // workbook's reason. Grid cell (c, r) is workbook cell (r + 1, c + 1).
    auto lockCells = [&](int grid) {
        SheetGrid *G = Grid(grid);
        const SlotInfoRecord *r = EntryOfGrid(grid);
        if (!G)
            return;
        if (!on || !r || r->Slot < 1 || r->Slot > 32) {
            G->SetLockProvider({});
            G->SetValueCheck({});
            G->SetGrowthCheck({});
            return;
        }
        const int file = r->Slot;
        const int sheet = r->SheetIndex;
        G->SetLockProvider([this, file, sheet](int col, int row) {
            const wb::Workbook *book = Xls[size_t(file)].get();
            return book ? book->editRefusal(sheet, row + 1, col + 1).text(CurrentProgramTextLanguage()) : QString();
        });
        // A paste is checked whole before it changes a cell: each text as the
        // workbook would take it typed, and the rows and columns the sheet can grow to.
        G->SetValueCheck([this, file, sheet](int col, int row, const QString &text) {
            const wb::Workbook *book = Xls[size_t(file)].get();
            return book ? book->typedRefusal(sheet, row + 1, col + 1, text).text(CurrentProgramTextLanguage())
                        : QString();
        });
        G->SetGrowthCheck([this, file, sheet](int rows, int columns) {
            const wb::Workbook *book = Xls[size_t(file)].get();
            return book ? book->pasteRefusal(sheet, rows, columns).text(CurrentProgramTextLanguage())
                        : QString();
        });
    };
    SG1->SetEditingEnabled(editable(1));
    SG1->SetClipboardEnabled(editable(1));
    lockCells(1);
    for (int e = 2; e <= 1024; ++e) {
        if (SlotInfo[size_t(e)].Slot != 0 && SG[size_t(e)]) {
            SG[size_t(e)]->SetEditingEnabled(editable(e));
            SG[size_t(e)]->SetClipboardEnabled(editable(e));
            lockCells(e);
        }
    }
    ImgAbilitaGriglia->setPixmap(QIcon(on ? QStringLiteral(":/icons/unlocked.svg") : QStringLiteral(":/icons/locked.svg")).pixmap(20, 20));
    mnuAbilitaGriglia->setText(UIText[on ? 279 : 280]);
    UIText[230] = UIText[on ? 232 : 231];
    LabelEditMode->setText(ProgramText(ProgramTextId::GridEditingOn));
    LabelEditMode->setVisible(on);
    LayOutStatusLine();
    // The status line stops saying that editing is off once it is on.
    if (on && StatusSaysEditingOff())
        LabelStatus->setText(UIText[264]);
}

void TQNMain::Action_AbilitaGriglia()
{
    const int s = RitornaGriglia(General_ActiveDBFileIndex, General_ActiveSheet);
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    // The rights are looked at again: a file made writable since it was opened
    // takes edits now, one made read-only refuses them.
    QStringList readOnly;
    if (!GridEditing) {
        for (int n = 1; n <= 32; ++n) {
            wb::Workbook *book = Xls[size_t(n)].get();
            if (!book || book->fileName().isEmpty())
                continue;
            if (!book->checkWritable())
                readOnly.append(book->readOnlyReason().text(CurrentProgramTextLanguage()));
            ShowReadOnly(n);
        }
    }
    SetGridEditing(!GridEditing);
    // Editing is on, but not for the workbooks no save could write: the user is told
    // which, and why, before typing into them.
    if (!readOnly.isEmpty()) {
        LabelStatus->setText(readOnly.first());
        QStringList items;
        for (const QString &reason : readOnly)
            items.append(HtmlText(reason));
        QNMessage(UIText[255],
            QStringLiteral("<br><br>") + ProgramText(ProgramTextId::WorkbooksReadOnly) + QStringLiteral("<br><br>")
                + items.join(QStringLiteral("<br><br>")),
            mkInfo, mfCancel);
    }
    if (SheetGrid *G = Grid(s))
        G->setFocus();
}

void TQNMain::ClearWorkspace(bool deleteGrids)
{
    setWindowTitle(PrgTitle);
    ProjectFileName.clear();
    frmProject->ResetProject();
    frmProject->ClearData();
    QNMain->SetBusy(false);
    QCoreApplication::processEvents();
    PanelEngine->hide();
    // The rows of the lower panel name cells of this project's grids; kept, a click
    // on one would lead into whatever sheet the next project puts in that grid.
    ClearEngineLists();
    IndexCampoCodiceUnivoco = 0;
    DoActive = true;
    DatabaseModified = false;
    EditedCells.clear();
    SG1->SetFocusedCell(0, 0);
    TCMain->setCurrentWidget(DBFile[1]);
    TCMain->hide();
    ToolBarMain->setEnabled(false);
    PanelKeys->setEnabled(false);
    SystemDelay(10);
    if (deleteGrids) {
        for (int e = 2; e <= 1024; ++e) {
            if (!SlotInfo[size_t(e)].SheetName.isEmpty() && SG[size_t(e)]) {
                delete SG[size_t(e)];
                SG[size_t(e)] = nullptr;
            }
        }
    }
    SystemDelay(10);
    for (int i = 2; i <= 32; ++i) {
        SetTabItemVisible(DBFile[size_t(i)], false);
        SetTabName(TCMain, i - 1, QStringLiteral("-"));
    }
    SystemDelay(10);
    for (int k = 1; k <= 32; ++k) {
        DBNames[size_t(k)].clear();
        Col[size_t(k)] = 1;
        Row[size_t(k)] = 1;
    }
    General_ActiveSheet = QStringLiteral("-");
    General_ActiveDBFile = QStringLiteral("-");
    General_ActiveUniqueCode = QStringLiteral("-");
    General_ActiveRaggrCode = QStringLiteral("-");
    General_ActiveDBFileIndex = 1;
    General_ActiveUniqueCodeX = 0;
    General_ActiveRaggrCodeX = 0;
    for (QLabel *l : {LabelDBSelezionato, LabelFoglioSelezionato, LabelCodiceUnivocoSelezionato, HTMLGeneralCoord, LabelCoord})
        l->setText(QStringLiteral("-"));
    EditCampoCodiceUnivoco->setText(QStringLiteral("-"));
    LabelStatus->setText(UIText[264]);
    // No grid is there to edit.
    LabelEditMode->hide();
    LayOutStatusLine();
    for (int i = 1; i <= 10; ++i)
        mnuInddFile[size_t(i)]->setVisible(false);
    // No picture of the closed project stays on show.
    ResetImagePreview();
    SetMenus(false);
}

void TQNMain::Action_AbortProgetto()
{
    Passwords.forget();
    // The project form left open to correct the list of the abandoned project goes too.
    if (frmProject->isVisible() && !frmProject->isModal())
        frmProject->hide();
    ClearWorkspace(true);
}

bool TQNMain::Action_ChiudiProgetto(int Mode)
{
    if (TCMain->isHidden()) {
        // A project whose opening stopped early (a workbook missing, not relinked or
        // without the project's sheets) is abandoned, so that nothing of it passes to
        // the next project: its path would otherwise stay the one a new project's
        // Save writes to. An opening still under way is left to end.
        if (!ProjectFileName.isEmpty() && !ProjectLoading)
            Action_AbortProgetto();
        return true;
    }
    // Text typed into a cell whose edit is still open counts as an edit.
    FinishGridEdits();
    SaveColDim();
    if (Mode == 0 && DatabaseModified) {
        const int answer = QNMessage(UIText[256], UIText[358], mkYesNoCancel, mfDefault);
        // Yes saves the edits of every workbook; when one could not be saved the
        // project stays open with its edits, as after Cancel.
        if (answer == ansYes && !SaveEditedDatabases())
            return false;
        if (answer == ansCancel)
            return false;
    }
    if (frmProject->WorkbookRelinked && !AskToSaveRelinkedProject())
        return false;
    // The passwords are kept only while the project is open; a reload opens it again.
    if (!m_reopening)
        Passwords.forget();
    ClearWorkspace(true);
    return true;
}

bool TQNMain::AskToSaveRelinkedProject()
{
    const QString name = HtmlValue(ProjectRoutines::FileNameOf(ProjectFileName));
    const QString question = ProgramText(ProgramTextId::ProjectRelinkedSave);
    const int answer = QNMessage(UIText[256], QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>: ")
                                                  + question.arg(name),
                                 mkYesNoCancel, mfYes);
    if (answer == ansCancel)
        return false;
    // A project that could not be written stays open, so that the new link is not lost.
    return answer != ansYes || frmProject->SProject(ProjectFileName, false);
}

bool TQNMain::ReopenProject(const QString &path, int closeMode)
{
    m_reopening = true;
    const bool closed = Action_ChiudiProgetto(closeMode);
    m_reopening = false;
    if (!closed)
        return false;
    QCoreApplication::processEvents();
    if (Action_CaricaProgetto(path))
        frmProject->SetProject();
    return true;
}

void TQNMain::ShowFormInFront(QWidget *form, QWidget *focus)
{
    form->show();
    if (focus)
        focus->setFocus();
    form->raise();
    form->activateWindow();
    // Shown while the main window is still coming up (a project opened at start-up),
    // the form would end up behind it once it appears: it comes forward again then.
    m_frontForm = isActiveWindow() ? nullptr : form;
}

void TQNMain::Action_NuovoProgetto()
{
    if (!ProjectFileName.isEmpty()) {
        if (QNMessage(UIText[256],
                UIText[355] + HtmlValue(ProjectRoutines::FileNameOf(ProjectFileName)) + UIText[356], mkYesNo,
                mfNo)
            == ansNo)
            return;
    }
    if (!Action_ChiudiProgetto(0))
        return;
    frmProject->EditNomeProgetto->setEnabled(true);
    if (frmConfig->cbShowNewPrjWiz->isChecked()) {
        if (QNMessage(UIText[257], UIText[357], mkHintDontShow, mfCancel) == ansYes) {
            frmConfig->cbShowNewPrjWiz->setChecked(false);
            frmConfig->SConfig(false);
        }
    }
    frmProject->Wizard();
    frmProject->SetInDesign();
    ShowProjectForm();
    // Passwords typed for the workbooks of a project that was not made are dropped.
    if (frmProject->NotDone)
        Passwords.forget();
    if (!frmProject->NotDone && Action_CaricaProgetto(ProjectFileName))
        frmProject->SetProject();
    QNMain->SetBusy(false);
    QCoreApplication::processEvents();
}

void TQNMain::ShowProjectForm()
{
    TestHooks::DialogAnswer answer;
    if (TestHooks::takeDialog(&answer)) {
        // A test decides how the form ends: accepted keeps what the test set.
        frmProject->NotDone = !answer.accepted;
        return;
    }
    // Left open after an opening that stopped early, it is shown again as a modal form.
    if (frmProject->isVisible())
        frmProject->hide();
    frmProject->exec();
}

void TQNMain::Action_ApriProgetto()
{
    if (frmProject->OpenProject()) {
        frmProject->SetProject();
        frmConfig->ManageHistory(ProjectFileName);
    }
    QNMain->SetBusy(false);
    QCoreApplication::processEvents();
}

void TQNMain::Action_SalvaProgetto()
{
    if (!ProjectFileName.isEmpty())
        frmProject->SProject(ProjectFileName, true);
    else
        frmProject->SalvaProject();
}

void TQNMain::Action_SalvaProgettoConNome()
{
    frmProject->SalvaProject();
}

void TQNMain::Action_ImpostazioneProgetto()
{
    frmProject->Normal();
    ShowProjectForm();
    if (frmProject->NotDone)
        return;
    if (frmProject->MustBeReload) {
        // A close cancelled over unsaved grid edits keeps the loaded project; the
        // saved list takes effect at the next reload.
        const QString path = ProjectFileName;
        if (ReopenProject(path, 0)) {
            QCoreApplication::processEvents();
            QNMain->SetBusy(false);
            QCoreApplication::processEvents();
        }
    }
    frmProject->SetSelection();
    frmProject->MenageInDesignFile();
}

void TQNMain::Action_ImpostazioneMetodo()
{
    frmProject->SetMethod();
    ShowProjectForm();
}
