// The image preview of the main window:
//  1. reading a 6000 x 4000 JPEG at full size next to reading it at the size the
//     preview shows it (the decoder alone);
//  2. from the selection of an image cell to the picture on show, for that photo,
//     a missing file and an unreadable one (the window's own path, answer included),
//     with the time the selection itself holds the window;
//  3. the selection running down an image column at key-repeat speed: the longest
//     pause of the event loop, and how many pictures were read for how many cells.
//
//   bench_preview [--width N] [--height N] [--rows N] [--repeat-ms N]
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "BenchSupport.h"
#include "Clock.h"
#include "Language.h"
#include "PictureDecoder.h"
#include "PictureView.h"
#include "Program.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "SheetTexts.h"
#include "TQNMain.h"
#include "TestHooks.h"
#include "TfrmProject.h"
#include "Vars.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

// A photo-like picture: soft shapes over a gradient, with grain, so that the JPEG
// is as large as a camera's.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(90, 140, 200));
    sky.setColorAt(1, QColor(230, 210, 170));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120, 200, 120));
        painter.setPen(Qt::NoPen);
        const int r = int(random.bounded(width / 8)) + 20;
        painter.drawEllipse(QPoint(int(random.bounded(width)), int(random.bounded(height))), r, r / 2);
    }
    painter.end();
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures
{
    double best = 0;
    double middle = 0;
};

Figures Summary(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.first(), times.at(times.size() / 2)};
}

// Runs work n times and returns the best and the middle time.
Figures Measure(int n, const std::function<void()> &work)
{
    QList<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < n; ++i) {
        timer.start();
        work();
        times << Ms(timer);
    }
    return Summary(times);
}

// Selects the image cell of row and waits until the preview shows its answer;
// returns the time to the answer, and in *held the time the selection itself took.
double ShowRow(int row, const QString &expectedLabel, double *held)
{
    QNMain->LabelImageWatch->clear();
    QElapsedTimer timer;
    timer.start();
    QNMain->GridX = 1;
    QNMain->UpdateImagePreview(1, 1, row);
    if (held)
        *held = Ms(timer);
    // The event loop sleeps until the answer comes, as the program's own does.
    QTimer heartbeat;
    heartbeat.start(100);
    while (QNMain->LabelImageWatch->text() != expectedLabel && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return Ms(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    UseBenchEnvironment(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int width = BenchOption(args, QStringLiteral("--width"), 6000);
    const int height = BenchOption(args, QStringLiteral("--height"), 4000);
    const int rows = BenchOption(args, QStringLiteral("--rows"), 60);
    const int repeatMs = BenchOption(args, QStringLiteral("--repeat-ms"), 33);

    // The pictures: one large photo under many names, one broken file, one missing.
    QElapsedTimer timer;
    timer.start();
    const QString folder = home.filePath(QStringLiteral("Immagini"));
    QDir().mkpath(folder);
    const QString photo = folder + QStringLiteral("/photo.jpg");
    if (!Photo(width, height).save(photo, "JPEG", 90)) {
        std::fprintf(stderr, "the photo could not be written\n");
        return 1;
    }
    for (int r = 1; r <= rows; ++r)
        QFile::link(photo, folder + QStringLiteral("/photo%1.jpg").arg(r));
    QFile broken(folder + QStringLiteral("/broken.jpg"));
    broken.open(QIODevice::WriteOnly);
    broken.write(QByteArray(4096, 'x').prepend("\xFF\xD8\xFF\xE0"));
    broken.close();
    std::printf("photo: %d x %d JPEG, %.1f MB, made in %lld ms\n", width, height,
                double(QFileInfo(photo).size()) / 1e6, timer.elapsed());

    // 1. The decoder alone, best and middle of five (the machine may be shared).
    const QSize bound(250, 330);
    QSize fullSize, fittedSize;
    const Figures fullMs = Measure(5, [&] { fullSize = QImageReader(photo).read().size(); });
    const Figures fittedMs = Measure(5, [&] { fittedSize = PictureDecoder::Decode(photo, bound).image.size(); });
    std::printf("reading the photo (decoder alone; best / middle of 5):\n");
    std::printf("  at full size %d x %d:        %8.1f / %8.1f ms\n", fullSize.width(), fullSize.height(), fullMs.best,
                fullMs.middle);
    std::printf("  at the shown size %d x %d:     %8.1f / %8.1f ms\n", fittedSize.width(), fittedSize.height(),
                fittedMs.best, fittedMs.middle);
    std::printf("  ratio shown size / full size: 1 : %.1f\n", fullMs.middle / std::max(fittedMs.middle, 0.001));

    // 2. The main window: a sheet whose image column names the pictures.
    Clock::setScale(1000);
    TestHooks::setAutoAnswer(ansOk);
    InitVars();
    SetExecutableFolder(home.filePath(QStringLiteral("Quindro.app/Contents/MacOS")));
    if (!CreateForms({QStringLiteral("Quindro")})) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }
    QNMain->show();
    Clock::setScale(1);
    const QString workbook = home.filePath(QStringLiteral("foto.xlsx"));
    SheetTexts sheet(rows + 3, 2);
    sheet.setText(0, 0, QStringLiteral("Codice"));
    sheet.setText(0, 1, QStringLiteral("Immagine"));
    for (int r = 1; r <= rows; ++r) {
        sheet.setText(r, 0, QStringLiteral("ART-%1").arg(r));
        sheet.setText(r, 1, QStringLiteral("photo%1.jpg").arg(r));
    }
    const int missingRow = rows + 1, brokenRow = rows + 2;
    sheet.setText(missingRow, 0, QStringLiteral("ART-M"));
    sheet.setText(missingRow, 1, QStringLiteral("missing.jpg"));
    sheet.setText(brokenRow, 0, QStringLiteral("ART-B"));
    sheet.setText(brokenRow, 1, QStringLiteral("broken.jpg"));
    QNMain->SG1->LoadTexts(std::move(sheet));
    frmProject->AppendDataFileRow({QStringLiteral("foto.xlsx"), QStringLiteral("Foto"), QStringLiteral("Codice"),
                                   QString(), QStringLiteral("Immagine"), workbook});
    frmProject->cbUsaCartellaImmagini->setChecked(true);
    frmProject->EditImagePath->setText(folder);
    DBNames[1] = workbook;
    QNMain->General_ActiveSheet = QStringLiteral("Foto");
    QNMain->General_ActiveGrid = 1;
    QNMain->ToolBarMain->setEnabled(true);
    QNMain->PanelKeys->setEnabled(true);
    QNMain->cbFloatingImage->setChecked(true);
    if (QNMain->PanelKeys->isHidden())
        QNMain->Action_ToolPanelShowHide();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    // Each figure is the best and the middle of five selections of different cells.
    int nextPhoto = 1;
    double held = 0;
    const auto showPhoto = [&] {
        const int row = nextPhoto++;
        double h = 0;
        ShowRow(row, QStringLiteral("photo%1.jpg").arg(row), &h);
        held = std::max(held, h);
    };
    const int firstDecodes = QNMain->Pictures->Decoded();
    const Figures photoMs = Measure(5, showPhoto);
    const int photoReads = QNMain->Pictures->Decoded() - firstDecodes;
    const QSize shown = QNMain->ImageWatch->Picture().size();
    // Missing and unreadable alternate with the photo, so each starts from a picture on show.
    QElapsedTimer one;
    Figures missingMs, brokenMs;
    {
        QList<double> m, b;
        for (int i = 0; i < 5; ++i) {
            one.start();
            ShowRow(missingRow, UIText[285], &held);
            m << Ms(one);
            ShowRow(nextPhoto, QStringLiteral("photo%1.jpg").arg(nextPhoto), nullptr);
            ++nextPhoto;
            one.start();
            ShowRow(brokenRow, QStringLiteral("broken.jpg"), &held);
            b << Ms(one);
            ShowRow(nextPhoto, QStringLiteral("photo%1.jpg").arg(nextPhoto), nullptr);
            ++nextPhoto;
        }
        missingMs = Summary(m);
        brokenMs = Summary(b);
    }
    std::printf("from the selection of an image cell to its preview (the window's path; best / middle of 5):\n");
    std::printf("  the photo (read to %d x %d):  %8.1f / %8.1f ms  (target <= 150 ms; middle %.2f of it)\n",
                shown.width(), shown.height(), photoMs.best, photoMs.middle, photoMs.middle / 150.0);
    std::printf("  a missing file:                %8.1f / %8.1f ms  (target <= 20 ms; middle %.2f of it)\n",
                missingMs.best, missingMs.middle, missingMs.middle / 20.0);
    std::printf("  an unreadable file:            %8.1f / %8.1f ms  (target <= 20 ms; middle %.2f of it)\n",
                brokenMs.best, brokenMs.middle, brokenMs.middle / 20.0);
    std::printf("  reads for 5 photos: %d; longest the selection itself held the window: %.2f ms\n", photoReads, held);
    std::printf("  ratio preview of the photo / full-size read alone: 1 : %.1f\n",
                fullMs.middle / std::max(photoMs.middle, 0.001));

    // 3. Down the image column at key-repeat speed.
    const int before = QNMain->Pictures->Decoded();
    GapMeter gaps;
    gaps.start();
    timer.restart();
    // One cell further down at every key repeat, driven by a timer as the keys would be.
    int row = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, &keys, [&] {
        if (++row > rows) {
            keys.stop();
            return;
        }
        QNMain->GridX = 1;
        QNMain->UpdateImagePreview(1, 1, row);
    });
    keys.start(repeatMs);
    const QString last = QStringLiteral("photo%1.jpg").arg(rows);
    while ((keys.isActive() || QNMain->LabelImageWatch->text() != last) && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double runMs = Ms(timer);
    gaps.stop();
    const int decoded = QNMain->Pictures->Decoded() - before;
    std::printf("down the image column, one cell every %d ms, %d cells:\n", repeatMs, rows);
    std::printf("  last picture on show after:       %8.1f ms (the keys took %d ms)\n", runMs, rows * repeatMs);
    std::printf("  longest pause of the event loop:  %8.2f ms\n", gaps.longestMs());
    std::printf("  pictures read / cells selected:   %d / %d (%.2f)\n", decoded, rows, double(decoded) / rows);

    DestroyForms();
    return 0;
}
