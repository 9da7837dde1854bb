// The image preview's widget-free rules: which columns hold pictures, which file a
// cell names, where the floating panel goes, and reading picture files.
#include "FloatingPanel.h"
#include "GridColours.h"
#include "ImageFields.h"
#include "PictureDecoder.h"
#include "SheetTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kFixtures = QStringLiteral(QUINDRO_PREVIEW_FIXTURES);

// Builds a two-row sheet with one column per name: row 0 holds the titles and row 1 a value under
// each. imageColumns relies on the column count equalling names.size() when it checks the size of
// the flag vector.
SheetTexts titles(const QStringList &names)
{
    SheetTexts sheet(2, int(names.size()));
    for (int c = 0; c < names.size(); ++c) {
        sheet.setText(0, c, names[c]);
        sheet.setText(1, c, QStringLiteral("value"));
    }
    return sheet;
}

// A picture with something on it, so its encoding is not trivially small.
QImage drawing(const QSize &size)
{
    // RGB32 carries no alpha, and the gradient below covers every pixel, so no uninitialised
    // memory reaches the encoders.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(200, 120, 40));
    gradient.setColorAt(1, QColor(30, 90, 160));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 7));
    // White lines start every 97 pixels and cross the picture from (x, 0) to (width - x, height).
    // For a width of 120 only x = 0 and x = 97 are drawn: 0 to 120, and 97 to 23.
    for (int x = 0; x < size.width(); x += 97)
        painter.drawLine(x, 0, size.width() - x, size.height());
    return image;
}

} // namespace

// Each slot with a _data partner runs once per row. m_dir is one temporary folder shared by every
// slot, so each slot or row writes under a distinct file name.
class TestPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageColumns_data();
    void imageColumns();
    void columnRoles_data();
    void columnRoles();
    void filePath_data();
    void filePath();
    void fileName_data();
    void fileName();
    void floatingPosition_data();
    void floatingPosition();
    void decode_data();
    void decode();
    void decodeFitsTheShownSize();
    void decodeKeepsOrientation();
    void printFormats_data();
    void printFormats();
    void onlyLatestRequestIsAnswered();
    void cancelledRequestIsNotAnswered();

private:
    QTemporaryDir m_dir;
};

// coord is the expected ReturnCoord text: matched column indexes in list order, each followed by a
// comma after a leading comma, or ",," when nothing matches. images is the set of flagged columns,
// so "Foto2,Foto1" gives ",2,1," but flags columns 1 and 2.
void TestPreview::imageColumns_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("coord");
    QTest::addColumn<QList<int>>("images");

    const QStringList photos{"Codice", "Foto1", "Foto2", "Prezzo"};
    QTest::newRow("one name") << photos << "Foto1" << ",1," << QList<int>{1};
    QTest::newRow("two names") << photos << "Foto1,Foto2" << ",1,2," << QList<int>{1, 2};
    // The piece " Foto2" keeps its leading blank and so matches no title.
    QTest::newRow("blank after the comma") << photos << "Foto1, Foto2" << ",1," << QList<int>{1};
    QTest::newRow("names in list order") << photos << "Foto2,Foto1" << ",2,1," << QList<int>{1, 2};
    // A title found in two columns yields both indexes, in column order.
    QTest::newRow("title in two columns") << QStringList{"Foto", "Codice", "Foto"} << "Foto" << ",0,2,"
                                          << QList<int>{0, 2};
    // A repeated name is repeated in coord, but its column is flagged once.
    QTest::newRow("name given twice") << photos << "Foto1,Foto1" << ",1,1," << QList<int>{1};
    QTest::newRow("case-sensitive") << photos << "foto1" << ",," << QList<int>{};
    QTest::newRow("title not trimmed") << QStringList{"Foto1 ", "Foto2"} << "Foto1" << ",," << QList<int>{};
    QTest::newRow("empty pieces skipped") << photos << ",,Foto2,," << ",2," << QList<int>{2};
    QTest::newRow("empty list") << photos << "" << ",," << QList<int>{};
    // The empty piece before the comma is skipped, so it never reaches the empty title in column
    // 0.
    QTest::newRow("empty title never matches") << QStringList{"", "Foto1"} << ",Foto1" << ",1," << QList<int>{1};
    QTest::newRow("blank name names no blank title") << QStringList{" ", "Foto1"} << " ,Foto1" << ",1,"
                                                     << QList<int>{1};
}

// uniqueColumn and groupColumn are -1 when the name is empty, blank or matches no title exactly.
// Each entry in bands tells whether an ordinary cell in that row takes the cell colours (true) or
// the band colours.
void TestPreview::columnRoles_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("unique");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("uniqueColumn");
    QTest::addColumn<int>("groupColumn");
    QTest::addColumn<QList<bool>>("bands"); // rows 0 to 4; empty when there are none

    // Data rows 1 to 4 hold A, A, B, B in every column.
    const QList<bool> banded{true, false, false, true, true};
    // With grouping on a column holding A, A, B, B, the band changes with the value: rows 1 and 2
    // (A) are off, rows 3 and 4 (B) are on, and the title row counts as on.
    QTest::newRow("named roles") << QStringList{"Codice", "Famiglia"} << "Codice" << "Famiglia" << 0 << 1
                                 << banded;
    // A pivot sheet's corner, an .xls with empty titles, columns a paste added.
    QTest::newRow("no grouping, an empty title") << QStringList{"Codice", "", "Prezzo"} << "Codice" << "" << 0
                                                 << -1 << QList<bool>{};
    // A blank group name finds no column even though a title is the same blank.
    QTest::newRow("no grouping, blank name and title") << QStringList{"Codice", " "} << "Codice" << " " << 0 << -1
                                                       << QList<bool>{};
    // With no unique code the grouping column is still found, and the bands still follow it.
    QTest::newRow("no unique code, an empty title") << QStringList{"", "Famiglia"} << "" << "Famiglia" << -1 << 1
                                                    << banded;
    QTest::newRow("grouping after empty titles") << QStringList{"", "", "Famiglia"} << "" << "Famiglia" << -1 << 2
                                                 << banded;
    // Matching is exact: "codice" differs in case and "Famiglia " has a trailing blank, so neither
    // role is found.
    QTest::newRow("exact titles") << QStringList{"codice", "Famiglia "} << "Codice" << "Famiglia" << -1 << -1
                                  << QList<bool>{};
}

void TestPreview::columnRoles()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, unique);
    QFETCH(QString, group);
    QFETCH(int, uniqueColumn);
    QFETCH(int, groupColumn);
    QFETCH(QList<bool>, bands);
    // The titles given, then an ordinary column "Nota".
    const int ordinary = int(titles.size());
    // Five rows (titles plus four data rows), and one column more than the titles for "Nota". That
    // column, at index ordinary, is never a role column, so it serves as the ordinary cell.
    SheetTexts sheet(5, ordinary + 1);
    const QStringList values{"A", "A", "B", "B"};
    for (int c = 0; c <= ordinary; ++c) {
        sheet.setText(0, c, c < ordinary ? titles[c] : QStringLiteral("Nota"));
        for (int r = 1; r <= 4; ++r)
            sheet.setText(r, c, values[r - 1]);
    }
    const GridColourRoles roles = GridColourRoles::compute(sheet, unique, group, QString());
    QCOMPARE(roles.uniqueColumn, uniqueColumn);
    QCOMPARE(roles.groupColumn, groupColumn);
    // The numbers only mark which palette entry GridCellColours picks: the asserts expect 1 and 2
    // for cell background and text, and 8 and 9 for the band pair.
    const GridPalette palette{1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int r = 0; r <= 4; ++r) {
        // An ordinary cell takes the cell colours in the "on" band (and where there
        // are no bands), the band colours otherwise.
        const bool on = bands.isEmpty() || bands[r];
        const auto [bg, fg] = GridCellColours(roles, palette, ordinary, r);
        QCOMPARE(bg, on ? 1u : 8u);
        QCOMPARE(fg, on ? 2u : 9u);
    }
    // Without a grouping column, row 2 must give background 1 in every column but the unique one,
    // which may be coloured otherwise. When uniqueColumn is -1, no column is skipped.
    if (groupColumn < 0) {
        for (int c = 0; c <= ordinary; ++c) {
            if (c == uniqueColumn)
                continue;
            QCOMPARE(GridCellColours(roles, palette, c, 2).first, 1u); // never the grouping colour
        }
    }
}

// Checks that ReturnCoord, the ImageColumns vector and IsImageField agree. The loop runs from one
// index before the first column to one past the last, and both ends must be false. flags is
// indexed only inside the sheet.
void TestPreview::imageColumns()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, list);
    QFETCH(QString, coord);
    QFETCH(QList<int>, images);
    const SheetTexts sheet = ::titles(titles);
    QCOMPARE(ImageFields::ReturnCoord(sheet, list), coord);
    const std::vector<bool> flags = ImageFields::ImageColumns(sheet, list);
    QCOMPARE(int(flags.size()), int(titles.size()));
    for (int c = -1; c <= titles.size(); ++c) {
        const bool image = images.contains(c);
        QCOMPARE(ImageFields::IsImageField(sheet, c, list), image);
        if (c >= 0 && c < titles.size())
            QCOMPARE(bool(flags[size_t(c)]), image);
    }
}

// absolute tells whether IsAbsolutePath treats the value as rooted, and a rooted value comes back
// unchanged even when the folder is in use. A drive letter, or a leading slash or backslash,
// counts as rooted. A colon further on does not, so "ab:c.jpg" becomes "/p/ab:c.jpg". A folder
// ending in a slash gets no second one, and an empty or unused folder leaves the value as it is.
void TestPreview::filePath_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("useFolder");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("absolute");

    QTest::newRow("folder joined") << "img/a.jpg" << true << "/Users/x/Pictures" << "/Users/x/Pictures/img/a.jpg"
                                   << false;
    QTest::newRow("folder with its slash") << "a.jpg" << true << "/p/" << "/p/a.jpg" << false;
    QTest::newRow("empty folder field") << "a.jpg" << true << "" << "a.jpg" << false;
    QTest::newRow("folder not in use") << "a.jpg" << false << "/p" << "a.jpg" << false;
    QTest::newRow("drive letter") << "C:\\pictures\\a.jpg" << true << "/p" << "C:\\pictures\\a.jpg" << true;
    QTest::newRow("slash") << "/x/b.jpg" << true << "/p" << "/x/b.jpg" << true;
    QTest::newRow("two slashes") << "//server/b.jpg" << true << "/p" << "//server/b.jpg" << true;
    QTest::newRow("backslash") << "\\b.jpg" << true << "/p" << "\\b.jpg" << true;
    QTest::newRow("two backslashes") << "\\\\server\\b.jpg" << true << "/p" << "\\\\server\\b.jpg" << true;
    QTest::newRow("colon further on") << "ab:c.jpg" << true << "/p" << "/p/ab:c.jpg" << false;
    // The shortest value is still treated as relative and joined: "/p/a".
    QTest::newRow("one character") << "a" << true << "/p" << "/p/a" << false;
}

void TestPreview::filePath()
{
    QFETCH(QString, value);
    QFETCH(bool, useFolder);
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(bool, absolute);
    QCOMPARE(ImageFields::IsAbsolutePath(value), absolute);
    QCOMPARE(ImageFields::FilePath(value, useFolder, folder), path);
}

// FileName keeps the text after the last slash or backslash, as the drive-letter row shows, and
// gives an empty name when the path ends in a separator.
void TestPreview::fileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << "/Users/x/Pictures/img/a.jpg" << "a.jpg";
    QTest::newRow("drive letter") << "C:\\pictures\\a.jpg" << "a.jpg";
    QTest::newRow("bare name") << "a.jpg" << "a.jpg";
    QTest::newRow("folder only") << "/p/" << "";
}

void TestPreview::fileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(ImageFields::FileName(path), name);
}

// The panel is 205 by 219 and its current place is (7, 9). Left corners sit 30 in from the grid's
// left edge and right corners 30 in from its right edge: 800 - 205 - 30 = 565. Up corners sit 100
// below the top. Down corners put the panel's bottom 30 below the grid's bottom: 500 - 219 + 30 =
// 311.
void TestPreview::floatingPosition_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<QRect>("grid");
    QTest::addColumn<QPoint>("expected");
    const QRect grid(0, 0, 800, 500);
    QTest::newRow("left-up") << int(FloatingCorner::LeftUp) << grid << QPoint(30, 100);
    QTest::newRow("right-up") << int(FloatingCorner::RightUp) << grid << QPoint(800 - 205 - 30, 100);
    QTest::newRow("left-down") << int(FloatingCorner::LeftDown) << grid << QPoint(30, 500 - 219 + 30);
    QTest::newRow("right-down") << int(FloatingCorner::RightDown) << grid << QPoint(565, 311);
    QTest::newRow("no corner keeps its place") << int(FloatingCorner::None) << grid << QPoint(7, 9);
    // The grid's own left and top are added, giving (345, 221).
    QTest::newRow("grid away from the origin") << int(FloatingCorner::RightDown) << QRect(10, 20, 600, 400)
                                               << QPoint(10 + 600 - 205 - 30, 20 + 400 - 219 + 30);
}

void TestPreview::floatingPosition()
{
    QFETCH(int, corner);
    QFETCH(QRect, grid);
    QFETCH(QPoint, expected);
    const QPoint at = FloatingPanelPosition(FloatingCorner(corner), grid, QSize(205, 219), QPoint(7, 9));
    QCOMPARE(at, expected);
    // The shadow is the panel's position moved by (5, 10).
    QCOMPARE(FloatingShadowPosition(at), at + QPoint(5, 10));
}

void TestPreview::decode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: the file is not written
    QTest::addColumn<int>("state");

    // The PNG is encoded once in memory and shared by the rows that need it.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        drawing(QSize(120, 80)).save(&buffer, "PNG");
    }
    QTest::newRow("picture") << "a.png" << png << int(PictureAnswer::State::Picture);
    // The content decides, not the extension.
    QTest::newRow("picture whose name says otherwise") << "a.jpg" << png << int(PictureAnswer::State::Picture);
    QTest::newRow("missing") << "none.png" << QByteArray() << int(PictureAnswer::State::Missing);
    // decode creates this name as a directory, which is reported as Missing like an absent file.
    QTest::newRow("a folder") << "folder.png" << QByteArray() << int(PictureAnswer::State::Missing);
    QTest::newRow("only a signature") << "sig.png" << QByteArray("\x89PNG") << int(PictureAnswer::State::Unreadable);
    // The first third of the PNG: it starts like a picture but its data stops.
    QTest::newRow("cut short") << "cut.png" << png.left(png.size() / 3) << int(PictureAnswer::State::Unreadable);
    // QByteArray("") is empty but not null, so decode writes a zero-byte file for this row.
    QTest::newRow("empty file") << "empty.jpg" << QByteArray("") << int(PictureAnswer::State::Unreadable);
    QTest::newRow("text") << "note.jpg" << QByteArray("not a picture at all\n") << int(PictureAnswer::State::Unreadable);
}

void TestPreview::decode()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, state);
    // The data tag, with blanks turned to underscores, is prefixed to the name so rows don't
    // collide in the shared folder. For example, "cut short" with "cut.png" gives
    // "cut_short_cut.png".
    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_') + name);
    if (name == QLatin1String("folder.png")) {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isNull()) {
        // The QFile closes at the end of this block, so the bytes are on disk before Decode reads
        // them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const PictureAnswer answer = PictureDecoder::Decode(path, QSize(400, 400));
    QCOMPARE(int(answer.state), state);
    // The path is echoed back whatever the state.
    QCOMPARE(answer.path, path);
    // An image is present exactly when the state is Picture.
    QCOMPARE(answer.image.isNull(), state != int(PictureAnswer::State::Picture));
    if (state == int(PictureAnswer::State::Picture)) {
        // Smaller than the bound: read at its own size, never enlarged.
        QCOMPARE(answer.image.size(), QSize(120, 80));
        QCOMPARE(answer.sourceSize, QSize(120, 80));
    }
    if (state == int(PictureAnswer::State::Unreadable))
        QVERIFY(!answer.error.isEmpty());
}

void TestPreview::decodeFitsTheShownSize()
{
    // 3000 by 2000 fitted into 300 by 300 scales by the smaller ratio, 300/2000 against 300/3000,
    // so 0.1, giving 300 by 200. In 150 by 600 the ratio is 0.05, giving 150 by 100. An invalid
    // QSize sets no bound. sourceSize always reports the stored size.
    const QString path = m_dir.filePath(QStringLiteral("large.jpg"));
    QVERIFY(drawing(QSize(3000, 2000)).save(path, "JPEG", 85));
    const PictureAnswer answer = PictureDecoder::Decode(path, QSize(300, 300));
    QCOMPARE(int(answer.state), int(PictureAnswer::State::Picture));
    QCOMPARE(answer.sourceSize, QSize(3000, 2000));
    QCOMPARE(answer.image.size(), QSize(300, 200));
    // The same picture in a tall box keeps its proportions too.
    QCOMPARE(PictureDecoder::Decode(path, QSize(150, 600)).image.size(), QSize(150, 100));
    // No bound: full size.
    QCOMPARE(PictureDecoder::Decode(path, QSize()).image.size(), QSize(3000, 2000));
}

void TestPreview::decodeKeepsOrientation()
{
    // A photo taken upright is stored on its side with an orientation mark.
    QImageWriter writer(m_dir.filePath(QStringLiteral("turned.jpg")), "jpeg");
    // The writer stores 800 by 400 pixels with a quarter-turn mark. sourceSize of 400 by 800 shows
    // the turn is applied before fitting, and 200 by 200 then scales by 0.25 to 100 by 200. The
    // test is skipped where the writer can't store the mark.
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        QSKIP("this JPEG writer does not store the orientation");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(drawing(QSize(800, 400))));
    const PictureAnswer answer = PictureDecoder::Decode(writer.fileName(), QSize(200, 200));
    QCOMPARE(answer.sourceSize, QSize(400, 800));
    QCOMPARE(answer.image.size(), QSize(100, 200));
}

// The formats print pictures come in besides JPEG and PNG, as the layout program
// places them: read through Qt's readers for them, which Debian packages apart.
void TestPreview::printFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QSize>("size"); // as read, at the most 240 by 240
    QTest::newRow("TIFF, RGB") << "foto.tif" << QByteArray("tiff") << "qt6-image-formats-plugins" << QSize(24, 16);
    QTest::newRow("TIFF, CMYK") << "foto_cmyk.tif" << QByteArray("tiff") << "qt6-image-formats-plugins"
                                << QSize(24, 16);
    // No size is given for PDF, so only the proportion and the colour are checked.
    QTest::newRow("PDF") << "foto.pdf" << QByteArray("pdf") << "qt6-image-formats-plugin-pdf" << QSize();
}

// A missing reader fails the test rather than skipping it, and the message names the package that
// provides it. The fixture file must exist under kFixtures. Decode's error text is shown when the
// state is not Picture.
void TestPreview::printFormats()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QString, package);
    QFETCH(QSize, size);
    if (!QImageReader::supportedImageFormats().contains(format))
        QFAIL(qPrintable(QStringLiteral("Qt has no reader for %1 pictures here: install the Debian package %2")
                             .arg(QString::fromLatin1(format), package)));
    const QString path = kFixtures + u'/' + file;
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const PictureAnswer answer = PictureDecoder::Decode(path, QSize(240, 240));
    QVERIFY2(answer.state == PictureAnswer::State::Picture, qPrintable(answer.error));
    QVERIFY(!answer.image.isNull());
    if (size.isValid())
        QCOMPARE(answer.image.size(), size);
    // The picture is 3 by 2, its corner a green the reader must not have lost.
    QCOMPARE(answer.image.width() * 2, answer.image.height() * 3);
    // The pixel is sampled one eighth of the way along each side, inside the corner.
    const QColor corner = answer.image.pixelColor(answer.image.width() / 8, answer.image.height() / 8);
    QVERIFY2(corner.green() > 150 && corner.red() < 120 && corner.blue() < 170 && corner.blue() > 70,
        qPrintable(corner.name()));
    // A smaller box: the picture is fitted into it.
    const PictureAnswer fitted = PictureDecoder::Decode(path, QSize(12, 12));
    QCOMPARE(int(fitted.state), int(PictureAnswer::State::Picture));
    // 3 by 2 fitted into 12 by 12 is limited by the width: 12 by 8.
    QCOMPARE(fitted.image.size(), QSize(12, 8));
}

// Twelve 1200 by 800 JPEGs are requested back to back. Request returns an id for each, and last
// holds the twelfth. Answered carries the id and then the PictureAnswer. Decoded() counts files
// actually read, and it must stay below twelve.
void TestPreview::onlyLatestRequestIsAnswered()
{
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        paths << m_dir.filePath(QStringLiteral("seq%1.jpg").arg(i));
        QVERIFY(drawing(QSize(1200, 800)).save(paths.last(), "JPEG"));
    }
    PictureDecoder decoder;
    QSignalSpy spy(&decoder, &PictureDecoder::Answered);
    quint64 last = 0;
    for (const QString &path : std::as_const(paths))
        last = decoder.Request(path, QSize(200, 200));
    // wait returns at the first Answered signal, or fails after ten seconds.
    QVERIFY(spy.wait(10000));
    // Answers come in order, so every earlier one was delivered (or dropped) first.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<quint64>(), last);
    QCOMPARE(spy.at(0).at(1).value<PictureAnswer>().path, paths.last());
    QVERIFY2(decoder.Decoded() < int(paths.size()), "requests replaced before they started are not read");
}

// Cancel is called after the first request, and the second names a file that is never written. The
// only answer must be the second, with state Missing, so cancelling does not stop later requests
// from being answered.
void TestPreview::cancelledRequestIsNotAnswered()
{
    const QString first = m_dir.filePath(QStringLiteral("first.jpg"));
    QVERIFY(drawing(QSize(600, 400)).save(first, "JPEG"));
    PictureDecoder decoder;
    QSignalSpy spy(&decoder, &PictureDecoder::Answered);
    decoder.Request(first, QSize(100, 100));
    decoder.Cancel();
    const quint64 second = decoder.Request(m_dir.filePath(QStringLiteral("absent.jpg")), QSize(100, 100));
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<quint64>(), second);
    QCOMPARE(int(spy.at(0).at(1).value<PictureAnswer>().state), int(PictureAnswer::State::Missing));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
