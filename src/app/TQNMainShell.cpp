// The main window's shell: menus, tool keys, hints, the tool panel, resizing, the
// shell's own commands and the developer mode.
#include "TQNMain.h"

#include "Clock.h"
#include "DesktopTexts.h"
#include "Language.h"
#include "MessageValue.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "QtTranslations.h"
#include "Shell.h"
#include "TestHooks.h"
#include "TfrmSplash.h"
#include "ClickLabel.h"
#include "TfrmProject.h"
#include "workspace/TfrmSearch.h"
#include "ResultList.h"
#include "SheetGrid.h"
#include "ToolKey.h"
#include "Vars.h"
#include "projects/config/ColorCircle.h"
#include "projects/config/TfrmColorDlg.h"
#include "projects/config/TfrmConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

// The two support pages, one per interface language; Action_AssistenzaSupporto picks one by the
// Italian language button of the preferences.
QString TQNMain::SupportPageIT = QStringLiteral("https://www.orvel.it/assistenza");
QString TQNMain::SupportPageEN = QStringLiteral("https://www.orvel.it/en/support");

// The code that unlocks the developer tabs in Line1DblClick: the environment variable's UTF-8 text
// when it is set and not empty, otherwise the built-in code, so the result is never empty.
QString TQNMain::DeveloperCode()
{
    const QByteArray code = qgetenv("QUINDRO_DEVELOPER_CODE");
    return code.isEmpty() ? QStringLiteral("649") : QString::fromUtf8(code);
}

// Wires the shell's signals to its slots; every connect adds another connection, so calling it
// twice would run each command twice per click.
void TQNMain::ConnectShell()
{
    connect(&TimerHint, &QTimer::timeout, this, &TQNMain::TimerHintTimer);

    // One row per tool key: the key, the UIText slot of the hint shown while the pointer is over
    // it, and the command its click runs.
    const struct {
        ToolKey *key;
        int hint;
        void (TQNMain::*action)();
    } keys[] = {
        {RctInserisci, 225, &TQNMain::Action_Inserisci},
        {RctAggiornaSelezione, 227, &TQNMain::Action_AggiornaSelezione},
        {RctAggiornaSelezioneInDesign, 228, &TQNMain::Action_AggiornaDaSelezioneInDesign},
        {RctAggiornaDocumento, 226, &TQNMain::Action_AggiornaInteroDocumento},
        {RctEliminaInserimento, 237, &TQNMain::Action_EliminaInserimento},
        {RctEliminaInserimentoInDesign, 236, &TQNMain::Action_EliminaInserimentoInDesign},
        {RctAbilitaGriglia, 230, &TQNMain::Action_AbilitaGriglia},
        {RctSalvaDatabase, 234, &TQNMain::Action_SalvaDatabase},
        {RctRicaricaDatabase, 233, &TQNMain::Action_RicaricaDatabase},
        {RctScollegaDocumento, 235, &TQNMain::Action_ScollegaDocumento},
        {RctCerca, 229, &TQNMain::Action_Trova},
        {RctMetodo, 224, &TQNMain::Action_ImpostazioneMetodo},
    };
    for (const auto &k : keys) {
        ToolKey *key = k.key;
        const int hint = k.hint;
        // The key and hint slot are captured by value, so each lambda keeps its own pair after the
        // loop moves on.
        connect(key, &ToolKey::mouseMoved, this, [this, key, hint] { ToolKeyHover(key, hint); });
        connect(key, &ToolKey::mouseLeft, this, [this, key] { ToolKeyLeave(key); });
        // The command is a member-function pointer taken straight from the row. Several rows share
        // a command with a menu item below, so a key and its menu item run the same slot.
        connect(key, &ToolKey::clicked, this, k.action);
    }
    connect(RctToolPanelShowHide, &ToolKey::clicked, this, &TQNMain::Action_ToolPanelShowHide);
    // The side-panel key, a picture alone, is labelled by what its menu item says.
    connect(mnuPannelloLateraleAnteprimaImmagini, &QAction::changed, this,
            [this] { RctToolPanelShowHide->setToolTip(mnuPannelloLateraleAnteprimaImmagini->text()); });

    // Menu and pop-up items and their commands; pop-up items reuse the commands of their menu
    // counterparts.
    const struct {
        QAction *item;
        void (TQNMain::*action)();
    } items[] = {
        {mnuInfo, &TQNMain::Action_InformazioniSuQuindro},
        {mnuPreferenze, &TQNMain::Action_Preferenze},
        {mnuUscita, &TQNMain::Action_Uscita},
        {mnuNuovoProgetto, &TQNMain::Action_NuovoProgetto},
        {mnuApriProgetto, &TQNMain::Action_ApriProgetto},
        {mnuClearHistory, &TQNMain::Action_ClearHistory},
        {mnuSalvaProgetto, &TQNMain::Action_SalvaProgetto},
        {mnuSalvaConNomeProgetto, &TQNMain::Action_SalvaProgettoConNome},
        {mnuImpostazioneProgetto, &TQNMain::Action_ImpostazioneProgetto},
        {mnuInserisci, &TQNMain::Action_Inserisci},
        {mnuAggiornaSelezione, &TQNMain::Action_AggiornaSelezione},
        {mnuAggiornaSelezioneIndesign, &TQNMain::Action_AggiornaDaSelezioneInDesign},
        {mnuAggiornaDocumento, &TQNMain::Action_AggiornaInteroDocumento},
        {mnuModalitaAggiornamento, &TQNMain::Action_ImpostazioneMetodo},
        {mnuEliminaSelezione, &TQNMain::Action_EliminaInserimento},
        {mnuEliminaSelezioneInDesign, &TQNMain::Action_EliminaInserimentoInDesign},
        {mnuAbilitaGriglia, &TQNMain::Action_AbilitaGriglia},
        {mnuRicaricaDatabase, &TQNMain::Action_RicaricaDatabase},
        {mnuSalvaDatabase, &TQNMain::Action_SalvaDatabase},
        {mnuRivelaDatabase, &TQNMain::Action_RivelaDocumento},
        {mnuApriDatabase, &TQNMain::Action_ApriDocumento},
        {mnuDatabaseCheck, &TQNMain::Action_DatabaseCheck},
        {mnuMostraItemInQuindro, &TQNMain::Action_MostraDaSelezioneInDesign},
        {mnuRivelaImmagineInEsploraRisorse, &TQNMain::Action_RivelaImmagineDaEsploraRisorse},
        {mnuScollegaDocumento, &TQNMain::Action_ScollegaDocumento},
        {mnuTrova, &TQNMain::Action_Trova},
        {mnuPannelloLateraleAnteprimaImmagini, &TQNMain::Action_ToolPanelShowHide},
        {mnuManuale, &TQNMain::Action_ManualeDiQuindro},
        {mnuAssistenza, &TQNMain::Action_AssistenzaSupporto},
        {popInserisci, &TQNMain::Action_Inserisci},
        {popAggiornaSelezione, &TQNMain::Action_AggiornaSelezione},
        {popAggiornaDocumento, &TQNMain::Action_AggiornaInteroDocumento},
        {popRivelaImmagineInEsploraRisorse, &TQNMain::Action_RivelaImmagineDaEsploraRisorse},
    };
    for (const auto &i : items)
        connect(i.item, &QAction::triggered, this, i.action);
    // Hiding the application: the desktop's minimise; there are no other applications to hide.
    connect(mnuHide, &QAction::triggered, this, &QWidget::showMinimized);
    // With these filters, eventFilter turns a button release on the method label or its picture
    // into the method-settings command.
    LabelMetodo->installEventFilter(this);
    ImageMetodo->installEventFilter(this);
    connect(mnuCheckNewVersion, &QAction::triggered, this, &TQNMain::mnuCheckNewVersionClick);
    // Close is given 0, and the lambda drops the bool it returns.
    connect(mnuChiudiProgetto, &QAction::triggered, this, [this] { Action_ChiudiProgetto(0); });

    // The lambdas drop the index that currentChanged carries.
    connect(TCMain, &QTabWidget::currentChanged, this, [this] { TCMainChange(); });
    // Only the sheet tabs of database file 1 are wired here.
    connect(tcSheets[1], &QTabWidget::currentChanged, this, [this] { tcSheets1Change(); });
    ConnectGrid(SG1, 1);
    connect(btnPopolaSlotInfo, &QPushButton::clicked, this, &TQNMain::btnPopolaSlotInfoClick);
    connect(SGSlotInfo, &QTableWidget::cellDoubleClicked, this, [this] { SGSlotInfoCellDblClick(); });
    // Runs the search, then shows the number of files found and the text it found.
    connect(btnTestIndesignVer, &QPushButton::clicked, this, [this] {
        SearchInDesign();
        ::SystemMessage(QStringLiteral("Found: ") + QString::number(SID_Files_Found) + QStringLiteral(" InDesign: ")
                        + SID_InDesignFound);
    });
    // Shows or hides only the side-panel key, not the panel itself.
    connect(btnPanelKeys, &QPushButton::clicked, this,
            [this] { RctToolPanelShowHide->setVisible(!RctToolPanelShowHide->isVisible()); });
    connect(btnOSLang, &QPushButton::clicked, this, [this] { ::SystemMessage(OSPreferredLanguage()); });
    // The command edit of the System tab is never handed to a shell.
    connect(btnEsegui, &QPushButton::clicked, this, [] {});
}

// Consumes only two events by returning true: a double click on Line1 and a button release on the
// method label or picture. Every other event handled here is still passed on to the base class, so
// the watched widget gets it as well.
bool TQNMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Line1 && event->type() == QEvent::MouseButtonDblClick) {
        Line1DblClick();
        return true;
    }
    if ((watched == LabelMetodo || watched == ImageMetodo) && event->type() == QEvent::MouseButtonRelease) {
        Action_ImpostazioneMetodo();
        return true;
    }
    // Mouse moves over the back panel or the tool bar refresh the reveal-image item.
    if ((watched == PanelBack || watched == ToolBarMain) && event->type() == QEvent::MouseMove)
        UpdateRevealImageItem();
    if (watched == LayoutMain && event->type() == QEvent::Resize)
        LayoutMainResize();
    // ShowToParent or HideToParent arrives when the panel is shown or hidden explicitly; the bool
    // passed tells which.
    if (watched == PanelEngine && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        PanelEngineShownOrHidden(event->type() == QEvent::ShowToParent);
    if ((watched == StatusBar1 || watched == ToolBarMain) && event->type() == QEvent::Resize)
        PlaceRightAnchored();
    // A label of the status line whose text changed asks for a new layout.
    if (watched == StatusBar1 && event->type() == QEvent::LayoutRequest)
        LayOutStatusLine();
    // The coordinate label spans the panel less 8 px on each side. The max keeps the width from
    // going negative: a 10 px panel gives 10 − 16 = −6, clamped to 0.
    if (watched == PanelBack && event->type() == QEvent::Resize)
        LabelCoord->setGeometry(8, 4, std::max(PanelBack->width() - 16, 0), LabelCoord->sizeHint().height());
    return QMainWindow::eventFilter(watched, event);
}

// Enables (V true) or disables the items that need an open project. The tool keys are not touched
// here.
void TQNMain::SetMenus(bool V)
{
    for (QAction *a : {mnuSalvaProgetto, mnuSalvaConNomeProgetto, mnuImpostazioneProgetto, mnuModalitaAggiornamento,
                       mnuRivelaDatabase, mnuApriDatabase, mnuMostraItemInQuindro, mnuRivelaImmagineInEsploraRisorse,
                       mnuInserisci, mnuEliminaSelezione, mnuEliminaSelezioneInDesign, mnuAbilitaGriglia,
                       mnuSalvaDatabase, mnuAggiornaSelezione, mnuAggiornaSelezioneIndesign, mnuAggiornaDocumento,
                       popAggiornaDocumento})
        a->setEnabled(V);
    mnuTrova->setEnabled(V);
    // A submenu is switched both through its action in the parent menu and as a menu.
    mnuInDesignFiles->menuAction()->setEnabled(V);
    mnuInDesignFiles->setEnabled(V);
    for (QAction *a : {mnuRicaricaDatabase, mnuScollegaDocumento, mnuDatabaseCheck,
                       mnuPannelloLateraleAnteprimaImmagini, mnuVisRicerca, mnuVisRisultati, mnuVisMessaggi})
        a->setEnabled(V);
    // Close has something to do while a project is shown, or named while its opening
    // stopped early (it then abandons it).
    mnuChiudiProgetto->setEnabled(V || !ProjectFileName.isEmpty());
}

// Switches the preferences item, the five top menus and the four tabs of the lower panel together.
void TQNMain::SetAllMenus(bool V)
{
    mnuPreferenze->setEnabled(V);
    for (QMenu *m : {mnuFile, mnuModifica, mnuDatabase, mnuStrumenti, mnuVisualizza})
        m->menuAction()->setEnabled(V);
    // The tab bar moves off a tab that is disabled while it is the current one; the
    // lower panel keeps the tab the user (or the command) chose, and its View menu
    // texts stay as they are.
    QWidget *current = TabControlEngine->currentWidget();
    // While tabs are switched and the current one is put back, currentChanged is held back; the
    // blocker lets it through again when it goes out of scope.
    const QSignalBlocker quiet(TabControlEngine);
    for (QWidget *tab : {TabItemRicerca, TabItemRisultati, TabItemMessaggi, TabItemPrincipale}) {
        const int index = TabControlEngine->indexOf(tab);
        // indexOf gives −1 for a tab that is not in the widget, and that tab is skipped.
        if (index >= 0)
            TabControlEngine->setTabEnabled(index, V);
    }
    // current is null when the widget had no current page, and then nothing is restored.
    if (current)
        TabControlEngine->setCurrentWidget(current);
}

// Colours the key with the preferences' circle-box fill and stroke. Before the preferences dialog
// exists, the built-in ARGB values are used.
void TQNMain::ToolKeyHover(ToolKey *key, int hintSlot)
{
    key->setFill(QColor::fromRgba(frmConfig ? frmConfig->CircleBoxFill->fill() : 0x0A00FF00));
    key->setStroke(QColor::fromRgba(frmConfig ? frmConfig->CircleBoxStroke->fill() : 0xFF000000));
    // The slot comes from the ConnectShell table; for example, RctMetodo shows UIText[224], the
    // same text the method picture carries as its tooltip.
    ShowTheHint(key, UIText[size_t(hintSlot)]);
}

// Clears both colours and hides the hint through the empty-text path of ShowTheHint.
void TQNMain::ToolKeyLeave(ToolKey *key)
{
    key->setFill(Qt::transparent);
    key->setStroke(Qt::transparent);
    ShowTheHint(key, QString());
}

// Empty text hides the hint and its shadow. Otherwise the box is made 6 px wider than the label
// and placed 3 px right of the key's centre at its own height. For a key at x 40 that is 30 wide,
// the box goes to 40 + 15 + 3 = 58 and the shadow to 61, 2 px lower. A null key counts as x 0 with
// width 0.
void TQNMain::ShowTheHint(QWidget *Key, const QString &Text)
{
    if (Text.isEmpty()) {
        TimerHint.stop();
        RectangleHintShadow->hide();
        RectangleHint->hide();
        return;
    }
    LabelHint->setText(Text);
    // adjustSize first, so the label's width matches the new text before both boxes are sized from
    // it.
    LabelHint->adjustSize();
    RectangleHint->setFixedWidth(LabelHint->width() + 6);
    RectangleHintShadow->setFixedWidth(LabelHint->width() + 6);
    const int keyX = Key ? Key->x() : 0;
    const int keyW = Key ? Key->width() : 0;
    RectangleHint->move(keyX + keyW / 2 + 3, RectangleHint->y());
    RectangleHintShadow->move(RectangleHint->x() + 3, RectangleHint->y() + 2);
    RectangleHintShadow->show();
    RectangleHint->show();
    // Raised so the hint box is drawn above the keys and its own shadow.
    RectangleHint->raise();
    // Starting an active timer does not restart it: the hint goes 2000 ms after
    // it was first shown, even while the pointer keeps moving.
    if (!TimerHint.isActive())
        TimerHint.start(Clock::scaled(2000));
}

// Runs when the 2000 ms run out; it stops the timer first so that the next ShowTheHint starts a
// fresh period.
void TQNMain::TimerHintTimer()
{
    TimerHint.stop();
    RectangleHint->hide();
    RectangleHintShadow->hide();
}

// Toggles the side panel, then reads back what Qt reports as its state. Key picture, menu text,
// indicator place and Splitter3 all follow that state.
void TQNMain::Action_ToolPanelShowHide()
{
    PanelKeys->setVisible(!PanelKeys->isVisible());
    const bool shown = PanelKeys->isVisible();
    if (shown) {
        // Only with the floating preview in one of the two right-hand corners are the preview and
        // its shadow hidden when the panel opens.
        if (rbFloatingRU->isChecked() || rbFloatingRD->isChecked()) {
            PanelFloating->hide();
            RectangleShadow->hide();
        }
        // The new menu text raises QAction::changed, and the ConnectShell lambda copies it into
        // the key's tooltip.
        RctToolPanelShowHide->setImage(QIcon(ImageToolClosed->pixmap()));
        mnuPannelloLateraleAnteprimaImmagini->setText(UIText[207]);
    } else {
        RctToolPanelShowHide->setImage(QIcon(ImageToolOpen->pixmap()));
        mnuPannelloLateraleAnteprimaImmagini->setText(UIText[206]);
    }
    const int lw = LayoutMain->width();
    // Centres the indicator in the layout's width less the panel's when the panel is shown. With a
    // layout 800 wide, a panel 200 wide and an indicator 40 wide: shown gives 600 / 2 − 20 = 280,
    // hidden gives 400 − 20 = 380.
    const int x = shown ? (lw - PanelKeys->width()) / 2 - AniIndicatorMain->width() / 2
                        : lw / 2 - AniIndicatorMain->width() / 2;
    AniIndicatorMain->move(x, LayoutMain->height() / 2 - AniIndicatorMain->height() / 2);
    // It is left hidden whatever the state; SetBusy is what shows it.
    AniIndicatorMain->hide();
    Splitter3->setVisible(shown);
}

void TQNMain::SetBusy(bool busy)
{
    AniIndicatorMain->setVisible(busy);
    AniIndicatorMain->setEnabled(busy);
}

// The reveal-image item is on only while both Save project (on with a project, by SetMenus) and
// the pop-up's reveal item are on.
void TQNMain::UpdateRevealImageItem()
{
    mnuRivelaImmagineInEsploraRisorse->setEnabled(mnuSalvaProgetto->isEnabled()
                                                  && popRivelaImmagineInEsploraRisorse->isEnabled());
}

// The coordinate text shows only when it has a width and ends left of Line2: at x 100 and 200
// wide, it ends at 300, so with Line2 at 250 it is hidden. Line1 and the status text need Line1 to
// lie left of Line2.
void TQNMain::FormResize()
{
    HTMLGeneralCoord->setVisible(HTMLGeneralCoord->width() > 0
                                 && HTMLGeneralCoord->x() + HTMLGeneralCoord->width() < Line2->x());
    const bool statusFits = Line1->x() < Line2->x();
    Line1->setVisible(statusFits);
    LabelStatus->setVisible(statusFits);
}

// Keeps the stop panel 145 px above the window's bottom, measured on the window's height, not the
// layout's: a 700 px window and a 40 px panel give y 515.
void TQNMain::LayoutMainResize()
{
    PanelInterrompi->move(PanelInterrompi->x(), height() - PanelInterrompi->height() - 145);
}

// reveal asks the shell to show the target in the file manager; otherwise it opens the target with
// its program. Returns true only when the hand-over was done.
bool TQNMain::OpenOnDesktop(const QString &target, bool reveal)
{
    const Shell::HandOver result = reveal ? Shell::reveal(target) : Shell::open(target);
    if (result.done())
        return true;
    // What failed (no program for that kind of file, no file manager, the file
    // gone) and where the file is: the file itself is not blamed.
    ShowHandOverFailure(result, target, reveal);
    return false;
}

// After HtmlText, newlines become <br> so the lines stay apart in the rich-text message.
void TQNMain::ShowHandOverFailure(const Shell::HandOver &result, const QString &target, bool reveal)
{
    const QString text = Shell::handOverMessage(result, target, reveal);
    QNMessage(UIText[251], QStringLiteral("<br><br>") + HtmlText(text).replace(u'\n', QStringLiteral("<br>")),
        mkError, mfCancel);
}

// Interface language IT gets the Italian manual, any other the English one. The path is ExePath
// followed by ../Resources/Help/ and the file name.
void TQNMain::Action_ManualeDiQuindro()
{
    const QString file = UILanguage == QLatin1String("IT") ? QStringLiteral("Quindro_IT.pdf")
                                                           : QStringLiteral("Quindro_EN.pdf");
    OpenOnDesktop(ExePath + QStringLiteral("..") + QStringLiteral("/") + QStringLiteral("Resources") + QStringLiteral("/")
                  + QStringLiteral("Help") + QStringLiteral("/") + file);
}

// Chosen by the preferences' Italian button, not by UILanguage as the manual is; without the
// preferences dialog the English page opens.
void TQNMain::Action_AssistenzaSupporto()
{
    OpenOnDesktop(frmConfig && frmConfig->rbLanguageIta->isChecked() ? SupportPageIT : SupportPageEN);
}

// A pending test answer stands in for the dialog, which is then not shown.
void TQNMain::Action_Preferenze()
{
    TestHooks::DialogAnswer answer;
    if (TestHooks::takeDialog(&answer))
        return;
    frmConfig->exec();
}

// The splash window is reused as the about box; IsSplash false tells it so.
void TQNMain::Action_InformazioniSuQuindro()
{
    if (!frmSplash)
        return;
    frmSplash->IsSplash = false;
    frmSplash->ShowModal();
}

void TQNMain::Action_Uscita()
{
    close();
}

// Reads the code from a pending test input, or else from a dialog where Cancel gives an empty
// code. An empty code never matches, and a match only shows the four developer tabs; nothing here
// hides them again.
void TQNMain::Line1DblClick()
{
    QString code;
    if (!TestHooks::takeInput(&code)) {
        bool ok = false;
        code = QInputDialog::getText(this, UIText[266], UIText[267], QLineEdit::Normal, QString(), &ok);
        if (!ok)
            code.clear();
    }
    if (!code.isEmpty() && code == DeveloperCode()) {
        for (QWidget *tab : {TabItemPrincipale, TabItemSystem, TabItemSlotInfo, TabItemInDesignInterface})
            SetTabItemVisible(tab, true);
    }
}

// The texts are loaded first, because every step after reads UIText: the main window, its
// state-dependent texts, each dialog that exists, and then the project's summary labels.
void TQNMain::SetTheLanguage()
{
    LoadLanguage(UILanguage);
    // Qt's own dialogs and keys speak the same language.
    UseQtTranslations(UILanguage);
    ApplyInterfaceLanguage();
    ApplyStateTexts();
    if (frmConfig)
        frmConfig->ApplyInterfaceLanguage();
    if (frmProject)
        frmProject->ApplyInterfaceLanguage();
    if (frmSearch)
        frmSearch->ApplyInterfaceLanguage();
    if (frmColorDlg)
        frmColorDlg->ApplyInterfaceLanguage();
    // The project dialog rebuilds its TAG and method summaries in the new language before they are
    // copied to the main window's labels.
    if (frmProject) {
        frmProject->TAGChange();
        frmProject->MethodChange();
        LabelTAG->setText(frmProject->LabelRiepilogo_TAG->text());
        LabelMetodo->setText(frmProject->LabelRiepilogo_Metodo->text());
    }
}

// Corrects the texts that ApplyInterfaceLanguage sets without regard to state. isHidden checks
// only an explicit hide, so this works before the window is on screen.
void TQNMain::ApplyStateTexts()
{
    if (!PanelKeys->isHidden())
        mnuPannelloLateraleAnteprimaImmagini->setText(UIText[207]);
    // Passes the lower panel's current state, so its texts are rebuilt for it.
    PanelEngineShownOrHidden(!PanelEngine->isHidden());
    if (SG1 && GridEditing) {
        mnuAbilitaGriglia->setText(UIText[279]);
        // Overwrites slot 230 of the loaded table, so hovering the grid key (hint slot 230) shows
        // the text for grid editing.
        UIText[230] = UIText[232];
    }
    LabelEditMode->setText(ProgramText(ProgramTextId::GridEditingOn));
}

// Sets every fixed text of the main window from UIText; the texts that depend on state are left to
// ApplyStateTexts.
void TQNMain::ApplyInterfaceLanguage()
{
    auto text = [](int slot) { return UIText[size_t(slot)]; };
    LabelDatabase->setText(text(163));
    LabelImmagini->setText(text(164));
    LabelMessaggi->setText(text(165));
    cbFloatingImage->setText(text(164));
    // Run after the floating-image box gets its new text.
    FitPreviewOptions();
    // Pop-up items share slots with their menu counterparts, so both read alike.
    const struct {
        QAction *a;
        int slot;
    } items[] = {
        {mnuQuindro->menuAction(), 166}, {mnuInfo, 167}, {mnuPreferenze, 168}, {mnuHide, 169}, {mnuHideOthers, 170},
        {mnuUscita, 171}, {mnuFile->menuAction(), 172}, {mnuNuovoProgetto, 173}, {mnuApriProgetto, 174},
        {mnuApriRecenti->menuAction(), 175}, {mnuClearHistory, 176}, {mnuSalvaProgetto, 177},
        {mnuSalvaConNomeProgetto, 178}, {mnuChiudiProgetto, 179}, {mnuInDesignFiles->menuAction(), 180},
        {mnuImpostazioneProgetto, 181}, {mnuModifica->menuAction(), 182}, {mnuInserisci, 183},
        {mnuAggiornaSelezione, 184}, {mnuAggiornaSelezioneIndesign, 185}, {mnuAggiornaDocumento, 186},
        {mnuModalitaAggiornamento, 187}, {mnuEliminaSelezione, 188}, {mnuEliminaSelezioneInDesign, 189},
        {mnuAbilitaGriglia, 191}, {mnuRicaricaDatabase, 192}, {mnuSalvaDatabase, 193}, {mnuRivelaDatabase, 195},
        {mnuApriDatabase, 196}, {mnuStrumenti->menuAction(), 198}, {mnuDatabaseCheck, 199},
        {mnuMostraItemInQuindro, 201}, {mnuRivelaImmagineInEsploraRisorse, 203}, {mnuScollegaDocumento, 197},
        {mnuTrova, 204}, {mnuVisualizza->menuAction(), 205}, {mnuPannelloLateraleAnteprimaImmagini, 206},
        {mnuVisRicerca, 208}, {mnuVisRisultati, 210}, {mnuVisMessaggi, 212}, {mnuAiuti->menuAction(), 214},
        {mnuManuale, 215}, {mnuAssistenza, 216}, {mnuCheckNewVersion, 217}, {popInserisci, 183},
        {popAggiornaSelezione, 184}, {popAggiornaDocumento, 186}, {popRivelaImmagineInEsploraRisorse, 203},
    };
    // The commands that show a file in the file manager name the one of the system.
    for (const auto &i : items)
        i.a->setText(DesktopText(i.slot));
    // The Database menu is not in the table; its title is the same word in every language, set on
    // the action and on the menu.
    mnuDatabase->menuAction()->setText(QStringLiteral("Database"));
    mnuDatabase->setTitle(QStringLiteral("Database"));
    const struct {
        QLabel *image;
        int slot;
    } hints[] = {{ImageDBSelezionato, 220},
                 {ImageFoglioSelezionato, 221},
                 {ImageCodiceUnivocoSelezionato, 222},
                 {ImageTAG, 223},
                 {ImageMetodo, 224}};
    for (const auto &h : hints)
        h.image->setToolTip(text(h.slot));
    // A tab that is not in the widget gives index −1 here.
    TabControlEngine->setTabText(TabControlEngine->indexOf(TabItemRicerca), text(145));
    TabControlEngine->setTabText(TabControlEngine->indexOf(TabItemRisultati), text(147));
    TabControlEngine->setTabText(TabControlEngine->indexOf(TabItemMessaggi), text(148));
    LabelFind->setText(text(145));
    cbCaseSensitive->setText(text(149));
    cbRicercaEsatta->setText(text(150));
    btnFindNext->setText(text(30));
    rbGrigliaSelezionata->setText(text(133));
    rbGriglieDelFoglio->setText(text(134));
    rbTutteLeGriglie->setText(text(135));
    // Both result lists get the same seven column headers.
    const QStringList headers{text(154), text(155), text(156), text(157), text(158), text(159), text(160)};
    SGResult->setHeaderLabels(headers);
    SGRisultati->setHeaderLabels(headers);
    // The three close buttons share slot 331, as does the tooltip of the floating preview's close
    // key.
    for (QPushButton *b : {btnChiudi, btnChiudi2, btnChiudi3})
        b->setText(text(331));
    // The close key of the floating preview is a picture alone.
    sbFloatingExit->setToolTip(text(331));
    btnInterrompi->setText(text(24));
}
