#include "TfrmConfig.h"

#include "ColorCircle.h"
#include "ColorText.h"
#include "Language.h"
#include "LineListFile.h"
#include "NamedWidget.h"
#include "QNMessage.h"
#include "Vars.h"
#include "app/TQNMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmConfig *frmConfig = nullptr;

namespace {

struct CircleSpec
{
    const char *name;
    const char *key;
    quint32 defaultColor;
};

// In the order the defaults are applied.
constexpr CircleSpec kCircles[TfrmConfig::cCircleCount] = {
    {"CircleBoxFill", "PRG_BTNFILL", 0x0A00FF00},
    {"CircleBoxStroke", "PRG_BTNSTROKE", 0xFF000000},
    {"CircleColoreCelle", "PRG_COLORCELLBG", 0xFFF9FFF8},
    {"CircleColoreCarattereCelle", "PRG_COLORCELLFG", 0xFF000000},
    {"CircleColoreSfondoCU", "PRG_COLORUNIQBG", 0xFF66CC99},
    {"CircleColoreCarattereCU", "PRG_COLORUNIQFG", 0xFF000000},
    {"CircleSC", "PRG_COLORCOLRBG", 0xFFACE1FC},
    {"CircleCC", "PRG_COLORCOLRFG", 0xFF000000},
    {"CircleImgCarattere", "PRG_COLORCOLIFG", 0xFF0000FF},
    {"CircleSR1", "PRG_COLORRAGRBG", 0xFFDAF7D8},
    {"CircleCR1", "PRG_COLORRAGRFG", 0xFF000000},
    {"CircleSelBG", "PRG_COLORSELEBG", 0x93FFFF66},
    {"CircleSelFG", "PRG_COLORSELEFG", 0xFF000000},
};

// Order of the colour lines in "Conf.cfg".
constexpr TfrmConfig::CircleId kFileOrder[] = {
    TfrmConfig::cBoxFill, TfrmConfig::cBoxStroke, TfrmConfig::cColoreCelle, TfrmConfig::cColoreCarattereCelle,
    TfrmConfig::cColoreSfondoCU, TfrmConfig::cColoreCarattereCU, TfrmConfig::cSC, TfrmConfig::cCC,
    TfrmConfig::cImgCarattere, TfrmConfig::cSR1, TfrmConfig::cCR1, TfrmConfig::cSelBG, TfrmConfig::cSelFG,
};

QString flag(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TfrmConfig::TfrmConfig(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setFixedSize(764, 519);
    auto *v = new QVBoxLayout(this);
    LabelTitle = named<QLabel>("LabelTitle", this);
    LabelTitle->setTextFormat(Qt::RichText);
    v->addWidget(LabelTitle);
    TCConfig = named<QTabWidget>("TCConfig", this);
    v->addWidget(TCConfig, 1);
    TIPrincipale = named<QWidget>("TIPrincipale", TCConfig);
    TIAspetto = named<QWidget>("TIAspetto", TCConfig);
    TIDefault = named<QWidget>("TIDefault", TCConfig);
    TIInfo = named<QWidget>("TIInfo", TCConfig);
    TCConfig->addTab(TIPrincipale, QString());
    TCConfig->addTab(TIAspetto, QString());
    TCConfig->addTab(TIDefault, QStringLiteral("Default"));
    TCConfig->addTab(TIInfo, QStringLiteral("Info"));

    auto *g = new QGridLayout(TIPrincipale);
    LabelLanguage = named<QLabel>("LabelLanguage", TIPrincipale);
    rbLanguageEng = named<QRadioButton>("rbLanguageEng", TIPrincipale);
    rbLanguageIta = named<QRadioButton>("rbLanguageIta", TIPrincipale);
    rbLanguageFra = named<QRadioButton>("rbLanguageFra", TIPrincipale);
    rbLanguageSpa = named<QRadioButton>("rbLanguageSpa", TIPrincipale);
    rbLanguageTed = named<QRadioButton>("rbLanguageTed", TIPrincipale);
    rbLanguagePor = named<QRadioButton>("rbLanguagePor", TIPrincipale);
    rbLanguageGre = named<QRadioButton>("rbLanguageGre", TIPrincipale);
    rbLanguageRus = named<QRadioButton>("rbLanguageRus", TIPrincipale);
    LabelInterfaceSet = named<QLabel>("LabelInterfaceSet", TIPrincipale);
    cbToolsPanelAlreadyOpen = named<QCheckBox>("cbToolsPanelAlreadyOpen", TIPrincipale);
    cbShowTag = named<QCheckBox>("cbShowTag", TIPrincipale);
    LabelSuggestion = named<QLabel>("LabelSuggestion", TIPrincipale);
    cbShowNewPrjWiz = named<QCheckBox>("cbShowNewPrjWiz", TIPrincipale);
    cbShowUpdateWiz = named<QCheckBox>("cbShowUpdateWiz", TIPrincipale);
    LabelAggiornamenti = named<QLabel>("LabelAggiornamenti", TIPrincipale);
    cbCheckNewVersion = named<QCheckBox>("cbCheckNewVersion", TIPrincipale);
    CBVocalMessages = named<QCheckBox>("CBVocalMessages", TIPrincipale);
    LabelColWidthDefault = named<QLabel>("LabelColWidthDefault", TIPrincipale);
    EditDefaultCellWidth = named<QLineEdit>("EditDefaultCellWidth", TIPrincipale);
    int row = 0;
    g->addWidget(LabelLanguage, row++, 0, 1, 4);
    g->addWidget(rbLanguageEng, row, 0);
    g->addWidget(rbLanguageFra, row, 1);
    g->addWidget(rbLanguageTed, row, 2);
    g->addWidget(rbLanguageRus, row++, 3);
    g->addWidget(rbLanguageIta, row, 0);
    g->addWidget(rbLanguageSpa, row, 1);
    g->addWidget(rbLanguagePor, row, 2);
    g->addWidget(rbLanguageGre, row++, 3);
    g->addWidget(LabelInterfaceSet, row++, 0, 1, 4);
    g->addWidget(cbToolsPanelAlreadyOpen, row++, 0, 1, 4);
    g->addWidget(cbShowTag, row++, 0, 1, 4);
    g->addWidget(LabelSuggestion, row++, 0, 1, 4);
    g->addWidget(cbShowNewPrjWiz, row++, 0, 1, 4);
    g->addWidget(cbShowUpdateWiz, row++, 0, 1, 4);
    g->addWidget(LabelAggiornamenti, row++, 0, 1, 4);
    g->addWidget(cbCheckNewVersion, row++, 0, 1, 4);
    g->addWidget(CBVocalMessages, row++, 0, 1, 4);
    g->addWidget(LabelColWidthDefault, row, 0);
    g->addWidget(EditDefaultCellWidth, row++, 1);
    g->setRowStretch(row, 1);
    cbShowNewPrjWiz->setChecked(true);
    cbShowUpdateWiz->setChecked(true);
    cbCheckNewVersion->setChecked(true);
    lbSystem = named<QListWidget>("lbSystem", TIPrincipale);
    lbSystem->hide();

    auto *colours = new QGridLayout(TIAspetto);
    auto *defaults = new QGridLayout(TIDefault);
    for (int i = 0; i < cCircleCount; ++i) {
        Circles[size_t(i)] = new ColorCircle(QLatin1String(kCircles[i].name), 0xFFFFFFFF, TIAspetto);
        Defaults[size_t(i)] = new ColorCircle(QLatin1String(kCircles[i].name) + QStringLiteral("Default"),
                                              kCircles[i].defaultColor, TIDefault);
        colours->addWidget(Circles[size_t(i)], i / 4, i % 4);
        defaults->addWidget(Defaults[size_t(i)], i / 4, i % 4);
    }
    CircleBoxFill = Circles[cBoxFill];
    CircleBoxStroke = Circles[cBoxStroke];
    cbSelectionFCBold = named<QCheckBox>("cbSelectionFCBold", TIAspetto);
    colours->addWidget(cbSelectionFCBold, 4, 0, 1, 4);
    cbSelectionBoldDefault = named<QCheckBox>("cbSelectionBoldDefault", TIDefault);
    cbSelectionBoldDefault->setChecked(true);
    defaults->addWidget(cbSelectionBoldDefault, 4, 0, 1, 4);
    ListBoxSkin = named<QListWidget>("ListBoxSkin", TIAspetto);
    ListBoxSkin->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAnnulla = named<QPushButton>("btnAnnulla", this);
    btnSalva = named<QPushButton>("btnSalva", this);
    buttons->addWidget(btnAnnulla);
    buttons->addWidget(btnSalva);
    v->addLayout(buttons);
    connect(btnSalva, &QPushButton::clicked, this, &TfrmConfig::btnSalvaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmConfig::btnAnnullaClick);

    // FormCreate
    setWindowTitle(PrgTitle);
    TCConfig->setCurrentWidget(TIPrincipale);
    TCConfig->setTabVisible(TCConfig->indexOf(TIDefault), false);
    TCConfig->setTabVisible(TCConfig->indexOf(TIInfo), false);
    for (QWidget *w : std::initializer_list<QWidget *>{LabelColWidthDefault, EditDefaultCellWidth, CBVocalMessages,
                                                       rbLanguageFra, rbLanguageSpa, rbLanguageTed, rbLanguagePor,
                                                       rbLanguageGre, rbLanguageRus})
        w->hide();
    ApplyInterfaceLanguage();
    frmConfig = this;
}

TfrmConfig::~TfrmConfig()
{
    if (frmConfig == this)
        frmConfig = nullptr;
}

void TfrmConfig::ApplyInterfaceLanguage()
{
    LabelTitle->setText(QStringLiteral("<b>") + UIText[168] + QStringLiteral("</b>"));
    rbLanguageEng->setText(UIText[32]);
    rbLanguageIta->setText(UIText[33]);
    rbLanguageFra->setText(UIText[34]);
    rbLanguageSpa->setText(UIText[35]);
    rbLanguageTed->setText(UIText[36]);
    rbLanguagePor->setText(UIText[37]);
    rbLanguageGre->setText(UIText[38]);
    rbLanguageRus->setText(UIText[39]);
    btnSalva->setText(UIText[21].isEmpty() ? QStringLiteral("Apply") : UIText[21]);
    btnAnnulla->setText(UIText[10].isEmpty() ? QStringLiteral("Cancel") : UIText[10]);
}

void TfrmConfig::SetDefault()
{
    CBVocalMessages->setChecked(ConfVocalMsg == QLatin1String("1"));
    if (ConfDefaultCellWidth.trimmed().isEmpty()) {
        EditDefaultCellWidth->setText(QStringLiteral("90"));
        ConfDefaultCellWidth = QStringLiteral("90");
    }
    for (int i = 0; i < cCircleCount; ++i)
        Circles[size_t(i)]->setFill(Defaults[size_t(i)]->fill());
    cbSelectionFCBold->setChecked(cbSelectionBoldDefault->isChecked());
}

void TfrmConfig::ApplyConfigLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QString key = colon < 0 ? line : line.left(colon);
    const QString value = colon < 0 ? QString() : line.mid(colon + 1);
    if (key == QLatin1String("PRG_VER")) {
        ConfPrgVer = value;
    } else if (key == QLatin1String("PRG_VOCALMSG")) {
        ConfVocalMsg = value;
    } else if (key == QLatin1String("PRG_ACTIVELANGUAGE")) {
        UILanguage = value.toUpper();
    } else if (key == QLatin1String("PRG_DFCELLWIDTH")) {
        ConfDefaultCellWidth = value;
    } else if (key == QLatin1String("PRG_COLORSELEBL")) {
        cbSelectionFCBold->setChecked(value == QLatin1String("1"));
    } else if (key == QLatin1String("PRG_TOOLPANELOPEN")) {
        cbToolsPanelAlreadyOpen->setChecked(value == QLatin1String("1"));
    } else if (key == QLatin1String("PRG_SHOWTAG")) {
        cbShowTag->setChecked(value == QLatin1String("1"));
    } else if (key == QLatin1String("PRG_SHOWNEWPRJWIZ")) {
        cbShowNewPrjWiz->setChecked(value == QLatin1String("1"));
    } else if (key == QLatin1String("PRG_SHOWUPDATEWIZ")) {
        cbShowUpdateWiz->setChecked(value == QLatin1String("1"));
    } else if (key == QLatin1String("PRG_CHECKNEWVER")) {
        cbCheckNewVersion->setChecked(value == QLatin1String("1"));
    } else {
        for (int i = 0; i < cCircleCount; ++i) {
            if (key == QLatin1String(kCircles[i].key)) {
                quint32 argb = 0;
                if (ColorText::fromText(value, &argb))
                    Circles[size_t(i)]->setFill(argb);
                break;
            }
        }
    }
}

void TfrmConfig::OConfig()
{
    QCoreApplication::processEvents();
    QStringList lines;
    LineListFile::load(ConfFileName, lines);
    ResetVars();
    for (const QString &line : std::as_const(lines))
        ApplyConfigLine(line);
    const QString code = UILanguage.left(2).toUpper();
    if (code == QLatin1String("IT"))
        rbLanguageIta->setChecked(true);
    else if (code == QLatin1String("FR"))
        rbLanguageFra->setChecked(true);
    else
        rbLanguageEng->setChecked(true);
    if (QNMain)
        QNMain->SetTheLanguage();
    QCoreApplication::processEvents();
}

QStringList TfrmConfig::ConfigLines() const
{
    QStringList lines;
    lines << QStringLiteral("PRG_VER:") + PrgVersion << QStringLiteral("PRG_VOCALMSG:") + flag(CBVocalMessages)
          << QStringLiteral("PRG_ACTIVELANGUAGE:") + UILanguage.toUpper()
          << QStringLiteral("PRG_DFCELLWIDTH:") + EditDefaultCellWidth->text();
    for (CircleId c : kFileOrder)
        lines << QLatin1String(kCircles[c].key) + QLatin1Char(':') + ColorText::toText(Circles[size_t(c)]->fill());
    lines << QStringLiteral("PRG_COLORSELEBL:") + flag(cbSelectionFCBold)
          << QStringLiteral("PRG_TOOLPANELOPEN:") + flag(cbToolsPanelAlreadyOpen)
          << QStringLiteral("PRG_SHOWTAG:") + flag(cbShowTag) << QStringLiteral("PRG_SHOWNEWPRJWIZ:") + flag(cbShowNewPrjWiz)
          << QStringLiteral("PRG_SHOWUPDATEWIZ:") + flag(cbShowUpdateWiz)
          << QStringLiteral("PRG_CHECKNEWVER:") + flag(cbCheckNewVersion);
    return lines;
}

void TfrmConfig::SConfig(bool Verbose)
{
    ConfVocalMsg = CBVocalMessages->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    lbSystem->clear();
    const QStringList lines = ConfigLines();
    lbSystem->addItems(lines);
    if (LineListFile::save(ConfFileName, lines)) {
        if (Verbose)
            QNMessage(UIText[255], UIText[369], mkInfo, mfCancel);
    } else {
        QNMessage(UIText[255], UIText[370], mkInfo, mfCancel);
    }
}

void TfrmConfig::OHistory()
{
    // The recent-project list is read by the history code when it exists.
}

void TfrmConfig::ManageHistory(const QString &projectFile)
{
    // The recent-project list is kept by the history code when it exists.
    Q_UNUSED(projectFile);
}

void TfrmConfig::ColoreCelle(qint32 &ColSfondoCelle, qint32 &ColCarattereCelle, qint32 &ColSfondoCU,
                             qint32 &ColCarattereCU, qint32 &ColSfondoRagg, qint32 &ColCarattereRagg,
                             qint32 &ColCarattereImg, qint32 &ColRagSfondo, qint32 &ColRagCarattere,
                             qint32 &ColSelSfondo, qint32 &ColSelCarattere, bool &ColSelBold)
{
    auto v = [this](CircleId c) { return qint32(Circles[size_t(c)]->fill()); };
    ColSfondoCelle = v(cColoreCelle);
    ColCarattereCelle = v(cColoreCarattereCelle);
    ColSfondoCU = v(cColoreSfondoCU);
    ColCarattereCU = v(cColoreCarattereCU);
    ColSfondoRagg = v(cSC);
    ColCarattereRagg = v(cCC);
    ColCarattereImg = v(cImgCarattere);
    ColRagSfondo = v(cSR1);
    ColRagCarattere = v(cCR1);
    ColSelSfondo = v(cSelBG);
    ColSelCarattere = v(cSelFG);
    ColSelBold = cbSelectionFCBold->isChecked();
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    FormShowSnapshot();
    QDialog::showEvent(event);
}

void TfrmConfig::FormShowSnapshot()
{
    const QRadioButton *rbs[] = {rbLanguageEng, rbLanguageIta, rbLanguageFra, rbLanguageSpa,
                                 rbLanguageTed, rbLanguagePor, rbLanguageGre, rbLanguageRus};
    for (size_t i = 0; i < 8; ++i)
        m_snapshot.languages[i] = rbs[i]->isChecked();
    m_snapshot.toolsPanel = cbToolsPanelAlreadyOpen->isChecked();
    m_snapshot.showTag = cbShowTag->isChecked();
    m_snapshot.newPrjWiz = cbShowNewPrjWiz->isChecked();
    m_snapshot.updateWiz = cbShowUpdateWiz->isChecked();
    m_snapshot.vocal = CBVocalMessages->isChecked();
    m_snapshot.checkNewVersion = cbCheckNewVersion->isChecked();
    m_snapshot.defaultCellWidth = EditDefaultCellWidth->text();
}

void TfrmConfig::btnAnnullaClick()
{
    QRadioButton *rbs[] = {rbLanguageEng, rbLanguageIta, rbLanguageFra, rbLanguageSpa,
                           rbLanguageTed, rbLanguagePor, rbLanguageGre, rbLanguageRus};
    for (size_t i = 0; i < 8; ++i) {
        rbs[i]->setAutoExclusive(false);
        rbs[i]->setChecked(m_snapshot.languages[i]);
        rbs[i]->setAutoExclusive(true);
    }
    cbToolsPanelAlreadyOpen->setChecked(m_snapshot.toolsPanel);
    cbShowTag->setChecked(m_snapshot.showTag);
    cbShowNewPrjWiz->setChecked(m_snapshot.newPrjWiz);
    cbShowUpdateWiz->setChecked(m_snapshot.updateWiz);
    CBVocalMessages->setChecked(m_snapshot.vocal);
    cbCheckNewVersion->setChecked(m_snapshot.checkNewVersion);
    EditDefaultCellWidth->setText(m_snapshot.defaultCellWidth);
    reject();
}

void TfrmConfig::btnSalvaClick()
{
    const struct {
        QRadioButton *rb;
        const char *code;
    } codes[] = {{rbLanguageEng, "EN"}, {rbLanguageIta, "IT"}, {rbLanguageFra, "FR"}, {rbLanguageSpa, "SP"},
                 {rbLanguageTed, "DE"}, {rbLanguagePor, "PR"}, {rbLanguageGre, "GR"}, {rbLanguageRus, "RU"}};
    UILanguage = QStringLiteral("EN");
    for (const auto &c : codes) {
        if (c.rb->isChecked()) {
            UILanguage = QLatin1String(c.code);
            break;
        }
    }
    SConfig(false);
    if (QNMain) {
        QNMain->SetTheLanguage();
        QNMain->HTMLGeneralCoord->clear();
    }
    accept();
}
