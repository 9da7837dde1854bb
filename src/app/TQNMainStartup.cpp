// Start-up, command line, window position and closing of the main window.
#include "TQNMain.h"

#include "Clock.h"
#include "FileHandOver.h"
#include "Language.h"
#include "LineListFile.h"
#include "PlatformPaths.h"
#include "PositionFile.h"
#include "ProgramText.h"
#include "Program.h"
#include "QNMessage.h"
#include "ReadFile.h"
#include "SaveFile.h"
#include "TestHooks.h"
#include "ToolKey.h"
#include "Universal.h"
#include "Vars.h"
#include "Workbook.h"
#include "projects/config/PreferencesFile.h"
#include "projects/config/TfrmConfig.h"
#include "TfrmSplash.h"
#include "TfrmProject.h"
#include "ShownText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

void TQNMain::FormCreate(const QStringList &arguments)
{
    // A1-A3
    LabelVers->setText(PrgVersionText);
    PanelTop1->hide();
    btnAggiornaGriglia->hide();
    Splitter2->hide();
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowMinimizeButtonHint);

    // A4: files handed over by the operating system.
    m_fileHandOver = std::make_unique<FileHandOver>();
    // A start without a file brings the window forward, as the Dock does on macOS.
    m_fileHandOver->install([this](const QString &fileName) { MacOpenFile(fileName); },
        [this] {
            if (isMinimized())
                showNormal();
            raise();
            activateWindow();
        });

    // A5: the tool keys from x = 4 with a gap of 2.
    int x = 4;
    for (QWidget *w : std::initializer_list<QWidget *>{
             RctInserisci, Separatore[1], RctAggiornaSelezione, RctAggiornaSelezioneInDesign, RctAggiornaDocumento,
             Separatore[2], RctEliminaInserimento, RctEliminaInserimentoInDesign, Separatore[3], RctAbilitaGriglia,
             RctSalvaDatabase, RctRicaricaDatabase, Separatore[5], RctCerca, Separatore[6], RctMetodo,
             Separatore[7], PanelAnteprimaImmagini}) {
        w->move(x, w->y());
        x += w->width() + 2;
    }

    // A6-A9
    for (QWidget *w : std::initializer_list<QWidget *>{RctScollegaDocumento, Separatore[4], PanelResource, PanelKeys})
        w->hide();
    mnuScollegaDocumento->setVisible(false);
    MenuItem5->setVisible(false);
    LabelImageWatch->clear();
    LabelImageWatchFloating->clear();
    ImageErrore->hide();
    ImageErroreFlag = false;
    PanelMessaggi->hide();
    PanelBottomTools->hide();
    QCoreApplication::processEvents();
    LabelHint->clear();
    RectangleHint->hide();
    RectangleHintShadow->hide();

    // A11-A15
    TCMain->hide();
    setWindowTitle(PrgTitle);
    TheProject = ProjectRecord{};
    ShowTheHint(nullptr, QString());
    HTMLGeneralCoord->clear();
    QCoreApplication::processEvents();

    // A16-A17: the grid in use.
    General_ActiveSheet = QStringLiteral("-");
    General_ActiveDBFile = QStringLiteral("-");
    General_ActiveDBFileIndex = 1;
    General_ActiveUniqueCode = QStringLiteral("-");
    General_ActiveUniqueCodeX = 0;
    General_ActiveRaggrCode = QStringLiteral("-");
    General_ActiveRaggrCodeX = 0;
    PanelEngine->hide();
    LabelProgress->clear();
    DoActive = true;

    // A18: the 32 workbook objects, each asking for a password through the main window.
    for (int i = 1; i <= 32; ++i) {
        Xls[size_t(i)] = std::make_unique<wb::Workbook>();
        Xls[size_t(i)]->setPasswordProvider([this](QString *password) { return XlsPassword(password); });
    }
    // A19: the 32 sheet tabs of database file 1, hidden.
    for (int i = 1; i <= 32; ++i) {
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("TabItem1_%1").arg(i));
        tab->setProperty("Tag", -1);
        tcSheets[1]->AddPage(tab, QStringLiteral("-"));
        SetTabItemVisible(tab, false);
        TheTabs[1][size_t(i)] = tab;
    }
    // A20
    ListBoxXML->hide();
    for (QWidget *tab : {TabItemPrincipale, TabItemSystem, TabItemSlotInfo, TabItemInDesignInterface})
        SetTabItemVisible(tab, false);
    SetTabItemVisible(DBFile[1], false);
    // A21: database tabs 2 to 32, hidden.
    for (int i = 2; i <= 32; ++i) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("DBFile%1").arg(i));
        DBFile[size_t(i)] = page;
        BuildDatabaseTab(i);
        TCMain->AddPage(page, QStringLiteral("-"));
        SetTabItemVisible(page, false);
    }
    // A22-A24
    tcSheetsCreated.fill(false);
    TheTabsCreated.fill(false);
    TCMain->setCurrentWidget(DBFile[1]);
    ListCommand.clear();
    ListOfTags.clear();

    // A25-A27
    for (int i = 1; i <= 10; ++i) {
        mnuInddFile[size_t(i)]->setVisible(false);
        mnuInddFile[size_t(i)]->setText(QString());
        mnuInddFile[size_t(i)]->setData(QString());
        mnuHistFile[size_t(i)]->setVisible(false);
        mnuHistFile[size_t(i)]->setText(QString());
    }
    mnuHistoryLine->setVisible(false);
    for (QMenu *m : {mnuFile, mnuModifica, mnuDatabase, mnuStrumenti, mnuVisualizza})
        m->menuAction()->setEnabled(false);
    LabelSearchStatus->clear();
    LabelMessagesStatus->clear();
    PanelInterrompi->hide();

    // A28: file locations.
    ExePath = ExecutableFolder();
    const QString home = PlatformPaths::homePath();
    WorkPath = PlatformPaths::workFolder();
    ConfFileName = WorkPath + QStringLiteral("Conf.cfg");
    HistoryFileName = WorkPath + QStringLiteral("History.cfg");
    PositionFileName = WorkPath + QStringLiteral("Position.cfg");
    DownloadPath = home + QStringLiteral("/") + QStringLiteral("Downloads") + QStringLiteral("/");

    // A29: the command-line options.
    const QString first = arguments.value(1);
    QString lower = first;
    for (QChar &c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    if (lower == QLatin1String("/?") || lower == QLatin1String("?")) {
        ::SystemMessage(QStringLiteral("? - This help\n\r/? - This Help\n\r/v - Current version"));
        m_mustExit = true;
        return;
    }
    if (lower == QLatin1String("/v")) {
        ::SystemMessage(PrgVersionText);
        m_mustExit = true;
        return;
    }

    // A30-A33
    MenuItem4->setVisible(true);
    mnuHide->setVisible(true);
    mnuHideOthers->setVisible(true);
    mnuHide->setEnabled(mnuHide->isVisible());
#ifndef Q_OS_MACOS
    // Hiding the other applications is the macOS desktop's own: elsewhere the item
    // stays in its place but is not offered.
    mnuHideOthers->setEnabled(false);
#endif
    TabControlEngine->setCurrentIndex(0);
    LabelStatus->setText(PrgTitle);
    ImageRectangleScreen->hide();
    SetImageFloating(true);
    StartFileName = first.trimmed();
    lbSystem->hide();
}

QString TQNMain::OSPreferredLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

void TQNMain::CheckWorkFolder(const QString &path)
{
    if (path.trimmed().isEmpty() || QFileInfo(path).isDir())
        return;
    if (QString why; !makeFolder(path, &why)) {
        QNMessage(UIText[250],
            UIText[273] + QStringLiteral(" [<b>") + HtmlValue(path, MessagePathLimit)
                + QStringLiteral("</b>] (Cod1): ") + why.toHtmlEscaped(),
            mkError, mfCancel);
    }
}

void TQNMain::CopyToolScripts(const QString &first, const QString &firstDir, const QString &second,
                              const QString &secondDir)
{
    // Each pair is copied as a whole: when the first script is not in the bundle, or
    // its copy fails, the second is not tried. A copy that cannot be written is
    // reported with the file and the system's reason.
    // A work folder that could not be made has been reported already.
    if (!QFileInfo(WorkPath).isDir())
        return;
    QString error;
    for (const auto &[name, folder] : {std::pair(first, firstDir), std::pair(second, secondDir)}) {
        if (ReadFile::kindOf(folder + name) != ReadFile::Kind::File)
            return;
        if (!copyFileAtomically(folder + name, WorkPath + name, &error)) {
            QNErrorMessage(error);
            return;
        }
    }
}

void TQNMain::FormShow()
{
    SetMenus(false);
    EditProgramPath->setText(ExePath);
    EditConfigPath->setText(WorkPath);
    TCMain->hide();
    mnuInfo->setShortcut(QKeySequence());
    mnuPreferenze->setShortcut(QKeySequence());
    frmConfig->SetDefault();
    if (QFile::exists(ConfFileName)) {
        frmConfig->OConfig();
        frmConfig->OHistory();
    } else {
        // First run.
        CheckWorkFolder(WorkPath);
        const QString language = OSPreferredLanguage();
        const bool ok = !language.isEmpty();
        if (ok) {
            // The language the interface can show in it, so that the texts and the
            // ticked language agree from the first run on.
            UILanguage = FirstRunLanguage(language);
            // The language buttons show the language in use from the first run on.
            frmConfig->SelectLanguageRadio();
            frmConfig->SConfig(false);
        }
        if (!ok)
            QNMessage(UIText[250], UIText[261], mkError, mfCancel);
    }

    const QString idPath = ExePath + QStringLiteral("..") + QStringLiteral("/") + QStringLiteral("Resources")
        + QStringLiteral("/") + QStringLiteral("Id") + QStringLiteral("/");
    const QString quindroIdPath = ExePath + QStringLiteral("..") + QStringLiteral("/") + QStringLiteral("Resources")
        + QStringLiteral("/") + QStringLiteral("Quindro") + QStringLiteral("/") + QStringLiteral("Id")
        + QStringLiteral("/");
    for (const char *name : {"QVTag.jsxbin", "QVTagScript.jsxbin"})
        QFile::remove(WorkPath + QLatin1String(name));
    ReadPosition();
    CopyToolScripts(QStringLiteral("QVTag.jsxbin"), idPath, QStringLiteral("QVTagScript.jsxbin"), idPath);
    for (const char *name : {"QNTools.jsxbin", "QNToolsScript.jsxbin"})
        QFile::remove(WorkPath + QLatin1String(name));
    CopyToolScripts(QStringLiteral("QNTools.jsxbin"), idPath, QStringLiteral("QNToolsScript.jsxbin"), quindroIdPath);

    SetTheLanguage();
    Action_ToolPanelShowHide();
    Action_ToolPanelShowHide();
    if (frmConfig->cbToolsPanelAlreadyOpen->isChecked()) {
        Action_ToolPanelShowHide();
    } else {
        AniIndicatorMain->move((LayoutMain->width() - AniIndicatorMain->width()) / 2,
                               (LayoutMain->height() - AniIndicatorMain->height()) / 2);
        AniIndicatorMain->hide();
    }
    RectangleImageWatchResize();

    if (frmSplash) {
        frmSplash->IsSplash = true;
        frmSplash->ShowModal();
    }

    // Opened by its full path, as every other way of opening does: a name relative to
    // the folder the program was started from would not lead back to the project from
    // the recent list or the project's own file.
    const QString startFile = StartFileName.isEmpty() ? QString() : QFileInfo(StartFileName).absoluteFilePath();
    // One that is there but is no file (a pipe would keep the window waiting for
    // ever) is refused with its name; one that is not there is passed over.
    if (!startFile.isEmpty() && QFileInfo::exists(startFile) && frmProject->RefuseNotAFile(startFile)
        && Action_CaricaProgetto(startFile))
        frmProject->SetProject();
    SetBusy(false);
    QCoreApplication::processEvents();

    for (QMenu *m : {mnuFile, mnuModifica, mnuDatabase, mnuStrumenti, mnuVisualizza})
        m->menuAction()->setEnabled(true);
    if (frmConfig->cbCheckNewVersion->isChecked())
        TimerNewVersion.start(Clock::scaled(1000));
    QCoreApplication::processEvents();
}

void TQNMain::ReadPosition()
{
    QStringList lines;
    QString error;
    if (!LineListFile::load(PositionFileName, lines, &error, LineListFile::SettingsFileLimit)) {
        if (QFileInfo::exists(PositionFileName))
            QNErrorMessage(error + QStringLiteral(". ") + ProgramText(ProgramTextId::DefaultsInstead));
        return;
    }
    const WindowPosition p = WindowPosition::fromLines(lines);
    // Whatever the file holds, the window lands whole on a screen there is.
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect placed = p.placed(QRect(pos(), size()), screens);
    move(placed.topLeft());
    resize(placed.size());
    if (p.floating)
        cbFloatingImage->setChecked(*p.floating);
    if (p.corner) {
        QRadioButton *corners[] = {rbFloatingLU, rbFloatingRU, rbFloatingLD, rbFloatingRD};
        corners[*p.corner - 1]->setChecked(true);
    }
}

bool TQNMain::FormCloseQuery()
{
    // The commands are off while one runs, as they are without a project: but closing
    // now would drop the open project and its unsaved grid edits without a question.
    if (m_commandRunning || m_userCommand || m_waiting) {
        QNMessage(UIText[255], QStringLiteral("<br><br>") + ShownText::Html(CommandUnderWayText()), mkInfo, mfCancel);
        return false;
    }
    if (!ToolBarMain->isEnabled())
        return true;
    if (QNMessage(UIText[256], UIText[260], mkYesNo, mfYes) != ansYes)
        return false;
    // Cancel in the question about unsaved grid edits keeps the program and the edits.
    return Action_ChiudiProgetto(0);
}

void TQNMain::FormClose()
{
    WindowPosition p;
    p.top = y();
    p.left = x();
    p.height = height();
    p.width = width();
    p.floating = cbFloatingImage->isChecked();
    if (rbFloatingLU->isChecked())
        p.corner = 1;
    else if (rbFloatingRU->isChecked())
        p.corner = 2;
    else if (rbFloatingLD->isChecked())
        p.corner = 3;
    else if (rbFloatingRD->isChecked())
        p.corner = 4;
    lbSystem->clear();
    const QStringList lines = p.toLines();
    lbSystem->addItems(lines);
    QString error;
    if (!LineListFile::save(PositionFileName, lines, &error))
        QNErrorMessage(error);
}

void TQNMain::FormDestroy()
{
    for (int i = 1; i <= 32; ++i)
        Xls[size_t(i)].reset();
}

bool TQNMain::HandOverMustWait() const
{
    // Opened under an open dialog (the project settings, the preferences, a question),
    // the project would change beneath what that dialog edits; the File menu is off
    // during start-up and while a command runs.
    return QApplication::activeModalWidget() || !mnuFile->menuAction()->isEnabled() || ProjectLoading;
}

void TQNMain::OpenWaitingHandOvers()
{
    // In the order they came, so that the file handed over last is the one left open.
    while (!m_handedOver.isEmpty() && !HandOverMustWait())
        OpenHandedOver(m_handedOver.takeFirst());
    if (m_handedOver.isEmpty())
        m_handOverTimer.stop();
    else if (!m_handOverTimer.isActive())
        m_handOverTimer.start();
}

void TQNMain::MacOpenFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    m_handedOver.append(fileName);
    OpenWaitingHandOvers();
}

void TQNMain::OpenHandedOver(const QString &fileName)
{
    // What is no file is refused first; the open project closes first, as for
    // every way of opening.
    if (!frmProject->RefuseNotAFile(fileName) || !Action_ChiudiProgetto(0))
        return;
    if (Action_CaricaProgetto(fileName))
        frmProject->SetProject();
    QCoreApplication::processEvents();
    SetBusy(false);
    QCoreApplication::processEvents();
}

void TQNMain::SystemDelay(quint32 aMs)
{
    Clock::sleep(aMs);
    QCoreApplication::processEvents();
}

QString TQNMain::Slash(const QString &s)
{
    return ::Slash(s);
}

QString TQNMain::NotSlash(const QString &s)
{
    return ::NotSlash(s);
}

int TQNMain::QNMessage(const QString &ATitle, const QString &AMessage, int AType, int AFocus)
{
    return ::QNMessage(ATitle, AMessage, AType, AFocus);
}

void TQNMain::SystemMessage(const QString &AMessage)
{
    ::SystemMessage(AMessage);
}

QString TQNMain::SystemMessageYN(const QString &AMessage)
{
    return ::SystemMessageYN(AMessage, false);
}

QString TQNMain::SystemMessageYNC(const QString &AMessage)
{
    return ::SystemMessageYN(AMessage, true);
}
