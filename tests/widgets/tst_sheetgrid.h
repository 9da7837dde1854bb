/*
 * Declares the QtTest slots that drive the sheet grid widget tests. QtTest runs init before each
 * test function, and each slot ending in _data supplies the named rows for the test slot of the
 * same name.
 */
#pragma once

#include <QObject>

/* Q_OBJECT lets moc list the private slots, which QTest::qExec finds and runs as test functions in
   the order they are declared. */
class TestSheetGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void titlesStayInView();
    void longTitlesAreCutAtTheEnd();
    void clickSelectsACell();
    void shiftClickSelectsARange();
    void titleClickSelectsTheColumn();
    void programmaticSelection_data();
    void programmaticSelection();
    void titleSelectionShowsInTheHeader();
    void focusedCell();
    void editingOff();
    void editsWithEditingOffAreSaid_data();
    void editsWithEditingOffAreSaid();
    void editingDoneReportsOldAndNew();
    void finishEditingKeepsTheTypedText();
    void eraseKeysClearACell_data();
    void eraseKeysClearACell();
    void navigationKeysStayInTheEditor_data();
    void navigationKeysStayInTheEditor();
    void tooLongATextIsNotConfirmed();
    void everyWayInIsWholeOrRefused_data();
    void everyWayInIsWholeOrRefused();
    void gridPasteOfTooLongATextChangesNothing();
    void deleteClearsTheSelection_data();
    void deleteClearsTheSelection();
    void widths();
    void widthsSurviveAnUpdateBracket();
    void draggingAColumnStopsAtTheMinimum_data();
    void draggingAColumnStopsAtTheMinimum();
    void cellColors();
    void selectionLayout();
    void updateBracket();
    void popupMenu();
    void clipboardCopy();
    void clipboardPaste_data();
    void clipboardPaste();
    void refusedPasteChangesNothing_data();
    void refusedPasteChangesNothing();
    void lockedCellsTakeNoEdit_data();
    void lockedCellsTakeNoEdit();
    void loadFocusesTheFirstDataCell();
    void emptyGrids();
};
