// The image preview: the picture of the selected image cell in the tool panel's box
// and in the floating panel over a corner of the sheet grid, the preview options of
// the tool bar, and the reveal-image command.
#include "TQNMain.h"

#include "FloatingPanel.h"
#include "ImageFields.h"
#include "Language.h"
#include "NamedWidget.h"
#include "PictureDecoder.h"
#include "PictureView.h"
#include "QNMessage.h"
#include "SheetGrid.h"
#include "TfrmProject.h"
#include "Vars.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs a routine when a watched widget is resized or enabled.
class WidgetWatch : public QObject
{
public:
    WidgetWatch(QObject *parent, QEvent::Type type, std::function<void()> onEvent)
        : QObject(parent), m_type(type), m_onEvent(std::move(onEvent))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type)
            m_onEvent();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_onEvent;
};

void watch(QWidget *widget, QEvent::Type type, QObject *owner, std::function<void()> onEvent)
{
    widget->installEventFilter(new WidgetWatch(owner, type, std::move(onEvent)));
}

// The floating panel and its parts (the panel is 205 by 219).
constexpr QSize FloatingSize(205, 219);
const QRect FloatingPictureRect(6, 26, 193, 164);
const QRect FloatingLabelRect(6, 194, 193, 20);
constexpr QSize ErrorPictureSize(90, 80);

QPixmap icon(const char *name, const QSize &size)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))).pixmap(size);
}

} // namespace

void TQNMain::BuildImagePreview()
{
    // Tool bar: the floating-preview box and its four corners, laid out as the
    // corners they stand for.
    auto *options = new QHBoxLayout(PanelAnteprimaImmagini);
    options->setContentsMargins(4, 0, 4, 0);
    options->setSpacing(6);
    cbFloatingImage = named<QCheckBox>("cbFloatingImage");
    options->addWidget(cbFloatingImage);
    auto *corners = new QGridLayout;
    corners->setSpacing(0);
    corners->setContentsMargins(0, 0, 0, 0);
    const struct {
        QRadioButton *&button;
        const char *name;
        const char *icon;
        int row, col;
    } cornerButtons[] = {{rbFloatingLU, "rbFloatingLU", "corner-lu", 0, 0},
                         {rbFloatingRU, "rbFloatingRU", "corner-ru", 0, 1},
                         {rbFloatingLD, "rbFloatingLD", "corner-ld", 1, 0},
                         {rbFloatingRD, "rbFloatingRD", "corner-rd", 1, 1}};
    for (const auto &c : cornerButtons) {
        c.button = named<QRadioButton>(c.name);
        c.button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c.icon))));
        c.button->setIconSize(QSize(16, 16));
        c.button->setEnabled(false);
        corners->addWidget(c.button, c.row, c.col);
    }
    rbFloatingLU->setChecked(true);
    options->addLayout(corners);
    options->addStretch(1);

    // Tool panel: the white preview box, the picture above its file name.
    RectangleImageWatch = named<QWidget>("RectangleImageWatch");
    RectangleImageWatch->setAttribute(Qt::WA_StyledBackground);
    RectangleImageWatch->setStyleSheet(
        QStringLiteral("QWidget#RectangleImageWatch { background: white; border: 1px solid #c8c8c8; }"));
    auto *box = new QVBoxLayout(RectangleImageWatch);
    box->setContentsMargins(6, 6, 6, 4);
    box->setSpacing(2);
    ImageWatch = named<PictureView>("ImageWatch");
    // The picture keeps its place while hidden, so the reader knows the size to decode to.
    QSizePolicy keep = ImageWatch->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ImageWatch->setSizePolicy(keep);
    ImageWatch->hide();
    LabelImageWatch = named<QLabel>("LabelImageWatch");
    LabelImageWatch->setTextFormat(Qt::PlainText); // a file name as it is written
    LabelImageWatch->setAlignment(Qt::AlignCenter);
    LabelImageWatch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->addWidget(ImageWatch, 1);
    box->addWidget(LabelImageWatch);
    ImageErrore = named<QLabel>("ImageErrore", RectangleImageWatch);
    ImageErrore->setFixedSize(ErrorPictureSize);
    ImageErrore->hide();

    // The two error pictures, never shown themselves.
    ImageNonTrovata = named<QLabel>("ImageNonTrovata", this);
    ImageNonTrovata->setPixmap(icon("picture-missing", ErrorPictureSize));
    ImageNonTrovata->hide();
    ImageNonRiconosciuta = named<QLabel>("ImageNonRiconosciuta", this);
    ImageNonRiconosciuta->setPixmap(icon("picture-unreadable", ErrorPictureSize));
    ImageNonRiconosciuta->hide();

    // The floating preview, over the sheet area, with its shadow behind it.
    RectangleShadow = named<QFrame>("RectangleShadow", MainBkg);
    RectangleShadow->setFixedSize(FloatingSize);
    RectangleShadow->setStyleSheet(QStringLiteral("QFrame#RectangleShadow { background: rgba(0, 0, 0, 70); }"));
    RectangleShadow->hide();
    PanelFloating = named<QWidget>("PanelFloating", MainBkg);
    PanelFloating->setFixedSize(FloatingSize);
    PanelFloating->setAttribute(Qt::WA_StyledBackground);
    PanelFloating->setStyleSheet(
        QStringLiteral("QWidget#PanelFloating { background: white; border: 1px solid #9e9e9e; }"));
    PanelFloating->hide();
    ImageWatchFloating = named<PictureView>("ImageWatchFloating", PanelFloating);
    ImageWatchFloating->setGeometry(FloatingPictureRect);
    ImageWatchFloating->hide();
    LabelImageWatchFloating = named<QLabel>("LabelImageWatchFloating", PanelFloating);
    LabelImageWatchFloating->setTextFormat(Qt::PlainText);
    LabelImageWatchFloating->setAlignment(Qt::AlignCenter);
    LabelImageWatchFloating->setGeometry(FloatingLabelRect);
    ImageErroreFloating = named<QLabel>("ImageErroreFloating", PanelFloating);
    ImageErroreFloating->setFixedSize(ErrorPictureSize);
    ImageErroreFloating->move(FloatingPictureRect.center() - QPoint(ErrorPictureSize.width(), ErrorPictureSize.height()) / 2);
    ImageErroreFloating->hide();
    sbFloatingExit = named<QToolButton>("sbFloatingExit", PanelFloating);
    sbFloatingExit->setAutoRaise(true);
    sbFloatingExit->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    sbFloatingExit->setGeometry(FloatingSize.width() - 24, 3, 20, 20);

    Pictures = new PictureDecoder(this);
}

void TQNMain::ConnectImagePreview()
{
    connect(cbFloatingImage, &QCheckBox::toggled, this, &TQNMain::cbFloatingImageChange);
    for (QRadioButton *rb : {rbFloatingLU, rbFloatingRU, rbFloatingLD, rbFloatingRD}) {
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                rbFloatingChange();
        });
    }
    connect(sbFloatingExit, &QToolButton::clicked, this, &TQNMain::sbFloatingExitClick);
    connect(SG1, &SheetGrid::OnRowSize, this, &TQNMain::SG1RowSize);
    connect(Pictures, &PictureDecoder::Answered, this,
            [this](quint64, const PictureAnswer &answer) { ShowPictureAnswer(answer); });
    watch(RectangleImageWatch, QEvent::Resize, this, [this] { RectangleImageWatchResize(); });
    // The floating panel keeps to its corner when the sheet area changes size.
    watch(MainBkg, QEvent::Resize, this, [this] {
        if (!PanelFloating->isHidden())
            PlaceFloatingPanel();
    });
    // When a project makes the tool bar usable, the corners follow the box again.
    watch(ToolBarMain, QEvent::EnabledChange, this, [this] {
        if (ToolBarMain->isEnabled()) {
            for (QRadioButton *rb : {rbFloatingLU, rbFloatingRU, rbFloatingLD, rbFloatingRD})
                rb->setEnabled(cbFloatingImage->isChecked());
        }
    });
}

void TQNMain::FitPreviewOptions()
{
    if (QLayout *options = PanelAnteprimaImmagini->layout())
        PanelAnteprimaImmagini->setFixedWidth(std::max(150, options->sizeHint().width()));
}

// ---- which cells hold pictures ---------------------------------------------------------

QString TQNMain::ReturnCoord(const SheetGrid *Grid, const QString &List) const
{
    return Grid ? ImageFields::ReturnCoord(Grid->Texts(), List) : QStringLiteral(",,");
}

bool TQNMain::IsImageField(int ACol, int AGrid, const QString &ImageFields) const
{
    const SheetGrid *G = Grid(AGrid);
    return G && ::ImageFields::IsImageField(G->Texts(), ACol, ImageFields);
}

QString TQNMain::ImageFilePath(const QString &value) const
{
    if (!frmProject)
        return value;
    return ImageFields::FilePath(value, frmProject->cbUsaCartellaImmagini->isChecked(),
                                 frmProject->EditImagePath->text());
}

// ---- the preview ----------------------------------------------------------------------

void TQNMain::UpdateImagePreview(int slot, int ACol, int ARow)
{
    popRivelaImmagineInEsploraRisorse->setEnabled(false);
    QString uniqueCode, grouping, images;
    const QString workbook = DBNames[size_t(slot == 1 ? 1 : std::clamp(General_ActiveDBFileIndex, 1, MaxDB))];
    if (frmProject)
        frmProject->CampiDB(workbook, General_ActiveSheet, uniqueCode, grouping, images);
    const SheetGrid *G = Grid(slot);
    const QString value = G ? G->Cells(ACol, ARow) : QString();
    if (IsImageField(GridX, slot, images) && !value.trimmed().isEmpty()) {
        SetImageFloating(true);
        popRivelaImmagineInEsploraRisorse->setEnabled(true);
        m_previewPath = ImageFilePath(value);
        // The picture shown so far stays until the new one has been read, so that
        // moving along a column does not flicker; a picture no longer selected is
        // never read.
        Pictures->Request(m_previewPath, PictureBound());
    } else {
        Pictures->Cancel();
        m_previewPath.clear();
        ClearPictures();
        LabelImageWatch->clear();
        LabelImageWatchFloating->clear();
        ImageErrore->hide();
        ImageErroreFlag = false;
        PanelFloating->hide();
        RectangleShadow->setVisible(!PanelFloating->isHidden());
    }
    UpdateRevealImageItem();
}

void TQNMain::ShowPictureAnswer(const PictureAnswer &answer)
{
    if (answer.path != m_previewPath)
        return;
    m_previewSource = answer.sourceSize;
    const QString name = ImageFields::FileName(answer.path);
    if (answer.state == PictureAnswer::State::Picture) {
        ImageWatch->SetPicture(answer.image);
        ImageWatch->show();
        ImageErrore->hide();
        ImageErroreFlag = false;
        SetImageFloating(true);
        ImageWatchFloating->SetPicture(answer.image);
        ImageWatchFloating->show();
        ImageErroreFloating->hide();
        LabelImageWatch->setText(name);
        LabelImageWatchFloating->setText(name);
        return;
    }
    // A missing or unreadable file: its picture and text in place of the picture.
    const bool missing = answer.state == PictureAnswer::State::Missing;
    const QString text = missing ? UIText[285] : name;
    const QPixmap error = (missing ? ImageNonTrovata : ImageNonRiconosciuta)->pixmap();
    ClearPictures();
    LabelImageWatch->setText(text);
    LabelImageWatchFloating->setText(text);
    ImageErrore->setPixmap(error);
    ImageErroreFloating->setPixmap(error);
    ImageErrore->show();
    ImageErroreFloating->show();
    ImageErroreFlag = true;
    RectangleImageWatchResize();
}

void TQNMain::ResetImagePreview()
{
    Pictures->Cancel();
    m_previewPath.clear();
    ClearPictures();
    ImageErrore->hide();
    ImageErroreFlag = false;
    LabelImageWatch->clear();
    LabelImageWatchFloating->clear();
    ImageErroreFloating->hide();
    PanelFloating->hide();
    RectangleShadow->hide();
    // Nothing is shown, so there is nothing to reveal.
    popRivelaImmagineInEsploraRisorse->setEnabled(false);
    UpdateRevealImageItem();
}

void TQNMain::ClearPictures()
{
    for (PictureView *view : {ImageWatch, ImageWatchFloating}) {
        view->hide();
        view->Clear();
    }
}

QSize TQNMain::PictureBound() const
{
    // Large enough for both views; the docked one counts while the tool panel is open.
    QSize bound = ImageWatchFloating->size();
    if (!PanelKeys->isHidden())
        bound = bound.expandedTo(ImageWatch->size());
    return bound * devicePixelRatioF();
}

void TQNMain::RectangleImageWatchResize()
{
    const QSize box = RectangleImageWatch->size();
    ImageErrore->move((box.width() - ImageErrore->width()) / 2, (box.height() - ImageErrore->height()) / 2 - 10);
    if (ImageErroreFlag)
        ImageErrore->setVisible(box.height() > ImageErrore->height() + 20);
    ImageErrore->raise();
    // A box grown past the decoded picture gets the picture read again at its size.
    if (ImageWatch->isHidden() || !ImageWatch->HasPicture() || m_previewPath.isEmpty() || !m_previewSource.isValid())
        return;
    const QSize bound = PictureBound();
    const QSize fit = m_previewSource.width() > bound.width() || m_previewSource.height() > bound.height()
        ? m_previewSource.scaled(bound, Qt::KeepAspectRatio)
        : m_previewSource;
    const QSize decoded = ImageWatch->Picture().size();
    if (fit.width() > decoded.width() + 1 && fit.height() > decoded.height() + 1)
        Pictures->Request(m_previewPath, bound);
}

// ---- the floating panel ---------------------------------------------------------------

void TQNMain::SetImageFloating(bool Show)
{
    if (!ToolBarMain->isEnabled())
        return;
    const bool floating = cbFloatingImage->isChecked();
    for (QRadioButton *rb : {rbFloatingLU, rbFloatingRU, rbFloatingLD, rbFloatingRD})
        rb->setEnabled(floating);
    PanelFloating->setVisible(Show && floating);
    RectangleShadow->setVisible(!PanelFloating->isHidden());
    if (!PanelFloating->isHidden())
        PlaceFloatingPanel();
}

void TQNMain::PlaceFloatingPanel()
{
    // Measured on the grid on show (all grids share one place; SG1 when none is shown).
    const SheetGrid *G = Grid(General_ActiveGrid);
    if (!G || G->isHidden())
        G = SG1;
    FloatingCorner corner = FloatingCorner::None;
    if (rbFloatingLU->isChecked())
        corner = FloatingCorner::LeftUp;
    else if (rbFloatingRU->isChecked())
        corner = FloatingCorner::RightUp;
    else if (rbFloatingLD->isChecked())
        corner = FloatingCorner::LeftDown;
    else if (rbFloatingRD->isChecked())
        corner = FloatingCorner::RightDown;
    QPoint at = FloatingPanelPosition(corner, G->geometry(), PanelFloating->size(), PanelFloating->pos());
    // In a small window the panel stays inside the sheet area.
    const QSize area = MainBkg->size();
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - PanelFloating->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - PanelFloating->height())));
    PanelFloating->move(at);
    RectangleShadow->move(FloatingShadowPosition(at));
    RectangleShadow->raise();
    PanelFloating->raise();
}

void TQNMain::cbFloatingImageChange()
{
    SetImageFloating(false);
}

void TQNMain::rbFloatingChange()
{
    if (!ImageWatchFloating->isHidden())
        SetImageFloating(true);
}

void TQNMain::SG1RowSize()
{
    SetImageFloating(true);
}

void TQNMain::sbFloatingExitClick()
{
    PanelFloating->hide();
    RectangleShadow->hide();
}

// ---- the reveal-image command ---------------------------------------------------------

void TQNMain::Action_RivelaImmagineDaEsploraRisorse()
{
    // The file the preview shows for the last clicked cell.
    const QString path = ImageFilePath(EditCellValue->text());
    if (QFileInfo(path).isFile()) {
        OpenOnDesktop(path, true);
        return;
    }
    QNMessage(UIText[255],
              QStringLiteral("<br><br><b>") + UIText[259] + QStringLiteral("</b>:") + QStringLiteral("<br><br>")
                  + UIText[285],
              mkInfo, mfCancel);
}
