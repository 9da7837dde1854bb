#pragma once

#include <QWidget>

// A filled circle showing one colour (a preference, a preset or a default); a click
// asks for a new colour. A dashed outline shows a white circle on a white ground.
class ColorCircle : public QWidget
{
    Q_OBJECT

public:
    explicit ColorCircle(
        const QString &name, quint32 argb = 0xFFFFFFFF, QWidget *parent = nullptr, int size = 33);

    quint32 fill() const { return m_fill; }
    void setFill(quint32 argb);
    void setDashed(bool dashed);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    quint32 m_fill;
    bool m_dashed = false;
};
