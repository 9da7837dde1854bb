/*
 * Builds and runs the project settings dialog: five tabs hold the project's name and data-file
 * sheets, the link-tag method, the update method, the InDesign documents and a clickable summary.
 * One form serves three modes. Wizard walks the tabs one step at a time with Back and Next. Normal
 * opens every tab with Save and Cancel. SetMethod opens only the update-method tab with Apply.
 * FormShow takes a snapshot of every field, which Cancel restores, and done routes every close
 * through FormClose. Radio buttons are tied to ProjectMethods codes through two small tables, and
 * the main window is reached only through the optional callbacks in m_hooks, each checked before
 * it is called.
 */
#include "TfrmProject.h"

#include "ClickLabel.h"
#include "Language.h"
#include "MakeControl.h"
#include "MessageValue.h"
#include "ProgramText.h"
#include "ProjectFile.h"
#include "ProjectMethods.h"
#include "ProjectRoutines.h"
#include "QNMessage.h"
#include "TestHooks.h"
#include "Vars.h"
#include "Workbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Must equal the number of addTab calls in buildControls. The tab-enabling loops and the last-step
// checks of the wizard use it.
constexpr int kTabCount = 5;

// Cells that were never filled have no item, so reading them gives an empty string instead of
// dereferencing null.
QString tableText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Items are created on demand with only the enabled and selectable flags. Because the editable
// flag is missing, cells cannot be edited in place even if the edit triggers change. An item that
// already exists keeps its flags and only its text is replaced.
void setTableText(QTableWidget *table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
    item->setText(text);
}

// Sets the checked state of every button of an exclusive group, none checked included.
void setCheckedStates(QButtonGroup *group, const QList<QRadioButton *> &buttons, const bool *states)
{
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while the states are written. Without this, an all-false snapshot would still leave one
    // button on. states must hold at least buttons.size() entries.
    group->setExclusive(false);
    for (qsizetype i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(states[i]);
    group->setExclusive(true);
}

// File names are passed through HtmlValue before they are put into message text.
QString htmlName(const QString &text)
{
    return HtmlValue(text);
}

} // namespace

// Copies the combo box's item texts into a list and lets ProjectRoutines::ItemIndexOf do the
// matching, so its result on no match is that routine's result.
int ItemIndexOf(const QComboBox *box, const QString &text)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return ProjectRoutines::ItemIndexOf(items, text);
}

// buildControls must run before FormCreate, because FormCreate hides, fills and reads the widgets
// that buildControls creates.
TfrmProject::TfrmProject(MainWindowHooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("frmProject"));
    buildControls();
    FormCreate();
}

TfrmProject::~TfrmProject() = default;

void TfrmProject::buildControls()
{
    // MAKE, as used here, creates a widget under the given parent, stores it in the member of the
    // same name and returns it, so it can be placed in a layout in the same expression. Tab titles
    // are left empty here and are filled in by ApplyInterfaceLanguage.
    auto *root = new QVBoxLayout(this);
    MAKE(this, TCConfig);
    root->addWidget(TCConfig);

    // Tab 1: file data.
    MAKE(TCConfig, TIFileDati);
    auto *fileLayout = new QVBoxLayout(TIFileDati);
    auto *head = new QGridLayout;
    head->addWidget(MAKE(TIFileDati, LabelProjectName), 0, 0);
    head->addWidget(MAKE(TIFileDati, EditNomeProgetto), 0, 1);
    head->addWidget(MAKE(TIFileDati, LabelIndesignVersion), 0, 2);
    head->addWidget(MAKE(TIFileDati, cbImpaginatore), 0, 3);
    head->addWidget(MAKE(TIFileDati, LabelDescription), 1, 0);
    head->addWidget(MAKE(TIFileDati, EditDescrizione), 1, 1, 1, 3);
    fileLayout->addLayout(head);

    MAKE(TIFileDati, gbDatabase);
    auto *dbLayout = new QHBoxLayout(gbDatabase);
    // Starts with no rows and DataFileColumnCount columns. It is read-only with single-row
    // selection, so rows change only through writeDataFileRow and setDataFileRows.
    MAKE(gbDatabase, SGFileDati, 0, int(DataFileColumnCount));
    SGFileDati->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGFileDati->setSelectionMode(QAbstractItemView::SingleSelection);
    SGFileDati->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGFileDati->verticalHeader()->hide();
    SGFileDati->setWordWrap(false);
    SGFileDati->horizontalHeader()->setStretchLastSection(true);
    dbLayout->addWidget(SGFileDati, 1);
    auto *dbKeys = new QVBoxLayout;
    dbKeys->addWidget(MAKE(gbDatabase, btnAggiungiDatabase));
    dbKeys->addWidget(MAKE(gbDatabase, btnModifica));
    dbKeys->addWidget(MAKE(gbDatabase, btnElimina));
    dbKeys->addWidget(MAKE(gbDatabase, LabelFile));
    dbKeys->addWidget(MAKE(gbDatabase, btnUp));
    dbKeys->addWidget(MAKE(gbDatabase, btnDown));
    dbKeys->addWidget(MAKE(gbDatabase, LabelFoglio));
    dbKeys->addWidget(MAKE(gbDatabase, btnUpSheet));
    dbKeys->addWidget(MAKE(gbDatabase, btnDownSheet));
    dbKeys->addWidget(MAKE(gbDatabase, LabelLoading));
    dbKeys->addStretch();
    dbLayout->addLayout(dbKeys);
    fileLayout->addWidget(gbDatabase, 1);

    MAKE(TIFileDati, gbCartellaImmagini);
    auto *imageLayout = new QHBoxLayout(gbCartellaImmagini);
    imageLayout->addWidget(MAKE(gbCartellaImmagini, cbUsaCartellaImmagini));
    imageLayout->addWidget(MAKE(gbCartellaImmagini, EditImagePath), 1);
    imageLayout->addWidget(MAKE(gbCartellaImmagini, btnImagePath));
    // Stays off until the image-folder box is ticked, and imageFolderChange keeps it in step with
    // the box afterwards.
    btnImagePath->setEnabled(false);
    fileLayout->addWidget(gbCartellaImmagini);
    // These two widgets are placed in no layout, and FormCreate hides them.
    MAKE(TIFileDati, EditMissingFileDati);
    MAKE(TIFileDati, lbSystem);
    TCConfig->addTab(TIFileDati, QString());

    // Tab 2: link-tag method.
    MAKE(TCConfig, TIWorkingMethod);
    auto *tagLayout = new QVBoxLayout(TIWorkingMethod);
    tagLayout->addWidget(MAKE(TIWorkingMethod, LabelWorkingMethod));
    LabelWorkingMethod->setWordWrap(true);
    // The group belongs to the dialog and is exclusive, so at most one link-tag method is checked
    // at a time.
    MAKE(this, TAGMethod);
    for (QRadioButton *rb : { MAKE(TIWorkingMethod, rbCoordinateRelative),
             MAKE(TIWorkingMethod, rbCoordinateRelativeEtichettaFoglio),
             MAKE(TIWorkingMethod, rbCoordinateAssolute),
             MAKE(TIWorkingMethod, rbCoordinateAssoluteEtichettaFoglio) }) {
        TAGMethod->addButton(rb);
        tagLayout->addWidget(rb);
    }
    // Relative coordinates are the default. ClearData and Wizard also return the group to this
    // button.
    rbCoordinateRelative->setChecked(true);
    auto *tagShow = new QHBoxLayout;
    tagShow->addWidget(MAKE(TIWorkingMethod, ImageTAG));
    tagShow->addWidget(MAKE(TIWorkingMethod, LabelTAG), 1);
    LabelTAG->setWordWrap(true);
    tagShow->addWidget(MAKE(TIWorkingMethod, CircleHelp, QStringLiteral("?")));
    tagLayout->addLayout(tagShow);
    tagLayout->addStretch();
    TCConfig->addTab(TIWorkingMethod, QString());

    // Tab 3: update method.
    MAKE(TCConfig, TIUpdateMethod);
    auto *methodLayout = new QVBoxLayout(TIUpdateMethod);
    methodLayout->addWidget(MAKE(TIUpdateMethod, LabelUpdateMethod));
    LabelUpdateMethod->setWordWrap(true);
    // This second exclusive group does for the update-method buttons what TAGMethod does for the
    // tag buttons.
    MAKE(this, MI2);
    for (QRadioButton *rb : { MAKE(TIUpdateMethod, rbFileAttivoFoglioAttivo),
             MAKE(TIUpdateMethod, rbTuttiFogliFileAttivo), MAKE(TIUpdateMethod, rbTuttiFogliTuttiFile) }) {
        MI2->addButton(rb);
        methodLayout->addWidget(rb);
    }
    rbFileAttivoFoglioAttivo->setChecked(true);
    auto *methodShow = new QHBoxLayout;
    methodShow->addWidget(MAKE(TIUpdateMethod, ImageMetodo));
    methodShow->addWidget(MAKE(TIUpdateMethod, LabelMetodo), 1);
    LabelMetodo->setWordWrap(true);
    methodLayout->addLayout(methodShow);
    methodLayout->addStretch();
    TCConfig->addTab(TIUpdateMethod, QString());

    // These holders are never placed in a layout and FormCreate hides them. They only carry the
    // pixmaps that TAGChange and MethodChange copy into ImageTAG and ImageMetodo.
    MAKE(this, ImageCoordinateRelative);
    MAKE(this, ImageCoordinateRelativeEtichettaFoglio);
    MAKE(this, ImageCoordinateAssolute);
    MAKE(this, ImageCoordinateAssoluteEtichettaFoglio);
    MAKE(this, ImageFileAttivoFoglioAttivo);
    MAKE(this, ImageTuttiFogliFileAttivo);
    MAKE(this, ImageTuttiFogliTuttiFile);

    // Each entry ties a method code to its radio button and its image holder, and findControl and
    // checkedControl search these entries. Every code that ProjectMethods lists must appear here,
    // because ApplyInterfaceLanguage uses the found button without a null check.
    m_tagControls = { {
        { 201, rbCoordinateRelative, ImageCoordinateRelative },
        { 202, rbCoordinateRelativeEtichettaFoglio, ImageCoordinateRelativeEtichettaFoglio },
        { 203, rbCoordinateAssolute, ImageCoordinateAssolute },
        { 204, rbCoordinateAssoluteEtichettaFoglio, ImageCoordinateAssoluteEtichettaFoglio },
    } };
    m_updateControls = { {
        { 101, rbFileAttivoFoglioAttivo, ImageFileAttivoFoglioAttivo },
        { 102, rbTuttiFogliFileAttivo, ImageTuttiFogliFileAttivo },
        { 103, rbTuttiFogliTuttiFile, ImageTuttiFogliTuttiFile },
    } };

    // Tab 4: InDesign documents.
    MAKE(TCConfig, TIFileIndesign);
    auto *inddLayout = new QGridLayout(TIFileIndesign);
    inddLayout->addWidget(MAKE(TIFileIndesign, LabelFileInDesign), 0, 0);
    inddLayout->addWidget(MAKE(TIFileIndesign, EditFileInDesign), 0, 1);
    // Only column 0 holds a path. Column 1 is a narrow column with no title.
    MAKE(TIFileIndesign, SGFileName, 0, 2);
    SGFileName->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGFileName->setSelectionMode(QAbstractItemView::SingleSelection);
    SGFileName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGFileName->verticalHeader()->hide();
    SGFileName->setColumnWidth(0, 930);
    SGFileName->setColumnWidth(1, 20);
    inddLayout->addWidget(SGFileName, 1, 0, 1, 2);
    auto *inddKeys = new QVBoxLayout;
    inddKeys->addWidget(MAKE(TIFileIndesign, btnSfogliaInDesign));
    inddKeys->addWidget(MAKE(TIFileIndesign, btnEliminaFileInDesign));
    inddKeys->addWidget(MAKE(TIFileIndesign, btnUp1));
    inddKeys->addWidget(MAKE(TIFileIndesign, btnDown1));
    inddKeys->addStretch();
    inddLayout->addLayout(inddKeys, 1, 2);
    TCConfig->addTab(TIFileIndesign, QString());

    // Tab 5: summary.
    MAKE(TCConfig, tiImpostazioniProgetto);
    auto *sumLayout = new QGridLayout(tiImpostazioniProgetto);
    // The captions, values and valueTabs arrays are read by the same index, which is also the grid
    // row, so they must keep the same length and order.
    const std::array<std::pair<QLabel **, const char *>, 8> captions { {
        { &Label_ProjectName, "Label_ProjectName" },
        { &Label_InDesignVersion, "Label_InDesignVersion" },
        { &Label_Description, "Label_Description" },
        { &Label_SheetNumber, "Label_SheetNumber" },
        { &Label_ImageFolder, "Label_ImageFolder" },
        { &Label_Tag, "Label_Tag" },
        { &Label_Method, "Label_Method" },
        { &Label_InDesignFileNumber, "Label_InDesignFileNumber" },
    } };
    const std::array<std::pair<ClickLabel **, const char *>, 8> values { {
        { &LabelRiepilogo_NomeProgetto, "LabelRiepilogo_NomeProgetto" },
        { &LabelRiepilogo_VersioneInDesign, "LabelRiepilogo_VersioneInDesign" },
        { &LabelRiepilogo_Descrizione, "LabelRiepilogo_Descrizione" },
        { &LabelRiepilogo_NrFogliUtilizzati, "LabelRiepilogo_NrFogliUtilizzati" },
        { &LabelRiepilogo_CartellaImmagini, "LabelRiepilogo_CartellaImmagini" },
        { &LabelRiepilogo_TAG, "LabelRiepilogo_TAG" },
        { &LabelRiepilogo_Metodo, "LabelRiepilogo_Metodo" },
        { &LabelRiepilogo_NrFileInDesign, "LabelRiepilogo_NrFileInDesign" },
    } };
    // The tab each summary value is set on.
    const std::array<int, 8> valueTabs { 0, 0, 0, 0, 0, 1, 2, 3 };
    // Each summary row gets a plain caption and a ClickLabel value that starts as "-". tab is
    // copied into the lambda, so clicking the value of row 5 (the tag) calls showTab(1).
    for (size_t i = 0; i < captions.size(); ++i) {
        *captions[i].first = new QLabel(tiImpostazioniProgetto);
        (*captions[i].first)->setObjectName(QLatin1String(captions[i].second));
        *values[i].first = new ClickLabel(QStringLiteral("-"), tiImpostazioniProgetto);
        // Names, a description and a folder as the user wrote them.
        (*values[i].first)->setTextFormat(Qt::PlainText);
        (*values[i].first)->setObjectName(QLatin1String(values[i].second));
        sumLayout->addWidget(*captions[i].first, int(i), 0);
        sumLayout->addWidget(*values[i].first, int(i), 1);
        const int tab = valueTabs[i];
        connect(*values[i].first, &ClickLabel::clicked, this, [this, tab] { showTab(tab); });
    }
    sumLayout->setColumnStretch(1, 1);
    // The Create key goes in the row after the last summary row. The row stretch after it keeps
    // the rows packed at the top.
    sumLayout->addWidget(
        MAKE(tiImpostazioniProgetto, btnWizardCrea), int(captions.size()), 1, Qt::AlignRight);
    sumLayout->setRowStretch(int(captions.size()) + 1, 1);
    TCConfig->addTab(tiImpostazioniProgetto, QString());

    // Below the tabs. Back and Next stand where Save and Cancel stand in the other
    // modes, Apply where Save stands; never are both of a pair shown.
    auto *keys = new QHBoxLayout;
    keys->addWidget(MAKE(this, LabelWizPhase));
    keys->addStretch(1);
    keys->addWidget(MAKE(this, btnWizLeft));
    keys->addWidget(MAKE(this, btnApplica));
    keys->addWidget(MAKE(this, btnSalva));
    keys->addWidget(MAKE(this, btnWizRight));
    keys->addWidget(MAKE(this, btnUscita));
    root->addLayout(keys);

    connect(btnWizRight, &QPushButton::clicked, this, &TfrmProject::btnWizRightClick);
    connect(btnWizLeft, &QPushButton::clicked, this, &TfrmProject::btnWizLeftClick);
    connect(btnWizardCrea, &QPushButton::clicked, this, &TfrmProject::btnWizardCreaClick);
    connect(btnSalva, &QPushButton::clicked, this, &TfrmProject::btnSalvaClick);
    connect(btnUscita, &QPushButton::clicked, this, &TfrmProject::btnUscitaClick);
    connect(btnApplica, &QPushButton::clicked, this, &TfrmProject::btnApplicaClick);
    connect(btnSfogliaInDesign, &QPushButton::clicked, this, &TfrmProject::btnSfogliaInDesignClick);
    connect(btnEliminaFileInDesign, &QPushButton::clicked, this, &TfrmProject::btnEliminaFileInDesignClick);
    connect(btnUp1, &QPushButton::clicked, this, &TfrmProject::btnUp1Click);
    connect(btnDown1, &QPushButton::clicked, this, &TfrmProject::btnDown1Click);
    connect(btnImagePath, &QPushButton::clicked, this, &TfrmProject::btnImagePathClick);
    connect(TCConfig->tabBar(), &QTabBar::tabBarClicked, this, &TfrmProject::tabClicked);
    connect(EditNomeProgetto, &QLineEdit::textChanged, this, &TfrmProject::EditNomeProgettoChange);
    connect(EditDescrizione, &QLineEdit::textChanged, this, &TfrmProject::EditDescrizioneChange);
    // The slot ignores the new index and reads currentText itself.
    connect(cbImpaginatore, &QComboBox::currentIndexChanged, this, &TfrmProject::cbImpaginatoreChange);
    // Both the tick box and the folder text refresh the summary row and the browse key.
    connect(cbUsaCartellaImmagini, &QCheckBox::toggled, this, &TfrmProject::imageFolderChange);
    connect(EditImagePath, &QLineEdit::textChanged, this, &TfrmProject::imageFolderChange);
    // Changing the choice toggles two buttons, one off and one on, so TAGChange runs twice. Each
    // run reads whichever button is checked at that moment, so the final display is the same
    // either way.
    for (QRadioButton *rb : { rbCoordinateRelative, rbCoordinateRelativeEtichettaFoglio, rbCoordinateAssolute,
             rbCoordinateAssoluteEtichettaFoglio })
        connect(rb, &QRadioButton::toggled, this, &TfrmProject::TAGChange);
    for (QRadioButton *rb : { rbFileAttivoFoglioAttivo, rbTuttiFogliFileAttivo, rbTuttiFogliTuttiFile })
        connect(rb, &QRadioButton::toggled, this, &TfrmProject::MethodChange);
    SetupDataFileList();
}

void TfrmProject::FormCreate()
{
    // The two absolute-coordinate options are built but never shown, so only the two relative
    // methods can be chosen.
    rbCoordinateAssolute->hide();
    rbCoordinateAssoluteEtichettaFoglio->hide();
    ApplyInterfaceLanguage();
    // Turns the main window's keys off while this form exists, through the hook if one is set.
    if (m_hooks.setMainKeysEnabled)
        m_hooks.setMainKeysEnabled(false);
    TCConfig->setCurrentWidget(TIFileDati);
    IsPossibleRefresh = true;
    // The provider reads m_xlsTempPath each time it is called, so it uses the path in effect when
    // the workbook asks for a password. Without an xlsPassword hook it returns false.
    XlsTemp = std::make_unique<wb::Workbook>();
    XlsTemp->setPasswordProvider(
        [this](QString *password) { return m_hooks.xlsPassword && m_hooks.xlsPassword(m_xlsTempPath, password); });
    LabelLoading->hide();
    EditMissingFileDati->hide();
    for (QLabel *holder : { ImageCoordinateRelative, ImageCoordinateRelativeEtichettaFoglio,
             ImageCoordinateAssolute, ImageCoordinateAssoluteEtichettaFoglio, ImageFileAttivoFoglioAttivo,
             ImageTuttiFogliFileAttivo, ImageTuttiFogliTuttiFile })
        holder->hide();
    // Starts with the pictures of the default choices (codes 101 and 201), which match the buttons
    // checked in buildControls.
    ImageMetodo->setPixmap(ImageFileAttivoFoglioAttivo->pixmap());
    ImageTAG->setPixmap(ImageCoordinateRelative->pixmap());
    IsFromProjectSelect = false;
    IsPossibleToChange = true;
    lbSystem->hide();
}

// Runs at creation and again on every show from FormShow, so a language change made while the form
// was hidden is applied the next time it opens.
void TfrmProject::ApplyInterfaceLanguage()
{
    setWindowTitle(UIText[40]);
    TCConfig->setTabText(0, UIText[41]);
    TCConfig->setTabText(1, UIText[42]);
    TCConfig->setTabText(2, UIText[43]);
    TCConfig->setTabText(3, UIText[44]);
    TCConfig->setTabText(4, UIText[45]);
    LabelProjectName->setText(UIText[116]);
    LabelIndesignVersion->setText(UIText[117]);
    LabelDescription->setText(UIText[118]);
    LabelLoading->setText(UIText[119]);
    LabelFile->setText(UIText[245]);
    LabelFoglio->setText(UIText[246]);
    SGFileDati->setHorizontalHeaderLabels(
        { UIText[120], UIText[121], UIText[122], UIText[123], UIText[124], UIText[125] });
    // A column is at least as wide as its title in the language shown.
    for (int c = 0; c < SGFileDati->columnCount(); ++c)
        SGFileDati->setColumnWidth(
            c, std::max(SGFileDati->columnWidth(c), SGFileDati->horizontalHeader()->sectionSizeHint(c)));
    cbUsaCartellaImmagini->setText(UIText[126]);
    gbCartellaImmagini->setTitle(UIText[302]);
    gbDatabase->setTitle(UIText[190]);
    CircleHelp->setToolTip(UIText[405]);
    btnElimina->setText(UIText[12]);
    btnModifica->setText(UIText[13]);
    btnAggiungiDatabase->setText(UIText[14]);
    btnUp->setText(UIText[16]);
    btnDown->setText(UIText[17]);
    btnUpSheet->setText(UIText[16]);
    btnDownSheet->setText(UIText[17]);
    btnImagePath->setText(UIText[18]);
    btnApplica->setText(UIText[11]);
    btnWizLeft->setText(UIText[19]);
    btnWizRight->setText(UIText[20]);
    btnUscita->setText(UIText[10]);
    btnSalva->setText(UIText[21]);
    LabelWorkingMethod->setText(UIText[127]);
    for (const ProjectMethods::Method &m : ProjectMethods::tagMethods())
        tagButton(m.code)->setText(UIText[m.captionSlot]);
    LabelUpdateMethod->setText(UIText[132]);
    for (const ProjectMethods::Method &m : ProjectMethods::updateMethods())
        methodButton(m.code)->setText(UIText[m.captionSlot]);
    LabelFileInDesign->setText(UIText[136]);
    SGFileName->setHorizontalHeaderLabels({ UIText[120], QString() });
    btnSfogliaInDesign->setText(UIText[28]);
    btnUp1->setText(UIText[16]);
    btnDown1->setText(UIText[17]);
    btnEliminaFileInDesign->setText(UIText[12]);
    btnWizardCrea->setText(UIText[29]);
    Label_ProjectName->setText(UIText[137]);
    Label_InDesignVersion->setText(UIText[138]);
    Label_Description->setText(UIText[139]);
    Label_SheetNumber->setText(UIText[140]);
    Label_ImageFolder->setText(UIText[141]);
    Label_Tag->setText(UIText[142]);
    Label_Method->setText(UIText[143]);
    Label_InDesignFileNumber->setText(UIText[144]);
    // These reset the descriptions to those of codes 101 and 201 whatever is checked. FormShow
    // then calls SetRiepilogo, whose TAGChange and MethodChange put back the descriptions of the
    // checked buttons.
    LabelMetodo->setText(MethodDescription(101));
    LabelTAG->setText(TAGDescription(201));
}

// ---- modes ----

void TfrmProject::Wizard()
{
    // NotDone is cleared here and set again by FormClose or Cancel when the wizard ends without a
    // save.
    IsInWizard = true;
    IsInSetMethod = false;
    NotDone = false;
    TCConfig->setCurrentIndex(0);
    // With the tab bar hidden, the only ways between steps are Back, Next and the summary links.
    // Only step 0 is open, and btnWizRightClick opens each later step once the current one passes
    // its checks.
    TCConfig->tabBar()->hide();
    for (int t = 1; t < kTabCount; ++t)
        TCConfig->setTabEnabled(t, false);
    TCConfig->setTabEnabled(0, true);
    // setWindowFlags hides a window that is already visible, so a mode must be set before the
    // dialog is shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    btnSalva->hide();
    btnUscita->hide();
    btnWizLeft->show();
    btnWizRight->show();
    LabelWizPhase->show();
    btnWizLeft->setEnabled(false);
    btnWizRight->setEnabled(true);
    btnWizardCrea->show();
    btnApplica->hide();
    // The tag method can be chosen only here. Normal turns these buttons off, so the tag stays
    // fixed once the project exists.
    for (QRadioButton *rb : { rbCoordinateRelative, rbCoordinateRelativeEtichettaFoglio, rbCoordinateAssolute,
             rbCoordinateAssoluteEtichettaFoglio })
        rb->setEnabled(true);
    rbCoordinateRelative->setChecked(true);
    rbFileAttivoFoglioAttivo->setChecked(true);
    // The step text counts the tabs with TCConfig->count(), so it reads 5 for the five tabs built.
    LabelWizPhase->setText(UIText[297] + QLatin1Char(' ') + QString::number(TCConfig->count())
        + QStringLiteral(" - ") + UIText[298] + QLatin1Char(' ') + TCConfig->tabText(0));
}

void TfrmProject::Normal()
{
    IsInWizard = false;
    IsInSetMethod = false;
    TCConfig->setCurrentIndex(0);
    TCConfig->tabBar()->show();
    // Every tab is opened, including any left closed by the wizard or by SetMethod.
    for (int t = 0; t < kTabCount; ++t)
        TCConfig->setTabEnabled(t, true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    btnSalva->show();
    btnUscita->show();
    btnWizLeft->hide();
    btnWizRight->hide();
    LabelWizPhase->hide();
    btnWizardCrea->hide();
    btnApplica->hide();
    for (QRadioButton *rb : { rbCoordinateRelative, rbCoordinateRelativeEtichettaFoglio, rbCoordinateAssolute,
             rbCoordinateAssoluteEtichettaFoglio })
        rb->setEnabled(false);
}

void TfrmProject::SetMethod()
{
    IsInSetMethod = true;
    IsInWizard = false;
    TCConfig->setTabEnabled(2, true);
    TCConfig->setCurrentIndex(2);
    // Selects the button whose caption equals the method caption the main window shows. The
    // comparison is by text, so it only matches while both use the same language. When nothing
    // matches, the current choice stays.
    const QString shown = m_hooks.labelMetodo ? m_hooks.labelMetodo() : QString();
    for (const ProjectMethods::Method &m : ProjectMethods::updateMethods()) {
        if (methodButton(m.code)->text() == shown) {
            methodButton(m.code)->setChecked(true);
            break;
        }
    }
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    btnSalva->hide();
    btnUscita->show();
    btnWizLeft->hide();
    btnWizLeft->setEnabled(false);
    btnWizRight->hide();
    btnWizRight->setEnabled(false);
    LabelWizPhase->hide();
    LabelWizPhase->clear();
    // Only tab 2 stays open, and because the tab bar is hidden the user cannot leave the
    // update-method tab.
    for (int t : { 0, 1, 3, 4 })
        TCConfig->setTabEnabled(t, false);
    btnWizardCrea->hide();
    btnApplica->show();
    TCConfig->tabBar()->hide();
}

// ---- show and close ----

void TfrmProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore after
    // minimizing. Only a show started by the program runs FormShow, so the Cancel snapshot is not
    // taken again while the form is open.
    if (!event->spontaneous())
        FormShow();
}

void TfrmProject::FormShow()
{
    ApplyInterfaceLanguage();
    // Save is turned off first and then on again by setDataFileKeysEnabled when at least one data
    // row exists.
    btnSalva->setEnabled(false);
    if (SGFileDati->rowCount() > 0 && SGFileDati->currentRow() != 0) {
        SGFileDati->selectRow(0);
        SGFileDati->scrollToItem(SGFileDati->item(0, 0));
    }
    MustBeReload = false;
    NotDone = false;
    JustSaved = false;

    // This snapshot is what btnUscitaClick restores. d1 to d3 hold the texts, i1 the version
    // index, b1 the folder box, b3 and b4 the radio states, a1 and a2 the two tables, and i2 and
    // i3 their row counts.
    d1 = EditNomeProgetto->text();
    i1 = cbImpaginatore->currentIndex();
    d2 = EditDescrizione->text();
    a1 = dataFileRows();
    i2 = int(a1.size());
    b1 = cbUsaCartellaImmagini->isChecked();
    d3 = EditImagePath->text();
    b3 = { rbCoordinateRelative->isChecked(), rbCoordinateRelativeEtichettaFoglio->isChecked(),
        rbCoordinateAssolute->isChecked(), rbCoordinateAssoluteEtichettaFoglio->isChecked() };
    b4 = { rbFileAttivoFoglioAttivo->isChecked(), rbTuttiFogliFileAttivo->isChecked(),
        rbTuttiFogliTuttiFile->isChecked() };
    a2 = inddFileRows();
    i3 = int(a2.size());

    setDataFileKeysEnabled();
    SetRiepilogo();
    SetRowColors();
}

void TfrmProject::setDataFileKeysEnabled()
{
    // Example: with one data row, Save, Delete and Modify are on and the four move keys are off.
    // Moving needs a second row.
    const int rows = SGFileDati->rowCount();
    for (QPushButton *key : { btnSalva, btnElimina, btnModifica })
        key->setEnabled(rows >= 1);
    for (QPushButton *key : { btnUp, btnDown, btnUpSheet, btnDownSheet })
        key->setEnabled(rows >= 2);
}

void TfrmProject::reject()
{
    // Escape and the window's close box: in settings mode they act as Cancel, so that
    // edits are never left in the form of a project that was not saved.
    btnUscitaClick();
}

void TfrmProject::done(int result)
{
    // Every close passes here, whether from accept in Save or Apply or from btnUscitaClick, so the
    // wizard clean-up in FormClose cannot be skipped.
    FormClose();
    QDialog::done(result);
}

void TfrmProject::FormClose()
{
    // A wizard closed without saving empties the form, so the next wizard starts blank, and sets
    // NotDone. JustSaved is set by btnSalvaClick just before accept.
    if (IsInWizard && !JustSaved) {
        ClearData();
        NotDone = true;
    }
}

// ---- wizard ----

void TfrmProject::btnWizRightClick()
{
    const int t = TCConfig->currentIndex();
    if (t == 0) {
        // Step 0 checks, in order: a non-blank name, at least one data row, and a path, a sheet
        // and a main field on every row. The first failure shows its message and keeps the user on
        // the step.
        const QString name = EditNomeProgetto->text().trimmed();
        if (name.isEmpty()) {
            showInfo(389);
            return;
        }
        if (SGFileDati->rowCount() == 0) {
            showInfo(384);
            return;
        }
        for (const DataFileRow &row : dataFileRows()) {
            if (row[dfcFullPath].trimmed().isEmpty() || row[dfcSheet].trimmed().isEmpty()
                || row[dfcMainField].trimmed().isEmpty()) {
                showInfo(385);
                return;
            }
        }
        // Writes the project name into the caption of the Create key on the summary step.
        btnWizardCrea->setText(UIText[301] + QStringLiteral(" \"") + name + QLatin1Char('"'));
    } else if (t == 1) {
        TAGChange();
    } else if (t == 2) {
        MethodChange();
    }
    // From the last step (index 4) there is nothing to move to. Example: at step 3, the form moves
    // to step 4, which is count()-1, so Next turns off.
    if (t >= kTabCount - 1)
        return;
    SetRiepilogo();
    TCConfig->setTabEnabled(t + 1, true);
    TCConfig->setCurrentIndex(t + 1);
    SetWizPhase();
    if (TCConfig->currentIndex() == TCConfig->count() - 1)
        btnWizRight->setEnabled(false);
    btnWizLeft->setEnabled(true);
}

void TfrmProject::btnWizLeftClick()
{
    const int t = TCConfig->currentIndex();
    if (t <= 0)
        return;
    // Stepping back does not close tabs again. Steps already opened stay open, so Next can return
    // to them without their checks running again.
    TCConfig->setCurrentIndex(t - 1);
    SetWizPhase();
    if (TCConfig->currentIndex() == 0)
        btnWizLeft->setEnabled(false);
    btnWizRight->setEnabled(true);
}

void TfrmProject::btnWizardCreaClick()
{
    // The confirmation defaults to Yes. Saving then goes through the same checks as the Save key.
    if (QNMessage(UIText[256], UIText[388], mkYesNo, mfYes) == ansYes)
        btnSalvaClick();
}

void TfrmProject::tabClicked(int index)
{
    // An index of -1 means the click missed every tab, and closed tabs are ignored. For the middle
    // tabs the Back and Next states are left as they are.
    if (index < 0 || !TCConfig->isTabEnabled(index))
        return;
    TCConfig->setCurrentIndex(index);
    SetWizPhase();
    if (index == 0) {
        btnWizLeft->setEnabled(false);
        btnWizRight->setEnabled(true);
    } else if (index == kTabCount - 1) {
        btnWizLeft->setEnabled(true);
        btnWizRight->setEnabled(false);
    }
}

void TfrmProject::showTab(int index)
{
    TCConfig->setCurrentIndex(index);
    // In the wizard the step text and the Back and Next keys follow the step shown:
    // from the first step, Back alone would lead nowhere and Next would stay off.
    if (IsInWizard) {
        SetWizPhase();
        btnWizLeft->setEnabled(index > 0);
        btnWizRight->setEnabled(index < TCConfig->count() - 1);
    }
}

void TfrmProject::SetWizPhase()
{
    const int t = TCConfig->currentIndex();
    const QString of = QLatin1Char(' ') + UIText[329] + QLatin1Char(' ') + QString::number(TCConfig->count())
        + QStringLiteral(" - ");
    // Steps 1 to 4 add one more text slot before the tab title, while the last step shows only its
    // title. Example: t = 2 gives "<328> 3 <329> 5 - <330> <tab 2 title>".
    if (t >= 0 && t <= 3)
        LabelWizPhase->setText(UIText[328] + QLatin1Char(' ') + QString::number(t + 1) + of + UIText[330]
            + QLatin1Char(' ') + TCConfig->tabText(t));
    else if (t == 4)
        LabelWizPhase->setText(UIText[328] + QStringLiteral(" 5") + of + TCConfig->tabText(4));
    else
        LabelWizPhase->clear();
}

void TfrmProject::SetRiepilogo()
{
    // Rebuilds every summary row from the current fields. An empty sheet table shows "0", while an
    // empty document table shows "-". TAGChange and MethodChange fill in the tag and method rows.
    LabelRiepilogo_NomeProgetto->setText(EditNomeProgetto->text());
    LabelRiepilogo_VersioneInDesign->setText(cbImpaginatore->currentText());
    LabelRiepilogo_Descrizione->setText(EditDescrizione->text());
    LabelRiepilogo_NrFogliUtilizzati->setText(QString::number(SGFileDati->rowCount()));
    LabelRiepilogo_CartellaImmagini->setText(
        cbUsaCartellaImmagini->isChecked() ? EditImagePath->text() : UIText[324]);
    LabelRiepilogo_NrFileInDesign->setText(
        SGFileName->rowCount() > 0 ? QString::number(SGFileName->rowCount()) : QStringLiteral("-"));
    TAGChange();
    MethodChange();
}

void TfrmProject::EditNomeProgettoChange()
{
    LabelRiepilogo_NomeProgetto->setText(EditNomeProgetto->text());
    const bool enable = !EditNomeProgetto->text().trimmed().isEmpty();
    // A blank name closes the other tabs. In the wizard Next opens them again step by
    // step; in the settings, where every tab is open, the name typed again does.
    if (!enable || (!IsInWizard && !IsInSetMethod)) {
        for (int t = 1; t < kTabCount; ++t)
            TCConfig->setTabEnabled(t, enable);
    }
}

void TfrmProject::EditDescrizioneChange()
{
    LabelRiepilogo_Descrizione->setText(EditDescrizione->text());
}

void TfrmProject::cbImpaginatoreChange()
{
    // The summary follows the combo box only while IsPossibleToChange is set. FormCreate sets it.
    if (IsPossibleToChange)
        LabelRiepilogo_VersioneInDesign->setText(cbImpaginatore->currentText());
}

void TfrmProject::imageFolderChange()
{
    const bool use = cbUsaCartellaImmagini->isChecked();
    LabelRiepilogo_CartellaImmagini->setText(use ? EditImagePath->text() : UIText[324]);
    btnImagePath->setEnabled(use);
}

// ---- methods ----

const TfrmProject::MethodControl *TfrmProject::findControl(std::span<const MethodControl> group, int code)
{
    // The pointer returned points into one of the member arrays, so it stays valid as long as the
    // form. When no code matches, the result is nullptr.
    for (const MethodControl &c : group) {
        if (c.code == code)
            return &c;
    }
    return nullptr;
}

const TfrmProject::MethodControl *TfrmProject::checkedControl(std::span<const MethodControl> group)
{
    // The result is nullptr when no button is checked, which can happen after Cancel restores an
    // all-false snapshot.
    for (const MethodControl &c : group) {
        if (c.button->isChecked())
            return &c;
    }
    return nullptr;
}

QRadioButton *TfrmProject::tagButton(int code) const
{
    const MethodControl *c = findControl(m_tagControls, code);
    return c ? c->button : nullptr;
}

QRadioButton *TfrmProject::methodButton(int code) const
{
    const MethodControl *c = findControl(m_updateControls, code);
    return c ? c->button : nullptr;
}

void TfrmProject::TAGChange()
{
    // When nothing is checked, the picture, description and summary keep their last values.
    if (const MethodControl *c = checkedControl(m_tagControls)) {
        ImageTAG->setPixmap(c->holder->pixmap());
        LabelTAG->setText(TAGDescription(c->code));
        LabelRiepilogo_TAG->setText(c->button->text());
    }
}

void TfrmProject::MethodChange()
{
    if (const MethodControl *c = checkedControl(m_updateControls)) {
        ImageMetodo->setPixmap(c->holder->pixmap());
        LabelMetodo->setText(MethodDescription(c->code));
        LabelRiepilogo_Metodo->setText(c->button->text());
    }
}

QString TfrmProject::RitornaTAG() const
{
    const MethodControl *c = checkedControl(m_tagControls);
    // The stored key comes from ProjectMethods::tagKey. The result is an empty string when no tag
    // button is checked.
    return c ? ProjectMethods::tagKey(c->code) : QString();
}

QString TfrmProject::RitornaMetodo() const
{
    const MethodControl *c = checkedControl(m_updateControls);
    return c ? ProjectMethods::methodKey(c->code) : QString();
}

void TfrmProject::SelectTAG(const QString &key)
{
    // An unknown key finds no button, so the checked button stays. TAGChange still runs to bring
    // the display in line with whatever is checked.
    if (QRadioButton *rb = tagButton(ProjectMethods::tagCode(key)))
        rb->setChecked(true);
    TAGChange();
}

void TfrmProject::SelectMethod(const QString &key)
{
    if (QRadioButton *rb = methodButton(ProjectMethods::methodCode(key)))
        rb->setChecked(true);
    MethodChange();
}

QString TfrmProject::TAGDescription(int code) const
{
    return ProjectMethods::TAGDescription(code);
}

QString TfrmProject::MethodDescription(int code) const
{
    return ProjectMethods::MethodDescription(code);
}

QString TfrmProject::TAGCaption(int code) const
{
    const QRadioButton *rb = tagButton(code);
    return rb ? rb->text() : QString();
}

QString TfrmProject::MethodCaption(int code) const
{
    const QRadioButton *rb = methodButton(code);
    return rb ? rb->text() : QString();
}

void TfrmProject::SetSelection()
{
    // A code of 0 counts as no choice, and the main window's caption is then left untouched.
    const int tag = ProjectMethods::tagCode(RitornaTAG());
    if (tag && m_hooks.setLabelTAG)
        m_hooks.setLabelTAG(TAGCaption(tag));
    const int method = ProjectMethods::methodCode(RitornaMetodo());
    if (method && m_hooks.setLabelMetodo)
        m_hooks.setLabelMetodo(MethodCaption(method));
}

// ---- the project's sheets ----

void TfrmProject::CampiDB(
    const QString &ActiveDBFile, const QString &ActiveSheet, QString &CU, QString &Ragg, QString &Imgs)
{
    const QString dash = QStringLiteral("-");
    // The debug fields first show dashes and are overwritten only when the lookup returns a
    // non-negative result, so a failed lookup leaves the dashes visible.
    if (m_hooks.setDebugEdits)
        m_hooks.setDebugEdits(dash, dash, dash, dash);
    if (ProjectRoutines::CampiDB(dataFileRows(), ActiveDBFile, ActiveSheet, CU, Ragg, Imgs) >= 0
        && m_hooks.setDebugEdits)
        m_hooks.setDebugEdits(ActiveDBFile, ActiveSheet, Ragg, Imgs);
}

QString TfrmProject::SearchUniqueCode() const
{
    // Missing hooks give empty file and sheet names. The lookup is then left to
    // ProjectRoutines::SearchField with those empty names.
    return ProjectRoutines::SearchField(dataFileRows(),
        m_hooks.activeDBFile ? m_hooks.activeDBFile() : QString(),
        m_hooks.activeSheet ? m_hooks.activeSheet() : QString(), dfcMainField);
}

QString TfrmProject::SearchRaggrCode() const
{
    return ProjectRoutines::SearchField(dataFileRows(),
        m_hooks.activeDBFile ? m_hooks.activeDBFile() : QString(),
        m_hooks.activeSheet ? m_hooks.activeSheet() : QString(), dfcRaggField);
}

DataFileRows TfrmProject::dataFileRows() const
{
    // Built again from the table on every call. Loops in this form call it once and then iterate
    // over the copy.
    DataFileRows rows;
    for (int r = 0; r < SGFileDati->rowCount(); ++r) {
        DataFileRow row;
        for (int c = 0; c < DataFileColumnCount; ++c)
            row[size_t(c)] = tableText(SGFileDati, r, c);
        rows.append(row);
    }
    return rows;
}

bool TfrmProject::AppendDataFileRow(const DataFileRow &row)
{
    // When DataFileList::isFull reports the list as full, the row is refused, the limit MaxDB is
    // shown, and the caller gets false.
    if (DataFileList::isFull(dataFileRows())) {
        showInfo(387, QStringLiteral(" ") + QString::number(MaxDB));
        return false;
    }
    const int r = SGFileDati->rowCount();
    SGFileDati->setRowCount(r + 1);
    writeDataFileRow(r, row);
    return true;
}

void TfrmProject::writeDataFileRow(int r, const DataFileRow &row)
{
    for (int c = 0; c < DataFileColumnCount; ++c)
        setTableText(SGFileDati, r, c, row[size_t(c)]);
}

void TfrmProject::setDataFileRows(const DataFileRows &rows)
{
    // Replaces the whole table. Rows beyond rows.size() are dropped, and cells that remain are
    // overwritten.
    SGFileDati->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        writeDataFileRow(r, rows.at(r));
}

QStringList TfrmProject::inddFileRows() const
{
    QStringList rows;
    for (int r = 0; r < SGFileName->rowCount(); ++r)
        rows.append(tableText(SGFileName, r, 0));
    return rows;
}

void TfrmProject::SetDBNames()
{
    ProjectRoutines::SetDBNames(dataFileRows());
}

// ---- the project file ----

ProjectFileContent TfrmProject::projectFileContent() const
{
    ProjectFileContent c;
    c.Name = EditNomeProgetto->text();
    c.Description = EditDescrizione->text();
    // Where no version can be chosen (none is installed here), the project keeps the
    // one it was saved with.
    c.InddVersion = cbImpaginatore->currentIndex() >= 0 ? cbImpaginatore->currentText() : TheProject.Project_Indd_Version;
    c.UseImagePath = cbUsaCartellaImmagini->isChecked();
    c.ImagePath = EditImagePath->text();
    c.Tag = RitornaTAG();
    c.Method = RitornaMetodo();
    c.DataRows = dataFileRows();
    c.InddFiles = inddFileRows();
    return c;
}

bool TfrmProject::SProject(const QString &NP, bool Verbose)
{
    const ProjectFileContent content = projectFileContent();
    // An empty version is refused before anything is written, and the message names the file NP.
    if (content.InddVersion.isEmpty()) {
        showError(ProgramText(
            ProgramTextId::CannotWriteFile, NP, ProgramText(ProgramTextId::ProjectNoInDesignVersion)));
        return false;
    }
    // TheProject takes the form's values before ProjectFile::write is tried.
    TheProject.Project_Name = content.Name;
    TheProject.Project_Description = content.Description;
    TheProject.Project_Indd_Version = content.InddVersion;
    TheProject.Project_UseImagePath = content.UseImagePath ? QStringLiteral("1") : QStringLiteral("0");
    TheProject.Project_ImagePath = content.ImagePath;
    QString error;
    if (!ProjectFile::write(NP, content, &error)) {
        showError(error);
        return false;
    }
    // WorkbookRelinked is cleared only after a successful write. The title is built from
    // ProjectFileName, not from NP.
    WorkbookRelinked = false;
    if (Verbose)
        QNMessage(
            UIText[255], UIText[381] + htmlName(QFileInfo(NP).fileName()) + UIText[382], mkInfo, mfCancel);
    setWindowTitle(ProjectRoutines::ProjectCaption(ProjectFileName));
    return true;
}

bool TfrmProject::OProject(const QString &NP)
{
    if (m_hooks.setBusy)
        m_hooks.setBusy(true);
    // Lets the busy state paint before the file is read.
    QCoreApplication::processEvents();
    ProjectFormValues values;
    QString error;
    if (!ProjectFile::read(NP, TheProject, values, &error) || !ProjectFile::checkComplete(TheProject, &error)) {
        // The half-read project is discarded: the record is emptied and the form
        // keeps what it showed.
        ResetProject();
        if (m_hooks.setBusy)
            m_hooks.setBusy(false);
        showError(error);
        return false;
    }
    // Only the fields the file supplied are applied, and the rest of the form keeps its values.
    // The document count is applied before the names because names are written only into rows that
    // exist.
    if (values.ImagePath)
        EditImagePath->setText(*values.ImagePath);
    if (values.UseImagePath)
        cbUsaCartellaImmagini->setChecked(*values.UseImagePath);
    if (values.Tag)
        SelectTAG(*values.Tag);
    if (values.Method)
        SelectMethod(*values.Method);
    if (values.InddFileCount)
        SGFileName->setRowCount(*values.InddFileCount);
    // File names are numbered from 1, so name n goes into row n-1. A name numbered beyond the row
    // count is ignored.
    for (int n = 1; n <= MaxInddFiles; ++n) {
        if (values.InddFileNames[size_t(n)] && n <= SGFileName->rowCount())
            setTableText(SGFileName, n - 1, 0, *values.InddFileNames[size_t(n)]);
    }
    QCoreApplication::processEvents();
    return true;
}

void TfrmProject::ResetProject()
{
    ProjectRoutines::ResetProject(TheProject);
}

void TfrmProject::ClearData()
{
    EditNomeProgetto->clear();
    EditDescrizione->clear();
    // Selects the first InDesign version, or no version when the list is empty.
    cbImpaginatore->setCurrentIndex(cbImpaginatore->count() > 0 ? 0 : -1);
    SGFileDati->setRowCount(0);
    EditFileInDesign->clear();
    btnElimina->setEnabled(false);
    btnModifica->setEnabled(false);
    EditImagePath->clear();
    cbUsaCartellaImmagini->setChecked(false);
    for (QPushButton *key : { btnUp, btnDown, btnUpSheet, btnDownSheet })
        key->setEnabled(false);
    // Each default radio choice is followed by its refresh, so the pictures, descriptions and
    // summary match the defaults.
    rbCoordinateRelative->setChecked(true);
    TAGChange();
    rbFileAttivoFoglioAttivo->setChecked(true);
    MethodChange();
    SGFileName->setRowCount(0);
    WorkbookRelinked = false;
}

// ---- Save, Cancel, Apply ----

void TfrmProject::btnSalvaClick()
{
    // These are the checks of wizard step 0 without the name check. SetDBNames runs before they
    // do.
    if (SGFileDati->rowCount() == 0) {
        showInfo(384);
        return;
    }
    SetDBNames();
    for (const DataFileRow &row : dataFileRows()) {
        if (row[dfcFullPath].trimmed().isEmpty() || row[dfcSheet].trimmed().isEmpty()
            || row[dfcMainField].trimmed().isEmpty()) {
            showInfo(385);
            return;
        }
    }
    // A project that already has a file is written to it in place, with a confirmation message,
    // and the active grid is refreshed. Otherwise saving is left to the salvaProject hook, and the
    // dialog stays open when that hook is missing or returns false.
    if (!ProjectFileName.isEmpty()) {
        if (!SProject(ProjectFileName, true))
            return;
        if (m_hooks.refreshActiveGrid)
            m_hooks.refreshActiveGrid();
        // JustSaved must be set before accept, because accept reaches FormClose, which would
        // otherwise clear a wizard's data.
        JustSaved = true;
        accept();
        return;
    }
    if (m_hooks.salvaProject && m_hooks.salvaProject()) {
        JustSaved = true;
        accept();
    }
}

void TfrmProject::btnUscitaClick()
{
    // In SetMethod mode nothing is restored, so an update method picked there without Apply stays
    // on the buttons.
    if (!IsInSetMethod) {
        EditNomeProgetto->setText(d1);
        // A saved index no longer in the list, or -1, becomes no selection.
        cbImpaginatore->setCurrentIndex(i1 < cbImpaginatore->count() ? i1 : -1);
        EditDescrizione->setText(d2);
        setDataFileRows(a1);
        cbUsaCartellaImmagini->setChecked(b1);
        EditImagePath->setText(d3);
        setCheckedStates(TAGMethod,
            { rbCoordinateRelative, rbCoordinateRelativeEtichettaFoglio, rbCoordinateAssolute,
                rbCoordinateAssoluteEtichettaFoglio },
            b3.data());
        setCheckedStates(
            MI2, { rbFileAttivoFoglioAttivo, rbTuttiFogliFileAttivo, rbTuttiFogliTuttiFile }, b4.data());
        SGFileName->setRowCount(int(a2.size()));
        for (int r = 0; r < a2.size(); ++r)
            setTableText(SGFileName, r, 0, a2.at(r));
        NotDone = true;
    }
    done(QDialog::Rejected);
}

void TfrmProject::btnApplicaClick()
{
    // Passes the checked method's caption to the main window, runs the main window's InDesign-file
    // step, and closes as accepted.
    const MethodControl *c = checkedControl(m_updateControls);
    if (c && m_hooks.setLabelMetodo)
        m_hooks.setLabelMetodo(c->button->text());
    if (m_hooks.menageInDesignFile)
        m_hooks.menageInDesignFile();
    accept();
}

// ---- InDesign documents ----

void TfrmProject::btnSfogliaInDesignClick()
{
    // Refuses another document once MaxInddFiles rows are listed.
    if (SGFileName->rowCount() > MaxInddFiles - 1) {
        showInfo(387, QStringLiteral(" ") + QString::number(MaxInddFiles));
        return;
    }
    QString path;
    // When TestHooks supplies a name, the file dialog is skipped. Otherwise the dialog starts in
    // the folder of the last path shown.
    if (!TestHooks::takeFileName(&path)) {
        const QString folder = QFileInfo(EditFileInDesign->text()).path();
        path = QFileDialog::getOpenFileName(this, LabelFileInDesign->text(), folder,
            UIText[325] + QStringLiteral(" (*.indd);;") + UIText[327] + QStringLiteral(" (*)"));
    }
    if (path.isEmpty())
        return;
    // A cancelled dialog returns an empty path and nothing changes. A chosen path is shown in the
    // edit even when it is a duplicate.
    EditFileInDesign->setText(path);
    // Duplicates are found by exact string comparison, so the same file written with different
    // case or separators is added again.
    if (inddFileRows().contains(path)) {
        QNMessage(UIText[255], UIText[340] + htmlName(path) + UIText[341], mkInfo, mfCancel);
        return;
    }
    const int r = SGFileName->rowCount();
    SGFileName->setRowCount(r + 1);
    setTableText(SGFileName, r, 0, path);
}

void TfrmProject::btnEliminaFileInDesignClick()
{
    const int r = SGFileName->currentRow();
    if (r < 0 || r >= SGFileName->rowCount())
        return;
    // The confirmation defaults to No, so a stray Enter keeps the row.
    if (QNMessage(UIText[256], UIText[390], mkYesNo, mfNo) == ansYes)
        SGFileName->removeRow(r);
}

void TfrmProject::btnUp1Click()
{
    moveInddRow(-1);
}

void TfrmProject::btnDown1Click()
{
    moveInddRow(1);
}

void TfrmProject::moveInddRow(int delta)
{
    const int r = SGFileName->currentRow();
    const int to = r + delta;
    // Example: with row 2 current, delta -1 swaps the texts of rows 2 and 1 and selects row 1.
    // Moves past either end, or with no current row, do nothing.
    if (r < 0 || to < 0 || to >= SGFileName->rowCount())
        return;
    const QString text = tableText(SGFileName, r, 0);
    // An empty cell is not moved.
    if (text.isEmpty())
        return;
    setTableText(SGFileName, r, 0, tableText(SGFileName, to, 0));
    setTableText(SGFileName, to, 0, text);
    SGFileName->selectRow(to);
    SGFileName->scrollToItem(SGFileName->item(to, 0));
}

void TfrmProject::btnImagePathClick()
{
    QString folder;
    if (!TestHooks::takeFileName(&folder)) {
        const QString text = EditImagePath->text();
        // Starts in the folder above the one shown. Example: "C:/img/shots" starts in "C:/img". A
        // text with no '/' gives -1, which is clamped to 0, so the start folder is empty.
        const QString start = text.left(std::max<qsizetype>(0, text.lastIndexOf(QLatin1Char('/'))));
        folder = QFileDialog::getExistingDirectory(this, UIText[302], start);
    }
    // A cancelled choice returns an empty string and leaves the folder as it was.
    if (!folder.isEmpty())
        EditImagePath->setText(folder);
}

// ---- messages ----

void TfrmProject::showInfo(int textSlot, const QString &suffix)
{
    // Every information message uses text slot 255 as its title. The suffix is added after the
    // message text, for example " " followed by a limit.
    QNMessage(UIText[255], UIText[textSlot] + suffix, mkInfo, mfCancel);
}

void TfrmProject::showError(const QString &error)
{
    QNErrorMessage(error);
}
