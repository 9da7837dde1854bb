/*
 * A round colour swatch: it keeps one ARGB value, repaints on every change of colour or outline
 * style, draws a checkerboard under translucent colours and emits clicked on a left-button release
 * over it.
 */
#include "ColorCircle.h"

#include <QMouseEvent>
#include <QPainter>

ColorCircle::ColorCircle(const QString &name, quint32 argb, QWidget *parent, int size)
    : QWidget(parent)
    , m_fill(argb)
{
    setObjectName(name);
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

void ColorCircle::setFill(quint32 argb)
{
    m_fill = argb;
    update();
}

void ColorCircle::setDashed(bool dashed)
{
    m_dashed = dashed;
    update();
}

void ColorCircle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dashed outline is drawn thicker than the normal hairline so it stays visible.
    QPen pen(Qt::gray, m_dashed ? 1.0 : 0.3);
    if (m_dashed)
        pen.setStyle(Qt::DashLine);
    // Inset by one pixel so the antialiased edge is not cut off.
    const QRectF disc(1, 1, width() - 2, height() - 2);
    if (qAlpha(m_fill) < 255) {
        // A see-through colour shows over a checked ground.
        QPixmap checks(8, 8);
        checks.fill(Qt::white);
        QPainter c(&checks);
        c.fillRect(0, 0, 4, 4, QColor(0xCC, 0xCC, 0xCC));
        c.fillRect(4, 4, 4, 4, QColor(0xCC, 0xCC, 0xCC));
        c.end();
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(checks));
        p.drawEllipse(disc);
    }
    p.setPen(pen);
    p.setBrush(QColor::fromRgba(m_fill));
    p.drawEllipse(disc);
}

void ColorCircle::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the widget, after dragging off, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
