#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

#include <vector>

// The tab bar of a PageTabs: when the current tab changes, the tab after it is
// brought into view too where the bar has room for both, so the user sees where
// the next tab is.
class PageTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit PageTabBar(QWidget *parent = nullptr);

    // The part of the bar the tabs show in (the scroll arrows left out).
    QRect TabArea() const;
    // Whether tab index shows whole within TabArea.
    bool TabInView(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void KeepNextInView();
};

// A tab widget with a fixed list of pages, each shown or hidden by the program
// (the sheets of a workbook, the workbooks of a project). A hidden page keeps its
// place in the list, its name and its data. Hidden pages after the last shown one
// are kept out of the bar: the bar's scroll arrows then reach every shown tab
// (a bar ending in hidden tabs leaves its arrows disabled and scrolls the shown
// ones out of view). A page's position in the list is its tab's index in the bar
// whenever it is shown.
class PageTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageTabs(QWidget *parent = nullptr);

    PageTabBar *Bar() const { return m_bar; }

    // Appends a page, shown, with its tab text.
    int AddPage(QWidget *page, const QString &text);
    int PageCount() const { return int(m_pages.size()); }
    QWidget *Page(int position) const;
    int PagePosition(const QWidget *page) const;
    void SetPageVisible(int position, bool visible);
    bool IsPageVisible(int position) const;
    // The tab's text (shown as it is given) and the data kept with it.
    void SetPageText(int position, const QString &text, const QVariant &data = {});
    QString PageText(int position) const;
    // The tab's tool tip, kept while the tab is out of the bar.
    void SetPageToolTip(int position, const QString &tip);
    QString PageToolTip(int position) const;
    QVariant PageData(int position) const;

private:
    struct Entry
    {
        QWidget *page = nullptr;
        QString text;
        QVariant data;
        bool visible = true;
        QString tip;
    };
    // Puts into the bar every page up to the last shown one and takes out the rest.
    void Sync();

    PageTabBar *m_bar = nullptr;
    std::vector<Entry> m_pages;
};
