// The recent-project list: the ten items of the main window's "Open recent" menu are
// the list, and "History.cfg" keeps it between runs.
#include "TfrmConfig.h"

#include "HistoryList.h"
#include "ProgramText.h"
#include "Universal.h"
#include "Vars.h"
#include "app/TQNMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>

HistoryList TfrmConfig::HistoryFromMenu() const
{
    HistoryList list;
    for (int k = 1; k <= HistoryList::MaxItems; ++k) {
        const QAction *item = QNMain->mnuHistFile[size_t(k)];
        list.items[size_t(k - 1)] = { item->data().toString(), item->isVisible() };
    }
    return list;
}

void TfrmConfig::HistoryToMenu(const HistoryList &list)
{
    for (int k = 1; k <= HistoryList::MaxItems; ++k) {
        QAction *item = QNMain->mnuHistFile[size_t(k)];
        const HistoryList::Item &entry = list.items[size_t(k - 1)];
        // The item carries the path as it was opened; its caption shows it as it stands.
        item->setData(entry.path);
        item->setText(PlainCaption(entry.path));
        item->setVisible(entry.shown);
    }
}

void TfrmConfig::OHistory()
{
    QCoreApplication::processEvents();
    if (!QNMain || !QFileInfo::exists(HistoryFileName))
        return;
    HistoryList list;
    QString error;
    if (!HistoryList::read(HistoryFileName, &list, &error)) {
        // The list starts empty; start-up goes on.
        ShowFileError(error + QStringLiteral(". ") + ProgramText(ProgramTextId::DefaultsInstead));
        return;
    }
    lbSystem->clear();
    lbSystem->addItems(list.lines());
    HistoryToMenu(list);
    if (list.separatorShown())
        QNMain->mnuHistoryLine->setVisible(true);
    QCoreApplication::processEvents();
}

void TfrmConfig::SHistory()
{
    if (!QNMain)
        return;
    const HistoryList list = HistoryFromMenu();
    lbSystem->clear();
    lbSystem->addItems(list.lines());
    if (list.separatorShown())
        QNMain->mnuHistoryLine->setVisible(true);
    // Written to a temporary file and renamed: a failed save leaves the old file.
    QString error;
    if (!list.write(HistoryFileName, &error))
        ShowFileError(error);
}

void TfrmConfig::ManageHistory(const QString &Item)
{
    if (!QNMain)
        return;
    HistoryList list = HistoryFromMenu();
    if (!list.manage(Item))
        return;
    HistoryToMenu(list);
    SHistory();
}

void TfrmConfig::ClearHistory()
{
    if (!QNMain)
        return;
    HistoryToMenu(HistoryList());
    QNMain->mnuHistoryLine->setVisible(false);
    SHistory();
}
