#pragma once

#include "CoordinateDisplay.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "CommandLineStore.h"
#include "PageTabs.h"
#include "PasswordMemory.h"
#include "ReadBackLookup.h"
#include "SendCheck.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTabWidget;
class QTableWidget;
class FileHandOver;
class MessageList;
class PictureDecoder;
class PictureView;
struct PictureAnswer;
class ResultList;
class ToolKey;
class SheetGrid;
struct GridCellRange;
class GridColourRoles;
class TPasswordDialog;
namespace Shell {
struct HandOver;
}
namespace wb {
class Workbook;
}

// The main window: the only window the user works in. Its methods are spread over
// one source file per concern (start-up and closing, the shell's menus and keys, ...).
class TQNMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TQNMain(QWidget *parent = nullptr);
    ~TQNMain() override;

    // Start-up and closing.
    void FormCreate(const QStringList &arguments);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // True when FormCreate answered a command-line option and the program must end.
    bool MustExit() const { return m_mustExit; }
    void CheckWorkFolder(const QString &path);
    static QString OSPreferredLanguage();
    void ReadPosition();
    // Opens a project file handed over by the desktop. While a dialog is open, start-up
    // or a command runs, or another project is being opened, the file waits and is
    // opened when that has ended.
    void MacOpenFile(const QString &fileName);

    // Helpers shared by every subsystem.
    void SystemDelay(quint32 aMs);
    static QString Slash(const QString &s);
    static QString NotSlash(const QString &s);
    int QNMessage(const QString &ATitle, const QString &AMessage, int AType, int AFocus);
    void SystemMessage(const QString &AMessage);
    QString SystemMessageYN(const QString &AMessage);
    QString SystemMessageYNC(const QString &AMessage);

    // Interface language.
    void SetTheLanguage();
    // The texts that tell a state (the side panel or the lower panel shown, grid
    // editing on) given again after the loaders put their first texts in.
    void ApplyStateTexts();
    void ApplyInterfaceLanguage();

    // The shell.
    void SetMenus(bool V);
    void SetAllMenus(bool V);
    void ShowTheHint(QWidget *Key, const QString &Text);
    void Action_ToolPanelShowHide();
    // Opens a file or address with the desktop's program for it (or shows the file
    // in the file manager); says so with the target when that fails.
    bool OpenOnDesktop(const QString &target, bool reveal = false);
    // The box that says why a hand-over to the desktop did not succeed.
    void ShowHandOverFailure(const Shell::HandOver &result, const QString &target, bool reveal);
    void Action_ManualeDiQuindro();
    void Action_AssistenzaSupporto();
    void Action_Preferenze();
    void Action_InformazioniSuQuindro();
    void Action_Uscita();
    void Line1DblClick();
    void FormResize();
    void LayoutMainResize();
    void UpdateRevealImageItem();
    void PlaceRightAnchored();
    // Shares the status line between the status text and the coordinates line by
    // what their texts need (WidthShare); a text cut for want of room ends in "..."
    // and shows whole in its tool tip. Runs when the window, a text or the editing
    // mode's notice changes.
    void LayOutStatusLine();
    // The coordinates line of the status bar: its pieces and the HTML last shown.
    void ShowStatusCoordinates(const CoordinateRuns &runs);

    // Image preview state used at start-up.
    void SetImageFloating(bool floating);
    void RectangleImageWatchResize();

    // Commands whose work lives with the project, workspace and bridge code.
    void Action_NuovoProgetto();
    void Action_ApriProgetto();
    void Action_SalvaProgetto();
    void Action_SalvaProgettoConNome();
    // Closes the shown project; Mode 0 asks first about unsaved grid edits. False when
    // that question was answered Cancel and the project stays open: a command that
    // opens another project then stops.
    bool Action_ChiudiProgetto(int Mode);
    void Action_ImpostazioneProgetto();
    void Action_ImpostazioneMetodo();
    void Action_AbilitaGriglia();
    // Reads a project file into the record and the project form; false when the file
    // could not be read (the reader has said why and nothing half-read is kept).
    bool Action_CaricaProgetto(const QString &FileName);
    // True from the reading of a project file until the project form has put it into
    // the window (or stopped doing so).
    bool ProjectLoading = false;
    // Closes the project (closeMode as for Action_ChiudiProgetto) and opens the file
    // path again, keeping the passwords of its workbooks; false when the close was
    // cancelled and the project stays as it was.
    bool ReopenProject(const QString &path, int closeMode);
    // The passwords of the open project's protected workbooks, in memory only.
    wb::PasswordMemory Passwords;
    // Opens a workbook of the project: a remembered password is used without asking.
    bool OpenWorkbook(wb::Workbook &xls, const QString &path, wb::Error *error);
    // Shows a form that is not modal in front of the main window with the keyboard in
    // focus; at start-up it comes to the front again once the main window is up.
    void ShowFormInFront(QWidget *form, QWidget *focus);
    // Whether to go on saving into the workbook at path: asked (default No) when a
    // spreadsheet program's lock file says it has the workbook open.
    bool SaveDespiteLock(const QString &path);
    void Action_SalvaDatabase();
    // Saves the grid edits of database file n into its workbook; false when the save
    // was refused or failed (a message has said why) and the edits are kept.
    bool SaveDatabase(int n);
    // Saves every workbook that holds unsaved grid edits; false at the first failure.
    bool SaveEditedDatabases();
    // Puts what the user typed into a grid cell into the grid's workbook object, read
    // as typed into that cell (its number format, the system locale), and shows in
    // the cell the text the workbook shows for it, which the save then writes. False
    // (after a message) when the workbook refused the cell.
    bool StoreTypedCell(int slot, int col, int row, const QString &typed);
    // The database file numbers whose workbooks hold unsaved grid edits.
    std::set<int> EditedDatabases() const;
    void Action_RicaricaDatabase();
    void Action_ApriDocumento();
    void Action_RivelaDocumento();
    void Action_DatabaseCheck();
    void Action_ScollegaDocumento();
    void Action_Trova();
    void Action_ClearHistory();

    // ---- controls -------------------------------------------------------------
    // Menus.
    QMenu *mnuQuindro = nullptr;
    QAction *mnuInfo = nullptr;
    QAction *mnuPreferenze = nullptr;
    QAction *MenuItem4 = nullptr;
    QAction *mnuHide = nullptr;
    QAction *mnuHideOthers = nullptr;
    QAction *mnuUscita = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuNuovoProgetto = nullptr;
    QAction *mnuApriProgetto = nullptr;
    QMenu *mnuApriRecenti = nullptr;
    std::array<QAction *, 11> mnuHistFile{}; // 1..10
    QAction *mnuHistoryLine = nullptr;
    QAction *mnuClearHistory = nullptr;
    QAction *mnuSalvaProgetto = nullptr;
    QAction *mnuSalvaConNomeProgetto = nullptr;
    QAction *mnuChiudiProgetto = nullptr;
    QMenu *mnuInDesignFiles = nullptr;
    std::array<QAction *, 11> mnuInddFile{}; // 1..10
    QAction *mnuImpostazioneProgetto = nullptr;
    QMenu *mnuModifica = nullptr;
    QAction *mnuInserisci = nullptr;
    QAction *mnuAggiornaSelezione = nullptr;
    QAction *mnuAggiornaSelezioneIndesign = nullptr;
    QAction *mnuAggiornaDocumento = nullptr;
    QAction *mnuModalitaAggiornamento = nullptr;
    QAction *mnuEliminaSelezione = nullptr;
    QAction *mnuEliminaSelezioneInDesign = nullptr;
    QMenu *mnuDatabase = nullptr;
    QAction *mnuAbilitaGriglia = nullptr;
    QAction *mnuRicaricaDatabase = nullptr;
    QAction *mnuSalvaDatabase = nullptr;
    QAction *mnuRivelaDatabase = nullptr;
    QAction *mnuApriDatabase = nullptr;
    QMenu *mnuStrumenti = nullptr;
    QAction *mnuDatabaseCheck = nullptr;
    QAction *mnuMostraItemInQuindro = nullptr;
    QAction *mnuRivelaImmagineInEsploraRisorse = nullptr;
    QAction *mnuScollegaDocumento = nullptr;
    QAction *MenuItem5 = nullptr;
    QAction *mnuTrova = nullptr;
    QMenu *mnuVisualizza = nullptr;
    QAction *mnuPannelloLateraleAnteprimaImmagini = nullptr;
    QAction *mnuVisRicerca = nullptr;
    QAction *mnuVisRisultati = nullptr;
    QAction *mnuVisMessaggi = nullptr;
    QMenu *mnuAiuti = nullptr;
    QAction *mnuManuale = nullptr;
    QAction *mnuAssistenza = nullptr;
    QAction *mnuCheckNewVersion = nullptr;

    // Grid pop-up menu.
    QMenu *pmSG = nullptr;
    QAction *popInserisci = nullptr;
    QAction *popAggiornaSelezione = nullptr;
    QAction *popAggiornaDocumento = nullptr;
    QAction *popRivelaImmagineInEsploraRisorse = nullptr;

    // Tool bar.
    QWidget *ToolBarMain = nullptr;
    ToolKey *RctInserisci = nullptr;
    ToolKey *RctAggiornaSelezione = nullptr;
    ToolKey *RctAggiornaSelezioneInDesign = nullptr;
    ToolKey *RctAggiornaDocumento = nullptr;
    ToolKey *RctEliminaInserimento = nullptr;
    ToolKey *RctEliminaInserimentoInDesign = nullptr;
    ToolKey *RctAbilitaGriglia = nullptr;
    ToolKey *RctSalvaDatabase = nullptr;
    ToolKey *RctRicaricaDatabase = nullptr;
    ToolKey *RctScollegaDocumento = nullptr;
    ToolKey *RctCerca = nullptr;
    ToolKey *RctMetodo = nullptr;
    ToolKey *RctToolPanelShowHide = nullptr;
    std::array<QLabel *, 8> Separatore{}; // 1..7
    QWidget *PanelAnteprimaImmagini = nullptr;

    // Coordinates bar and hint.
    QWidget *PanelBack = nullptr;
    QLabel *LabelCoord = nullptr;
    QFrame *RectangleHint = nullptr;
    QLabel *LabelHint = nullptr;
    QFrame *RectangleHintShadow = nullptr;

    // Sheet area.
    QWidget *LayoutMain = nullptr;
    QWidget *MainBkg = nullptr;
    QWidget *PanelSheet = nullptr;
    QWidget *PanelTop1 = nullptr;
    PageTabs *TCMain = nullptr;
    std::array<QWidget *, 33> DBFile{};         // 1..32, database tabs
    std::array<PageTabs *, 33> tcSheets{};    // 1..32, sheet tab controls
    std::array<std::array<QWidget *, 33>, 33> TheTabs{}; // [file][tab], 1-based
    std::array<QWidget *, 33> GridArea{};       // 1..32, where a file's grids lie on top of each other
    QProgressBar *AniIndicatorMain = nullptr;

    // Right-hand tool panel.
    QWidget *PanelKeys = nullptr;
    QFrame *Splitter3 = nullptr;
    QWidget *PanelDatabase = nullptr;
    QWidget *PanelInfo = nullptr;
    QWidget *PanelImmagini = nullptr;
    QWidget *RectangleImageWatch = nullptr;
    QFrame *Splitter2 = nullptr;
    QWidget *PanelMessaggi = nullptr;
    QWidget *PanelBottomTools = nullptr;
    QLabel *LabelDatabase = nullptr;
    QLabel *LabelImmagini = nullptr;
    QLabel *LabelMessaggi = nullptr;
    QCheckBox *cbFloatingImage = nullptr;
    QRadioButton *rbFloatingLU = nullptr;
    QRadioButton *rbFloatingRU = nullptr;
    QRadioButton *rbFloatingLD = nullptr;
    QRadioButton *rbFloatingRD = nullptr;
    QLabel *ImageDBSelezionato = nullptr;
    QLabel *ImageFoglioSelezionato = nullptr;
    QLabel *ImageCodiceUnivocoSelezionato = nullptr;
    QLabel *ImageTAG = nullptr;
    QLabel *ImageMetodo = nullptr;
    QLabel *LabelTAG = nullptr;
    QLabel *LabelMetodo = nullptr;
    QLabel *LabelImageWatch = nullptr;
    QLabel *LabelImageWatchFloating = nullptr;
    QLabel *ImageErrore = nullptr;
    bool ImageErroreFlag = false;
    QWidget *PanelFloating = nullptr;
    QFrame *RectangleShadow = nullptr;
    QWidget *PanelResource = nullptr;
    QLabel *ImageToolOpen = nullptr;
    QLabel *ImageToolClosed = nullptr;
    QLabel *ImageRectangleScreen = nullptr;

    // Lower panel: search, results, messages and the developer tabs.
    QWidget *PanelEngine = nullptr;
    QTabWidget *TabControlEngine = nullptr;
    QWidget *TabItemRicerca = nullptr;
    QWidget *TabItemRisultati = nullptr;
    QWidget *TabItemMessaggi = nullptr;
    QWidget *TabItemPrincipale = nullptr;
    QWidget *TabItemSystem = nullptr;
    QWidget *TabItemSlotInfo = nullptr;
    QWidget *TabItemInDesignInterface = nullptr;
    QLabel *LabelFind = nullptr;
    QLineEdit *EditStringaRicerca = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QCheckBox *cbRicercaEsatta = nullptr;
    QPushButton *btnFindNext = nullptr;
    QRadioButton *rbGrigliaSelezionata = nullptr;
    QRadioButton *rbGriglieDelFoglio = nullptr;
    QRadioButton *rbTutteLeGriglie = nullptr;
    ResultList *SGResult = nullptr;
    ResultList *SGRisultati = nullptr;
    MessageList *ListBoxMessaggi = nullptr;
    QPushButton *btnChiudi = nullptr;
    QPushButton *btnChiudi2 = nullptr;
    QPushButton *btnChiudi3 = nullptr;
    QLabel *LabelSearchStatus = nullptr;
    QLabel *LabelMessagesStatus = nullptr;
    QWidget *PanelInterrompi = nullptr;
    QPushButton *btnInterrompi = nullptr;

    // Developer tabs.
    QLineEdit *EditSelItem = nullptr;
    QLineEdit *EditX = nullptr;
    QLineEdit *EditY = nullptr;
    QLineEdit *EditInitCol = nullptr;
    QLineEdit *EditEndCol = nullptr;
    QLineEdit *EditInitRow = nullptr;
    QLineEdit *EditEndRow = nullptr;
    QLineEdit *EditCampoCodiceUnivoco = nullptr;
    QLineEdit *EditCampoCodiceUnivocoValore = nullptr;
    QLineEdit *EditCellValue = nullptr;
    QLineEdit *EditTitoloValore = nullptr;
    QLineEdit *EditForzaturaValore = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLineEdit *EditGriglia = nullptr;
    QLabel *HTMLGeneralCoordView = nullptr;
    QPushButton *btnAggiornaGriglia = nullptr;
    QLineEdit *EditProgramPath = nullptr;
    QLineEdit *EditConfigPath = nullptr;
    QLineEdit *EditSystemCommand = nullptr;
    QPushButton *btnEsegui = nullptr;
    QPushButton *btnInvia = nullptr;
    QPushButton *btnOSLang = nullptr;
    QPushButton *btnPanelKeys = nullptr;
    QPushButton *btnVersionInfo = nullptr;
    QPushButton *btnTestIndesignVer = nullptr;
    QCheckBox *cbTest = nullptr;
    QLabel *LabelVers = nullptr;
    QTableWidget *SGSlotInfo = nullptr;
    QPushButton *btnPopolaSlotInfo = nullptr;
    QListWidget *lbLogInDesign = nullptr;
    QListWidget *lbDone = nullptr;
    QPushButton *btnDone = nullptr;
    QLabel *LabelValue = nullptr;
    QLabel *LabelMax = nullptr;

    // Hidden line buffers.
    QListWidget *lbSystem = nullptr;
    QListWidget *ListBoxXML = nullptr;

    // Status bar.
    QWidget *StatusBar1 = nullptr;
    QProgressBar *AniIndicator1 = nullptr; // busy while a command waits for the layout program
    QLabel *LabelStatus = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *HTMLGeneralCoord = nullptr;
    QFrame *Line2 = nullptr;
    QLabel *LabelProgress = nullptr;
    QProgressBar *PBMain = nullptr;
    QLabel *LabelEditMode = nullptr; // shown while grid editing is on

    // Timers.
    QTimer TimerHint;
    QTimer TimerReadDone;
    QTimer TimerNewVersion;
    QTimer TimerUpgrade;

    // ---- workspace: workbooks, grids and the grid-slot table -------------------
    struct SlotInfoRecord
    {
        int Slot = 0; // database file number; 0 = free entry
        QString FileName;
        QString SheetName;
        int SheetIndex = 0;
        int TabIndex = 0;
        int Grid = 0;
    };
    std::array<std::unique_ptr<wb::Workbook>, 33> Xls; // 1..32
    SheetGrid *SG1 = nullptr;
    std::array<SheetGrid *, 1025> SG{}; // 2..1024 at run time; SG[1] stays empty
    std::array<SlotInfoRecord, 1025> SlotInfo{};
    int General_ActiveGrid = 1;
    int General_ActiveSheetIdx = 1;
    int IndexCampoCodiceUnivoco = 0;
    // Per-grid selection memory, by grid slot (1..32).
    std::array<int, 33> Col{};
    std::array<int, 33> Row{};
    std::array<QString, 33> cX, cY, cSel, cIC, cEC, cIR, cER;
    // The open dialog's file name: the password prompt names the workbook from it.
    QString OpenDialogFileName;
    QLabel *LabelDBSelezionato = nullptr;
    QLabel *LabelFoglioSelezionato = nullptr;
    QLabel *LabelCodiceUnivocoSelezionato = nullptr;
    QLabel *LabelWP = nullptr;
    QLabel *ImgAbilitaGriglia = nullptr;
    // Grid colours, copied from the preferences by RefreshGrid.
    qint32 ColSfondoCelle = 0, ColCarattereCelle = 0, ColSfondoCU = 0, ColCarattereCU = 0, ColSfondoRagg = 0,
           ColCarattereRagg = 0, ColCarattereImg = 0, ColRagSfondo = 0, ColRagCarattere = 0, ColSelSfondo = 0,
           ColSelCarattere = 0;
    bool ColSelBold = true;

    SheetGrid *Grid(int slot) const; // SG1 for slot 1
    // False with the set-up flag True: none of the project's sheets is shown. Then
    // failureSaid tells a workbook that could not be read at all, whose error message
    // has been shown, from one that was read and lacks the project's sheets.
    // absenceTold: the user has been told already that no file stands at P (the
    // reconnect question, answered No); a load that fails for that says nothing more.
    bool LoadFile(int n, const QString &P, bool &setupFlag, bool *failureSaid = nullptr, bool absenceTold = false);
    // Says in the status line that count texts of the workbook at path were cut.
    // The tab of workbook n names why no save could write it (no tip when one could).
    void ShowReadOnly(int n);
    void ShowCutTexts(const QString &path, qint64 count);
    bool SetupGrid(int n, const QString &S);
    void UpdateGrid(int n, const QString &S);
    void ClearStringGrid(int slot);
    void SaveColDim();
    // The column-width file of a workbook's sheet, in the work folder.
    QString WidthFilePath(const QString &workbook, const QString &sheet) const;
    void SetupAspect(int n);
    bool SelectFile(QLineEdit *edit, QString &folder, const QString &defaultExt, const QString &filter,
                    const QString &title, bool nameOnly);
    void CancellaSlotInfo();
    int AggiungiSlotInfo(int n, const QString &P, const QString &S, int i);
    int RitornaGriglia(int n, const QString &S) const;
    int RitornaGrigliaSuccessiva(int slot) const;
    int RitornaGrigliaByFileName(const QString &fileName, const QString &S, int &n) const;
    int RitornaIndiceFoglio(int n, const QString &S) const;
    QString RitornaPrimoFoglio(int n) const;
    int RitornaPrimoIndiceFoglio(int n) const;
    bool GridBelong(int slot, int n) const;
    QString RitornaDBFileName(int slot) const;
    QString RitornaSheetName(int slot) const;
    void GridActive(int slot);
    void tcSheets1Change();
    void tcSheetsChange();
    // The sheet-tab change of file n (both tab handlers).
    void SheetTabChange(int n);
    const SlotInfoRecord *FindSlotEntry(const std::function<bool(const SlotInfoRecord &)> &match) const;
    const SlotInfoRecord *EntryOfSheet(int n, const QString &S) const;
    const SlotInfoRecord *EntryOfGrid(int slot) const;
    const SlotInfoRecord *FirstEntryOfFile(int n) const;
    void TCMainChange();
    void btnPopolaSlotInfoClick();
    void SGSlotInfoCellDblClick();
    bool XlsPassword(QString *password);
    bool ControlloStringaNonConsentita(const QString &T, const QString &S, const QString &C);
    void RefreshGrid(int n, const QString &S);
    // The colour roles RefreshGrid gave each grid slot, kept for the edits that follow.
    struct GridColouring
    {
        QPointer<SheetGrid> grid;
        std::shared_ptr<GridColourRoles> roles;
    };
    std::map<int, GridColouring> m_gridColours;
    void CreateGrid(int n, int s);
    void ResetImagePreview();
    // Selection and coordinates.
    void ConnectGrid(SheetGrid *grid, int slot);
    int ActiveGrid();
    void GridSelectCell(int slot, int ACol, int ARow);
    void GridSelectedCell(int slot);
    // Makes the selection memory of a grid slot name the grid's own current cell and
    // selection, as a freshly loaded grid shows them.
    void RememberGridSelection(int slot);
    void GridCellEditDone(int slot, int col, int row, const QString &oldText, const QString &newText);
    // A paste landed whole on block of the grid of slot: the grid is recoloured
    // once and the status line says where it went.
    void PasteDone(int slot, const GridCellRange &block, bool grew);
    // A paste under way (SheetGrid::OnPasteProgress): one that lasts longer than
    // a moment shows the program busy, with its progress, until it ends.
    void PasteProgress(int done, int total);
    QElapsedTimer m_pasteClock;
    bool m_pasteBusy = false;
    // The selected cells block of the grid of slot were cleared: the same, saying so.
    void ClearDone(int slot, const GridCellRange &block);
    // What follows a paste or a clearing: the cells changed recoloured once, and the
    // coordinate lines of a focused cell inside block shown again.
    void AfterBlockChange(int slot, const GridCellRange &block);
    // What follows every edit of a grid: the cells changed are recoloured, bands
    // included, at a cost that follows their count, not the grid's size.
    void AfterGridEdit(int slot, const GridCellRange &cells);
    // Whether the status line says that an edit went nowhere because editing is off.
    bool StatusSaysEditingOff() const;
    // Ends a cell edit still under way in any grid, keeping what was typed, so that
    // commands that save or discard the grids see it.
    void FinishGridEdits();
    // Returns false (outputs untouched) when the text matches no form; throws
    // std::invalid_argument when a needed number is not an integer.
    bool DecodeCoord(const QString &S, int &Kind, int &C1, int &C2, int &R1, int &R2);
    void SelectTheCell(int ACol, int ARow);
    void SelectTheRange(int AStartCol, int AStartRow, int AEndCol, int AEndRow);
    void SelectTheColumn(int ACol);
    void SelectTheRow(int ARow);
    void ShowCoord(int FileNo, const QString &Sheet, int ACol, int ARow);
    void ShowCoordVoid(int FileNo, const QString &Sheet, int ACol, int ARow);
    void ShowCoordinates(int FileNo, const QString &Sheet, int ACol, int ARow, bool full);
    void UpdateImagePreview(int slot, int ACol, int ARow);
    int GridX = 0;
    int GridY = 0;
    int xRicerca = 0;
    int yRicerca = 0;
    // Cells edited in each grid since the last save, as (column, row).
    std::map<int, std::set<std::pair<int, int>>> EditedCells;
    void Action_AbortProgetto();
    void ClearWorkspace(bool deleteGrids);
    // Asks at a close whether to save a project whose workbook was reconnected; false
    // when the close must stop (Cancel, or the project could not be written).
    bool AskToSaveRelinkedProject();
    bool m_reopening = false;        // ReopenProject's close: the passwords stay
    QPointer<QWidget> m_frontForm;   // to bring in front once the main window is up
    void SetGridEditing(bool on);
    bool GridEditing = false; // switched on in the Database menu
    int ColumnOfTitle(const QString &title, int slot) const;
    void ShowProjectForm();
    // Shows and starts, or hides and stops, the busy indicator.
    void SetBusy(bool busy);
    // Detection of the installed InDesign versions.
    void SearchInDesign();
    bool SID_Scanning = false;
    bool SID_Stop_requested = false;
    int SID_Files_Found = 0;
    QString SID_InDesignFound;

    // ---- state ----------------------------------------------------------------
    bool DoActive = true;
    QString General_ActiveSheet;
    QString General_ActiveDBFile;
    int General_ActiveDBFileIndex = 1;
    QString General_ActiveUniqueCode;
    int General_ActiveUniqueCodeX = 0;
    QString General_ActiveRaggrCode;
    int General_ActiveRaggrCodeX = 0;
    std::array<bool, 33> tcSheetsCreated{};
    std::array<bool, 1025> TheTabsCreated{};
    QStringList ListCommand;
    QStringList ListOfTags;

    // Where "/Applications"-like look-ups and the support pages point.
    static QString SupportPageIT;
    static QString SupportPageEN;
    // The developer access code: a setting (QUINDRO_DEVELOPER_CODE), "649" by default.
    static QString DeveloperCode();

    // Shows or hides a tab item (a page of a tab control).
    static void SetTabItemVisible(QWidget *page, bool visible);
    static bool TabItemVisible(QWidget *page);
    // The name on a tab (a sheet, a workbook, or "-" for an unused one): kept whole
    // with the tab and shown as it stands, an "&" being no keyboard accelerator.
    static void SetTabName(QTabWidget *tabs, int position, const QString &name);
    static QString TabName(const QTabWidget *tabs, int position);


    // ---- recent projects -------------------------------------------------------
    // The ten items of "Open recent" open their project; the list itself is kept by
    // the preferences form.
    void ConnectHistory();
    void mnuHistFileClick(int k); // mnuHistFile1Click to mnuHistFile10Click

    // ---- bridge ----------------------------------------------------------------
    // The commands sent to the layout program: the command file, the run of the tag
    // script and its completion poll, the read-back commands.
    void ConnectBridge();
    void Action_Inserisci();
    void Action_EliminaInserimento();
    void Action_EliminaInserimentoInDesign();
    void Action_AggiornaSelezione();
    void Action_AggiornaInteroDocumento();
    void Action_AggiornaDaSelezioneInDesign();
    void Action_MostraDaSelezioneInDesign();
    // Builds the command of Mode for the active grid and writes "DataIn.xml" (every
    // mode but 8); false when the file could not be written.
    bool Command(int Mode, int Kind);
    bool Command_Insert();
    bool Command_UpdateSelection();
    bool Command_Delete();
    bool Command_DeleteAllInDesignTags();
    // The two-phase commands: true when the second command is ready to be started
    // (false when the wait for the tag list was interrupted or failed).
    bool Command_UpdateDocument();
    bool Command_UpdateInDesignSelection();
    bool Command_DeleteInDesignSelection();
    bool Command_ShowInDesignSelection();
    void PerformSelection(int Grid, int Mode, const QString &ItemKind, const QString &Selection,
                          const QString &UniqueCode, int UniqueCodeX);
    QString ReturnItemType(const QString &ItemKind, int Grid, int ACol);
    bool IsImageField(int ACol, int AGrid, const QString &ImageFields) const;
    void WriteItemType(const QString &ItemType);
    void WriteItemTag(int Grid, int ACol, int ARow);
    void WriteItemValue(int Grid, int ACol, int ARow);
    void Command_Start();
    void TimerReadDoneTimer();
    void ShowLogProgress();
    int CountLogItems();
    void btnInviaClick();
    void btnInterrompiClick();
    bool WaitForFile(const QString &FileName);
    bool LookUpReadBackTag(int Grid, const QString &Tag, bool IsShow, int &FoundGrid, int &Col, int &Row,
                           QString &Value, QString &Message);
    bool FindTagInGrid(int Grid);
    void AddShowResult(int Grid, const QString &Value, const QString &FileName, const QString &SheetName,
                       int Col, int Row);
    void ReportTagNotFound();
    // True from the script run until the poll has seen the command end.
    bool CommandRunning() const { return m_commandRunning; }
    // True while WaitForFile waits for the tag list.
    bool WaitingForFile() const { return m_waiting; }
    bool GeneralOk = true;
    int Last_n = 0;

private:
    bool TwoPhaseCommand(int readMode, int secondMode);
    void SaveCommandFile(QString *error);
    void EndCommand();
    // The status line of a command the user has stopped: how far it got.
    void ShowStopped();
    // Why the window stays open while a command to the layout program is under way.
    static QString CommandUnderWayText();
    // The activity indicator at the start of the status bar on or off; the status
    // line makes room for it.
    void SetActivityIndicator(bool on);
    // Tells the user that osascript did not hand a script to the layout program, and why.
    void ReportScriptNotRun(const QString &reason);
    // An exchange file that could not be written: the status line's text of slot,
    // and an error box with the file and the system's reason.
    void ReportNotWritten(int slot, const QString &error);
    // The sheet tabs, tool keys and menus on or off; on gives the keyboard back to
    // the active grid.
    void SetCommandsEnabled(bool on);
    void SyncReadBackSheets();
    void ShowMissingCount();
    // Writes the item of a selected cell; false when the cell cannot be sent (it
    // is then listed in m_refused instead).
    bool AddSelectionItem(int Grid, int Mode, int ACol, int ARow, bool rectangle, int C1, int R1);
    // Why the cell (ACol, ARow) of Grid cannot be sent with the item type m_itemType
    // in Mode, or nothing.
    std::optional<QString> ItemRefusal(int Grid, int Mode, int ACol, int ARow);
    SendCheck &SendCheckFor(int Grid, int codeColumn);
    // Lists the cells the selection command could not send and asks whether to
    // send the others; false when nothing is to be sent.
    bool ReportRefusedItems(int selected);
    // The refusals of a read-back update go to the messages list as they come.
    void ListRefusedItem(const QString &line, int Grid, int ACol, int ARow);
    void ShowUpdateHint();
    void PerformReadBack(int Grid, int Mode);
    void PlaceInterruptPanel();
    // Lets pending interface messages run when enough time has passed since the
    // last run, so long loops keep the window painting without paying for a run
    // per item.
    void KeepResponsive();
    QString m_uniqueCode;                         // unique-code column of the command being built
    int m_uniqueCodeX = -1;
    QStringList m_logLines;                       // the last "log.txt" read by the poll
    QString m_connecting;                         // the status line while osascript runs
    qint64 m_lastEvents = 0;                      // when KeepResponsive last let messages run
    QString m_itemType;                           // the item type last computed
    QString m_typeLineOf, m_typeLine;             // the type line last written, and its type
    std::map<std::pair<int, int>, QString> m_itemTypes; // (grid, column) -> type, per command
    std::map<std::pair<int, int>, QString> m_tagColumnParts; // (grid, column) -> tag up to the code, per command
    QString m_tagBuffer;                          // the tag being put together
    struct RefusedItem
    {
        QString line; // which cell and why
        int grid = 0;
        int col = 0;
        int row = 0;
    };
    std::vector<RefusedItem> m_refused;           // the cells of the command being built that cannot go
    std::map<std::pair<int, int>, std::unique_ptr<SendCheck>> m_sendChecks; // (grid, code column), per command
    int m_refusedReadBack = 0;                    // read-back tags not sent for a refusal
    bool m_messagesOfRefusals = false;            // the messages list shows a command's refusals
    CommandLineStore m_lineStore;                 // the text of ListCommand's tag and value lines
    QString m_tagMethod;                          // the tag method of the command being built
    QString m_tagSheet;                           // the sheet label of its tags
    ReadBackLookup m_readBack;
    std::map<int, ReadBackSheet> m_readBackSheets; // slot-table entry -> what the look-up was told
    std::map<int, SheetGrid *> m_readBackGrids;    // grid slot -> the grid whose changes are watched
    // The context of the watches above: declared after what they touch, so it goes
    // first when the window is destroyed and no watch runs on a member already gone.
    QObject m_readBackWatch;
    ReadBackResult m_lookUp;                      // the look-up in progress
    QString m_lookUpTag;
    bool m_commandRunning = false;
    bool m_waiting = false;
    bool m_twoPhase = false;                      // a two-phase command is under way
    bool m_userCommand = false;                   // one of the user's commands is under way
    bool m_runFailed = false;
    bool m_runSucceeded = false;                  // the last run reported its success

public:
    // ---- lower panel: search, results and messages -------------------------------
    void ConnectSearch();
    void Action_VisualizzaRisultati();
    void Action_VisualizzaMessaggi();
    void Action_TrovaSuccessivo();
    // Shows the hit of a row of the search results.
    void Action_MostraRisultato(int Row);
    // Shows the cell of a row of the results list.
    void SGRisultatiCellClick(int Row);
    // Shows the cell of the clicked located line of the messages list.
    void Action_ShowTheCell();
    void btnChiudiClick();
    // The View menu's texts of the three tabs follow the panel being shown or hidden.
    void PanelEngineShownOrHidden(bool shown);
    // Empties the search hits, the results and the messages with their status lines.
    void ClearEngineLists();
    void TabControlEngineChange();
    // True while a search runs (it lets the window paint between grids).
    bool Searching() const { return m_searching; }
    int LastRowSelected = 0;

private:
    void ToggleEngineTab(QWidget *tab);
    void SetEngineMenuTexts(QWidget *activeTab);
    // Brings the grid of slot g to the front and selects cell (col, row) in it.
    void ShowGridCell(int g, int col, int row);
    bool m_searching = false;

public:
    // ---- update check and download ----------------------------------------------
    void ConnectUpdate();
    // Asks the update service and acts on its answer; Verbose (from the menu) also
    // reports an up-to-date program and a failure in a message box.
    void Action_RicercaAggiornamenti(bool Verbose);
    void mnuCheckNewVersionClick();
    void TimerNewVersionTimer();
    // Downloads and unpacks the version the last check reported; false when it failed
    // (the status line and a message say why).
    bool Action_ScaricaAggiornamenti();
    // Progress of the download: bytes so far, the announced length, the transfer encoding.
    void HttpWork(qint64 AWorkCount, qint64 ContentLength, const QString &TransferEncoding);
    void TimerUpgradeTimer();
    // True while a check or a download runs.
    bool UpdateRunning() const { return m_updateRunning; }
    // Beside the progress bar while the download runs: ends it (so does Esc).
    QPushButton *BtnUpdateStop = nullptr;
    // The bounds of the update service's requests: the version query ends within
    // UpdateQueryDeadlineMs; a download that gets fewer than UpdateMinBytesPerSecond
    // on average over UpdateRateWindowMs is given up.
    int UpdateQueryDeadlineMs = 10000;
    qint64 UpdateMinBytesPerSecond = 1024;
    int UpdateRateWindowMs = 30000;
    // The news pages of a newer major version.
    static QString NewsPageIT;
    static QString NewsPageEN;

private:
    QString m_updateVersionText; // the version the last check reported
    bool m_updateRunning = false;

public:
    // ---- image preview ---------------------------------------------------------
    // The picture of the selected image cell: docked in the tool panel and floating
    // over a corner of the sheet grid; the reveal-image command.
    void BuildImagePreview();
    void ConnectImagePreview();
    QString ReturnCoord(const SheetGrid *Grid, const QString &List) const;
    // The file an image cell's value names under the project's image-folder setting.
    QString ImageFilePath(const QString &value) const;
    void Action_RivelaImmagineDaEsploraRisorse();
    void cbFloatingImageChange();
    // The change handler of the four corner buttons rbFloatingLU to rbFloatingRD.
    void rbFloatingChange();
    void SG1RowSize();
    void sbFloatingExitClick();
    // Fits the tool bar's preview options to the width of their texts.
    void FitPreviewOptions();
    PictureView *ImageWatch = nullptr;
    PictureView *ImageWatchFloating = nullptr;
    QLabel *ImageErroreFloating = nullptr;
    QToolButton *sbFloatingExit = nullptr;
    QLabel *ImageNonTrovata = nullptr;
    QLabel *ImageNonRiconosciuta = nullptr;
    // Reads the pictures in the background.
    PictureDecoder *Pictures = nullptr;

    // ---- tools script ----------------------------------------------------------
    // Opening one of the project's layout documents and the tools script's version.
    void ConnectBridgeTools();
    void Action_CallInDesign(const QString &FileName);
    void Action_QNToolsVersionInfo();

private:
    void ShowPictureAnswer(const PictureAnswer &answer);
    void ClearPictures();
    QSize PictureBound() const;
    void PlaceFloatingPanel();
    void RunToolsScript(const QStringList &config);
    QString m_previewPath; // the picture file the preview shows or waits for
    QSize m_previewSource; // that picture's own size, when known

Q_SIGNALS:
    void GridEdited(int slot);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildSheetArea();
    void BuildDatabaseTab(int n);
    void BuildToolPanel();
    void BuildEnginePanel();
    void BuildStatusBar();
    void ConnectShell();
    void ToolKeyHover(ToolKey *key, int hintSlot);
    void ToolKeyLeave(ToolKey *key);
    void TimerHintTimer();
    void CopyToolScripts(const QString &first, const QString &firstDir, const QString &second,
                         const QString &secondDir);

    std::unique_ptr<FileHandOver> m_fileHandOver;
    bool HandOverMustWait() const;
    void OpenWaitingHandOvers();
    void OpenHandedOver(const QString &fileName);
    QStringList m_handedOver; // files handed over that wait, in the order they came
    QTimer m_handOverTimer;
    bool m_mustExit = false;
    bool m_shown = false;
    CoordinateRuns m_coordRuns;   // the status bar's coordinates line, whole
    QString m_coordHtmlShown;     // its HTML as shown (shortened where it must be)
    bool m_closing = false;
};

extern TQNMain *QNMain;
