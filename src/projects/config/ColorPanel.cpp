/*
 * A hue, saturation and brightness picker with an opacity strip, laid out in a fixed 150-pixel
 * square. Presses choose the part being dragged, and each press or move maps the pointer through
 * scaled into hue, saturation, value or alpha. HSV parts rebuild the RGB bits while keeping alpha,
 * and alpha changes only the top byte. Each change repaints and emits colorChanged.
 */
#include "ColorPanel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kStrip = 22; // width of the hue strip, height of the opacity strip
constexpr int kGap = 6;

// Maps a pixel offset in a strip of length pixels to 0..top, clamped at both ends; length 122, pos
// 61, top 255 gives 61*255/121 = 128. Lengths of 0 or 1 give 0, avoiding a division by zero.
int scaled(int pos, int length, int top)
{
    if (length <= 1)
        return 0;
    return std::clamp(pos, 0, length - 1) * top / (length - 1);
}

void drawChecks(QPainter &p, const QRect &r)
{
    constexpr int cell = 5;
    p.save();
    p.setClipRect(r);
    p.fillRect(r, Qt::white);
    for (int y = r.top(); y <= r.bottom(); y += cell) {
        // Each row of cells starts one cell later than the previous one, forming a checkerboard.
        for (int x = r.left() + (((y - r.top()) / cell) % 2) * cell; x <= r.right(); x += 2 * cell)
            p.fillRect(x, y, cell, cell, QColor(0xCC, 0xCC, 0xCC));
    }
    p.restore();
}

} // namespace

ColorPanel::ColorPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorPanel"));
    setFixedSize(150, 150);
    setCursor(Qt::CrossCursor);
}

QRect ColorPanel::squareRect() const
{
    // At 150 by 150 the square is 122 by 122; the hue strip spans x 128 to 149 and the opacity
    // strip y 128 to 149 across the full width.
    return { 0, 0, width() - kStrip - kGap, height() - kStrip - kGap };
}

QRect ColorPanel::hueRect() const
{
    const QRect s = squareRect();
    return { s.right() + 1 + kGap, 0, kStrip, s.height() };
}

QRect ColorPanel::alphaRect() const
{
    const QRect s = squareRect();
    return { 0, s.bottom() + 1 + kGap, width(), kStrip };
}

void ColorPanel::setColor(quint32 argb)
{
    m_argb = argb;
    const QColor c = QColor::fromRgba(argb).toHsv();
    // Qt gives a hue of -1 for greys; the previous hue is kept so the square still shows a colour.
    if (c.hsvHue() >= 0)
        m_hue = c.hsvHue();
    m_saturation = c.hsvSaturation();
    m_value = c.value();
    update();
    // Emitted even for a colour set by the program.
    Q_EMIT colorChanged(m_argb);
}

void ColorPanel::applyHsv()
{
    // Only the RGB part is rebuilt; the opacity stays as it was.
    const quint32 alpha = m_argb & 0xFF000000u;
    const QRgb rgb = QColor::fromHsv(m_hue, m_saturation, m_value).rgb();
    m_argb = alpha | (rgb & 0x00FFFFFFu);
    update();
    Q_EMIT colorChanged(m_argb);
}

void ColorPanel::pick(const QPoint &pos)
{
    switch (m_dragging) {
    case Part::Square: {
        const QRect r = squareRect();
        m_saturation = scaled(pos.x() - r.left(), r.width(), 255);
        // Brightness is 255 on the top row and falls downward.
        m_value = 255 - scaled(pos.y() - r.top(), r.height(), 255);
        applyHsv();
        break;
    }
    case Part::Hue: {
        const QRect r = hueRect();
        m_hue = scaled(pos.y() - r.top(), r.height(), 359);
        applyHsv();
        break;
    }
    case Part::Alpha: {
        const QRect r = alphaRect();
        const quint32 alpha = quint32(scaled(pos.x() - r.left(), r.width(), 255));
        // Opacity goes in the top byte: x 75 of 150 gives 75*255/149 = 128, that is 0x80.
        m_argb = (alpha << 24) | (m_argb & 0x00FFFFFFu);
        update();
        Q_EMIT colorChanged(m_argb);
        break;
    }
    case Part::None:
        break;
    }
}

void ColorPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // A press in a gap between parts leaves no part chosen, so pick does nothing.
    if (squareRect().contains(pos))
        m_dragging = Part::Square;
    else if (hueRect().contains(pos))
        m_dragging = Part::Hue;
    else if (alphaRect().contains(pos))
        m_dragging = Part::Alpha;
    pick(pos);
}

void ColorPanel::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging past a part's edge holds its extreme value, because scaled clamps.
    if (m_dragging != Part::None)
        pick(event->position().toPoint());
}

void ColorPanel::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = Part::None;
}

void ColorPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect sq = squareRect();
    QLinearGradient across(sq.topLeft(), sq.topRight());
    across.setColorAt(0, Qt::white);
    // White to the full hue across, then clear to black downward, gives saturation along x and
    // brightness along y.
    across.setColorAt(1, QColor::fromHsv(m_hue, 255, 255));
    p.fillRect(sq, across);
    QLinearGradient down(sq.topLeft(), sq.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, Qt::black);
    p.fillRect(sq, down);

    const QRect hue = hueRect();
    QLinearGradient hues(hue.topLeft(), hue.bottomLeft());
    for (int h = 0; h <= 6; ++h)
        hues.setColorAt(h / 6.0, QColor::fromHsv(std::min(h * 60, 359), 255, 255));
    p.fillRect(hue, hues);

    const QRect alpha = alphaRect();
    drawChecks(p, alpha);
    // The opacity strip runs from the current colour fully clear to fully opaque.
    QColor opaque = QColor::fromRgba(m_argb);
    QColor clear = opaque;
    opaque.setAlpha(255);
    clear.setAlpha(0);
    QLinearGradient alphas(alpha.topLeft(), alpha.topRight());
    alphas.setColorAt(0, clear);
    alphas.setColorAt(1, opaque);
    p.fillRect(alpha, alphas);

    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The marker is black on bright colours and white on dark ones, so it stays visible.
    p.setPen(QPen(m_value > 128 ? Qt::black : Qt::white, 1.5));
    // The inverse of the mapping in pick, so the marker sits where the pointer chose.
    const QPointF mark(sq.left() + m_saturation * (sq.width() - 1) / 255.0,
        sq.top() + (255 - m_value) * (sq.height() - 1) / 255.0);
    p.drawEllipse(mark, 4, 4);
    p.setPen(QPen(Qt::black, 1.5));
    const double hy = hue.top() + m_hue * (hue.height() - 1) / 359.0;
    p.drawRect(QRectF(hue.left() - 1, hy - 2, hue.width() + 1, 4));
    const double ax = alpha.left() + double(m_argb >> 24) * (alpha.width() - 1) / 255.0;
    p.drawRect(QRectF(ax - 2, alpha.top() - 1, 4, alpha.height() + 1));
    p.setPen(QPen(Qt::gray, 0.5));
    p.drawRect(QRectF(sq).adjusted(0.25, 0.25, -0.25, -0.25));
}
