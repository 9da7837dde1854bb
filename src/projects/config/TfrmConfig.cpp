#include "TfrmConfig.h"

#include "ColorCircle.h"
#include "ColorPanel.h"
#include "ColourScheme.h"
#include "FormParts.h"
#include "Language.h"
#include "LineListFile.h"
#include "PreferencesFile.h"
#include "ProgramText.h"
#include "QNMessage.h"
#include "TestHooks.h"
#include "TfrmColorDlg.h"
#include "Vars.h"
#include "app/TQNMain.h"
#include "ShownText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QOperatingSystemVersion>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QVersionNumber>

TfrmConfig *frmConfig = nullptr;

namespace {

QLabel *heading(const char *name, QWidget *parent, int x, int y, int width = 240)
{
    auto *l = placed<QLabel>(name, parent, { x, y, width, 20 });
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Where each circle lies on the colour tab (its default twin lies at the same place
// on the hidden tab), and the name of both.
struct CirclePlace
{
    const char *name;
    int x, y;
};

constexpr int kBackgroundX = 264;
constexpr int kForegroundX = 520;
constexpr int kRowY[] = { 53, 97, 141, 185, 229, 273 };

constexpr CirclePlace kCirclePlaces[PreferenceColourCount] = {
    { "CircleBoxFill", 264, 309 },
    { "CircleBoxStroke", 360, 309 },
    { "CircleColoreCelle", kBackgroundX, kRowY[0] },
    { "CircleColoreCarattereCelle", kForegroundX, kRowY[0] },
    { "CircleColoreSfondoCU", kBackgroundX, kRowY[1] },
    { "CircleColoreCarattereCU", kForegroundX, kRowY[1] },
    { "CircleSC", kBackgroundX, kRowY[2] },
    { "CircleCC", kForegroundX, kRowY[2] },
    { "CircleImgCarattere", kForegroundX, kRowY[5] },
    { "CircleSR1", kBackgroundX, kRowY[3] },
    { "CircleCR1", kForegroundX, kRowY[3] },
    { "CircleSelBG", kBackgroundX, kRowY[4] },
    { "CircleSelFG", kForegroundX, kRowY[4] },
};

} // namespace

TfrmConfig::TfrmConfig(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmConfig"));
    setFixedSize(764, 519);

    PanelTop = TitleBand(this, 764, 702, LabelTitle, ImageLogo);

    PanelBottom = placed<QWidget>("PanelBottom", this, { 0, 469, 764, 50 });
    btnAnnulla = placedButton("btnAnnulla", PanelBottom, { 504, 15, 120, 22 });
    btnSalva = placedButton("btnSalva", PanelBottom, { 631, 15, 120, 22 });

    TCConfig = placed<QTabWidget>("TCConfig", this, { 5, 70, 754, 394 });
    TIPrincipale = named<QWidget>("TIPrincipale", TCConfig);
    TIAspetto = named<QWidget>("TIAspetto", TCConfig);
    TIDefault = named<QWidget>("TIDefault", TCConfig);
    TIInfo = named<QWidget>("TIInfo", TCConfig);
    TCConfig->addTab(TIPrincipale, QString());
    TCConfig->addTab(TIAspetto, QString());
    TCConfig->addTab(TIDefault, QStringLiteral("Default"));
    TCConfig->addTab(TIInfo, QStringLiteral("Info"));
    BuildGeneralTab();
    BuildColourTab();
    BuildDefaultTab();
    BuildInfoTab();

    connect(btnSalva, &QPushButton::clicked, this, &TfrmConfig::btnSalvaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmConfig::btnAnnullaClick);
    connect(btnRestoreDefault, &QPushButton::clicked, this, &TfrmConfig::btnRestoreDefaultClick);
    connect(btnSaveSkin, &QPushButton::clicked, this, &TfrmConfig::btnSaveSkinClick);
    connect(btnLoadSkin, &QPushButton::clicked, this, &TfrmConfig::btnLoadSkinClick);
    connect(btnSystemInfo, &QPushButton::clicked, this, &TfrmConfig::btnSystemInfoClick);
    for (int c = 0; c < PreferenceColourCount; ++c)
        connect(
            Circles[size_t(c)], &ColorCircle::clicked, this, [this, c] { CircleClick(PreferenceColour(c)); });

    // FormCreate
    setWindowTitle(PrgTitle);
    TCConfig->setCurrentWidget(TIPrincipale);
    TCConfig->setTabVisible(TCConfig->indexOf(TIDefault), false);
    TCConfig->setTabVisible(TCConfig->indexOf(TIInfo), false);
    for (QWidget *w : std::initializer_list<QWidget *> { LabelColWidthDefault, EditDefaultCellWidth,
             CBVocalMessages, rbLanguageFra, rbLanguageSpa, rbLanguageTed, rbLanguagePor, rbLanguageGre,
             rbLanguageRus, lbSystem })
        w->hide();
    ApplyInterfaceLanguage();
    ListBoxSkin->hide();
    frmConfig = this;
}

TfrmConfig::~TfrmConfig()
{
    if (frmConfig == this)
        frmConfig = nullptr;
}

void TfrmConfig::BuildGeneralTab()
{
    QWidget *t = TIPrincipale;
    LabelLanguage = heading("LabelLanguage", t, 260, 20);
    rbLanguageEng = placed<QRadioButton>("rbLanguageEng", t, { 264, 50, 112, 20 });
    rbLanguageIta = placed<QRadioButton>("rbLanguageIta", t, { 264, 74, 112, 20 });
    rbLanguageFra = placed<QRadioButton>("rbLanguageFra", t, { 384, 50, 112, 20 });
    rbLanguageSpa = placed<QRadioButton>("rbLanguageSpa", t, { 384, 74, 112, 20 });
    rbLanguageTed = placed<QRadioButton>("rbLanguageTed", t, { 504, 50, 112, 20 });
    rbLanguagePor = placed<QRadioButton>("rbLanguagePor", t, { 504, 74, 112, 20 });
    rbLanguageRus = placed<QRadioButton>("rbLanguageRus", t, { 624, 50, 112, 20 });
    rbLanguageGre = placed<QRadioButton>("rbLanguageGre", t, { 624, 74, 112, 20 });
    LabelInterfaceSet = heading("LabelInterfaceSet", t, 260, 109);
    constexpr int boxWidth = 480;
    cbToolsPanelAlreadyOpen = placed<QCheckBox>("cbToolsPanelAlreadyOpen", t, { 264, 136, boxWidth, 20 });
    cbShowTag = placed<QCheckBox>("cbShowTag", t, { 264, 159, boxWidth, 20 });
    LabelSuggestion = heading("LabelSuggestion", t, 260, 197);
    cbShowNewPrjWiz = placed<QCheckBox>("cbShowNewPrjWiz", t, { 264, 224, boxWidth, 20 });
    cbShowUpdateWiz = placed<QCheckBox>("cbShowUpdateWiz", t, { 264, 248, boxWidth, 20 });
    LabelAggiornamenti = heading("LabelAggiornamenti", t, 260, 288);
    cbCheckNewVersion = placed<QCheckBox>("cbCheckNewVersion", t, { 264, 312, boxWidth, 20 });
    LabelColWidthDefault = placed<QLabel>("LabelColWidthDefault", t, { 24, 156, 220, 18 });
    EditDefaultCellWidth = placed<QLineEdit>("EditDefaultCellWidth", t, { 24, 176, 100, 22 });
    CBVocalMessages = placed<QCheckBox>("CBVocalMessages", t, { 24, 204, 220, 20 });
    cbShowNewPrjWiz->setChecked(true);
    cbShowUpdateWiz->setChecked(true);
    cbCheckNewVersion->setChecked(true);
    lbSystem = named<QListWidget>("lbSystem", t);
}

void TfrmConfig::BuildColourTab()
{
    QWidget *t = TIAspetto;
    btnRestoreDefault = placedButton("btnRestoreDefault", t, { 16, 20, 201, 22 });
    btnSaveSkin = placedButton("btnSaveSkin", t, { 16, 52, 201, 22 });
    btnLoadSkin = placedButton("btnLoadSkin", t, { 16, 84, 201, 22 });
    LabelCellsBackgroundColor = heading("LabelCellsBackgroundColor", t, 260, 20);
    LabelCellsForegroundColor = heading("LabelCellsForegroundColor", t, 516, 20);
    for (int c = 0; c < PreferenceColourCount; ++c) {
        const CirclePlace &place = kCirclePlaces[c];
        Circles[size_t(c)] = new ColorCircle(QLatin1String(place.name), 0xFFFFFFFF, t);
        Circles[size_t(c)]->move(place.x, place.y);
    }
    CircleBoxFill = Circles[pcBoxFill];
    CircleBoxStroke = Circles[pcBoxStroke];
    // Each caption to the right of its circle, centred on it.
    auto caption = [t](const char *name, int x, int y, int width) {
        return placed<QLabel>(name, t, { x, y + 7, width, 20 });
    };
    constexpr int bgWidth = kForegroundX - 304 - 8;
    constexpr int fgWidth = 754 - 560 - 8;
    LabelNormalCellsBC = caption("LabelNormalCellsBC", 304, kRowY[0], bgWidth);
    LabelColumnUniqueCodeBC = caption("LabelColumnUniqueCodeBC", 304, kRowY[1], bgWidth);
    LabelColumnRaggrBC = caption("LabelColumnRaggrBC", 304, kRowY[2], bgWidth);
    LabelRaggrBC = caption("LabelRaggrBC", 304, kRowY[3], bgWidth);
    LabelSelectionBC = caption("LabelSelectionBC", 304, kRowY[4], bgWidth);
    LabelNormalCellsFC = caption("LabelNormalCellsFC", 560, kRowY[0], fgWidth);
    LabelColumnUniqueCodeFC = caption("LabelColumnUniqueCodeFC", 560, kRowY[1], fgWidth);
    LabelColumnRaggrFC = caption("LabelColumnRaggrFC", 560, kRowY[2], fgWidth);
    LabelRaggrFC = caption("LabelRaggrFC", 560, kRowY[3], fgWidth);
    LabelSelectionFC = caption("LabelSelectionFC", 560, kRowY[4], 624 - 560 - 4);
    LabelImageColumnFC = caption("LabelImageColumnFC", 560, kRowY[5], fgWidth);
    cbSelectionFCBold = placed<QCheckBox>("cbSelectionFCBold", t, { 624, 236, 754 - 624 - 8, 20 });
    LabelToolbarKeysColor = heading("LabelToolbarKeysColor", t, 16, 316, 240);
    LabelCTTFocus = caption("LabelCTTFocus", 304, 309, 52);
    LabelCTTBorder = caption("LabelCTTBorder", 400, 309, 120);
    ListBoxSkin = named<QListWidget>("ListBoxSkin", t);
}

void TfrmConfig::BuildDefaultTab()
{
    const PreferenceColourSet &defaults = PreferenceColours::defaults();
    for (int c = 0; c < PreferenceColourCount; ++c) {
        const CirclePlace &place = kCirclePlaces[c];
        Defaults[size_t(c)] = new ColorCircle(
            QLatin1String(place.name) + QStringLiteral("Default"), defaults[size_t(c)], TIDefault);
        Defaults[size_t(c)]->move(place.x, place.y);
    }
    cbSelectionBoldDefault = placed<QCheckBox>("cbSelectionBoldDefault", TIDefault, { 624, 236, 120, 20 });
    cbSelectionBoldDefault->setText(QStringLiteral("Bold"));
    cbSelectionBoldDefault->setChecked(PreferenceColours::BoldDefault);
}

void TfrmConfig::BuildInfoTab()
{
    Memo1 = placed<QPlainTextEdit>("Memo1", TIInfo, { 16, 16, 705, 275 });
    Memo1->setReadOnly(true);
    btnSystemInfo = placedButton("btnSystemInfo", TIInfo, { 16, 304, 120, 22 });
    btnSystemInfo->setText(QStringLiteral("System Info"));
}

void TfrmConfig::ApplyInterfaceLanguage()
{
    auto text = [](int slot) { return UIText[size_t(slot)]; };
    LabelTitle->setText(text(4));
    btnAnnulla->setText(text(10));
    btnSalva->setText(text(11));
    TCConfig->setTabText(TCConfig->indexOf(TIPrincipale), text(46));
    TCConfig->setTabText(TCConfig->indexOf(TIAspetto), text(47));
    btnRestoreDefault->setText(text(48));
    btnSaveSkin->setText(text(49));
    btnLoadSkin->setText(text(50));
    LabelLanguage->setText(text(31));
    const std::array<QRadioButton *, 8> languages = LanguageRadios();
    for (size_t i = 0; i < languages.size(); ++i)
        languages[i]->setText(text(32 + int(i)));
    LabelToolbarKeysColor->setText(text(51));
    LabelCTTFocus->setText(text(52));
    LabelCTTBorder->setText(text(53));
    LabelInterfaceSet->setText(text(54));
    cbToolsPanelAlreadyOpen->setText(text(55));
    cbShowTag->setText(text(56));
    LabelSuggestion->setText(text(57));
    cbShowNewPrjWiz->setText(text(58));
    cbShowUpdateWiz->setText(text(59));
    cbCheckNewVersion->setText(text(60));
    LabelColWidthDefault->setText(text(104));
    CBVocalMessages->setText(text(105));
    LabelCellsBackgroundColor->setText(text(106));
    LabelNormalCellsBC->setText(text(108));
    LabelColumnUniqueCodeBC->setText(text(109));
    LabelColumnRaggrBC->setText(text(110));
    LabelRaggrBC->setText(text(111));
    LabelSelectionBC->setText(text(112));
    LabelCellsForegroundColor->setText(text(107));
    LabelNormalCellsFC->setText(LabelNormalCellsBC->text());
    LabelColumnUniqueCodeFC->setText(LabelColumnUniqueCodeBC->text());
    LabelColumnRaggrFC->setText(LabelColumnRaggrBC->text());
    LabelRaggrFC->setText(LabelRaggrBC->text());
    LabelSelectionFC->setText(LabelSelectionBC->text());
    cbSelectionFCBold->setText(text(113));
    LabelImageColumnFC->setText(text(114));
    LabelAggiornamenti->setText(text(115));
}

void TfrmConfig::SetDefault()
{
    CBVocalMessages->setChecked(ConfVocalMsg == QLatin1String("1"));
    // Blanks and control characters at both ends do not count.
    auto isBlank = [](QChar c) { return c.unicode() <= 0x20; };
    QStringView width(ConfDefaultCellWidth);
    while (!width.isEmpty() && isBlank(width.front()))
        width = width.sliced(1);
    while (!width.isEmpty() && isBlank(width.back()))
        width.chop(1);
    if (width.isEmpty()) {
        EditDefaultCellWidth->setText(QStringLiteral("90"));
        ConfDefaultCellWidth = QStringLiteral("90");
    }
    RestoreDefaultColours();
}

void TfrmConfig::RestoreDefaultColours()
{
    for (int c = 0; c < PreferenceColourCount; ++c)
        Circles[size_t(c)]->setFill(Defaults[size_t(c)]->fill());
    cbSelectionFCBold->setChecked(cbSelectionBoldDefault->isChecked());
}

void TfrmConfig::SelectLanguageRadio()
{
    const QString code = AsciiUpper(QStringView(UILanguage).left(2));
    if (code == QLatin1String("IT"))
        rbLanguageIta->setChecked(true);
    else if (code == QLatin1String("FR"))
        rbLanguageFra->setChecked(true);
    else
        rbLanguageEng->setChecked(true);
}

void TfrmConfig::ShowFileError(const QString &error)
{
    QNErrorMessage(error);
}

void TfrmConfig::OConfig()
{
    QCoreApplication::processEvents();
    // Start from what the controls and globals hold: a key the file lacks, or a line
    // that is refused, leaves its value as it was.
    ResetVars();
    Preferences p = ControlPreferences();
    p.version = ConfPrgVer;
    p.vocalMessages = ConfVocalMsg;
    p.language = UILanguage;
    p.defaultCellWidth = ConfDefaultCellWidth;
    QStringList problems;
    QString error;
    // A language the file names that the interface does not know gives way to the
    // one a first start takes from the system.
    const QString system = TQNMain::OSPreferredLanguage();
    const bool read = PreferencesFile::read(ConfFileName, p, &problems, &error, system);
    if (read) {
        ConfPrgVer = p.version;
        ConfVocalMsg = p.vocalMessages;
        UILanguage = p.language;
        ConfDefaultCellWidth = p.defaultCellWidth;
        for (int c = 0; c < PreferenceColourCount; ++c)
            Circles[size_t(c)]->setFill(p.colours[size_t(c)]);
        cbSelectionFCBold->setChecked(p.selectionBold);
        cbToolsPanelAlreadyOpen->setChecked(p.toolsPanelOpen);
        cbShowTag->setChecked(p.showTag);
        cbShowNewPrjWiz->setChecked(p.showNewProjectTips);
        cbShowUpdateWiz->setChecked(p.showUpdateTips);
        cbCheckNewVersion->setChecked(p.checkNewVersion);
    }
    // Of a file that cannot be read nothing is known, its language neither: the
    // program speaks the one a first start gives it, the system's, and tells the
    // refusal in it.
    if (!read) {
        if (!system.isEmpty())
            UILanguage = FirstRunLanguage(system);
    }
    SelectLanguageRadio();
    if (QNMain)
        QNMain->SetTheLanguage();
    // A file that cannot be read, or lines that were refused, are told once the texts
    // are in the user's language; start-up goes on with what could be read.
    if (!read || !problems.isEmpty()) {
        // Read again for the messages alone, now composed in the language just set.
        Preferences again = p;
        QStringList toldProblems;
        QString toldError;
        if (PreferencesFile::read(ConfFileName, again, &toldProblems, &toldError, system) == read) {
            problems = toldProblems;
            error = toldError;
        }
    }
    if (!read)
        ShowFileError(error + QStringLiteral(". ") + ProgramText(ProgramTextId::DefaultsInstead));
    else if (!problems.isEmpty()) {
        for (QString &problem : problems)
            problem = ShownText::Html(problem);
        QNMessage(UIText[250], QStringLiteral("<br><br>") + problems.join(QStringLiteral("<br>")), mkWarning,
            mfCancel);
    }
    QCoreApplication::processEvents();
}

Preferences TfrmConfig::ControlPreferences() const
{
    Preferences p;
    for (int c = 0; c < PreferenceColourCount; ++c)
        p.colours[size_t(c)] = Circles[size_t(c)]->fill();
    p.selectionBold = cbSelectionFCBold->isChecked();
    p.toolsPanelOpen = cbToolsPanelAlreadyOpen->isChecked();
    p.showTag = cbShowTag->isChecked();
    p.showNewProjectTips = cbShowNewPrjWiz->isChecked();
    p.showUpdateTips = cbShowUpdateWiz->isChecked();
    p.checkNewVersion = cbCheckNewVersion->isChecked();
    return p;
}

Preferences TfrmConfig::WrittenPreferences() const
{
    Preferences p = ControlPreferences();
    p.version = PrgVersion;
    p.vocalMessages = CBVocalMessages->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    p.language = UILanguage;
    p.defaultCellWidth = EditDefaultCellWidth->text();
    return p;
}

void TfrmConfig::SConfig(bool Verbose)
{
    ConfVocalMsg = CBVocalMessages->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    lbSystem->clear();
    const QStringList lines = PreferencesFile::lines(WrittenPreferences());
    lbSystem->addItems(lines);
    // Written to a temporary file and renamed: a failed save leaves the old file,
    // and the box names the file and the system's reason.
    QString error;
    if (LineListFile::save(ConfFileName, lines, &error)) {
        if (Verbose)
            QNMessage(UIText[255], UIText[369], mkInfo, mfCancel);
    } else {
        QNMessage(UIText[250], UIText[370] + QStringLiteral("<br><br>") + error.toHtmlEscaped(), mkError, mfCancel);
    }
}

void TfrmConfig::ColoreCelle(qint32 &ColSfondoCelle, qint32 &ColCarattereCelle, qint32 &ColSfondoCU,
    qint32 &ColCarattereCU, qint32 &ColSfondoRagg, qint32 &ColCarattereRagg, qint32 &ColCarattereImg,
    qint32 &ColRagSfondo, qint32 &ColRagCarattere, qint32 &ColSelSfondo, qint32 &ColSelCarattere,
    bool &ColSelBold)
{
    auto v = [this](PreferenceColour c) { return qint32(Circles[size_t(c)]->fill()); };
    ColSfondoCelle = v(pcCellBg);
    ColCarattereCelle = v(pcCellFg);
    ColSfondoCU = v(pcUniqueBg);
    ColCarattereCU = v(pcUniqueFg);
    ColSfondoRagg = v(pcGroupColumnBg);
    ColCarattereRagg = v(pcGroupColumnFg);
    ColCarattereImg = v(pcImageFg);
    ColRagSfondo = v(pcGroupRowsBg);
    ColRagCarattere = v(pcGroupRowsFg);
    ColSelSfondo = v(pcSelectionBg);
    ColSelCarattere = v(pcSelectionFg);
    ColSelBold = cbSelectionFCBold->isChecked();
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmConfig::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnAnnullaClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::array<QRadioButton *, 8> TfrmConfig::LanguageRadios() const
{
    return { rbLanguageEng, rbLanguageIta, rbLanguageFra, rbLanguageSpa, rbLanguageTed, rbLanguagePor,
        rbLanguageGre, rbLanguageRus };
}

void TfrmConfig::FormShow()
{
    const std::array<QRadioButton *, 8> languages = LanguageRadios();
    for (size_t i = 0; i < languages.size(); ++i)
        memLanguage[i] = languages[i]->isChecked();
    memToolsPanelAlreadyOpen = cbToolsPanelAlreadyOpen->isChecked();
    memShowTag = cbShowTag->isChecked();
    memShowNewPrjWiz = cbShowNewPrjWiz->isChecked();
    memShowUpdateWiz = cbShowUpdateWiz->isChecked();
    memVocalMessages = CBVocalMessages->isChecked();
    memCheckNewVersion = cbCheckNewVersion->isChecked();
    memDefaultCellWidth = EditDefaultCellWidth->text();
}

void TfrmConfig::btnAnnullaClick()
{
    const std::array<QRadioButton *, 8> languages = LanguageRadios();
    // The snapshot may hold no ticked button at all (a first run).
    for (size_t i = 0; i < languages.size(); ++i) {
        languages[i]->setAutoExclusive(false);
        languages[i]->setChecked(memLanguage[i]);
        languages[i]->setAutoExclusive(true);
    }
    cbToolsPanelAlreadyOpen->setChecked(memToolsPanelAlreadyOpen);
    cbShowTag->setChecked(memShowTag);
    cbShowNewPrjWiz->setChecked(memShowNewPrjWiz);
    cbShowUpdateWiz->setChecked(memShowUpdateWiz);
    CBVocalMessages->setChecked(memVocalMessages);
    cbCheckNewVersion->setChecked(memCheckNewVersion);
    EditDefaultCellWidth->setText(memDefaultCellWidth);
    reject();
}

void TfrmConfig::btnSalvaClick()
{
    const struct
    {
        QRadioButton *rb;
        const char *code;
    } codes[] = { { rbLanguageEng, "EN" }, { rbLanguageIta, "IT" }, { rbLanguageFra, "FR" },
        { rbLanguageSpa, "SP" }, { rbLanguageTed, "DE" }, { rbLanguagePor, "PR" }, { rbLanguageGre, "GR" },
        { rbLanguageRus, "RU" } };
    UILanguage = QStringLiteral("EN");
    for (const auto &c : codes) {
        if (c.rb->isChecked()) {
            UILanguage = QLatin1String(c.code);
            break;
        }
    }
    SConfig(false);
    if (QNMain) {
        if (QNMain->TCMain->isVisible()) {
            // Recolouring makes each grid in turn the grid in use; the one the user
            // works in stays so.
            const int activeGrid = QNMain->General_ActiveGrid;
            const QString activeGridText = QNMain->EditGriglia->text();
            for (int e = 1; e <= 1024; ++e) {
                const TQNMain::SlotInfoRecord &entry = QNMain->SlotInfo[size_t(e)];
                if (entry.Slot > 0)
                    QNMain->RefreshGrid(entry.Slot, entry.SheetName);
            }
            QNMain->General_ActiveGrid = activeGrid;
            QNMain->EditGriglia->setText(activeGridText);
        }
        QNMain->SetTheLanguage();
        QNMain->HTMLGeneralCoord->clear();
    }
    accept();
}

void TfrmConfig::btnRestoreDefaultClick()
{
    if (QNMessage(UIText[256], UIText[371], mkYesNo, mfCancel) == ansYes)
        RestoreDefaultColours();
}

void TfrmConfig::btnSystemInfoClick()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    QVersionNumber version(os.majorVersion(), os.minorVersion(), os.microVersion());
    if (os.majorVersion() < 0)
        version = QVersionNumber::fromString(QSysInfo::productVersion());
    const int major = version.majorVersion();
    const int minor = version.minorVersion();
    const int patch = version.microVersion();
    const QString name = QSysInfo::prettyProductName();
    const QString cpu = QSysInfo::currentCpuArchitecture();
    QString architecture = QStringLiteral("None");
    if (cpu == QLatin1String("i386"))
        architecture = QStringLiteral("arIntelX86");
    else if (cpu == QLatin1String("x86_64"))
        architecture = QStringLiteral("arIntelX64");
    else if (cpu == QLatin1String("arm"))
        architecture = QStringLiteral("arARM32");
    else if (cpu == QLatin1String("arm64"))
        architecture = QStringLiteral("arARM64");
    const QString product = QSysInfo::productType();
    QString platform = QStringLiteral("None");
    if (product == QLatin1String("windows"))
        platform = QStringLiteral("Windows");
    else if (product == QLatin1String("macos") || product == QLatin1String("osx"))
        platform = QStringLiteral("MacOS");
    else if (product == QLatin1String("ios"))
        platform = QStringLiteral("iOS");
    else if (product == QLatin1String("android"))
        platform = QStringLiteral("Android");
    else if (QSysInfo::kernelType() == QLatin1String("linux"))
        platform = QStringLiteral("Linux");
    const int build = QVersionNumber::fromString(QSysInfo::kernelVersion()).microVersion();
    const QString n = QStringLiteral("%1");
    Memo1->appendPlainText(QStringLiteral("TOSVersion: ") + name + QStringLiteral(" (Version ") + n.arg(major)
        + QLatin1Char('.') + n.arg(minor) + QLatin1Char('.') + n.arg(patch) + QLatin1Char(')'));
    Memo1->appendPlainText(QStringLiteral("Architecture: ") + architecture);
    Memo1->appendPlainText(QStringLiteral("Platform: ") + platform);
    Memo1->appendPlainText(QStringLiteral("Build: ") + n.arg(build));
    Memo1->appendPlainText(QStringLiteral("Major: ") + n.arg(major));
    Memo1->appendPlainText(QStringLiteral("Minor: ") + n.arg(minor));
    Memo1->appendPlainText(QStringLiteral("Name: ") + name);
    Memo1->appendPlainText(QStringLiteral("Service pack - Major: ") + n.arg(patch));
    Memo1->appendPlainText(QStringLiteral("Service pack - Minor: 0"));
}

// ---- colours and colour schemes --------------------------------------------------

void TfrmConfig::CircleClick(PreferenceColour colour)
{
    if (!frmColorDlg)
        return;
    frmColorDlg->setWindowTitle(PrgTitle);
    frmColorDlg->ColorPanel->setColor(Circles[size_t(colour)]->fill());
    frmColorDlg->ColorDefault->setFill(Defaults[size_t(colour)]->fill());
    if (frmColorDlg->exec() == QDialog::Accepted)
        Circles[size_t(colour)]->setFill(frmColorDlg->ColorPanel->color());
}

namespace {

// The save or open dialog of the colour schemes; an empty name when it was cancelled.
QString SchemeFileName(QWidget *parent, const QString &title, QFileDialog::AcceptMode mode)
{
    QString chosen;
    if (TestHooks::takeFileName(&chosen))
        return chosen;
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Quindro Color Skin (*.qns)"));
    dialog.setDefaultSuffix(QStringLiteral("qns"));
    dialog.selectFile(QStringLiteral("myskin.qns"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().first();
    return chosen;
}

} // namespace

void TfrmConfig::btnSaveSkinClick()
{
    const QString chosen = SchemeFileName(this, UIText[49], QFileDialog::AcceptSave);
    if (chosen.isEmpty())
        return;
    const Preferences shown = ControlPreferences();
    ListBoxSkin->clear();
    const QStringList lines = ColourScheme::lines(shown.colours, shown.selectionBold);
    ListBoxSkin->addItems(lines);
    QString error;
    if (!LineListFile::save(chosen, lines, &error))
        ShowFileError(error);
}

void TfrmConfig::btnLoadSkinClick()
{
    const QString chosen = SchemeFileName(this, UIText[50], QFileDialog::AcceptOpen);
    if (chosen.isEmpty())
        return;
    // The whole file is read and checked before any colour changes.
    ColourScheme scheme;
    QString error;
    if (!ColourScheme::read(chosen, scheme, &error)) {
        ShowFileError(error);
        return;
    }
    for (int c = 0; c < PreferenceColourCount; ++c) {
        if (scheme.colours[size_t(c)])
            Circles[size_t(c)]->setFill(*scheme.colours[size_t(c)]);
    }
    if (scheme.selectionBold)
        cbSelectionFCBold->setChecked(*scheme.selectionBold);
}
