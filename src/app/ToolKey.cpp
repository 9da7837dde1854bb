#include "ToolKey.h"

#include <QMouseEvent>
#include <QPainter>

ToolKey::ToolKey(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(42, 41);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void ToolKey::setImage(const QIcon &image)
{
    m_image = image;
    update();
}

void ToolKey::setFill(QColor color)
{
    m_fill = color;
    update();
}

void ToolKey::setStroke(QColor color)
{
    m_stroke = color;
    update();
}

void ToolKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_stroke.alpha() ? QPen(m_stroke, 1) : QPen(Qt::NoPen));
    p.setBrush(m_fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 4, 4);
    QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    m_image.paint(&p, QRect((width() - 38) / 2, (height() - 38) / 2, 38, 38), Qt::AlignCenter, mode);
}

void ToolKey::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMoved();
    QWidget::mouseMoveEvent(event);
}

void ToolKey::enterEvent(QEnterEvent *event)
{
    Q_EMIT mouseMoved();
    QWidget::enterEvent(event);
}

void ToolKey::leaveEvent(QEvent *event)
{
    Q_EMIT mouseLeft();
    QWidget::leaveEvent(event);
}

void ToolKey::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}
