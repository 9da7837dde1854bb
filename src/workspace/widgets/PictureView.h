#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// Shows one picture centred in the widget, scaled down to fit with its proportions
// kept (never enlarged past its own size).
class PictureView : public QWidget
{
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    void SetPicture(const QImage &image);
    void Clear();
    const QImage &Picture() const { return m_image; }
    bool HasPicture() const { return !m_image.isNull(); }
    // The rectangle the picture is drawn into, in widget coordinates.
    QRect PictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QPixmap m_scaled; // m_image fitted to the last size drawn
};
