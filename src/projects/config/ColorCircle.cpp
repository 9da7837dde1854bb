#include "ColorCircle.h"

#include <QMouseEvent>
#include <QPainter>

ColorCircle::ColorCircle(const QString &name, quint32 argb, QWidget *parent)
    : QWidget(parent)
    , m_fill(argb)
{
    setObjectName(name);
    setFixedSize(33, 33);
    setCursor(Qt::PointingHandCursor);
}

void ColorCircle::setFill(quint32 argb)
{
    m_fill = argb;
    update();
}

void ColorCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::gray, 0.3));
    p.setBrush(QColor::fromRgba(m_fill));
    p.drawEllipse(QRectF(1, 1, width() - 2, height() - 2));
}

void ColorCircle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}
