#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

// A tool key of the main tool bar: a 42 x 41 rectangle with a 38 x 38 picture, a fill
// and a stroke colour (transparent until the pointer is over it).
class ToolKey : public QWidget
{
    Q_OBJECT

public:
    explicit ToolKey(const QString &name, QWidget *parent = nullptr);

    void setImage(const QIcon &image);
    QIcon image() const { return m_image; }
    void setFill(QColor color);
    void setStroke(QColor color);
    QColor fill() const { return m_fill; }
    QColor stroke() const { return m_stroke; }

Q_SIGNALS:
    void clicked();
    void mouseMoved();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QIcon m_image;
    QColor m_fill = Qt::transparent;
    QColor m_stroke = Qt::transparent;
};
