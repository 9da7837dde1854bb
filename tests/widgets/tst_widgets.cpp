#include "tst_passworddialog.h"
#include "tst_sheetgrid.h"

#include <QApplication>
#include <QTest>

// The widget tests of the workspace: one application, each test class in turn.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int status = 0;
    {
        TestSheetGrid grid;
        status |= QTest::qExec(&grid, argc, argv);
    }
    {
        TestPasswordDialog dialog;
        status |= QTest::qExec(&dialog, argc, argv);
    }
    return status;
}
