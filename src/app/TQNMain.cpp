#include "TQNMain.h"

#include <algorithm>

#include "FileHandOver.h"
#include "PageTabs.h"
#include "ToolKey.h"
#include "Universal.h"
#include "SheetGrid.h"
#include "Workbook.h"
#include "SelectionString.h"
#include "ShownText.h"
#include "WidthShare.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

TQNMain *QNMain = nullptr;

TQNMain::TQNMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QNMain"));
    QNMain = this;
    BuildMenus();
    BuildToolBar();
    BuildSheetArea();
    BuildToolPanel();
    BuildEnginePanel();
    BuildStatusBar();

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("MainLayout"));
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(ToolBarMain);
    LayoutMain = new QWidget;
    LayoutMain->setObjectName(QStringLiteral("LayoutMain"));
    LayoutMain->installEventFilter(this);
    StatusBar1->installEventFilter(this);
    auto *h = new QHBoxLayout(LayoutMain);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(PanelBack);
    left->addWidget(PanelSheet, 3);
    left->addWidget(PanelEngine, 1);
    h->addLayout(left, 1);
    h->addWidget(Splitter3);
    h->addWidget(PanelKeys);
    AniIndicatorMain->setParent(LayoutMain);
    v->addWidget(LayoutMain, 1);
    v->addWidget(StatusBar1);
    setCentralWidget(central);

    TimerHint.setInterval(2000);
    TimerHint.setSingleShot(false);
    TimerReadDone.setInterval(200);
    TimerNewVersion.setInterval(1000);
    TimerNewVersion.setSingleShot(true);
    TimerUpgrade.setInterval(1000);
    // A file handed over at a moment it cannot be opened is tried again until it can.
    m_handOverTimer.setInterval(200);
    connect(&m_handOverTimer, &QTimer::timeout, this, &TQNMain::OpenWaitingHandOvers);
    ConnectShell();
    ConnectBridge();
    ConnectBridgeTools();
    ConnectImagePreview();
    ConnectSearch();
    ConnectUpdate();
    ConnectHistory();

    // Design geometry: a client area of 1144 by 755 at 0, 0.
    resize(1144, 755);
    move(0, 0);
}

TQNMain::~TQNMain()
{
    if (QNMain == this)
        QNMain = nullptr;
}

void TQNMain::SetTabItemVisible(QWidget *page, bool visible)
{
    if (!page)
        return;
    for (QWidget *p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto *pages = qobject_cast<PageTabs *>(p)) {
            if (const int position = pages->PagePosition(page); position >= 0) {
                pages->SetPageVisible(position, visible);
                return;
            }
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            const int index = tabs->indexOf(page);
            if (index >= 0) {
                tabs->setTabVisible(index, visible);
                return;
            }
        }
    }
}

void TQNMain::SetTabName(QTabWidget *tabs, int position, const QString &name)
{
    if (auto *pages = qobject_cast<PageTabs *>(tabs)) {
        pages->SetPageText(position, ShownText::Caption(name), name);
        return;
    }
    tabs->setTabText(position, ShownText::Caption(name));
    tabs->tabBar()->setTabData(position, name);
}

QString TQNMain::TabName(const QTabWidget *tabs, int position)
{
    if (const auto *pages = qobject_cast<const PageTabs *>(tabs)) {
        const QVariant name = pages->PageData(position);
        return name.isValid() ? name.toString() : pages->PageText(position);
    }
    const QVariant name = tabs->tabBar()->tabData(position);
    return name.isValid() ? name.toString() : tabs->tabText(position);
}

bool TQNMain::TabItemVisible(QWidget *page)
{
    if (!page)
        return false;
    for (QWidget *p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto *pages = qobject_cast<PageTabs *>(p)) {
            if (const int position = pages->PagePosition(page); position >= 0)
                return pages->IsPageVisible(position);
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                return tabs->isTabVisible(index);
        }
    }
    return false;
}

void TQNMain::PlaceRightAnchored()
{
    // Line2, LabelProgress, the update's Stop key and PBMain keep to the right edge of
    // the status bar, the tool-panel key to the right edge of the tool bar.
    const int w = StatusBar1->width();
    Line2->setGeometry(w - 230, 2, 6, 20);
    LabelProgress->setGeometry(w - 220, 3, 100, 18);
    // The editing mode to the left of Line2; the coordinates give way to it.
    LabelEditMode->setGeometry(w - 390, 3, 154, 18);
    PBMain->setGeometry(w - 115, 6, 105, 12);
    BtnUpdateStop->setGeometry(w - 180, 1, 60, 22);
    RctToolPanelShowHide->move(ToolBarMain->width() - RctToolPanelShowHide->width() - 6, 2);
    LayOutStatusLine();
}

void TQNMain::ShowStatusCoordinates(const CoordinateRuns &runs)
{
    m_coordRuns = runs;
    m_coordHtmlShown.clear();
    HTMLGeneralCoord->setText(CoordinateHtml(runs));
    LayOutStatusLine();
}

void TQNMain::LayOutStatusLine()
{
    const int w = StatusBar1->width();
    // From the left edge (after the activity indicator while it shows) to the
    // editing mode's notice, or to Line2 while the notice is hidden.
    const int left = AniIndicator1->isHidden() ? 8 : 8 + AniIndicator1->width() + 6;
    const int right = (LabelEditMode->isHidden() ? w - 230 : w - 390) - 6;
    constexpr int separator = 18; // Line1 with a gap either side
    constexpr int statusLeast = 190;
    // The coordinates line's HTML is ours while it holds the runs last shown; any
    // other text (the "-" of a closed project) is measured as it stands.
    const bool ours = !m_coordRuns.isEmpty()
        && (HTMLGeneralCoord->text() == m_coordHtmlShown || HTMLGeneralCoord->text() == CoordinateHtml(m_coordRuns));
    QFont bold = HTMLGeneralCoord->font();
    bold.setBold(true);
    const QFontMetrics plainMetrics(HTMLGeneralCoord->font());
    const QFontMetrics boldMetrics(bold);
    const RunMeasure measure = [&](QStringView text, bool isBold) {
        return (isBold ? boldMetrics : plainMetrics).horizontalAdvance(text.toString());
    };
    int coordNeeded = 0;
    if (ours) {
        for (const CoordinateRun &run : m_coordRuns)
            coordNeeded += measure(run.text, run.bold);
    } else {
        coordNeeded = HTMLGeneralCoord->sizeHint().width();
    }
    coordNeeded += 4;
    const int statusNeeded = LabelStatus->fontMetrics().horizontalAdvance(LabelStatus->text()) + 4;
    const std::vector<int> widths = ShareWidth(
        {{std::max(statusNeeded, statusLeast), statusLeast, true}, {separator, separator, false}, {coordNeeded, 0, true}},
        right - left, 2);
    LabelStatus->setGeometry(left, 3, widths[0], 18);
    Line1->setGeometry(left + widths[0] + 6, 2, 6, 20);
    HTMLGeneralCoord->setGeometry(left + widths[0] + separator, 3, std::max(widths[2], 0), 18);
    if (ours) {
        const CoordinateRuns fitted = FitCoordinateRuns(m_coordRuns, HTMLGeneralCoord->width() - 4, measure);
        m_coordHtmlShown = CoordinateHtml(fitted);
        HTMLGeneralCoord->setText(m_coordHtmlShown);
        // Cut for want of room: the whole line in the tool tip, as written.
        HTMLGeneralCoord->setToolTip(m_coordHtmlShown == CoordinateHtml(m_coordRuns)
                                         ? QString()
                                         : ShownText::ToolTip(CoordinatePlainText(m_coordRuns)));
    } else {
        HTMLGeneralCoord->setToolTip(QString());
    }
    FormResize();
}

void TQNMain::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TQNMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TQNMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A form shown before the main window was up comes to the front as it appears.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_frontForm)
        return;
    QWidget *form = m_frontForm;
    m_frontForm = nullptr;
    if (form->isVisible()) {
        form->raise();
        form->activateWindow();
    }
}

void TQNMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    LayoutMainResize();
}
