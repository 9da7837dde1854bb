#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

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
class QTabWidget;
class QTableWidget;
class FileHandOver;
class ToolKey;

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
    void ApplyInterfaceLanguage();

    // The shell.
    void SetMenus(bool V);
    void SetAllMenus(bool V);
    void ShowTheHint(QWidget *Key, const QString &Text);
    void Action_ToolPanelShowHide();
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

    // Image preview state used at start-up.
    void SetImageFloating(bool floating);
    void RectangleImageWatchResize();

    // Commands whose work lives with the project, workspace and bridge code.
    void Action_NuovoProgetto();
    void Action_ApriProgetto();
    void Action_SalvaProgetto();
    void Action_SalvaProgettoConNome();
    void Action_ChiudiProgetto(int Mode);
    void Action_ImpostazioneProgetto();
    void Action_ImpostazioneMetodo();
    void Action_AbilitaGriglia();
    void Action_CaricaProgetto(const QString &FileName);
    void Action_Inserisci();
    void Action_AggiornaSelezione();
    void Action_AggiornaSelezioneInDesign();
    void Action_AggiornaDocumento();
    void Action_EliminaSelezione();
    void Action_EliminaSelezioneInDesign();
    void Action_MostraItemInQuindro();
    void Action_SalvaDatabase();
    void Action_RicaricaDatabase();
    void Action_ApriDocumento();
    void Action_RivelaDocumento();
    void Action_DatabaseCheck();
    void Action_ScollegaDocumento();
    void Action_RivelaImmagine();
    void Action_Trova();
    void Action_RicercaAggiornamenti(bool quiet);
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
    QTabWidget *TCMain = nullptr;
    std::array<QWidget *, 33> DBFile{};         // 1..32, database tabs
    std::array<QTabWidget *, 33> tcSheets{};    // 1..32, sheet tab controls
    std::array<std::array<QWidget *, 33>, 33> TheTabs{}; // [file][tab], 1-based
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
    QLineEdit *EditFind = nullptr;
    QCheckBox *cbCaseSensitive = nullptr;
    QCheckBox *cbRicercaEsatta = nullptr;
    QPushButton *btnFindNext = nullptr;
    QRadioButton *rbGrigliaSelezionata = nullptr;
    QRadioButton *rbGriglieDelFoglio = nullptr;
    QRadioButton *rbTutteLeGriglie = nullptr;
    QTableWidget *SGResult = nullptr;
    QTableWidget *SGRisultati = nullptr;
    QListWidget *lbMessaggi = nullptr;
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
    QListWidget *ListBoxCU = nullptr;

    // Status bar.
    QWidget *StatusBar1 = nullptr;
    QLabel *LabelStatus = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *HTMLGeneralCoord = nullptr;
    QFrame *Line2 = nullptr;
    QLabel *LabelProgress = nullptr;
    QProgressBar *PBMain = nullptr;

    // Timers.
    QTimer TimerHint;
    QTimer TimerReadDone;
    QTimer TimerNewVersion;
    QTimer TimerUpgrade;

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

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildSheetArea();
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
    bool m_mustExit = false;
    bool m_shown = false;
    bool m_closing = false;
};

extern TQNMain *QNMain;
