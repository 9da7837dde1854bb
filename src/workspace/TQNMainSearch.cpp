// The lower panel of the main window: its three tabs and their View menu items,
// the search over the grids, and the clicks that bring a listed cell into view.
#include "TQNMain.h"

#include "CellSearch.h"
#include "Language.h"
#include "LocatedMessage.h"
#include "MessageList.h"
#include "QNMessage.h"
#include "ResultList.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "ShownText.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

namespace {

// Cells scanned between two chances for the window to paint.
constexpr qint64 ScanChunkCells = 1 << 18;

} // namespace

void TQNMain::ConnectSearch()
{
    connect(mnuVisRicerca, &QAction::triggered, this, &TQNMain::Action_Trova);
    connect(mnuVisRisultati, &QAction::triggered, this, &TQNMain::Action_VisualizzaRisultati);
    connect(mnuVisMessaggi, &QAction::triggered, this, &TQNMain::Action_VisualizzaMessaggi);
    connect(btnFindNext, &QPushButton::clicked, this, &TQNMain::Action_TrovaSuccessivo);
    connect(EditStringaRicerca, &QLineEdit::returnPressed, this, &TQNMain::Action_TrovaSuccessivo);
    for (QPushButton *close : {btnChiudi, btnChiudi2, btnChiudi3})
        connect(close, &QPushButton::clicked, this, &TQNMain::btnChiudiClick);
    connect(TabControlEngine, &QTabWidget::currentChanged, this, &TQNMain::TabControlEngineChange);
    connect(SGResult, &ResultList::CellClick, this, &TQNMain::Action_MostraRisultato);
    connect(SGRisultati, &ResultList::CellClick, this, &TQNMain::SGRisultatiCellClick);
    connect(ListBoxMessaggi, &QAbstractItemView::clicked, this, [this] { Action_ShowTheCell(); });
    connect(ListBoxMessaggi, &QAbstractItemView::activated, this, [this] { Action_ShowTheCell(); });
    // However the panel is hidden or shown (its close keys, a command, the close of a
    // project), the View menu says what its items will do.
    PanelEngine->installEventFilter(this);
}

void TQNMain::PanelEngineShownOrHidden(bool shown)
{
    if (shown)
        TabControlEngineChange();
    else
        SetEngineMenuTexts(nullptr);
}

// ---- the three tabs -----------------------------------------------------------------

void TQNMain::SetEngineMenuTexts(QWidget *activeTab)
{
    const struct {
        QWidget *tab;
        QAction *item;
        int show;
        int hide;
    } items[] = {{TabItemRicerca, mnuVisRicerca, 208, 209},
                 {TabItemRisultati, mnuVisRisultati, 210, 211},
                 {TabItemMessaggi, mnuVisMessaggi, 212, 213}};
    for (const auto &i : items)
        i.item->setText(UIText[size_t(i.tab == activeTab ? i.hide : i.show)]);
}

void TQNMain::ToggleEngineTab(QWidget *tab)
{
    if (!PanelEngine->isHidden() && TabControlEngine->currentWidget() == tab) {
        PanelEngine->hide();
        SetEngineMenuTexts(nullptr);
        return;
    }
    TabControlEngine->setCurrentWidget(tab);
    PanelEngine->show();
    SetEngineMenuTexts(tab);
    if (tab == TabItemRicerca) {
        SGResult->clear();
        EditStringaRicerca->setFocus();
    }
}

void TQNMain::Action_Trova()
{
    ToggleEngineTab(TabItemRicerca);
}

void TQNMain::Action_VisualizzaRisultati()
{
    ToggleEngineTab(TabItemRisultati);
}

void TQNMain::Action_VisualizzaMessaggi()
{
    ToggleEngineTab(TabItemMessaggi);
}

void TQNMain::TabControlEngineChange()
{
    QWidget *tab = TabControlEngine->currentWidget();
    if (tab == TabItemRicerca || tab == TabItemRisultati || tab == TabItemMessaggi)
        SetEngineMenuTexts(tab);
}

void TQNMain::ClearEngineLists()
{
    SGResult->clear();
    SGRisultati->clear();
    ListBoxMessaggi->clear();
    LabelSearchStatus->clear();
    LabelMessagesStatus->clear();
}

void TQNMain::btnChiudiClick()
{
    PanelEngine->hide();
}

// ---- the search ---------------------------------------------------------------------

void TQNMain::Action_TrovaSuccessivo()
{
    // The search lets the window take input between grids and between pieces of a
    // large grid: a Find pressed meanwhile is ignored.
    if (m_searching)
        return;
    const QString text = EditStringaRicerca->text();
    if (text.isEmpty())
        return;
    m_searching = true;
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_searching};

    LabelStatus->clear();
    SGResult->clear();
    LabelFind->setText(UIText[145]);
    const CellMatcher matcher(text, {cbCaseSensitive->isChecked(), cbRicercaEsatta->isChecked()});
    const SearchScope scope = rbGrigliaSelezionata->isChecked() ? SearchScope::ActiveSheet
                              : rbGriglieDelFoglio->isChecked() ? SearchScope::ActiveWorkbook
                                                                 : SearchScope::AllWorkbooks;
    std::vector<SearchSlot> table;
    table.reserve(1024);
    for (int e = 1; e <= 1024; ++e)
        table.push_back({SlotInfo[size_t(e)].Grid, SlotInfo[size_t(e)].Slot});
    const std::vector<int> grids = ScopeGrids(scope, table, RitornaGriglia(General_ActiveDBFileIndex, General_ActiveSheet),
                                              General_ActiveDBFileIndex);

    // Each grid is scanned in its text store, its title row included; the window
    // paints between grids and between pieces of a large grid. A grid where hits
    // were found is brought to the front with its selection on its last hit; one
    // without hits is left where it is.
    std::vector<SearchHit> hits;
    for (const int g : grids) {
        QCoreApplication::processEvents();
        const QString sheet = RitornaSheetName(g);
        const QString file = QFileInfo(RitornaDBFileName(g)).fileName();
        // The grid is looked up again after each pause: the user may have closed
        // the project or edited a cell meanwhile.
        SearchHit last{-1, -1};
        for (int row = 0;;) {
            const SheetGrid *G = Grid(g);
            if (!G || row >= G->Texts().rowCount())
                break;
            const SheetTexts &texts = G->Texts();
            const int chunk = int(std::max<qint64>(1, ScanChunkCells / std::max(1, texts.columnCount())));
            hits.clear();
            ScanSheet(texts, matcher, row, row + chunk, hits);
            SGResult->Model()->appendHits(texts, hits.data(), hits.size(), sheet, file, g);
            if (!hits.empty())
                last = hits.back();
            row += chunk;
            KeepResponsive();
        }
        if (last.row >= 0 && Grid(g)) {
            if (scope != SearchScope::ActiveSheet)
                GridActive(g);
            if (SheetGrid *G = Grid(g)) {
                G->setFocus();
                SelectTheCell(last.col, last.row);
            }
        }
        xRicerca = 0;
        yRicerca = 0;
    }

    const int found = SGResult->rowCount();
    LabelStatus->setText(QString::number(found) + QLatin1Char(' ') + UIText[161]);
    if (found > 0) {
        SGResult->SelectRow(0);
        Action_MostraRisultato(0);
    } else {
        SGResult->Model()->appendNotice(UIText[413]);
    }
}

// ---- showing a listed cell ----------------------------------------------------------

void TQNMain::ShowGridCell(int g, int col, int row)
{
    // A row of an earlier project may name a grid that is gone.
    if (!EntryOfGrid(g) || !Grid(g))
        return;
    GridActive(g);
    if (SheetGrid *G = Grid(g))
        G->setFocus();
    SelectTheCell(col, row);
}

void TQNMain::Action_MostraRisultato(int Row)
{
    if (SGResult->text(0, 0).isEmpty())
        return;
    if (const auto r = SGResult->Model()->resultAt(Row))
        ShowGridCell(r->grid, r->x - 1, r->y - 1);
}

void TQNMain::SGRisultatiCellClick(int Row)
{
    if (SGRisultati->text(Row, ResultListModel::ColGrid).isEmpty())
        return;
    if (const auto r = SGRisultati->Model()->resultAt(Row))
        ShowGridCell(r->grid, r->x - 1, r->y - 1);
}

void TQNMain::Action_ShowTheCell()
{
    if (ListBoxMessaggi->count() == 0)
        return;
    const LocatedCell cell = ReadLocatedLine(ListBoxMessaggi->text(ListBoxMessaggi->currentRow()));
    switch (cell.kind) {
    case LocatedCell::Kind::NotLocated:
        return;
    case LocatedCell::Kind::BadNumber:
        QNMessage(UIText[250], ShownText::Html(cell.error), mkError, mfCancel);
        return;
    case LocatedCell::Kind::Located:
        ShowGridCell(cell.grid, cell.col, cell.row);
        return;
    }
}
