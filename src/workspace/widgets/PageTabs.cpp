#include "PageTabs.h"

#include <QSignalBlocker>
#include <QToolButton>

PageTabBar::PageTabBar(QWidget *parent)
    : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, &PageTabBar::KeepNextInView);
}

QRect PageTabBar::TabArea() const
{
    QRect area = rect();
    // The scroll arrows sit at the right end while the tabs do not all fit.
    for (const QToolButton *arrow : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (arrow->isVisibleTo(this) && arrow->x() < area.right())
            area.setRight(arrow->x() - 1);
    }
    return area;
}

bool PageTabBar::TabInView(int index) const
{
    if (index < 0 || index >= count() || !isTabVisible(index))
        return false;
    const QRect tab = tabRect(index);
    const QRect area = TabArea();
    return tab.left() >= area.left() && tab.right() <= area.right();
}

void PageTabBar::resizeEvent(QResizeEvent *event)
{
    QTabBar::resizeEvent(event);
    KeepNextInView();
}

void PageTabBar::showEvent(QShowEvent *event)
{
    QTabBar::showEvent(event);
    KeepNextInView();
}

void PageTabBar::KeepNextInView()
{
    const int current = currentIndex();
    if (current < 0 || !isVisible())
        return;
    int next = current + 1;
    while (next < count() && !isTabVisible(next))
        ++next;
    if (next >= count() || TabInView(next))
        return;
    // Both fit only when the bar is wide enough for the two tabs side by side.
    if (tabRect(next).right() - tabRect(current).left() >= TabArea().width())
        return;
    // The bar scrolls just far enough to show the tab it makes current; making the
    // next tab current for a moment, unseen, scrolls it into view, and the current
    // tab, still in view, does not move the bar back.
    const QSignalBlocker quiet(this);
    setCurrentIndex(next);
    setCurrentIndex(current);
}

PageTabs::PageTabs(QWidget *parent)
    : QTabWidget(parent)
    , m_bar(new PageTabBar)
{
    setTabBar(m_bar);
}

int PageTabs::AddPage(QWidget *page, const QString &text)
{
    m_pages.push_back({page, text, {}, true, {}});
    Sync();
    return int(m_pages.size()) - 1;
}

QWidget *PageTabs::Page(int position) const
{
    return position >= 0 && position < PageCount() ? m_pages[size_t(position)].page : nullptr;
}

int PageTabs::PagePosition(const QWidget *page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].page == page)
            return int(i);
    }
    return -1;
}

void PageTabs::SetPageVisible(int position, bool visible)
{
    if (position < 0 || position >= PageCount() || m_pages[size_t(position)].visible == visible)
        return;
    m_pages[size_t(position)].visible = visible;
    Sync();
}

bool PageTabs::IsPageVisible(int position) const
{
    return position >= 0 && position < PageCount() && m_pages[size_t(position)].visible;
}

void PageTabs::SetPageText(int position, const QString &text, const QVariant &data)
{
    if (position < 0 || position >= PageCount())
        return;
    Entry &e = m_pages[size_t(position)];
    e.text = text;
    e.data = data;
    if (position < count()) {
        setTabText(position, text);
        m_bar->setTabData(position, data);
    }
}

QString PageTabs::PageText(int position) const
{
    return position >= 0 && position < PageCount() ? m_pages[size_t(position)].text : QString();
}

void PageTabs::SetPageToolTip(int position, const QString &tip)
{
    if (position < 0 || position >= PageCount())
        return;
    m_pages[size_t(position)].tip = tip;
    if (position < count())
        setTabToolTip(position, tip);
}

QString PageTabs::PageToolTip(int position) const
{
    return position >= 0 && position < PageCount() ? m_pages[size_t(position)].tip : QString();
}

QVariant PageTabs::PageData(int position) const
{
    return position >= 0 && position < PageCount() ? m_pages[size_t(position)].data : QVariant();
}

void PageTabs::Sync()
{
    int end = 0; // one past the last shown page
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].visible)
            end = int(i) + 1;
    }
    // Out of the bar: the pages after the last shown one.
    while (count() > end)
        removeTab(count() - 1);
    // Into it, in their places: those up to it.
    while (count() < end) {
        const int position = count();
        const Entry &e = m_pages[size_t(position)];
        insertTab(position, e.page, e.text);
        m_bar->setTabData(position, e.data);
        setTabToolTip(position, e.tip);
    }
    for (int i = 0; i < end; ++i) {
        if (isTabVisible(i) != m_pages[size_t(i)].visible)
            setTabVisible(i, m_pages[size_t(i)].visible);
    }
}
