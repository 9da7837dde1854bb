// Builds the controls of the main window with the names the rest of the program uses.
#include "TQNMain.h"

#include "ElidedLabel.h"
#include "MessageList.h"
#include "NamedWidget.h"
#include "PageTabs.h"
#include "ResultList.h"
#include "SheetGrid.h"
#include "ToolKey.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Adds one entry to the end of menu and names it after name, so other code can find it by that
// name. With no text, the name itself is the caption: item(mnuFile, "mnuSalvaConNomeProgetto")
// shows "mnuSalvaConNomeProgetto". An empty shortcut is skipped rather than set.
QAction *item(QMenu *menu, const char *name, const QString &text = {}, const QKeySequence &shortcut = {})
{
    QAction *a = menu->addAction(text.isEmpty() ? QLatin1String(name) : text);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

// Separators get an object name too, unlike those added with addSeparator directly. The ones kept
// as members (MenuItem4, MenuItem5, mnuHistoryLine) can therefore be reached by name as well.
QAction *separator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

// Gives the menu and the action that opens it from the bar the same object name, so a lookup by
// that name finds both the menu widget and its title action.
QMenu *menu(QMenuBar *bar, const char *name, const QString &title)
{
    QMenu *m = bar->addMenu(title);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

// Works like menu, but nests the new menu as an entry of parent instead of the bar.
QMenu *submenu(QMenu *parent, const char *name, const QString &title)
{
    QMenu *m = parent->addMenu(title);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

// Makes a divider frame: shape picks QFrame::VLine or QFrame::HLine, and the shadow is always
// sunken. Callers then place it in a layout or give it a parent with setParent.
QFrame *line(const char *name, QFrame::Shape shape)
{
    auto *f = named<QFrame>(name);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Puts a caption and a line edit side by side. col counts pairs, not grid columns: col 2 puts the
// caption in grid column 4 and the edit in column 5. The caption text is the name itself. The new
// edit is written back through field, which is how the member pointer gets set; the return value
// is the same pointer.
QLineEdit *devEdit(QGridLayout *grid, int row, int col, QLineEdit *&field, const char *name)
{
    field = named<QLineEdit>(name);
    grid->addWidget(new QLabel(QLatin1String(name)), row, col * 2);
    grid->addWidget(field, row, col * 2 + 1);
    return field;
}

} // namespace

// Builds the menu bar, with entries in the order they are added. Titles not given fall back to the
// object name through item. On macOS, Qt maps Qt::CTRL to the Command key.
void TQNMain::BuildMenus()
{
    QMenuBar *bar = menuBar();
    mnuQuindro = menu(bar, "mnuQuindro", QStringLiteral("Quindro"));
    mnuInfo = item(mnuQuindro, "mnuInfo");
    // The platform's standard preferences shortcut; where that sequence is empty, item leaves the
    // action without one.
    mnuPreferenze = item(mnuQuindro, "mnuPreferenze", {}, QKeySequence(QKeySequence::Preferences));
    MenuItem4 = separator(mnuQuindro, "MenuItem4");
    mnuHide = item(mnuQuindro, "mnuHide");
    mnuHideOthers = item(mnuQuindro, "mnuHideOthers");
    // An unnamed separator; in this menu only MenuItem4 is kept as a member.
    mnuQuindro->addSeparator();
    mnuUscita = item(mnuQuindro, "mnuUscita", {}, QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuFile = menu(bar, "mnuFile", QStringLiteral("File"));
    mnuNuovoProgetto = item(mnuFile, "mnuNuovoProgetto", {}, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuApriProgetto = item(mnuFile, "mnuApriProgetto", {}, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuApriRecenti = submenu(mnuFile, "mnuApriRecenti", QStringLiteral("mnuApriRecenti"));
    // Fills ten slots at indexes 1 to 10, so mnuHistFile needs at least 11 entries, and index 0 is
    // not touched here. Each slot starts with empty text and is named mnuHistFile1 to
    // mnuHistFile10.
    for (int i = 1; i <= 10; ++i) {
        mnuHistFile[i] = mnuApriRecenti->addAction(QString());
        mnuHistFile[i]->setObjectName(QStringLiteral("mnuHistFile%1").arg(i));
    }
    // Only slot 1 gets a shortcut, Ctrl+B.
    mnuHistFile[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // Follows the ten file slots, so the clear entry always sits below them.
    mnuHistoryLine = separator(mnuApriRecenti, "mnuHistoryLine");
    mnuClearHistory = item(mnuApriRecenti, "mnuClearHistory");
    mnuFile->addSeparator();
    mnuSalvaProgetto = item(mnuFile, "mnuSalvaProgetto", {}, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSalvaConNomeProgetto = item(mnuFile, "mnuSalvaConNomeProgetto");
    mnuChiudiProgetto = item(mnuFile, "mnuChiudiProgetto", {}, QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuFile->addSeparator();
    mnuInDesignFiles = submenu(mnuFile, "mnuInDesignFiles", QStringLiteral("mnuInDesignFiles"));
    // Uses the same 1-to-10 indexing as the recent files, with names mnuInddFile1 to
    // mnuInddFile10, so mnuInddFile also needs at least 11 entries.
    for (int i = 1; i <= 10; ++i) {
        mnuInddFile[i] = mnuInDesignFiles->addAction(QString());
        mnuInddFile[i]->setObjectName(QStringLiteral("mnuInddFile%1").arg(i));
    }
    mnuFile->addSeparator();
    mnuImpostazioneProgetto = item(mnuFile, "mnuImpostazioneProgetto", {}, QKeySequence(Qt::CTRL | Qt::Key_J));

    mnuModifica = menu(bar, "mnuModifica", QStringLiteral("mnuModifica"));
    mnuInserisci = item(mnuModifica, "mnuInserisci", {}, QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuModifica->addSeparator();
    mnuAggiornaSelezione = item(mnuModifica, "mnuAggiornaSelezione", {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    mnuAggiornaSelezioneIndesign = item(mnuModifica, "mnuAggiornaSelezioneIndesign");
    mnuAggiornaDocumento = item(mnuModifica, "mnuAggiornaDocumento", {}, QKeySequence(Qt::CTRL | Qt::Key_M));
    mnuModalitaAggiornamento = item(mnuModifica, "mnuModalitaAggiornamento");
    mnuModifica->addSeparator();
    mnuEliminaSelezione = item(mnuModifica, "mnuEliminaSelezione", {}, QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuEliminaSelezioneInDesign = item(mnuModifica, "mnuEliminaSelezioneInDesign", {}, QKeySequence(Qt::CTRL | Qt::Key_Y));

    mnuDatabase = menu(bar, "mnuDatabase", QStringLiteral("Database"));
    mnuAbilitaGriglia = item(mnuDatabase, "mnuAbilitaGriglia");
    mnuRicaricaDatabase = item(mnuDatabase, "mnuRicaricaDatabase", {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    mnuSalvaDatabase = item(mnuDatabase, "mnuSalvaDatabase");
    mnuDatabase->addSeparator();
    mnuRivelaDatabase = item(mnuDatabase, "mnuRivelaDatabase");
    mnuApriDatabase = item(mnuDatabase, "mnuApriDatabase");

    mnuStrumenti = menu(bar, "mnuStrumenti", QStringLiteral("mnuStrumenti"));
    mnuDatabaseCheck = item(mnuStrumenti, "mnuDatabaseCheck");
    mnuMostraItemInQuindro = item(mnuStrumenti, "mnuMostraItemInQuindro");
    mnuRivelaImmagineInEsploraRisorse = item(mnuStrumenti, "mnuRivelaImmagineInEsploraRisorse");
    mnuScollegaDocumento = item(mnuStrumenti, "mnuScollegaDocumento", {}, QKeySequence(Qt::CTRL | Qt::Key_G));
    MenuItem5 = separator(mnuStrumenti, "MenuItem5");
    mnuTrova = item(mnuStrumenti, "mnuTrova", {}, QKeySequence(Qt::CTRL | Qt::Key_F));

    mnuVisualizza = menu(bar, "mnuVisualizza", QStringLiteral("mnuVisualizza"));
    mnuPannelloLateraleAnteprimaImmagini = item(mnuVisualizza, "mnuPannelloLateraleAnteprimaImmagini");
    mnuVisRicerca = item(mnuVisualizza, "mnuVisRicerca");
    mnuVisRisultati = item(mnuVisualizza, "mnuVisRisultati");
    mnuVisMessaggi = item(mnuVisualizza, "mnuVisMessaggi");

    mnuAiuti = menu(bar, "mnuAiuti", QStringLiteral("mnuAiuti"));
    mnuManuale = item(mnuAiuti, "mnuManuale");
    mnuAssistenza = item(mnuAiuti, "mnuAssistenza");
    mnuCheckNewVersion = item(mnuAiuti, "mnuCheckNewVersion");

    // The grid's context menu is parented to the window rather than placed in the bar.
    // BuildSheetArea hands pmSG to SG1, so BuildMenus has to run before BuildSheetArea.
    pmSG = named<QMenu>("pmSG", this);
    popInserisci = item(pmSG, "popInserisci");
    popAggiornaSelezione = item(pmSG, "popAggiornaSelezione");
    popAggiornaDocumento = item(pmSG, "popAggiornaDocumento");
    pmSG->addSeparator();
    popRivelaImmagineInEsploraRisorse = item(pmSG, "popRivelaImmagineInEsploraRisorse");
}

// Places tool keys and separators on a 45-pixel bar as plain children, not in a layout. Each one
// gets y 2 and x 0 here; this function sets no horizontal places. Mouse tracking delivers moves
// even with no button held, and the installed filter sends the bar's events through this window's
// eventFilter first.
void TQNMain::BuildToolBar()
{
    ToolBarMain = named<QWidget>("ToolBarMain");
    ToolBarMain->setFixedHeight(45);
    ToolBarMain->setMouseTracking(true);
    ToolBarMain->installEventFilter(this);
    // Hands each key its name and the bar as parent, then sets its top at y 2.
    auto key = [this](const char *name) {
        auto *k = new ToolKey(QLatin1String(name), ToolBarMain);
        k->move(0, 2);
        return k;
    };
    // Builds separator number i, so i 3 yields "Separatore03". At 41 pixels high and y 2, it
    // leaves 2 pixels above and 2 below in the 45-pixel bar.
    auto sep = [this](int i) {
        auto *s = named<QLabel>(QStringLiteral("Separatore0%1").arg(i).toLatin1().constData(), ToolBarMain);
        s->setFixedSize(8, 41);
        s->move(0, 2);
        s->setFrameShape(QFrame::VLine);
        s->setFrameShadow(QFrame::Sunken);
        return s;
    };
    // Separatore is filled at indexes 1 to 7, so it needs at least 8 entries.
    RctInserisci = key("RctInserisci");
    Separatore[1] = sep(1);
    RctAggiornaSelezione = key("RctAggiornaSelezione");
    RctAggiornaSelezioneInDesign = key("RctAggiornaSelezioneInDesign");
    RctAggiornaDocumento = key("RctAggiornaDocumento");
    Separatore[2] = sep(2);
    RctEliminaInserimento = key("RctEliminaInserimento");
    RctEliminaInserimentoInDesign = key("RctEliminaInserimentoInDesign");
    Separatore[3] = sep(3);
    RctScollegaDocumento = key("RctScollegaDocumento");
    Separatore[4] = sep(4);
    RctAbilitaGriglia = key("RctAbilitaGriglia");
    RctSalvaDatabase = key("RctSalvaDatabase");
    RctRicaricaDatabase = key("RctRicaricaDatabase");
    Separatore[5] = sep(5);
    RctCerca = key("RctCerca");
    Separatore[6] = sep(6);
    RctMetodo = key("RctMetodo");
    Separatore[7] = sep(7);
    // A 150 by 41 area on the bar, the same height and top as the keys.
    PanelAnteprimaImmagini = named<QWidget>("PanelAnteprimaImmagini", ToolBarMain);
    PanelAnteprimaImmagini->setFixedSize(150, 41);
    PanelAnteprimaImmagini->move(0, 2);
    RctToolPanelShowHide = key("RctToolPanelShowHide");

    // Pairs each key with its icon name. RctToolPanelShowHide gets no image here.
    const struct {
        ToolKey *key;
        const char *icon;
    } icons[] = {
        {RctInserisci, "insert"},
        {RctAggiornaSelezione, "update-selection"},
        {RctAggiornaSelezioneInDesign, "update-layout-selection"},
        {RctAggiornaDocumento, "update-document"},
        {RctEliminaInserimento, "delete-selection"},
        {RctEliminaInserimentoInDesign, "delete-layout-selection"},
        {RctAbilitaGriglia, "edit-grid"},
        {RctSalvaDatabase, "save-database"},
        {RctRicaricaDatabase, "reload-database"},
        {RctScollegaDocumento, "disconnect"},
        {RctCerca, "find"},
        {RctMetodo, "method"},
    };
    // Loads ":/icons/<name>.svg" from the resources; for example, "edit-grid" becomes
    // ":/icons/edit-grid.svg".
    for (const auto &i : icons)
        i.key->setImage(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(i.icon))));
}

// Builds the 24-pixel hint bar, and the sheet area that holds the tab control of database tabs,
// each with its grid area and sheet tabs, plus a busy indicator.
void TQNMain::BuildSheetArea()
{
    // As with the tool bar, mouse moves over this bar are tracked and pass through the window's
    // event filter.
    PanelBack = named<QWidget>("PanelBack");
    PanelBack->setFixedHeight(24);
    PanelBack->setMouseTracking(true);
    PanelBack->installEventFilter(this);
    // The selected cell's title and text as they are written; cut with "..." (whole
    // in the tool tip) only where the bar has no room.
    LabelCoord = named<ElidedLabel>("LabelCoord", PanelBack);
    LabelCoord->setTextFormat(Qt::PlainText);
    LabelCoord->move(8, 4);
    // Shadow and hint are both 19 high, but the shadow sits 2 pixels lower (y 4 against y 2). It
    // is created first, so the later sibling hint draws over it and only a 2-pixel dark edge shows
    // below. An alpha of 70 out of 255 keeps the edge faint.
    RectangleHintShadow = named<QFrame>("RectangleHintShadow", PanelBack);
    RectangleHintShadow->setStyleSheet(QStringLiteral("background: rgba(0,0,0,70); border: none;"));
    RectangleHintShadow->setFixedHeight(19);
    RectangleHintShadow->move(0, 4);
    RectangleHint = named<QFrame>("RectangleHint", PanelBack);
    // The ID selector keeps the background and border on the hint frame alone. Without it, the
    // rule would also reach LabelHint, a child, and draw a border around the text.
    RectangleHint->setStyleSheet(QStringLiteral("QFrame#RectangleHint { background: whitesmoke; border: 1px solid darkgrey; }"));
    RectangleHint->setFixedHeight(19);
    RectangleHint->move(0, 2);
    // LabelHint is a child of the hint frame at 3,1, so moving the frame moves the text with it.
    LabelHint = named<QLabel>("LabelHint", RectangleHint);
    LabelHint->move(3, 1);

    // PanelSheet stacks PanelTop1 over MainBkg with no margins or spacing between them.
    PanelSheet = named<QWidget>("PanelSheet");
    auto *sheetLayout = new QVBoxLayout(PanelSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    PanelTop1 = named<QWidget>("PanelTop1");
    MainBkg = named<QWidget>("MainBkg");
    auto *bkgLayout = new QVBoxLayout(MainBkg);
    bkgLayout->setContentsMargins(10, 10, 10, 10);
    // TCMain holds the database tabs inside MainBkg's 10-pixel margin.
    TCMain = named<PageTabs>("TCMain");
    TCMain->setDocumentMode(true);
    bkgLayout->addWidget(TCMain);
    // The design-time database tab of file 1 with its sheet tab control.
    DBFile[1] = named<QWidget>("DBFile1");
    tcSheets[1] = named<PageTabs>("tcSheets1");
    // BuildDatabaseTab reads DBFile[1] and tcSheets[1], so both must be set before this call.
    BuildDatabaseTab(1);
    // The four design-time sheet tabs of file 1 (positions 0 to 3).
    for (int i = 1; i <= 4; ++i) {
        // Each placeholder page is named TabItem1 to TabItem4, carries a Tag property of -1 and
        // has "-" as its title.
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("TabItem%1").arg(i));
        tab->setProperty("Tag", -1);
        tcSheets[1]->AddPage(tab, QStringLiteral("-"));
    }
    // SG1 goes into GridArea[1]'s layout, which exists only after BuildDatabaseTab(1) has run. Its
    // popup is pmSG from BuildMenus.
    SG1 = new SheetGrid;
    SG1->setObjectName(QStringLiteral("SG1"));
    SG1->SetPopupMenu(pmSG);
    GridArea[1]->layout()->addWidget(SG1);
    // DBFile[1] is added as a page of TCMain only after its contents are built; its title is "-".
    TCMain->AddPage(DBFile[1], QStringLiteral("-"));
    sheetLayout->addWidget(PanelTop1);
    // Stretch 1 gives MainBkg all the height left after PanelTop1.
    sheetLayout->addWidget(MainBkg, 1);

    AniIndicatorMain = named<QProgressBar>("AniIndicatorMain");
    // A range of 0 to 0 makes Qt draw a busy indicator instead of a percentage. It is not put in
    // any layout here.
    AniIndicatorMain->setRange(0, 0);
    AniIndicatorMain->setFixedSize(120, 12);
    AniIndicatorMain->setTextVisible(false);
}

// Fills database tab n: GridArea[n] takes all spare height (stretch 1), and the sheet tabs of file
// n sit below it with their tabs at the bottom. DBFile[n] must already exist. tcSheets[n] may be
// null, in which case only the grid area is added.
void TQNMain::BuildDatabaseTab(int n)
{
    // A database tab: the file's grids above, its sheet tabs below.
    auto *l = new QVBoxLayout(DBFile[size_t(n)]);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    GridArea[size_t(n)] = new QWidget;
    GridArea[size_t(n)]->setObjectName(QStringLiteral("GridArea%1").arg(n));
    auto *g = new QVBoxLayout(GridArea[size_t(n)]);
    g->setContentsMargins(0, 0, 0, 0);
    l->addWidget(GridArea[size_t(n)], 1);
    PageTabs *tabs = tcSheets[size_t(n)];
    if (tabs) {
        tabs->setTabPosition(QTabWidget::South);
        tabs->setDocumentMode(true);
        // Keeps the tab control to one line of tab text plus 16 pixels, for example 29 for a font
        // 13 pixels high, so it stays a thin strip under the grid.
        tabs->setFixedHeight(tabs->tabBar()->fontMetrics().height() + 16);
        l->addWidget(tabs);
    }
}

// Builds the 260-pixel-wide tool panel, stacked top to bottom: database title, info grid, image
// title, preview, divider, messages and bottom tools.
void TQNMain::BuildToolPanel()
{
    PanelKeys = named<QWidget>("PanelKeys");
    PanelKeys->setFixedWidth(260);
    auto *v = new QVBoxLayout(PanelKeys);
    v->setContentsMargins(4, 4, 4, 4);
    Splitter3 = line("Splitter3", QFrame::VLine);

    PanelDatabase = named<QWidget>("PanelDatabase");
    auto *dbl = new QVBoxLayout(PanelDatabase);
    LabelDatabase = named<QLabel>("LabelDatabase");
    dbl->addWidget(LabelDatabase);
    LabelWP = named<QLabel>("LabelWP");
    LabelWP->setTextFormat(Qt::PlainText);
    LabelWP->hide();
    dbl->addWidget(LabelWP);
    PanelInfo = named<QWidget>("PanelInfo");
    auto *info = new QGridLayout(PanelInfo);
    ImageDBSelezionato = named<QLabel>("ImageDBSelezionato");
    ImageFoglioSelezionato = named<QLabel>("ImageFoglioSelezionato");
    ImageCodiceUnivocoSelezionato = named<QLabel>("ImageCodiceUnivocoSelezionato");
    ImageTAG = named<QLabel>("ImageTAG");
    ImageMetodo = named<QLabel>("ImageMetodo");
    ImgAbilitaGriglia = named<QLabel>("ImgAbilitaGriglia");
    LabelTAG = named<QLabel>("LabelTAG");
    LabelMetodo = named<QLabel>("LabelMetodo");
    // Icons take rows 0 to 4 of column 0 in table order, while the labels below are put in rows 0
    // to 4 of column 1 by hand. Reordering this table breaks the pairing of icon and label.
    const struct {
        QLabel *image;
        const char *icon;
    } infoIcons[] = {{ImageDBSelezionato, "database"},
                     {ImageFoglioSelezionato, "sheet"},
                     {ImageCodiceUnivocoSelezionato, "unique-code"},
                     {ImageTAG, "tag"},
                     {ImageMetodo, "method"}};
    int row = 0;
    for (const auto &i : infoIcons) {
        // Each icon is rendered at 20 by 20 pixels.
        i.image->setPixmap(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(i.icon))).pixmap(20, 20));
        info->addWidget(i.image, row++, 0);
    }
    LabelDBSelezionato = named<QLabel>("LabelDBSelezionato");
    LabelFoglioSelezionato = named<QLabel>("LabelFoglioSelezionato");
    LabelCodiceUnivocoSelezionato = named<QLabel>("LabelCodiceUnivocoSelezionato");
    // The workbook, the sheet and the unique-code title as they are written.
    for (QLabel *l : {LabelDBSelezionato, LabelFoglioSelezionato, LabelCodiceUnivocoSelezionato})
        l->setTextFormat(Qt::PlainText);
    info->addWidget(LabelDBSelezionato, 0, 1);
    info->addWidget(LabelFoglioSelezionato, 1, 1);
    info->addWidget(LabelCodiceUnivocoSelezionato, 2, 1);
    info->addWidget(LabelTAG, 3, 1);
    info->addWidget(LabelMetodo, 4, 1);
    // The lock icon takes row 5 under the others, with no label beside it.
    ImgAbilitaGriglia->setPixmap(QIcon(QStringLiteral(":/icons/locked.svg")).pixmap(20, 20));
    info->addWidget(ImgAbilitaGriglia, 5, 0);
    // Column 1 takes all spare width, so the icon column stays as narrow as the icons.
    info->setColumnStretch(1, 1);

    PanelImmagini = named<QWidget>("PanelImmagini");
    auto *il = new QVBoxLayout(PanelImmagini);
    LabelImmagini = named<QLabel>("LabelImmagini");
    il->addWidget(LabelImmagini);
    // The preview box, the floating preview and the preview options of the tool bar.
    BuildImagePreview();
    Splitter2 = line("Splitter2", QFrame::HLine);
    PanelMessaggi = named<QWidget>("PanelMessaggi");
    auto *ml = new QVBoxLayout(PanelMessaggi);
    LabelMessaggi = named<QLabel>("LabelMessaggi");
    ml->addWidget(LabelMessaggi);
    PanelBottomTools = named<QWidget>("PanelBottomTools");

    v->addWidget(PanelDatabase);
    v->addWidget(PanelInfo);
    v->addWidget(PanelImmagini);
    // Only the preview box has stretch 1, so it grows with the panel while the rows around it keep
    // their natural height.
    v->addWidget(RectangleImageWatch, 1);
    v->addWidget(Splitter2);
    v->addWidget(PanelMessaggi);
    v->addWidget(PanelBottomTools);

    // PanelResource and its two 38-pixel images are children of the window but are placed in no
    // layout here, nor is ImageRectangleScreen.
    PanelResource = named<QWidget>("PanelResource", this);
    ImageToolOpen = named<QLabel>("ImageToolOpen", PanelResource);
    ImageToolClosed = named<QLabel>("ImageToolClosed", PanelResource);
    ImageToolOpen->setPixmap(QIcon(QStringLiteral(":/icons/panel-open.svg")).pixmap(38, 38));
    ImageToolClosed->setPixmap(QIcon(QStringLiteral(":/icons/panel-close.svg")).pixmap(38, 38));
    ImageRectangleScreen = named<QLabel>("ImageRectangleScreen", this);
}

// Builds the engine tab control with seven pages. It also builds a fixed-size panel with the
// interrupt key and two lists that are held by the window.
void TQNMain::BuildEnginePanel()
{
    PanelEngine = named<QWidget>("PanelEngine");
    auto *v = new QVBoxLayout(PanelEngine);
    v->setContentsMargins(0, 0, 0, 0);
    TabControlEngine = named<QTabWidget>("TabControlEngine");
    v->addWidget(TabControlEngine);

    TabItemRicerca = named<QWidget>("TabItemRicerca");
    auto *search = new QGridLayout(TabItemRicerca);
    LabelFind = named<QLabel>("LabelFind");
    EditStringaRicerca = named<QLineEdit>("EditStringaRicerca");
    cbCaseSensitive = named<QCheckBox>("cbCaseSensitive");
    cbRicercaEsatta = named<QCheckBox>("cbRicercaEsatta");
    btnFindNext = named<QPushButton>("btnFindNext");
    // The three scope buttons get TabItemRicerca as their parent through its layout, which makes
    // them mutually exclusive. rbTutteLeGriglie starts checked.
    rbGrigliaSelezionata = named<QRadioButton>("rbGrigliaSelezionata");
    rbGriglieDelFoglio = named<QRadioButton>("rbGriglieDelFoglio");
    rbTutteLeGriglie = named<QRadioButton>("rbTutteLeGriglie");
    rbTutteLeGriglie->setChecked(true);
    btnChiudi = named<QPushButton>("btnChiudi");
    LabelSearchStatus = named<QLabel>("LabelSearchStatus");
    LabelSearchStatus->setTextFormat(Qt::PlainText);
    SGResult = named<ResultList>("SGResult");
    // The options on the left, the hits beside them; the text to find reaches to 5
    // before the find key.
    auto *findRow = new QHBoxLayout;
    findRow->setSpacing(5);
    findRow->addWidget(EditStringaRicerca, 1);
    findRow->addWidget(btnFindNext);
    search->addWidget(LabelFind, 0, 0, 1, 2);
    search->addLayout(findRow, 1, 0, 1, 2);
    search->addWidget(cbCaseSensitive, 2, 0);
    search->addWidget(cbRicercaEsatta, 2, 1);
    search->addWidget(rbGrigliaSelezionata, 3, 0, 1, 2);
    search->addWidget(rbGriglieDelFoglio, 4, 0, 1, 2);
    search->addWidget(rbTutteLeGriglie, 5, 0, 1, 2);
    search->addWidget(LabelSearchStatus, 6, 0);
    search->addWidget(btnChiudi, 6, 1);
    // The hits list spans all seven rows in column 2, and column 2 takes the spare width. Row 6
    // takes the spare height, so the options stay packed at the top.
    search->addWidget(SGResult, 0, 2, 7, 1);
    search->setRowStretch(6, 1);
    search->setColumnStretch(2, 1);

    TabItemRisultati = named<QWidget>("TabItemRisultati");
    auto *results = new QVBoxLayout(TabItemRisultati);
    SGRisultati = named<ResultList>("SGRisultati");
    btnChiudi2 = named<QPushButton>("btnChiudi2");
    results->addWidget(SGRisultati);
    // The close key is held to the right edge under the results.
    results->addWidget(btnChiudi2, 0, Qt::AlignRight);

    TabItemMessaggi = named<QWidget>("TabItemMessaggi");
    auto *messages = new QVBoxLayout(TabItemMessaggi);
    ListBoxMessaggi = named<MessageList>("ListBoxMessaggi");
    LabelMessagesStatus = named<QLabel>("LabelMessagesStatus");
    LabelMessagesStatus->setTextFormat(Qt::PlainText);
    btnChiudi3 = named<QPushButton>("btnChiudi3");
    messages->addWidget(ListBoxMessaggi);
    auto *mrow = new QHBoxLayout;
    // The status text takes the row's spare width while the close key keeps its own size.
    mrow->addWidget(LabelMessagesStatus, 1);
    mrow->addWidget(btnChiudi3);
    messages->addLayout(mrow);

    TabItemPrincipale = named<QWidget>("TabItemPrincipale");
    // Eighteen edits, three caption-and-edit pairs per row, fill grid columns 0 to 5 over rows 0
    // to 5. The coordinate view spans columns 0 to 3 of row 6, and its key sits in column 5.
    auto *dev = new QGridLayout(TabItemPrincipale);
    devEdit(dev, 0, 0, EditSelItem, "EditSelItem");
    devEdit(dev, 0, 1, EditX, "EditX");
    devEdit(dev, 0, 2, EditY, "EditY");
    devEdit(dev, 1, 0, EditInitCol, "EditInitCol");
    devEdit(dev, 1, 1, EditEndCol, "EditEndCol");
    devEdit(dev, 1, 2, EditInitRow, "EditInitRow");
    devEdit(dev, 2, 0, EditEndRow, "EditEndRow");
    devEdit(dev, 2, 1, EditCampoCodiceUnivoco, "EditCampoCodiceUnivoco");
    devEdit(dev, 2, 2, EditCampoCodiceUnivocoValore, "EditCampoCodiceUnivocoValore");
    devEdit(dev, 3, 0, EditCellValue, "EditCellValue");
    devEdit(dev, 3, 1, EditTitoloValore, "EditTitoloValore");
    devEdit(dev, 3, 2, EditForzaturaValore, "EditForzaturaValore");
    devEdit(dev, 4, 0, Edit1, "Edit1");
    devEdit(dev, 4, 1, Edit2, "Edit2");
    devEdit(dev, 4, 2, Edit4, "Edit4");
    devEdit(dev, 5, 0, Edit5, "Edit5");
    devEdit(dev, 5, 1, Edit6, "Edit6");
    devEdit(dev, 5, 2, EditGriglia, "EditGriglia");
    HTMLGeneralCoordView = named<QLabel>("HTMLGeneralCoordView");
    // Rich text: this label's content is read as markup, unlike the plain-text labels.
    HTMLGeneralCoordView->setTextFormat(Qt::RichText);
    dev->addWidget(HTMLGeneralCoordView, 6, 0, 1, 4);
    btnAggiornaGriglia = named<QPushButton>("btnAggiornaGriglia", QStringLiteral("Aggiorna griglia"));
    dev->addWidget(btnAggiornaGriglia, 6, 5);

    TabItemSystem = named<QWidget>("TabItemSystem");
    auto *sys = new QGridLayout(TabItemSystem);
    // With col 0, each caption goes to grid column 0 and each edit to column 1. btnEsegui takes
    // column 2, beside EditSystemCommand.
    devEdit(sys, 0, 0, EditProgramPath, "EditProgramPath");
    devEdit(sys, 1, 0, EditConfigPath, "EditConfigPath");
    devEdit(sys, 2, 0, EditSystemCommand, "EditSystemCommand");
    btnEsegui = named<QPushButton>("btnEsegui", QStringLiteral("Esegui"));
    btnInvia = named<QPushButton>("btnInvia", QStringLiteral("Invia"));
    btnOSLang = named<QPushButton>("btnOSLang", QStringLiteral("OS Lang"));
    btnPanelKeys = named<QPushButton>("btnPanelKeys", QStringLiteral("PanelKeys"));
    btnVersionInfo = named<QPushButton>("btnVersionInfo", QStringLiteral("Version Info"));
    btnTestIndesignVer = named<QPushButton>("btnTestIndesignVer", QStringLiteral("Test Indesign Version"));
    cbTest = named<QCheckBox>("cbTest", QStringLiteral("Non trasmettere a InDesign"));
    LabelVers = named<QLabel>("LabelVers");
    sys->addWidget(btnEsegui, 2, 2);
    auto *keys = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnInvia, btnOSLang, btnPanelKeys, btnVersionInfo, btnTestIndesignVer, cbTest})
        keys->addWidget(w);
    sys->addLayout(keys, 3, 0, 1, 3);
    sys->addWidget(LabelVers, 4, 0, 1, 3);

    TabItemSlotInfo = named<QWidget>("TabItemSlotInfo");
    auto *slotLayout = new QVBoxLayout(TabItemSlotInfo);
    SGSlotInfo = named<QTableWidget>("SGSlotInfo", 0, 7);
    btnPopolaSlotInfo = named<QPushButton>("btnPopolaSlotInfo", QStringLiteral("Popola"));
    slotLayout->addWidget(SGSlotInfo);
    auto *srow = new QHBoxLayout;
    srow->addWidget(btnPopolaSlotInfo);
    srow->addWidget(new QLabel(QStringLiteral("Doppio click per spostarsi sul foglio selezionato")), 1);
    slotLayout->addLayout(srow);

    TabItemInDesignInterface = named<QWidget>("TabItemInDesignInterface");
    auto *idi = new QGridLayout(TabItemInDesignInterface);
    lbLogInDesign = named<QListWidget>("lbLogInDesign");
    lbDone = named<QListWidget>("lbDone");
    btnDone = named<QPushButton>("btnDone", QStringLiteral("Done!"));
    LabelValue = named<QLabel>("LabelValue");
    LabelMax = named<QLabel>("LabelMax");
    // Both logs span rows 0 to 2 in their own columns; the Done key and the two value labels stack
    // in column 2.
    idi->addWidget(lbLogInDesign, 0, 0, 3, 1);
    idi->addWidget(lbDone, 0, 1, 3, 1);
    idi->addWidget(btnDone, 0, 2);
    idi->addWidget(LabelValue, 1, 2);
    idi->addWidget(LabelMax, 2, 2);

    // Tab indexes follow this order, from 0 for search to 6 for the InDesign interface. The first
    // three are added with empty titles.
    TabControlEngine->addTab(TabItemRicerca, QString());
    TabControlEngine->addTab(TabItemRisultati, QString());
    TabControlEngine->addTab(TabItemMessaggi, QString());
    TabControlEngine->addTab(TabItemPrincipale, QStringLiteral("Principale"));
    TabControlEngine->addTab(TabItemSystem, QStringLiteral("Sistema"));
    TabControlEngine->addTab(TabItemSlotInfo, QStringLiteral("Slot Info"));
    TabControlEngine->addTab(TabItemInDesignInterface, QStringLiteral("InDesign Interface"));

    // Held by the window outside every layout here, at a fixed 160 by 44.
    PanelInterrompi = named<QWidget>("PanelInterrompi", this);
    auto *il = new QHBoxLayout(PanelInterrompi);
    btnInterrompi = named<QPushButton>("btnInterrompi");
    il->addWidget(btnInterrompi);
    PanelInterrompi->setFixedSize(160, 44);

    // Both lists are children of the window and are placed in no layout here.
    lbSystem = named<QListWidget>("lbSystem", this);
    ListBoxXML = named<QListWidget>("ListBoxXML", this);
}

// Builds the 24-pixel status bar. Its items are children placed by fixed geometry, not by a
// layout.
void TQNMain::BuildStatusBar()
{
    StatusBar1 = named<QWidget>("StatusBar1");
    StatusBar1->setFixedHeight(24);
    // The items sit at fixed places; Line2 and LabelProgress keep to the right edge.
    // Long status texts end in "..." and show whole in the tool tip.
    LabelStatus = named<ElidedLabel>("LabelStatus", StatusBar1);
    // Its texts name files, sheets and cells: shown as they are written, never as markup.
    LabelStatus->setTextFormat(Qt::PlainText);
    LabelStatus->setGeometry(8, 3, 190, 18); // then as LayOutStatusLine shares the line
    // In front of the status line, shown while a command waits for the layout program.
    AniIndicator1 = named<QProgressBar>("AniIndicator1", StatusBar1);
    // A range of 0 to 0 draws a busy bar. It sits at x 8, over the start of LabelStatus, and
    // starts hidden.
    AniIndicator1->setRange(0, 0);
    AniIndicator1->setTextVisible(false);
    AniIndicator1->setGeometry(8, 6, 24, 12);
    AniIndicator1->hide();
    // line gives a frame with no parent; setParent puts it on the status bar, so the geometry that
    // follows is relative to StatusBar1.
    Line1 = line("Line1", QFrame::VLine);
    Line1->setParent(StatusBar1);
    // LabelStatus ends at 8 + 190 = 198, so this 6-wide divider runs from 204 to 210.
    // HTMLGeneralCoord then starts 6 pixels later at 216 and runs to 736.
    Line1->setGeometry(204, 2, 6, 20);
    // Events of this divider pass through the window's event filter.
    Line1->installEventFilter(this);
    HTMLGeneralCoord = named<QLabel>("HTMLGeneralCoord", StatusBar1);
    HTMLGeneralCoord->setTextFormat(Qt::RichText);
    HTMLGeneralCoord->setGeometry(216, 3, 520, 18);
    // Line2, LabelProgress, LabelEditMode, PBMain and BtnUpdateStop get no geometry here.
    Line2 = line("Line2", QFrame::VLine);
    Line2->setParent(StatusBar1);
    LabelProgress = named<QLabel>("LabelProgress", StatusBar1);
    LabelEditMode = named<QLabel>("LabelEditMode", StatusBar1);
    LabelEditMode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Bold dark red, right-aligned, and hidden at start.
    LabelEditMode->setStyleSheet(QStringLiteral("font-weight: bold; color: #B00000;"));
    LabelEditMode->hide();
    PBMain = named<QProgressBar>("PBMain", StatusBar1);
    // Action_ScaricaAggiornamenti sets the range to 0 to 100, and HttpWork sets the percent done;
    // for example, 512 of 2048 bytes gives 25.
    PBMain->setTextVisible(false);
    BtnUpdateStop = named<QPushButton>("BtnUpdateStop", StatusBar1);
    // NoFocus keeps the Stop key from taking keyboard focus when it appears or is clicked. During
    // a download, DownloadInputGate lets clicks through to this key alone, and Esc acts like
    // clicking it. It stays hidden until Action_ScaricaAggiornamenti shows it.
    BtnUpdateStop->setFocusPolicy(Qt::NoFocus);
    BtnUpdateStop->hide();
}
