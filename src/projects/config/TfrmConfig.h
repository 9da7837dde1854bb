#pragma once

#include <QDialog>

#include <array>

class ColorCircle;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The preferences window. The rest of the program reads its controls directly.
class TfrmConfig : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfig(QWidget *parent = nullptr);
    ~TfrmConfig() override;

    void SetDefault();
    void OConfig();
    void SConfig(bool Verbose);
    void OHistory();
    void ManageHistory(const QString &projectFile);
    void ApplyInterfaceLanguage();
    void ColoreCelle(qint32 &ColSfondoCelle, qint32 &ColCarattereCelle, qint32 &ColSfondoCU, qint32 &ColCarattereCU,
                     qint32 &ColSfondoRagg, qint32 &ColCarattereRagg, qint32 &ColCarattereImg, qint32 &ColRagSfondo,
                     qint32 &ColRagCarattere, qint32 &ColSelSfondo, qint32 &ColSelCarattere, bool &ColSelBold);

    // Applies one "Conf.cfg" line to the controls and globals (unknown keys pass).
    void ApplyConfigLine(const QString &line);
    QStringList ConfigLines() const;

    QLabel *LabelTitle = nullptr;
    QTabWidget *TCConfig = nullptr;
    QWidget *TIPrincipale = nullptr;
    QWidget *TIAspetto = nullptr;
    QWidget *TIDefault = nullptr;
    QWidget *TIInfo = nullptr;
    QRadioButton *rbLanguageEng = nullptr;
    QRadioButton *rbLanguageIta = nullptr;
    QRadioButton *rbLanguageFra = nullptr;
    QRadioButton *rbLanguageSpa = nullptr;
    QRadioButton *rbLanguageTed = nullptr;
    QRadioButton *rbLanguagePor = nullptr;
    QRadioButton *rbLanguageGre = nullptr;
    QRadioButton *rbLanguageRus = nullptr;
    QCheckBox *CBVocalMessages = nullptr;
    QLabel *LabelColWidthDefault = nullptr;
    QLineEdit *EditDefaultCellWidth = nullptr;
    QCheckBox *cbToolsPanelAlreadyOpen = nullptr;
    QCheckBox *cbShowTag = nullptr;
    QCheckBox *cbShowNewPrjWiz = nullptr;
    QCheckBox *cbShowUpdateWiz = nullptr;
    QCheckBox *cbCheckNewVersion = nullptr;
    QLabel *LabelLanguage = nullptr;
    QLabel *LabelInterfaceSet = nullptr;
    QLabel *LabelSuggestion = nullptr;
    QLabel *LabelAggiornamenti = nullptr;
    QCheckBox *cbSelectionFCBold = nullptr;
    QCheckBox *cbSelectionBoldDefault = nullptr;
    QPushButton *btnSalva = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QListWidget *lbSystem = nullptr;
    QListWidget *ListBoxSkin = nullptr;

    // The thirteen colour circles, each with its twin holding the default colour.
    enum CircleId {
        cBoxFill,
        cBoxStroke,
        cColoreCelle,
        cColoreCarattereCelle,
        cColoreSfondoCU,
        cColoreCarattereCU,
        cSC,
        cCC,
        cImgCarattere,
        cSR1,
        cCR1,
        cSelBG,
        cSelFG,
        cCircleCount
    };
    std::array<ColorCircle *, cCircleCount> Circles{};
    std::array<ColorCircle *, cCircleCount> Defaults{};
    ColorCircle *CircleBoxFill = nullptr;
    ColorCircle *CircleBoxStroke = nullptr;

private:
    void btnSalvaClick();
    void btnAnnullaClick();
    void FormShowSnapshot();

    struct Snapshot
    {
        std::array<bool, 8> languages{};
        bool toolsPanel = false, showTag = false, newPrjWiz = false, updateWiz = false, checkNewVersion = false,
             vocal = false;
        QString defaultCellWidth;
    } m_snapshot;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfrmConfig *frmConfig;
