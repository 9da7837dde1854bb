#pragma once

#include <QWidget>

// A colour chooser of hue, saturation and brightness with an opacity strip: a square
// of saturation (left to right) and brightness (top to bottom) for the current hue, a
// hue strip on its right and an opacity strip below. The colour is an ARGB value and
// is kept exactly as set until the user drags in the panel.
class ColorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPanel(QWidget *parent = nullptr);

    quint32 color() const { return m_argb; }
    // Takes the colour and announces it, as a change by the user does.
    void setColor(quint32 argb);

    // The parts of the panel, in its own coordinates.
    QRect squareRect() const;
    QRect hueRect() const;
    QRect alphaRect() const;

Q_SIGNALS:
    void colorChanged(quint32 argb);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Part { None, Square, Hue, Alpha };
    void pick(const QPoint &pos);
    void applyHsv();

    quint32 m_argb = 0xFFFFFFFF;
    int m_hue = 0; // 0..359, kept when the colour is a grey
    int m_saturation = 0; // 0..255
    int m_value = 255; // 0..255
    Part m_dragging = Part::None;
};
