// The main window's workspace: workbooks read into one grid per listed sheet, the
// sheet and database tabs, the grid-slot table and its look-ups, column widths.
#include "TQNMain.h"

#include "GridColours.h"
#include "Language.h"
#include "LineListFile.h"
#include "LinkTag.h"
#include "ProgramText.h"
#include "PageTabs.h"
#include "ProjectRoutines.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "ShownText.h"
#include "TPasswordDialog.h"
#include "TestHooks.h"
#include "Universal.h"
#include "ClickLabel.h"
#include "TfrmProject.h"
#include "Vars.h"
#include "Workbook.h"
#include "projects/config/PreferencesFile.h"
#include "projects/config/TfrmConfig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <new>
#include <stdexcept>

namespace {

// Names in the loader are compared trimmed, with ASCII letters upper-cased.
QString loadKey(const QString &s)
{
    // Both the workbook path and the sheet names go through this key, so " Foglio1 " and "FOGLIO1"
    // find each other; letters outside ASCII keep their case, so they must match exactly.
    return AsciiUpper(s.trimmed());
}

// The page's "Tag" property holds the grid slot set by LoadFile; a null page gives -1, and a page
// with no Tag at all gives 0, because an empty QVariant converts to 0.
int tabTag(QWidget *tab)
{
    return tab ? tab->property("Tag").toInt() : -1;
}

// A missing tab bar gives a null page instead of a dereference, so callers only need to test the
// page.
QWidget *tabAt(PageTabs *tabs, int position)
{
    return tabs ? tabs->Page(position) : nullptr;
}

} // namespace

// Builds WorkPath + workbook file name + "_" + escaped sheet name + ".dim", so each sheet of each
// workbook keeps its own column widths; for example, sheet "A/B" becomes "..._A%2FB.dim".
QString TQNMain::WidthFilePath(const QString &workbook, const QString &sheet) const
{
    // A sheet name is the workbook's to choose: one holding "/" must not send the
    // file into another folder, nor a very long one make a name no folder can hold.
    QString name = ProjectRoutines::FileNameOf(workbook) + QLatin1Char('_');
    for (const QChar c : sheet) {
        if (c == QLatin1Char('/'))
            name += QLatin1String("%2F");
        else if (c.isNull())
            name += QLatin1String("%00");
        else
            name += c;
    }
    // The cap is counted in UTF-8 bytes, not characters, because the file system limits bytes: 60
    // accented letters take 120 bytes.
    constexpr qsizetype longest = 200; // bytes, well inside the usual 255
    if (name.toUtf8().size() > longest) {
        // The hash is taken over the whole long name, so two names that share their first 183
        // bytes still end in different suffixes.
        const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        qsizetype keep = 0;
        qsizetype bytes = 0;
        while (keep < name.size()) {
            // A surrogate pair is measured and kept as one character; cutting it in half would
            // leave a lone surrogate that does not encode as valid UTF-8.
            const qsizetype step = name.at(keep).isHighSurrogate() && keep + 1 < name.size() ? 2 : 1;
            const qsizetype add = name.mid(keep, step).toUtf8().size();
            // Space is left for "~" plus 16 hex digits: the prefix stops at 183 bytes, and 183 + 1
            // + 16 = 200.
            if (bytes + add > longest - 17)
                break;
            bytes += add;
            keep += step;
        }
        name = name.left(keep) + QLatin1Char('~') + QString::fromLatin1(hash);
    }
    // Nothing is put between WorkPath and the name, so WorkPath needs its own trailing separator
    // for the file to land inside it.
    return WorkPath + name + QStringLiteral(".dim");
}

// Slot 1 is the fixed grid SG1; slots 2..1024 index SG, which stays null until CreateGrid fills
// that slot; any other number gives null.
SheetGrid *TQNMain::Grid(int slot) const
{
    if (slot == 1)
        return SG1;
    if (slot >= 2 && slot <= 1024)
        return SG[size_t(slot)];
    return nullptr;
}

// ---- slot table -------------------------------------------------------------------

void TQNMain::CancellaSlotInfo()
{
    // Setting Slot to 0 marks every entry free for AggiungiSlotInfo, including entry 0, which the
    // look-ups never read; FileName is left as it is and is overwritten when the entry is reused.
    for (SlotInfoRecord &e : SlotInfo) {
        e.Slot = 0;
        e.SheetIndex = 0;
        e.TabIndex = 0;
        e.Grid = 0;
        e.SheetName.clear();
    }
}

// Takes the first free entry from 1 upward, and its index becomes the grid number, so entry e
// always describes grid e. Returns 0 when all 1024 are taken.
int TQNMain::AggiungiSlotInfo(int n, const QString &P, const QString &S, int i)
{
    for (int e = 1; e <= 1024; ++e) {
        SlotInfoRecord &r = SlotInfo[size_t(e)];
        if (r.Slot != 0)
            continue;
        r.Slot = n;
        r.FileName = P;
        r.SheetName = S;
        r.SheetIndex = i;
        r.Grid = e;
        // Tab numbers count up while consecutive entries belong to the same file: if file 1 fills
        // entries 1–3 and file 2 then takes 4 and 5, their tabs are 1, 2, 3 and 1, 2.
        r.TabIndex = (e == 1 || SlotInfo[size_t(e - 1)].Slot != n) ? 1 : SlotInfo[size_t(e - 1)].TabIndex + 1;
        return e;
    }
    return 0;
}

// A linear scan over entries 1..1024 that returns the first match, so when two entries match, the
// lower one wins; entry 0 is never tested.
const TQNMain::SlotInfoRecord *TQNMain::FindSlotEntry(const std::function<bool(const SlotInfoRecord &)> &match) const
{
    for (int e = 1; e <= 1024; ++e) {
        if (match(SlotInfo[size_t(e)]))
            return &SlotInfo[size_t(e)];
    }
    return nullptr;
}

const TQNMain::SlotInfoRecord *TQNMain::EntryOfSheet(int n, const QString &S) const
{
    // The sheet name is compared exactly, unlike the trimmed, upper-cased comparison the loader
    // uses when it matches the project list.
    return FindSlotEntry([&](const SlotInfoRecord &r) { return r.Slot == n && r.SheetName == S; });
}

const TQNMain::SlotInfoRecord *TQNMain::EntryOfGrid(int slot) const
{
    return FindSlotEntry([&](const SlotInfoRecord &r) { return r.Grid == slot; });
}

const TQNMain::SlotInfoRecord *TQNMain::FirstEntryOfFile(int n) const
{
    return FindSlotEntry([&](const SlotInfoRecord &r) { return r.Slot == n; });
}

int TQNMain::RitornaGriglia(int n, const QString &S) const
{
    const SlotInfoRecord *r = EntryOfSheet(n, S);
    // An unknown sheet falls back to grid 1 (SG1), so callers always get a slot number, never 0.
    return r ? r->Grid : 1;
}

// Reads the Grid of the entry after the one for this slot. A used entry there gives slot + 1, a
// cleared entry gives 0, the last entry gives 0, and an unknown slot gives 1.
int TQNMain::RitornaGrigliaSuccessiva(int slot) const
{
    const SlotInfoRecord *r = EntryOfGrid(slot);
    if (!r)
        return 1;
    const qsizetype e = r - SlotInfo.data();
    return e < 1024 ? SlotInfo[size_t(e + 1)].Grid : 0;
}

// Tries each file slot 1..32 whose stored path has this file name and that holds sheet S. On
// success it sets n and returns the grid; otherwise it returns 1 and leaves n untouched, so
// callers should set n first.
int TQNMain::RitornaGrigliaByFileName(const QString &fileName, const QString &S, int &n) const
{
    for (int i = 1; i <= 32; ++i) {
        if (DBNames[size_t(i)].isEmpty() || ProjectRoutines::FileNameOf(DBNames[size_t(i)]) != fileName)
            continue;
        if (const SlotInfoRecord *r = EntryOfSheet(i, S)) {
            n = i;
            return r->Grid;
        }
    }
    return 1;
}

int TQNMain::RitornaIndiceFoglio(int n, const QString &S) const
{
    const SlotInfoRecord *r = EntryOfSheet(n, S);
    // Defaults to sheet index 1 when the pair is unknown, whereas RitornaPrimoIndiceFoglio
    // defaults to 0.
    return r ? r->SheetIndex : 1;
}

QString TQNMain::RitornaPrimoFoglio(int n) const
{
    const SlotInfoRecord *r = FirstEntryOfFile(n);
    return r ? r->SheetName : QString();
}

int TQNMain::RitornaPrimoIndiceFoglio(int n) const
{
    const SlotInfoRecord *r = FirstEntryOfFile(n);
    return r ? r->SheetIndex : 0;
}

bool TQNMain::GridBelong(int slot, int n) const
{
    // True only when a single entry holds both this grid and this file.
    return FindSlotEntry([&](const SlotInfoRecord &r) { return r.Grid == slot && r.Slot == n; }) != nullptr;
}

QString TQNMain::RitornaDBFileName(int slot) const
{
    const SlotInfoRecord *r = EntryOfGrid(slot);
    return r ? r->FileName : QString();
}

QString TQNMain::RitornaSheetName(int slot) const
{
    const SlotInfoRecord *r = EntryOfGrid(slot);
    return r ? r->SheetName : QString();
}

// ---- loading ----------------------------------------------------------------------

bool TQNMain::XlsPassword(QString *password)
{
    // A modal dialog that names the file in OpenDialogFileName. On cancel it returns false and
    // leaves *password untouched.
    TPasswordDialog dialog(this);
    dialog.SetFileName(OpenDialogFileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.Password();
    return true;
}

bool TQNMain::OpenWorkbook(wb::Workbook &xls, const QString &path, wb::Error *error)
{
    return Passwords.open(
        xls, path,
        [this, path](QString *password) {
            // Set before the dialog opens, so the password prompt names the workbook now being
            // opened, not the last one.
            OpenDialogFileName = path;
            return XlsPassword(password);
        },
        error);
}

// Gives file n's tab bar its 32 pages, each created only once. The created flags are flat: file 2,
// page 1 is index (2-1)*32+1 = 33. Every page is then hidden, named "-" and tagged -1 until
// LoadFile assigns sheets.
void TQNMain::SetupAspect(int n)
{
    PageTabs *tabs = tcSheets[size_t(n)];
    tabs->setProperty("Tag", n);
    // With DoActive false, SheetTabChange and TCMainChange ignore the current-changed signals that
    // adding and hiding pages sets off; it is turned back on at the end.
    DoActive = false;
    for (int k = 1; k <= 32; ++k) {
        const size_t index = size_t((n - 1) * 32 + k);
        if (!TheTabsCreated[index]) {
            auto *tab = new QWidget;
            tab->setObjectName(QStringLiteral("TabItem%1_%2").arg(n).arg(k));
            tabs->AddPage(tab, QStringLiteral("-"));
            TheTabs[size_t(n)][size_t(k)] = tab;
            TheTabsCreated[index] = true;
        }
        QWidget *tab = TheTabs[size_t(n)][size_t(k)];
        tab->setProperty("Tag", -1);
        SetTabItemVisible(tab, false);
        SetTabName(tabs, tabs->PagePosition(tab), QStringLiteral("-"));
    }
    DoActive = true;
}

// Adding the grid to the layout gives it file n's grid area as parent; it takes SG1's popup menu
// and default column width, and ConnectGrid ties its signals to slot s.
void TQNMain::CreateGrid(int n, int s)
{
    auto *grid = new SheetGrid;
    grid->setObjectName(QStringLiteral("SG%1").arg(s));
    grid->SetPopupMenu(pmSG);
    grid->SetDefaultColumnWidth(SG1->DefaultColumnWidth());
    GridArea[size_t(n)]->layout()->addWidget(grid);
    SG[size_t(s)] = grid;
    ConnectGrid(grid, s);
}

namespace {
// A workbook that is not to be opened as it stands: one that does not fit in memory,
// or whose password was refused or not given. Said once, and the opening stops
// there: the project's sheets are not what went wrong.
// A workbook that could not be opened: the user's file is the cause (missing, a
// folder, damaged, unreadable, refused), not a fault of the system.
struct WorkbookFileError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Derived from WorkbookFileError, so it also counts as a file fault for the message title;
// LoadFile tests for it separately to stop the opening.
struct WorkbookRefusedError : WorkbookFileError
{
    using WorkbookFileError::WorkbookFileError;
};

// Too little memory, a wrong password and a cancelled password prompt are the three codes that end
// the opening.
bool endsTheOpening(wb::ErrorCode code)
{
    return code == wb::ErrorCode::TooLarge || code == wb::ErrorCode::WrongPassword
        || code == wb::ErrorCode::PasswordCancelled;
}

// The engine's message in the interface's language.
[[noreturn]] void throwWorkbookError(const wb::Error &error)
{
    // Picks the exception type by the error code, and LoadFile's catch reads that type to choose
    // the title and the flags it reports.
    const std::string text = error.text(CurrentProgramTextLanguage()).toStdString();
    if (endsTheOpening(error.code))
        throw WorkbookRefusedError(text);
    throw WorkbookFileError(text);
}
} // namespace

// Outcomes: true when at least one sheet got a grid. When it returns false, setupFlag is false
// after a refused title, a refused password or too little memory, and *failureSaid is true
// whenever the failure has already been shown to the user.
bool TQNMain::LoadFile(int n, const QString &P, bool &setupFlag, bool *failureSaid, bool absenceTold)
{
    // Starts true, so read errors other than refusals leave it true and the caller can tell them
    // apart from a refused opening.
    setupFlag = true;
    if (failureSaid)
        *failureSaid = false;
    bool built = false;
    try {
        OpenDialogFileName = P;
        // Xls[n] must already hold a workbook object; it is used here without a null test.
        wb::Workbook &xls = *Xls[size_t(n)];
        wb::Error error;
        if (!OpenWorkbook(xls, P, &error)) {
            // No file where the workbook should be, and the user was asked about it
            // already: that question was the one message.
            if (absenceTold && !QFileInfo(P).isFile()) {
                // The half-opened workbook is dropped, so a later look never sees stale sheets.
                xls.reset();
                setWindowTitle(
                    ProjectFileName.isEmpty() ? PrgTitle : ProjectRoutines::ProjectCaption(ProjectFileName));
                if (failureSaid)
                    *failureSaid = true;
                return false;
            }
            throwWorkbookError(error);
        }

        PageTabs *tabs = tcSheets[size_t(n)];
        // File 1's tab bar is fixed in the form and is reused as it stands; files 2 and up get
        // their bar created on first use and then set up by SetupAspect.
        if (n == 1) {
            for (int p = 0; p < tabs->PageCount(); ++p) {
                tabs->SetPageVisible(p, false);
                SetTabName(tabs, p, QStringLiteral("-"));
            }
        } else {
            if (!tcSheetsCreated[size_t(n)]) {
                tabs = new PageTabs;
                tabs->setObjectName(QStringLiteral("tcSheets%1").arg(n));
                tcSheets[size_t(n)] = tabs;
                tcSheetsCreated[size_t(n)] = true;
                DBFile[size_t(n)]->layout()->addWidget(tabs);
                tabs->setTabPosition(QTabWidget::South);
                tabs->setDocumentMode(true);
                // Matches file 1's bar, so every file's sheet tabs line up at the same height.
                tabs->setFixedHeight(tcSheets[1]->height());
                // Every created bar goes to tcSheetsChange, which acts on the active file index
                // rather than on n.
                connect(tabs, &QTabWidget::currentChanged, this, [this] { tcSheetsChange(); });
            }
            tabs->setVisible(true);
            SetupAspect(n);
        }

        int k = 0;
        QTableWidget *list = frmProject->SGFileDati;
        const QString pathKey = loadKey(P);
        // The project list is the outer loop, so grids and tabs follow the project's order of
        // sheets, not the workbook's; a row listed twice gets two slots. Column 5 holds the path
        // and column 1 the sheet.
        for (int j = 0; j < list->rowCount(); ++j) {
            for (int i = 1; i <= xls.sheetCount(); ++i) {
                const QString N = xls.sheetName(i);
                const QTableWidgetItem *pathItem = list->item(j, 5);
                const QTableWidgetItem *sheetItem = list->item(j, 1);
                if (!pathItem || !sheetItem || loadKey(pathItem->text()) != pathKey
                    || loadKey(sheetItem->text()) != loadKey(N))
                    continue;
                ++k;
                // The k-th matched sheet takes page position k; when no page is there, the sheet
                // still gets its slot and grid but no tab.
                QWidget *tab = tabAt(tabs, k);
                if (tab) {
                    const int position = tabs->PagePosition(tab);
                    tabs->SetPageVisible(position, true);
                    SetTabName(tabs, position, N);
                }
                // The slot is written into the tab before the full-table check, so when the table
                // is full the tab carries tag 0.
                const int s = AggiungiSlotInfo(n, P, N, i);
                General_ActiveGrid = s;
                EditGriglia->setText(QString::number(s));
                if (tab)
                    tab->setProperty("Tag", s);
                if (s == 0)
                    continue; // the table is full
                // Only file 1 in slot 1 uses the fixed SG1; every other slot gets a new grid.
                if (n != 1 || s >= 2)
                    CreateGrid(n, s);
                // Must come before SetupGrid, which reads the texts of xls.activeSheet().
                xls.setActiveSheet(i);
                // Each sheet overwrites setupFlag, so after the loop it holds the result of the
                // last sheet set up.
                setupFlag = SetupGrid(n, N);
                RememberGridSelection(s);
                built = true;
            }
        }
        // A refused title has already shown its own message in SetupGrid, so nothing more is said
        // here.
        if (!setupFlag)
            return false;

        // A second pass over the project rows for this workbook: each row whose sheet the workbook
        // lacks gets one information message, one per row.
        for (int j = 0; j < list->rowCount(); ++j) {
            const QTableWidgetItem *pathItem = list->item(j, 5);
            const QTableWidgetItem *sheetItem = list->item(j, 1);
            if (!pathItem || loadKey(pathItem->text()) != pathKey)
                continue;
            const QString sheet = sheetItem ? sheetItem->text() : QString();
            bool found = false;
            for (int i = 1; i <= xls.sheetCount() && !found; ++i)
                found = loadKey(xls.sheetName(i)) == loadKey(sheet);
            if (!found) {
                QNMessage(UIText[255],
                    UIText[338] + QStringLiteral(" ") + HtmlValue(sheet.trimmed()) + QStringLiteral(" ")
                        + UIText[339] + QStringLiteral(" ") + HtmlValue(P, MessagePathLimit),
                    mkInfo, mfCancel);
            }
        }
        setWindowTitle(PrgTitle + QStringLiteral(" - ")
            + ShownText::WindowTitle(ProjectRoutines::FileNameOf(TheProject.Project_FileName)));
        if (built) {
            PanelSheet->setVisible(true);
            ShowCutTexts(P, xls.cutTextCount());
            // A workbook no save could write says so as it opens, and its tab keeps saying it.
            ShowReadOnly(n);
            if (xls.isReadOnly())
                LabelStatus->setText(xls.readOnlyReason().text(CurrentProgramTextLanguage()));
        }
        return built;
    } catch (const std::exception &e) {
        // Catches every std::exception, including those thrown from SetupGrid, and drops the
        // partly read workbook.
        Xls[size_t(n)]->reset();
        // The title keeps naming the project being opened.
        setWindowTitle(ProjectFileName.isEmpty() ? PrgTitle : ProjectRoutines::ProjectCaption(ProjectFileName));
        // Memory that ran out is said in words, not by the exception's name.
        const bool outOfMemory = dynamic_cast<const std::bad_alloc *>(&e) != nullptr;
        // std::bad_alloc's own what() text is not meant for users, so the workbook's out-of-memory
        // message is shown instead.
        const QString what = outOfMemory ? wb::Workbook::notEnoughMemory(P).text(CurrentProgramTextLanguage())
                                         : QString::fromStdString(e.what());
        // A workbook the user's file keeps from opening is said under the plain error
        // title; "System error" is kept for what the system failed at.
        const bool fileFault = dynamic_cast<const WorkbookFileError *>(&e) != nullptr;
        // Title 251 is for a fault in the user's file and 250 for anything else.
        QNMessage(UIText[fileFault ? 251 : 250],
            UIText[283] + QStringLiteral(": ") + HtmlText(ClipForMessage(what, MessagePathLimit)), mkError,
            mfCancel);
        // A workbook too large for the memory, or one whose password was refused or
        // not given, is the one message: the project's sheets are not what went
        // wrong, so the caller does not go on to say they do not match, and leaves
        // the project's list as it is.
        if (outOfMemory || dynamic_cast<const WorkbookRefusedError *>(&e))
            setupFlag = false;
        // Any other workbook that could not be read (missing, a folder, damaged,
        // unreadable) has had its message too: whether its sheets match the project's
        // is not known, so nothing is to be said of them.
        if (failureSaid)
            *failureSaid = true;
        return false;
    }
}

void TQNMain::ShowReadOnly(int n)
{
    // Sets the tooltip of file n's main tab from the read-only reason; a workbook that can be
    // written, or none at all, passes an empty text.
    const wb::Workbook *book = Xls[size_t(n)].get();
    const QString why = book && book->isReadOnly() ? book->readOnlyReason().text(CurrentProgramTextLanguage())
                                                   : QString();
    TCMain->SetPageToolTip(TCMain->PagePosition(DBFile[size_t(n)]), ShownText::ToolTip(why));
}

// Zero or a negative count shows nothing; one uses the singular text; more use the plural with the
// number grouped in the interface language, so 1234 reads "1.234" in Italian and "1,234" in
// English.
void TQNMain::ShowCutTexts(const QString &path, qint64 count)
{
    if (count <= 0)
        return;
    const QString name = ClipForMessage(ProjectRoutines::FileNameOf(path));
    if (count == 1) {
        LabelStatus->setText(ProgramText(ProgramTextId::WorkbookOneTextCut, name));
        return;
    }
    const QLocale locale(
        CurrentProgramTextLanguage() == ProgramTextLanguage::Italian ? QLocale::Italian : QLocale::English);
    LabelStatus->setText(ProgramText(ProgramTextId::WorkbookTextsCut, name, locale.toString(count)));
}

bool TQNMain::SetupGrid(int n, const QString &S)
{
    // The width file is found from the stored path DBNames[n], which must name the same workbook
    // as the path LoadFile opened.
    const QString widthFile = WidthFilePath(DBNames[size_t(n)], S);
    QStringList widths;
    QString widthError;
    // A missing width file is not an error; only a file that exists and cannot be loaded is
    // reported, once, before the defaults are used.
    const bool hasWidths = QFileInfo::exists(widthFile)
        && LineListFile::load(widthFile, widths, &widthError, LineListFile::SettingsFileLimit);
    if (!widthError.isEmpty()) // the default widths apply
        QNErrorMessage(widthError + QStringLiteral(". ") + ProgramText(ProgramTextId::DefaultsInstead));
    const int s = RitornaGriglia(n, S);
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    SheetGrid *G = Grid(s);
    if (!G)
        throw std::runtime_error("no grid for the sheet " + S.toStdString());

    G->BeginUpdate();
    // Guarantees EndUpdate on every exit from here on: the early return for a refused title and
    // the throw when the texts cannot be read.
    struct EndUpdate
    {
        SheetGrid *grid;
        ~EndUpdate() { grid->EndUpdate(); }
    } endUpdate{G};

    ClearStringGrid(s);
    // Lets the emptied grid and the status line repaint before the sheet, which may be large, is
    // read.
    QCoreApplication::processEvents();

    // The displayed texts of the whole sheet in one pass, then the titles checked.
    const wb::Workbook &xls = *Xls[size_t(n)];
    SheetTexts texts;
    wb::Error error;
    if (!xls.fillTexts(xls.activeSheet(), texts, &error))
        throwWorkbookError(error);
    const QLocale locale;
    bool defaultOk = false;
    const double defaultWidth = locale.toDouble(ConfDefaultCellWidth, &defaultOk);
    // A preferences file without a usable default width (the key missing or garbled)
    // must not keep every sheet from opening: the program's own default applies.
    // Widths from the files are kept within what a column can sensibly be.
    double fallback = defaultOk ? defaultWidth : ConfDefaultCellWidth.toDouble(&defaultOk);
    fallback = SheetGrid::SaneColumnWidth(defaultOk ? fallback : qQNaN(), 90);
    std::vector<double> columnWidths;
    // Row 0 holds the column titles; each is checked before its width is fixed, so columnWidths
    // always has exactly c entries when a title is refused.
    for (int c = 0; c < texts.columnCount(); ++c) {
        const QString title = texts.textString(0, c);
        if (!ControlloStringaNonConsentita(UIText[252], S, title)) {
            // Keep the row count and the titles up to the refused column.
            SheetTexts partial(texts.rowCount(), c);
            for (int t = 0; t < c; ++t)
                partial.setText(0, t, texts.text(0, t));
            G->LoadTexts(std::move(partial));
            for (int t = 0; t < c; ++t)
                G->SetColumnWidths(t, columnWidths[size_t(t)]);
            return false;
        }
        bool ok = false;
        double width = 0;
        if (hasWidths && c < widths.size())
            width = locale.toDouble(widths.at(c), &ok);
        // Line c of the width file gives column c's width, so a 3-line file for a 5-column sheet
        // leaves columns 3 and 4 at the fallback, and extra lines are ignored.
        columnWidths.push_back(ok ? SheetGrid::SaneColumnWidth(width, fallback) : fallback);
    }
    // texts is moved into the grid, so from here on only G->Texts() holds the sheet.
    G->LoadTexts(std::move(texts));
    for (int c = 0; c < int(columnWidths.size()); ++c)
        G->SetColumnWidths(c, columnWidths[size_t(c)]);
    // Colours are worked out only once the texts are in place, because RefreshGrid computes cell
    // roles from G->Texts().
    RefreshGrid(n, S);
    return true;
}

// Reloads cell texts into the grid's existing size: grid row r and column c read workbook cell
// (r+1, c+1), because the workbook counts from 1. The status line names the active database, not
// necessarily file n.
void TQNMain::UpdateGrid(int n, const QString &S)
{
    const QString name
        = ClipForMessage(ProjectRoutines::FileNameOf(DBNames[size_t(General_ActiveDBFileIndex)]));
    LabelStatus->setText(UIText[282] + QStringLiteral(" ") + name + QStringLiteral("..."));
    QCoreApplication::processEvents();
    wb::Workbook &xls = *Xls[size_t(n)];
    xls.setActiveSheet(General_ActiveSheetIdx);
    const int s = RitornaGriglia(n, S);
    General_ActiveGrid = s;
    SheetGrid *G = Grid(s);
    // For a single-row grid, RowCount - 1 is 0, and a 0..0 range would show the busy animation, so
    // the maximum is raised to 1.
    PBMain->setRange(0, std::max(1, G->RowCount() - 1)); // 0 would show the busy animation
    PBMain->setValue(0);
    for (int r = 0; r < G->RowCount(); ++r) {
        for (int c = 0; c < G->ColumnCount(); ++c)
            G->SetCells(c, r, xls.cellText(r + 1, c + 1));
        PBMain->setValue(r);
        // Runs after every row so the progress bar moves and the window stays responsive during
        // long reloads.
        QCoreApplication::processEvents();
    }
    PBMain->setValue(0);
    LabelStatus->setText(UIText[316] + QStringLiteral(" ") + name + QStringLiteral(" ") + UIText[318]);
    QCoreApplication::processEvents();
}

void TQNMain::ClearStringGrid(int slot)
{
    if (SheetGrid *G = Grid(slot)) {
        G->SetRowCount(0);
        G->SetColumnCount(0);
    }
}

// For each project database, writes the widths of the grid showing its active sheet; lbSystem
// shows the lines last written.
void TQNMain::SaveColDim()
{
    const QLocale locale;
    QStringList errors;
    for (int i = 1; i <= TheProject.DB_Count; ++i) {
        const DBRecord &db = TheProject.DB[size_t(i)];
        int n = 0;
        const int s = RitornaGrigliaByFileName(ProjectRoutines::FileNameOf(db.DB_FileName), db.DB_ActiveSheet, n);
        General_ActiveGrid = s;
        SheetGrid *G = Grid(s);
        if (!G)
            continue;
        lbSystem->clear();
        QStringList lines;
        for (int c = 0; c < G->ColumnCount(); ++c)
            lines << locale.toString(G->ColumnWidths(c), 'g', 15);
        lbSystem->addItems(lines);
        QString error;
        if (!LineListFile::save(WidthFilePath(db.DB_FileName, db.DB_ActiveSheet), lines, &error))
            errors << error;
    }
    // One box for all the sheets whose widths could not be kept.
    if (!errors.isEmpty()) {
        for (QString &error : errors)
            error = error.toHtmlEscaped();
        QNMessage(UIText[250], QStringLiteral("<br><br>") + errors.join(QStringLiteral("<br>")), mkError, mfCancel);
    }
}

bool TQNMain::SelectFile(QLineEdit *edit, QString &folder, const QString &defaultExt, const QString &filter,
                         const QString &title, bool nameOnly)
{
    QString chosen;
    // A test hook can supply the name; then no dialog opens, and an empty supplied name counts as
    // a cancel.
    if (!TestHooks::takeFileName(&chosen)) {
        QFileDialog dialog(this, title, folder);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(defaultExt);
        // "Name|*.a;*.b|Other|*.*" pairs become Qt's "Name (*.a *.b)" filters.
        const QStringList parts = filter.split(QLatin1Char('|'));
        QStringList filters;
        // Parts are taken in pairs, so "Excel|*.xls;*.xlsx|All|*.*" gives "Excel (*.xls *.xlsx)"
        // and "All (*.*)"; a trailing unpaired part is dropped.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts.at(i) + QStringLiteral(" (") + QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')) + QStringLiteral(")");
        dialog.setNameFilters(filters);
        if (edit)
            dialog.selectFile(edit->text());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return false;
    const QFileInfo info(chosen);
    if (edit)
        edit->setText(nameOnly ? info.fileName() : info.absoluteFilePath());
    // The trailing "/" lets the next dialog open in the chosen file's folder.
    folder = info.absolutePath() + QLatin1Char('/');
    return true;
}

bool TQNMain::ControlloStringaNonConsentita(const QString &T, const QString &S, const QString &C)
{
    bool result = true;
    // Each marker found gives its own message, so a title holding "_1_" and "_3_" shows two boxes
    // before returning false.
    for (const char *separator : {"_1_", "_2_", "_3_"}) {
        if (C.contains(QLatin1String(separator))) {
            QNMessage(T,
                UIText[406] + QLatin1String(separator) + UIText[407] + HtmlValue(C) + UIText[408]
                    + HtmlValue(S) + UIText[409],
                mkError, mfCancel);
            result = false;
        }
    }
    return result;
}

void TQNMain::RefreshGrid(int n, const QString &S)
{
    QString U, R, I;
    frmProject->CampiDB(DBNames[size_t(n)], S, U, R, I);
    frmConfig->ColoreCelle(ColSfondoCelle, ColCarattereCelle, ColSfondoCU, ColCarattereCU, ColSfondoRagg,
                           ColCarattereRagg, ColCarattereImg, ColRagSfondo, ColRagCarattere, ColSelSfondo,
                           ColSelCarattere, ColSelBold);
    const int s = RitornaGriglia(n, S);
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    SheetGrid *G = Grid(s);
    if (!G)
        return;
    // The roles are computed once from the current texts and shared between m_gridColours and the
    // colour callback, so they live as long as either holds them.
    auto roles = std::make_shared<GridColourRoles>(
        GridColourRoles::compute(G->Texts(), U, R, I));
    // The palette is copied into the callback, so later colour changes show only after RefreshGrid
    // runs again.
    const GridPalette palette{ColSfondoCelle, ColCarattereCelle, ColSfondoCU,  ColCarattereCU, ColSfondoRagg,
                              ColCarattereRagg, ColCarattereImg, ColRagSfondo, ColRagCarattere};
    m_gridColours[s] = GridColouring{G, roles};
    G->SetColorProvider([roles, palette](int col, int row) {
        const auto [bg, fg] = GridCellColours(*roles, palette, col, row);
        return CellColors{QColor::fromRgba(bg), QColor::fromRgba(fg)};
    });
    G->SetSelectionLayout(QColor::fromRgba(quint32(ColSelSfondo)), QColor::fromRgba(quint32(ColSelCarattere)),
                          ColSelBold);
    G->Repaint();
    QCoreApplication::processEvents();
}

// ---- tabs ---------------------------------------------------------------------------

void TQNMain::tcSheets1Change()
{
    SheetTabChange(1);
}

void TQNMain::tcSheetsChange()
{
    // File 1 has its own handler; every other file's bar shares this one, which relies on
    // TCMainChange having already set the active file index.
    if (General_ActiveDBFileIndex >= 2)
        SheetTabChange(General_ActiveDBFileIndex);
}

void TQNMain::SheetTabChange(int n)
{
    PageTabs *tabs = tcSheets[size_t(n)];
    // Ignores signals while SetupAspect rebuilds pages or before a bar exists.
    if (!DoActive || !tabs)
        return;
    // The slot comes from the current page's tag: -1 for a null page, and 0 or -1 for a page
    // without a sheet.
    const int s = tabTag(tabAt(tabs, tabs->currentIndex()));
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    General_ActiveSheet = TabName(tabs, tabs->currentIndex());
    General_ActiveSheetIdx = RitornaIndiceFoglio(n, General_ActiveSheet);
    LabelFoglioSelezionato->setText(General_ActiveSheet);
    General_ActiveUniqueCode = frmProject->SearchUniqueCode();
    // File 1 finds its columns in the grid of the tab's slot (SG1 for slot 1); the
    // other files only have run-time grids.
    SheetGrid *G = n == 1 ? Grid(s) : (s >= 2 ? SG[size_t(s)] : nullptr);
    General_ActiveUniqueCodeX = G ? RP_FNC(General_ActiveUniqueCode, G->Texts()) : -1;
    LabelCodiceUnivocoSelezionato->setText(General_ActiveUniqueCode);
    EditCampoCodiceUnivoco->setText(General_ActiveUniqueCode);
    if (n == 1) {
        LabelTAG->setText(frmProject->LabelRiepilogo_TAG->text());
        LabelMetodo->setText(frmProject->LabelRiepilogo_Metodo->text());
    }
    General_ActiveRaggrCode = frmProject->SearchRaggrCode();
    General_ActiveRaggrCodeX = G ? RP_FNC(General_ActiveRaggrCode, G->Texts()) : -1;
    // The keyboard stays with the grids: the grid shown takes over the focus of the
    // one hidden.
    const bool gridHadFocus = qobject_cast<SheetGrid *>(QApplication::focusWidget()) != nullptr;
    if (n == 1)
        SG1->hide();
    // Hides every grid belonging to file n, so only the tab's grid is left showing.
    for (int e = 2; e <= 1024; ++e) {
        if (SlotInfo[size_t(e)].Slot == n && SG[size_t(e)])
            SG[size_t(e)]->hide();
    }
    SheetGrid *shown = n == 1 && RitornaGriglia(1, General_ActiveSheet) == 1 ? SG1 : G;
    if (shown) {
        shown->show();
        if (gridHadFocus)
            shown->setFocus();
    }
    ResetImagePreview();
    // Only slots 1..32 have a stored cursor position in Col and Row.
    if (s >= 1 && s <= 32)
        ShowCoord(n, General_ActiveSheet, Col[size_t(s)], Row[size_t(s)]);
}

void TQNMain::TCMainChange()
{
    if (!DoActive || TCMain->isHidden())
        return;
    const int position = TCMain->currentIndex();
    General_ActiveDBFile = TabName(TCMain, position);
    // Main tab position p is file p + 1, so file tabs must stay in file order.
    const int n = position + 1;
    General_ActiveDBFileIndex = n;
    LabelDBSelezionato->setText(General_ActiveDBFile);
    QTabWidget *tabs = tcSheets[size_t(n)];
    if (!tabs)
        return;
    // For files 2 and up, a missing or hidden current page falls back to position 1, where
    // LoadFile puts the first matched sheet.
    if (n >= 2 && (tabs->currentIndex() < 0 || !tabs->isTabVisible(tabs->currentIndex())))
        tabs->setCurrentIndex(1);
    General_ActiveSheet = TabName(tabs, tabs->currentIndex());
    General_ActiveSheetIdx = RitornaIndiceFoglio(n, General_ActiveSheet);
    General_ActiveUniqueCode = frmProject->SearchUniqueCode();
    LabelCodiceUnivocoSelezionato->setText(General_ActiveUniqueCode);
    LabelFoglioSelezionato->setText(General_ActiveSheet);
    const int s = RitornaGriglia(n, General_ActiveSheet);
    General_ActiveGrid = s;
    EditGriglia->setText(QString::number(s));
    SheetGrid *G = Grid(s);
    General_ActiveUniqueCodeX = G ? RP_FNC(General_ActiveUniqueCode, G->Texts()) : -1;
    // The grouping column is the sheet's own too: the coordinate line shows its value.
    General_ActiveRaggrCode = frmProject->SearchRaggrCode();
    General_ActiveRaggrCodeX = G ? RP_FNC(General_ActiveRaggrCode, G->Texts()) : -1;
    const GridCellRange sel = G ? G->Selection() : GridCellRange{};
    // The selection is kept 0-based and shown 1-based, so the edit boxes read 1 for the first
    // column.
    EditInitCol->setText(QString::number(sel.StartCol + 1));
    EditInitRow->setText(QString::number(sel.StartRow + 1));
    EditEndCol->setText(QString::number(sel.EndCol + 1));
    EditEndRow->setText(QString::number(sel.EndRow + 1));
    ResetImagePreview();
    ShowCoord(n, General_ActiveSheet, sel.StartCol, sel.StartRow);
}

void TQNMain::GridActive(int slot)
{
    const SlotInfoRecord *entry = EntryOfGrid(slot);
    if (!entry)
        return;
    // Copied before the tab changes run, so the values used do not depend on the table while those
    // handlers work.
    const SlotInfoRecord r = *entry;
    TCMain->setCurrentIndex(r.Slot - 1);
    // Called directly because setCurrentIndex emits no change when the file's tab is already
    // current, yet the active file must still be set.
    TCMainChange();
    QCoreApplication::processEvents();
    if (QTabWidget *tabs = tcSheets[size_t(r.Slot)]) {
        // TabIndex matches the page position LoadFile gave the sheet, because both count from 1
        // within a file.
        tabs->setCurrentIndex(r.TabIndex);
        SheetTabChange(r.Slot);
    }
    QCoreApplication::processEvents();
}

void TQNMain::btnPopolaSlotInfoClick()
{
    SGSlotInfo->setColumnCount(6);
    SGSlotInfo->setHorizontalHeaderLabels({QStringLiteral("Slot"), QStringLiteral("FileName"),
                                           QStringLiteral("SheetName"), QStringLiteral("SheetIndex"),
                                           QStringLiteral("TabIndex"), QStringLiteral("Grid")});
    // Entry e goes to row e-1, and rows are only ever added, so a row whose entry has since been
    // cleared keeps its old values.
    for (int e = 1; e <= 1024; ++e) {
        const SlotInfoRecord &r = SlotInfo[size_t(e)];
        if (r.Grid <= 0)
            continue;
        if (SGSlotInfo->rowCount() < e)
            SGSlotInfo->setRowCount(e);
        const QString values[] = {QString::number(r.Slot), r.FileName, r.SheetName, QString::number(r.SheetIndex),
                                  QString::number(r.TabIndex), QString::number(r.Grid)};
        for (int c = 0; c < 6; ++c)
            SGSlotInfo->setItem(e - 1, c, new QTableWidgetItem(values[c]));
    }
}

void TQNMain::SGSlotInfoCellDblClick()
{
    // Column 5 holds the grid number written by btnPopolaSlotInfoClick.
    const QTableWidgetItem *item = SGSlotInfo->item(SGSlotInfo->currentRow(), 5);
    bool ok = false;
    const int slot = item ? item->text().toInt(&ok) : 0;
    if (ok) // an empty or garbled row is ignored
        GridActive(slot);
}
