#pragma once

// Drives the project form's data-file list and the database selection dialog through
// their widgets, as a user does.

#include "TestHooks.h"
#include "TfrmProject.h"
#include "TfrmProjectSelect.h"
#include "WhenShown.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

// Chooses the entry of a list by its text.
inline void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// A double-click on the entry of the field list, as the user marks an image field.
inline void doubleClickField(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    const QPoint at = list->visualItemRect(found.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// A double-click on a row of the data-file list.
inline void doubleClickRow(QTableWidget *table, int row)
{
    const QPoint at = table->visualRect(table->model()->index(row, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
}

// The rows of the data-file list, their six columns joined by "|".
inline QStringList rowTexts(const TfrmProject &form)
{
    QStringList rows;
    for (const DataFileRow &row : form.dataFileRows())
        rows.append(QStringList(row.begin(), row.end()).join(QLatin1Char('|')));
    return rows;
}

// Adds a row through the dialog: browses to the workbook, chooses the sheet, the
// unique-code and grouping fields (none when empty), marks the image fields and
// confirms. The list then holds one row more.
inline void addRowThroughDialog(TfrmProject &form, const QString &path, const QString &sheet, const QString &code,
    const QString &group, const QStringList &images)
{
    WhenShown::run(QStringLiteral("frmProjectSelect"), [=](QWidget *w) {
        auto *d = static_cast<TfrmProjectSelect *>(w);
        TestHooks::queueFileName(path);
        d->btnSfogliaSheet->click();
        choose(d->cbFoglioAttivo, sheet);
        choose(d->cbCampoCodiceUnivoco, code);
        if (!group.isEmpty())
            choose(d->cbRaggruppamento, group);
        for (const QString &image : images)
            doubleClickField(d->ListBoxField, image);
        QVERIFY(d->btnSalva->isEnabled());
        d->btnSalva->click();
    });
    const int rows = form.SGFileDati->rowCount();
    form.btnAggiungiDatabase->click();
    QCOMPARE(form.SGFileDati->rowCount(), rows + 1);
}
