#pragma once

#include "DataFileList.h"
#include "DataFileRow.h"
#include "ProjectFileContent.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <span>

class ClickLabel;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QWidget;
namespace wb {
class Workbook;
struct Error;
}

// The project form: where a project is defined, and at the same time the live store of
// the open project's settings. It serves three modes, each entered before the form is
// shown modally: the new-project wizard (Wizard), the project settings (Normal) and the
// update-method choice (SetMethod). After it closes the owner reads NotDone and
// MustBeReload.
class TfrmProject : public QDialog
{
    Q_OBJECT

public:
    // What the form needs of the main window. Every hook may be left empty; the form
    // then skips that step.
    struct MainWindowHooks
    {
        // Enables or disables the main window's side panel and tool bar (PanelKeys,
        // ToolBarMain); the form disables them when it is created.
        std::function<void(bool enabled)> setMainKeysEnabled;
        // Shows and starts (true) or hides and stops (false) the busy indicator.
        std::function<void(bool busy)> setBusy;
        // The text of the main window's update-method label, and setters of its
        // update-method and tag-method labels.
        std::function<QString()> labelMetodo;
        std::function<void(const QString &)> setLabelMetodo;
        std::function<void(const QString &)> setLabelTAG;
        // The workbook file name (without folder) and sheet name of the grid in use.
        std::function<QString()> activeDBFile;
        std::function<QString()> activeSheet;
        // Recolours the grid in use (RefreshGrid with the active file index and sheet).
        std::function<void()> refreshActiveGrid;
        // Writes the four fields of the developer tab: Edit1, Edit2, Edit4, Edit5.
        std::function<void(const QString &, const QString &, const QString &, const QString &)> setDebugEdits;
        // Asks for a file name and saves the project there; true when it was written.
        std::function<bool()> salvaProject;
        // Refills the main window's InDesign-document menu from SGFileName.
        std::function<void()> menageInDesignFile;
        // The main window's open dialog (SelectFile with the full path wanted): on a
        // choice the path goes into the edit and the result is true.
        std::function<bool(QLineEdit *edit, const QString &folder, const QString &defaultExt,
            const QString &filter, const QString &title)>
            selectFile;
        // The check of a column title for the link-tag separators
        // (ControlloStringaNonConsentita): false, after its messages, when the title
        // holds one. Given the message title, the sheet name and the column title.
        std::function<bool(const QString &T, const QString &S, const QString &C)> controlloStringaNonConsentita;
        // The password prompt for a protected workbook, given its path; false when
        // the user cancels.
        std::function<bool(const QString &fileName, QString *password)> xlsPassword;
        // Opens a workbook as the main window opens the project's workbooks (with the
        // passwords it remembers); false with the reason in *error.
        std::function<bool(wb::Workbook &xls, const QString &path, wb::Error *error)> openWorkbook;
    };

    explicit TfrmProject(MainWindowHooks hooks = {}, QWidget *parent = nullptr);
    ~TfrmProject() override;

    const MainWindowHooks &hooks() const { return m_hooks; }

    // Modes.
    void Wizard();
    void Normal();
    void SetMethod();

    void ApplyInterfaceLanguage();
    void TAGChange();
    void MethodChange();

    // The project file.
    bool SProject(const QString &NP, bool Verbose);
    bool OProject(const QString &NP);
    void ResetProject();
    void ClearData();
    void SetDBNames();

    // The methods of the open project.
    QString RitornaTAG() const;
    QString RitornaMetodo() const;
    void SelectTAG(const QString &key);
    void SelectMethod(const QString &key);
    QString TAGDescription(int code) const;
    QString MethodDescription(int code) const;
    QString TAGCaption(int code) const;
    QString MethodCaption(int code) const;
    void SetSelection();

    // The fields of the open project's sheets.
    void CampiDB(
        const QString &ActiveDBFile, const QString &ActiveSheet, QString &CU, QString &Ragg, QString &Imgs);
    QString SearchUniqueCode() const;
    QString SearchRaggrCode() const;

    // The wizard's summary and step text.
    void SetRiepilogo();
    void SetWizPhase();

    // The rows of the data-file list. A 33rd row is refused with a message, so that
    // every saved project can be read back; returns whether the row was added.
    DataFileRows dataFileRows() const;
    bool AppendDataFileRow(const DataFileRow &row);
    // The paths of the InDesign-document list, in row order.
    QStringList inddFileRows() const;
    // The values the project file is written from.
    ProjectFileContent projectFileContent() const;

    // The data-file list (defined with its commands).
    void SetRowColors();
    void SGFileDatiDrawColumnCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    // Opens a workbook in XlsTemp, the form's one workbook object; a protected workbook
    // asks for its password through the main window's prompt. False with the
    // reason in *error when it cannot be opened.
    bool OpenXlsTemp(const QString &path, QString *error);

    // Opening, saving and closing projects with the main window (defined with the
    // main window's project commands).
    void SetProject();
    bool OpenProject();
    // False, with the refusal shown, when path is there but is no file (a pipe, a
    // folder, a device): no project can be read from it.
    bool RefuseNotAFile(const QString &path);
    void OpenProjectFromHistory(const QString &PName);
    bool SalvaProject();
    void SetInDesign();
    void MenageInDesignFile();
    int RP_FNCInGrid(const QString &title, int slot) const;

    // Public state read by the main window and the other forms.
    bool IsPossibleRefresh = true;
    bool IsPossibleToChange = true;
    bool MustBeReload = false;
    bool NotDone = false;
    bool IsInSetMethod = false;
    bool IsInWizard = false;
    bool JustSaved = false;
    bool IsFromProjectSelect = false;
    // A missing workbook of the open project was reconnected to another file since
    // the project file was last written: closing asks whether to save the project.
    bool WorkbookRelinked = false;
    // The workbook the selection dialog, the edit command and the relink of a missing
    // workbook read sheets and titles from.
    std::unique_ptr<wb::Workbook> XlsTemp;
    // Colour of each data-file row, from row 0, and of the cell being painted.
    std::array<quint32, 100> TheColorArray {};
    quint32 TheCellColor = 0;

    // Controls, by tab. Tab 1: name, version, description, data files, image folder.
    QTabWidget *TCConfig = nullptr;
    QWidget *TIFileDati = nullptr;
    QWidget *TIWorkingMethod = nullptr;
    QWidget *TIUpdateMethod = nullptr;
    QWidget *TIFileIndesign = nullptr;
    QWidget *tiImpostazioniProgetto = nullptr;

    QLabel *LabelProjectName = nullptr;
    QLineEdit *EditNomeProgetto = nullptr;
    QLabel *LabelIndesignVersion = nullptr;
    QComboBox *cbImpaginatore = nullptr;
    QLabel *LabelDescription = nullptr;
    QLineEdit *EditDescrizione = nullptr;
    QGroupBox *gbDatabase = nullptr;
    QTableWidget *SGFileDati = nullptr;
    QPushButton *btnAggiungiDatabase = nullptr;
    QPushButton *btnModifica = nullptr;
    QPushButton *btnElimina = nullptr;
    QLabel *LabelFile = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QLabel *LabelFoglio = nullptr;
    QPushButton *btnUpSheet = nullptr;
    QPushButton *btnDownSheet = nullptr;
    QLabel *LabelLoading = nullptr;
    QGroupBox *gbCartellaImmagini = nullptr;
    QCheckBox *cbUsaCartellaImmagini = nullptr;
    QLineEdit *EditImagePath = nullptr;
    QPushButton *btnImagePath = nullptr;
    QLineEdit *EditMissingFileDati = nullptr;
    QListWidget *lbSystem = nullptr;

    // Tab 2: the link-tag method.
    QLabel *LabelWorkingMethod = nullptr;
    QButtonGroup *TAGMethod = nullptr;
    QRadioButton *rbCoordinateRelative = nullptr;
    QRadioButton *rbCoordinateRelativeEtichettaFoglio = nullptr;
    QRadioButton *rbCoordinateAssolute = nullptr;
    QRadioButton *rbCoordinateAssoluteEtichettaFoglio = nullptr;
    QLabel *ImageTAG = nullptr;
    QLabel *LabelTAG = nullptr;
    QLabel *CircleHelp = nullptr;

    // Tab 3: the update method.
    QLabel *LabelUpdateMethod = nullptr;
    QButtonGroup *MI2 = nullptr;
    QRadioButton *rbFileAttivoFoglioAttivo = nullptr;
    QRadioButton *rbTuttiFogliFileAttivo = nullptr;
    QRadioButton *rbTuttiFogliTuttiFile = nullptr;
    QLabel *ImageMetodo = nullptr;
    QLabel *LabelMetodo = nullptr;

    // Hidden holders of the method pictures.
    QLabel *ImageCoordinateRelative = nullptr;
    QLabel *ImageCoordinateRelativeEtichettaFoglio = nullptr;
    QLabel *ImageCoordinateAssolute = nullptr;
    QLabel *ImageCoordinateAssoluteEtichettaFoglio = nullptr;
    QLabel *ImageFileAttivoFoglioAttivo = nullptr;
    QLabel *ImageTuttiFogliFileAttivo = nullptr;
    QLabel *ImageTuttiFogliTuttiFile = nullptr;

    // Tab 4: the InDesign documents.
    QLabel *LabelFileInDesign = nullptr;
    QLineEdit *EditFileInDesign = nullptr;
    QTableWidget *SGFileName = nullptr;
    QPushButton *btnSfogliaInDesign = nullptr;
    QPushButton *btnEliminaFileInDesign = nullptr;
    QPushButton *btnUp1 = nullptr;
    QPushButton *btnDown1 = nullptr;

    // Tab 5: the summary.
    QLabel *Label_ProjectName = nullptr;
    QLabel *Label_InDesignVersion = nullptr;
    QLabel *Label_Description = nullptr;
    QLabel *Label_SheetNumber = nullptr;
    QLabel *Label_ImageFolder = nullptr;
    QLabel *Label_Tag = nullptr;
    QLabel *Label_Method = nullptr;
    QLabel *Label_InDesignFileNumber = nullptr;
    ClickLabel *LabelRiepilogo_NomeProgetto = nullptr;
    ClickLabel *LabelRiepilogo_VersioneInDesign = nullptr;
    ClickLabel *LabelRiepilogo_Descrizione = nullptr;
    ClickLabel *LabelRiepilogo_NrFogliUtilizzati = nullptr;
    ClickLabel *LabelRiepilogo_CartellaImmagini = nullptr;
    ClickLabel *LabelRiepilogo_TAG = nullptr;
    ClickLabel *LabelRiepilogo_Metodo = nullptr;
    ClickLabel *LabelRiepilogo_NrFileInDesign = nullptr;
    QPushButton *btnWizardCrea = nullptr;

    // Below the tabs.
    QPushButton *btnSalva = nullptr;
    QPushButton *btnUscita = nullptr;
    QPushButton *btnApplica = nullptr;
    QPushButton *btnWizLeft = nullptr;
    QPushButton *btnWizRight = nullptr;
    QLabel *LabelWizPhase = nullptr;

public Q_SLOTS:
    void btnWizRightClick();
    void btnWizLeftClick();
    void btnWizardCreaClick();
    void btnSalvaClick();
    void btnUscitaClick();
    void btnApplicaClick();
    void btnSfogliaInDesignClick();
    void btnEliminaFileInDesignClick();
    void btnUp1Click();
    void btnDown1Click();
    void btnImagePathClick();
    // The data-file list.
    void btnAggiungiDatabaseClick();
    void btnModificaClick();
    void SGFileDatiCellDblClick();
    void btnEliminaClick();
    void btnUpClick();
    void btnDownClick();
    void btnUpSheetClick();
    void btnDownSheetClick();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void reject() override;
    void done(int result) override;

private:
    void buildControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void tabClicked(int index);
    void showTab(int index);
    void EditNomeProgettoChange();
    void EditDescrizioneChange();
    void cbImpaginatoreChange();
    void imageFolderChange();
    void moveInddRow(int delta);
    void setDataFileKeysEnabled();
    void showInfo(int textSlot, const QString &suffix = QString());
    void showError(const QString &error);
    // The data-file list's rows written into the grid.
    void writeDataFileRow(int r, const DataFileRow &row);
    void setDataFileRows(const DataFileRows &rows);
    void SetupDataFileList();
    void moveDataFileRows(DataFileList::Move (*move)(DataFileRows &, int), bool recolour);
    void selectDataFileRow(int r);

    // One method of a radio group: its internal code, radio button and picture holder.
    struct MethodControl
    {
        int code = 0;
        QRadioButton *button = nullptr;
        QLabel *holder = nullptr;
    };
    static const MethodControl *findControl(std::span<const MethodControl> group, int code);
    static const MethodControl *checkedControl(std::span<const MethodControl> group);
    QRadioButton *tagButton(int code) const;
    QRadioButton *methodButton(int code) const;

    MainWindowHooks m_hooks;
    QString m_xlsTempPath; // the workbook XlsTemp is opening, named by the password prompt
    std::array<MethodControl, 4> m_tagControls {}; // CR, CREF, CA, CAEF
    std::array<MethodControl, 3> m_updateControls {}; // FAFA, TFFA, TFTF

    // The snapshot taken when the form is shown and put back on Cancel.
    QString d1, d2, d3;
    int i1 = -1, i2 = 0, i3 = 0;
    DataFileRows a1;
    QStringList a2;
    bool b1 = false;
    std::array<bool, 4> b3 {};
    std::array<bool, 3> b4 {};
};

// The index of the last entry of a combo box whose text equals text exactly, -1 when
// there is none; -1 without searching for the no-choice item "[" + UIText 270 + "]".
int ItemIndexOf(const QComboBox *box, const QString &text);

extern TfrmProject *frmProject;
