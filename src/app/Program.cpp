#include "Program.h"

#include "FileHandOver.h"
#include "Language.h"
#include "PlatformPaths.h"
#include "ProgramInstance.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "TQNMain.h"
#include "TfrmProject.h"
#include "TfrmQNMessage.h"
#include "workspace/TfrmSearch.h"
#include "TfrmSplash.h"
#include "projects/config/TfrmColorDlg.h"
#include "projects/config/PreferencesFile.h"
#include "projects/config/TfrmConfig.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {
std::unique_ptr<TQNMain> s_main;
std::unique_ptr<TfrmProject> s_project;
std::unique_ptr<TfrmQNMessage> s_message;
std::unique_ptr<TfrmConfig> s_config;
std::unique_ptr<TfrmColorDlg> s_colorDlg;
std::unique_ptr<TfrmSearch> s_search;
std::unique_ptr<TfrmSplash> s_splash;
std::unique_ptr<ProgramInstance> s_instance;
QString s_exeFolder;
} // namespace

QString ExecutableFolder()
{
    if (!s_exeFolder.isEmpty())
        return s_exeFolder;
    QString folder = QCoreApplication::applicationDirPath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void SetExecutableFolder(const QString &folder)
{
    s_exeFolder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

TfrmProject *frmProject = nullptr;

namespace {

// What the project form needs of the main window.
TfrmProject::MainWindowHooks ProjectFormHooks(TQNMain *main)
{
    TfrmProject::MainWindowHooks h;
    h.setMainKeysEnabled = [main](bool enabled) {
        main->ToolBarMain->setEnabled(enabled);
        main->PanelKeys->setEnabled(enabled);
    };
    h.setBusy = [main](bool busy) { main->SetBusy(busy); };
    h.labelMetodo = [main] { return main->LabelMetodo->text(); };
    h.setLabelMetodo = [main](const QString &text) { main->LabelMetodo->setText(text); };
    h.setLabelTAG = [main](const QString &text) { main->LabelTAG->setText(text); };
    h.activeDBFile = [main] { return main->General_ActiveDBFile; };
    h.activeSheet = [main] { return main->General_ActiveSheet; };
    h.refreshActiveGrid = [main] { main->RefreshGrid(main->General_ActiveDBFileIndex, main->General_ActiveSheet); };
    h.setDebugEdits = [main](const QString &a, const QString &b, const QString &c, const QString &d) {
        main->Edit1->setText(a);
        main->Edit2->setText(b);
        main->Edit4->setText(c);
        main->Edit5->setText(d);
    };
    h.salvaProject = [] { return frmProject->SalvaProject(); };
    h.menageInDesignFile = [] { frmProject->MenageInDesignFile(); };
    h.selectFile = [main](QLineEdit *edit, const QString &folder, const QString &defaultExt, const QString &filter,
                       const QString &title) {
        QString start = folder;
        return main->SelectFile(edit, start, defaultExt, filter, title, false);
    };
    h.controlloStringaNonConsentita = [main](const QString &T, const QString &S, const QString &C) {
        return main->ControlloStringaNonConsentita(T, S, C);
    };
    h.xlsPassword = [main](const QString &fileName, QString *password) {
        main->OpenDialogFileName = fileName;
        return main->XlsPassword(password);
    };
    h.openWorkbook = [main](wb::Workbook &xls, const QString &path, wb::Error *error) {
        return main->OpenWorkbook(xls, path, error);
    };
    return h;
}

} // namespace

bool CreateForms(const QStringList &arguments)
{
    s_main = std::make_unique<TQNMain>();
    s_main->FormCreate(arguments);
    if (s_main->MustExit())
        return false;
    s_project = std::make_unique<TfrmProject>(ProjectFormHooks(s_main.get()), s_main.get());
    frmProject = s_project.get();
    s_message = std::make_unique<TfrmQNMessage>(s_main.get());
    s_config = std::make_unique<TfrmConfig>(s_main.get());
    s_colorDlg = std::make_unique<TfrmColorDlg>(s_main.get());
    s_search = std::make_unique<TfrmSearch>(s_main.get());
    s_splash = std::make_unique<TfrmSplash>(s_main.get());
    s_splash->SetInDesign = [] { frmProject->SetInDesign(); };
    return true;
}

void DestroyForms()
{
    if (s_main)
        s_main->FormDestroy();
    s_splash.reset();
    s_search.reset();
    s_colorDlg.reset();
    s_config.reset();
    s_message.reset();
    s_project.reset();
    frmProject = nullptr;
    s_main.reset();
}

namespace {

// The command-line options that only show a text and end the program.
bool IsTextOption(const QString &argument)
{
    const QString lower = argument.toLower();
    return lower == QLatin1String("/?") || lower == QLatin1String("?") || lower == QLatin1String("/v");
}

// Tells the user why this start ends, in the language of the user's preferences (the
// system's, before the first run has stored one).
void TellSecondStart(const QString &workFolder, ProgramTextId id, const QString &holder = QString())
{
    Preferences preferences;
    PreferencesFile::read(workFolder + QStringLiteral("Conf.cfg"), preferences);
    const QStringList system = QLocale::system().uiLanguages();
    LoadLanguage(preferences.language.isEmpty() ? FirstRunLanguage(system.value(0)) : preferences.language);
    SystemMessage(holder.isEmpty() ? ProgramText(id) : ProgramText(id, holder));
}

} // namespace

int RunProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quindro"));
    QApplication::setOrganizationName(QStringLiteral("Orvel"));
    const QStringList arguments = QApplication::arguments();
    const QString first = arguments.value(1).trimmed();
    // One copy per user: a project file given to a second start goes to the copy
    // already running, a start without one brings that copy forward; either ends.
    if (!IsTextOption(first)) {
        const QString file = !first.isEmpty() && QFileInfo(first).isFile() ? QFileInfo(first).absoluteFilePath() : QString();
        const QString workFolder = PlatformPaths::workFolder();
        s_instance = std::make_unique<ProgramInstance>(workFolder);
        switch (s_instance->start(file)) {
        case ProgramInstance::Start::First:
            break;
        case ProgramInstance::Start::HandedOver:
            // The project opens in the running copy's window: that says enough.
            if (file.isEmpty())
                TellSecondStart(workFolder, ProgramTextId::ProgramAlreadyRunning);
            return 0;
        case ProgramInstance::Start::NoAnswer:
            TellSecondStart(workFolder, ProgramTextId::ProgramRunningNoAnswer, s_instance->holder());
            return 0;
        }
    }
    if (!CreateForms(arguments)) {
        DestroyForms();
        return 0;
    }
    s_main->show();
    const int rc = QApplication::exec();
    DestroyForms();
    return rc;
}
