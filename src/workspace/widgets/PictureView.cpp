/*
 * Draws one image centred and shrunk to fit, keeping a pixmap scaled to the last drawn size.
 * SetPicture drops that pixmap, so the next paint scales afresh; after that, paintEvent rebuilds
 * the pixmap only when the target size in device pixels changes.
 */
#include "PictureView.h"

#include <QPainter>

PictureView::PictureView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureView::SetPicture(const QImage &image)
{
    m_image = image;
    m_scaled = QPixmap();
    update();
}

void PictureView::Clear()
{
    SetPicture(QImage());
}

QRect PictureView::PictureRect() const
{
    if (m_image.isNull())
        return {};
    const qreal ratio = devicePixelRatioF();
    // The picture's own size in device-independent pixels.
    QSize size = (QSizeF(m_image.size()) / ratio).toSize();
    if (size.width() > width() || size.height() > height())
        size = size.scaled(this->size(), Qt::KeepAspectRatio);
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

void PictureView::paintEvent(QPaintEvent *)
{
    const QRect target = PictureRect();
    if (target.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
    // Scaling happens only on a size change, and an image already at the pixel size is used
    // unscaled.
    if (m_scaled.size() != pixels) {
        m_scaled = QPixmap::fromImage(m_image.size() == pixels
                                          ? m_image
                                          : m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), m_scaled);
}
