#pragma once

#include <QWidget>

// A filled circle showing one colour preference; a click asks for a new colour.
class ColorCircle : public QWidget
{
    Q_OBJECT

public:
    explicit ColorCircle(const QString &name, quint32 argb = 0xFFFFFFFF, QWidget *parent = nullptr);

    quint32 fill() const { return m_fill; }
    void setFill(quint32 argb);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    quint32 m_fill;
};
