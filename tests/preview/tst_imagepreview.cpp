// The image preview in the main window: selecting cells of a project's sheet shows
// the picture, the missing or unreadable state, or nothing, docked and floating;
// the corner choice and the reveal-image command.
#include "Clock.h"
#include "Language.h"
#include "PictureView.h"
#include "ProgramText.h"
#include "Program.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "Shell.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TestProgram.h"
#include "TestProject.h"
#include "TfrmProject.h"
#include "ToolKey.h"
#include "Vars.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The image column of the fixture's sheet "Arredo" and its rows: a1.png is a picture,
// a2.png is not one, a3.png does not exist, row 4 has no value.
constexpr int ImageColumn = 4;
constexpr int PictureRow = 1;
constexpr int UnreadableRow = 2;
constexpr int MissingRow = 3;
constexpr int EmptyRow = 4;

QImage samePicture(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestImagePreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void optionsLieInTheToolBar();
    void previewStates_data();
    void previewStates();
    void imageFieldListDecides_data();
    void imageFieldListDecides();
    void floatingCorners_data();
    void floatingCorners();
    void cornerChangeWithoutPictureShowsNothing();
    void tickingTheBoxOnlyEnablesCorners();
    void closeKeyHidesPanel();
    void rowResizeShowsPanel();
    void errorPictureFollowsTheBox();
    void sheetChangeHidesPreview();
    void closingTheProjectClearsPreview();
    void lastSelectedPictureWins();
    void revealShowsThePreviewedFile_data();
    void revealShowsThePreviewedFile();
    void revealOfMissingFileTellsSo();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void openProject(const QString &imageField = QStringLiteral("Immagine"));
    void select(int col, int row);
    // Waits until the preview has shown the answer for the selected cell.
    bool waitForAnswer();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImagePreview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(path(QStringLiteral("img"))));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    QPainter(&picture).fillRect(100, 100, 200, 150, Qt::yellow);
    QVERIFY(picture.save(path(QStringLiteral("img/a1.png"))));
    QFile broken(path(QStringLiteral("img/a2.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG not really");
    broken.close();
    QVERIFY(startTestProgram(m_dir->path()));
    // The docked preview is part of the tool panel.
    if (!QNMain->PanelKeys->isVisible())
        QNMain->Action_ToolPanelShowHide();
}

void TestImagePreview::cleanup()
{
    Shell::resetRunner();
    DestroyForms();
    TestHooks::clear();
}

void TestImagePreview::openProject(const QString &imageField)
{
    const QString project = writeTestProject(path(QStringLiteral("test.zuz")),
                                             {{path(QStringLiteral("catalog.xlsx")), "Arredo", "Codice", "Famiglia", imageField},
                                              {path(QStringLiteral("catalog.xlsx")), "Luci", "Codice", "", ""}},
                                             QStringLiteral("CR"), QStringLiteral("FAFA"), path(QStringLiteral("img")));
    QVERIFY(QNMain->Action_CaricaProgetto(project));
    frmProject->SetProject();
    QCOMPARE(QNMain->General_ActiveSheet, QStringLiteral("Arredo"));
    QVERIFY(QNMain->ToolBarMain->isEnabled());
    TestHooks::shownMessages().clear();
}

void TestImagePreview::select(int col, int row)
{
    QNMain->SG1->SelectCell(col, row);
    QCOMPARE(QNMain->SG1->FocusedCell(), (GridCell{col, row}));
}

bool TestImagePreview::waitForAnswer()
{
    // Answered: either the picture or an error picture shows, with its label.
    return QTest::qWaitFor([] {
        return !QNMain->LabelImageWatch->text().isEmpty()
            && (!QNMain->ImageWatch->isHidden() || !QNMain->ImageErrore->isHidden());
    }, 10000);
}

void TestImagePreview::optionsLieInTheToolBar()
{
    // The box and its corners are the tool bar's preview options, not the side panel's.
    for (QWidget *w : std::initializer_list<QWidget *>{QNMain->cbFloatingImage, QNMain->rbFloatingLU,
                                                       QNMain->rbFloatingRU, QNMain->rbFloatingLD,
                                                       QNMain->rbFloatingRD}) {
        QVERIFY2(QNMain->PanelAnteprimaImmagini->isAncestorOf(w), qPrintable(w->objectName()));
        QVERIFY(!QNMain->PanelKeys->isAncestorOf(w));
        QVERIFY(w->isVisible());
    }
    QCOMPARE(QNMain->cbFloatingImage->text(), UIText[164]);
    // The corners sit as the corners they stand for.
    QVERIFY(QNMain->rbFloatingLU->x() < QNMain->rbFloatingRU->x());
    QVERIFY(QNMain->rbFloatingLU->y() < QNMain->rbFloatingLD->y());
    QCOMPARE(QNMain->rbFloatingRD->pos(), QPoint(QNMain->rbFloatingRU->x(), QNMain->rbFloatingLD->y()));
    // The whole text of the box is shown.
    QVERIFY(QNMain->cbFloatingImage->width() >= QNMain->cbFloatingImage->sizeHint().width());
    QVERIFY(QNMain->PanelAnteprimaImmagini->geometry().right() < QNMain->RctToolPanelShowHide->x());
}

void TestImagePreview::previewStates_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("state"); // picture, missing, unreadable, none
    QTest::addColumn<QString>("label");
    QTest::newRow("picture") << ImageColumn << PictureRow << "picture" << "a1.png";
    QTest::newRow("unreadable") << ImageColumn << UnreadableRow << "unreadable" << "a2.png";
    QTest::newRow("missing") << ImageColumn << MissingRow << "missing" << "<285>";
    QTest::newRow("empty image cell") << ImageColumn << EmptyRow << "none" << "";
    QTest::newRow("not an image column") << 2 << PictureRow << "none" << "";
}

void TestImagePreview::previewStates()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, state);
    QFETCH(QString, label);
    if (label == QLatin1String("<285>"))
        label = UIText[285];
    openProject();
    QNMain->cbFloatingImage->setChecked(true);
    // Another state is on show first: whatever comes next replaces or clears it.
    select(ImageColumn, state == QLatin1String("picture") ? MissingRow : PictureRow);
    QVERIFY(waitForAnswer());
    select(col, row);
    // The label changes together with the picture when the file has been read.
    QTRY_COMPARE_WITH_TIMEOUT(QNMain->LabelImageWatch->text(), label, 10000);
    QCOMPARE(QNMain->LabelImageWatchFloating->text(), label);

    const bool picture = state == QLatin1String("picture");
    const bool error = state == QLatin1String("missing") || state == QLatin1String("unreadable");
    const bool shown = picture || error;
    QCOMPARE(!QNMain->ImageWatch->isHidden(), picture);
    QCOMPARE(!QNMain->ImageWatchFloating->isHidden(), picture);
    QCOMPARE(QNMain->ImageWatch->HasPicture(), picture);
    QCOMPARE(!QNMain->ImageErrore->isHidden(), error);
    QCOMPARE(!QNMain->ImageErroreFloating->isHidden(), error);
    QCOMPARE(QNMain->ImageErroreFlag, error);
    QCOMPARE(QNMain->PanelFloating->isVisible(), shown);
    QCOMPARE(QNMain->RectangleShadow->isVisible(), shown);
    QCOMPARE(QNMain->popRivelaImmagineInEsploraRisorse->isEnabled(), shown);
    QCOMPARE(QNMain->mnuRivelaImmagineInEsploraRisorse->isEnabled(), shown);
    if (picture) {
        // Decoded at the size it is shown, not at its own 640 x 480.
        const QSize decoded = QNMain->ImageWatch->Picture().size();
        QVERIFY(decoded.width() <= 640 && decoded.height() <= 480);
        QCOMPARE(decoded.width() * 3, decoded.height() * 4);
    }
    if (error) {
        const QLabel *expected = state == QLatin1String("missing") ? QNMain->ImageNonTrovata : QNMain->ImageNonRiconosciuta;
        QCOMPARE(samePicture(QNMain->ImageErrore->pixmap()), samePicture(expected->pixmap()));
        QCOMPARE(samePicture(QNMain->ImageErroreFloating->pixmap()), samePicture(expected->pixmap()));
    }
    QVERIFY(TestHooks::shownMessages().isEmpty());
}

void TestImagePreview::imageFieldListDecides_data()
{
    QTest::addColumn<QString>("imageField");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("image");
    QTest::newRow("the image column") << "Immagine" << ImageColumn << true;
    QTest::newRow("two names, first") << "Descrizione,Immagine" << 2 << true;
    QTest::newRow("two names, second") << "Descrizione,Immagine" << ImageColumn << true;
    QTest::newRow("blank after the comma") << "Descrizione, Immagine" << ImageColumn << false;
    QTest::newRow("before the blank") << "Descrizione, Immagine" << 2 << true;
    QTest::newRow("other letter case") << "immagine" << ImageColumn << false;
}

void TestImagePreview::imageFieldListDecides()
{
    QFETCH(QString, imageField);
    QFETCH(int, col);
    QFETCH(bool, image);
    openProject(imageField);
    select(col, MissingRow);
    QCOMPARE(QNMain->popRivelaImmagineInEsploraRisorse->isEnabled(), image);
    if (image) {
        // "Tavolo <Rovere>" and "a3.png" name no file in the image folder.
        QTRY_COMPARE_WITH_TIMEOUT(QNMain->LabelImageWatch->text(), UIText[285], 10000);
    } else {
        QVERIFY(QNMain->LabelImageWatch->text().isEmpty());
    }
}

void TestImagePreview::floatingCorners_data()
{
    QTest::addColumn<QString>("corner");
    QTest::newRow("left-up") << "rbFloatingLU";
    QTest::newRow("right-up") << "rbFloatingRU";
    QTest::newRow("left-down") << "rbFloatingLD";
    QTest::newRow("right-down") << "rbFloatingRD";
}

void TestImagePreview::floatingCorners()
{
    QFETCH(QString, corner);
    openProject();
    QNMain->cbFloatingImage->setChecked(true);
    select(ImageColumn, PictureRow);
    QVERIFY(waitForAnswer());
    auto *button = QNMain->findChild<QRadioButton *>(corner);
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    button->setChecked(true);
    QVERIFY(QNMain->PanelFloating->isVisible());
    const QRect grid = QNMain->SG1->geometry();
    const QSize panel = QNMain->PanelFloating->size();
    QCOMPARE(panel, QSize(205, 219));
    const bool left = corner.endsWith(QLatin1String("LU")) || corner.endsWith(QLatin1String("LD"));
    const bool up = corner.endsWith(QLatin1String("U"));
    const QPoint expected(left ? grid.x() + 30 : grid.x() + grid.width() - panel.width() - 30,
                          up ? grid.y() + 100 : grid.y() + grid.height() - panel.height() + 30);
    QCOMPARE(QNMain->PanelFloating->pos(), expected);
    QCOMPARE(QNMain->RectangleShadow->pos(), expected + QPoint(5, 10));
    // It hangs over the sheet grid, and its shadow lies behind it.
    const QRect onScreen(QNMain->PanelFloating->mapToGlobal(QPoint(0, 0)), panel);
    const QRect gridOnScreen(QNMain->SG1->mapToGlobal(QPoint(0, 0)), grid.size());
    QVERIFY(gridOnScreen.intersects(onScreen));
    QCOMPARE(QNMain->PanelFloating->parentWidget(), QNMain->RectangleShadow->parentWidget());
    const QObjectList siblings = QNMain->PanelFloating->parentWidget()->children();
    QVERIFY(siblings.indexOf(QNMain->RectangleShadow) < siblings.indexOf(QNMain->PanelFloating));
    QCOMPARE(QNMain->LabelImageWatchFloating->text(), QStringLiteral("a1.png"));
}

void TestImagePreview::cornerChangeWithoutPictureShowsNothing()
{
    openProject();
    QNMain->cbFloatingImage->setChecked(true);
    select(2, PictureRow); // not an image column
    QVERIFY(QNMain->ImageWatchFloating->isHidden());
    QNMain->rbFloatingRD->setChecked(true);
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QVERIFY(!QNMain->RectangleShadow->isVisible());
    // The missing state shows an error picture, not a picture: a corner change shows nothing either.
    select(ImageColumn, MissingRow);
    QVERIFY(waitForAnswer());
    QNMain->sbFloatingExit->click();
    QNMain->rbFloatingLU->setChecked(true);
    QVERIFY(!QNMain->PanelFloating->isVisible());
}

void TestImagePreview::tickingTheBoxOnlyEnablesCorners()
{
    openProject();
    select(ImageColumn, PictureRow);
    QVERIFY(waitForAnswer());
    // Unticked: the picture shows docked only, the corners cannot be chosen.
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QVERIFY(!QNMain->rbFloatingLU->isEnabled());
    QNMain->cbFloatingImage->setChecked(true);
    QVERIFY(QNMain->rbFloatingLU->isEnabled());
    QVERIFY(QNMain->rbFloatingRD->isEnabled());
    QVERIFY(!QNMain->PanelFloating->isVisible());
    // The next selection shows it; unticking hides it and disables the corners.
    select(ImageColumn, UnreadableRow);
    QVERIFY(QNMain->PanelFloating->isVisible());
    QNMain->cbFloatingImage->setChecked(false);
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QVERIFY(!QNMain->RectangleShadow->isVisible());
    QVERIFY(!QNMain->rbFloatingRU->isEnabled());
}

void TestImagePreview::closeKeyHidesPanel()
{
    openProject();
    QNMain->cbFloatingImage->setChecked(true);
    select(ImageColumn, PictureRow);
    QVERIFY(waitForAnswer());
    QVERIFY(QNMain->PanelFloating->isVisible());
    // The key, a picture alone, says what it does.
    QCOMPARE(QNMain->sbFloatingExit->toolTip(), UIText[331]);
    QTest::mouseClick(QNMain->sbFloatingExit, Qt::LeftButton);
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QVERIFY(!QNMain->RectangleShadow->isVisible());
    // Its picture is still loaded, so choosing a corner brings it back there.
    QNMain->rbFloatingRU->setChecked(true);
    QVERIFY(QNMain->PanelFloating->isVisible());
    QCOMPARE(QNMain->PanelFloating->x(), QNMain->SG1->geometry().right() + 1 - 205 - 30);
}

void TestImagePreview::rowResizeShowsPanel()
{
    openProject();
    QNMain->cbFloatingImage->setChecked(true);
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QNMain->SG1->verticalHeader()->resizeSection(0, 30);
    QVERIFY(QNMain->PanelFloating->isVisible());
    QCOMPARE(QNMain->PanelFloating->pos(), QNMain->SG1->geometry().topLeft() + QPoint(30, 100));
}

void TestImagePreview::errorPictureFollowsTheBox()
{
    openProject();
    select(ImageColumn, MissingRow);
    QVERIFY(waitForAnswer());
    QWidget *box = QNMain->RectangleImageWatch;
    QVERIFY(box->height() > 100);
    const auto centred = [box] {
        return QPoint((box->width() - 90) / 2, (box->height() - 80) / 2 - 10);
    };
    QCOMPARE(QNMain->ImageErrore->pos(), centred());
    QCOMPARE(QNMain->ImageErrore->size(), QSize(90, 80));
    // Too low a box hides the error picture; it comes back when the box grows.
    box->setFixedHeight(95);
    QTRY_VERIFY(QNMain->ImageErrore->isHidden());
    box->setFixedHeight(160);
    QTRY_VERIFY(!QNMain->ImageErrore->isHidden());
    QCOMPARE(QNMain->ImageErrore->pos(), centred());
}

void TestImagePreview::sheetChangeHidesPreview()
{
    openProject();
    QNMain->cbFloatingImage->setChecked(true);
    select(ImageColumn, PictureRow);
    QVERIFY(waitForAnswer());
    QTabWidget *tabs = QNMain->tcSheets[1];
    tabs->setCurrentIndex(tabs->currentIndex() + 1);
    QTRY_COMPARE(QNMain->General_ActiveSheet, QStringLiteral("Luci"));
    QVERIFY(QNMain->ImageWatch->isHidden());
    QVERIFY(QNMain->ImageWatchFloating->isHidden());
    QVERIFY(QNMain->LabelImageWatch->text().isEmpty());
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QVERIFY(!QNMain->popRivelaImmagineInEsploraRisorse->isEnabled());
}

void TestImagePreview::closingTheProjectClearsPreview()
{
    // The first column holds the pictures, and its title cell is the one selected
    // (a picture file named "Codice" that does not exist).
    openProject(QStringLiteral("Codice"));
    QNMain->cbFloatingImage->setChecked(true);
    QNMain->rbFloatingRU->setChecked(true);
    select(0, 1);
    select(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(QNMain->LabelImageWatch->text(), UIText[285], 10000);
    QVERIFY(QNMain->PanelFloating->isVisible());
    QNMain->Action_ChiudiProgetto(1);
    QVERIFY(!QNMain->ToolBarMain->isEnabled());
    QVERIFY(QNMain->ImageErrore->isHidden());
    QVERIFY(QNMain->LabelImageWatch->text().isEmpty());
    QVERIFY(!QNMain->PanelFloating->isVisible());
    QVERIFY(!QNMain->popRivelaImmagineInEsploraRisorse->isEnabled());
}

void TestImagePreview::lastSelectedPictureWins()
{
    openProject();
    // Moving down the column faster than pictures are read: the last cell's state
    // stays, whatever answers were on their way.
    for (int i = 0; i < 5; ++i) {
        select(ImageColumn, PictureRow);
        select(ImageColumn, MissingRow);
    }
    select(ImageColumn, UnreadableRow);
    // Answers arrive in order: once the last one is in, no earlier one can follow.
    QTRY_COMPARE_WITH_TIMEOUT(QNMain->LabelImageWatch->text(), QStringLiteral("a2.png"), 10000);
    QCOMPARE(samePicture(QNMain->ImageErrore->pixmap()), samePicture(QNMain->ImageNonRiconosciuta->pixmap()));
    QVERIFY(QNMain->ImageWatch->isHidden());
}

void TestImagePreview::revealShowsThePreviewedFile_data()
{
    QTest::addColumn<int>("exitCode"); // -1: the opener could not start
    QTest::addColumn<int>("text"); // what the box says failed; -1: no box
    QTest::newRow("shown") << 0 << -1;
    QTest::newRow("nothing shows it") << 3 << int(ProgramTextId::HandOverNoFileManager);
    QTest::newRow("no opener") << -1 << int(ProgramTextId::HandOverNoFileManager);
    QTest::newRow("gone meanwhile") << 2 << int(ProgramTextId::HandOverFileMissing);
    QTest::newRow("the opener failed") << 4 << int(ProgramTextId::HandOverOpenerFailed);
}

void TestImagePreview::revealShowsThePreviewedFile()
{
    QFETCH(int, exitCode);
    QFETCH(int, text);
    openProject();
    QStringList calls;
    Shell::setRunner([&calls, exitCode](const QString &program, const QStringList &arguments) {
        calls << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        return exitCode;
    });
    select(ImageColumn, PictureRow);
    QVERIFY(waitForAnswer());
    QCOMPARE(QNMain->EditCellValue->text(), QStringLiteral("a1.png"));
    TestHooks::setAutoAnswer(ansOk);
    QNMain->mnuRivelaImmagineInEsploraRisorse->trigger();
    QCOMPARE(calls.size(), 1);
#ifdef Q_OS_MACOS
    QCOMPARE(calls.first(), QStringLiteral("open|-R|") + path(QStringLiteral("img/a1.png")));
#else
    QCOMPARE(calls.first(), QStringLiteral("xdg-open|") + path(QStringLiteral("img")));
#endif
    // A desktop that cannot show the file says so, with the file.
    const auto &shown = TestHooks::shownMessages();
    if (exitCode == 0) {
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, int(mkError));
    // What failed, never the file blamed; where the file is, its path written plainly.
    const QString plain = QDir::toNativeSeparators(QFileInfo(path(QStringLiteral("img/a1.png"))).canonicalFilePath());
    const auto id = ProgramTextId(text);
    const QString said = id == ProgramTextId::HandOverFileMissing
        ? ProgramText(id, plain)
        : (id == ProgramTextId::HandOverOpenerFailed ? ProgramText(id, QStringLiteral("xdg-open"), exitCode)
                                                      : ProgramText(id))
            + QStringLiteral("<br><br>") + ProgramText(ProgramTextId::HandOverFileAt, plain);
    QCOMPARE(shown.first().text, QStringLiteral("<br><br>") + said);
    QVERIFY(!shown.first().text.contains(UIText[283]));
}

void TestImagePreview::revealOfMissingFileTellsSo()
{
    openProject();
    QStringList calls;
    Shell::setRunner([&calls](const QString &program, const QStringList &) {
        calls << program;
        return 0;
    });
    select(ImageColumn, MissingRow);
    QVERIFY(waitForAnswer());
    QVERIFY(QNMain->popRivelaImmagineInEsploraRisorse->isEnabled());
    QNMain->popRivelaImmagineInEsploraRisorse->trigger();
    QVERIFY(calls.isEmpty());
    QCOMPARE(TestHooks::shownMessages().size(), 1);
    const TestHooks::ShownMessage &m = TestHooks::shownMessages().first();
    QCOMPARE(m.title, UIText[255]);
    QCOMPARE(m.kind, int(mkInfo));
    QCOMPARE(m.text, QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>:<br><br>") + UIText[285]);
}

QTEST_MAIN(TestImagePreview)
#include "tst_imagepreview.moc"
