/*
 * Tests the splash dialog and the About window, which share one frmSplash on a main window that
 * initTestCase builds once for all cases. Setup points HOME at a temporary folder, creates one
 * application bundle folder under it, names that folder through QUINDRO_APPLICATIONS_ROOT, and
 * swaps the shell runner for a recorder so that launches land in m_shell instead of starting
 * programs. Qt Test runs the slots in declaration order, so the splash case drives the dialog's
 * modal loop first. The two About cases then reopen the same dialog through the main window's info
 * action. cleanupTestCase destroys the forms and restores the real runner.
 */
#include "Clock.h"
#include "Language.h"
#include "Program.h"
#include "Shell.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TfrmSplash.h"
#include "Vars.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class TestSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void splashCannotBeClosedByTheUser();
    void aboutWindowClosesWithEsc();
    void aboutLabelOpensTheMakersPage();

private:
    QTemporaryDir m_home;
    QList<QStringList> m_shell;
};

void TestSplash::initTestCase()
{
    qputenv("HOME", m_home.path().toLocal8Bit());
    const QString apps = m_home.filePath(QStringLiteral("Applications"));
    QDir().mkpath(apps + QStringLiteral("/Adobe InDesign 2021/Adobe InDesign 2021.app"));
    qputenv("QUINDRO_APPLICATIONS_ROOT", apps.toLocal8Bit());
    Clock::setScale(1000);
    // The recorder stores the program followed by its arguments and reports exit code 0, so
    // nothing is launched. aboutLabelOpensTheMakersPage reads what it stored.
    Shell::setRunner([this](const QString &program, const QStringList &args) {
        m_shell.append(QStringList{program} + args);
        return 0;
    });
    SetExecutableFolder(m_home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    // Creation must succeed before the window is shown; every case relies on QNMain and frmSplash
    // existing.
    QVERIFY(CreateForms({QStringLiteral("Quindro")}));
    QNMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(QNMain));
}

void TestSplash::cleanupTestCase()
{
    DestroyForms();
    Shell::resetRunner();
}

void TestSplash::splashCannotBeClosedByTheUser()
{
    bool acted = false;
    bool afterEsc = false;
    bool afterCloseRequest = false;
    bool afterClose = false;
    // The hook runs while the splash is being set up. Posting a queued call from it delays the
    // close attempts until the modal loop is processing events, so they reach a dialog that is
    // really shown.
    frmSplash->SetInDesign = [&] {
        // Once the splash's modal loop runs, the user tries to close it.
        QMetaObject::invokeMethod(
            frmSplash,
            [&] {
                QTest::keyClick(frmSplash, Qt::Key_Escape);
                // Visibility is sampled right after each attempt, so a later reopening cannot hide
                // an earlier close.
                afterEsc = frmSplash->isVisible();
                QVERIFY(frmSplash->windowHandle());
                frmSplash->windowHandle()->close(); // the window system's close request
                afterCloseRequest = frmSplash->isVisible();
                frmSplash->close();
                afterClose = frmSplash->isVisible();
                acted = true;
            },
            Qt::QueuedConnection);
    };
    frmSplash->IsSplash = true;
    frmSplash->ShowModal(); // returns when the splash closes itself
    // Cleared so that the About cases, which open the same dialog, do not replay these close
    // attempts.
    frmSplash->SetInDesign = nullptr;
    QVERIFY(acted);
    QVERIFY2(afterEsc, "Esc closed the splash");
    QVERIFY2(afterCloseRequest, "the close request closed the splash");
    QVERIFY2(afterClose, "close() closed the splash");
    // It closed itself, through its timer.
    QCOMPARE(frmSplash->LabelStatus->text(), UIText[2]);
    QVERIFY(!frmSplash->isVisible());
    // The notice line fits its label.
    QVERIFY(frmSplash->LabelOrvel->fontMetrics().horizontalAdvance(frmSplash->LabelOrvel->text())
            <= frmSplash->LabelOrvel->width());
}

void TestSplash::aboutWindowClosesWithEsc()
{
    bool stillOpen = true;
    // Queued so that it runs inside the modal loop that trigger() below starts; without the done()
    // fallback, trigger() would never return.
    QMetaObject::invokeMethod(
        frmSplash,
        [&] {
            QTest::keyClick(frmSplash, Qt::Key_Escape);
            stillOpen = frmSplash->isVisible();
            if (stillOpen)
                frmSplash->done(QDialog::Rejected); // end the test's wait, the check below fails
        },
        Qt::QueuedConnection);
    QNMain->mnuInfo->trigger();
    QVERIFY(!frmSplash->IsSplash);
    QVERIFY2(!stillOpen, "Esc did not close the About window");
    QVERIFY(frmSplash->LabelStatus->text().isEmpty());
}

void TestSplash::aboutLabelOpensTheMakersPage()
{
    // Gives the About window opened below an answer, so trigger() returns without anyone closing
    // it by hand.
    TestHooks::queueDialog({true, {}});
    QNMain->mnuInfo->trigger();
    // Cleared after the menu action, so only launches caused by the label click are counted.
    m_shell.clear();
    QTest::mouseClick(frmSplash->LabelQuindro, Qt::LeftButton);
    QCOMPARE(m_shell.size(), 1);
    // Only the last argument is compared, so the launcher program and any options before the
    // address may change.
    QCOMPARE(m_shell[0].last(), QStringLiteral("https://www.orvel.it"));
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
