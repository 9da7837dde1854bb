/*
 * Qt Test cases for SheetGrid, a table view whose grid row 0 is shown as the horizontal header
 * while every other grid row is the model row one lower. Each test builds a grid through
 * shownGrid, which loads a sheet whose cells read "c<col>r<row>" and attaches a
 * QAbstractItemModelTester. It then drives the grid with simulated mouse, key, input-method, drag
 * and clipboard events or with direct calls, and checks cells, selection, signals and painted
 * pixels. Grid calls take the column first (Cells(c, r)), while SheetTexts takes the row first
 * (setText(r, c), textString(r, c)). Data-driven tests pair a _data function that fills QTest
 * columns with a body that reads them through QFETCH.
 */
#include "tst_sheetgrid.h"

#include "ProgramText.h"
#include "SheetGrid.h"
#include "SheetHeader.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Registers GridCellRange with the meta-type system so it can be a QTest data column and pass
// through QFETCH, which stores values in a QVariant.
Q_DECLARE_METATYPE(GridCellRange)

namespace {

// rows x columns cells reading "c<col>r<row>"; row 0 holds the titles.
SheetTexts sheet(int rows, int columns)
{
    // SheetTexts takes the row before the column, the reverse of SheetGrid's Cells(col, row); for
    // example sheet(3, 2) fills rows 0..2 of columns 0..1, and the cell at column 1, row 2 reads
    // "c1r2".
    SheetTexts texts(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            texts.setText(r, c, QStringLiteral("c%1r%2").arg(c).arg(r));
    return texts;
}

// Builds a 640 by 400 grid, loads a generated sheet and shows it, then waits until the window is
// exposed, because clicks, visualRect and grab all need a laid-out, painted widget; the caller
// owns the returned grid.
std::unique_ptr<SheetGrid> shownGrid(int rows, int columns)
{
    auto grid = std::make_unique<SheetGrid>();
    // The tester checks the model's consistency after each change made during the test and fails
    // the running test through QtTest when a rule is broken; its parent is the grid, so it is
    // deleted with it.
    new QAbstractItemModelTester(
        grid->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest, grid.get());
    grid->resize(640, 400);
    grid->LoadTexts(sheet(rows, columns));
    grid->show();
    // A failed expose only warns, so in that case it is a later geometry or pixel check that
    // fails.
    if (!QTest::qWaitForWindowExposed(grid.get()))
        qWarning("grid window not exposed");
    return grid;
}

QPoint cellCenter(const SheetGrid &grid, int col, int row)
{
    // visualRect works in viewport coordinates, so the point is meant for events sent to
    // grid.viewport(); cellIndex takes grid coordinates, column first.
    return grid.visualRect(grid.Model()->cellIndex(col, row)).center();
}

QPoint titleCenter(const SheetGrid &grid, int col)
{
    const QHeaderView *header = grid.horizontalHeader();
    // sectionViewportPosition already subtracts the horizontal scroll offset, so the point stays
    // on the title after scrolling; it is in header-viewport coordinates.
    return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
}

QLineEdit *openEditor(const SheetGrid &grid)
{
    // Only a visible QLineEdit counts, because a closed editor can stay a child of the viewport
    // until its deferred deletion; nullptr means no edit is open.
    for (QLineEdit *editor : grid.viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Records the selection events of a grid in the order they come.
QStringList *recordEvents(SheetGrid &grid)
{
    // The list is freed when the grid emits destroyed, so the returned pointer is valid for the
    // grid's lifetime and the caller never deletes it.
    auto *events = new QStringList;
    QObject::connect(&grid, &QObject::destroyed, &grid, [events] { delete events; });
    QObject::connect(&grid, &SheetGrid::OnSelectCell, &grid,
        [events](int c, int r) { events->append(QStringLiteral("select %1,%2").arg(c).arg(r)); });
    QObject::connect(&grid, &SheetGrid::OnSelectedCell, &grid,
        [events](int c, int r) { events->append(QStringLiteral("selected %1,%2").arg(c).arg(r)); });
    return events;
}

} // namespace

void TestSheetGrid::init()
{
    // Each test starts from an empty system clipboard, so a paste never picks up text a previous
    // test left there.
    QApplication::clipboard()->clear();
}

void TestSheetGrid::titlesStayInView()
{
    // 500 grid rows give 499 model rows, far more than 400 pixels show, so the view has to scroll.
    auto grid = shownGrid(500, 12);
    QHeaderView *header = grid->horizontalHeader();
    QVERIFY(header->isVisible());
    QVERIFY(!grid->verticalHeader()->isVisible());
    // Header titles come from grid row 0: column 3's title is the sheet's "c3r0".
    QCOMPARE(grid->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("c3r0"));
    // Recorded before scrolling, to prove the header does not move with the rows.
    const int headerTop = header->geometry().top();
    grid->scrollToBottom();
    QApplication::processEvents();
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    // The last grid row is in view, and the titles are still above the rows.
    QCOMPARE(grid->indexAt(QPoint(5, grid->viewport()->height() - 5)).row() + 1, 499);
    QVERIFY(header->isVisible());
    QCOMPARE(header->geometry().top(), headerTop);
    // The header ends above the viewport's top, so it covers no data row.
    QVERIFY(header->geometry().bottom() < grid->viewport()->geometry().top());
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), SheetGrid::DefaultRowHeight);
}

void TestSheetGrid::longTitlesAreCutAtTheEnd()
{
    auto grid = shownGrid(5, 3);
    grid->SetCells(1, 0, QStringLiteral("Sorgente luminosa"));
    auto *header = qobject_cast<SheetHeader *>(grid->horizontalHeader());
    QVERIFY(header);
    // At 400 pixels the whole title fits, so shownTitle returns it unchanged.
    grid->SetColumnWidths(1, 400);
    QCOMPARE(header->shownTitle(1), QStringLiteral("Sorgente luminosa"));
    grid->SetColumnWidths(1, 60);
    // Bold text is wider, so both weights are checked at 60 pixels; each must keep the start of
    // the title and end with a horizontal ellipsis (U+2026).
    for (bool bold : {false, true}) {
        const QString shown = header->shownTitle(1, bold);
        QVERIFY2(shown.startsWith(QStringLiteral("Sor")) && shown.endsWith(QChar(0x2026)), qPrintable(shown));
    }
}

void TestSheetGrid::clickSelectsACell()
{
    auto grid = shownGrid(20, 6);
    // Recording starts after loading, so only the click's events appear.
    QStringList *events = recordEvents(*grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(*grid, 2, 4));
    // FocusedCell and Selection use grid coordinates, column first; clicking column 2, grid row 4
    // selects it as a one-cell range.
    QCOMPARE(grid->FocusedCell(), (GridCell { 2, 4 }));
    QCOMPARE(grid->Selection(), (GridCellRange { 2, 4, 2, 4 }));
    QCOMPARE(grid->Cells(2, 4), QStringLiteral("c2r4"));
    // OnSelectCell comes before OnSelectedCell, and each comes once for the click.
    QCOMPARE(*events, (QStringList { QStringLiteral("select 2,4"), QStringLiteral("selected 2,4") }));
}

void TestSheetGrid::shiftClickSelectsARange()
{
    auto grid = shownGrid(20, 6);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(*grid, 3, 5));
    // Recording starts after the first click, which sets the anchor at column 3, row 5, so only
    // the shift-click's events are counted.
    QStringList *events = recordEvents(*grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCenter(*grid, 1, 2));
    // The range is stored with the smaller bounds first: anchor (3,5) and click (1,2) give
    // {1,2,3,5}, while the focus follows the clicked cell.
    QCOMPARE(grid->Selection(), (GridCellRange { 1, 2, 3, 5 }));
    QCOMPARE(grid->FocusedCell(), (GridCell { 1, 2 }));
    QCOMPARE(*events, (QStringList { QStringLiteral("select 1,2"), QStringLiteral("selected 1,2") }));
}

void TestSheetGrid::titleClickSelectsTheColumn()
{
    auto grid = shownGrid(30, 6);
    // Clicked in header-viewport coordinates, on the middle of column 2's title.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCenter(*grid, 2));
    // A title click selects the column from grid row 1 to the last row, 29 in a 30-row grid; the
    // titles row is not part of the range.
    QCOMPARE(grid->Selection(), (GridCellRange { 2, 1, 2, 29 }));
    QCOMPARE(grid->FocusedCell().Col, 2);
}

void TestSheetGrid::programmaticSelection_data()
{
    QTest::addColumn<GridCellRange>("asked");
    QTest::addColumn<GridCellRange>("expected");
    QTest::addColumn<int>("viewRows"); // selected rows of the view (grid rows 1 on)
    // Ranges read {StartCol, StartRow, EndCol, EndRow} in grid coordinates; the grid below has 10
    // rows and 6 columns, so valid columns are 0..5 and rows 0..9.
    QTest::newRow("rectangle") << GridCellRange { 1, 2, 3, 5 } << GridCellRange { 1, 2, 3, 5 } << 4;
    // Reversed bounds are put in order: {3,5,1,2} becomes {1,2,3,5}, grid rows 2..5, four view
    // rows.
    QTest::newRow("bounds reversed") << GridCellRange { 3, 5, 1, 2 } << GridCellRange { 1, 2, 3, 5 } << 4;
    // Grid rows 0..3 are selected, but row 0 is the header, so only grid rows 1..3 count: three
    // view rows.
    QTest::newRow("with the titles") << GridCellRange { 0, 0, 1, 3 } << GridCellRange { 0, 0, 1, 3 } << 3;
    // A title alone is kept as the selection yet selects no model index.
    QTest::newRow("a title alone") << GridCellRange { 2, 0, 2, 0 } << GridCellRange { 2, 0, 2, 0 } << 0;
    // The end row 100 is clamped to 9, the last of 10 rows; grid rows 1..9 are 9 view rows.
    QTest::newRow("first 100 rows of a short column")
        << GridCellRange { 4, 1, 4, 100 } << GridCellRange { 4, 1, 4, 9 } << 9;
    // Columns past 5 are clamped to 5, and rows 8..9 give 2 view rows.
    QTest::newRow("past the last column")
        << GridCellRange { 4, 8, 9, 9 } << GridCellRange { 4, 8, 5, 9 } << 2;
    // A start column of 7 lies past the 6 columns, so the result is the empty range with no view
    // row.
    QTest::newRow("outside the grid") << GridCellRange { 7, 1, 8, 2 } << GridCellRange {} << 0;
}

void TestSheetGrid::programmaticSelection()
{
    QFETCH(GridCellRange, asked);
    QFETCH(GridCellRange, expected);
    QFETCH(int, viewRows);
    auto grid = shownGrid(10, 6);
    // The spy is made after loading, so only this test's SelectCells calls are counted.
    QSignalSpy selected(grid.get(), &SheetGrid::OnSelectedCell);
    grid->SelectCells(asked);
    QCOMPARE(grid->Selection(), expected);
    // Each row expects exactly one OnSelectedCell, the row whose range clamps to empty included.
    QCOMPARE(selected.count(), 1);
    // Counting distinct model rows among selectedIndexes keeps the check apart from how many
    // columns each row adds.
    const QModelIndexList indexes = grid->selectionModel()->selectedIndexes();
    QSet<int> rows;
    for (const QModelIndex &index : indexes)
        rows.insert(index.row());
    QCOMPARE(int(rows.size()), viewRows);
    grid->SelectCells(asked);
    QCOMPARE(selected.count(), 1); // nothing changed the second time
}

void TestSheetGrid::titleSelectionShowsInTheHeader()
{
    auto grid = shownGrid(10, 6);
    QHeaderView *header = grid->horizontalHeader();
    // A cell in column 4 is selected first, so column 1's title shows no selection in the
    // reference image.
    grid->SelectCell(4, 3);
    QVERIFY(!grid->TitleSelected(1));
    // grab renders the header into a pixmap, so the comparisons check what is painted, not only
    // the state.
    const QImage none = header->grab().toImage();
    grid->SelectCell(1, 2);
    const QImage byData = header->grab().toImage();
    // Selecting a data cell in column 1 changes how the header is painted.
    QVERIFY(byData != none);
    grid->SelectCell(1, 0);
    QVERIFY(grid->TitleSelected(1));
    QVERIFY(!grid->TitleSelected(0));
    QCOMPARE(grid->FocusedCell(), (GridCell { 1, 0 }));
    QCOMPARE(grid->Selection(), (GridCellRange { 1, 0, 1, 0 }));
    // The title is grid row 0, which has no model row, so the view's selection model stays empty
    // while Selection still reports the title.
    QVERIFY(grid->selectionModel()->selectedIndexes().isEmpty());
    // The title alone shows as selected just as when a cell below it is.
    QCOMPARE(header->grab().toImage(), byData);
}

void TestSheetGrid::focusedCell()
{
    auto grid = shownGrid(300, 6);
    QSignalSpy select(grid.get(), &SheetGrid::OnSelectCell);
    QSignalSpy selected(grid.get(), &SheetGrid::OnSelectedCell);
    // Grid row 250 is model row 249; the call must also scroll it into the viewport, as checked
    // next.
    grid->SetFocusedCell(3, 250);
    QCOMPARE(grid->FocusedCell(), (GridCell { 3, 250 }));
    QCOMPARE(grid->currentIndex(), grid->Model()->index(249, 3));
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    // Moving the focus emits OnSelectCell once.
    QCOMPARE(select.count(), 1);
    QCOMPARE(selected.count(), 0); // the selection stays
    grid->SetFocusedCell(3, 250);
    // Focusing the cell that already has the focus emits nothing.
    QCOMPARE(select.count(), 1);
    // Out-of-range values are clamped: column 50 to 5 and row 9999 to 299, the last of 6 columns
    // and 300 rows.
    grid->SetFocusedCell(50, 9999);
    QCOMPARE(grid->FocusedCell(), (GridCell { 5, 299 }));
    grid->SetFocusedCell(2, 0);
    QCOMPARE(grid->FocusedCell(), (GridCell { 2, 0 }));
    // The titles row has no model index, so a focus on row 0 leaves currentIndex invalid.
    QVERIFY(!grid->currentIndex().isValid());
}

void TestSheetGrid::editingOff()
{
    auto grid = shownGrid(10, 4);
    // Editing starts switched off.
    QVERIFY(!grid->EditingEnabled());
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(*grid, 1, 1));
    QVERIFY(!openEditor(*grid));
    // F2 is pressed before the locked spy exists, so it adds nothing to the counts below.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QSignalSpy locked(grid.get(), &SheetGrid::OnTypedWhileLocked);
    grid->SelectCell(1, 1);
    // Two typed characters give two OnTypedWhileLocked signals and leave the cell as it was.
    QTest::keyClicks(grid.get(), QStringLiteral("zz"));
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("c1r1"));
    QCOMPARE(done.count(), 0);
    // Typed text is said to have gone nowhere, and moves no cursor to a cell that
    // begins with it.
    QCOMPARE(locked.count(), 2);
    // Four more characters bring the count to six; "c1r5" is the text of the cell at column 1, row
    // 5, so a keyboard search would have moved the focus there.
    QTest::keyClicks(grid.get(), QStringLiteral("c1r5"));
    QCOMPARE(grid->FocusedCell(), (GridCell{1, 1}));
    // Keys that are no text are the grid's as before.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(grid->FocusedCell(), (GridCell{1, 2}));
    // The count is still six after Key_Down, which did move the focus one row.
    QCOMPARE(locked.count(), 6);
}

// Every way of editing a cell while editing is off is said, as typing is, and
// changes nothing.
void TestSheetGrid::editsWithEditingOffAreSaid_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<SheetGrid::LockedEdit>("what");
    // Each row pairs a way of editing with the LockedEdit kind the signal must carry: Delete and
    // Backspace both give Erased, F2 and a double click both give Opened.
    QTest::newRow("typing") << "type" << SheetGrid::LockedEdit::Typed;
    QTest::newRow("Delete") << "delete" << SheetGrid::LockedEdit::Erased;
    QTest::newRow("Backspace") << "backspace" << SheetGrid::LockedEdit::Erased;
    QTest::newRow("F2") << "f2" << SheetGrid::LockedEdit::Opened;
    QTest::newRow("double click") << "double" << SheetGrid::LockedEdit::Opened;
    QTest::newRow("Ctrl+V") << "paste" << SheetGrid::LockedEdit::Pasted;
}

void TestSheetGrid::editsWithEditingOffAreSaid()
{
    QFETCH(QString, how);
    QFETCH(SheetGrid::LockedEdit, what);
    auto grid = shownGrid(5, 3);
    // The clipboard is switched on so that the Ctrl+V row is about editing being off, not about
    // the clipboard being off.
    grid->SetClipboardEnabled(true);
    grid->SelectCell(1, 1);
    // The clipboard holds text, so a paste would have something to write if it were let through.
    QApplication::clipboard()->setText(QStringLiteral("new"));
    QSignalSpy locked(grid.get(), &SheetGrid::OnTypedWhileLocked);
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    if (how == u"type")
        QTest::keyClick(grid.get(), Qt::Key_Z);
    else if (how == u"delete")
        QTest::keyClick(grid.get(), Qt::Key_Delete);
    else if (how == u"backspace")
        QTest::keyClick(grid.get(), Qt::Key_Backspace);
    else if (how == u"f2")
        QTest::keyClick(grid.get(), Qt::Key_F2);
    else if (how == u"double")
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(*grid, 1, 1));
    else
        QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(locked.count(), 1);
    // The signal's first argument is the LockedEdit kind.
    QCOMPARE(locked.at(0).at(0).value<SheetGrid::LockedEdit>(), what);
    // Whichever way was used, no editor opens, nothing is committed and the cell keeps its text.
    QVERIFY(!openEditor(*grid));
    QCOMPARE(done.count(), 0);
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("c1r1"));
}

void TestSheetGrid::editingDoneReportsOldAndNew()
{
    auto grid = shownGrid(10, 4);
    grid->SetEditingEnabled(true);
    QVERIFY(grid->EditingEnabled());
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    grid->SelectCell(2, 3);
    // F2 opens an editor on the focused cell holding the cell's current text.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("c2r3"));
    // selectAll makes the typed text replace the old text rather than be inserted into it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Blue shirt"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(done.count(), 1); // the editor commits once events run
    // The arguments are column, row, old text and new text, in that order.
    const QList<QVariant> args = done.takeFirst();
    QCOMPARE(args.at(0).toInt(), 2);
    QCOMPARE(args.at(1).toInt(), 3);
    QCOMPARE(args.at(2).toString(), QStringLiteral("c2r3"));
    QCOMPARE(args.at(3).toString(), QStringLiteral("Blue shirt"));
    QCOMPARE(grid->Cells(2, 3), QStringLiteral("Blue shirt"));

    // Switched off again: no new editor.
    grid->SetEditingEnabled(false);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    // With editing off again, F2 opens no editor.
    QVERIFY(!openEditor(*grid));
}

void TestSheetGrid::finishEditingKeepsTheTypedText()
{
    auto grid = shownGrid(10, 4);
    grid->SetEditingEnabled(true);
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    // With no editor open, FinishEditing returns false and commits nothing.
    QVERIFY(!grid->FinishEditing()); // nothing under way

    grid->SelectCell(1, 2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    // Typing alone commits nothing until the edit ends.
    QCOMPARE(done.count(), 0);

    // FinishEditing commits at once, without waiting for events, and returns true.
    QVERIFY(grid->FinishEditing());
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().at(2).toString(), QStringLiteral("c1r2"));
    QCOMPARE(done.first().at(3).toString(), QStringLiteral("typed"));
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("typed"));
    QVERIFY(!grid->FinishEditing()); // once only
    // Running events afterwards must not let the closing editor commit a second time.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QVERIFY(!openEditor(*grid));
}

// Backspace on a cell starts its edit with the text erased, as in a spreadsheet:
// Return leaves the cell empty, Escape gives the text back. Delete empties it at
// once, with no editor.
void TestSheetGrid::eraseKeysClearACell_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("end"); // the key that ends the edit; 0 where no editor opens
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("text");
    // Each row gives the key pressed on column 1, row 2, the key that ends the edit, whether
    // editing is on, and the text the cell holds afterwards ("c1r2" when unchanged).
    QTest::newRow("backspace, return") << int(Qt::Key_Backspace) << int(Qt::Key_Return) << true << "";
    QTest::newRow("backspace, escape") << int(Qt::Key_Backspace) << int(Qt::Key_Escape) << true << "c1r2";
    // Delete opens no editor, so the end key is 0.
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << true << "";
    QTest::newRow("delete, editing off") << int(Qt::Key_Delete) << 0 << false << "c1r2";
    QTest::newRow("backspace, editing off") << int(Qt::Key_Backspace) << 0 << false << "c1r2";
}

void TestSheetGrid::eraseKeysClearACell()
{
    QFETCH(int, key);
    QFETCH(int, end);
    QFETCH(bool, editing);
    QFETCH(QString, text);
    auto grid = shownGrid(10, 4);
    grid->SetEditingEnabled(editing);
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    grid->SelectCell(1, 2);
    QTest::keyClick(grid.get(), Qt::Key(key));
    QLineEdit *editor = openEditor(*grid);
    // An editor opens exactly when the row names an ending key.
    QCOMPARE(bool(editor), end != 0);
    if (editor) {
        // Backspace opened the editor with the text already erased.
        QCOMPARE(editor->text(), QString());
        QTest::keyClick(editor, Qt::Key(end));
    }
    // QTRY_VERIFY keeps running events until the editor is gone, since it closes after the key has
    // been handled.
    QTRY_VERIFY(!openEditor(*grid));
    // Lets a commit queued by the closing editor arrive before the cell is read.
    QCoreApplication::processEvents();
    QCOMPARE(grid->Cells(1, 2), text);
    // One OnCellEditDone when the cell ended empty, none when it kept "c1r2".
    QCOMPARE(done.count(), text.isEmpty() ? 1 : 0);
    // Ending the edit leaves the focus on the edited cell.
    QCOMPARE(grid->FocusedCell(), (GridCell{1, 2}));
}

// While a cell is being edited, every navigation key moves inside its text: the edit
// never ends into another cell, whatever was typed after the key.
void TestSheetGrid::navigationKeysStayInTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result"); // after the key, "X" typed and Return; "?" when it may land anywhere
    // The cursor is put at position 6, just after "First ", before the key is pressed; typing "X"
    // afterwards shows where the key moved it.
    const QString start = QStringLiteral("XFirst line\nsecond line\nthird line");
    const QString end = QStringLiteral("First line\nsecond line\nthird lineX");
    const QString any = QStringLiteral("?");
    const int ctrl = int(Qt::ControlModifier);
    const int none = int(Qt::NoModifier);
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << end;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << start;
    QTest::newRow("End") << int(Qt::Key_End) << none << end;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << start;
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << end;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << start;
    // Where a word move lands depends on word-boundary rules, so these two rows check only the
    // length.
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << any;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << any;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << end;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << start;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << end;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << start;
    // Shift+Ctrl+End selects from position 6 to the end, so the typed "X" replaces the selection
    // and leaves "First " plus "X".
    QTest::newRow("Shift+Ctrl+End selects to the end")
        << int(Qt::Key_End) << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringLiteral("First X");
}

void TestSheetGrid::navigationKeysStayInTheEditor()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, result);
    const QString text = QStringLiteral("First line\nsecond line\nthird line");
    auto grid = shownGrid(6, 4);
    grid->SetEditingEnabled(true);
    grid->SetCells(1, 2, text);
    // A copy of every cell, to check afterwards that only column 1, row 2 changed.
    const SheetTexts before = grid->Texts();
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    grid->SelectCell(1, 2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    QCOMPARE(editor->text(), text);
    editor->setCursorPosition(6);
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    // The same editor is still the open one: the key neither closed it nor moved the edit to
    // another cell.
    QCOMPARE(openEditor(*grid), editor);
    QCOMPARE(grid->FocusedCell(), (GridCell{1, 2}));
    QTest::keyClicks(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toInt(), 1);
    QCOMPARE(done.first().at(1).toInt(), 2);
    const QString edited = grid->Cells(1, 2);
    if (result == u"?")
        QCOMPARE(edited.size(), text.size() + 1);
    else
        QCOMPARE(edited, result);
    // No other cell changed.
    for (int r = 0; r < grid->RowCount(); ++r) {
        for (int c = 0; c < grid->ColumnCount(); ++c) {
            // SheetTexts takes the row first, hence textString(r, c) against Cells(c, r).
            if (c != 1 || r != 2)
                QCOMPARE(grid->Cells(c, r), before.textString(r, c));
        }
    }
}

// A cell holds at most 32,767 characters. The editor keeps a longer text whole and
// says so when it is confirmed, staying open with it: the user shortens it or
// presses Escape. Nothing the user put in is left out without a word.
void TestSheetGrid::tooLongATextIsNotConfirmed()
{
    auto grid = shownGrid(6, 4);
    grid->SetEditingEnabled(true);
    // OnTextLimit is for text the editor refuses to take; OnTextTooLong is for a confirmed text
    // longer than a cell holds.
    QSignalSpy limit(grid.get(), &SheetGrid::OnTextLimit);
    QSignalSpy tooLong(grid.get(), &SheetGrid::OnTextTooLong);
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    grid->SelectCell(1, 2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    // 32,766 characters plus the two typed ones give 32,768, one more than a cell holds, yet the
    // editor keeps them all.
    editor->setText(QString(32766, u'a'));
    QTest::keyClicks(editor, QStringLiteral("bc"));
    QCOMPARE(editor->text().size(), 32768);
    // The editor's own limit is higher, so nothing has been refused yet.
    QCOMPARE(limit.count(), 0);
    // Return, Enter and Tab each try to confirm; each is refused and leaves the editor open with
    // the whole text.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
        QCOMPARE(openEditor(*grid), editor);
        QCOMPARE(editor->text().size(), 32768);
    }
    QCOMPARE(tooLong.count(), 3);
    // The signal's first argument is the length of the text: 32,768.
    QCOMPARE(tooLong.first().at(0).toInt(), 32768);
    QCOMPARE(done.count(), 0);
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("c1r2"));
    // Shortened to what a cell holds, it is taken.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(grid->Cells(1, 2), QString(32766, u'a') + u'b');
    QCOMPARE(tooLong.count(), 3);
    // Escape leaves the cell as it was.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    editor = openEditor(*grid);
    QVERIFY(editor);
    // end(false) moves the cursor to the end without selecting, so "x" is appended and the text is
    // 32,768 characters again.
    editor->end(false);
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(tooLong.count(), 4);
    // Escape closes the editor without a commit; the cell keeps its 32,767 characters and done
    // stays at one.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!openEditor(*grid));
    QCOMPARE(grid->Cells(1, 2).size(), 32767);
    QCOMPARE(done.count(), 1);
}

// Every way of putting text into a cell's editor takes it whole, longer than a cell
// holds too (to be shortened before it is confirmed), or, past what the editor
// holds, refuses it whole and says so: nothing is cut.
void TestSheetGrid::everyWayInIsWholeOrRefused_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("before"); // characters in the cell
    QTest::addColumn<int>("length"); // of the new text
    QTest::addColumn<bool>("taken");
    for (const char *way : {"Ctrl+V", "context menu", "drop", "input method"}) {
        // before plus length: 32,757 + 10 = 32,767 fits a cell exactly, while 32,760 + 10 = 32,770
        // is past a cell but still taken by the editor.
        QTest::addRow("%s, fits a cell", way) << QString::fromLatin1(way) << 32757 << 10 << true;
        QTest::addRow("%s, past a cell", way) << QString::fromLatin1(way) << 32760 << 10 << true;
        // 100 + 65,434 = 65,534 characters are taken whole; 65,535 in the next row are refused
        // whole.
        QTest::addRow("%s, fills the editor", way) << QString::fromLatin1(way) << 100 << 65534 - 100 << true;
        QTest::addRow("%s, one past the editor", way) << QString::fromLatin1(way) << 100 << 65535 - 100 << false;
        QTest::addRow("%s, far too long", way) << QString::fromLatin1(way) << 100 << 100000 << false;
    }
}

void TestSheetGrid::everyWayInIsWholeOrRefused()
{
    QFETCH(QString, way);
    QFETCH(int, before);
    QFETCH(int, length);
    QFETCH(bool, taken);
    auto grid = shownGrid(6, 4);
    grid->SetEditingEnabled(true);
    QSignalSpy limit(grid.get(), &SheetGrid::OnTextLimit);
    grid->SelectCell(1, 2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    // The new text goes between the old text's halves.
    const QString head(before / 2, u'a');
    const QString tail(before - before / 2, u'z');
    editor->setText(head + tail);
    // The cursor sits between the halves, where the new text is expected to go.
    editor->setCursorPosition(int(head.size()));
    QString incoming;
    // The digits cycle 0 to 9, so a cut or shifted text would not compare equal.
    for (int i = 0; i < length; ++i)
        incoming += QChar(u'0' + i % 10);
    if (way == u"Ctrl+V") {
        QApplication::clipboard()->setText(incoming);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else if (way == u"context menu") {
        // The Paste item of the editor's own context menu.
        QApplication::clipboard()->setText(incoming);
        std::unique_ptr<QMenu> menu(editor->createStandardContextMenu());
        QAction *paste = nullptr;
        for (QAction *a : menu->actions()) {
            // The Paste item is matched by the translated "&Paste" prefix, since its text may
            // carry more after it, such as a shortcut.
            if (a->text().startsWith(QLineEdit::tr("&Paste")))
                paste = a;
        }
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        paste->trigger();
    } else if (way == u"drop") {
        QMimeData data;
        data.setText(incoming);
        // The drop point is the centre of the cursor rectangle, so the text lands at the cursor
        // between the halves.
        const QPointF at = editor->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center();
        // Enter and move events come first because a widget takes a drop only after it has
        // accepted the drag.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &drop);
    } else {
        // A commit string inserts the text at the cursor as if an input method had typed it.
        QInputMethodEvent commit;
        commit.setCommitString(incoming);
        QApplication::sendEvent(editor, &commit);
    }
    // Either the whole text sits between the halves or the old text is left exactly as it was; the
    // limit signal fires only for a refusal.
    QCOMPARE(editor->text(), taken ? QString(head + incoming + tail) : QString(head + tail));
    QCOMPARE(limit.count(), taken ? 0 : 1);
    // What was refused is not there to come back by undo either.
    if (!taken) {
        // Undo must not bring back the refused text: the editor ends with no more than the
        // original characters.
        editor->undo();
        QVERIFY(editor->text().size() <= before);
    }
}

// A paste of whole cells holding a text longer than a cell holds changes no cell,
// and says why, as every refused paste does; a text that fits goes in whole.
void TestSheetGrid::gridPasteOfTooLongATextChangesNothing()
{
    auto grid = shownGrid(6, 4);
    grid->SetEditingEnabled(true);
    grid->SetClipboardEnabled(true);
    QSignalSpy refused(grid.get(), &SheetGrid::OnPasteRefused);
    QSignalSpy pasted(grid.get(), &SheetGrid::OnPasteDone);
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    // A tab splits the clipboard into two cells of one row: "short" for column 1 and 32,768 x's
    // for column 2, one more than a cell holds.
    QApplication::clipboard()->setText(QStringLiteral("short\t") + QString(32768, u'x'));
    grid->SelectCell(1, 2);
    grid->PasteFromClipboard();
    QCOMPARE(refused.count(), 1);
    // Both the column and the row of the refusal are 2, where the long text would land.
    QCOMPARE(refused.first().at(0).toInt(), 2);
    QCOMPARE(refused.first().at(1).toInt(), 2);
    // The reason text follows the program's language, with its own number grouping.
    const bool italian = CurrentProgramTextLanguage() == ProgramTextLanguage::Italian;
    QCOMPARE(refused.first().at(2).toString(),
             italian ? QStringLiteral("Un testo ha 32.768 caratteri, più dei 32.767 che una cella può contenere.")
                     : QStringLiteral("A text has 32,768 characters, more than the 32,767 a cell can hold."));
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("c1r2"));
    // Neither cell changed: the short text is not written either, since the paste is all or
    // nothing.
    QCOMPARE(grid->Cells(2, 2), QStringLiteral("c2r2"));
    QCOMPARE(done.count(), 0);
    QCOMPARE(pasted.count(), 0);
    // 32,767 characters is exactly what a cell holds, so this paste is taken.
    QApplication::clipboard()->setText(QString(32767, u'y'));
    grid->PasteFromClipboard();
    QCOMPARE(grid->Cells(1, 2), QString(32767, u'y'));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(pasted.count(), 1);
}

// Delete empties every selected cell below the titles row at once, or none of them
// when one it would change takes no edit or refuses to be emptied; one outcome is
// told for the whole selection.
void TestSheetGrid::deleteClearsTheSelection_data()
{
    QTest::addColumn<GridCellRange>("selection");
    QTest::addColumn<QString>("refusal"); // empty: cleared
    QTest::addColumn<GridCellRange>("cleared");
    // Each row gives the range selected, the reason expected for a refusal (empty when cleared),
    // and the range expected to end up empty.
    QTest::newRow("block") << GridCellRange{1, 2, 2, 3} << QString() << GridCellRange{1, 2, 2, 3};
    // The titles row is never emptied, so only rows 1..5 of column 0 are cleared.
    QTest::newRow("from the titles row") << GridCellRange{0, 0, 0, 5} << QString() << GridCellRange{0, 1, 0, 5};
    // The range covers column 3, row 4, locked but empty, so clearing it changes nothing there and
    // the delete goes ahead.
    QTest::newRow("over an empty locked cell") << GridCellRange{2, 4, 3, 5} << QString()
                                               << GridCellRange{2, 4, 3, 5};
    // Column 3, row 2 is locked and holds text, so nothing at all is cleared.
    QTest::newRow("over a locked cell") << GridCellRange{2, 1, 3, 5} << "locked" << GridCellRange{};
    // The value check refuses column 1, row 1, so the whole range stays as it was.
    QTest::newRow("a cell refuses") << GridCellRange{0, 1, 1, 1} << "refused" << GridCellRange{};
}

void TestSheetGrid::deleteClearsTheSelection()
{
    QFETCH(GridCellRange, selection);
    QFETCH(QString, refusal);
    QFETCH(GridCellRange, cleared);
    auto grid = shownGrid(6, 4);
    grid->SetEditingEnabled(true);
    // Emptied before the lock provider is set, so that cell is both locked and empty.
    grid->SetCells(3, 4, QString()); // empty, and locked below
    // Column 3, rows 2 and 4 are locked, with "locked" as the reason.
    grid->SetLockProvider([](int c, int r) {
        return c == 3 && (r == 2 || r == 4) ? QStringLiteral("locked") : QString();
    });
    // The check refuses any text for column 1, row 1, the empty text a clear writes included.
    grid->SetValueCheck([](int c, int r, const QString &) {
        return c == 1 && r == 1 ? QStringLiteral("refused") : QString();
    });
    const SheetTexts before = grid->Texts();
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    QSignalSpy clearDone(grid.get(), &SheetGrid::OnClearDone);
    QSignalSpy clearRefused(grid.get(), &SheetGrid::OnClearRefused);
    QList<bool> duringBlock;
    // Records, for each committed cell, whether the grid reports a block change under way at that
    // moment.
    connect(grid.get(), &SheetGrid::OnCellEditDone, grid.get(),
            [&] { duringBlock.append(grid->ChangingBlock()); });
    // The focus goes to a data row first, never row 0, and the range is then selected around it.
    grid->SetFocusedCell(selection.StartCol, std::max(1, selection.StartRow));
    grid->SelectCells(selection);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    QVERIFY(!openEditor(*grid));
    int changed = 0;
    for (int r = 0; r < grid->RowCount(); ++r) {
        for (int c = 0; c < grid->ColumnCount(); ++c) {
            const bool inside = c >= cleared.StartCol && c <= cleared.EndCol && r >= cleared.StartRow
                && r <= cleared.EndRow;
            QCOMPARE(grid->Cells(c, r), inside ? QString() : before.textString(r, c));
            // Only cells that held text and lie in the cleared range count; an already empty cell
            // reports no edit.
            changed += inside && !before.textString(r, c).isEmpty();
        }
    }
    QCOMPARE(done.count(), changed);
    // Every per-cell signal comes inside the block, and the block is closed once Delete has been
    // handled.
    QCOMPARE(duringBlock, QList<bool>(changed, true));
    QVERIFY(!grid->ChangingBlock());
    if (refusal.isEmpty()) {
        QCOMPARE(clearRefused.count(), 0);
        QCOMPARE(clearDone.count(), 1);
        const QList<QVariant> &d = clearDone.first();
        // OnClearDone's first four arguments are the cleared range in StartCol, StartRow, EndCol,
        // EndRow order.
        QCOMPARE((GridCellRange{d.at(0).toInt(), d.at(1).toInt(), d.at(2).toInt(), d.at(3).toInt()}), cleared);
    } else {
        QCOMPARE(clearDone.count(), 0);
        QCOMPARE(clearRefused.count(), 1);
        // The refusal's third argument is the reason returned by the lock provider or the value
        // check.
        QCOMPARE(clearRefused.first().at(2).toString(), refusal);
    }
}

void TestSheetGrid::widths()
{
    auto grid = shownGrid(5, 4);
    QHeaderView *header = grid->horizontalHeader();
    // A new column is 90 wide.
    QCOMPARE(grid->ColumnWidths(0), 90.0);
    grid->SetColumnWidths(1, 87.5);
    QCOMPARE(grid->ColumnWidths(1), 87.5);
    // Widths keep fractions while the header takes whole pixels: 87.5 rounds to 88.
    QCOMPARE(header->sectionSize(1), 88);
    // A column outside the grid reads as 0 wide, and setting its width neither adds columns nor
    // changes anything.
    QCOMPARE(grid->ColumnWidths(9), 0.0);
    grid->SetColumnWidths(9, 50); // outside: ignored
    QCOMPARE(grid->ColumnCount(), 4);
    // The new default applies only to columns added later, as the checks of columns 0 and 1 show.
    grid->SetDefaultColumnWidth(64);
    // Writing column 5 of the titles row grows the grid to 6 columns.
    grid->SetCells(5, 0, QStringLiteral("New")); // adds columns 4 and 5
    QCOMPARE(grid->ColumnCount(), 6);
    QCOMPARE(grid->ColumnWidths(5), 64.0);
    QCOMPARE(header->sectionSize(5), 64);
    QCOMPARE(grid->ColumnWidths(1), 87.5);
    QCOMPARE(grid->ColumnWidths(0), 90.0);
    QCOMPARE(header->sectionSize(0), 90);
}

void TestSheetGrid::widthsSurviveAnUpdateBracket()
{
    auto grid = shownGrid(5, 4);
    QSignalSpy sized(grid.get(), &SheetGrid::OnColumnSize);
    // The widths include a fraction and one of only 4 pixels; each must come out exactly as set.
    const QList<double> widths { 30, 45.5, 120, 4, 200 };
    // Filled the way a sheet is loaded: cleared, titles one by one with their
    // widths, then the cells.
    grid->BeginUpdate();
    // Cleared to nothing first, so every column below is created inside the bracket.
    grid->SetRowCount(0);
    grid->SetColumnCount(0);
    grid->SetRowCount(40);
    for (int c = 0; c < widths.size(); ++c) {
        grid->SetCells(c, 0, QStringLiteral("T%1").arg(c));
        grid->SetColumnWidths(c, widths.at(c));
    }
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < widths.size(); ++c)
            grid->SetCells(c, r, r == 0 ? QStringLiteral("T%1").arg(c) : QString::number(r));
    grid->EndUpdate();
    QCOMPARE(grid->ColumnCount(), 5);
    for (int c = 0; c < widths.size(); ++c) {
        QCOMPARE(grid->ColumnWidths(c), widths.at(c));
        // The header rounds each width: 45.5 becomes 46.
        QCOMPARE(grid->horizontalHeader()->sectionSize(c), qRound(widths.at(c)));
    }
    // Widths set by code emit no OnColumnSize; the drag test below shows the signal for a user's
    // resize.
    QCOMPARE(sized.count(), 0);
    // The header text comes from the titles row written inside the bracket.
    QCOMPARE(grid->Model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("T4"));
}

void TestSheetGrid::draggingAColumnStopsAtTheMinimum_data()
{
    QTest::addColumn<int>("offset"); // from the border between columns 1 and 2
    QTest::addColumn<bool>("grabbed");
    // A press within 5 pixels of the border grabs it; 9 pixels to the left starts no resize.
    QTest::newRow("on the border") << -1 << true;
    QTest::newRow("5 left of it") << -5 << true;
    QTest::newRow("5 right of it") << 5 << true;
    QTest::newRow("9 left of it") << -9 << false;
}

void TestSheetGrid::draggingAColumnStopsAtTheMinimum()
{
    QFETCH(int, offset);
    QFETCH(bool, grabbed);
    auto grid = shownGrid(5, 4);
    QHeaderView *header = grid->horizontalHeader();
    QSignalSpy sized(grid.get(), &SheetGrid::OnColumnSize);
    // Right edge of column 1 in header-viewport coordinates.
    const int border = header->sectionViewportPosition(1) + header->sectionSize(1);
    const QPoint press(border + offset, header->height() / 2);
    // 30 pixels left of column 1's left edge, further than any width allows, so a resize has to
    // stop at the minimum.
    const QPoint far(header->sectionViewportPosition(1) - 30, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, press);
    // A small first move comes before the long one, as a real drag would make.
    QTest::mouseMove(header->viewport(), QPoint(press.x() - 10, press.y()));
    QTest::mouseMove(header->viewport(), far);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, far);
    if (!grabbed) {
        // Not grabbed: column 1 keeps its default 90 and no size signal is sent.
        QCOMPARE(header->sectionSize(1), 90);
        QCOMPARE(sized.count(), 0);
        return;
    }
    QCOMPARE(header->sectionSize(1), SheetGrid::MinColumnWidth);
    QCOMPARE(grid->ColumnWidths(1), double(SheetGrid::MinColumnWidth));
    // Each step of the drag may emit OnColumnSize, so only the last one is checked: column 1 at
    // the minimum.
    QVERIFY(sized.count() >= 1);
    QCOMPARE(sized.last().at(0).toInt(), 1);
    QCOMPARE(sized.last().at(1).toDouble(), double(SheetGrid::MinColumnWidth));
}

void TestSheetGrid::cellColors()
{
    auto grid = shownGrid(10, 4);
    // An empty CellColors leaves the cell's default colours, as the check of column 2, row 2
    // shows.
    grid->SetColorProvider([](int col, int row) {
        // Column 1 is tested first, so its red wins over row 3's colour at column 1, row 3.
        if (col == 1)
            return CellColors { QColor(255, 0, 0), QColor(0, 0, 0) };
        if (row == 3)
            return CellColors { QColor::fromRgba(0x630000FFu), QColor() };
        return CellColors {};
    });
    // The selection is moved away so its colouring does not hide the provider's colours in the
    // samples.
    grid->SelectCell(0, 8); // keep the selection away from the cells looked at
    const QImage image = grid->viewport()->grab().toImage();
    const auto sample = [&](int col, int row) {
        const QRect rect = grid->visualRect(grid->Model()->cellIndex(col, row));
        // Sampled 3 pixels inside the right edge at mid-height, clear of the cell's border lines.
        return image.pixelColor(rect.right() - 3, rect.center().y());
    };
    QCOMPARE(sample(1, 2), QColor(255, 0, 0));
    QCOMPARE(sample(1, 3), QColor(255, 0, 0));
    // A faded colour is laid over the white cell.
    const QColor faded = sample(2, 3);
    // Full blue with red strictly between 100 and 255 means the row colour was blended over white
    // rather than painted solid.
    QVERIFY(faded.blue() == 255 && faded.red() > 100 && faded.red() < 255);
    // A cell with no colour given keeps the palette's Base colour.
    QCOMPARE(sample(2, 2), grid->palette().color(QPalette::Base));
}

void TestSheetGrid::selectionLayout()
{
    auto grid = shownGrid(10, 4);
    grid->SetColorProvider([](int, int) { return CellColors { QColor(255, 0, 0), QColor() }; });
    grid->SetSelectionLayout(QColor(0, 0, 255), QColor(255, 255, 0), true);
    grid->SelectCells({ 1, 2, 2, 3 });
    const QImage image = grid->viewport()->grab().toImage();
    for (const QPoint &cell : { QPoint(1, 2), QPoint(2, 3) }) {
        const QRect rect = grid->visualRect(grid->Model()->cellIndex(cell.x(), cell.y()));
        // Inside the selection the blue fill replaces the provider's red.
        QCOMPARE(image.pixelColor(rect.right() - 3, rect.center().y()), QColor(0, 0, 255));
        int black = 0;
        // Counts black pixels along the cell's top edge.
        for (int x = rect.left(); x <= rect.right(); ++x)
            black += image.pixelColor(x, rect.top()) == QColor(0, 0, 0) ? 1 : 0;
        // A dotted border: black and gaps.
        QVERIFY(black > rect.width() / 4 && black < rect.width());
    }
    const QRect outside = grid->visualRect(grid->Model()->cellIndex(3, 2));
    // Outside the selection the provider's red is kept.
    QCOMPARE(image.pixelColor(outside.right() - 3, outside.center().y()), QColor(255, 0, 0));
}

void TestSheetGrid::updateBracket()
{
    auto grid = shownGrid(3, 3);
    QSignalSpy changed(grid->Model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid->Model(), &QAbstractItemModel::modelReset);
    QSignalSpy selected(grid.get(), &SheetGrid::OnSelectedCell);
    grid->BeginUpdate();
    // BeginUpdate turns painting off and Updating reports the open bracket.
    QVERIFY(grid->Updating());
    QVERIFY(!grid->updatesEnabled());
    // Brackets nest: a second BeginUpdate needs a second EndUpdate.
    grid->BeginUpdate();
    grid->SetRowCount(1000);
    for (int r = 0; r < 1000; ++r)
        grid->SetCells(4, r, QString::number(r));
    grid->EndUpdate();
    // The inner EndUpdate leaves painting off and sends no reset yet.
    QVERIFY(!grid->updatesEnabled());
    QCOMPARE(reset.count(), 0);
    grid->EndUpdate();
    QVERIFY(!grid->Updating());
    QVERIFY(grid->updatesEnabled());
    // Closing the outer bracket sends one modelReset for everything done inside, with no per-cell
    // dataChanged and no selection signal.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(grid->RowCount(), 1000);
    QCOMPARE(grid->ColumnCount(), 5);
    // Model row 998 is grid row 999, written as "999".
    QCOMPARE(grid->Model()->index(998, 4).data().toString(), QStringLiteral("999"));
    // Cells already loaded keep their text across the change of row count.
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("c1r2"));
    grid->EndUpdate(); // unmatched
    // An EndUpdate with no BeginUpdate leaves painting on.
    QVERIFY(grid->updatesEnabled());
}

void TestSheetGrid::popupMenu()
{
    auto grid = shownGrid(10, 4);
    const QPoint at = cellCenter(*grid, 1, 2);
    QContextMenuEvent noMenu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    // With no menu set, the event shows nothing.
    QApplication::sendEvent(grid->viewport(), &noMenu); // nothing to show

    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("Insert selection"));
    grid->SetPopupMenu(menu.get());
    QCOMPARE(grid->PopupMenu(), menu.get());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    // A right-click on a cell shows the menu given.
    QVERIFY(menu->isVisible());
    menu->hide();
    menu.reset();
    // Once the menu is destroyed the grid reports no menu instead of keeping a pointer to it.
    QCOMPARE(grid->PopupMenu(), nullptr);
    QContextMenuEvent again(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    // The event is then handled as with no menu at all.
    QApplication::sendEvent(grid->viewport(), &again);
}

void TestSheetGrid::clipboardCopy()
{
    auto grid = shownGrid(5, 4);
    grid->SetCells(1, 2, QStringLiteral("a\tb"));
    grid->SetCells(2, 2, QStringLiteral("say \"hi\""));
    grid->SetCells(1, 3, QStringLiteral("x\ny"));
    grid->SelectCells({ 1, 2, 2, 3 });
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    // Copying is off by default: Ctrl+C leaves the clipboard as it was.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    grid->SetClipboardEnabled(true);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    // Cells are separated by tabs and each row ends in a newline; a text holding a tab, a quote or
    // a newline is put in quotes with each quote doubled, so say "hi" becomes "say ""hi""".
    QCOMPARE(
        QApplication::clipboard()->text(), QStringLiteral("\"a\tb\"\t\"say \"\"hi\"\"\"\n\"x\ny\"\tc2r3\n"));

    // What is copied comes back whole.
    grid->SetEditingEnabled(true);
    grid->SelectCells({ 2, 3, 2, 3 });
    // Pasted on column 2, row 3, the 2 by 2 block fills columns 2..3 and rows 3..4, and each
    // quoted text comes back as it was.
    grid->PasteFromClipboard();
    QCOMPARE(grid->Cells(2, 3), QStringLiteral("a\tb"));
    QCOMPARE(grid->Cells(3, 3), QStringLiteral("say \"hi\""));
    QCOMPARE(grid->Cells(2, 4), QStringLiteral("x\ny"));
    QCOMPARE(grid->Cells(3, 4), QStringLiteral("c2r3"));
}

void TestSheetGrid::clipboardPaste_data()
{
    QTest::addColumn<QSize>("sheet"); // columns x rows, the titles row included
    QTest::addColumn<QString>("clip");
    QTest::addColumn<GridCellRange>("target");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("changes"); // "col,row=text"
    QTest::addColumn<QSize>("grown"); // the grid afterwards
    // The default sheet is 3 columns by 4 rows, the titles row included.
    const QSize grid(3, 4);
    // With editing off nothing changes and OnPasteDone is not sent.
    QTest::newRow("editing off") << grid << QStringLiteral("new") << GridCellRange { 1, 1, 1, 1 } << false
                                 << QStringList {} << grid;
    QTest::newRow("one cell") << grid << QStringLiteral("new") << GridCellRange { 1, 1, 1, 1 } << true
                              << QStringList { QStringLiteral("1,1=new") } << grid;
    // The trailing newline adds no row: three lines from row 2 fill rows 2..4 and the grid grows
    // to 5 rows.
    QTest::newRow("past the last row")
        << grid << QStringLiteral("a\nb\nc\n") << GridCellRange { 2, 2, 2, 2 } << true
        << QStringList { QStringLiteral("2,2=a"), QStringLiteral("2,3=b"), QStringLiteral("2,4=c") }
        << QSize(3, 5);
    // Three cells from column 1 fill columns 1..3, growing the grid to 4 columns.
    QTest::newRow("past the last column")
        << grid << QStringLiteral("a\tb\tc") << GridCellRange { 1, 3, 1, 3 } << true
        << QStringList { QStringLiteral("1,3=a"), QStringLiteral("2,3=b"), QStringLiteral("3,3=c") }
        << QSize(4, 4);
    // From column 1, row 1, a 3 by 3 block needs columns 1..3 and rows 1..3, so a 2 by 2 sheet
    // grows to 4 by 4.
    QTest::newRow("3x3 on B2 of a 2x2 sheet")
        << QSize(2, 2) << QStringLiteral("a\tb\tc\nd\te\tf\ng\th\ti\n") << GridCellRange { 1, 1, 1, 1 }
        << true
        << QStringList { QStringLiteral("1,1=a"), QStringLiteral("2,1=b"), QStringLiteral("3,1=c"),
               QStringLiteral("1,2=d"), QStringLiteral("2,2=e"), QStringLiteral("3,2=f"),
               QStringLiteral("1,3=g"), QStringLiteral("2,3=h"), QStringLiteral("3,3=i") }
        << QSize(4, 4);
    // A sheet of one cell is its title alone: the block goes below it.
    QTest::newRow("sheet of one cell")
        << QSize(1, 1) << QStringLiteral("a\tb\nc\td") << GridCellRange {} << true
        << QStringList { QStringLiteral("0,1=a"), QStringLiteral("1,1=b"), QStringLiteral("0,2=c"),
               QStringLiteral("1,2=d") }
        << QSize(2, 3);
    // A 3 by 2 selection does not repeat the block: only the two cells of the single CRLF-ended
    // line are written, their quotes removed.
    QTest::newRow("quoted, CRLF") << grid << QStringLiteral("\"p\tq\"\t\"r\"\"s\"\r\n")
                                  << GridCellRange { 0, 1, 2, 2 } << true
                                  << QStringList { QStringLiteral("0,1=p\tq"), QStringLiteral("1,1=r\"s") }
                                  << grid;
    // A selection that starts in the titles row pastes from row 1.
    QTest::newRow("never into the titles")
        << grid << QStringLiteral("t\nu") << GridCellRange { 0, 0, 0, 1 } << true
        << QStringList { QStringLiteral("0,1=t"), QStringLiteral("0,2=u") } << grid;
    // The first cell already reads "c0r1", so only column 1 reports an edit.
    QTest::newRow("unchanged cells not reported")
        << grid << QStringLiteral("c0r1\tX") << GridCellRange { 0, 1, 0, 1 } << true
        << QStringList { QStringLiteral("1,1=X") } << grid;
}

void TestSheetGrid::clipboardPaste()
{
    QFETCH(QSize, sheet);
    QFETCH(QString, clip);
    QFETCH(GridCellRange, target);
    QFETCH(bool, editing);
    QFETCH(QStringList, changes);
    QFETCH(QSize, grown);
    auto grid = shownGrid(sheet.height(), sheet.width());
    grid->SetClipboardEnabled(true);
    grid->SetEditingEnabled(editing);
    // Selects the target only when its StartCol is not negative; otherwise the selection stays
    // where loading put it.
    if (target.StartCol >= 0)
        grid->SelectCells(target);
    QApplication::clipboard()->setText(clip);
    QStringList reported;
    // Records each reported edit as "col,row=text" so it can be compared, in order, with the
    // expected list.
    connect(grid.get(), &SheetGrid::OnCellEditDone, grid.get(),
        [&reported](int c, int r, const QString &, const QString &text) {
            reported.append(QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(text));
        });
    QSignalSpy pasted(grid.get(), &SheetGrid::OnPasteDone);
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(reported, changes);
    QCOMPARE(grid->RowCount(), grown.height());
    QCOMPARE(grid->ColumnCount(), grown.width());
    for (const QString &change : changes) {
        // Splits "col,row=text" into its column and row.
        const QStringList parts = change.section(u'=', 0, 0).split(u',');
        QCOMPARE(grid->Cells(parts.at(0).toInt(), parts.at(1).toInt()), change.section(u'=', 1));
    }
    // The title at column 0, row 0 is never overwritten.
    QCOMPARE(grid->Cells(0, 0), QStringLiteral("c0r0"));
    QCOMPARE(pasted.count(), editing ? 1 : 0);
    if (editing)
        QCOMPARE(pasted.at(0).at(4).toBool(), grown != sheet);
}

// A paste that cannot land whole changes nothing, the grid's size included.
void TestSheetGrid::refusedPasteChangesNothing_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("reason");
    // Four lines from row 2 need rows 2..5, a 6-row grid, which the growth check refuses because
    // it allows at most 5 rows.
    QTest::newRow("the grid cannot grow that far")
        << QStringLiteral("a\nb\nc\nd") << QStringLiteral("no room");
    // Three lines need only 5 rows, which the growth check allows, but "bad" is refused, so "a" is
    // not written either.
    QTest::newRow("a cell refuses its text") << QStringLiteral("a\nbad\nc") << QStringLiteral("bad text");
}

void TestSheetGrid::refusedPasteChangesNothing()
{
    QFETCH(QString, clip);
    QFETCH(QString, reason);
    auto grid = shownGrid(4, 3);
    grid->SetClipboardEnabled(true);
    grid->SetEditingEnabled(true);
    grid->SetGrowthCheck([](int rows, int) { return rows > 5 ? QStringLiteral("no room") : QString(); });
    grid->SetValueCheck([](int, int, const QString &text) {
        return text == u"bad" ? QStringLiteral("bad text") : QString();
    });
    grid->SelectCell(1, 2);
    QApplication::clipboard()->setText(clip);
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    QSignalSpy refused(grid.get(), &SheetGrid::OnPasteRefused);
    QSignalSpy pasted(grid.get(), &SheetGrid::OnPasteDone);
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(2).toString(), reason);
    QCOMPARE(done.count(), 0);
    QCOMPARE(pasted.count(), 0);
    // The grid keeps 4 rows and 3 columns even though the refused paste would have grown it.
    QCOMPARE(grid->RowCount(), 4);
    QCOMPARE(grid->ColumnCount(), 3);
    QCOMPARE(grid->Cells(1, 2), QStringLiteral("c1r2"));
    QCOMPARE(grid->Cells(1, 3), QStringLiteral("c1r3"));
}

void TestSheetGrid::lockedCellsTakeNoEdit_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("refused");
    // col and row are the cell selected before the action; column 1, rows 2 and 3 are locked.
    QTest::newRow("typing") << "type" << 1 << 2 << true;
    QTest::newRow("delete") << "delete" << 1 << 2 << true;
    QTest::newRow("F2") << "f2" << 1 << 2 << true;
    QTest::newRow("double click") << "double" << 1 << 2 << true;
    // A 2 by 2 paste from column 0, row 2 covers column 1, row 2, so the whole paste is refused.
    QTest::newRow("paste from a free cell over a locked one") << "paste" << 0 << 2 << true;
    QTest::newRow("typing beside") << "type" << 2 << 2 << false;
    // From column 2, row 1 the block covers columns 2..3, rows 1..2, none of them locked, so four
    // cells change.
    QTest::newRow("paste beside") << "paste" << 2 << 1 << false;
}

void TestSheetGrid::lockedCellsTakeNoEdit()
{
    QFETCH(QString, how);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(bool, refused);
    // The reason is shown as the locked cells' tooltip and carried by every refusal signal.
    const QString reason = QStringLiteral("The cell is part of an array formula (B3:B4)");
    auto grid = shownGrid(6, 4);
    grid->SetEditingEnabled(true);
    grid->SetClipboardEnabled(true);
    grid->SetLockProvider([&reason](int c, int r) { return c == 1 && (r == 2 || r == 3) ? reason : QString(); });
    QSignalSpy done(grid.get(), &SheetGrid::OnCellEditDone);
    QSignalSpy refusals(grid.get(), &SheetGrid::OnEditRefused);
    QSignalSpy pasteRefusals(grid.get(), &SheetGrid::OnPasteRefused);
    QSignalSpy clearRefusals(grid.get(), &SheetGrid::OnClearRefused);
    const QModelIndex locked = grid->Model()->cellIndex(1, 2);
    QCOMPARE(grid->Model()->data(locked, Qt::ToolTipRole).toString(), reason);
    // A locked cell is not editable by its model flags, while its unlocked neighbour is.
    QVERIFY(!(grid->Model()->flags(locked) & Qt::ItemIsEditable));
    QVERIFY(grid->Model()->flags(grid->Model()->cellIndex(2, 2)) & Qt::ItemIsEditable);

    grid->SelectCell(col, row);
    if (how == QLatin1String("type")) {
        QTest::keyClicks(grid.get(), QStringLiteral("x"));
    } else if (how == QLatin1String("delete")) {
        QTest::keyClick(grid.get(), Qt::Key_Delete);
    } else if (how == QLatin1String("f2")) {
        QTest::keyClick(grid.get(), Qt::Key_F2);
    } else if (how == QLatin1String("double")) {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(*grid, col, row));
    } else {
        QApplication::clipboard()->setText(QStringLiteral("p\tq\nr\ts"));
        QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    }
    if (refused) {
        QVERIFY(!openEditor(*grid));
        // A paste or a clearing says it changed nothing at all.
        if (how == QLatin1String("paste")) {
            QCOMPARE(refusals.count(), 0);
            QCOMPARE(pasteRefusals.count(), 1);
            QCOMPARE(pasteRefusals.at(0).at(2).toString(), reason);
        } else if (how == QLatin1String("delete")) {
            QCOMPARE(refusals.count(), 0);
            QCOMPARE(clearRefusals.count(), 1);
            QCOMPARE(clearRefusals.at(0).at(2).toString(), reason);
        } else {
            // Typing, F2 and a double click each report OnEditRefused with the reason.
            QCOMPARE(refusals.count(), 1);
            QCOMPARE(refusals.at(0).at(2).toString(), reason);
        }
        QCOMPARE(done.count(), 0);
        QCOMPARE(grid->Cells(0, 2), QStringLiteral("c0r2"));
        QCOMPARE(grid->Cells(1, 2), QStringLiteral("c1r2"));
    } else {
        QCOMPARE(refusals.count(), 0);
        // On a free cell a paste writes its four cells, and typing opens the cell's editor.
        if (how == QLatin1String("paste"))
            QCOMPARE(done.count(), 4);
        else
            QVERIFY(openEditor(*grid));
    }
    // Editing off: no tooltip, nothing to refuse.
    grid->SetEditingEnabled(false);
    // With editing off, the model returns no tooltip for the locked cell.
    QVERIFY(grid->Model()->data(locked, Qt::ToolTipRole).isNull());
}

void TestSheetGrid::loadFocusesTheFirstDataCell()
{
    // Never shown, so focus and selection are checked without any window.
    SheetGrid grid;
    QStringList *events = recordEvents(grid);
    grid.LoadTexts(sheet(6, 3));
    // Loading focuses column 0, row 1, the first data cell, without emitting selection signals.
    QCOMPARE(grid.FocusedCell(), (GridCell { 0, 1 }));
    QCOMPARE(grid.Selection(), (GridCellRange { 0, 1, 0, 1 }));
    QVERIFY(events->isEmpty());
    grid.LoadTexts(sheet(1, 3)); // titles only
    // A titles-only sheet has no data cell, so focus and selection are both empty.
    QCOMPARE(grid.FocusedCell(), GridCell {});
    QCOMPARE(grid.Selection(), GridCellRange {});
    QVERIFY(events->isEmpty());
}

void TestSheetGrid::emptyGrids()
{
    auto grid = shownGrid(0, 0);
    QCOMPARE(grid->RowCount(), 0);
    // Selecting in an empty grid gives the empty range.
    grid->SelectCell(1, 1);
    QCOMPARE(grid->Selection(), GridCellRange {});
    QCOMPARE(grid->FocusedCell(), GridCell {});
    QCOMPARE(grid->Cells(5, 5), QString());
    grid->SetClipboardEnabled(true);
    grid->SetEditingEnabled(true);
    // Copy and paste on an empty grid return without changing it.
    grid->CopyToClipboard();
    grid->PasteFromClipboard();

    // Titles only: the header shows them; a title can still be selected.
    grid->SetRowCount(1);
    // Writing column 2 of the titles row grows the grid to 3 columns.
    grid->SetCells(2, 0, QStringLiteral("Code"));
    QCOMPARE(grid->ColumnCount(), 3);
    QCOMPARE(grid->horizontalHeader()->count(), 3);
    // The titles row is the header, so the model has no rows.
    QCOMPARE(grid->Model()->rowCount(), 0);
    grid->SelectCell(1, 0);
    QCOMPARE(grid->Selection(), (GridCellRange { 1, 0, 1, 0 }));
    QVERIFY(grid->TitleSelected(1));

    // Cleared the way a grid is emptied: rows, then columns.
    grid->SetRowCount(0);
    grid->SetColumnCount(0);
    QCOMPARE(grid->horizontalHeader()->count(), 0);
    // With no columns, any column reads as 0 wide.
    QCOMPARE(grid->ColumnWidths(0), 0.0);
}
