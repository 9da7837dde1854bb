#include "TfrmSearch.h"

#include "Language.h"
#include "NamedWidget.h"
#include "Vars.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

TfrmSearch *frmSearch = nullptr;

TfrmSearch::TfrmSearch(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setFixedSize(650, 564);
    auto *g = new QGridLayout(this);
    LabelTitle = named<QLabel>("LabelTitle", this);
    LabelTitle->setTextFormat(Qt::RichText);
    LabelFind = named<QLabel>("LabelFind", this);
    EditStringaRicerca = named<QLineEdit>("EditStringaRicerca", this);
    btnFindNext = named<QPushButton>("btnFindNext", this);
    cbCaseSensitive = named<QCheckBox>("cbCaseSensitive", this);
    cbRicercaEsatta = named<QCheckBox>("cbRicercaEsatta", this);
    rbGrigliaSelezionata = named<QRadioButton>("rbGrigliaSelezionata", this);
    rbGriglieDelFoglio = named<QRadioButton>("rbGriglieDelFoglio", this);
    rbTutteLeGriglie = named<QRadioButton>("rbTutteLeGriglie", this);
    rbGrigliaSelezionata->setChecked(true);
    SGResult = named<QTableWidget>("SGResult", this);
    SGResult->setColumnCount(7);
    SGResult->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Testo trovato"), QStringLiteral("File"),
                                         QStringLiteral("Foglio"), QStringLiteral("X"), QStringLiteral("Y"),
                                         QStringLiteral("Grid")});
    SGResult->verticalHeader()->hide();
    SGResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LRes = named<QLabel>("LRes", this);
    LRes->setTextFormat(Qt::RichText);
    btnUscita = named<QPushButton>("btnUscita", this);

    g->addWidget(LabelTitle, 0, 0, 1, 3);
    g->addWidget(LabelFind, 1, 0, 1, 3);
    g->addWidget(EditStringaRicerca, 2, 0, 1, 2);
    g->addWidget(btnFindNext, 2, 2);
    g->addWidget(cbCaseSensitive, 3, 0);
    g->addWidget(cbRicercaEsatta, 3, 1);
    g->addWidget(rbGrigliaSelezionata, 4, 0);
    g->addWidget(rbGriglieDelFoglio, 4, 1);
    g->addWidget(rbTutteLeGriglie, 4, 2);
    g->addWidget(SGResult, 5, 0, 1, 3);
    g->addWidget(LRes, 6, 0, 1, 2);
    g->addWidget(btnUscita, 6, 2);
    g->setRowStretch(5, 1);

    connect(btnUscita, &QPushButton::clicked, this, &TfrmSearch::btnUscitaClick);
    FormCreate();
    frmSearch = this;
}

TfrmSearch::~TfrmSearch()
{
    if (frmSearch == this)
        frmSearch = nullptr;
}

void TfrmSearch::FormCreate()
{
    setWindowTitle(PrgTitle);
    ApplyInterfaceLanguage();
}

void TfrmSearch::ApplyInterfaceLanguage()
{
    LabelTitle->setText(UIText[6]);
    LabelFind->setText(UIText[145]);
    btnFindNext->setText(UIText[30]);
    cbCaseSensitive->setText(UIText[149]);
    cbRicercaEsatta->setText(UIText[150]);
    rbGrigliaSelezionata->setText(UIText[133]);
    rbGriglieDelFoglio->setText(UIText[134]);
    rbTutteLeGriglie->setText(UIText[135]);
    SGResult->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Nr")));
    btnUscita->setText(UIText[23]);
}

void TfrmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSearch::FormShow()
{
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    LRes->clear();
}

void TfrmSearch::btnUscitaClick()
{
    close();
}
